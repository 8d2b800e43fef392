#include "project/commands/clip/ClipGain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "framework/core/Curve.h"
#include "project/MediaItem.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/commands/clip/Coalescing.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

double ClampGain(double db) noexcept {
  return std::clamp(db, kMinClipGainDb, kMaxClipGainDb);
}

std::wstring VolumeLabel(double db) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.1f dB", db);
  return L"Clip Volume " + std::wstring(text, text + std::char_traits<char>::length(text));
}

// Adds `offset` to every value of a volume curve within the clamp. True when the curve
// changed; an animated curve whose keys all stay (each at a clamp already) is left as it
// was, constant included.
bool OffsetGainCurve(zk::Curve& curve, double offset) {
  if (curve.keys.empty()) {
    const double moved = ClampGain(curve.constant + offset);
    if (moved == curve.constant) return false;
    curve.constant = moved;
    return true;
  }
  zk::Curve next;
  next.constant = ClampGain(curve.constant + offset);
  bool changed = false;
  for (zk::Keyframe key : curve.keys) {
    const double moved = ClampGain(key.value + offset);
    changed = changed || moved != key.value;
    key.value = moved;
    next.SetKey(key);
  }
  if (!changed) return false;
  curve = std::move(next);
  return true;
}

// Runs `change` on a copy of each reachable audio clip and writes back those it changed.
template <typename Change>
EditResult ForEachAudioClip(Sequence& sequence, const std::vector<uint64_t>& clipIds, Change change) {
  bool changed = false;
  for (uint64_t clipId : clipIds) {
    const Clip* current = ReachableClip(sequence, clipId);
    if (current == nullptr || current->kind != ClipKind::Audio) continue;
    Clip clip = *current;
    if (!change(clip)) continue;
    *sequence.FindClip(clipId) = std::move(clip);
    changed = true;
  }
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

// How many channels the clip's source has, at most kMaxAddressedChannels: by the media's
// channel setting, or a nested sequence's channel count; 0 when unknown.
int32_t SourceChannelCount(const Project& project, const Clip& clip) {
  if (const MediaItem* media = project.FindMedia(clip.sourceId)) {
    switch (media->interpretation.audioChannels) {
      case MediaAudioChannels::Source:
        return std::clamp(media->channelCount, 0, kMaxAddressedChannels);
      case MediaAudioChannels::Stereo:
        return 2;
      case MediaAudioChannels::Mono:
      case MediaAudioChannels::Left:
      case MediaAudioChannels::Right:
        return 1;
    }
    return 0;
  }
  if (const Sequence* nested = project.FindSequence(clip.sourceId)) {
    return std::clamp(nested->Settings().channelCount, 0, kMaxAddressedChannels);
  }
  return 0;
}

}  // namespace

ProjectCommandPtr AdjustClipGain(uint64_t sequenceId, std::vector<uint64_t> clipIds, double stepDb, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (!std::isfinite(stepDb)) return RefuseCommand(why, RefusalCode::InvalidValue);
  if (stepDb == 0.0) return RefuseCommand(why, RefusalCode::NothingToDo);
  GainNudgeKey key{clipIds, stepDb > 0.0};
  return std::make_unique<GainNudgeEdit>(
      VolumeLabel(stepDb), sequenceId, std::move(key),
      [clipIds = std::move(clipIds), stepDb](Project&, Sequence& sequence, Refusal&) {
        return ForEachAudioClip(sequence, clipIds,
                                [stepDb](Clip& clip) { return OffsetGainCurve(clip.audio.gainDb, stepDb); });
      });
}

ProjectCommandPtr SetClipGain(uint64_t sequenceId, std::vector<uint64_t> clipIds, double gainDb, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (!std::isfinite(gainDb)) return RefuseCommand(why, RefusalCode::InvalidValue);
  const double gain = ClampGain(gainDb);
  return std::make_unique<SequenceEdit>(VolumeLabel(gain), sequenceId,
                                        [clipIds = std::move(clipIds), gain](Project&, Sequence& sequence) {
                                          return ForEachAudioClip(sequence, clipIds, [gain](Clip& clip) {
                                            // Setting a gain makes an animated volume flat.
                                            if (clip.audio.gainDb.keys.empty() && clip.audio.gainDb.constant == gain)
                                              return false;
                                            clip.audio.gainDb = zk::ConstantCurve(gain);
                                            return true;
                                          });
                                        });
}

ProjectCommandPtr NormalizeClipLoudness(uint64_t sequenceId, std::vector<ClipGainOffset> offsets) {
  if (offsets.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Normalize Loudness", sequenceId, [offsets = std::move(offsets)](Project&, Sequence& sequence) {
        bool changed = false;
        for (const ClipGainOffset& entry : offsets) {
          if (!std::isfinite(entry.offsetDb) || entry.offsetDb == 0.0) continue;
          const EditResult one = ForEachAudioClip(sequence, {entry.clipId}, [&entry](Clip& clip) {
            return OffsetGainCurve(clip.audio.gainDb, entry.offsetDb);
          });
          changed = changed || one == EditResult::Changed;
        }
        return changed ? EditResult::Changed : EditResult::Unchanged;
      });
}

ProjectCommandPtr SetClipChannelLevel(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t channel, double level,
                                      Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (!std::isfinite(level) || channel < 0 || channel >= kMaxAddressedChannels) {
    return RefuseCommand(why, RefusalCode::InvalidValue);
  }
  const double value = std::clamp(level, 0.0, 1.0);
  return std::make_unique<SequenceEdit>(
      L"Set Channel " + std::to_wstring(channel + 1) + L" Level", sequenceId,
      [clipIds = std::move(clipIds), channel, value](Project& project, Sequence& sequence) {
        const Project& source = project;
        return ForEachAudioClip(sequence, clipIds, [&source, channel, value](Clip& clip) {
          if (channel >= SourceChannelCount(source, clip)) return false;
          std::vector<double>& levels = clip.audio.channelLevels;
          const auto index = static_cast<size_t>(channel);
          if (index >= levels.size()) {
            if (value == 1.0) return false;
            levels.resize(index + 1, 1.0);
          } else if (levels[index] == value) {
            return false;
          }
          levels[index] = value;
          while (!levels.empty() && levels.back() == 1.0) levels.pop_back();
          return true;
        });
      });
}

NormalizeGainPlan PlanNormalizeGain(double loudnessLufs, double peakDbtp, double targetLufs,
                                    double ceilingDbtp) noexcept {
  NormalizeGainPlan plan;
  if (!std::isfinite(loudnessLufs) || loudnessLufs <= kSilenceFloorDb || !std::isfinite(targetLufs)) return plan;
  plan.wantedDb = plan.appliedDb = targetLufs - loudnessLufs;
  if (std::isfinite(peakDbtp) && peakDbtp > kSilenceFloorDb && plan.wantedDb > ceilingDbtp - peakDbtp) {
    plan.appliedDb = ceilingDbtp - peakDbtp;
    plan.limited = true;
  }
  return plan;
}

}  // namespace mt::project::commands
