#pragma once

// A journal of long writes in progress, so that staging files left by a
// process that died before its commit are found and removed at the next start.
//
// One small JSON record per write, in a folder of the journal's own:
//   <folder>/<owner process id>-<16 hex digits of the output key>.json
//   { "version": 1, "owner_process_id": N, "output_path": "...", "staging_path": "..." }
// written durably (DurableFile.h). The writer of a staging file calls Record
// before its first byte and Clear after the commit (or after removing the
// staging file itself). At start-up the application calls Sweep once, with a
// test whether a process still runs: staging files of dead owners go, records
// of running owners stay. The journal never touches a destination.
//
// Only staging files beside their destination in the usual form
// (IsStagingPathFor) are ever recorded or removed. With the App Sandbox
// (APP_SANDBOX_CONTAINER_ID set) the journal does nothing.
//
// No locks: each record belongs to one writer (process id and output in its
// name); Sweep is meant for one thread at start-up.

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

struct StagingRecord {
    std::uint64_t ownerProcessId = 0;
    std::filesystem::path outputPath;  // the destination, absolute and lexically normal
    std::filesystem::path stagingPath; // its staging file, lexically normal
};

struct StagingSweepResult {
    std::uint32_t removedFiles = 0;        // staging files removed
    std::uint64_t removedBytes = 0;        // their sizes, read just before removal
    std::vector<std::wstring> removedNames; // their file names (no folder), ascending
    std::uint32_t discardedRecords = 0;    // record files that were not valid and were deleted
};

struct StagingJournal {
    std::filesystem::path directory; // the journal folder

    // The record file of `output` written by `processId`; empty when the id is
    // 0, the folder is empty or `output` is empty.
    std::filesystem::path RecordPathFor(const std::filesystem::path& output, std::uint64_t processId) const;

    // Records that `processId` is writing `staging` for `output` (absolute).
    // False, writing nothing, when sandboxed, for id 0, an empty folder, a
    // relative output, or a staging path that is not output's staging file;
    // also when the folder or the record cannot be written.
    bool Record(const std::filesystem::path& output, const std::filesystem::path& staging,
                std::uint64_t processId) const;

    // Removes the record of `output` by `processId` and its backup (failures ignored).
    void Clear(const std::filesystem::path& output, std::uint64_t processId) const;

    // Reads one record file; nothing when it is not a valid record (or sandboxed).
    static std::optional<StagingRecord> ReadRecord(const std::filesystem::path& recordFile);

    // Removes the staging files of records whose owner no longer runs
    // (`processIsRunning` empty or answering false) and those records; deletes
    // invalid record files. A staging file that cannot be removed keeps its
    // record for a later sweep.
    StagingSweepResult Sweep(const std::function<bool(std::uint64_t processId)>& processIsRunning) const;
};

} // namespace zk::platform
