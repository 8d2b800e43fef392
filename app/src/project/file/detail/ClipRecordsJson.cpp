// The records a clip object carries for its picture transform, compositing, sound
// levels and transcript: "motion" (with "uv"), "opacity", "crop", "audio" and
// "transcript".

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// In every table the first row is the default: a value outside the table writes its key.
constexpr zk::EnumKey<ScaleMode> kScaleModeKeys[] = {
    {ScaleMode::None, "none"},
    {ScaleMode::Stretch, "stretch"},
    {ScaleMode::AspectFit, "aspectFit"},
    {ScaleMode::AspectFill, "aspectFill"},
};
constexpr zk::EnumKey<ScaleFilter> kScaleFilterKeys[] = {
    {ScaleFilter::Auto, "auto"}, {ScaleFilter::Smooth, "smooth"}, {ScaleFilter::Sharp, "sharp"}};
constexpr zk::EnumKey<SpatialInterpolation> kSpatialKeys[] = {
    {SpatialInterpolation::Linear, "linear"},
    {SpatialInterpolation::Bezier, "bezier"},
    {SpatialInterpolation::AutoBezier, "autoBezier"},
    {SpatialInterpolation::ContinuousBezier, "continuousBezier"},
};
constexpr zk::EnumKey<UvWrap> kWrapKeys[] = {{UvWrap::Repeat, "repeat"},
                                             {UvWrap::Mirror, "mirror"},
                                             {UvWrap::Edge, "edge"},
                                             {UvWrap::Transparent, "transparent"}};
constexpr zk::EnumKey<TranscriptOrigin> kOriginKeys[] = {
    {TranscriptOrigin::Manual, "manual"},   {TranscriptOrigin::Imported, "imported"},
    {TranscriptOrigin::OsApple, "osApple"}, {TranscriptOrigin::OsWindows, "osWindows"},
    {TranscriptOrigin::Whisper, "whisper"},
};
// Cue style presets and alignments are numbers in the model; 0 inherits.
constexpr zk::EnumKey<int> kPresetKeys[] = {{0, "inherit"},  {1, "broadcast"},  {2, "openCaption"},
                                            {3, "newsroom"}, {4, "boldSocial"}, {5, "minimal"}};
constexpr zk::EnumKey<int> kAlignKeys[] = {{0, "inherit"}, {1, "left"}, {2, "center"}, {3, "right"}};

bool IsConstant(const zk::Curve& curve, double value) {
  return curve.keys.empty() && curve.constant == value;
}

bool ReadCurveKey(const Json& object, const char* key, zk::Curve* out, std::string* error) {
  return ReadCurve(object[key], out, error);
}

}  // namespace

// ---- Motion ----------------------------------------------------------------------------

ScaleMode ScaleModeFromName(std::string_view name) noexcept {
  return zk::FromKeyOr(kScaleModeKeys, name, ScaleMode::None);
}

ScaleFilter ScaleFilterFromName(std::string_view name) noexcept {
  return zk::FromKeyOr(kScaleFilterKeys, name, ScaleFilter::Auto);
}

bool IsDefaultUvTransform(const UvTransform& uv) {
  return !uv.enabled && uv.wrap == UvWrap::Repeat && IsConstant(uv.offsetU, 0.0) && IsConstant(uv.offsetV, 0.0) &&
         IsConstant(uv.velocityU, 0.0) && IsConstant(uv.velocityV, 0.0) && IsConstant(uv.tileU, 1.0) &&
         IsConstant(uv.tileV, 1.0) && IsConstant(uv.rotation, 0.0);
}

void WriteUvTransform(JsonStreamWriter& out, const UvTransform& uv) {
  out.BeginObject();
  out.Member("enabled", uv.enabled);
  out.Key("offsetU");
  WriteCurve(out, uv.offsetU);
  out.Key("offsetV");
  WriteCurve(out, uv.offsetV);
  out.Key("rotation");
  WriteCurve(out, uv.rotation);
  out.Key("tileU");
  WriteCurve(out, uv.tileU);
  out.Key("tileV");
  WriteCurve(out, uv.tileV);
  out.Key("velocityU");
  WriteCurve(out, uv.velocityU);
  out.Key("velocityV");
  WriteCurve(out, uv.velocityV);
  out.Member("wrap", zk::KeyOf(kWrapKeys, uv.wrap, kWrapKeys[0].key));
  out.EndObject();
}

bool ReadUvTransform(const Json& value, UvTransform* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a UV transform object.");
    return false;
  }
  UvTransform uv;
  uv.enabled = value["enabled"].AsBool(false);
  uv.wrap = zk::FromKeyOr(kWrapKeys, value["wrap"].AsStringRef(), UvWrap::Repeat);
  const std::array<std::pair<const char*, zk::Curve*>, 7> curves = {{{"offsetU", &uv.offsetU},
                                                                     {"offsetV", &uv.offsetV},
                                                                     {"velocityU", &uv.velocityU},
                                                                     {"velocityV", &uv.velocityV},
                                                                     {"tileU", &uv.tileU},
                                                                     {"tileV", &uv.tileV},
                                                                     {"rotation", &uv.rotation}}};
  for (const auto& [key, curve] : curves) {
    if (value.Has(key) && !ReadCurve(value[key], curve, error)) return false;
  }
  if (out) *out = std::move(uv);
  return true;
}

void WriteMotion(JsonStreamWriter& out, const Motion& motion) {
  out.BeginObject();
  out.Key("anchorX");
  WriteCurve(out, motion.anchorX);
  out.Key("anchorY");
  WriteCurve(out, motion.anchorY);
  if (motion.background.a > 0.0f) {
    out.Key("background");
    WriteColor(out, motion.background);
  }
  if (!motion.positionSpatial.empty()) {
    out.BeginArray("positionSpatial");
    for (const SpatialPositionKey& key : motion.positionSpatial) {
      out.BeginObject();
      out.Member("inTangentX", key.inTangentX);
      out.Member("inTangentY", key.inTangentY);
      out.Member("interpolation", zk::KeyOf(kSpatialKeys, key.interpolation, kSpatialKeys[0].key));
      out.Member("outTangentX", key.outTangentX);
      out.Member("outTangentY", key.outTangentY);
      out.Member("time", key.time);
      out.EndObject();
    }
    out.EndArray();
  }
  if (motion.positionSpatialAspect != 1.0) out.Member("positionSpatialAspect", motion.positionSpatialAspect);
  out.Key("positionX");
  WriteCurve(out, motion.positionX);
  out.Key("positionY");
  WriteCurve(out, motion.positionY);
  out.Key("rotation");
  WriteCurve(out, motion.rotation);
  out.Key("scale");
  WriteCurve(out, motion.scale);
  // Values outside the tables write their fallback key, which is the omitted default.
  const char* scaleFilter = zk::KeyOf(kScaleFilterKeys, motion.scaleFilter, kScaleFilterKeys[0].key);
  if (scaleFilter != kScaleFilterKeys[0].key) out.Member("scaleFilter", scaleFilter);
  const char* scaleMode = zk::KeyOf(kScaleModeKeys, motion.scaleMode, kScaleModeKeys[0].key);
  if (scaleMode != kScaleModeKeys[0].key) out.Member("scaleMode", scaleMode);
  out.Key("scaleWidth");
  WriteCurve(out, motion.scaleWidth);
  out.Member("uniformScale", motion.uniformScale);
  if (!IsDefaultUvTransform(motion.uv)) {
    out.Key("uv");
    WriteUvTransform(out, motion.uv);
  }
  out.EndObject();
}

bool ReadMotion(const Json& value, Motion* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a motion object.");
    return false;
  }
  Motion motion;
  motion.positionSpatialAspect = value["positionSpatialAspect"].AsDouble(1.0);
  if (!(motion.positionSpatialAspect > 0.0) || !std::isfinite(motion.positionSpatialAspect)) {
    Fail(error, "Motion spatial coordinate aspect must be positive and finite.");
    return false;
  }
  if (!ReadCurveKey(value, "positionX", &motion.positionX, error) ||
      !ReadCurveKey(value, "positionY", &motion.positionY, error) ||
      !ReadCurveKey(value, "scale", &motion.scale, error) ||
      !ReadCurveKey(value, "scaleWidth", &motion.scaleWidth, error) ||
      !ReadCurveKey(value, "rotation", &motion.rotation, error) ||
      !ReadCurveKey(value, "anchorX", &motion.anchorX, error) ||
      !ReadCurveKey(value, "anchorY", &motion.anchorY, error)) {
    return false;
  }
  if (value.Has("positionSpatial")) {
    const Json& keys = value["positionSpatial"];
    if (!keys.IsArray()) {
      Fail(error, "Motion positionSpatial must be an array.");
      return false;
    }
    for (const Json& element : keys.AsArray()) {
      if (!element.IsObject()) {
        Fail(error, "A spatial Position key is not an object.");
        return false;
      }
      SpatialPositionKey key;
      key.time = element["time"].AsInt(0);
      const Json& interpolation = element["interpolation"];
      if (!zk::FromKey(kSpatialKeys,
                       interpolation.IsString() ? interpolation.AsStringRef() : std::string_view("linear"),
                       &key.interpolation)) {
        Fail(error, "A spatial Position key has an unknown interpolation.");
        return false;
      }
      key.outTangentX = element["outTangentX"].AsDouble(0.0);
      key.outTangentY = element["outTangentY"].AsDouble(0.0);
      key.inTangentX = element["inTangentX"].AsDouble(0.0);
      key.inTangentY = element["inTangentY"].AsDouble(0.0);
      if (!std::isfinite(key.outTangentX) || !std::isfinite(key.outTangentY) || !std::isfinite(key.inTangentX) ||
          !std::isfinite(key.inTangentY)) {
        Fail(error, "A spatial Position tangent is not finite.");
        return false;
      }
      if (!motion.positionSpatial.empty() && key.time <= motion.positionSpatial.back().time) {
        Fail(error, "Spatial Position keys must have unique increasing times.");
        return false;
      }
      motion.positionSpatial.push_back(key);
    }
  }
  motion.uniformScale = value["uniformScale"].AsBool(true);
  motion.scaleMode = ScaleModeFromName(value["scaleMode"].AsStringRef());
  motion.scaleFilter = ScaleFilterFromName(value["scaleFilter"].AsStringRef());
  if (value.Has("background")) ReadColor(value["background"], &motion.background, nullptr);
  if (value.Has("uv") && !ReadUvTransform(value["uv"], &motion.uv, error)) return false;
  if (out) *out = std::move(motion);
  return true;
}

// ---- Opacity, crop and audio ---------------------------------------------------------------

void WriteOpacity(JsonStreamWriter& out, const zk::Curve& opacity, BlendMode blendMode) {
  out.BeginObject();
  out.Member("blendMode", zk::ToUtf8(BlendModeName(blendMode)));
  out.Key("opacity");
  WriteCurve(out, opacity);
  out.EndObject();
}

void WriteCrop(JsonStreamWriter& out, const Crop& crop) {
  out.BeginObject();
  out.Key("bottom");
  WriteCurve(out, crop.bottom);
  out.Key("left");
  WriteCurve(out, crop.left);
  out.Key("right");
  WriteCurve(out, crop.right);
  out.Key("top");
  WriteCurve(out, crop.top);
  out.EndObject();
}

void WriteAudioLevels(JsonStreamWriter& out, const AudioLevels& audio) {
  out.BeginObject();
  if (!audio.channelLevels.empty()) {
    out.BeginArray("channelLevels");
    for (double level : audio.channelLevels) out.Value(level);
    out.EndArray();
  }
  out.Key("gainDb");
  WriteCurve(out, audio.gainDb);
  out.Key("pan");
  WriteCurve(out, audio.pan);
  out.EndObject();
}

bool SetChannelLevel(AudioLevels& audio, size_t channel, double level) {
  if (channel >= kMaxChannelLevels || !std::isfinite(level)) return false;
  level = std::clamp(level, 0.0, 1.0);
  std::vector<double>& levels = audio.channelLevels;
  if (channel >= levels.size()) {
    if (level == 1.0) return false;
    levels.resize(channel + 1, 1.0);
  }
  if (levels[channel] == level) return false;
  levels[channel] = level;
  while (!levels.empty() && levels.back() == 1.0) levels.pop_back();
  return true;
}

bool ReadChannelLevels(const Json& audioValue, AudioLevels* out, std::string* error) {
  AudioLevels audio = out ? *out : AudioLevels{};
  audio.channelLevels.clear();
  const Json& levels = audioValue["channelLevels"];
  if (!levels.IsNull()) {
    if (!levels.IsArray() || levels.Size() > kMaxChannelLevels) {
      Fail(error, "Audio channel levels must be an array of no more than 64 values.");
      return false;
    }
    for (size_t i = 0; i < levels.Size(); ++i) {
      const Json& level = levels[i];
      const double v = level.AsDouble(-1.0);
      if (!level.IsNumber() || !std::isfinite(v) || v < 0.0 || v > 1.0) {
        Fail(error, "An audio channel level is outside 0 to 1.");
        return false;
      }
      SetChannelLevel(audio, i, v);
    }
  } else {
    if (audioValue["muteLeft"].AsBool(false)) SetChannelLevel(audio, 0, 0.0);
    if (audioValue["muteRight"].AsBool(false)) SetChannelLevel(audio, 1, 0.0);
  }
  if (out) *out = std::move(audio);
  return true;
}

// ---- Transcript ------------------------------------------------------------------------

void WriteTranscript(JsonStreamWriter& out, const Transcript& transcript) {
  const auto isStored = [](const TranscriptCueStyleOverride& cue) {
    const bool hasPreset = cue.preset && *cue.preset != 0;
    const bool hasAlign = cue.align && *cue.align != 0;
    return hasPreset || cue.bold || cue.italic || hasAlign;
  };
  out.BeginObject();
  if (!transcript.breakTicks.empty()) {
    out.BeginArray("breakTicks");
    for (int64_t tick : transcript.breakTicks) out.Value(tick);
    out.EndArray();
  }
  if (std::any_of(transcript.cueStyleOverrides.begin(), transcript.cueStyleOverrides.end(), isStored)) {
    out.BeginArray("cueStyleOverrides");
    for (const TranscriptCueStyleOverride& cue : transcript.cueStyleOverrides) {
      if (!isStored(cue)) continue;
      out.BeginObject();
      if (cue.align && *cue.align != 0) out.Member("align", zk::KeyOf(kAlignKeys, *cue.align, kAlignKeys[0].key));
      if (cue.bold) out.Member("bold", *cue.bold);
      if (cue.italic) out.Member("italic", *cue.italic);
      if (cue.preset && *cue.preset != 0) {
        out.Member("preset", zk::KeyOf(kPresetKeys, *cue.preset, kPresetKeys[0].key));
      }
      out.Member("sourceStart", cue.sourceStart);
      out.EndObject();
    }
    out.EndArray();
  }
  if (!transcript.locale.empty()) out.Member("locale", zk::ToUtf8(transcript.locale));
  // No origin (0) is not written; an unknown value is written as typed in by hand.
  if (transcript.origin != TranscriptOrigin::None) {
    out.Member("origin", zk::KeyOf(kOriginKeys, transcript.origin, "manual"));
  }
  if (transcript.userEdited) out.Member("userEdited", true);
  out.BeginArray("words");
  for (const TranscriptWord& word : transcript.words) {
    out.BeginObject();
    if (word.confidence != 1.0f) out.Member("confidence", static_cast<double>(word.confidence));
    out.Member("sourceEnd", word.sourceEnd);
    out.Member("sourceStart", word.sourceStart);
    out.Member("text", zk::ToUtf8(word.text));
    if (word.timeInterpolated) out.Member("timeInterpolated", true);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

bool ReadTranscript(const Json& value, Transcript* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a transcript object.");
    return false;
  }
  Transcript transcript;
  transcript.locale = value["locale"].AsWide();
  const std::string& origin = value["origin"].AsStringRef();
  if (!origin.empty() && !zk::FromKey(kOriginKeys, origin, &transcript.origin)) {
    Fail(error, "A transcript has an invalid origin.");
    return false;
  }
  transcript.userEdited = value["userEdited"].AsBool(false);

  const Json& words = value["words"];
  if (!words.IsNull() && !words.IsArray()) {
    Fail(error, "Transcript words must be an array.");
    return false;
  }
  for (const Json& element : words.AsArray()) {
    if (!element.IsObject()) {
      Fail(error, "A transcript word must be an object.");
      return false;
    }
    TranscriptWord word;
    word.sourceStart = element["sourceStart"].AsInt(0);
    word.sourceEnd = element["sourceEnd"].AsInt(0);
    word.text = element["text"].AsWide();
    word.confidence = static_cast<float>(element["confidence"].AsDouble(1.0));
    word.timeInterpolated = element["timeInterpolated"].AsBool(false);
    transcript.words.push_back(std::move(word));
  }

  const Json& breaks = value["breakTicks"];
  if (!breaks.IsNull() && !breaks.IsArray()) {
    Fail(error, "Transcript break ticks must be an array.");
    return false;
  }
  for (const Json& tick : breaks.AsArray()) transcript.breakTicks.push_back(tick.AsInt(0));

  const Json& overrides = value["cueStyleOverrides"];
  if (!overrides.IsNull() && !overrides.IsArray()) {
    Fail(error, "Transcript cue style overrides must be an array.");
    return false;
  }
  for (const Json& element : overrides.AsArray()) {
    if (!element.IsObject()) {
      Fail(error, "A transcript cue style override must be an object.");
      return false;
    }
    TranscriptCueStyleOverride cue;
    cue.sourceStart = element["sourceStart"].AsInt(0);
    const std::string& preset = element["preset"].AsStringRef();
    int presetIndex = 0;
    if (!preset.empty() && !zk::FromKey(kPresetKeys, preset, &presetIndex)) {
      Fail(error, "A transcript cue style has an invalid preset.");
      return false;
    }
    if (presetIndex > 0) cue.preset = presetIndex;
    if (!element["bold"].IsNull()) cue.bold = element["bold"].AsBool(false);
    if (!element["italic"].IsNull()) cue.italic = element["italic"].AsBool(false);
    const std::string& align = element["align"].AsStringRef();
    int alignIndex = 0;
    if (!align.empty() && !zk::FromKey(kAlignKeys, align, &alignIndex)) {
      Fail(error, "A transcript cue style has an invalid alignment.");
      return false;
    }
    if (alignIndex > 0) cue.align = alignIndex;
    if (cue.preset || cue.bold || cue.italic || cue.align) transcript.cueStyleOverrides.push_back(cue);
  }
  std::stable_sort(transcript.cueStyleOverrides.begin(), transcript.cueStyleOverrides.end(),
                   [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                     return a.sourceStart < b.sourceStart;
                   });

  // Words keep their order; times are only raised so that they never run backwards.
  std::vector<TranscriptWord>& list = transcript.words;
  if (!list.empty()) {
    if (list[0].sourceEnd < list[0].sourceStart) list[0].sourceEnd = list[0].sourceStart;
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].sourceStart < list[i - 1].sourceEnd) list[i].sourceStart = list[i - 1].sourceEnd;
      if (list[i].sourceEnd < list[i].sourceStart) list[i].sourceEnd = list[i].sourceStart;
    }
  }
  if (out) *out = std::move(transcript);
  return true;
}

}  // namespace mt::project
