#pragma once
// Applying a look preset: one preset of the look catalog set on every selected
// picture clip as one undoable edit. UI thread only.
//
// Each clip ends with exactly one Look, at the end of its picture effects, holding the
// preset's values (every parameter the preset does not name at its default, no keys):
//
//   | blur | Look(old) | blur2 | Border |   ->   | blur | blur2 | Look(preset) | Border |
//
// A Look already on the clip lends the new one its id and mask binding, so whatever
// refers to it (a mask, the inspector's selection) still finds it.

#include <cstdint>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// "Apply Look " and the preset's name. Null for an empty clip list or an index outside
// the look catalog (zk::look::LookPresetCatalog). Clips that are missing, on locked tracks
// or audio clips are passed over; nothing to do when no clip changed.
ProjectCommandPtr ApplyLookPreset(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t presetIndex,
                                  Refusal* why = nullptr);

}  // namespace mt::project::commands
