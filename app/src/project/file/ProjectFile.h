#pragma once
// Saving a project to its file and loading it back.
//
// A project file (".montra"; the legacy ".zoaproj" still opens) is one compact JSON
// document. SaveProject writes it under a save lock shared by every running instance,
// refuses to overwrite a file that another program changed since this project last read
// or wrote it, commits the text durably (staging file, backup copy, atomic replace) and
// keeps a ".bak" copy beside the file. LoadProject reads and checks the file and, when it
// cannot be used, the ".bak" copy instead.
//
// Both run on a project I/O worker (ProjectIOQueue.h) or any other thread: each touches
// only the project it is given and the file system. Neither throws; failures come back
// as false with one sentence for the user.

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/platform/Json.h"
#include "project/Project.h"
#include "project/file/EditorStamp.h"

namespace mt::project {

// What a load found, for the caller to show.
struct ProjectLoadReport {
  bool removedSmartTitleAudio = false;  // a migration removed audio from Smart Title graphics
  bool loadedFromBackup = false;        // the primary file failed; the ".bak" copy was loaded
  std::filesystem::path loadedPath;     // the file actually read
  std::string primaryError;             // why the primary file failed (backup loads only)
  int32_t correctedClipCount = 0;       // clips the load repair corrected
  int32_t fileVersion = 0;              // the document's "version"
  bool migrated = false;                // a migration step changed the project
  int32_t trimmedClipCount = 0;         // clips whose source range the repair shortened
  // Clips whose source needs more room than there is before the next clip and that
  // could not be shortened to fit: kept as stored (a warning for the user).
  int32_t untrimmableClipCount = 0;
  EditorStamp editorStamp;          // the stamp of the editor that wrote the file
  bool savedByNewerEditor = false;  // a newer build of this editor wrote the file
};

// Settings of a load.
struct ProjectLoadOptions {
  // Files larger than this are refused before anything is read: the path may come from
  // automation, and the whole file is held in memory.
  uint64_t maxFileBytes = uint64_t{2} << 30;  // 2 GiB
  // What packed analysis data in the document may unpack to, in total.
  uint64_t maxDecodedBytes = uint64_t{1} << 30;  // 1 GiB
};

// The whole document of a project. Never fails, changes nothing; equal projects give
// equal documents.
zk::platform::Json ProjectToJson(const Project& project);

// Saves the project to `destination`. On success the project's path, name (the file's
// stem), file state and modified flag describe the saved file and `error` is cleared;
// on failure the project is as it was. The file is replaced whole (staging file beside
// it, named NAME.montra.tmp-T, recorded in the process's staging journal until the
// commit, which also removes what dead saves of the same file left) and the previous
// file becomes the ".bak" backup, whatever its permission bits. When no backup can be
// kept (a folder or another user's file under the backup's name) the file is saved all
// the same and `warning` (cleared first) receives "Saved, but no recovery backup could
// be written."; a file the last load could not use never becomes the backup. Failures:
//   "A project path is required."
//   "The project violates model invariants."
//   "Another Vedir Udedez instance is saving this project. Try again."
//   "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions."
//   "The project file could not be written."
// `error` and `warning` may be null.
bool SaveProject(Project& project, const std::filesystem::path& destination, std::string* error, std::string* warning);

// Loads the project file at `path` into *project, falling back to the ".bak" copy when
// the file cannot be read or used. On success *project is replaced and `error` cleared;
// a project loaded from the backup keeps the primary path and is marked modified. When
// both fail the error is "Primary project: " + first message + " Backup: " + second
// message, or the first message alone when there is no backup (for a missing project
// "The project file could not be found. ..."), and *project is untouched. A file that is not valid JSON reads as "The project
// file could not be read."; the parser's own message goes to the diagnostics trail. A
// null project or empty path fails with "A project path and destination are
// required.". `report` and `error` may be null.
bool LoadProject(const std::filesystem::path& path, Project* project, ProjectLoadReport* report, std::string* error,
                 const ProjectLoadOptions& options = {});

}  // namespace mt::project
