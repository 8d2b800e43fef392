#include "project/commands/text/LegacyCaptionConversion.h"

#include <algorithm>

#include "project/CaptionEffect.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/Transcript.h"
#include "project/commands/text/CaptionClipCommands.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

bool OverrideSetsSomething(const TranscriptCueStyleOverride& o) {
  return o.preset.value_or(0) != 0 || o.bold.has_value() || o.italic.has_value() || o.align.value_or(0) != 0;
}

// The style and rules the Captions effect would hold, and whether reading them back
// gives the same captions.
bool RereadsExactly(const Project& project, const Sequence& sequence, const Clip& clip, const Transcript& transcript) {
  const CaptionStyle legacy = LegacyStyle(project, sequence, clip);
  const TranscriptRules rules = ResolveTranscriptRules(sequence, transcript);
  Effect scratch = MakeEffect(EffectType::Captions, 0);
  SetCaptionEffectAppearance(scratch, LegacyEffectStyle(project, sequence, clip), rules);
  const CaptionEffectValues back = EvaluateCaptionEffect(scratch, 0);
  return back.rules == rules && SameRenderedStyle(legacy, back.style, sequence);
}

}  // namespace

CaptionStyle LegacyStyle(const Project& project, const Sequence& sequence, const Clip& clip) {
  const CaptionStyle* own = project.FindCaptionStyle(clip.Extras().caption.style);
  return own != nullptr ? *own : CaptionStyleFor(project, sequence);
}

CaptionStyle LegacyEffectStyle(const Project& project, const Sequence& sequence, const Clip& clip) {
  CaptionStyle style = LegacyStyle(project, sequence, clip);
  style.look.wordWrap = true;
  return style;
}

bool SameRenderedStyle(const CaptionStyle& a, const CaptionStyle& b, const Sequence& sequence) {
  if (a.opacity != b.opacity || a.highlight != b.highlight || a.window != b.window || a.runWords != b.runWords ||
      a.textCase != b.textCase)
    return false;
  const int32_t width = sequence.Read().settings.width;
  const int32_t height = sequence.Read().settings.height;
  return CaptionTitleFor(a, L"Caption", width, height) == CaptionEffectTitleFor(b, L"Caption", width, height);
}

std::wstring LegacyCaptionConversionIssue(const Project& project, const Sequence& sequence, uint64_t clipId) {
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr || clip->kind != ClipKind::Caption) return L"Select a legacy Caption clip.";
  if (track->Read().locked) return L"Unlock the caption track before converting.";
  if (clip->motion.IsAnimated())
    return L"This Caption clip has animated Motion. Keep it as a legacy clip to preserve its per-cue timing.";
  if (clip->motion.rotation.constant != 0.0)
    return L"This Caption clip is rotated. Keep it as a legacy clip to preserve its exact rendered edges.";
  if (!clip->opacity.keys.empty() || !clip->crop.left.keys.empty() || !clip->crop.top.keys.empty() ||
      !clip->crop.right.keys.empty() || !clip->crop.bottom.keys.empty())
    return L"This Caption clip has animated opacity or crop. Keep it as a legacy clip to preserve its per-cue timing.";
  if (clip->alphaMaskId != 0)
    return L"This Caption clip has an alpha mask. Keep it as a legacy clip to preserve mask ordering.";
  if (!clip->effects.empty())
    return L"This Caption clip has additional effects. Keep it as a legacy clip to preserve their output.";
  for (const Transition& transition : track->Transitions())
    if (transition.outgoingClipId == clipId || transition.incomingClipId == clipId)
      return L"This Caption clip has a transition. Keep it as a legacy clip to preserve held caption timing.";
  const Clip* transcript = CaptionTranscriptOf(sequence, *clip);
  const Track* transcriptTrack = transcript != nullptr ? sequence.FindTrackOfClip(transcript->id) : nullptr;
  if (transcriptTrack == nullptr || transcriptTrack->Kind() != TrackKind::Transcript)
    return L"Restore the Caption clip's transcript before converting.";
  const auto& overrides = transcript->Extras().transcript.cueStyleOverrides;
  if (std::any_of(overrides.begin(), overrides.end(), OverrideSetsSomething))
    return L"This transcript has per-cue formatting. Keep the legacy Caption clip to preserve it.";
  for (const Track::ClipPtr& other : transcriptTrack->Clips()) {
    if (other->id == transcript->id || other->kind != ClipKind::Transcript) continue;
    if (other->timelineStart < ClipTimelineEnd(*clip) && clip->timelineStart < ClipTimelineEnd(*other))
      return L"Other transcript clips overlap this Caption clip's range. A track-bound effect would change its words.";
  }
  if (!RereadsExactly(project, sequence, *clip, transcript->Extras().transcript))
    return L"This legacy style cannot be represented exactly by Captions effect parameters. Keep the legacy clip.";
  return {};
}

ProjectCommandPtr ConvertLegacyCaptionToEffect(uint64_t sequenceId, uint64_t clipId) {
  if (sequenceId == 0 || clipId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Convert to Captions Effect", sequenceId, [clipId](Project& project, Sequence& sequence, Refusal& why) {
        const std::wstring issue = LegacyCaptionConversionIssue(std::as_const(project), sequence, clipId);
        if (!issue.empty()) return Refuse(&why, RefusalCode::Refused, ClipRef(clipId), issue);
        const Clip& legacy = *std::as_const(sequence).FindClip(clipId);
        const Clip& transcript = *CaptionTranscriptOf(sequence, legacy);
        const Track& transcriptTrack = *std::as_const(sequence).FindTrackOfClip(transcript.id);
        const TranscriptRules rules = ResolveTranscriptRules(sequence, transcript.Extras().transcript);
        const CaptionStyle style = LegacyEffectStyle(std::as_const(project), sequence, legacy);
        const uint64_t trackId = transcriptTrack.Id();
        const std::wstring trackName = transcriptTrack.Read().name;
        Effect effect = MakeEffect(EffectType::Captions, project.AllocateId());
        if (effect.id == 0) return Refuse(why, RefusalCode::IdsExhausted);
        SetCaptionEffectAppearance(effect, style, rules);
        EffectParam* source = effect.Find(L"Source Track");
        if (source == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
        source->reference = trackId;
        source->referenceScope = sequence.Id();
        source->text = trackName;
        Clip& clip = *sequence.FindClip(clipId);
        clip.kind = ClipKind::Blank;
        clip.MutableExtras().caption = {};
        clip.MutableExtras().blankColor = {0.0f, 0.0f, 0.0f, 0.0f};
        clip.effects.insert(clip.effects.begin(), std::move(effect));
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
