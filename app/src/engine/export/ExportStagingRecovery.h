#pragma once
// The start-up clean-up of exports that a crash interrupted.
//
// Every export records its staging file (or, for an image sequence, its
// staging folder) in the process staging journal while it writes
// (zk::platform::StagingJournal, folder "export-staging" in the application's
// data folder). At the next start the records whose process has ended are
// swept: their staging files and folders are deleted, a record of a process
// that still runs (another copy of the application) is left alone, and the
// destination itself is never touched, so it holds either the file it had
// before the export or the complete new one.
//
// Threads: the application's main thread, once, at start-up.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace mt::engine {

// What start-up recovery tells the durable-state recovery notice.
struct ExportStagingRecoveryNotice {
  bool removedAnything = false;
  uint64_t removedBytes = 0;
  std::wstring name;  // the file name of one export whose staging was removed
};

// The journal folder of a data folder: <data>/export-staging (empty for an
// empty data folder).
std::filesystem::path ExportStagingJournalFolder(const std::filesystem::path& dataFolder);

// Makes the data folder's journal the process journal and removes what ended
// runs left: first the single record of the older form
// (<data>/export-staging.json), then the journal folder. Logs "Discarded <n>
// unreadable export staging records" and "Removed abandoned export staging
// for <name>" through `log` (empty: the diagnostic trail). Does nothing for
// an empty data folder.
ExportStagingRecoveryNotice RecoverAbandonedExportStaging(const std::filesystem::path& dataFolder,
                                                          const std::function<void(std::wstring_view)>& log);

}  // namespace mt::engine
