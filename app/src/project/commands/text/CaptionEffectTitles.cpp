#include "project/commands/text/CaptionEffectTitles.h"

#include <algorithm>

#include "project/CaptionEffect.h"
#include "project/CaptionStyle.h"
#include "project/CaptionWordTiming.h"
#include "project/TitleLayout.h"
#include "project/Track.h"
#include "project/captions/TranscriptSegmentation.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/SequenceEdit.h"
#include "project/exporting/CaptionSidecar.h"

namespace mt::project::commands {
namespace {

struct TitleDraft {
  std::wstring issue;
  uint64_t hostTrackIndex = 0;  // among the video tracks, bottom up
  bool titlesEnabled = true;
  std::vector<Clip> titles;  // by start, without ids
};

TitleDraft Issue(const wchar_t* sentence) {
  TitleDraft draft;
  draft.issue = sentence;
  return draft;
}

bool IsStill(const zk::Curve& curve, double value) {
  return curve.keys.empty() && curve.constant == value;
}

bool AnimationActive(const TitleAnimation& animation) {
  return animation.enabled &&
         (animation.preset != TitleAnimationPreset::None || TitleAnimationHasUnitMotion(animation) ||
          (animation.program != nullptr && !animation.program->empty()));
}

bool SquarePixels(const MediaItem& media) {
  const zk::Rational interpreted = media.interpretation.pixelAspect;
  const zk::Rational aspect = interpreted.num != 0 && interpreted.den != 0 ? interpreted : media.pixelAspect;
  return aspect.num == aspect.den && aspect.num != 0;
}

TitleDraft Prepare(const Project& project, const Sequence& sequence, uint64_t hostClipId, uint64_t effectId,
                   uint64_t destinationTrackId) {
  const Track* hostTrack = sequence.FindTrackOfClip(hostClipId);
  const Clip* host = hostTrack != nullptr ? hostTrack->FindClip(hostClipId) : nullptr;
  const Effect* effect = host != nullptr ? host->FindEffect(effectId) : nullptr;
  if (effect == nullptr || effect->type != EffectType::Captions) return Issue(L"Select a Captions effect.");
  if (hostTrack->Read().locked) return Issue(L"Unlock the host track before converting.");
  if (!effect->enabled) return Issue(L"Enable the Captions effect before converting.");
  if (effect->maskId != 0) return Issue(L"This Captions effect has a mask. Keep it to preserve the masked text.");
  if (std::any_of(host->effects.begin(), host->effects.end(),
                  [](const Effect& e) { return e.enabled && ProgramUnitOf(e.type) == ProgramUnit::Placement; }))
    return Issue(L"This host has a placement effect. Independent titles cannot preserve that placement or framing.");
  if (host->effects.back().id != effectId)
    return Issue(L"Captions must be last in the effect stack to preserve the independent titles' output.");
  const int32_t width = sequence.Read().settings.width;
  const int32_t height = sequence.Read().settings.height;
  const bool uncropped = host->crop.IsDefault();
  if (!host->motion.IsDefaultFor(width, height) || !uncropped || !IsStill(host->opacity, 100.0) ||
      host->blendMode != BlendMode::Normal || host->alphaMaskId != 0 || host->fadeIn != 0 || host->fadeOut != 0)
    return Issue(L"This host has geometry, compositing, masks, or fades that independent titles cannot preserve.");
  if (host->kind != ClipKind::Blank && host->kind != ClipKind::Vuzer)
    return Issue(L"Convert captions on a Vuzer or Blank clip.");
  if (host->kind == ClipKind::Vuzer) {
    const MediaItem* media = project.FindMedia(host->sourceId);
    if (media == nullptr || media->offline || media->width != width || media->height != height ||
        !SquarePixels(*media) || media->EffectiveRotationDegrees() != 0)
      return Issue(L"This video's source geometry cannot be preserved by independent titles.");
  }
  for (const Transition& transition : hostTrack->Transitions())
    if (transition.outgoingClipId == hostClipId || transition.incomingClipId == hostClipId)
      return Issue(L"This host has a transition. Keep Captions to preserve its visibility.");
  if (std::any_of(effect->params.begin(), effect->params.end(),
                  [](const EffectParam& p) { return !p.value.keys.empty(); }))
    return Issue(L"This Captions effect has keyed parameters. Keep it to preserve the animation.");

  const CaptionEffectValues values = EvaluateCaptionEffect(*effect, 0);
  double opacity = values.style.opacity;
  if (const EffectParam* mix = effect->Find(L"Mix"); mix != nullptr)
    opacity *= std::clamp(mix->value.Evaluate(0), 0.0, 100.0) / 100.0;
  if (opacity != 100.0)
    return Issue(L"This effect uses partial opacity. Keep Captions to preserve its composited text edges exactly.");
  if (values.style.highlight.enabled || values.style.window != CaptionWindow::Line ||
      AnimationActive(values.style.look.animation))
    return Issue(
        L"This look uses word emphasis, moving text, or changing word windows. Keep Captions to preserve its motion.");
  const EffectParam* source = effect->Find(L"Source Track");
  const Track* transcriptTrack = sequence.FindTrack(CaptionEffectSourceTrack(*effect));
  if (source == nullptr || (source->referenceScope != 0 && source->referenceScope != sequence.Id()) ||
      transcriptTrack == nullptr || transcriptTrack->Kind() != TrackKind::Transcript ||
      !transcriptTrack->Read().enabled)
    return Issue(L"Choose an enabled Transcript track before converting.");
  const std::vector<Track>& videoTracks = sequence.TracksOfKind(TrackKind::Vuzer);
  const auto hostAt =
      std::find_if(videoTracks.begin(), videoTracks.end(), [&](const Track& t) { return t.Id() == hostTrack->Id(); });
  if (hostAt == videoTracks.end()) return Issue(L"The host has no video track.");
  TitleDraft draft;
  draft.hostTrackIndex = static_cast<uint64_t>(hostAt - videoTracks.begin());
  const Track* destination = nullptr;
  if (destinationTrackId != 0) {
    destination = sequence.FindTrack(destinationTrackId);
    if (destination == nullptr || destination->Read().locked || !destination->Read().enabled ||
        draft.hostTrackIndex + 1 >= videoTracks.size() ||
        videoTracks[draft.hostTrackIndex + 1].Id() != destinationTrackId)
      return Issue(L"Choose an unlocked video track immediately above the host, or create a new track.");
  }

  draft.titlesEnabled = host->enabled && hostTrack->Read().enabled;
  const zk::Rational rate = sequence.FrameRate();
  const int64_t hostStart = host->timelineStart;
  const int64_t hostEnd = ClipTimelineEnd(*host);
  for (const Track::ClipPtr& clip : transcriptTrack->Clips()) {
    if (!clip->enabled || clip->kind != ClipKind::Transcript) continue;
    if (clip->timelineStart >= hostEnd || ClipTimelineEnd(*clip) <= hostStart) continue;
    const TranscriptSegmentation segmentation = SegmentTranscriptDocument(clip->Extras().transcript, values.rules);
    for (const TranscriptCueView& cue : segmentation.cues) {
      const auto span = clip->TimelineSpanForSource(cue.start, cue.end);
      const int64_t start = std::max({span.first, clip->timelineStart, hostStart});
      const int64_t end = std::min({span.second, ClipTimelineEnd(*clip), hostEnd});
      if (start >= end) continue;
      const int64_t alignedStart = CaptionFrameCeiling(start, rate);
      const int64_t alignedEnd = CaptionFrameCeiling(end, rate);
      if (alignedStart >= alignedEnd) continue;
      const CaptionClipCue shown = CaptionCueInClip(*clip, segmentation, start);
      const CaptionWordSchedule schedule = CaptionWordsInClip(*clip, segmentation, start);
      const std::wstring text =
          VisibleCaptionTextFor(shown, values.rules, schedule, start - shown.timelineStart, values.style).text;
      if (text.empty()) continue;
      if (draft.titles.size() >= kMaxConvertedCaptionTitles)
        return Issue(L"This conversion exceeds 4096 titles. Convert a shorter host range.");
      Clip title;
      title.kind = ClipKind::Title;
      title.MutableExtras().title = CaptionEffectTitleFor(values.style, text, width, height);
      title.name = text;
      title.motion.positionX = zk::ConstantCurve(width / 2.0);
      title.motion.positionY = zk::ConstantCurve(height / 2.0);
      title.motion.anchorX = zk::ConstantCurve(width / 2.0);
      title.motion.anchorY = zk::ConstantCurve(height / 2.0);
      title.motion.positionSpatial.clear();
      title.opacity = zk::ConstantCurve(opacity);
      title.timelineStart = alignedStart;
      title.timelineDuration = alignedEnd - alignedStart;
      title.sourceIn = 0;
      title.sourceOut = title.timelineDuration;
      title.enabled = draft.titlesEnabled;
      draft.titles.push_back(std::move(title));
    }
  }
  if (draft.titles.empty()) return Issue(L"No visible caption cues occur inside this clip's range.");
  std::stable_sort(draft.titles.begin(), draft.titles.end(),
                   [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
  for (size_t k = 0; k < draft.titles.size(); ++k) {
    const Clip& title = draft.titles[k];
    const bool overlapsPrevious = k > 0 && title.timelineStart < ClipTimelineEnd(draft.titles[k - 1]);
    const bool blocked =
        destination != nullptr && !destination->IsRangeFree(title.timelineStart, title.timelineDuration, 0);
    if (overlapsPrevious || blocked)
      return Issue(L"The converted titles overlap existing content. Choose a free destination track.");
  }
  return draft;
}

}  // namespace

std::wstring CaptionEffectTitleConversionIssue(const Project& project, const Sequence& sequence, uint64_t hostClipId,
                                               uint64_t effectId, uint64_t destinationTrackId) {
  return Prepare(project, sequence, hostClipId, effectId, destinationTrackId).issue;
}

ProjectCommandPtr ConvertCaptionEffectToTitles(uint64_t sequenceId, uint64_t hostClipId, uint64_t effectId,
                                               uint64_t destinationTrackId,
                                               std::shared_ptr<std::vector<uint64_t>> newTitleIds) {
  return std::make_unique<SequenceEdit>(
      L"Convert Captions Effect to Titles", sequenceId, [=](Project& project, Sequence& sequence, Refusal& why) {
        TitleDraft draft =
            Prepare(std::as_const(project), std::as_const(sequence), hostClipId, effectId, destinationTrackId);
        if (!draft.issue.empty()) return Refuse(&why, RefusalCode::Refused, ClipRef(hostClipId), draft.issue);
        uint64_t target = destinationTrackId;
        if (target == 0) {
          Track* made =
              InsertTrack(project, sequence, TrackKind::Vuzer, static_cast<int32_t>(draft.hostTrackIndex + 1));
          if (made == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
          made->Write().name = L"Caption Titles";
          target = made->Id();
        }
        std::vector<uint64_t> ids;
        for (Clip& title : draft.titles) {
          title.id = project.AllocateId();
          if (title.id == 0) return Refuse(why, RefusalCode::IdsExhausted);
          ids.push_back(title.id);
          if (!sequence.FindTrack(target)->Insert(std::move(title)))
            return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(target));
        }
        sequence.FindClip(hostClipId)->FindEffect(effectId)->enabled = false;
        if (newTitleIds) *newTitleIds = std::move(ids);
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
