#pragma once
// Undoable edits of one value of a clip's picture: a parameter's value at a time (on one
// clip or several), the blend mode, scale mode and filter, linked or unlinked scale, the
// UV transform, the background colour and the colour of blank clips. UI thread only.
//
// Times are sequence times in ticks; each edit writes at the clip's own curve time (the
// time less the clip's start). Values are stored as given (no range), but a value that is
// not a finite number is refused: the factory answers null and fills `why` with
// InvalidValue when given. A clip on a locked track, or one the sequence does not hold,
// is unreachable. Every edit affects derived output.

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/core/Color.h"
#include "project/Clip.h"
#include "project/Motion.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// "Set " + the parameter's name. Fails when the clip is unreachable or its kind does not
// carry the parameter (ParameterMissing); nothing to do when the value is already there.
// A transform parameter first settles an untouched clip's pivot (in the same step), and
// a position edit keeps the motion path on the position keys. Successive edits of the
// same clip, parameter and time fold into one undo step (ParameterEdit).
ProjectCommandPtr SetParameter(uint64_t sequenceId, uint64_t clipId, ParamId id, double value, int64_t time,
                               Refusal* why = nullptr);
// The same on several clips, each at its own curve time; clips that do not carry the
// parameter are passed over. Changed when any clip changed; fails when none changed and
// a clip was unreachable, or when no listed clip carries the parameter; otherwise nothing
// to do. Folds with an edit of the same clips (same order), parameter and time. Null for
// an empty list.
ProjectCommandPtr SetParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, double value,
                               int64_t time, Refusal* why = nullptr);

// Attribute setters: store the value on every reachable clip of a kind that carries it;
// never fail (nothing to do when no clip changed). Null for an empty list.
// "Set Blend Mode": every kind.
ProjectCommandPtr SetBlendMode(uint64_t sequenceId, std::vector<uint64_t> clipIds, BlendMode mode);
// "Set Scale Mode" / "Set Scale Filter": every kind but titles.
ProjectCommandPtr SetScaleMode(uint64_t sequenceId, std::vector<uint64_t> clipIds, ScaleMode mode);
ProjectCommandPtr SetScaleFilter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ScaleFilter filter);
// "Set Background": every kind but titles (null for a colour with a non-finite part); folds with a later background edit of the
// same clips (BackgroundEdit).
ProjectCommandPtr SetClipBackground(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Color color);
// "Set Blank Color": blank and visualization clips only; folds like the background.
ProjectCommandPtr SetBlankColor(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Color color);

// "Link Scale" / "Unlink Scale". Unlinking gives an unanimated Scale X the scale's value
// at `time`, so the picture keeps its width. Null for an empty list.
ProjectCommandPtr SetUniformScale(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool linked, int64_t time);

// The fields of the UV transform to write; absent fields stay as they are. Curve values
// are written as SetParameter writes them, at the clip time of the edit's time.
struct UvTransformEdit {
  std::optional<bool> enabled;
  std::optional<UvWrap> wrap;
  std::optional<double> offsetU;
  std::optional<double> offsetV;
  std::optional<double> velocityU;
  std::optional<double> velocityV;
  std::optional<double> tileU;
  std::optional<double> tileV;
  std::optional<double> rotation;

  friend bool operator==(const UvTransformEdit&, const UvTransformEdit&) = default;
};

// "Set UV Transform" on every reachable clip. Null for an empty list, an edit with no
// field present, or a present value that is not finite.
ProjectCommandPtr SetUvTransform(uint64_t sequenceId, std::vector<uint64_t> clipIds, UvTransformEdit edit, int64_t time,
                                 Refusal* why = nullptr);

}  // namespace mt::project::commands
