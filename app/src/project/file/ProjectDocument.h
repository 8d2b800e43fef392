#pragma once
// The root of the project document and the sections it writes itself (caption styles,
// bins and their freeform canvas). Internal to the project file code: save, load,
// recovery copies and the fuzz target call these; everything else uses ProjectFile.h.
//
// Root object: "version" (15), the editor stamp keys (EditorStamp.h), "name",
// "activeSequenceId", "media", "sequences", "graphicDefinitions", "captionStyles" (only
// when the project has caption styles) and "bins". Readers follow the conventions of
// SectionJson.h: first failure ends the read with one sentence; outputs are replaced only
// on success.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "project/Bin.h"
#include "project/Project.h"
#include "project/captions/CaptionStyle.h"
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

// Builds a new project from a document. `file` is the path the project is to carry (the
// file read; for a recovery copy, the project file it stands for); media are located
// against it. `decodedByteLimit` bounds what packed data in the document may unpack to.
// On success *out is replaced and the project is unmodified; on failure *out is
// untouched and *error holds one sentence. `out`, `error` and `outcome` may be null.
bool ReadProjectJson(const zk::platform::Json& document, const std::filesystem::path& file, Project* out,
                     std::string* error, ProjectReadOutcome* outcome,
                     uint64_t decodedByteLimit = kDefaultDecodedByteLimit);

// ---- Caption styles ----------------------------------------------------------------
// The style's id and name. The rest of a caption style's look (title look, placement,
// highlight, window, run words, text case) is not held by this version's caption model:
// the reader checks those keys and refuses a style that carries them, so that a save
// cannot drop them.
zk::platform::Json CaptionStyleJson(const CaptionStyle& style);
bool ReadCaptionStyle(const zk::platform::Json& element, CaptionStyle* out, Project* project, std::string* error);

// ---- Bins ----------------------------------------------------------------------------
zk::platform::Json BinJson(const Bin& bin);
// Does not raise the id counter for the bin id (the root reader does).
bool ReadBin(const zk::platform::Json& element, Bin* out, Project* project, std::string* error);
zk::platform::Json FreeformItemJson(const FreeformItemPlacement& item);
bool ReadFreeformItem(const zk::platform::Json& element, FreeformItemPlacement* out, std::string* error);
// "small", "medium", "large"; anything else (the empty string too) is false, out untouched.
bool ReadFreeformSize(std::string_view token, FreeformItemSize* out);

}  // namespace mt::project
