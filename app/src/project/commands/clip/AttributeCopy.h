#pragma once
// Undoable edits that move whole groups of a clip's attributes at once: paste chosen
// groups from a copied clip onto others, return chosen groups to their defaults, or
// return one parameter to its default. Timing (the cut, the speed) is never a group.
// UI thread only.
//
// Defaults are those of a newly made clip in the sequence's frame: motion centred
// (DefaultMotionFor), opacity 100 with blend mode Normal, crops 0, volume 0 dB, pan 0,
// no channel levels, no effects, no fades. Clips on locked tracks, and clips the sequence
// does not hold, are passed over. Every edit affects derived output.

#include <cstdint>
#include <vector>

#include "project/Clip.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The groups to move. Motion, opacity (with the blend mode) and crop belong to picture
// clips, audio levels (volume, pan, channel levels) to sound clips; effects and fades
// (lengths) to every kind.
struct ClipAttributeSet {
  bool motion = false;
  bool opacity = false;
  bool crop = false;
  bool audio = false;
  bool effects = false;
  bool fades = false;
  friend bool operator==(const ClipAttributeSet&, const ClipAttributeSet&) = default;
};

// "Paste Attributes": copies the chosen groups of `source` (a copy taken now) onto each
// clip but the source itself. Effects go by domain (sound effects to sound clips,
// picture effects to others), each copy with a new id; fades are clamped to the
// target's length. Fails, changing nothing, when the effects carry five or more captions
// or music visualization effects and a target is a picture clip, or carry captions and a
// target cannot take them (EffectsRefused). Null for an empty list.
ProjectCommandPtr PasteClipAttributes(uint64_t sequenceId, Clip source, std::vector<uint64_t> clipIds,
                                      ClipAttributeSet set);
// "Remove Attributes": returns the chosen groups of each clip to their defaults. Null
// for an empty list.
ProjectCommandPtr RemoveClipAttributes(uint64_t sequenceId, std::vector<uint64_t> clipIds, ClipAttributeSet set);
// "Reset " + the parameter's name: the parameter's default constant without keys, on each
// clip that carries it (Volume and Pan reset sound clips to 0). Fails when no listed
// clip carries the parameter (ParameterMissing); null for an empty list.
ProjectCommandPtr ResetParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id);

}  // namespace mt::project::commands
