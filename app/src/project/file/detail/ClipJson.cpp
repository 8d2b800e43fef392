// The clip object: identity and kind, source reference, time mapping, links and flags,
// appearance and sound, fades, and the one record only some kinds carry.

#include <algorithm>
#include <limits>

#include "framework/core/Unicode.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// Records whose file form belongs to a later version of the format. They are refused
// by the reader, never dropped: a project holding one is not opened with a loss.
const char* UnsupportedKindMessage(ClipKind kind) {
  switch (kind) {
    case ClipKind::Title:
      return "Title clips cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
             "version.";
    case ClipKind::Graphic:
      return "Graphic clips cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
             "version.";
    case ClipKind::Backdrop:
      return "Backdrop clips cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
             "version.";
    case ClipKind::Particle:
      return "Particle clips cannot be opened by this version of Vedir Udedez yet; open the project in a newer "
             "version.";
    default:
      return nullptr;
  }
}
constexpr const char* kEffectsUnsupported =
    "Clip effects cannot be opened by this version of Vedir Udedez yet; open the project in a newer version.";
constexpr const char* kMasksUnsupported =
    "Clip masks cannot be opened by this version of Vedir Udedez yet; open the project in a newer version.";

ClipKind WrittenKind(ClipKind kind) {
  const auto value = static_cast<int32_t>(kind);
  return value >= 0 && value <= kLastClipKind ? kind : ClipKind::Vuzer;
}

int64_t NonNegative(int64_t value) {
  return value < 0 ? 0 : value;
}

}  // namespace

bool CanStoreClip(const Clip& clip, std::string* error) {
  if (const char* message = UnsupportedKindMessage(WrittenKind(clip.kind))) {
    Fail(error, message);
    return false;
  }
  if (!clip.effects.empty()) {
    Fail(error, kEffectsUnsupported);
    return false;
  }
  if (!clip.masks.empty()) {
    Fail(error, kMasksUnsupported);
    return false;
  }
  return true;
}

bool CanStoreProject(const Project& project, std::string* error) {
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (!CanStoreClip(*clip, error)) return false;
      }
    }
  }
  return true;
}

Json ClipJson(const Clip& clip) {
  const ClipKind kind = WrittenKind(clip.kind);
  Json o = Json::MakeObject();
  o.Set("id", clip.id);
  o.Set("kind", ClipKindKey(kind));
  o.Set("sourceId", clip.sourceId);
  o.Set("streamIndex", static_cast<int64_t>(clip.streamIndex));

  const ClipExtras& extras = clip.Extras();
  switch (kind) {
    case ClipKind::Transcript:
      o.Set("transcript", TranscriptJson(extras.transcript));
      break;
    case ClipKind::Caption: {
      Json caption = Json::MakeObject();
      caption.Set("transcriptClip", extras.caption.transcriptClip);
      caption.Set("style", extras.caption.style);
      o.Set("caption", std::move(caption));
      break;
    }
    case ClipKind::Blank:
    case ClipKind::Visualization:
      o.Set("blankColor", ColorJson(extras.blankColor));
      break;
    default:
      break;  // title, graphic, backdrop and particle records are not stored yet
  }

  o.Set("sourceIn", clip.sourceIn);
  o.Set("sourceOut", clip.sourceOut);
  if (extras.nestedSourceDuration > 0) o.Set("nestedSourceDuration", extras.nestedSourceDuration);
  o.Set("timelineStart", clip.timelineStart);
  o.Set("timelineDuration", clip.timelineDuration);
  Json speed = Json::MakeObject();
  speed.Set("rate", RationalJson(clip.speed.rate));
  speed.Set("reverse", clip.speed.reverse);
  speed.Set("preservePitch", clip.speed.preservePitch);
  o.Set("speed", std::move(speed));
  if (clip.animatedImage.cycleDuration > 0) {
    Json cycle = Json::MakeObject();
    cycle.Set("cycleStart", clip.animatedImage.cycleStart);
    cycle.Set("cycleDuration", clip.animatedImage.cycleDuration);
    cycle.Set("playCount", static_cast<int64_t>(clip.animatedImage.playCount));
    cycle.Set("pingPong", clip.animatedImage.pingPong);
    o.Set("animatedImage", std::move(cycle));
  }
  if (clip.freezeFrame) {
    o.Set("freezeFrame", true);
    o.Set("freezeSourceTick", clip.freezeSourceTick);
  }

  o.Set("linkGroupId", clip.linkGroupId);
  o.Set("groupId", clip.groupId);
  if (extras.nestedAudioOnTrack) o.Set("nestedAudioOnTrack", true);
  if (extras.graphicAudioOnTrack) o.Set("graphicAudioOnTrack", true);
  if (!extras.graphicCueId.empty()) o.Set("graphicCueId", extras.graphicCueId);
  if (extras.graphicHostId != 0) o.Set("graphicHostId", extras.graphicHostId);
  o.Set("enabled", clip.enabled);
  o.Set("showBeats", extras.showBeats);
  o.Set("name", zk::ToUtf8(clip.name));
  o.Set("labelColor", static_cast<int64_t>(clip.labelColor));

  o.Set("motion", MotionJson(clip.motion));
  o.Set("opacity", OpacityJson(clip.opacity, clip.blendMode));
  o.Set("crop", CropJson(clip.crop));
  o.Set("audio", AudioLevelsJson(clip.audio));
  // Effects and masks are not stored yet. Their ids and types still reach the file,
  // so that the reader refuses the clip with its message instead of the project
  // quietly opening without them.
  Json effects = Json::MakeArray();
  for (const Effect& effect : clip.effects) {
    Json e = Json::MakeObject();
    e.Set("id", effect.id);
    e.Set("type", std::string(EffectTypeKey(effect.type)));
    effects.Push(std::move(e));
  }
  o.Set("effects", std::move(effects));
  if (!clip.masks.empty()) {
    Json masks = Json::MakeArray();
    for (const Mask& mask : clip.masks) {
      Json m = Json::MakeObject();
      m.Set("id", mask.id);
      masks.Push(std::move(m));
    }
    o.Set("masks", std::move(masks));
    o.Set("alphaMaskId", clip.alphaMaskId);
  }
  o.Set("fadeIn", clip.fadeIn);
  o.Set("fadeOut", clip.fadeOut);
  if (clip.fadeInOffset != 0) o.Set("fadeInOffset", clip.fadeInOffset);
  if (clip.fadeOutBeyond != 0) o.Set("fadeOutBeyond", clip.fadeOutBeyond);
  return o;
}

bool ReadClip(const Json& value, Clip* out, Project& project, ReadBudget& /*budget*/, std::string* error) {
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
  if (const char* message = UnsupportedKindMessage(clip.kind)) {
    Fail(error, message);
    return false;
  }
  if (!ReadDocumentId(value["sourceId"], "clip source", &clip.sourceId, error)) return false;
  clip.streamIndex = static_cast<int32_t>(value["streamIndex"].AsInt(0));

  // The kind's own record is read into a value of its own and kept only when it holds
  // something, so the kinds that carry nothing extra share no record.
  ClipExtras extras;
  if (clip.kind == ClipKind::Transcript) {
    const Json& transcript = value["transcript"];
    if (!transcript.IsNull() && !ReadTranscript(transcript, &extras.transcript, error)) return false;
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
  if (effects.Size() > 0) {
    Fail(error, kEffectsUnsupported);
    return false;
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
  if (masks.Size() > 0) {
    Fail(error, kMasksUnsupported);
    return false;
  }
  // Without masks any alpha mask id names a missing mask.
  if (value["alphaMaskId"].AsInt(0) != 0 || value["alphaMaskId"].AsUint(0) != 0) {
    Fail(error, "The clip's alpha mask is missing.");
    return false;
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
