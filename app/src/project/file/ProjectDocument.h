#pragma once
// The root of the project document and the sections it writes itself (caption styles,
// bins and their freeform canvas). Internal to the project file code: save, load,
// recovery copies and the fuzz target call these; everything else uses ProjectFile.h.
//
// Root object: "version" (15), the editor stamp keys (EditorStamp.h), "name",
// "activeSequenceId", "media", "sequences", "graphicDefinitions", "captionStyles" (only
// when the project has caption styles), "bins" and, in recovery copies only, "recovery"
// (RecoveryProject.h). Writers and readers follow the conventions of SectionJson.h:
// members are written in key order; the first failure ends a read with one sentence;
// outputs are replaced only on success.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "framework/platform/JsonStreamWriter.h"
#include "project/Bin.h"
#include "project/CaptionStyle.h"
#include "project/Project.h"
#include "project/file/EditorStamp.h"
#include "project/file/PackedSamples.h"

namespace mt::project {

inline constexpr int64_t kProjectFormatVersion = 15;

// What a document read found besides the project.
struct ProjectReadOutcome {
  int32_t correctedClipCount = 0;    // clips the load repair corrected
  int32_t trimmedClipCount = 0;      // clips whose source the repair shortened
  int32_t untrimmableClipCount = 0;  // clips too long for their place, kept as stored
  int32_t fileVersion = 0;           // set once the version passed its range test
  bool migrated = false;
  bool removedSmartTitleAudio = false;
  EditorStamp stamp;  // set right after the version test
};

// Writes the value of the root's "recovery" member (recovery copies only).
using RecoveryMemberWriter = std::function<void(zk::platform::JsonStreamWriter& out)>;

// Writes the whole document of a project as the next value of `out`, with a "recovery"
// member when `recovery` is given. Never fails, changes nothing.
void WriteProjectDocument(zk::platform::JsonStreamWriter& out, const Project& project,
                          const RecoveryMemberWriter& recovery = {});

// Builds a new project from a document. `file` is the path the project is to carry (the
// file read; for a recovery copy, the project file it stands for); media are located
// against it. `decodedByteLimit` bounds what packed data in the document may unpack to.
// On success *out is replaced and the project is unmodified; on failure *out is
// untouched and *error holds one sentence. `out`, `error` and `outcome` may be null.
// The sequences are read side by side on the interactive worker pool (WorkerPool.h),
// the document only read meanwhile; should the pool fail to run a read (out of memory),
// the read fails with "The project file could not be read.".
bool ReadProjectJson(const zk::platform::Json& document, const std::filesystem::path& file, Project* out,
                     std::string* error, ProjectReadOutcome* outcome,
                     uint64_t decodedByteLimit = kDefaultDecodedByteLimit);

// ---- Caption styles ----------------------------------------------------------------
// The style's id and name. The rest of a caption style's look (title look, placement,
// highlight, window, run words, text case) is not held by this version's caption model:
// the reader checks those keys and refuses a style that carries them, so that a save
// cannot drop them.
void WriteCaptionStyle(zk::platform::JsonStreamWriter& out, const CaptionStyle& style);
bool ReadCaptionStyle(const zk::platform::Json& element, CaptionStyle* out, Project* project, std::string* error);

// ---- Bins ----------------------------------------------------------------------------
void WriteBin(zk::platform::JsonStreamWriter& out, const Bin& bin);
// Does not raise the id counter for the bin id (the root reader does).
bool ReadBin(const zk::platform::Json& element, Bin* out, Project* project, std::string* error);
void WriteFreeformItem(zk::platform::JsonStreamWriter& out, const FreeformItemPlacement& item);
bool ReadFreeformItem(const zk::platform::Json& element, FreeformItemPlacement* out, std::string* error);
// "small", "medium", "large"; anything else (the empty string too) is false, out untouched.
bool ReadFreeformSize(std::string_view token, FreeformItemSize* out);

}  // namespace mt::project
