#pragma once
// Names derived from the path the user chose for an export: the extension a
// format expects, the XMP sidecar, the loudness report and, for still image
// sequences, one file a frame named with a zero-padded frame number. Pure
// text and path computations: nothing here touches the file system.

#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace mt::project {

struct ImageSequenceOutputName {
  std::filesystem::path firstFramePath;  // folder / (prefix + digits of the first frame + extension)
  std::filesystem::path pattern;         // folder / (prefix + "%0" + digit count + "d" + extension)
  int32_t startNumber = 0;
  int32_t digitCount = 6;  // frame numbers are zero-padded to at least this many digits
};

// With its leading dot, or empty when the settings name no file format.
std::wstring DefaultExtensionForRenderSettings(const RenderSettings& settings);

// The path's extension equals `expected` ignoring ASCII case; a path without
// extension, or an empty expected extension, matches nothing.
bool OutputExtensionMatches(const std::filesystem::path& path, const std::wstring& expected);
bool OutputPathMatchesRenderSettings(const std::filesystem::path& path, const RenderSettings& settings);

// "render/take_0120.exr" gives take_0120.exr, take_%04d.exr, 120, 4; a stem
// without trailing digits (or with ten or more) gets "_000000".
ImageSequenceOutputName ResolveImageSequenceOutputName(const std::filesystem::path& path);
// Frame `frameIndex` (0 at the first exported frame); empty for a negative
// index or an unnamed sequence. Numbers longer than the padding are written whole.
std::filesystem::path ImageSequenceFramePath(const ImageSequenceOutputName& name, int64_t frameIndex);

// "out/film.mov" gives "out/film.xmp".
std::filesystem::path MetadataSidecarPath(const std::filesystem::path& outputPath);
// <report folder, else the output's folder>/<output stem>_LoudnessLog.xml.
std::filesystem::path LoudnessReportPath(const std::filesystem::path& outputPath, const LoudnessSettings& loudness);

}  // namespace mt::project
