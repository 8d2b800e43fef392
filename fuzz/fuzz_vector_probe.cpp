// Feeds arbitrary bytes to the readers of the files FFmpeg does not read, as an
// imported SVG drawing, Lottie animation (header and player) or font file would reach them, and checks
// what must hold for any input: no read outside the bytes (the sanitizers watch), and
// a summary is either an error or a usable size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "media/vector/LottieImage.h"
#include "media/vector/OpenTypeFontProbe.h"
#include "media/vector/SvgDocument.h"
#include "project/graphics/LottieImport.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mt::media::SvgProbe svg = mt::media::ProbeSvgBytes(text);
  Check(!svg.error.empty() || (svg.width >= 1 && svg.height >= 1));
  const mt::project::LottieProbe lottie = mt::project::ProbeLottieBytes(text, L"fuzz.json");
  Check(!lottie.error.empty() || (lottie.width >= 1 && lottie.height >= 1 && lottie.duration >= 0));
  const mt::media::OpenTypeFontProbe font =
      mt::media::ProbeOpenTypeFontBytes(std::as_bytes(std::span<const uint8_t>(data, size)));
  Check(!font.error.empty() || !font.familyNames.empty());
  // The Lottie player's parser, then one small frame when it loaded.
  mt::media::LottieImage image;
  if (image.OpenBytes(text, "fuzz", 8, 8)) {
    int64_t position = 0;
    const auto frame = image.DecodeNext({}, &position);
    Check(!frame || (frame->width == 8 && frame->pixels && frame->pixels->size() == 8u * 8u * 4u));
  }
  return 0;
}
