// The clip object: identity and kind, source reference, time mapping, links and flags,
// appearance and sound, fades, and the one record only some kinds carry.

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "framework/core/Unicode.h"
#include "project/effects/MakeEffect.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

ClipKind WrittenKind(ClipKind kind) {
  const auto value = static_cast<int32_t>(kind);
  return value >= 0 && value <= kLastClipKind ? kind : ClipKind::Vuzer;
}

int64_t NonNegative(int64_t value) {
  return value < 0 ? 0 : value;
}

}  // namespace

void WriteClip(JsonStreamWriter& out, const Clip& clip) {
  const ClipKind kind = WrittenKind(clip.kind);
  const ClipExtras& extras = clip.Extras();
  out.BeginObject();
  if (!clip.masks.empty()) out.Member("alphaMaskId", clip.alphaMaskId);
  if (clip.animatedImage.cycleDuration > 0) {
    out.BeginObject("animatedImage");
    out.Member("cycleDuration", clip.animatedImage.cycleDuration);
    out.Member("cycleStart", clip.animatedImage.cycleStart);
    out.Member("pingPong", clip.animatedImage.pingPong);
    out.Member("playCount", static_cast<int64_t>(clip.animatedImage.playCount));
    out.EndObject();
  }
  out.Key("audio");
  WriteAudioLevels(out, clip.audio);
  if (kind == ClipKind::Backdrop) {
    out.BeginObject("backdrop");
    out.Key("params");
    WriteGeneratedParams(out, extras.backdrop.params);
    out.Member("type", EffectTypeKey(extras.backdrop.type));
    out.EndObject();
  }
  if (kind == ClipKind::Blank || kind == ClipKind::Visualization) {
    out.Key("blankColor");
    WriteColor(out, extras.blankColor);
  }
  if (kind == ClipKind::Caption) {
    out.BeginObject("caption");
    out.Member("style", extras.caption.style);
    out.Member("transcriptClip", extras.caption.transcriptClip);
    out.EndObject();
  }
  out.Key("crop");
  WriteCrop(out, clip.crop);
  out.BeginArray("effects");
  for (const Effect& effect : clip.effects) WriteEffect(out, effect);
  out.EndArray();
  out.Member("enabled", clip.enabled);
  out.Member("fadeIn", clip.fadeIn);
  if (clip.fadeInOffset != 0) out.Member("fadeInOffset", clip.fadeInOffset);
  out.Member("fadeOut", clip.fadeOut);
  if (clip.fadeOutBeyond != 0) out.Member("fadeOutBeyond", clip.fadeOutBeyond);
  if (clip.freezeFrame) {
    out.Member("freezeFrame", true);
    out.Member("freezeSourceTick", clip.freezeSourceTick);
  }
  if (kind == ClipKind::Graphic) {
    const GraphicInstance& graphic = extras.graphic;
    out.BeginObject("graphic");
    out.Member("definitionId", graphic.definitionId);
    out.BeginArray("overrides");
    for (const GraphicParameterOverride& override : graphic.overrides) {
      out.BeginObject();
      out.Member("parameterId", override.parameterId);
      out.Key("value");
      WriteGraphicParameterValue(out, override.value);
      out.EndObject();
    }
    out.EndArray();
    out.Member("syncOffset", graphic.syncOffset);
    out.EndObject();
  }
  if (extras.graphicAudioOnTrack) out.Member("graphicAudioOnTrack", true);
  if (!extras.graphicCueId.empty()) out.Member("graphicCueId", extras.graphicCueId);
  if (extras.graphicHostId != 0) out.Member("graphicHostId", extras.graphicHostId);
  out.Member("groupId", clip.groupId);
  out.Member("id", clip.id);
  out.Member("kind", ClipKindKey(kind));
  out.Member("labelColor", static_cast<int64_t>(clip.labelColor));
  out.Member("linkGroupId", clip.linkGroupId);
  if (!clip.masks.empty()) {
    out.BeginArray("masks");
    for (const Mask& mask : clip.masks) WriteMask(out, mask, true);
    out.EndArray();
  }
  out.Key("motion");
  WriteMotion(out, clip.motion);
  out.Member("name", zk::ToUtf8(clip.name));
  if (extras.nestedAudioOnTrack) out.Member("nestedAudioOnTrack", true);
  if (extras.nestedSourceDuration > 0) out.Member("nestedSourceDuration", extras.nestedSourceDuration);
  out.Key("opacity");
  WriteOpacity(out, clip.opacity, clip.blendMode);
  if (kind == ClipKind::Particle) {
    out.BeginObject("particle");
    out.Key("params");
    WriteGeneratedParams(out, extras.particle.params);
    out.EndObject();
  }
  out.Member("showBeats", extras.showBeats);
  out.Member("sourceId", clip.sourceId);
  out.Member("sourceIn", clip.sourceIn);
  out.Member("sourceOut", clip.sourceOut);
  out.BeginObject("speed");
  out.Member("preservePitch", clip.speed.preservePitch);
  out.Key("rate");
  WriteRational(out, clip.speed.rate);
  out.Member("reverse", clip.speed.reverse);
  out.EndObject();
  out.Member("streamIndex", static_cast<int64_t>(clip.streamIndex));
  out.Member("timelineDuration", clip.timelineDuration);
  out.Member("timelineStart", clip.timelineStart);
  if (kind == ClipKind::Title) {
    out.Key("title");
    WriteTitle(out, extras.title);
  }
  if (kind == ClipKind::Transcript) {
    out.Key("transcript");
    WriteTranscript(out, extras.transcript);
  }
  out.EndObject();
}

bool ReadClip(const Json& value, Clip* out, Project& project, ReadBudget& budget, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a clip object.");
    return false;
  }
  Clip clip;
  if (!ReadDocumentId(value["id"], "clip", &clip.id, error)) return false;
  if (clip.id == 0 || !ClipKindFromKey(value["kind"].AsStringRef(), &clip.kind)) {
    Fail(error, "A clip has an invalid id or kind.");
    return false;
  }
  if (!ReadDocumentId(value["sourceId"], "clip source", &clip.sourceId, error)) return false;
  clip.streamIndex = static_cast<int32_t>(value["streamIndex"].AsInt(0));

  // The kind's own record is read into a value of its own and kept only when it holds
  // something, so the kinds that carry nothing extra share no record.
  ClipExtras extras;
  if (clip.kind == ClipKind::Title && !ReadTitle(value["title"], &extras.title, error)) return false;
  if (clip.kind == ClipKind::Transcript) {
    const Json& transcript = value["transcript"];
    if (!transcript.IsNull() && !ReadTranscript(transcript, &extras.transcript, error)) return false;
  }
  if (clip.kind == ClipKind::Graphic) {
    const Json& graphic = value["graphic"];
    if (!graphic.IsObject() || !graphic["overrides"].IsArray()) {
      return Fail(error, "Expected a Graphic instance object.");
    }
    if (!ReadDocumentId(graphic["definitionId"], "Graphic clip", &extras.graphic.definitionId, error)) return false;
    extras.graphic.syncOffset = graphic["syncOffset"].AsInt(0);
    for (const Json& element : graphic["overrides"].AsArray()) {
      if (!element.IsObject()) return Fail(error, "A Graphic parameter override is invalid.");
      GraphicParameterOverride override;
      override.parameterId = element["parameterId"].AsString();
      if (!ReadGraphicParameterValue(element["value"], &override.value, error)) return false;
      extras.graphic.overrides.push_back(std::move(override));
    }
  }
  if (clip.kind == ClipKind::Backdrop) {
    const Json& backdrop = value["backdrop"];
    if (!backdrop.IsObject() || !ReadBackdropType(backdrop["type"].AsStringView(), &extras.backdrop.type)) {
      return Fail(error, "A Backdrop clip has invalid source data.");
    }
    extras.backdrop.params = MakeEffect(extras.backdrop.type, 0).params;
    if (!ReadGeneratedParams(backdrop["params"], extras.backdrop.params, error)) return false;
  }
  if (clip.kind == ClipKind::Particle) {
    const Json& particle = value["particle"];
    if (!particle.IsObject()) return Fail(error, "A Particle clip has invalid source data.");
    extras.particle.params = MakeEffect(EffectType::ParticleSystem, 0).params;
    if (!ReadGeneratedParams(particle["params"], extras.particle.params, error)) return false;
  }
  if (clip.kind == ClipKind::Caption) {
    if (const Json& caption = value["caption"]; caption.IsObject()) {
      extras.caption.transcriptClip = static_cast<uint64_t>(caption["transcriptClip"].AsInt(0));
      extras.caption.style = static_cast<uint64_t>(caption["style"].AsInt(0));
    }
  }
  if (clip.kind == ClipKind::Blank || clip.kind == ClipKind::Visualization) {
    // A colour the reader refuses keeps the default fill rather than failing the clip.
    if (const Json& color = value["blankColor"]; !color.IsNull()) ReadColor(color, &extras.blankColor, nullptr);
  }

  clip.sourceIn = value["sourceIn"].AsInt(0);
  clip.sourceOut = value["sourceOut"].AsInt(0);
  extras.nestedSourceDuration = NonNegative(value["nestedSourceDuration"].AsInt(0));
  clip.timelineStart = value["timelineStart"].AsInt(0);
  clip.timelineDuration = value["timelineDuration"].AsInt(0);

  const Json& speed = value["speed"];
  if (!speed.IsObject() || !ReadRational(speed["rate"], &clip.speed.rate, nullptr)) {
    Fail(error, "A clip has invalid speed data.");
    return false;
  }
  clip.speed.reverse = speed["reverse"].AsBool(false);
  clip.speed.preservePitch = speed["preservePitch"].AsBool(true);

  if (const Json& cycle = value["animatedImage"]; cycle.IsObject()) {
    AnimatedImageCycle& c = clip.animatedImage;
    c.cycleStart = NonNegative(cycle["cycleStart"].AsInt(0));
    c.cycleDuration = NonNegative(cycle["cycleDuration"].AsInt(0));
    if (c.cycleDuration > 0 && c.cycleStart > std::numeric_limits<int64_t>::max() - c.cycleDuration) {
      Fail(error, "An animated image cycle is outside the supported time range.");
      return false;
    }
    c.playCount = static_cast<int32_t>(std::clamp<int64_t>(cycle["playCount"].AsInt(0), 0, 1000));
    c.pingPong = cycle["pingPong"].AsBool(false);
  }

  clip.freezeFrame = value["freezeFrame"].AsBool(false);
  clip.freezeSourceTick = NonNegative(value["freezeSourceTick"].AsInt(0));

  if (!ReadDocumentId(value["linkGroupId"], "clip link group", &clip.linkGroupId, error)) return false;
  if (!ReadDocumentId(value["groupId"], "clip group", &clip.groupId, error)) return false;

  extras.nestedAudioOnTrack = value["nestedAudioOnTrack"].AsBool(false);
  extras.graphicAudioOnTrack = value["graphicAudioOnTrack"].AsBool(false);
  extras.graphicCueId = value["graphicCueId"].AsString();
  extras.graphicHostId = static_cast<uint64_t>(value["graphicHostId"].AsInt(0));
  clip.enabled = value["enabled"].AsBool(true);
  extras.showBeats = value["showBeats"].AsBool(false);
  if (extras != ClipExtras{}) clip.MutableExtras() = std::move(extras);
  clip.name = value["name"].AsWide();
  clip.labelColor = static_cast<int32_t>(value["labelColor"].AsInt(0));

  if (!ReadMotion(value["motion"], &clip.motion, error)) return false;

  const Json& opacity = value["opacity"];
  if (!opacity.IsObject() || !ReadCurve(opacity["opacity"], &clip.opacity, nullptr)) {
    Fail(error, "A clip has invalid opacity data.");
    return false;
  }
  clip.blendMode = BlendModeFromName(opacity["blendMode"].AsWide(L"Normal"));

  const Json& crop = value["crop"];
  if (!crop.IsObject() || !ReadCurve(crop["left"], &clip.crop.left, nullptr) ||
      !ReadCurve(crop["top"], &clip.crop.top, nullptr) || !ReadCurve(crop["right"], &clip.crop.right, nullptr) ||
      !ReadCurve(crop["bottom"], &clip.crop.bottom, nullptr)) {
    Fail(error, "A clip has invalid crop data.");
    return false;
  }

  const Json& audio = value["audio"];
  if (!audio.IsObject() || !ReadCurve(audio["gainDb"], &clip.audio.gainDb, nullptr) ||
      !ReadCurve(audio["pan"], &clip.audio.pan, nullptr)) {
    Fail(error, "A clip has invalid audio data.");
    return false;
  }
  if (!ReadChannelLevels(audio, &clip.audio, error)) return false;

  const Json& effects = value["effects"];
  if (!effects.IsNull() && !effects.IsArray()) {
    Fail(error, "Clip effects must be an array.");
    return false;
  }
  clip.effects.reserve(effects.Size());
  for (const Json& element : effects.AsArray()) {
    Effect effect;
    if (!ReadEffect(element, &effect, error)) return false;
    NoteDocumentId(project, effect.id);
    for (const EffectParam& param : effect.params) {
      if (param.Kind() != EffectParamKind::Reference) continue;
      NoteDocumentId(project, param.reference);
      NoteDocumentId(project, param.referenceScope);
    }
    clip.effects.push_back(std::move(effect));
  }

  const Json& masks = value["masks"];
  if (!masks.IsNull() && !masks.IsArray()) {
    Fail(error, "Clip masks must be an array.");
    return false;
  }
  if (masks.Size() > kMaxClipMasks) {
    Fail(error, "A clip exceeds the 32-mask limit.");
    return false;
  }
  clip.masks.reserve(masks.Size());
  std::unordered_set<uint64_t> maskIds;
  for (const Json& element : masks.AsArray()) {
    Mask mask;
    if (!ReadMask(element, &mask, &budget, error)) return false;
    auto note = [&](uint64_t id, const char* repeated) {
      NoteDocumentId(project, id);
      return maskIds.insert(id).second || Fail(error, repeated);
    };
    if (!note(mask.id, "Mask ids must be unique within a clip.")) return false;
    for (const MaskContour& contour : mask.contours) {
      if (!note(contour.id, "Mask contour ids must be unique within a clip.")) return false;
      for (const MaskPoint& point : contour.points) {
        if (!note(point.id, "Mask point ids must be unique within a clip.")) return false;
      }
    }
    clip.masks.push_back(std::move(mask));
  }
  // A negative id names no mask either.
  clip.alphaMaskId = value["alphaMaskId"].AsUint(0);
  if (value["alphaMaskId"].AsInt(0) < 0 || (clip.alphaMaskId != 0 && clip.FindMask(clip.alphaMaskId) == nullptr)) {
    Fail(error, "The clip's alpha mask is missing.");
    return false;
  }
  for (const Effect& effect : clip.effects) {
    if (effect.maskId != 0 && clip.FindMask(effect.maskId) == nullptr) {
      return Fail(error, "An effect's mask is missing.");
    }
  }

  clip.fadeIn = value["fadeIn"].AsInt(0);
  clip.fadeOut = value["fadeOut"].AsInt(0);
  clip.fadeInOffset = NonNegative(value["fadeInOffset"].AsInt(0));
  clip.fadeOutBeyond = NonNegative(value["fadeOutBeyond"].AsInt(0));

  if (clip.sourceIn < 0 || clip.sourceOut < clip.sourceIn || clip.timelineStart < 0 || clip.timelineDuration < 1 ||
      clip.fadeIn < 0 || clip.fadeOut < 0) {
    Fail(error, "A clip contains an invalid time range.");
    return false;
  }

  NoteDocumentId(project, clip.id);
  if (clip.linkGroupId != 0) NoteDocumentId(project, clip.linkGroupId);
  if (clip.groupId != 0) NoteDocumentId(project, clip.groupId);
  if (out) *out = std::move(clip);
  return true;
}

}  // namespace mt::project
