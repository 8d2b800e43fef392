#pragma once

// Probes for the files FFmpeg does not read: Lottie animations and font files
// (and SVG drawings, detail/SvgMediaProbe.h). Each asks its format's reader
// for a summary and turns it into a media item that describes what the editor
// will render: a fixed-size premultiplied BGRA picture for Lottie and SVG, a
// list of family names for a font. Features the renderer leaves out are told
// to the user through the item's metadata description.
//
// Failures come back in `error`; the item then keeps its defaults apart from
// `path` and `name`. No state; the caller's thread.

#include "media/probe/MediaProbe.h"
#include "project/graphics/LottieImport.h"

#include <filesystem>
#include <string>

namespace mt::media {

// `bytes` is the file's text when the caller holds it, else empty (then the
// file is read). The identity fields always come from the file on disk.
// Adds "Vedir Udedez could not read this Lottie file." for a summary without
// error, size or length.
MediaProbeResult ProbeLottieMedia(const std::filesystem::path& path, std::string bytes);
// Size, the fixed picture description with codec "lottie", rate and length.
void ApplyLottieProbe(project::MediaItem& item, const project::LottieProbe& probe);

// Family names of a TrueType or OpenType font or collection; codec "opentype",
// no streams, no duration.
MediaProbeResult ProbeFontMedia(const std::filesystem::path& path);

}  // namespace mt::media
