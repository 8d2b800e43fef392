#include "engine/export/ExportStagingRecovery.h"

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"

#include <optional>
#include <system_error>

namespace mt::engine {
namespace {

namespace fs = std::filesystem;

void Write(const std::function<void(std::wstring_view)>& log, const std::wstring& line) {
  if (log) {
    log(line);
  } else {
    zk::platform::NoteDiagnostic(line);
  }
}

// The single record an older form kept beside the journal folder.
void RecoverOlderRecord(const fs::path& dataFolder, ExportStagingRecoveryNotice& notice) {
  const fs::path file = dataFolder / "export-staging.json";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return;
  const std::optional<zk::platform::StagingRecord> record = zk::platform::StagingJournal::ReadRecord(file);
  const bool ownerEnded = record && !zk::platform::ProcessIsRunning(record->ownerProcessId);
  if (ownerEnded && !record->stagingIsFolder) {
    std::error_code statusError;
    const fs::file_status status = fs::symlink_status(record->stagingPath, statusError);
    std::error_code sizeError;
    const std::uintmax_t size =
        fs::is_regular_file(status) ? fs::file_size(record->stagingPath, sizeError) : std::uintmax_t{0};
    if (fs::is_regular_file(status) && !sizeError && zk::platform::RemoveFile(record->stagingPath)) {
      notice.removedAnything = true;
      notice.removedBytes += size;
      notice.name = zk::ToWide(record->outputPath.filename().native());
    }
  }
  if (!record || ownerEnded) {
    zk::platform::RemoveFile(file);
    zk::platform::RemoveFile(zk::platform::BackupPathFor(file));
  }
}

}  // namespace

fs::path ExportStagingJournalFolder(const fs::path& dataFolder) {
  return dataFolder.empty() ? fs::path() : dataFolder / "export-staging";
}

ExportStagingRecoveryNotice RecoverAbandonedExportStaging(const fs::path& dataFolder,
                                                          const std::function<void(std::wstring_view)>& log) {
  ExportStagingRecoveryNotice notice;
  if (dataFolder.empty()) return notice;
  RecoverOlderRecord(dataFolder, notice);
  const zk::platform::StagingSweepResult swept =
      zk::platform::StartProcessStagingJournal(ExportStagingJournalFolder(dataFolder));
  if (swept.discardedRecords > 0) {
    Write(log, L"Discarded " + std::to_wstring(swept.discardedRecords) + L" unreadable export staging records");
  }
  if (swept.removedFiles > 0) {
    notice.removedAnything = true;
    notice.removedBytes += swept.removedBytes;
    if (notice.name.empty() && !swept.removedOutputNames.empty()) notice.name = swept.removedOutputNames.front();
    Write(log, L"Removed abandoned export staging for " + notice.name);
  }
  return notice;
}

}  // namespace mt::engine
