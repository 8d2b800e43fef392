#pragma once
// The two folding parameter edits and the one rule by which a new value enters a curve.
//
//   EffectParameterEdit      one effect parameter (or a generated clip's own parameter)
//                            of one clip; folds a newer edit of the same clip, effect id,
//                            path and time
//   MultiClipParameterEdit   one parameter, one effect parameter or one colour grade on
//                            several clips; folds a newer edit with an equal Key
//
// Folding keeps this edit's before-state and takes the newer edit's after-state and
// playback changes, so a whole slider drag is one undo step. The time is part of both
// keys: a drag that goes on after the playhead moved starts a new step. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/commands/clip/Coalescing.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

class EffectParameterEdit : public SequenceEdit {
 public:
  // `effectId` 0 addresses the clip's own generated-visual parameters; `path` is the
  // parameter path or the caller's folding key; `time` the sequence time written.
  EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                      int64_t time, EditFunction edit);
  EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                      int64_t time, ExplainedEditFunction edit);

  // Absorbs a newer EffectParameterEdit (or one derived from it) with an equal clip id,
  // effect id, path (exact) and time; the sequence id is not compared.
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

  uint64_t ClipId() const noexcept { return clipId_; }
  uint64_t EffectId() const noexcept { return effectId_; }
  const std::wstring& Path() const noexcept { return path_; }
  int64_t Time() const noexcept { return time_; }

 private:
  uint64_t clipId_ = 0;
  uint64_t effectId_ = 0;
  std::wstring path_;
  int64_t time_ = 0;
};

// One value written on several clips at one sequence time: a clip parameter, an effect
// parameter (the same effect type and rank on every clip) or a colour grade control.
struct MultiClipParameterKey {
  std::vector<uint64_t> clipIds;         // in the caller's order: another order is another key
  ParamId parameter = ParamId::Opacity;  // effect and grade edits keep it
  uint64_t effectId = 0;                 // 0 for clip parameters and colour grades
  std::wstring path;                     // effect parameter path or the grade's key
  int64_t time = 0;                      // sequence ticks

  friend bool operator==(const MultiClipParameterKey&, const MultiClipParameterKey&) = default;
};
// Folds a newer edit with an equal key; the playback clip stays 0: the change covers
// several clips.
using MultiClipParameterEdit = CoalescingEdit<MultiClipParameterKey>;

// Writes `value` at curve `time` (clip-local ticks): the constant of a curve without
// keys, else the key at `time` (its interpolation and handles kept; a new Linear key
// when none is there). Does not clamp. False, with the curve untouched, when the curve
// already is that way.
bool WriteScalar(zk::Curve& curve, double value, int64_t time);

}  // namespace mt::project::commands
