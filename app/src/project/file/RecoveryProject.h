#pragma once
// Recovery copies: what Auto Save writes so that work survives a crash.
//
// A recovery copy is an ordinary project document with one more root object,
// "recovery", naming the project file it stands for ("sourcePath"), when it was written
// ("savedAtUtcMilliseconds"), which document revision it holds ("documentRevision") and
// the fingerprint of the source file as the project last read or wrote it
// ("sourceSize", "sourceHash"). Each save makes a new file named
//     <project name>-<milliseconds>-r<revision>[-<n>].montra
// in the recovery folder the application passes, the project name mapped to letters,
// digits, space, "-" and "_" and cut so that the whole name stays within 255 bytes. A
// copy never replaces a file already there, not even one another running instance
// creates while this copy is being written.
//
// Discovery lists the copies worth offering after a crash, newest first; it deletes the
// copies whose source file has since been saved with other content (a touched but
// unchanged file keeps its copies) and those beyond the limit. Copies that do not load
// are neither listed nor deleted.
//
// Save, load and discovery run on the recovery ProjectIOQueue's worker; removal may
// also run on the UI thread. Nothing is locked: deleting a missing file counts as done.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "project/Project.h"

namespace mt::project {

struct ProjectLoadReport;

struct ProjectRecoveryInfo {
  std::filesystem::path path;        // the copy
  std::filesystem::path sourcePath;  // the project file it stands for; empty when never saved
  std::wstring projectName;
  int64_t savedAtUtcMilliseconds = 0;  // since 1970-01-01 UTC
  uint64_t documentRevision = 0;
};

// Writes a copy of the project into `folder` (created when missing). Failures:
// "A recovery directory is required.", "The project violates model invariants.",
// "The recovery directory could not be created.", "The recovery copy could not be
// written.", and the sentence of a clip this version cannot store. `info` and `error`
// may be null; on success the error is cleared.
bool SaveRecoveryProject(const Project& project, const std::filesystem::path& folder, uint64_t documentRevision,
                         ProjectRecoveryInfo* info, std::string* error);

// Reads a copy as the project file it stands for: the project's path is the source path,
// its file state the source file's fingerprint now, and it is marked modified. Failures:
// "A recovery path and destination are required.", "The recovery copy could not be
// read.", "The file is not a Vedir Udedez recovery copy.", "The recovery metadata is
// invalid.", the parser's and the project reader's messages. `report` (may be null)
// receives the editor stamp and loadedPath only.
bool LoadRecoveryProject(const std::filesystem::path& path, Project* project, ProjectRecoveryInfo* info,
                         std::string* error, ProjectLoadReport* report);

// Deletes the copy, its leftover staging files and its backup. Nothing for an empty path.
void RemoveRecoveryProject(const std::filesystem::path& path);

// The copies in `folder` worth offering, newest first by file time, at most `limit`
// (the others deleted). A missing folder gives an empty list and no error; a folder
// that cannot be listed gives an empty list and "The recovery directory could not be
// inspected.". `error` may be null; it is cleared on success.
std::vector<ProjectRecoveryInfo> DiscoverRecoveryProjects(const std::filesystem::path& folder, uint64_t limit,
                                                          std::string* error);

// Test hook: called with the name a recovery save has just found free, before the copy is
// written, so that a test can take the name in that moment as another writer would.
// Production code never sets it.
using RecoveryNameHook = void (*)(const std::filesystem::path& candidate);
void SetRecoveryNameHookForTesting(RecoveryNameHook hook);

// The file name base a project name maps to (without time, revision and extension), cut
// on a UTF-8 boundary to at most `maxBytes` bytes. Exposed for tests.
std::string RecoveryNameBase(const std::wstring& projectName, size_t maxBytes);

}  // namespace mt::project
