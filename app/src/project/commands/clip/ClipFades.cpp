#include "project/commands/clip/ClipFades.h"

#include <algorithm>

#include "framework/core/Time.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

ProjectCommandPtr SetClipFade(uint64_t sequenceId, uint64_t clipId, bool isFadeIn, int64_t length) {
  return std::make_unique<SequenceEdit>(
      isFadeIn ? L"Fade In" : L"Fade Out", sequenceId, [clipId, isFadeIn, length](Project&, Sequence& sequence) {
        const Sequence& view = sequence;
        const Track* track = view.FindTrackOfClip(clipId);
        if (track == nullptr || track->Read().locked) return EditResult::Failed;
        const Clip* clip = track->FindClip(clipId);
        if (clip == nullptr) return EditResult::Failed;
        int64_t room = 0;
        if (!zk::CheckedSub(clip->timelineDuration, isFadeIn ? clip->fadeOut : clip->fadeIn, &room)) {
          room = 0;
        }
        room = std::max<int64_t>(room, 0);
        const int64_t fade = std::clamp<int64_t>(length, 0, room);
        const int64_t current = isFadeIn ? clip->fadeIn : clip->fadeOut;
        const int64_t cutAway = isFadeIn ? clip->fadeInOffset : clip->fadeOutBeyond;
        if (fade == current && cutAway == 0) return EditResult::Unchanged;
        Clip* target = sequence.FindClip(clipId);
        if (target == nullptr) return EditResult::Failed;
        if (isFadeIn) {
          target->fadeIn = fade;
          target->fadeInOffset = 0;
        } else {
          target->fadeOut = fade;
          target->fadeOutBeyond = 0;
        }
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
