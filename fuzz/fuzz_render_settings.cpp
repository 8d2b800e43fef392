// Feeds arbitrary bytes to the render settings reader as the settings file's
// document would reach it, and checks what must hold for any input: no crash
// or undefined behaviour, a refusal leaves the record alone with one sentence,
// and accepted settings pass validation, are written back and read again to
// the same record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "project/exporting/RenderSettingsJson.h"
#include "project/exporting/RenderSettingsValidation.h"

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

  mt::project::RenderSettings read;
  read.gifColors = 3;  // a marker a refusal must leave in place
  std::string error;
  if (!mt::project::ReadRenderSettings(document, "settings", &read, &error)) {
    Check(read.gifColors == 3, "a refused read left the record alone");
    Check(!error.empty() && error.back() == '.', "a refusal names its sentence");
    return 0;
  }
  Check(mt::project::ValidateRenderSettings(read).errors.empty(), "accepted settings are valid");
  Json written = Json::MakeObject();
  mt::project::WriteRenderSettings(written, "settings", read);
  mt::project::RenderSettings again;
  Check(mt::project::ReadRenderSettings(written, "settings", &again, &error), "written settings read back");
  // Colour bit depth 0 is written as 8; every other member comes back as it was.
  if (read.color.bitDepth != 0) Check(again == read, "written settings read back equal");
  return 0;
}
