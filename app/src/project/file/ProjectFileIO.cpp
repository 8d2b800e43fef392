#include "project/file/ProjectFileIO.h"

#include <system_error>

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/PathUtil.h"

namespace mt::project {
namespace {

// A byte count for a message: whole GiB or MiB where it is one, else bytes.
std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::filesystem::path NormalizedProjectFilePath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  if (ec || canonical.empty()) return zk::platform::NormalizePathLexically(path);
  return canonical.lexically_normal();
}

bool ReadProjectFileBytes(const std::filesystem::path& path, std::string* bytes, uint64_t maxBytes,
                          FileReadFailure* failure) {
  // Opened without blocking (a FIFO named by automation must not hang the worker), and
  // judged by what was opened rather than by the name.
  return zk::platform::ReadRegularFile(path, maxBytes, bytes, failure);
}

ProjectFileState FileStateOf(const std::filesystem::path& path, std::string_view bytes) {
  ProjectFileState state;
  state.path = NormalizedProjectFilePath(path).string();
  state.size = bytes.size();
  state.hash = zk::Fnv1a64(bytes);
  state.observed = true;
  return state;
}

ProjectFileState ObserveProjectFile(const std::filesystem::path& path, uint64_t maxBytes) {
  std::string bytes;
  if (path.empty() || !ReadProjectFileBytes(path, &bytes, maxBytes)) return {};
  return FileStateOf(path, bytes);
}

std::string ProjectFileReadMessage(FileReadFailure failure, uint64_t maxBytes) {
  switch (failure) {
    case FileReadFailure::NotRegular:
      return "The project path does not name a regular file. Choose a project file.";
    case FileReadFailure::Missing:
      return "The project file could not be found. If it was moved or renamed, open it from where it is now.";
    case FileReadFailure::TooLarge:
      return "The project file is larger than the " + SizeText(maxBytes) +
             " this editor opens. Raise the project size limit in the settings or choose another file.";
    default:
      return "The project file could not be read.";
  }
}

}  // namespace mt::project
