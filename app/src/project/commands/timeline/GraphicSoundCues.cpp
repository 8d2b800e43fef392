#include "project/commands/timeline/GraphicSoundCues.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/Time.h"
#include "project/TitleAnimationModel.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "project/graphics/GraphicInstance.h"
#include "project/graphics/GraphicResolution.h"

namespace mt::project::commands {
namespace {

// The typewriter card's nodes are resolved where every character has been typed.
constexpr int64_t kTypedTextTime = 60 * zk::kTicksPerSecond;

// One frame of the rate in whole ticks; 0 for an unusable rate.
int64_t FrameLength(zk::Rational rate) noexcept {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
}

// The smallest multiple of `step` (> 0) at or after t.
int64_t RoundUpToMultiple(int64_t t, int64_t step) noexcept {
  int64_t q = t / step;
  if (q * step < t) ++q;
  return zk::SaturatingMul(q, step);
}

bool EndsWith(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The cues of a typed text: for every typing "line" node, one copy of the definition's
// first cue per character. False past the cap.
bool TypewriterCues(const GraphicDefinition& definition, const GraphicInstance& instance,
                    std::vector<GraphicSoundCue>* cues) {
  std::vector<GraphicNode> nodes;
  if (!ResolveGraphicNodes(definition, instance, kTypedTextTime, &nodes)) return true;  // nothing sounds
  const GraphicSoundCue& key = definition.sounds.front();
  for (const GraphicNode& node : nodes) {
    if (node.id != "line" || !node.text.typewriter) continue;
    std::wstring_view text = node.text.text;
    const std::wstring& suffix = node.text.suffix;
    if (!suffix.empty() && EndsWith(text, suffix)) text.remove_suffix(suffix.size());
    const auto characters = static_cast<int64_t>(TitleAnimationUnitSpans(text, TitleAnimationUnit::Character).size());
    std::vector<int64_t> times;
    if (!TypewriterCueTimes(characters, node.text.typewriterDuration.Evaluate(0), &times)) return false;
    if (static_cast<int64_t>(cues->size() + times.size()) > kMaxGraphicSoundCues) return false;
    for (size_t k = 0; k < times.size(); ++k) {
      GraphicSoundCue cue = key;
      cue.id = "key-" + std::to_string(k + 1);
      cue.eventTime = times[k];
      cues->push_back(std::move(cue));
    }
  }
  return true;
}

// (cue key, timeline time of the accent) of every cue clip of the graphic that plays a
// built-in sound, in track and clip order.
std::vector<std::pair<std::string, int64_t>> CapturedAccents(const Project& project, const Sequence& sequence,
                                                             uint64_t graphicId) {
  std::vector<std::pair<std::string, int64_t>> accents;
  for (const Track& track : sequence.Read().audioTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId != graphicId) continue;
      const MediaItem* media = project.FindMedia(clip->sourceId);
      const GraphicSoundAsset* sound = media ? FindBundledGraphicSound(media->bundledSoundId) : nullptr;
      if (sound == nullptr) continue;
      const int64_t accent =
          zk::SaturatingAdd(zk::SaturatingSub(clip->timelineStart, clip->sourceIn), BundledSoundAccentOffset(*sound));
      accents.emplace_back(clip->Extras().graphicCueId, accent);
    }
  }
  return accents;
}

// The first unlocked audio track, in order, on which [start, start + length) is free.
Track* FreeAudioTrack(Sequence& sequence, int64_t start, int64_t length) {
  for (const Track& track : std::as_const(sequence).TracksOfKind(TrackKind::Audio)) {
    if (!track.Read().locked && track.IsRangeFree(start, length, 0)) return sequence.FindTrack(track.Id());
  }
  return nullptr;
}

// Inserts `clip` on the first free unlocked audio track, else on a new one; the clip's
// id is drawn here. 0 when no id is left or the insert is refused.
uint64_t InsertOnFreeAudioTrack(Project& project, Sequence& sequence, Clip clip) {
  Track* track = FreeAudioTrack(sequence, clip.timelineStart, clip.timelineDuration);
  if (track == nullptr) track = AppendTrack(project, sequence, TrackKind::Audio);
  if (track == nullptr) return 0;
  clip.id = project.AllocateId();
  if (clip.id == 0) return 0;
  const uint64_t id = clip.id;
  return track->Insert(std::move(clip)) ? id : 0;
}

// FillBundledSoundClip once the media item is known (0: none).
bool FillSoundClip(const GraphicSoundAsset& sound, int64_t time, uint64_t mediaId, Clip* clip) {
  if (clip == nullptr || sound.sampleRate < 1 || mediaId == 0) return false;
  const int64_t length = BundledSoundLength(sound);
  if (length < 1) return false;
  int64_t start = zk::SaturatingSub(time, BundledSoundAccentOffset(sound));
  int64_t sourceIn = 0;
  int64_t duration = length;
  if (start < 0) {
    duration = zk::SaturatingAdd(length, start);
    if (duration < 1) return false;
    sourceIn = -start;
    start = 0;
  }
  clip->kind = ClipKind::Audio;
  clip->sourceId = mediaId;
  clip->streamIndex = 0;
  clip->sourceIn = sourceIn;
  clip->sourceOut = length;
  clip->timelineStart = start;
  clip->timelineDuration = duration;
  clip->name = sound.name;
  return true;
}

uint64_t SoundMedia(Project& project, const GraphicSoundAsset& sound, SoundMediaAccess access) {
  return access == SoundMediaAccess::AddMissing ? EnsureBundledSoundMedia(project, sound)
                                                : FindBundledSoundMedia(project, sound);
}

}  // namespace

int64_t BundledSoundLength(const GraphicSoundAsset& sound) noexcept {
  if (sound.sampleRate < 1) return 0;
  return zk::detail::MulDivRound(sound.frameCount, zk::kTicksPerSecond, sound.sampleRate);
}

int64_t BundledSoundAccentOffset(const GraphicSoundAsset& sound) noexcept {
  if (sound.sampleRate < 1) return 0;
  return zk::detail::MulDivRound(sound.anchorFrame, zk::kTicksPerSecond, sound.sampleRate);
}

uint64_t FindBundledSoundMedia(const Project& project, const GraphicSoundAsset& sound) {
  const GraphicSoundResolution resolved = ResolveGraphicSound(sound.name, sound);
  if (!resolved.available) return 0;
  const MediaItem* existing = project.FindMediaByPath(resolved.file);
  if (existing == nullptr || existing->audioStreams < 1) return 0;
  return existing->id;
}

uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound) {
  const GraphicSoundResolution resolved = ResolveGraphicSound(sound.name, sound);
  if (!resolved.available) return 0;
  if (const MediaItem* existing = std::as_const(project).FindMediaByPath(resolved.file)) {
    if (existing->audioStreams < 1) return 0;
    // Marked only when it is not yet: a mutable lookup detaches the item.
    if (existing->bundledSoundId != sound.id) project.FindMedia(existing->id)->bundledSoundId = sound.id;
    return existing->id;
  }
  MediaItem item;
  item.bundledSoundId = sound.id;
  item.path = resolved.file;
  item.name = sound.name;
  item.duration = BundledSoundLength(sound);
  item.audioStreams = 1;
  item.sampleRate = sound.sampleRate;
  item.channelCount = sound.channels;
  const MediaItem* added = project.AddMedia(std::move(item), 0);
  return added != nullptr ? added->id : 0;
}

bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, int64_t time, Clip* clip,
                          SoundMediaAccess access) {
  if (clip == nullptr || sound.sampleRate < 1 || BundledSoundLength(sound) < 1) return false;
  // A head wholly before 0 leaves nothing: checked before an item is added for it.
  Clip probe;
  if (!FillSoundClip(sound, time, 1, &probe)) return false;
  return FillSoundClip(sound, time, SoundMedia(project, sound, access), clip);
}

bool PlanGraphicSoundCues(const Project& project, const Sequence& sequence, const Clip& graphic,
                          std::vector<PlannedCue>* out) {
  std::vector<PlannedCue> plan;
  const GraphicInstance& instance = graphic.Extras().graphic;
  const GraphicDefinition* definition = project.FindGraphicDefinition(instance.definitionId);
  if (definition == nullptr) {
    if (out != nullptr) out->clear();
    return true;
  }
  const bool typewriter = definition->presetId == "writer-card";
  const int64_t frame = FrameLength(sequence.FrameRate());

  // A typed key may sound up to one frame before the in point: its sound is moved up
  // to the next frame boundary below.
  int64_t windowStart = graphic.sourceIn;
  if (typewriter && !graphic.speed.reverse && frame >= 1) {
    windowStart = zk::SaturatingAdd(zk::SaturatingSub(graphic.sourceIn, graphic.SourceOffsetFor(frame)), 1);
  }

  std::vector<GraphicSoundCue> typed;
  const std::vector<GraphicSoundCue>* cues = &definition->sounds;
  if (typewriter && !definition->sounds.empty()) {
    if (!TypewriterCues(*definition, instance, &typed)) return false;
    cues = &typed;
  }
  if (static_cast<int64_t>(cues->size()) > kMaxGraphicSoundCues) return false;

  const int64_t end = ClipTimelineEnd(graphic);
  for (const GraphicSoundCue& cue : *cues) {
    const std::string soundId = EffectiveGraphicSoundId(*definition, instance, cue);
    if (soundId.empty()) continue;
    const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
    if (sound == nullptr) continue;
    const int64_t source = zk::SaturatingSub(cue.eventTime, instance.syncOffset);
    if (source < windowStart || source >= graphic.sourceOut) continue;
    int64_t t = graphic.TimelineBoundaryAtSource(source);
    if (typewriter && frame >= 1) t = RoundUpToMultiple(t, frame);
    if (t < graphic.timelineStart || t >= end) continue;
    plan.push_back({sound, cue.id, cue.gainDb, t});
  }
  if (out != nullptr) *out = std::move(plan);
  return true;
}

GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence, const Clip& graphic) {
  GraphicCueLayout layout;
  for (const Track& track : sequence.Read().audioTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId != graphic.id) continue;
      if (!layout.hasCues) {
        layout.hasCues = true;
        layout.linked = graphic.linkGroupId != 0 && graphic.linkGroupId == clip->linkGroupId;
        layout.trackId = track.Id();
      }
      if (track.Read().locked) layout.locked = true;
    }
  }
  if (!layout.hasCues) return layout;

  // How far the user moved the cues: the first planned cue that still has a clip.
  const std::vector<std::pair<std::string, int64_t>> accents = CapturedAccents(project, sequence, graphic.id);
  std::vector<PlannedCue> plan;
  if (!PlanGraphicSoundCues(project, sequence, graphic, &plan)) return layout;
  for (const PlannedCue& cue : plan) {
    const auto found =
        std::find_if(accents.begin(), accents.end(), [&](const auto& accent) { return accent.first == cue.key; });
    if (found == accents.end()) continue;
    layout.offset = zk::SaturatingSub(found->second, cue.time);
    break;
  }
  return layout;
}

bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId) {
  for (const Track& track : sequence.Read().audioTracks) {
    if (!track.Read().locked) continue;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId == graphicClipId) return true;
    }
  }
  return false;
}

CuePlacement PlaceGraphicSoundCues(Project& project, Sequence& sequence, Clip& graphic, const GraphicCueLayout& layout,
                                   SoundMediaAccess access) {
  // Re-laying takes every cue clip of the graphic away first: none may sit on a locked
  // track, whatever the caller checked before its edit.
  const uint64_t graphicId = graphic.id;
  if (HasLockedGraphicCueClips(sequence, graphicId)) return CuePlacement::LockedCueTrack;
  std::vector<PlannedCue> plan;
  if (!PlanGraphicSoundCues(project, sequence, graphic, &plan)) return CuePlacement::TooManyCues;
  const int64_t windowStart = zk::SaturatingAdd(graphic.timelineStart, layout.offset);
  const int64_t windowEnd = zk::SaturatingAdd(windowStart, graphic.timelineDuration);
  uint64_t linkGroup = graphic.linkGroupId;

  // Remove the old cue clips.
  for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    std::vector<uint64_t> hosted;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId == graphicId) hosted.push_back(clip->id);
    }
    for (uint64_t id : hosted) track.Remove(id);
  }

  // Fill one clip per cue, trimmed to start within the graphic's window. Each sound's
  // file is looked up once, however many keys a typed text sounds.
  std::vector<std::pair<const GraphicSoundAsset*, uint64_t>> media;
  std::vector<Clip> cues;
  for (const PlannedCue& planned : plan) {
    const int64_t time = zk::SaturatingAdd(planned.time, layout.offset);
    Clip clip;
    if (!FillSoundClip(*planned.asset, time, 1, &clip)) continue;  // nothing after 0
    auto known = std::find_if(media.begin(), media.end(), [&](const auto& m) { return m.first == planned.asset; });
    if (known == media.end()) {
      media.emplace_back(planned.asset, SoundMedia(project, *planned.asset, access));
      known = media.end() - 1;
    }
    if (!FillSoundClip(*planned.asset, time, known->second, &clip)) continue;
    if (clip.timelineStart < windowStart) {
      const int64_t cut = windowStart - clip.timelineStart;
      if (cut >= clip.timelineDuration) continue;
      clip.sourceIn += cut;
      clip.timelineDuration -= cut;
      clip.timelineStart = windowStart;
    }
    ClipExtras& extras = clip.MutableExtras();
    extras.graphicHostId = graphicId;
    extras.graphicCueId = planned.key;
    clip.audio.gainDb = zk::ConstantCurve(planned.gainDb);
    cues.push_back(std::move(clip));
  }
  std::stable_sort(cues.begin(), cues.end(),
                   [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });

  // Cut each clip at the next one's start and at the window's end, fading it out.
  for (size_t i = 0; i < cues.size(); ++i) {
    Clip& clip = cues[i];
    int64_t limit = windowEnd;
    if (i + 1 < cues.size()) limit = std::min(limit, cues[i + 1].timelineStart);
    if (ClipTimelineEnd(clip) <= limit) continue;
    const int64_t duration = std::max<int64_t>(0, limit - clip.timelineStart);
    clip.timelineDuration = duration;
    clip.sourceOut = clip.sourceIn + duration;
    clip.fadeOut = std::min(duration / 2, kCueCutFadeOut);
  }
  std::erase_if(cues, [](const Clip& clip) { return clip.timelineDuration <= 0; });

  if (cues.empty()) {
    if (Clip* host = sequence.FindClip(graphicId)) host->MutableExtras().graphicAudioOnTrack = false;
    return CuePlacement::Placed;
  }

  // Cues the user unlinked from the graphic stay unlinked.
  if (!layout.hasCues || layout.linked) {
    if (linkGroup == 0) linkGroup = project.AllocateId();
    for (Clip& clip : cues) clip.linkGroupId = linkGroup;
  }

  const int64_t spanStart = cues.front().timelineStart;
  const int64_t spanLength = ClipTimelineEnd(cues.back()) - spanStart;
  Track* target = nullptr;
  if (layout.trackId != 0) {
    const Track* kept = std::as_const(sequence).FindTrack(layout.trackId);
    if (kept != nullptr && kept->Kind() == TrackKind::Audio && !kept->Read().locked &&
        kept->IsRangeFree(spanStart, spanLength, 0)) {
      target = sequence.FindTrack(layout.trackId);
    }
  }
  if (target == nullptr) target = FreeAudioTrack(sequence, spanStart, spanLength);
  if (target == nullptr) target = AppendTrack(project, sequence, TrackKind::Audio);

  bool inserted = false;
  if (target != nullptr) {
    for (Clip& clip : cues) {
      clip.id = project.AllocateId();
      if (clip.id != 0 && target->Insert(std::move(clip))) inserted = true;
    }
  }
  if (Clip* host = sequence.FindClip(graphicId)) {
    if (inserted && (!layout.hasCues || layout.linked)) host->linkGroupId = linkGroup;
    host->MutableExtras().graphicAudioOnTrack = inserted;
  }
  return CuePlacement::Placed;
}

CuePlacement PlaceGraphicSoundCues(Project& project, Sequence& sequence, Clip& graphic, SoundMediaAccess access) {
  const GraphicCueLayout layout = CaptureGraphicCueLayout(project, sequence, graphic);
  return PlaceGraphicSoundCues(project, sequence, graphic, layout, access);
}

EditResult RefuseCuePlacement(Refusal* why, CuePlacement placement, uint64_t graphicId) {
  switch (placement) {
    case CuePlacement::Placed:
      return EditResult::Changed;
    case CuePlacement::LockedCueTrack:
      return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(graphicId));
    case CuePlacement::TooManyCues:
      return Refuse(why, RefusalCode::TooManySoundCues, ClipRef(graphicId));
  }
  return Refuse(why, RefusalCode::Refused, ClipRef(graphicId));
}

bool TypewriterCueTimes(int64_t characterCount, double typingSeconds, std::vector<int64_t>* out) {
  if (characterCount > kMaxGraphicSoundCues) return false;
  const double seconds = std::isnan(typingSeconds) ? 0.05 : std::clamp(typingSeconds, 0.05, 60.0);
  int64_t typing = 0;
  if (!zk::CheckedSecondsToTicks(seconds, &typing)) return false;
  std::vector<int64_t> times;
  for (int64_t k = 0; k < characterCount; ++k) {
    const double at = static_cast<double>(typing) * static_cast<double>(k) / static_cast<double>(characterCount);
    times.push_back(static_cast<int64_t>(at) + 1);
  }
  if (out != nullptr) *out = std::move(times);
  return true;
}

ProjectCommandPtr AddSoundEffect(uint64_t sequenceId, std::string soundId, int64_t time,
                                 std::shared_ptr<uint64_t> newClipId) {
  return std::make_unique<ProjectEdit>(
      L"Add Sound Effect",
      [sequenceId, soundId = std::move(soundId), time, newClipId](Project& project, Refusal& why) {
        if (std::as_const(project).FindSequence(sequenceId) == nullptr) {
          return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        }
        const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
        if (sound == nullptr) return Refuse(why, RefusalCode::SoundUnavailable, SequenceRef(sequenceId));
        if (time < 0) return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(sequenceId));
        Clip clip;
        if (!FillBundledSoundClip(project, *sound, time, &clip, SoundMediaAccess::AddMissing)) {
          return Refuse(why, RefusalCode::SoundUnavailable, SequenceRef(sequenceId));
        }
        Sequence& sequence = *project.FindSequence(sequenceId);
        const uint64_t id = InsertOnFreeAudioTrack(project, sequence, std::move(clip));
        if (id == 0) return Refuse(why, RefusalCode::Refused, SequenceRef(sequenceId));
        if (newClipId) *newClipId = id;
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
