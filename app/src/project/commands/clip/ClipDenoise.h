#pragma once
// Switching de-noising of speech on or off for a set of audio clips as one undoable
// edit, optionally attaching a learned noise profile to each clip's Denoise effect.
// UI thread only.
//
// Switching on works on one Denoise effect per clip: the last enabled one, else the
// first one, else a new one at the end of the audio effects. Switching off bypasses
// every enabled Denoise effect and never removes one, so its profile stays for later.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/audio/DenoiseProfile.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

using DenoiseProfilePtr = std::shared_ptr<const zk::audio::DenoiseProfile>;

// "De-noise" (on) or "Bypass De-noise" (off). `profiles` is empty, or holds one profile
// per clip id in the same order, which switching on shares into the clip's effect.
// Null for an empty clip list or a profile list of another length. The edit fails, and
// changes no clip, when any listed clip is missing, on a locked track or not an audio
// clip; nothing to do when every clip already is as asked.
ProjectCommandPtr SetClipsDenoise(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool on,
                                  std::vector<DenoiseProfilePtr> profiles = {}, Refusal* why = nullptr);

}  // namespace mt::project::commands
