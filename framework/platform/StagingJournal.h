#pragma once

// A journal of long writes in progress, so that staging files left by a
// process that died before its commit are found and removed later: at the
// next start (Sweep) or at the next write of the same destination (SweepOutput).
//
// One small JSON record per write, in a folder of the journal's own:
//   <folder>/<owner process id>-<16 hex digits of the output key>.json
//   { "version": 1, "owner_process_id": N, "owner_run": "<token>",
//     "output_path": "...", "staging_path": "...", "staging_kind": "folder" }
// ("staging_kind" only for a staging folder; a record without it names a file)
// written durably (DurableFile.h). The writer of a staging file calls Record
// before its first byte and Clear after the commit (or after removing the
// staging file itself); StagingRecordScope does both. A sweep removes only
// what a record names, and only once its owner is gone: the staging file, and
// the backup's staging file of the same run (StagingPathFor of the backup,
// with the recorded run's token). The journal never touches a destination,
// and never a file no record names.
//
// "Gone": the owner process no longer runs (the caller's test, normally
// ProcessIsRunning), or its id now belongs to this very process in a later
// run (the run token differs), so a reused process id never keeps a dead
// run's files alive.
//
// Only staging files beside their destination in the usual form
// (IsStagingPathFor), and staging folders of many-file outputs in theirs
// (IsStagingFolderFor), are ever recorded or removed; the sweep checks the
// form again on every record just before it deletes, so a record edited by
// hand to name another file or folder deletes nothing. From a staging folder
// only the files directly inside are removed (a link is removed, never
// followed), then the folder; anything else inside keeps the folder and its
// record. With a staging file go the files its writer made beside it under
// the staging file's name and a further extension ("film.mov.tmp-T.pass1"). With the App Sandbox
// (APP_SANDBOX_CONTAINER_ID set) the journal does nothing.
//
// No locks inside: each record belongs to one writer (process id and output
// in its name); Sweep is meant for one thread at start-up, SweepOutput for the
// writer of that output while it keeps other writers of it away.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk::platform {

// The id of this process.
std::uint64_t CurrentProcessId();

// True when the journal works (not sandboxed).
bool StagingJournalAvailable();

// True while a process of that id exists (also one of another user). Id 0 is
// never running.
bool ProcessIsRunning(std::uint64_t processId);

struct StagingRecord {
  std::uint64_t ownerProcessId = 0;
  std::wstring ownerRun;              // the owner's StagingFileToken(); empty in older records
  std::filesystem::path outputPath;   // the destination, absolute and lexically normal
  std::filesystem::path stagingPath;  // its staging file (or folder), lexically normal
  bool stagingIsFolder = false;       // the staging path is a folder (IsStagingFolderFor)
};

struct StagingSweepResult {
  std::uint32_t removedFiles = 0;          // staging files removed
  std::uint64_t removedBytes = 0;          // their sizes, read just before removal
  std::vector<std::wstring> removedNames;  // their file names (no folder), ascending
  // The file names of the outputs whose staging was removed, ascending, once
  // each: what a notice names ("the export of film.mov").
  std::vector<std::wstring> removedOutputNames;
  std::uint32_t discardedRecords = 0;  // record files that were not valid and were deleted
};

struct StagingJournal {
  std::filesystem::path directory;  // the journal folder

  // The record file of `output` written by `processId`; empty when the id is
  // 0, the folder is empty or `output` is empty.
  std::filesystem::path RecordPathFor(const std::filesystem::path& output, std::uint64_t processId) const;

  // Records that `processId` is writing `staging` for `output` (absolute).
  // False, writing nothing, when sandboxed, for id 0, an empty folder, a
  // relative output, or a staging path that is not output's staging file;
  // also when the folder or the record cannot be written.
  bool Record(const std::filesystem::path& output, const std::filesystem::path& staging, std::uint64_t processId) const;

  // Records that `processId` is writing the files of `output` (absolute) in
  // the staging folder `stagingFolder` (IsStagingFolderFor(stagingFolder,
  // output)). Refused like Record.
  bool RecordFolder(const std::filesystem::path& output, const std::filesystem::path& stagingFolder,
                    std::uint64_t processId) const;

  // Removes the record of `output` by `processId` and its backup (failures ignored).
  void Clear(const std::filesystem::path& output, std::uint64_t processId) const;

  // Reads one record file; nothing when it is not a valid record (or sandboxed).
  static std::optional<StagingRecord> ReadRecord(const std::filesystem::path& recordFile);

  // Removes the staging files of records whose owner is gone
  // (`processIsRunning` empty or answering false, or the id reused by this
  // process) and those records; deletes invalid record files. A staging file
  // that cannot be removed keeps its record for a later sweep.
  StagingSweepResult Sweep(const std::function<bool(std::uint64_t processId)>& processIsRunning) const;

  // Sweep limited to the records of one output (any owner), for the writer
  // about to write it again. Invalid records of other outputs are left.
  StagingSweepResult SweepOutput(const std::filesystem::path& output,
                                 const std::function<bool(std::uint64_t processId)>& processIsRunning) const;

 private:
  bool WriteRecord(const std::filesystem::path& output, const std::filesystem::path& staging, std::uint64_t processId,
                   bool folder) const;
};

// The journal this process records its own long writes in. Empty (no folder,
// nothing recorded) until the application names its folder at start-up, where
// it also sweeps it: SetProcessStagingJournal(folder);
// ProcessStagingJournal().Sweep(ProcessIsRunning). Any thread.
void SetProcessStagingJournal(const std::filesystem::path& directory);
StagingJournal ProcessStagingJournal();

// The application's start-up step: makes `directory` the process journal and
// sweeps what runs that have ended left in it (ProcessIsRunning decides).
StagingSweepResult StartProcessStagingJournal(const std::filesystem::path& directory);

// A write of `output` by this process, recorded in `journal` for the lifetime
// of the scope: construction first sweeps what dead runs left for the same
// output (SweepOutput with ProcessIsRunning), then records the write with
// StagingPathFor(output); destruction clears the record. With a journal
// without folder, or when the record cannot be written, the write simply goes
// on unrecorded.
class StagingRecordScope {
 public:
  StagingRecordScope(const StagingJournal& journal, const std::filesystem::path& output);
  ~StagingRecordScope();
  StagingRecordScope(const StagingRecordScope&) = delete;
  StagingRecordScope& operator=(const StagingRecordScope&) = delete;

  bool recorded() const { return recorded_; }

 private:
  StagingJournal journal_;
  std::filesystem::path output_;
  bool recorded_ = false;
};

}  // namespace zk::platform
