#pragma once
// The one gate render settings pass before they are read from JSON, saved to
// a file or applied to an export: every rule runs in a fixed order and adds
// its sentence when it fails, so one call can return many. A record whose
// version is not current gets that one sentence and no other rule runs.
//
// Reads only its argument and constant catalogs (Look presets, still-image
// extensions); touches no file; any thread.

#include "project/exporting/RenderSettings.h"

#include <string>
#include <vector>

namespace mt::project {

struct RenderSettingsValidation {
  std::vector<std::string> errors;  // in the order the rules ran; empty when valid

  // The sentences joined with one space between neighbours.
  std::string Summary() const;
};

RenderSettingsValidation ValidateRenderSettings(const RenderSettings& settings);

// Codec groups the rules and the presets share.
bool IsStillImageCodec(ExportVideoCodec codec);
bool IsAnimatedGif(const RenderSettings& settings);
bool IsImageSequence(const RenderSettings& settings);

}  // namespace mt::project
