#pragma once
// Sequence edits that fold a following edit of their own class into themselves when both
// edit the same thing, so that a slider drag or a held nudge key is one undo step. The
// command stack offers a newly applied command to the one on top of the history when it
// came within 400 ms of it; a class here accepts it when the newer command is of the same
// class and carries an equal key. The older command then keeps its before-state, label
// and key, takes the newer one's after-state and merges its playback changes.
//
// No key holds the value written (decibel step, parameter value, colour) or the sequence
// id: edits of one key fold whatever values they write. The one-clip parameter edit
// (ParameterEdit, keyed by clip, parameter and time) lives beside SequenceEdit; the
// effect parameter edit (EffectParameterEdit) beside the effect commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "project/commands/clip/ClipParameter.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

// A sequence edit that folds a newer edit of exactly its own instantiation with an equal
// key. `Key` is a record with a defaulted operator==; each key type makes its own class,
// so edits keyed alike but of different kinds (a background and a blank colour on the
// same clips) never fold.
template <typename Key>
class CoalescingEdit : public SequenceEdit {
 public:
  // `playbackClipId` is the one clip whose range bounds the change (0: the whole sequence).
  CoalescingEdit(std::wstring label, uint64_t sequenceId, Key key, ExplainedEditFunction edit,
                 uint64_t playbackClipId = 0)
      : SequenceEdit(std::move(label), sequenceId, std::move(edit)),
        key_(std::move(key)),
        playbackClipId_(playbackClipId) {}

  bool CoalesceWith(const ProjectCommand& newer) override {
    const auto* other = dynamic_cast<const CoalescingEdit*>(&newer);
    if (other == nullptr || !(other->key_ == key_)) return false;
    AbsorbNewer(*other);
    return true;
  }
  uint64_t PlaybackClipId() const override { return playbackClipId_; }

  const Key& FoldingKey() const noexcept { return key_; }

 private:
  Key key_;
  uint64_t playbackClipId_ = 0;
};

// Volume nudges: the same clips in the same order, in the same direction. A raise and a
// lowering stay two steps, so a user can undo back to where the direction changed.
struct GainNudgeKey {
  std::vector<uint64_t> clipIds;
  bool raise = false;
  friend bool operator==(const GainNudgeKey&, const GainNudgeKey&) = default;
};
using GainNudgeEdit = CoalescingEdit<GainNudgeKey>;

// The background colour of the same clips, in the same order.
struct BackgroundKey {
  std::vector<uint64_t> clipIds;
  friend bool operator==(const BackgroundKey&, const BackgroundKey&) = default;
};
using BackgroundEdit = CoalescingEdit<BackgroundKey>;

// The fill colour of the same blank or visualization clips, in the same order.
struct BlankColorKey {
  std::vector<uint64_t> clipIds;
  friend bool operator==(const BlankColorKey&, const BlankColorKey&) = default;
};
using BlankColorEdit = CoalescingEdit<BlankColorKey>;

// One clip parameter on several clips (in the same order) at one sequence time.
struct ClipsParameterKey {
  std::vector<uint64_t> clipIds;
  ParamId parameter = ParamId::Opacity;
  int64_t time = 0;
  friend bool operator==(const ClipsParameterKey&, const ClipsParameterKey&) = default;
};
using ClipsParameterEdit = CoalescingEdit<ClipsParameterKey>;

}  // namespace mt::project::commands
