#include "engine/frames/FramePlanBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "engine/audio/FeatureStore.h"
#include "engine/frames/CaptionPicture.h"
#include "framework/core/Easing.h"
#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "project/CaptionEffect.h"
#include "project/CaptionStyle.h"
#include "project/TranscriptReadingRules.h"
#include "project/effects/EffectIdentity.h"
#include "project/effects/SmartTransition.h"
#include "project/effects/Transition.h"
#include "project/graphics/GraphicInstance.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::engine {

namespace {

using project::Clip;
using project::ClipKind;
using project::MediaItem;
using project::Sequence;

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int64_t kDefaultFrameTicks = 8467200000;  // 1/30 s

constexpr const wchar_t* kOfflineTitle = L"MEDIA OFFLINE";
constexpr const wchar_t* kOfflineRemedy = L"Double-click it in the Project panel to Link Media...";
constexpr const wchar_t* kMissingTitle = L"MEDIA MISSING";
constexpr const wchar_t* kMissingMediaRemedy = L"Restore the project media reference or replace this clip.";
constexpr const wchar_t* kMissingFontRemedy = L"Restore the project font or choose a system font.";
constexpr const wchar_t* kNoVideoTitle = L"NO VIDEO STREAM";
constexpr const wchar_t* kNoVideoRemedy = L"Replace this clip with media that contains video.";
constexpr const wchar_t* kSequenceTitle = L"SEQUENCE UNAVAILABLE";
constexpr const wchar_t* kSequenceRemedy = L"Restore the nested sequence or replace this clip.";
constexpr const wchar_t* kGraphicTitle = L"GRAPHIC UNAVAILABLE";
constexpr const wchar_t* kGraphicRemedy = L"Replace this Graphic clip from the Graphics Gallery.";

int64_t FrameTicksOf(zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return kDefaultFrameTicks;
  return zk::detail::MulDivRound(1, rate.den * kTicksPerSecond, rate.num);
}

bool HasVisibleVideoEffect(const Clip& clip, int64_t local) {
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || project::DomainOf(effect.type) != project::EffectDomain::Vuzer) continue;
    if (!project::IsVideoEffectIdentityAt(effect, local)) return true;
  }
  return false;
}

void SetRoles(ProgramFramePlan& plan) {
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.adjustment)
      layer.role = ProgramLayerRole::Adjustment;
    else if (layer.title || layer.graphic || layer.backdrop || layer.particle)
      layer.role = ProgramLayerRole::Generated;
    else if (layer.nestedPlan)
      layer.role = ProgramLayerRole::Nested;
    else
      layer.role = ProgramLayerRole::Media;
  }
}

struct Builder {
  const project::Project& project;
  const FramePlanOptions& options;
  std::unordered_set<uint64_t>& visited;
  std::shared_ptr<const std::vector<project::GraphicDefinition>> definitions;

  ProgramFramePlan Build(const Sequence& sequence, int64_t time, int depth);
};

// One level of the plan: the state its three makers share.
class Level {
 public:
  Level(Builder& builder, const Sequence& sequence, int64_t time, int depth, ProgramFramePlan& plan)
      : b_(builder), sequence_(sequence), time_(time), depth_(depth), plan_(plan) {}

  void PlanTrack(const project::Track& track);
  void ClipLayers(const Clip* clip, float opacity, int32_t mode, float amount, std::optional<int64_t> at);

 private:
  void Filler(int32_t mode, float opacity, float amount, bool hadLayers);
  std::shared_ptr<ProgramFramePlan> SidePlan(const Clip* clip, std::optional<int64_t> at);
  void PlanTransition(const project::Track& track, const project::Transition& transition);
  void VideoClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t pictureTime);
  void NestedClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time, int64_t pictureTime);
  void GraphicClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time, int64_t pictureTime);
  void CaptionClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time);
  void CaptionEffects(ProgramVideoLayerPlan& layer, const Clip& clip, const MediaItem* media);
  void MediaDecodeFlags(MediaItem& media) const;
  ProgramFrameIssue Issue(ProgramFrameIssueKind kind, const Clip& clip, int64_t time, const MediaItem* media,
                          const wchar_t* title, const wchar_t* remedy) const {
    return MakePlanIssue(kind, sequence_, clip, time, media, title, remedy);
  }

  Builder& b_;
  const Sequence& sequence_;
  int64_t time_;
  int depth_;
  ProgramFramePlan& plan_;
};

void Level::MediaDecodeFlags(MediaItem& media) const {
  if (b_.options.originalMediaOnly) {
    media.optimizedState = project::OptimizedMediaState::NotRequested;
    media.optimizedPath.clear();
  } else if (b_.options.softwareDecodeOptimized && media.optimizedState == project::OptimizedMediaState::Ready &&
             !media.optimizedPath.empty()) {
    media.softwareDecodeOnly = true;
  }
}

void Level::Filler(int32_t mode, float opacity, float amount, bool hadLayers) {
  if (!(opacity > 0.0f) || hadLayers) return;
  ProgramVideoLayerPlan layer;
  layer.solid = true;
  layer.fillColor = {0.0f, 0.0f, 0.0f, 1.0f};
  layer.transitionOpacity = opacity;
  layer.revealMode = mode;
  layer.revealAmount = amount;
  plan_.layers.push_back(std::move(layer));
}

std::shared_ptr<ProgramFramePlan> Level::SidePlan(const Clip* clip, std::optional<int64_t> at) {
  if (!clip) return {};
  const size_t n = plan_.layers.size();
  ClipLayers(clip, 1.0f, 0, 1.0f, at);
  if (plan_.layers.size() == n) return {};
  auto side = std::make_shared<ProgramFramePlan>();
  side->outputTransfer = 4;
  side->outputPrimaries = 2;
  side->surfaceBitDepth = 16;
  side->intermediateOutput = true;
  side->blendSpace = 0;
  side->sequenceId = plan_.sequenceId;
  side->canvasWidth = plan_.canvasWidth;
  side->canvasHeight = plan_.canvasHeight;
  side->outputWidth = plan_.outputWidth;
  side->outputHeight = plan_.outputHeight;
  side->frameRate = plan_.frameRate;
  side->graphicDefinitions = plan_.graphicDefinitions;
  side->time = at.value_or(plan_.time);
  for (size_t i = n; i < plan_.layers.size(); ++i) {
    side->layers.push_back(std::move(plan_.layers[i]));
    side->layers.back().role = ProgramLayerRole::Media;
  }
  plan_.layers.resize(n);
  side->frameClass = ClassifyProgramFrame(*side);
  return side;
}

void Level::PlanTrack(const project::Track& track) {
  if (!track.Read().enabled) return;
  const project::Transition* transition = track.TransitionAt(time_);
  if (transition && transition->type != project::TransitionType::constantPower &&
      transition->type != project::TransitionType::constantGain) {
    PlanTransition(track, *transition);
    return;
  }
  ClipLayers(track.ClipAt(time_), 1.0f, 0, 1.0f, std::nullopt);
}

void Level::PlanTransition(const project::Track& track, const project::Transition& transition) {
  using project::TransitionType;
  const bool hadLayers = !plan_.layers.empty();
  const double p = transition.VisualProgress(time_);
  const float pf = static_cast<float>(p);
  const Clip* outgoing = transition.outgoingClipId ? track.FindClip(transition.outgoingClipId) : nullptr;
  const Clip* incoming = transition.incomingClipId ? track.FindClip(transition.incomingClipId) : nullptr;
  const TransitionType type = transition.type;

  auto drawSide = [&](const Clip* clip, int32_t mode, float opacity, float amount) {
    if (clip)
      ClipLayers(clip, opacity, mode, amount, std::nullopt);
    else
      Filler(mode, opacity, amount, hadLayers);
  };

  const project::TransitionPackage* package = nullptr;
  std::vector<float> legacyValues;
  if (type == TransitionType::smartTransition) {
    package = project::FindSmartTransition(transition.package);
    if (!package) {  // the package is gone: a hard cut at the middle
      if (p < 0.5)
        drawSide(outgoing, 0, 1.0f, 1.0f);
      else
        drawSide(incoming, 0, 1.0f, 1.0f);
      return;
    }
  } else {
    project::LegacyTransitionMapping mapping = project::SmartTransitionForLegacyType(type, &transition, time_);
    package = mapping.package;
    legacyValues = std::move(mapping.values);
  }

  if (package) {
    auto smart = std::make_shared<ProgramSmartTransitionPlan>();
    smart->packageId = package->id;
    const bool legacy = type != TransitionType::smartTransition;
    smart->packageVersion = static_cast<int32_t>(legacy ? package->version : transition.packageVersion);
    smart->packageSeed = transition.packageSeed;
    smart->progress = pf;
    smart->time = time_;
    if (legacy) {
      smart->parameters = std::move(legacyValues);
    } else {
      for (const project::EffectParam& param : package->params)
        smart->parameters.push_back(static_cast<float>(transition.Evaluate(param.Name(), time_)));
    }
    using Side = ProgramSmartTransitionPlan::LegacyFallbackSide;
    if (type == TransitionType::filmDissolve) {
      smart->outgoingFallback = Side{true, 1.0f, 0, 1.0f};
      smart->incomingFallback = Side{true, pf, 0, 1.0f};
    } else if (type == TransitionType::wipeLeft || type == TransitionType::wipeRight) {
      smart->outgoingFallback = Side{true, 1.0f, 0, 1.0f};
      smart->incomingFallback = Side{true, 1.0f, type == TransitionType::wipeLeft ? 1 : 2, pf};
    }
    smart->outgoingPlan = SidePlan(outgoing, std::nullopt);
    smart->incomingPlan = SidePlan(incoming, std::nullopt);
    // Timed inputs draw the sides at the moments the package asks for; without
    // a transition program to ask, the sides at the plan time stand in.
    smart->outgoingInputPlan = smart->outgoingPlan;
    smart->incomingInputPlan = smart->incomingPlan;
    smart->outgoingInputTime = time_;
    smart->incomingInputTime = time_;
    ProgramVideoLayerPlan layer;
    layer.smartTransition = std::move(smart);
    plan_.layers.push_back(std::move(layer));
    return;
  }

  const int32_t typeValue = static_cast<int32_t>(type);
  if (project::IsKineticTransition(type)) {
    const double easeParam = transition.Evaluate(L"Easing", time_);
    const int ease = std::clamp(static_cast<int>(std::lround(easeParam)), 0, 5);
    const float e = static_cast<float>(zk::ApplyKineticEase(p, static_cast<zk::KineticEase>(ease)));
    const bool fades = type == TransitionType::kineticZoomIn || type == TransitionType::kineticZoomOut ||
                       type == TransitionType::kineticGlide;
    const float o = fades ? 1.0f - pf : 1.0f;
    const float i = fades ? pf : 1.0f;
    auto kinetic = [&](size_t before) {
      if (plan_.layers.size() == before) return;
      ProgramVideoLayerPlan& newest = plan_.layers.back();
      newest.kineticIndex = typeValue - 9;
      newest.kineticAmount = static_cast<float>(transition.Evaluate(L"Amount", time_) * 0.01);
      newest.kineticDirection = static_cast<float>(transition.Evaluate(L"Direction", time_) * 0.017453292);
      newest.kineticMotionBlur = static_cast<float>(transition.Evaluate(L"Motion Blur", time_) * 0.01);
    };
    size_t before = plan_.layers.size();
    drawSide(outgoing, 48, o, e);
    kinetic(before);
    before = plan_.layers.size();
    drawSide(incoming, 49, i, e);
    kinetic(before);
    return;
  }
  if (type == TransitionType::dipToBlack || type == TransitionType::dipToWhite) {
    const double s = p * p * (3.0 - 2.0 * p);
    if (hadLayers) {
      ClipLayers(outgoing, static_cast<float>(std::max(1.0 - 2.0 * s, 0.0)), 0, 1.0f, std::nullopt);
      ClipLayers(incoming, static_cast<float>(std::max(2.0 * s - 1.0, 0.0)), 0, 1.0f, std::nullopt);
      return;
    }
    ClipLayers(outgoing, 1.0f, 0, 1.0f, std::nullopt);
    const double c = std::min(2.0 * s, 1.0);
    if (c > 0.0) {
      ProgramVideoLayerPlan dip;
      dip.solid = true;
      const float v = type == TransitionType::dipToWhite ? 1.0f : 0.0f;
      dip.fillColor = {v, v, v, 1.0f};
      dip.transitionOpacity = static_cast<float>(c);
      plan_.layers.push_back(std::move(dip));
    }
    ClipLayers(incoming, static_cast<float>(std::max(2.0 * s - 1.0, 0.0)), 0, 1.0f, std::nullopt);
    return;
  }
  struct Triple {
    int32_t mode;
    float opacity;
    float amount;
  };
  Triple out{0, 1.0f, 1.0f};
  Triple in{0, pf, 1.0f};
  if (type == TransitionType::cardFlip) {
    out = {46, 1.0f, pf};
    in = {47, 1.0f, pf};
  } else if (type == TransitionType::sphereReveal) {
    in = {45, 1.0f, pf};
  } else if (type == TransitionType::boxTurn) {
    out = {43, 1.0f, pf};
    in = {44, 1.0f, pf};
  } else if (project::IsCreativeTransition(type)) {
    in = {3 + std::clamp(project::CreativeTransitionIndex(type), 0, 39), 1.0f, pf};
  } else if (type == TransitionType::wipeLeft || type == TransitionType::wipeRight) {
    in = {type == TransitionType::wipeLeft ? 1 : 2, 1.0f, pf};
  }
  drawSide(outgoing, out.mode, out.opacity, out.amount);
  drawSide(incoming, in.mode, in.opacity, in.amount);
}

void Level::ClipLayers(const Clip* clip, float opacity, int32_t mode, float amount, std::optional<int64_t> at) {
  if (!clip || (b_.options.hiddenClipId != 0 && clip->id == b_.options.hiddenClipId) || !clip->enabled) return;
  const int32_t kind = static_cast<int32_t>(clip->kind);
  if (kind == 1 || kind == 5 || kind > project::kLastClipKind || kind < 0) return;
  if (!(opacity > 0.0f)) return;
  const int64_t time = at.value_or(time_);
  const double fade = clip->FadeGain(time - clip->timelineStart);
  if (!(fade > 0.0)) return;
  const zk::Rational rate = sequence_.FrameRate();
  const int64_t pictureTime = project::ClipPictureTime(*clip, time, rate);

  ProgramVideoLayerPlan layer;
  layer.clip = *clip;
  const MediaItem* clipMedia = b_.project.FindMedia(clip->sourceId);
  CaptionEffects(layer, *clip, clipMedia);

  // Audio-reactive pictures read the clip's audio features.
  const bool drawsAudio = clip->kind == ClipKind::Visualization ||
                          std::any_of(clip->effects.begin(), clip->effects.end(), [](const project::Effect& e) {
                            return e.enabled && e.type == project::EffectType::MusicVisualization;
                          });
  if (drawsAudio && clipMedia && clipMedia->audioStreams > 0) {
    if (clipMedia->beats.present && clipMedia->beats.streamIndex == clip->streamIndex && clipMedia->beats.bpm > 0.0) {
      layer.beatsBpm = clipMedia->beats.bpm;
      layer.beatsConfidence = clipMedia->beats.confidence;
      for (int64_t tick : clipMedia->beats.ticks)
        layer.beatTimes.push_back(static_cast<double>(tick) / kTicksPerSecond);
    }
    if (b_.options.featureStore) {
      const FeatureKey key = FeatureKey::From(*clipMedia, clip->streamIndex);
      layer.audioFeatures = b_.options.featureStore->Find(key);
      if (!layer.audioFeatures && !b_.options.featureStore->Failed(key)) {
        b_.options.featureStore->NoteWanted(clip->sourceId, key);
        layer.audioFeaturesPending = true;
      }
    } else {
      layer.audioFeaturesPending = true;
    }
  }
  layer.transitionOpacity = static_cast<float>(opacity * fade);
  layer.revealMode = mode;
  layer.revealAmount = amount;

  const auto& extras = clip->Extras();
  switch (clip->kind) {
    case ClipKind::Title: {
      layer.title = true;
      layer.sourceTime = clip->SourceTicksAt(pictureTime);
      layer.animationTime = project::TitleAnimationTimeAt(*clip, time, rate);
      const uint64_t fontId = extras.title.fontMediaId;
      if (fontId != 0) {
        if (const MediaItem* font = b_.project.FindMedia(fontId)) {
          layer.media = *font;
          if (font->offline)
            layer.issue = Issue(ProgramFrameIssueKind::MediaOffline, *clip, time, font, kOfflineTitle, kOfflineRemedy);
        } else {
          layer.issue =
              Issue(ProgramFrameIssueKind::MediaMissing, *clip, time, nullptr, kMissingTitle, kMissingFontRemedy);
        }
      }
      plan_.layers.push_back(std::move(layer));
      return;
    }
    case ClipKind::Nested:
      NestedClip(std::move(layer), *clip, time, pictureTime);
      return;
    case ClipKind::Adjustment:
      if (plan_.layers.empty()) return;
      layer.adjustment = true;
      plan_.layers.push_back(std::move(layer));
      return;
    case ClipKind::Graphic:
      GraphicClip(std::move(layer), *clip, time, pictureTime);
      return;
    case ClipKind::Blank:
      layer.blank = true;
      layer.fillColor = {extras.blankColor.r, extras.blankColor.g, extras.blankColor.b, extras.blankColor.a};
      plan_.layers.push_back(std::move(layer));
      return;
    case ClipKind::Visualization:
      layer.blank = true;
      layer.visualization = true;
      layer.fillColor = {extras.blankColor.r, extras.blankColor.g, extras.blankColor.b, extras.blankColor.a};
      if (clipMedia) {
        layer.media = *clipMedia;
        layer.sourceTime = project::ExtendedSourceTime(*clip, pictureTime, clipMedia->duration, true);
      } else {
        layer.sourceTime = clip->SourceTicksAt(pictureTime);
      }
      plan_.layers.push_back(std::move(layer));
      return;
    case ClipKind::Backdrop:
      layer.backdrop = true;
      layer.sourceTime = clip->SourceTicksAt(pictureTime);
      plan_.layers.push_back(std::move(layer));
      return;
    case ClipKind::Particle:
      layer.particle = true;
      layer.sourceTime = clip->SourceTicksAt(pictureTime);
      plan_.layers.push_back(std::move(layer));
      return;
    case ClipKind::Caption:
      CaptionClip(std::move(layer), *clip, time);
      return;
    default:
      VideoClip(std::move(layer), *clip, pictureTime);
      return;
  }
}

void Level::VideoClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t pictureTime) {
  const MediaItem* media = b_.project.FindMedia(clip.sourceId);
  if (!media) {
    layer.issue = Issue(ProgramFrameIssueKind::MediaMissing, clip, time_, nullptr, kMissingTitle, kMissingMediaRemedy);
    plan_.layers.push_back(std::move(layer));
    return;
  }
  layer.media = *media;
  const bool cutout = std::any_of(clip.effects.begin(), clip.effects.end(), [](const project::Effect& e) {
    return e.enabled && e.type == project::EffectType::Cutout;
  });
  if (cutout) layer.media.softwareDecodeOnly = true;
  if (media->offline) {
    layer.issue = Issue(ProgramFrameIssueKind::MediaOffline, clip, time_, media, kOfflineTitle, kOfflineRemedy);
    plan_.layers.push_back(std::move(layer));
    return;
  }
  if (media->videoStreams <= 0) {
    layer.issue = Issue(ProgramFrameIssueKind::NoVideoStream, clip, time_, media, kNoVideoTitle, kNoVideoRemedy);
    plan_.layers.push_back(std::move(layer));
    return;
  }
  MediaDecodeFlags(layer.media);
  if (media->stillImage) {
    layer.sourceTime = 0;
    plan_.layers.push_back(std::move(layer));
    return;
  }
  layer.sourceTime = project::ExtendedSourceTime(clip, pictureTime, media->duration, true);
  const int64_t end = media->videoDuration > 0 ? media->videoDuration : media->duration;
  if (end > 0 && layer.sourceTime >= zk::SaturatingAdd(end, MediaFrameTicks(*media))) return;
  plan_.layers.push_back(std::move(layer));
}

void Level::CaptionEffects(ProgramVideoLayerPlan& layer, const Clip& clip, const MediaItem* media) {
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || effect.type != project::EffectType::Captions) continue;
    CaptionEffectFrame frame;
    frame.effectId = effect.id;
    frame.time = time_;
    frame.sourceWidth = sequence_.Read().settings.width;
    frame.sourceHeight = sequence_.Read().settings.height;
    if (media && media->width > 0 && media->height > 0) {
      frame.sourceWidth = media->width;
      frame.sourceHeight = media->height;
    } else if (clip.kind == ClipKind::Nested) {
      if (const Sequence* nested = b_.project.FindSequence(clip.sourceId)) {
        frame.sourceWidth = nested->Read().settings.width;
        frame.sourceHeight = nested->Read().settings.height;
      }
    }
    const project::CaptionEffectSource source = project::ResolveCaptionEffectSource(sequence_, effect, time_);
    if (source.status == project::CaptionEffectSourceStatus::Following && source.clip) {
      const project::CaptionEffectValues values = project::EvaluateCaptionEffect(effect, time_ - clip.timelineStart);
      if (auto picture = BuildCaptionPicture(sequence_, *source.clip, values.style, time_, frame.sourceWidth,
                                             frame.sourceHeight, nullptr, &values.rules, false)) {
        frame.title =
            project::CaptionEffectTitleFor(values.style, picture->title.text, frame.sourceWidth, frame.sourceHeight);
        frame.cueStart = picture->cueStart;
        frame.cueDuration = picture->cueDuration;
        frame.opacityPercent = picture->opacityPercent;
        frame.spokenState = std::move(picture->spokenState);
      }
    }
    layer.captionEffects.push_back(std::move(frame));
  }
}

void Level::CaptionClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time) {
  const Clip* transcript = sequence_.FindClip(clip.Extras().caption.transcriptClip);
  if (!transcript || transcript->kind != ClipKind::Transcript || !transcript->enabled) return;
  const project::Track* track = sequence_.FindTrackOfClip(transcript->id);
  if (!track || !track->Read().enabled) return;
  const project::CaptionStyle* own = b_.project.FindCaptionStyle(clip.Extras().caption.style);
  const project::CaptionStyle& style = own ? *own : project::CaptionStyleFor(b_.project, sequence_);
  const int32_t width = plan_.canvasWidth > 0 ? plan_.canvasWidth : plan_.outputWidth;
  const int32_t height = plan_.canvasHeight > 0 ? plan_.canvasHeight : plan_.outputHeight;
  auto picture = BuildCaptionPicture(sequence_, *transcript, style, time, width, height, nullptr, nullptr, true);
  if (!picture) return;
  layer.title = true;
  layer.clip.timelineStart = picture->cueStart;
  layer.clip.timelineDuration = picture->cueDuration;
  layer.clip.MutableExtras().title = picture->title;
  layer.captionSpokenState = std::move(picture->spokenState);
  layer.transitionOpacity *= static_cast<float>(picture->opacityPercent / 100.0);
  plan_.layers.push_back(std::move(layer));
}

void Level::GraphicClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time, int64_t pictureTime) {
  (void)time;
  const project::GraphicInstance& instance = clip.Extras().graphic;
  const project::GraphicDefinition* definition = b_.project.FindGraphicDefinition(instance.definitionId);
  std::string message;
  if (definition && project::ValidateGraphicInstance(*definition, instance, &message)) {
    layer.graphic = true;
    layer.sourceTime = project::GraphicSceneTime(clip, *definition, pictureTime);
    for (const project::GraphicMediaSlot& entry : project::GraphicMediaSlots(*definition, instance)) {
      if (entry.media.mediaId == 0 || entry.nodeId.empty()) continue;
      ProgramVideoLayerPlan::GraphicSlot slot;
      slot.slotId = entry.parameterId;
      const MediaItem* media = b_.project.FindMedia(entry.media.mediaId);
      if (!media || media->offline || media->videoStreams <= 0) {
        slot.missing = true;
      } else {
        slot.media = *media;
        MediaDecodeFlags(slot.media);
        const int64_t d = media->duration;
        const int64_t m = std::max<int64_t>(d, 0);
        int64_t in = std::max<int64_t>(entry.media.sourceIn, 0);
        if (d >= 1) in = std::min(in, m);
        int64_t out = entry.media.sourceOut == std::numeric_limits<int64_t>::min() ? m : entry.media.sourceOut;
        if (d >= 1) out = std::min(out, m);
        int64_t t = zk::SaturatingAdd(in, layer.sourceTime);
        if (in < out && t >= std::max(in, out)) t = std::max(in, out) - 1;
        slot.sourceTime = std::max<int64_t>(t, 0);
      }
      layer.graphicSlots.push_back(std::move(slot));
    }
  } else {
    layer.issue = Issue(ProgramFrameIssueKind::GraphicUnavailable, clip, time_, nullptr, kGraphicTitle, kGraphicRemedy);
    layer.issue->detail = message.empty() ? "The Graphic definition snapshot is missing." : message;
  }
  plan_.layers.push_back(std::move(layer));
}

void Level::NestedClip(ProgramVideoLayerPlan layer, const Clip& clip, int64_t time, int64_t pictureTime) {
  const Sequence* nested = b_.project.FindSequence(clip.sourceId);
  if (!nested || depth_ >= kMaxNestingDepth || b_.visited.count(clip.sourceId) != 0) {
    layer.issue =
        Issue(ProgramFrameIssueKind::SequenceUnavailable, clip, time_, nullptr, kSequenceTitle, kSequenceRemedy);
    plan_.layers.push_back(std::move(layer));
    return;
  }
  b_.visited.insert(clip.sourceId);
  const int64_t nestedDuration = nested->Duration();
  int64_t v = 0;
  if (clip.timelineStart <= time && time < project::ClipTimelineEnd(clip)) {
    v = clip.SourceTicksAt(pictureTime);
    if (v < 0 || v >= nestedDuration) {
      b_.visited.erase(clip.sourceId);
      return;
    }
  } else {
    v = project::ExtendedSourceTime(clip, pictureTime, nestedDuration, true);
  }
  FramePlanOptions inner = b_.options;
  inner.includeCaptions = true;
  Builder innerBuilder{b_.project, inner, b_.visited, b_.definitions};
  ProgramFramePlan nestedPlan = innerBuilder.Build(*nested, v, depth_ + 1);
  b_.visited.erase(clip.sourceId);

  const int64_t local = std::clamp<int64_t>(time - clip.timelineStart, 0, std::max<int64_t>(clip.timelineDuration, 0));
  const bool effects = HasVisibleVideoEffect(clip, local);
  const int32_t nw = nested->Read().settings.width;
  const int32_t nh = nested->Read().settings.height;
  const int32_t ow = plan_.canvasWidth;
  const int32_t oh = plan_.canvasHeight;
  MediaItem sized;
  sized.width = nw;
  sized.height = nh;
  const LayerPlacement placement =
      PlaceVideoLayer(clip.motion, sized, nw, nh, ow, oh, ow, oh, local, PlacementSource{false, false});
  const bool identity = ow > 0 && oh > 0 && !clip.motion.uv.enabled && std::fabs(placement.rotation) < 0.001f &&
                        std::fabs(placement.scaleX * nw - ow) < 0.5f && std::fabs(placement.scaleY * nh - oh) < 0.5f &&
                        std::fabs(placement.positionX - placement.scaleX * placement.anchorX) < 0.5f &&
                        std::fabs(placement.positionY - placement.scaleY * placement.anchorY) < 0.5f;
  bool adjustmentOrBlend = false;
  bool allInside = true;
  for (const ProgramVideoLayerPlan& inner : nestedPlan.layers) {
    if (inner.adjustment || inner.clip.blendMode != project::BlendMode::Normal) adjustmentOrBlend = true;
    if (!NestedLayerStaysInsideCanvas(inner, nw, nh)) allInside = false;
  }
  const bool keep = b_.options.keepNestedPlans || clip.alphaMaskId != 0 || effects ||
                    clip.blendMode != project::BlendMode::Normal || layer.revealMode != 0 || !clip.crop.IsDefault() ||
                    layer.transitionOpacity < 1.0f || adjustmentOrBlend || (!identity && !allInside);
  if (keep) {
    layer.nestedPlan = std::make_shared<const ProgramFramePlan>(std::move(nestedPlan));
    plan_.layers.push_back(std::move(layer));
    return;
  }
  const float factor = layer.transitionOpacity * static_cast<float>(clip.opacity.Evaluate(local) / 100.0);
  const bool motionDefault = ow > 0 && oh > 0 && !clip.motion.uv.enabled && clip.motion.IsDefaultFor(ow, oh);
  for (ProgramVideoLayerPlan& inner : nestedPlan.layers) {
    const int64_t innerOffset = std::clamp<int64_t>(nestedPlan.time - inner.clip.timelineStart, 0,
                                                    std::max<int64_t>(inner.clip.timelineDuration, 0));
    inner.clip.timelineStart = time_ - innerOffset;
    if (inner.nestedCanvasWidth <= 0) {
      inner.nestedCanvasWidth = nw;
      inner.nestedCanvasHeight = nh;
      inner.nestedPlacement = placement;
      inner.nestedMotion = clip.motion;
      inner.nestedLocalTime = local;
      inner.nestedMotionIsDefault = motionDefault;
    } else {
      inner.nestedPlacement = ComposeLayerPlacement(placement, inner.nestedPlacement);
      inner.nestedMotionIsDefault = inner.nestedMotionIsDefault && motionDefault;
      if (!motionDefault) inner.nestedMotion = clip.motion;
    }
    inner.nestingClipId = clip.id;
    inner.nestedOpacity *= factor;
    inner.nestedCrop = clip.crop;
    inner.nestedRevealMode = layer.revealMode;
    inner.nestedRevealAmount = layer.revealAmount;
    plan_.layers.push_back(std::move(inner));
  }
}

ProgramFramePlan Builder::Build(const Sequence& sequence, int64_t time, int depth) {
  ProgramFramePlan plan;
  const auto& settings = sequence.Read().settings;
  plan.sequenceId = sequence.Id();
  plan.time = time;
  plan.blendSpace = static_cast<uint8_t>(settings.blendSpace);
  plan.frameRate = settings.frameRate;
  plan.canvasWidth = plan.outputWidth = settings.width;
  plan.canvasHeight = plan.outputHeight = settings.height;
  plan.graphicDefinitions = definitions;
  Level level(*this, sequence, time, depth, plan);
  for (const project::Track* track : sequence.CompositeOrder())
    if (track) level.PlanTrack(*track);
  if (options.includeCaptions) {
    const int32_t width = plan.canvasWidth > 0 ? plan.canvasWidth : plan.outputWidth;
    const int32_t height = plan.canvasHeight > 0 ? plan.canvasHeight : plan.outputHeight;
    const project::Clip* source = width > 0 && height > 0 ? project::CaptionClipAt(sequence, time) : nullptr;
    if (source) {
      const project::CaptionStyle& style = project::CaptionStyleFor(project, sequence);
      if (auto picture = BuildCaptionPicture(sequence, *source, style, time, width, height, nullptr, nullptr, true)) {
        ProgramVideoLayerPlan layer =
            BuildCaptionLayer(style, picture->title.text, picture->cueStart, picture->cueDuration, width, height);
        layer.clip.opacity = zk::ConstantCurve(picture->opacityPercent);
        layer.clip.MutableExtras().title = picture->title;
        layer.captionSpokenState = std::move(picture->spokenState);
        plan.layers.push_back(std::move(layer));
      }
    }
  }
  SetRoles(plan);
  plan.frameClass = ClassifyProgramFrame(plan);
  return plan;
}

}  // namespace

int64_t MediaFrameTicks(const MediaItem& media) {
  const zk::Rational interpreted = media.interpretation.frameRate;
  if (interpreted.num != 0 && interpreted.den != 0) return FrameTicksOf(interpreted);
  return FrameTicksOf(media.frameRate);
}

ProgramFramePlan BuildProgramFramePlan(const project::Project& project, const Sequence& sequence, int64_t time,
                                       const FramePlanOptions& options) {
  std::unordered_set<uint64_t> visited{sequence.Id()};
  // The definitions travel with the plan; the aliasing pointer keeps the
  // project's shared record alive without copying the list.
  auto keeper = std::make_shared<const project::Project>(project);
  std::shared_ptr<const std::vector<project::GraphicDefinition>> definitions(keeper, &keeper->GraphicDefinitions());
  Builder builder{project, options, visited, std::move(definitions)};
  return builder.Build(sequence, time, 0);
}

DisplayGeometry DisplayGeometryFor(const MediaItem& media, int32_t width, int32_t height) {
  DisplayGeometry g;
  zk::Rational aspect = media.interpretation.pixelAspect;
  if (aspect.num == 0 || aspect.den == 0) aspect = media.pixelAspect;
  double pa = (aspect.num == 0 || aspect.den == 0) ? 1.0 : static_cast<double>(aspect.num) / aspect.den;
  g.pixelAspect = std::clamp(pa, 0.1, 10.0);
  const int32_t interpreted = static_cast<int32_t>(media.interpretation.rotation);
  if (interpreted >= 1 && interpreted <= 4)
    g.rotationDegrees = (interpreted - 1) * 90;
  else
    g.rotationDegrees = ((media.rotationDegrees % 360) + 360) % 360;
  g.quarterTurn = g.rotationDegrees == 90 || g.rotationDegrees == 270;
  const int32_t w = std::max(width, 1);
  const int32_t h = std::max(height, 1);
  const int32_t scaled = std::max(static_cast<int32_t>(std::round(g.pixelAspect * w)), 1);
  g.displayWidth = g.quarterTurn ? h : scaled;
  g.displayHeight = g.quarterTurn ? scaled : h;
  return g;
}

ProgramFrameIssue MakePlanIssue(ProgramFrameIssueKind kind, const Sequence& sequence, const Clip& clip, int64_t time,
                                const MediaItem* media, std::wstring title, std::wstring remedy) {
  ProgramFrameIssue issue;
  issue.kind = kind;
  issue.sequenceId = sequence.Id();
  issue.clipId = clip.id;
  issue.mediaId = media ? media->id : clip.sourceId;
  issue.time = time;
  issue.clipStart = clip.timelineStart;
  issue.clipEnd = project::ClipTimelineEnd(clip);
  if (media) issue.mediaPath = media->path.u8string().empty() ? std::string() : media->path.string();
  issue.title = std::move(title);
  issue.remedy = std::move(remedy);
  if (media && !media->name.empty())
    issue.name = media->name;
  else if (media && !media->path.empty())
    issue.name = zk::PathToWide(media->path.filename());
  else if (!clip.name.empty())
    issue.name = clip.name;
  else if (clip.sourceId != 0)
    issue.name = L"Media " + std::to_wstring(clip.sourceId);
  else
    issue.name = L"Unnamed media";
  return issue;
}

bool NestedLayerStaysInsideCanvas(const ProgramVideoLayerPlan& layer, int32_t width, int32_t height) {
  const Clip& clip = layer.clip;
  if (layer.solid || layer.smartTransition) return false;
  if (layer.nestingClipId != 0 &&
      (!layer.nestedMotionIsDefault || layer.nestedCanvasWidth != width || layer.nestedCanvasHeight != height))
    return false;
  if (clip.motion.uv.enabled || clip.motion.background.a > 0.0f || !clip.motion.IsDefaultFor(width, height))
    return false;
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled) continue;
    const auto type = effect.type;
    if (type == project::EffectType::Transform || type == project::EffectType::Stabilize ||
        type == project::EffectType::Border || type == project::EffectType::Follow)
      return false;
  }
  if (layer.title) return !clip.Extras().title.animation.enabled;
  if (layer.graphic || layer.blank || layer.backdrop || layer.particle || layer.visualization || layer.issue)
    return true;
  int32_t w = 0;
  int32_t h = 0;
  if (layer.nestedPlan) {
    w = layer.nestedPlan->canvasWidth;
    h = layer.nestedPlan->canvasHeight;
  } else {
    const DisplayGeometry g = DisplayGeometryFor(layer.media, layer.media.width, layer.media.height);
    w = g.displayWidth;
    h = g.displayHeight;
  }
  if (w < 1 || h < 1) return false;
  switch (clip.motion.uv.enabled ? project::ScaleMode::Stretch : clip.motion.scaleMode) {
    case project::ScaleMode::Stretch:
    case project::ScaleMode::AspectFit:
      return true;
    case project::ScaleMode::None:
      return w <= width && h <= height;
    case project::ScaleMode::AspectFill:
      return static_cast<int64_t>(w) * height == static_cast<int64_t>(h) * width;
  }
  return false;
}

}  // namespace mt::engine
