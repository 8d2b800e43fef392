#include "engine/audio/AudioMixPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <string_view>

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/effects/Effect.h"
#include "project/graphics/assets/GraphicSounds.h"

namespace mt::engine {

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::Project;
using mt::project::Sequence;
using mt::project::Track;
using mt::project::Transition;
using mt::project::TransitionAlignment;
using mt::project::TransitionType;

// Nested sequences are followed down to this depth below the played sequence.
constexpr int kDeepestNesting = 7;
constexpr size_t kMostLevels = 64;
constexpr int64_t kTicksPerSecond = 254016000000;

// The sequences being expanded on the current line of nesting.
using Chain = std::vector<uint64_t>;

bool AnySoloed(const std::vector<Track>& audioTracks) {
  return std::any_of(audioTracks.begin(), audioTracks.end(), [](const Track& track) { return track.Read().soloed; });
}

bool Sounds(const Track& track, bool solo) {
  const auto& data = track.Read();
  return data.enabled && !data.muted && (!solo || data.soloed);
}

bool InChain(const Chain& chain, uint64_t id) {
  return std::find(chain.begin(), chain.end(), id) != chain.end();
}

bool IsCrossfade(const Transition& transition) {
  return transition.type == TransitionType::constantPower || transition.type == TransitionType::constantGain;
}

bool UsableMedia(const mt::project::MediaItem* media) {
  return media != nullptr && !media->offline && media->audioStreams > 0;
}

mt::project::MediaItem MediaCopy(const mt::project::MediaItem& media, bool ignoreOptimized) {
  mt::project::MediaItem copy = media;
  if (ignoreOptimized) {
    copy.optimizedPath.clear();
    copy.optimizedState = mt::project::OptimizedMediaState::NotRequested;
  }
  return copy;
}

// Every curve of a clip that moves with its sound: gain, pan and the audio effects'
// parameters.
template <class Visit>
void ForEachAudioCurve(Clip& clip, Visit visit) {
  visit(clip.audio.gainDb);
  visit(clip.audio.pan);
  for (mt::project::Effect& effect : clip.effects) {
    if (mt::project::DomainOf(effect.type) != mt::project::EffectDomain::Audio) continue;
    for (mt::project::EffectParam& param : effect.params) visit(param.value);
  }
}

zk::Rational Reduced(int64_t num, int64_t den) {
  if (den == 0) return {num, den};
  const int64_t divisor = std::gcd(num, den);
  if (divisor != 0) {
    num /= divisor;
    den /= divisor;
  }
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return {num, den};
}

// The clip's gain with the host's added in decibels, over the union of both key sets.
void FoldHostGain(zk::Curve& gain, const zk::Curve& hostGain, int64_t offsetInHost) {
  if (hostGain.keys.empty()) {
    if (hostGain.constant == 0.0) return;
    if (gain.keys.empty()) {
      gain.constant += hostGain.constant;
      return;
    }
  }
  std::vector<int64_t> ticks;
  for (const zk::Keyframe& key : gain.keys) ticks.push_back(key.time);
  for (const zk::Keyframe& key : hostGain.keys) ticks.push_back(key.time - offsetInHost);
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  zk::Curve folded;
  for (const int64_t t : ticks) {
    folded.keys.push_back(zk::Keyframe{t, gain.Evaluate(t) + hostGain.Evaluate(t + offsetInHost)});
  }
  gain = std::move(folded);
}

void FoldHostLevels(std::vector<double>& levels, const std::vector<double>& hostLevels) {
  const size_t count = std::min(std::max(levels.size(), hostLevels.size()), kMostLevels);
  for (size_t j = 0; j < count; ++j) {
    double v = (j < levels.size() ? levels[j] : 1.0) * (j < hostLevels.size() ? hostLevels[j] : 1.0);
    if (!std::isfinite(v)) continue;
    v = std::clamp(v, 0.0, 1.0);
    if (j < levels.size()) {
      levels[j] = v;
    } else if (v != 1.0) {
      levels.resize(j + 1, 1.0);
      levels[j] = v;
    }
  }
  while (!levels.empty() && levels.back() == 1.0) levels.pop_back();
}

AudioSequencePlan BuildAudioPlanRecursive(const Project& project, const Sequence& sequence, bool ignoreOptimized,
                                          Chain& chain, int depth);

void SpliceNestedAudio(AudioSequencePlan& outer, const Project& project, const Clip& host, const Sequence& nested,
                       bool ignoreOptimized, Chain& chain, int depth) {
  chain.push_back(nested.Id());
  AudioSequencePlan inner = BuildAudioPlanRecursive(project, nested, ignoreOptimized, chain, depth + 1);
  chain.pop_back();

  const bool reverse = host.speed.reverse;
  const int64_t consumed = host.SourceOffsetFor(host.timelineDuration);
  const int64_t nestedDuration = nested.Duration();
  int64_t windowStart = 0;
  int64_t windowEnd = 0;
  if (!reverse) {
    windowStart = std::max<int64_t>(0, host.sourceIn);
    windowEnd = std::min({host.sourceIn + consumed, host.sourceOut, nestedDuration});
  } else {
    const int64_t from = host.sourceOut - consumed >= host.sourceIn ? host.sourceOut - consumed : host.sourceIn;
    windowStart = std::max<int64_t>(0, from);
    windowEnd = std::min(host.sourceOut, nestedDuration);
  }
  if (windowStart >= windowEnd) return;

  for (AudioClipPlan& entry : inner.clips) {
    Clip& clip = entry.clip;
    const int64_t s = clip.timelineStart;
    const int64_t e = s + clip.timelineDuration;
    const int64_t l = std::max(windowStart, s);
    const int64_t o = std::min(windowEnd, e);
    if (l >= o) continue;
    // Trim to the window.
    const int64_t head = l - s;
    if (head > 0) {
      const Clip::SourceSplit split = clip.SplitSourceAt(head);
      clip.sourceIn = split.rightIn;
      clip.sourceOut = split.rightOut;
      clip.timelineStart = l;
      clip.timelineDuration -= head;
    }
    if (e - o > 0) {
      const Clip::SourceSplit split = clip.SplitSourceAt(o - l);
      clip.sourceIn = split.leftIn;
      clip.sourceOut = split.leftOut;
      clip.timelineDuration = o - l;
    }
    const int64_t span = o - l;
    clip.fadeIn = std::max<int64_t>(0, clip.fadeIn - head);
    clip.fadeOut = std::max<int64_t>(0, clip.fadeOut - (e - o));
    if (head != 0) ForEachAudioCurve(clip, [&](zk::Curve& curve) { curve.ShiftKeys(-head); });
    // Into the host's time and direction.
    int64_t before = 0;
    if (reverse) {
      ForEachAudioCurve(clip, [&](zk::Curve& curve) { curve = MirrorAudioAutomation(curve, span); });
      std::swap(clip.fadeIn, clip.fadeOut);
      before = host.sourceOut - o;
    } else {
      before = l - host.sourceIn;
    }
    const int64_t g = host.TimelineOffsetForSource(before);
    const int64_t f = host.TimelineOffsetForSource(reverse ? host.sourceOut - l : o - host.sourceIn);
    clip.timelineStart = host.timelineStart + g;
    const int64_t d = std::max<int64_t>(1, f - g);
    clip.timelineDuration = d;
    clip.fadeIn = zk::detail::MulDivRound(clip.fadeIn, d, span);
    clip.fadeOut = zk::detail::MulDivRound(clip.fadeOut, d, span);
    clip.RetimeAnimation(span);
    clip.ClampFadesToDuration();
    // The host's speed and direction.
    const zk::Rational hostRate = host.speed.rate;
    if (hostRate.num != 0 && hostRate.den != 0 && (hostRate.num != 1 || hostRate.den != 1 || reverse)) {
      clip.speed.rate = Reduced(clip.speed.rate.num * hostRate.num, clip.speed.rate.den * hostRate.den);
      clip.speed.reverse = clip.speed.reverse != reverse;
      clip.speed.preservePitch = clip.speed.preservePitch && host.speed.preservePitch;
    }
    // The host's gain, levels and fades.
    const int64_t rel = clip.timelineStart - host.timelineStart;
    FoldHostGain(clip.audio.gainDb, host.audio.gainDb, rel);
    FoldHostLevels(clip.audio.channelLevels, host.audio.channelLevels);
    if (rel < host.fadeIn) clip.fadeIn = std::max(clip.fadeIn, std::min(host.fadeIn - rel, d));
    const int64_t hostFadeOutStart = host.timelineDuration - host.fadeOut;
    if (host.fadeOut > 0 && hostFadeOutStart < rel + d) {
      clip.fadeOut = std::max(clip.fadeOut, std::min(rel + d - hostFadeOutStart, d));
    }
    entry.hostClipId = host.id;
    entry.hostGain = host.audio.gainDb;
    entry.hostTimelineStart = host.timelineStart;
    entry.hostFadeIn = host.fadeIn;
    entry.hostFadeOut = host.fadeOut;
    outer.clips.push_back(std::move(entry));
  }

  for (Transition transition : inner.transitions) {
    const int64_t start = transition.Start();
    if (!(windowStart < start + transition.duration && start < windowEnd)) continue;
    transition.cutPoint =
        host.timelineStart + host.TimelineOffsetForSource(reverse ? host.sourceOut - transition.cutPoint
                                                                  : transition.cutPoint - host.sourceIn);
    transition.duration = std::max<int64_t>(1, host.TimelineOffsetForSource(transition.duration));
    if (reverse) {
      if (transition.alignment == TransitionAlignment::startAtCut) {
        transition.alignment = TransitionAlignment::endAtCut;
      } else if (transition.alignment == TransitionAlignment::endAtCut) {
        transition.alignment = TransitionAlignment::startAtCut;
      }
      std::swap(transition.outgoingClipId, transition.incomingClipId);
    }
    outer.transitions.push_back(std::move(transition));
  }
}

// A built-in sound of a transition, placed so that its accent falls on the cut.
void AppendTransitionSound(AudioSequencePlan& plan, const Project& project, const Transition& transition) {
  const mt::project::GraphicSoundAsset* sound = mt::project::FindBundledGraphicSound(transition.soundId);
  const mt::project::MediaItem* media = project.FindMedia(transition.soundMediaId);
  if (sound == nullptr || !UsableMedia(media)) return;
  const auto ticks = [&](int64_t frames) {
    return sound->sampleRate < 1 ? int64_t{0} : zk::detail::MulDivRound(frames, kTicksPerSecond, sound->sampleRate);
  };
  const int64_t hit = ticks(sound->anchorFrame);
  const int64_t length = ticks(sound->frameCount);
  AudioClipPlan entry;
  Clip& clip = entry.clip;
  clip.timelineStart = std::max<int64_t>(0, transition.cutPoint - hit);
  clip.sourceIn = clip.timelineStart + hit - transition.cutPoint;
  clip.sourceOut = length;
  clip.timelineDuration = length - clip.sourceIn;
  if (clip.timelineDuration <= 0) return;
  clip.id = transition.id;
  clip.kind = ClipKind::Audio;
  clip.sourceId = transition.soundMediaId;
  clip.streamIndex = 0;
  clip.name = sound->name;
  entry.media = *media;
  plan.clips.push_back(std::move(entry));
}

AudioSequencePlan BuildAudioPlanRecursive(const Project& project, const Sequence& sequence, bool ignoreOptimized,
                                          Chain& chain, int depth) {
  AudioSequencePlan plan;
  const mt::project::SequenceSettings settings = sequence.Settings();
  plan.sampleRate = settings.sampleRate;
  plan.channelCount = settings.channelCount;
  plan.duration = sequence.Duration();
  const auto nestable = [&](uint64_t id) -> const Sequence* {
    const Sequence* nested = project.FindSequence(id);
    if (nested == nullptr || depth > kDeepestNesting || InChain(chain, id)) return nullptr;
    return nested;
  };
  const std::vector<Track>& audioTracks = sequence.Content().audioTracks;
  const bool solo = AnySoloed(audioTracks);
  for (const Track& track : audioTracks) {
    if (!Sounds(track, solo)) continue;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (!clip || !clip->enabled || clip->kind != ClipKind::Audio) continue;
      if (project.FindSequence(clip->sourceId) != nullptr) {
        if (const Sequence* nested = nestable(clip->sourceId)) {
          SpliceNestedAudio(plan, project, *clip, *nested, ignoreOptimized, chain, depth);
        }
        continue;
      }
      const mt::project::MediaItem* media = project.FindMedia(clip->sourceId);
      if (!UsableMedia(media)) continue;
      AudioClipPlan entry;
      entry.media = MediaCopy(*media, ignoreOptimized);
      entry.clip = *clip;
      plan.clips.push_back(std::move(entry));
    }
    for (const Transition& transition : track.Transitions()) {
      if (IsCrossfade(transition)) plan.transitions.push_back(transition);
    }
  }
  for (const Track& track : sequence.Content().videoTracks) {
    if (!Sounds(track, solo)) continue;
    for (const Transition& transition : track.Transitions()) {
      if (!transition.soundId.empty()) AppendTransitionSound(plan, project, transition);
    }
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (!clip || !clip->enabled || clip->kind != ClipKind::Nested || clip->Extras().nestedAudioOnTrack) continue;
      if (const Sequence* nested = nestable(clip->sourceId)) {
        SpliceNestedAudio(plan, project, *clip, *nested, ignoreOptimized, chain, depth);
      }
    }
  }
  return plan;
}

// The signatures' fold: h = (h XOR w) * 0x100000001b3, starting from a fixed seed.
class SignatureFold {
 public:
  void Word(uint64_t w) noexcept { h_ = (h_ ^ w) * 0x100000001b3ull; }
  void Int(int64_t v) noexcept { Word(static_cast<uint64_t>(v)); }
  void Flag(bool v) noexcept { Word(v ? 1 : 0); }
  void Double(double v) noexcept { Word(std::bit_cast<uint64_t>(v)); }
  void Wide(std::wstring_view text) noexcept {
    for (const wchar_t c : text) Int(static_cast<int32_t>(c));
  }
  void Bytes(std::string_view text) noexcept {
    for (const char c : text) Word(static_cast<unsigned char>(c));
  }
  void Curve(const zk::Curve& curve) noexcept {
    Flag(!curve.keys.empty());
    if (curve.keys.empty()) {
      Double(curve.constant);
      return;
    }
    Word(curve.keys.size());
    for (const zk::Keyframe& key : curve.keys) {
      Int(key.time);
      Double(key.value);
      Int(static_cast<int32_t>(key.interpolation));
      Double(key.inHandleX);
      Double(key.inHandleY);
      Double(key.outHandleX);
      Double(key.outHandleY);
    }
  }
  uint64_t Value() const noexcept { return h_; }

 private:
  uint64_t h_ = 0x14650fb0739d0383ull;
};

void FoldAudioEffectParams(SignatureFold& fold, const mt::project::Effect& effect) {
  for (const mt::project::EffectParam& param : effect.params) {
    fold.Wide(param.Name());
    fold.Curve(param.value);
  }
}

void FoldSequenceAudioDsp(SignatureFold& fold, const Project& project, const Sequence& sequence, Chain& chain,
                          int depth) {
  const std::vector<Track>& audioTracks = sequence.Content().audioTracks;
  const bool solo = AnySoloed(audioTracks);
  const auto foldClip = [&](const Clip& clip) {
    fold.Word(clip.id);
    for (const mt::project::Effect& effect : clip.effects) {
      if (mt::project::DomainOf(effect.type) != mt::project::EffectDomain::Audio) continue;
      fold.Int(static_cast<int32_t>(effect.type));
      fold.Word(effect.id);
      fold.Flag(effect.enabled);
      FoldAudioEffectParams(fold, effect);
    }
    const Sequence* nested = project.FindSequence(clip.sourceId);
    if (nested != nullptr && depth <= kDeepestNesting && !InChain(chain, nested->Id())) {
      chain.push_back(nested->Id());
      FoldSequenceAudioDsp(fold, project, *nested, chain, depth + 1);
      chain.pop_back();
    }
  };
  for (const Track& track : audioTracks) {
    if (!Sounds(track, solo)) continue;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip && clip->enabled && clip->kind == ClipKind::Audio) foldClip(*clip);
    }
  }
  for (const Track& track : sequence.Content().videoTracks) {
    if (!Sounds(track, solo)) continue;
    for (const Transition& transition : track.Transitions()) {
      if (transition.soundId.empty()) continue;
      fold.Word(transition.id);
      fold.Word(transition.soundMediaId);
      fold.Int(transition.cutPoint);
      fold.Bytes(transition.soundId);
    }
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip && clip->enabled && clip->kind == ClipKind::Nested && !clip->Extras().nestedAudioOnTrack) {
        foldClip(*clip);
      }
    }
  }
}

}  // namespace

std::filesystem::path AudioPlanMediaPath(const mt::project::MediaItem& media) {
  if (media.optimizedState == mt::project::OptimizedMediaState::Ready && !media.optimizedPath.empty()) {
    return media.optimizedPath;
  }
  return media.path;
}

AudioSequencePlan BuildAudioPlan(const Project& project, const Sequence& sequence, bool ignoreOptimized) {
  Chain chain{sequence.Id()};
  return BuildAudioPlanRecursive(project, sequence, ignoreOptimized, chain, 0);
}

AudioSequencePlan BuildSourceAudioPlan(const mt::project::MediaItem& media) {
  AudioSequencePlan plan;
  plan.sampleRate = media.sampleRate > 0 ? media.sampleRate : 48000;
  plan.channelCount = media.channelCount > 0 ? media.channelCount : 2;
  plan.duration = media.duration;
  if (media.audioStreams < 1 || media.offline || media.duration < 1) return plan;
  AudioClipPlan entry;
  entry.media = media;
  entry.clip.id = 0;
  entry.clip.kind = ClipKind::Audio;
  entry.clip.sourceId = media.id;
  entry.clip.streamIndex = 0;
  entry.clip.sourceIn = 0;
  entry.clip.sourceOut = media.duration;
  entry.clip.timelineStart = 0;
  entry.clip.timelineDuration = media.duration;
  entry.clip.name = media.name;
  plan.clips.push_back(std::move(entry));
  return plan;
}

zk::Curve MirrorAudioAutomation(const zk::Curve& curve, int64_t span) {
  if (curve.keys.empty()) return curve;
  const std::vector<zk::Keyframe>& keys = curve.keys;
  const size_t n = keys.size();
  zk::Curve mirrored;
  mirrored.constant = curve.constant;
  for (size_t i = n; i-- > 0;) {
    zk::Keyframe key = keys[i];
    key.time = span - keys[i].time;
    std::swap(key.inHandleX, key.outHandleX);
    std::swap(key.inHandleY, key.outHandleY);
    // The segment now leaving this key is the one that arrived at it.
    key.interpolation = i >= 1 ? keys[i - 1].interpolation : keys[n - 1].interpolation;
    mirrored.keys.push_back(key);
  }
  for (size_t i = 1; i < n; ++i) {
    if (keys[i - 1].interpolation != zk::Interpolation::Hold || keys[i].time - keys[i - 1].time <= 1) continue;
    mirrored.SetKey(span - keys[i].time + 1, keys[i - 1].value, zk::Interpolation::Linear);
  }
  return mirrored;
}

uint64_t AudioMixSignature(const Sequence& sequence) {
  SignatureFold fold;
  const auto foldTracks = [&](const std::vector<Track>& tracks) {
    for (const Track& track : tracks) {
      const auto& data = track.Read();
      fold.Word(data.id);
      fold.Word((data.enabled ? 1u : 0u) + (data.muted ? 2u : 0u) + (data.soloed ? 4u : 0u));
    }
  };
  foldTracks(sequence.Content().audioTracks);
  foldTracks(sequence.Content().videoTracks);
  return fold.Value();
}

uint64_t AudioDspSignature(const Project& project, const Sequence& sequence) {
  SignatureFold fold;
  Chain chain{sequence.Id()};
  FoldSequenceAudioDsp(fold, project, sequence, chain, 0);
  return fold.Value();
}

uint64_t AudioPlanSignature(const AudioSequencePlan& plan) {
  SignatureFold fold;
  fold.Int(plan.channelCount);
  fold.Int(plan.duration);
  fold.Word(plan.clips.size());
  for (const AudioClipPlan& entry : plan.clips) {
    const mt::project::MediaItem& media = entry.media;
    fold.Word(media.identityHigh);
    fold.Word(media.identityLow);
    fold.Word(media.fileSize);
    fold.Int(media.sourceWriteStamp);
    fold.Int(media.sourceChangeStamp);
    fold.Wide(zk::PathToWide(AudioPlanMediaPath(media)));
    fold.Int(static_cast<int32_t>(media.interpretation.audioChannels));
    const Clip& clip = entry.clip;
    fold.Flag(clip.enabled);
    fold.Int(clip.streamIndex);
    fold.Int(clip.sourceIn);
    fold.Int(clip.sourceOut);
    fold.Int(clip.timelineStart);
    fold.Int(clip.timelineDuration);
    const zk::Rational rate = Reduced(clip.speed.rate.num, clip.speed.rate.den);
    fold.Int(rate.num);
    fold.Int(rate.den);
    fold.Word((clip.speed.reverse ? 1u : 0u) + (clip.speed.preservePitch ? 2u : 0u));
    fold.Int(clip.fadeIn);
    fold.Int(clip.fadeOut);
    fold.Int(clip.fadeInOffset);
    fold.Int(clip.fadeOutBeyond);
    fold.Curve(clip.audio.gainDb);
    fold.Curve(clip.audio.pan);
    fold.Word(clip.audio.channelLevels.size());
    for (const double level : clip.audio.channelLevels) fold.Double(level);
    for (const mt::project::Effect& effect : clip.effects) {
      if (mt::project::DomainOf(effect.type) != mt::project::EffectDomain::Audio) continue;
      fold.Int(static_cast<int32_t>(effect.type));
      fold.Flag(effect.enabled);
      fold.Flag(effect.denoiseProfile != nullptr);
      if (effect.denoiseProfile) {
        fold.Int(effect.denoiseProfile->sampleRate);
        for (const float magnitude : effect.denoiseProfile->noiseSpectrum) fold.Double(magnitude);
      }
      FoldAudioEffectParams(fold, effect);
    }
  }
  fold.Word(plan.transitions.size());
  for (const Transition& transition : plan.transitions) {
    fold.Int(static_cast<int32_t>(transition.type));
    fold.Int(transition.cutPoint);
    fold.Int(transition.duration);
    fold.Int(static_cast<int32_t>(transition.alignment));
  }
  return fold.Value();
}

}  // namespace mt::engine
