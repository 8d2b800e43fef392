#pragma once
// Writing whole curves at once: animate from audio replaces the keys of one parameter of
// one clip, duck under the volume keys of several music clips. Each batch names one
// curve and replaces it by exactly its keys (every key already there is dropped,
// wherever it lies); one undo step restores them all. UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The most keys one batch may write.
inline constexpr size_t kMaxKeysPerBatch = 4000;

// Which curve of a clip: its own parameter (effectId 0), or the parameter named
// `effectParameter` of the effect with that id.
struct ParameterKeyTarget {
  ParamId parameter = ParamId::PositionX;
  uint64_t effectId = 0;
  std::wstring effectParameter;

  friend bool operator==(const ParameterKeyTarget&, const ParameterKeyTarget&) = default;
};

struct ParameterKeyBatch {
  uint64_t clipId = 0;
  ParameterKeyTarget target;
  std::vector<zk::Keyframe> keys;     // ticks relative to the clip's start
  std::optional<double> newConstant;  // absent: the curve keeps its constant

  friend bool operator==(const ParameterKeyBatch&, const ParameterKeyBatch&) = default;
};

// Replaces each addressed curve by its batch's keys (set in order, so a later key at the
// same tick wins). Position keys carry the clip's spatial path keys with them. A batch
// whose clip has gone or lies on a locked track is skipped; the edit fails when nothing
// changed and one was skipped. A batch whose effect or parameter is gone is left out.
// Label `label`, or "Replace Keyframes" when empty. Null for no batches, a batch of more
// than kMaxKeysPerBatch keys, or a key value or constant that is not finite.
ProjectCommandPtr ReplaceParameterKeys(uint64_t sequenceId, std::vector<ParameterKeyBatch> batches, std::wstring label);

// One batch for the clip's target, labelled "Animate " + name + " from Audio" ("Parameter"
// when the name is empty). Null for no keys, or for the reasons above.
ProjectCommandPtr AnimateFromAudio(uint64_t sequenceId, uint64_t clipId, ParameterKeyTarget target,
                                   std::vector<zk::Keyframe> keys, std::wstring_view parameterName);

}  // namespace mt::project::commands
