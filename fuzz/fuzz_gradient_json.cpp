// Feeds arbitrary bytes to the gradient reader that the gradient preset file and
// the project file share, and checks what must hold for any input: no crash, a
// refusal leaves the destination alone with one message, and an accepted
// gradient keeps the stored limits and writes a form that reads back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "project/effects/GradientJson.h"

using zk::platform::Json;

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json document;
  if (!Json::Parse(text, &document, nullptr)) return 0;

  const mt::project::Gradient sentinel = mt::project::MakeValueGradient();
  mt::project::Gradient gradient = sentinel;
  std::string error;
  if (!mt::project::GradientFromJson(document, &gradient, &error)) {
    Check(!error.empty(), "a refusal carries a message");
    Check(gradient == sentinel, "a refusal leaves the destination alone");
    return 0;
  }
  Check(gradient.colorStops.size() <= mt::project::kMaxStoredGradientStops, "colour stops within the limit");
  Check(gradient.opacityStops.size() <= mt::project::kMaxStoredGradientStops, "opacity stops within the limit");
  mt::project::Gradient again;
  Json reparsed;
  Check(Json::Parse(mt::project::GradientToJson(gradient).Write(), &reparsed, nullptr), "the written form parses");
  Check(mt::project::GradientFromJson(reparsed, &again, &error), "the written form reads back");
  Check(again == gradient, "write then read gives the same gradient");
  return 0;
}
