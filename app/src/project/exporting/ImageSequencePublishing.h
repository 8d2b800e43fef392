#pragma once
// Publishing a still image sequence (one file a frame) so that the destination
// folder is never left half old and half new.
//
// The encoder writes every frame into a private staging folder beside the
// first frame (StagingFolderFor: ".<first frame name>.zul-stage-<token>-<n>",
// on the same volume, so every move is a rename). When every frame has arrived
// with at least one byte, the frames are moved into place in ascending order;
// a frame already at the destination is first set aside in the staging folder
// (<name>.replaced) so that a failure can put the folder back as it was.
// Higher-numbered frames of an earlier, longer render are neither replaced
// nor removed; the caller gets a notice about them.
//
// The staging folder is recorded in the process staging journal
// (zk::platform::ProcessStagingJournal) before it is made and the record is
// cleared once the folder is gone, so a folder abandoned by a process that
// died is removed at the next start-up.
//
//   destination:  take_0001.png take_0002.png ...
//   staging:      .take_0001.png.zul-stage-T-n/take_0001.png ...
//
// Threads: runs on the caller's thread; `render` and `cancel` are called on it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace mt::project {

// Writes frames numbered startNumber .. startNumber + frameCount - 1 through
// the printf-style `pattern` (a path such as ".../take_%04d.png"); false on
// failure, having reported its own error.
using ImageSequenceRender = std::function<bool(const std::filesystem::path& pattern, int32_t startNumber)>;

// True when every frame is installed. `error` (may be null) receives a
// UTF-8 sentence on a failure of this function (not of `render`). `cancel`
// may be empty; it is honoured up to the start of installing. `notice` (may
// be null) is cleared and, on success, names leftover higher-numbered frames.
bool PublishImageSequence(const std::filesystem::path& outputPath, int64_t frameCount,
                          const ImageSequenceRender& render, std::string* error, const std::function<bool()>& cancel,
                          std::string* notice);

}  // namespace mt::project
