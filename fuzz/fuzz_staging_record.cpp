// Feeds arbitrary bytes to the staging journal's record reader as a record
// file on disk would hold them, and checks what must hold for any input: no
// crash or undefined behaviour, and a record that is accepted always names an
// absolute destination and a staging file or folder beside it in the staging
// form, never anything else the sweep could delete.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-staging-record-" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::optional<zk::platform::StagingRecord> record = zk::platform::StagingJournal::ReadRecord(file);
  if (record) {
    Check(record->ownerProcessId != 0, "an accepted record has an owner");
    Check(record->outputPath.has_root_directory(), "an accepted record names an absolute destination");
    Check(record->stagingPath != record->outputPath, "the staging path is never the destination");
    Check(record->stagingIsFolder ? zk::platform::IsStagingFolderFor(record->stagingPath, record->outputPath)
                                  : zk::platform::IsStagingPathFor(record->stagingPath, record->outputPath),
          "the staging path is a staging sibling of the destination");
  }
  return 0;
}
