// The media object of the project document: one imported file, its probed description,
// the user's interpretation, descriptive metadata, optimized copy and analyses.

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/exporting/ColorInfoJson.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
  return zk::ToUtf8(zk::PathToWide(path));
}
fs::path PathFromWide(const std::wstring& text) {
  return zk::PathFromWide(text);
}
std::wstring LastComponent(const fs::path& path) {
  return zk::PathToWide(path.filename());
}

constexpr zk::EnumKey<MediaFieldOrder> kFieldOrders[] = {
    {MediaFieldOrder::Source, "source"},
    {MediaFieldOrder::Progressive, "progressive"},
    {MediaFieldOrder::UpperFirst, "upperFirst"},
    {MediaFieldOrder::LowerFirst, "lowerFirst"},
};
constexpr zk::EnumKey<MediaAlphaMode> kAlphaModes[] = {
    {MediaAlphaMode::Source, "source"},
    {MediaAlphaMode::Straight, "straight"},
    {MediaAlphaMode::Premultiplied, "premultiplied"},
    {MediaAlphaMode::Ignore, "ignore"},
};
constexpr zk::EnumKey<MediaRotation> kRotations[] = {
    {MediaRotation::Source, "source"},
    {MediaRotation::None, "none"},
    {MediaRotation::Clockwise90, "clockwise90"},
    {MediaRotation::Clockwise180, "clockwise180"},
    {MediaRotation::Clockwise270, "clockwise270"},
};
constexpr zk::EnumKey<MediaAudioChannels> kAudioChannels[] = {
    {MediaAudioChannels::Source, "source"}, {MediaAudioChannels::Mono, "mono"},
    {MediaAudioChannels::Stereo, "stereo"}, {MediaAudioChannels::Left, "left"},
    {MediaAudioChannels::Right, "right"},
};
constexpr zk::EnumKey<OptimizedMediaState> kOptimizedStates[] = {
    {OptimizedMediaState::NotRequested, "notRequested"},
    {OptimizedMediaState::Queued, "queued"},
    {OptimizedMediaState::Ready, "ready"},
    {OptimizedMediaState::Failed, "failed"},
};

// A colour description is stored as five members named by a prefix ("color",
// "colorOverride") and a suffix. The members of both descriptions interleave in key
// order, so each is written by the member it belongs to.
const char* MatrixToken(const ColorInfo& info) {
  return ColorMatrixToken(static_cast<ColorMatrix>(info.matrix));
}
const char* RangeToken(const ColorInfo& info) {
  return ColorRangeToken(static_cast<ColorRange>(info.range));
}
const char* TransferToken(const ColorInfo& info) {
  return ColorTransferToken(static_cast<ColorTransfer>(info.transfer));
}
const char* PrimariesToken(const ColorInfo& info) {
  return ColorPrimariesToken(static_cast<ColorPrimaries>(info.primaries));
}
uint64_t StoredBitDepth(const ColorInfo& info) {
  return StoredColorBitDepth(info);
}

// ---- Analyses ----------------------------------------------------------------------------

void WriteTrackedTarget(JsonStreamWriter& out, const MediaTrackedTarget& target) {
  out.BeginObject();
  out.Member("analyzedHeight", static_cast<int64_t>(target.analyzedHeight));
  out.Member("analyzedWidth", static_cast<int64_t>(target.analyzedWidth));
  out.Member("frameCount", target.frameCount);
  out.Key("frameRate");
  WriteRational(out, target.frameRate);
  out.Member("id", static_cast<int64_t>(target.id));
  out.Member("identityHigh", static_cast<int64_t>(target.identityHigh));
  out.Member("identityLow", static_cast<int64_t>(target.identityLow));
  out.Member("name", zk::ToUtf8(target.name));
  out.Member("rangeStart", target.rangeStart);
  out.Member("samples", EncodeTrackedTargetSamples(*target.samples));
  out.Member("seedHeight", target.seedHeight);
  out.Member("seedTime", target.seedTime);
  out.Member("seedWidth", target.seedWidth);
  out.Member("seedX", target.seedX);
  out.Member("seedY", target.seedY);
  out.Member("streamIndex", static_cast<int64_t>(target.streamIndex));
  out.Member("version", static_cast<int64_t>(target.version));
  out.EndObject();
}

void WriteStabilization(JsonStreamWriter& out, const MediaStabilization& result) {
  out.BeginObject();
  out.Member("analyzedHeight", static_cast<int64_t>(result.analyzedHeight));
  out.Member("analyzedWidth", static_cast<int64_t>(result.analyzedWidth));
  out.Member("frameCount", result.frameCount);
  out.Key("frameRate");
  WriteRational(out, result.frameRate);
  out.Member("identityHigh", static_cast<int64_t>(result.identityHigh));
  out.Member("identityLow", static_cast<int64_t>(result.identityLow));
  out.Member("model", StabilizationModelSlug(result.model));
  out.Member("samples", EncodeStabilizationSamples(*result.samples));
  out.Member("streamIndex", static_cast<int64_t>(result.streamIndex));
  out.Member("version", static_cast<int64_t>(result.version));
  out.EndObject();
}

bool HasSamples(const MediaTrackedTarget& target) {
  return target.samples && !target.samples->empty();
}

int32_t Int32(const Json& value, int64_t fallback) {
  return static_cast<int32_t>(value.AsInt(fallback));
}

}  // namespace

void WriteMedia(JsonStreamWriter& out, const MediaItem& item, const fs::path& projectFile) {
  const std::wstring fileName = item.fileName.empty() ? LastComponent(item.path) : item.fileName;
  const fs::path relative = item.relativePath.empty() ? RelativeMediaPath(item.path, projectFile) : item.relativePath;
  const bool stabilized = item.stabilization && item.stabilization->samples && !item.stabilization->samples->empty();
  out.BeginObject();
  out.Member("alphaMode", zk::KeyOf(kAlphaModes, item.alphaMode, "source"));
  if (item.animatedImage) {
    out.Member("animatedImage", true);
    out.Member("animatedImageLoopCount", static_cast<int64_t>(item.animatedImageLoopCount));
  }
  if (item.extracted) {
    out.BeginObject("audioEdit");
    out.Member("extractStart", item.extractStart);
    out.Member("extracted", true);
    out.Member("handleTicks", item.handleTicks);
    out.Member("originClipId", item.originClipId);
    out.Member("originMediaId", item.originMediaId);
    out.Member("originSourceIn", item.originSourceIn);
    out.Member("originSourceOut", item.originSourceOut);
    out.Member("originStreamIndex", static_cast<int64_t>(item.originStreamIndex));
    out.EndObject();
  }
  out.Member("audioStreams", static_cast<int64_t>(item.audioStreams));
  if (item.beats.present) {
    out.BeginObject("beats");
    out.Member("bpm", item.beats.bpm);
    out.Member("confidence", item.beats.confidence);
    out.Member("streamIndex", static_cast<int64_t>(item.beats.streamIndex));
    out.BeginArray("ticks");
    for (int64_t tick : item.beats.ticks) out.Value(tick);
    out.EndArray();
    out.EndObject();
  }
  if (!item.bundledSoundId.empty()) out.Member("bundledSoundId", item.bundledSoundId);
  out.Member("channelCount", static_cast<int64_t>(item.channelCount));
  out.Member("codec", zk::ToUtf8(item.codec));
  if (item.codecLevel != -99) out.Member("codecLevel", static_cast<int64_t>(item.codecLevel));
  if (item.codecProfile != -99) out.Member("codecProfile", static_cast<int64_t>(item.codecProfile));
  // The source description's bit depth is stored as it is (0 included); the
  // override's as StoredBitDepth.
  out.Member("colorBitDepth", static_cast<int64_t>(item.color.bitDepth));
  out.Member("colorMatrix", MatrixToken(item.color));
  out.Member("colorOverrideBitDepth", StoredBitDepth(item.colorOverride));
  out.Member("colorOverrideMatrix", MatrixToken(item.colorOverride));
  out.Member("colorOverridePrimaries", PrimariesToken(item.colorOverride));
  out.Member("colorOverrideRange", RangeToken(item.colorOverride));
  out.Member("colorOverrideTransfer", TransferToken(item.colorOverride));
  out.Member("colorPrimaries", PrimariesToken(item.color));
  out.Member("colorRange", RangeToken(item.color));
  out.Member("colorTransfer", TransferToken(item.color));
  out.Member("duration", item.duration);
  out.Member("fieldOrder", zk::KeyOf(kFieldOrders, item.fieldOrder, "source"));
  if (!fileName.empty()) out.Member("fileName", zk::ToUtf8(fileName));
  out.Member("fileSize", item.fileSize);
  if (!item.fontFamilies.empty()) {
    out.BeginArray("fontFamilies");
    for (const std::wstring& family : item.fontFamilies) out.Value(zk::ToUtf8(family));
    out.EndArray();
  }
  out.Key("frameRate");
  WriteRational(out, item.frameRate);
  out.Member("height", static_cast<int64_t>(item.height));
  out.Member("id", item.id);
  out.Member("identityHigh", item.identityHigh);
  out.Member("identityLow", item.identityLow);
  out.BeginObject("interpretation");
  out.Member("alpha", zk::KeyOf(kAlphaModes, item.interpretation.alpha, "source"));
  out.Member("audioChannels", zk::KeyOf(kAudioChannels, item.interpretation.audioChannels, "source"));
  out.Member("audioStreamIndex", static_cast<int64_t>(item.interpretation.audioStreamIndex));
  out.Member("fieldOrder", zk::KeyOf(kFieldOrders, item.interpretation.fieldOrder, "source"));
  out.Key("frameRate");
  WriteRational(out, item.interpretation.frameRate);
  out.Key("pixelAspect");
  WriteRational(out, item.interpretation.pixelAspect);
  out.Member("rotation", zk::KeyOf(kRotations, item.interpretation.rotation, "source"));
  out.EndObject();
  out.Member("labelColor", static_cast<int64_t>(item.labelColor));
  out.BeginObject("metadata");
  out.Member("creator", zk::ToUtf8(item.metadata.creator));
  out.Member("date", zk::ToUtf8(item.metadata.date));
  out.Member("description", zk::ToUtf8(item.metadata.description));
  out.Member("keywords", zk::ToUtf8(item.metadata.keywords));
  out.Member("rights", zk::ToUtf8(item.metadata.rights));
  out.Member("title", zk::ToUtf8(item.metadata.title));
  out.EndObject();
  out.Member("name", zk::ToUtf8(item.name));
  out.Member("offline", item.offline);
  out.Member("optimizedCodec", zk::ToUtf8(item.optimizedCodec));
  out.Member("optimizedError", zk::ToUtf8(item.optimizedError));
  out.Member("optimizedHeight", static_cast<int64_t>(item.optimizedHeight));
  out.Member("optimizedPath", PathText(item.optimizedPath));
  out.Member("optimizedState", zk::KeyOf(kOptimizedStates, item.optimizedState, "notRequested"));
  out.Member("optimizedWidth", static_cast<int64_t>(item.optimizedWidth));
  out.Member("path", PathText(item.path));
  out.Key("pixelAspect");
  WriteRational(out, item.pixelAspect);
  out.Member("pixelFormat", zk::ToUtf8(item.pixelFormat));
  out.Member("posterFrame", item.posterFrame);
  if (!relative.empty()) out.Member("relativePath", PathText(relative));
  out.Member("rotationDegrees", static_cast<int64_t>(item.rotationDegrees));
  out.Member("sampleRate", static_cast<int64_t>(item.sampleRate));
  if (item.sceneColors.present) {
    out.BeginObject("sceneColors");
    out.BeginArray("runs");
    for (const SceneColorRun& run : item.sceneColors.runs) {
      out.BeginArray();
      out.Value(static_cast<int64_t>(run.red));
      out.Value(static_cast<int64_t>(run.green));
      out.Value(static_cast<int64_t>(run.blue));
      out.Value(run.duration);
      out.EndArray();
    }
    out.EndArray();
    out.Member("sampleInterval", item.sceneColors.sampleInterval);
    out.Member("streamIndex", static_cast<int64_t>(item.sceneColors.streamIndex));
    out.EndObject();
  }
  out.Member("softwareDecodeOnly", item.softwareDecodeOnly);
  out.Member("sourceChangeStamp", item.sourceChangeStamp);
  out.Member("sourceWriteStamp", item.sourceWriteStamp);
  if (stabilized) {
    out.Key("stabilization");
    WriteStabilization(out, *item.stabilization);
  }
  out.Member("stillImage", item.stillImage);
  if (std::any_of(item.trackedTargets.begin(), item.trackedTargets.end(), HasSamples)) {
    out.BeginArray("trackedTargets");
    for (const MediaTrackedTarget& target : item.trackedTargets) {
      if (HasSamples(target)) WriteTrackedTarget(out, target);
    }
    out.EndArray();
  }
  out.Member("videoBitDepth", static_cast<int64_t>(item.videoBitDepth));
  out.Member("videoDuration", item.videoDuration);
  out.Member("videoStreams", static_cast<int64_t>(item.videoStreams));
  out.Member("width", static_cast<int64_t>(item.width));
  out.EndObject();
}

bool ReadMedia(const Json& value, MediaItem* out, Project& project, ReadBudget& budget, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a media object.");
    return false;
  }
  MediaItem item;
  if (!ReadDocumentId(value["id"], "media item", &item.id, error)) return false;
  if (item.id == 0) {
    Fail(error, "A media item has an invalid id.");
    return false;
  }

  item.path = PathFromWide(value["path"].AsWide());
  item.bundledSoundId = value["bundledSoundId"].AsString();
  item.fileName = value["fileName"].AsWide();
  item.relativePath = PathFromWide(value["relativePath"].AsWide());
  if (item.fileName.empty() && !item.path.empty()) item.fileName = LastComponent(item.path);
  item.name = value["name"].AsWide(item.fileName);

  item.identityHigh = value["identityHigh"].AsUint(0);
  item.identityLow = value["identityLow"].AsUint(0);
  item.fileSize = value["fileSize"].AsUint(0);
  item.sourceWriteStamp = value["sourceWriteStamp"].AsInt(0);
  item.sourceChangeStamp = value["sourceChangeStamp"].AsInt(0);
  if (const Json& edit = value["audioEdit"]; edit.IsObject()) {
    item.extracted = edit["extracted"].AsBool(false);
    item.originMediaId = static_cast<uint64_t>(edit["originMediaId"].AsInt(0));
    item.originClipId = static_cast<uint64_t>(edit["originClipId"].AsInt(0));
    item.originSourceIn = edit["originSourceIn"].AsInt(0);
    item.originSourceOut = edit["originSourceOut"].AsInt(0);
    item.extractStart = edit["extractStart"].AsInt(0);
    item.handleTicks = edit["handleTicks"].AsInt(0);
    item.originStreamIndex = Int32(edit["originStreamIndex"], 0);
  }

  item.duration = value["duration"].AsInt(0);
  item.videoDuration = value["videoDuration"].AsInt(0);
  if (!ReadRational(value["frameRate"], &item.frameRate, error)) return false;

  item.width = Int32(value["width"], 0);
  item.height = Int32(value["height"], 0);
  item.videoStreams = Int32(value["videoStreams"], 0);
  item.audioStreams = Int32(value["audioStreams"], 0);
  item.sampleRate = Int32(value["sampleRate"], 0);
  item.channelCount = Int32(value["channelCount"], 0);
  item.codec = value["codec"].AsWide();
  item.pixelFormat = value["pixelFormat"].AsWide();
  item.videoBitDepth = Int32(value["videoBitDepth"], 0);
  item.codecProfile = value.Has("codecProfile") ? Int32(value["codecProfile"], -99) : -99;
  item.codecLevel = value.Has("codecLevel") ? Int32(value["codecLevel"], -99) : -99;

  if (value.Has("stillImage")) {
    item.stillImage = value["stillImage"].AsBool(false);
  } else {
    std::string extension = zk::ToUtf8(zk::PathToWide(item.path.extension()));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    static constexpr std::array<std::string_view, 7> kStillExtensions = {".png",  ".jpg", ".jpeg", ".tif",
                                                                         ".tiff", ".exr", ".bmp"};
    item.stillImage = std::find(kStillExtensions.begin(), kStillExtensions.end(), extension) != kStillExtensions.end();
  }
  item.animatedImage = value["animatedImage"].AsBool(false);
  item.animatedImageLoopCount =
      static_cast<int32_t>(std::clamp<int64_t>(value["animatedImageLoopCount"].AsInt(-1), -1, 65535));
  if (item.animatedImage) item.stillImage = false;

  if (const Json& families = value["fontFamilies"]; families.IsArray()) {
    for (const Json& family : families.AsArray()) {
      std::wstring text = family.AsWide();
      if (!text.empty()) item.fontFamilies.push_back(std::move(text));
    }
  }

  if (item.stillImage && item.duration <= 0) {
    if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = zk::Rational{25, 1};
    item.duration = zk::FrameToTicks(1, item.frameRate);  // one frame
  }

  ReadColorInfo(value, "color", item.color);
  ReadColorInfo(value, "colorOverride", item.colorOverride);

  item.geometryKnown = value.Has("pixelAspect");
  if (item.geometryKnown) {
    zk::Rational aspect{0, 1};
    if (ReadRational(value["pixelAspect"], &aspect, nullptr)) item.pixelAspect = aspect;
  }
  if (item.pixelAspect.den == 0 || item.pixelAspect.num < 1) item.pixelAspect = zk::Rational{1, 1};

  item.fieldOrder =
      zk::FromKeyOr(kFieldOrders, value["fieldOrder"].AsString("progressive"), MediaFieldOrder::Progressive);
  item.alphaMode = zk::FromKeyOr(kAlphaModes, value["alphaMode"].AsString("straight"), MediaAlphaMode::Straight);
  const int64_t rotation = value["rotationDegrees"].AsInt(0) % 360;
  item.rotationDegrees = static_cast<int32_t>(rotation < 0 ? rotation + 360 : rotation);

  if (const Json& in = value["interpretation"]; in.IsObject()) {
    MediaInterpretation& interpretation = item.interpretation;
    if (in.Has("frameRate")) {
      zk::Rational rate{0, 1};
      if (ReadRational(in["frameRate"], &rate, nullptr)) interpretation.frameRate = rate;
    }
    if (in.Has("pixelAspect")) {
      zk::Rational aspect{0, 1};
      if (ReadRational(in["pixelAspect"], &aspect, nullptr)) interpretation.pixelAspect = aspect;
    }
    interpretation.fieldOrder =
        zk::FromKeyOr(kFieldOrders, in["fieldOrder"].AsString("source"), MediaFieldOrder::Source);
    interpretation.alpha = zk::FromKeyOr(kAlphaModes, in["alpha"].AsString("source"), MediaAlphaMode::Source);
    interpretation.rotation = zk::FromKeyOr(kRotations, in["rotation"].AsString("source"), MediaRotation::Source);
    interpretation.audioChannels =
        zk::FromKeyOr(kAudioChannels, in["audioChannels"].AsString("source"), MediaAudioChannels::Source);
    interpretation.audioStreamIndex = in.Has("audioStreamIndex") ? Int32(in["audioStreamIndex"], -1) : -1;
  }

  const Json& metadata = value["metadata"];
  item.metadata.title = metadata["title"].AsWide();
  item.metadata.creator = metadata["creator"].AsWide();
  item.metadata.description = metadata["description"].AsWide();
  item.metadata.rights = metadata["rights"].AsWide();
  item.metadata.date = metadata["date"].AsWide();
  item.metadata.keywords = metadata["keywords"].AsWide();
  const int64_t bitDepth = value["colorBitDepth"].AsInt(0);
  item.color.bitDepth = static_cast<uint8_t>(bitDepth >= 1 && bitDepth <= 255 ? bitDepth : 8);
  item.softwareDecodeOnly = value["softwareDecodeOnly"].AsBool(false);
  item.labelColor = Int32(value["labelColor"], 0);
  item.posterFrame = value.Has("posterFrame") ? value["posterFrame"].AsInt(0) : kMediaPosterFrameUnset;

  item.optimizedPath = PathFromWide(value["optimizedPath"].AsWide());
  {
    const std::string state = value["optimizedState"].AsString("notRequested");
    if (!zk::FromKey(kOptimizedStates, state, &item.optimizedState)) {
      Fail(error, "A media item has an invalid optimized media state.");
      return false;
    }
  }
  item.optimizedWidth = Int32(value["optimizedWidth"], 0);
  item.optimizedHeight = Int32(value["optimizedHeight"], 0);
  item.optimizedCodec = value["optimizedCodec"].AsWide();
  item.optimizedError = value["optimizedError"].AsWide();

  if (const Json& beats = value["beats"]; beats.IsObject()) {
    item.beats.present = true;
    item.beats.bpm = beats["bpm"].AsDouble(0.0);
    item.beats.confidence = beats["confidence"].AsDouble(0.0);
    item.beats.streamIndex = Int32(beats["streamIndex"], 0);
    for (const Json& tick : beats["ticks"].AsArray()) {
      const int64_t t = tick.AsInt(0);
      if (t < 0) continue;
      if (!item.beats.ticks.empty() && t <= item.beats.ticks.back()) continue;
      item.beats.ticks.push_back(t);
    }
  }

  if (const Json& legacy = value["stabilize"]; legacy.IsObject()) {
    MediaStabilize& stabilize = item.stabilize;
    stabilize.present = true;
    stabilize.streamIndex = Int32(legacy["streamIndex"], 0);
    const auto& ticks = legacy["ticks"].AsArray();
    const auto& xs = legacy["x"].AsArray();
    const auto& ys = legacy["y"].AsArray();
    const size_t n = std::min({ticks.size(), xs.size(), ys.size()});
    for (size_t i = 0; i < n; ++i) {
      const int64_t t = ticks[i].AsInt(0);
      if (!stabilize.ticks.empty() && t <= stabilize.ticks.back()) continue;
      stabilize.ticks.push_back(t);
      stabilize.x.push_back(static_cast<float>(xs[i].AsDouble(0.0)));
      stabilize.y.push_back(static_cast<float>(ys[i].AsDouble(0.0)));
    }
  }

  if (const Json& targets = value["trackedTargets"]; targets.IsArray()) {
    for (const Json& t : targets.AsArray()) {
      if (!t.IsObject()) continue;
      MediaTrackedTarget target;
      target.version = Int32(t["version"], 1);
      target.id = static_cast<uint64_t>(t["id"].AsInt(0));
      target.name = t["name"].AsWide();
      target.streamIndex = Int32(t["streamIndex"], 0);
      zk::Rational rate{0, 1};
      if (ReadRational(t["frameRate"], &rate, nullptr)) target.frameRate = rate;
      target.rangeStart = t["rangeStart"].AsInt(0);
      target.frameCount = t["frameCount"].AsInt(0);
      target.seedTime = t["seedTime"].AsInt(0);
      target.seedX = t["seedX"].AsDouble(0.0);
      target.seedY = t["seedY"].AsDouble(0.0);
      target.seedWidth = t["seedWidth"].AsDouble(0.0);
      target.seedHeight = t["seedHeight"].AsDouble(0.0);
      target.analyzedWidth = Int32(t["analyzedWidth"], 0);
      target.analyzedHeight = Int32(t["analyzedHeight"], 0);
      target.identityHigh = static_cast<uint64_t>(t["identityHigh"].AsInt(0));
      target.identityLow = static_cast<uint64_t>(t["identityLow"].AsInt(0));
      std::vector<TrackedTargetSample> samples;
      const bool decoded = DecodeTrackedTargetSamples(t["samples"].AsStringRef(), samples, &budget);
      if (budget.exceeded) {
        Fail(error, ReadBudget::Message());
        return false;
      }
      if (!decoded || samples.empty()) continue;
      const auto count = static_cast<int64_t>(samples.size());
      if (target.frameCount > count) target.frameCount = count;
      if (target.frameCount < 1) continue;
      target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(std::move(samples));
      item.trackedTargets.push_back(std::move(target));
    }
  }

  if (const Json& s = value["stabilization"]; s.IsObject()) {
    MediaStabilization result;
    result.version = Int32(s["version"], 1);
    const bool knownModel = StabilizationModelFromSlug(s["model"].AsString("similarity"), &result.model);
    result.streamIndex = Int32(s["streamIndex"], 0);
    zk::Rational rate{0, 1};
    if (ReadRational(s["frameRate"], &rate, nullptr)) result.frameRate = rate;
    result.frameCount = s["frameCount"].AsInt(0);
    result.analyzedWidth = Int32(s["analyzedWidth"], 0);
    result.analyzedHeight = Int32(s["analyzedHeight"], 0);
    result.identityHigh = static_cast<uint64_t>(s["identityHigh"].AsInt(0));
    result.identityLow = static_cast<uint64_t>(s["identityLow"].AsInt(0));
    std::vector<StabilizationSample> samples;
    bool decoded = false;
    if (knownModel) {
      decoded = DecodeStabilizationSamples(s["samples"].AsStringRef(), samples, &budget);
      if (budget.exceeded) {
        Fail(error, ReadBudget::Message());
        return false;
      }
    }
    if (knownModel && decoded && !samples.empty()) {
      const auto count = static_cast<int64_t>(samples.size());
      if (result.frameCount > count) result.frameCount = count;
      if (result.frameCount >= 1) {
        result.samples = std::make_shared<const std::vector<StabilizationSample>>(std::move(samples));
        item.stabilization = std::move(result);
        item.stabilizationState = StabilizationState::Ready;
      }
    } else {
      item.stabilizationState = StabilizationState::Failed;
      item.stabilizationMessage = knownModel
                                      ? L"Its stabilization data could not be read. Analyzing it again on the timeline."
                                      : L"Stabilized by a newer Vedir Udedez. Analyzing it again on the timeline.";
    }
  } else if (item.stabilize.present) {
    if (auto converted = MediaStabilizationFromLegacy(item, item.stabilize)) {
      item.stabilization = std::move(converted);
      item.stabilizationState = StabilizationState::Ready;
    }
  }
  item.stabilize = MediaStabilize{};

  if (const Json& scene = value["sceneColors"]; scene.IsObject()) {
    item.sceneColors.present = true;
    item.sceneColors.streamIndex = Int32(scene["streamIndex"], 0);
    item.sceneColors.sampleInterval = scene["sampleInterval"].AsInt(0);
    for (const Json& run : scene["runs"].AsArray()) {
      if (!run.IsArray() || run.Size() < 4) continue;
      SceneColorRun entry;
      entry.red = static_cast<uint8_t>(std::clamp<int64_t>(run[0].AsInt(0), 0, 255));
      entry.green = static_cast<uint8_t>(std::clamp<int64_t>(run[1].AsInt(0), 0, 255));
      entry.blue = static_cast<uint8_t>(std::clamp<int64_t>(run[2].AsInt(0), 0, 255));
      entry.duration = run[3].AsInt(0);
      if (entry.duration < 1) continue;
      item.sceneColors.runs.push_back(entry);
    }
  }

  const fs::path& projectFile = project.Path();
  const fs::path located = LocateProjectMedia(item, projectFile);
  if (!located.empty()) {
    item.path = located;
    item.offline = false;
    item.offlineReason = MediaOfflineReason::None;
    if (item.fileName.empty()) item.fileName = LastComponent(located);
    fs::path relative = RelativeMediaPath(located, projectFile);
    if (!relative.empty()) item.relativePath = std::move(relative);
  } else {
    std::error_code ec;
    const bool regular = !item.path.empty() && fs::is_regular_file(item.path, ec) && !ec;
    item.offline = !regular;
    item.offlineReason = regular ? MediaOfflineReason::None : MediaOfflineReason::Missing;
  }

  if (item.optimizedState == OptimizedMediaState::Ready) {
    std::error_code ec;
    if (item.optimizedPath.empty() || !fs::exists(item.optimizedPath, ec) || ec) {
      item.optimizedState = OptimizedMediaState::Queued;
    }
  }

  if (item.duration < 0 || item.width < 0 || item.height < 0 || item.videoStreams < 0 || item.audioStreams < 0 ||
      item.sampleRate < 0 || item.channelCount < 0 || item.videoBitDepth < 0 || item.optimizedWidth < 0 ||
      item.optimizedHeight < 0) {
    Fail(error, "A media item contains invalid metadata.");
    return false;
  }

  NoteDocumentId(project, item.id);
  if (out) *out = std::move(item);
  return true;
}

}  // namespace mt::project
