// Saving and loading project files.

#include "project/file/ProjectFile.h"

#include <charconv>
#include <chrono>
#include <string>
#include <system_error>

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DestinationLock.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"
#include "project/file/ProjectDocument.h"
#include "project/file/ProjectFileIO.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// How long a save waits for another instance that is saving the same project.
constexpr auto kLockWait = std::chrono::seconds(5);

// The name of a destination's save lock in the per-user runtime folder: every spelling of
// one file (links, "..") gives one name, and running editors of other versions use the
// same names, so the key and the name must not change.
std::string SaveLockName(const std::filesystem::path& destination) {
  const uint64_t key = zk::Fnv1a64(NormalizedProjectFilePath(destination).string());
  char hex[17];
  const auto [end, ec] = std::to_chars(hex, hex + sizeof hex, key, 16);
  (void)ec;
  return "zoa-project-save-" + std::string(hex, end) + ".lock";
}

// One attempt to load one file. `missing` (may be null) tells a file that is not there.
bool TryLoad(const std::filesystem::path& path, const ProjectLoadOptions& options, Project* out, std::string* error,
             ProjectReadOutcome* outcome, bool* missing) {
  std::string bytes;
  FileReadFailure failure = FileReadFailure::None;
  if (!ReadProjectFileBytes(path, &bytes, options.maxFileBytes, &failure)) {
    if (missing) *missing = failure == FileReadFailure::Missing;
    return Fail(error, ProjectFileReadMessage(failure, options.maxFileBytes));
  }
  Json document;
  std::string parseError;
  if (!Json::Parse(bytes, &document, &parseError)) {
    // The parser's words (what, at which byte) are for the diagnostics trail; the
    // user gets the sentence for a file that cannot be read.
    zk::platform::NoteDiagnostic(L"The project file " + zk::PathToWide(path) + L" is not valid JSON: " +
                                 zk::ToWide(parseError));
    return Fail(error, ProjectFileReadMessage(FileReadFailure::Unreadable, options.maxFileBytes));
  }
  Project project;
  if (!ReadProjectJson(document, path, &project, error, outcome, options.maxDecodedBytes)) return false;
  project.SetFileState(FileStateOf(path, bytes));
  *out = std::move(project);
  return true;
}

void FillReport(ProjectLoadReport& report, const ProjectReadOutcome& outcome) {
  report.correctedClipCount = outcome.correctedClipCount;
  report.trimmedClipCount = outcome.trimmedClipCount;
  report.untrimmableClipCount = outcome.untrimmableClipCount;
  report.fileVersion = outcome.fileVersion;
  report.migrated = outcome.migrated;
  report.removedSmartTitleAudio = outcome.removedSmartTitleAudio;
  RecordEditorStamp(outcome.stamp, &report);
}

}  // namespace

bool SaveProject(Project& project, const std::filesystem::path& destination, std::string* error, std::string* warning) {
  if (warning) warning->clear();
  if (destination.empty()) return Fail(error, "A project path is required.");
  if (!project.CheckInvariants()) return Fail(error, "The project violates model invariants.");

  // A lock that cannot be had at all (no private folder, something planted under its
  // name) does not stop the save: it goes on unlocked. Only another holder does.
  const zk::platform::RuntimeFileLock lock(SaveLockName(destination), kLockWait);
  if (lock.state() == zk::platform::RuntimeLockState::busy) {
    return Fail(error, "Another Vedir Udedez instance is saving this project. Try again.");
  }

  const ProjectFileState& known = project.FileState();
  if (known.observed &&
      NormalizedProjectFilePath(zk::PathFromUtf8(known.path)) == NormalizedProjectFilePath(destination)) {
    const ProjectFileState onDisk = ObserveProjectFile(destination, ProjectLoadOptions{}.maxFileBytes);
    if (onDisk.observed && !(onDisk == known)) {
      return Fail(error,
                  "The project file changed on disk since it was opened or last saved. Use Save As... to "
                  "preserve both versions.");
    }
  }

  Project copy = project;
  copy.SetPath(destination);
  copy.SetName(zk::PathToWide(destination.stem()));
  const std::string text = ProjectDocumentText(copy);
  // A backup that cannot be replaced (another user's file, a folder of that name)
  // must not stop the user's work from being saved: the save goes on and says so.
  zk::platform::CommitOutcome committed = zk::platform::CommitOutcome::Failed;
  {
    // Removes the staging files that saves of this project left when their process
    // died, and records this one until it is committed.
    const zk::platform::StagingRecordScope staging(zk::platform::ProcessStagingJournal(), destination);
    committed = zk::platform::CommitTextFileDetailed(destination, text, zk::platform::BackupRule::BestEffort);
  }
  if (committed == zk::platform::CommitOutcome::Failed) return Fail(error, "The project file could not be written.");

  project.SetPath(destination);
  project.SetName(zk::PathToWide(destination.stem()));
  project.SetFileState(FileStateOf(destination, text));
  project.SetModified(false);
  if (error) error->clear();

  bool backupKept = committed == zk::platform::CommitOutcome::Committed;
  const std::filesystem::path backup = zk::platform::BackupPathFor(destination);
  std::error_code ec;
  if (backupKept && !std::filesystem::is_regular_file(backup, ec)) {
    backupKept = zk::platform::CopyFileDurable(destination, backup);
  }
  if (!backupKept && warning) *warning = "Saved, but no recovery backup could be written.";
  return true;
}

bool LoadProject(const std::filesystem::path& path, Project* project, ProjectLoadReport* report, std::string* error,
                 const ProjectLoadOptions& options) {
  if (!project || path.empty()) return Fail(error, "A project path and destination are required.");
  Project loaded;
  ProjectReadOutcome outcome;
  std::string firstError;
  if (TryLoad(path, options, &loaded, &firstError, &outcome, nullptr)) {
    if (outcome.correctedClipCount > 0 || outcome.migrated) loaded.SetModified(true);
    if (report) {
      *report = ProjectLoadReport{};
      report->loadedPath = path;
      FillReport(*report, outcome);
    }
    if (error) error->clear();
    *project = std::move(loaded);
    return true;
  }

  const std::filesystem::path backup = zk::platform::BackupPathFor(path);
  ProjectReadOutcome backupOutcome;
  std::string secondError;
  bool backupMissing = false;
  if (TryLoad(backup, options, &loaded, &secondError, &backupOutcome, &backupMissing)) {
    // Keep what the primary held (a damaged file, or one a newer version wrote)
    // beside it. While the primary still holds those bytes, a save never makes
    // them the backup, so the backup just loaded stays the recovery copy.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) zk::platform::KeepUnreadableCopy(path);
    // The next save writes the primary file; its state as found now keeps a save
    // over a damaged but readable primary from being taken for an outside change.
    loaded.SetPath(path);
    loaded.SetFileState(ObserveProjectFile(path, options.maxFileBytes));
    loaded.SetModified(true);
    if (report) {
      *report = ProjectLoadReport{};
      report->loadedFromBackup = true;
      report->loadedPath = backup;
      report->primaryError = firstError;
      FillReport(*report, backupOutcome);
    }
    if (error) error->clear();
    *project = std::move(loaded);
    return true;
  }
  // Without a backup there was only the primary to try: its sentence alone says what
  // is wrong (for a missing project, that it is missing).
  if (backupMissing) return Fail(error, firstError);
  return Fail(error, "Primary project: " + firstError + " Backup: " + secondError);
}

}  // namespace mt::project
