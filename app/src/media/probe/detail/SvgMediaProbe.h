#pragma once

// The SVG route of the probe entry points: the drawing's size, the fixed
// picture description with codec "svg", a still picture of one frame at 25/1
// (or a 30/1 clip when the summary has a length), and the features not drawn
// in the item's description. `bytes` is the file's text when the caller holds
// it (then the file system is not consulted), else empty.

#include "media/probe/MediaProbe.h"

#include <filesystem>
#include <string>

namespace mt::media::detail {

MediaProbeResult ProbeSvgMedia(const std::filesystem::path& path, std::string bytes);

}  // namespace mt::media::detail
