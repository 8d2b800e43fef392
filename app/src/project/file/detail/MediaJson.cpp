// The media object of the project document: one imported file, its probed description,
// the user's interpretation, descriptive metadata, optimized copy and analyses.

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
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

// ---- Colour description tokens. The export settings area owns these tables; until it
// provides its writer and reader, the media section keeps the same tokens here.
// Written tokens first (in code order), then the aliases the reader also accepts.
constexpr zk::EnumKey<uint8_t> kMatrixTokens[] = {
    {0, "auto"}, {1, "rgb"},       {2, "bt601"}, {3, "bt709"}, {4, "bt2020"},
    {2, "601"},  {2, "smpte170m"}, {3, "709"},   {4, "2020"},  {4, "bt2020nc"},
};
constexpr zk::EnumKey<uint8_t> kRangeTokens[] = {
    {0, "auto"}, {1, "limited"}, {2, "full"}, {1, "tv"}, {1, "mpeg"}, {2, "pc"}, {2, "jpeg"},
};
constexpr zk::EnumKey<uint8_t> kTransferTokens[] = {
    {0, "auto"}, {1, "srgb"}, {2, "bt1886"}, {3, "gamma22"}, {4, "linear"},    {5, "pq"},
    {6, "hlg"},  {2, "1886"}, {2, "bt709"},  {3, "2.2"},     {5, "smpte2084"}, {6, "arib-std-b67"},
};
constexpr zk::EnumKey<uint8_t> kPrimariesTokens[] = {
    {0, "auto"},      {1, "bt601"}, {2, "bt709"}, {3, "bt2020"}, {4, "dcip3"}, {1, "601"},
    {1, "smpte170m"}, {2, "709"},   {2, "srgb"},  {3, "2020"},   {4, "p3"},    {4, "display-p3"},
};

void WriteColorInfo(Json& object, const std::string& prefix, const ColorInfo& info) {
  object.Set(prefix + "Matrix", zk::KeyOf(kMatrixTokens, info.matrix, "auto"));
  object.Set(prefix + "Range", zk::KeyOf(kRangeTokens, info.range, "auto"));
  object.Set(prefix + "Transfer", zk::KeyOf(kTransferTokens, info.transfer, "auto"));
  object.Set(prefix + "Primaries", zk::KeyOf(kPrimariesTokens, info.primaries, "auto"));
  object.Set(prefix + "BitDepth", static_cast<uint64_t>(info.bitDepth == 0 ? 8 : info.bitDepth));
}

void ReadColorInfo(const Json& object, const std::string& prefix, ColorInfo& info) {
  zk::FromKey(kMatrixTokens, object[prefix + "Matrix"].AsString("auto"), &info.matrix);
  zk::FromKey(kRangeTokens, object[prefix + "Range"].AsString("auto"), &info.range);
  zk::FromKey(kTransferTokens, object[prefix + "Transfer"].AsString("auto"), &info.transfer);
  zk::FromKey(kPrimariesTokens, object[prefix + "Primaries"].AsString("auto"), &info.primaries);
  const uint64_t depth = object[prefix + "BitDepth"].AsUint(info.bitDepth == 0 ? 8 : info.bitDepth);
  info.bitDepth = static_cast<uint8_t>(depth == 0 ? 1 : std::min<uint64_t>(depth, 16));
}

// ---- Analyses ----------------------------------------------------------------------------

Json TrackedTargetJson(const MediaTrackedTarget& target) {
  Json object = Json::MakeObject();
  object.Set("version", static_cast<int64_t>(target.version));
  object.Set("id", static_cast<int64_t>(target.id));
  object.Set("name", zk::ToUtf8(target.name));
  object.Set("streamIndex", static_cast<int64_t>(target.streamIndex));
  object.Set("frameRate", RationalJson(target.frameRate));
  object.Set("rangeStart", target.rangeStart);
  object.Set("frameCount", target.frameCount);
  object.Set("seedTime", target.seedTime);
  object.Set("seedX", target.seedX);
  object.Set("seedY", target.seedY);
  object.Set("seedWidth", target.seedWidth);
  object.Set("seedHeight", target.seedHeight);
  object.Set("analyzedWidth", static_cast<int64_t>(target.analyzedWidth));
  object.Set("analyzedHeight", static_cast<int64_t>(target.analyzedHeight));
  object.Set("identityHigh", static_cast<int64_t>(target.identityHigh));
  object.Set("identityLow", static_cast<int64_t>(target.identityLow));
  object.Set("samples", EncodeTrackedTargetSamples(*target.samples));
  return object;
}

Json StabilizationJson(const MediaStabilization& result) {
  Json object = Json::MakeObject();
  object.Set("version", static_cast<int64_t>(result.version));
  object.Set("model", StabilizationModelSlug(result.model));
  object.Set("streamIndex", static_cast<int64_t>(result.streamIndex));
  object.Set("frameRate", RationalJson(result.frameRate));
  object.Set("frameCount", result.frameCount);
  object.Set("analyzedWidth", static_cast<int64_t>(result.analyzedWidth));
  object.Set("analyzedHeight", static_cast<int64_t>(result.analyzedHeight));
  object.Set("identityHigh", static_cast<int64_t>(result.identityHigh));
  object.Set("identityLow", static_cast<int64_t>(result.identityLow));
  object.Set("samples", EncodeStabilizationSamples(*result.samples));
  return object;
}

bool HasSamples(const MediaTrackedTarget& target) {
  return target.samples && !target.samples->empty();
}

int32_t Int32(const Json& value, int64_t fallback) {
  return static_cast<int32_t>(value.AsInt(fallback));
}

}  // namespace

Json MediaJson(const MediaItem& item, const fs::path& projectFile) {
  Json o = Json::MakeObject();
  o.Set("id", item.id);
  if (!item.bundledSoundId.empty()) o.Set("bundledSoundId", item.bundledSoundId);
  o.Set("path", PathText(item.path));
  const std::wstring fileName = item.fileName.empty() ? LastComponent(item.path) : item.fileName;
  if (!fileName.empty()) o.Set("fileName", zk::ToUtf8(fileName));
  o.Set("name", zk::ToUtf8(item.name));
  const fs::path relative = item.relativePath.empty() ? RelativeMediaPath(item.path, projectFile) : item.relativePath;
  if (!relative.empty()) o.Set("relativePath", PathText(relative));
  o.Set("identityHigh", item.identityHigh);
  o.Set("identityLow", item.identityLow);
  o.Set("fileSize", item.fileSize);
  o.Set("sourceWriteStamp", item.sourceWriteStamp);
  o.Set("sourceChangeStamp", item.sourceChangeStamp);
  if (item.extracted) {
    Json edit = Json::MakeObject();
    edit.Set("extracted", true);
    edit.Set("originMediaId", item.originMediaId);
    edit.Set("originClipId", item.originClipId);
    edit.Set("originSourceIn", item.originSourceIn);
    edit.Set("originSourceOut", item.originSourceOut);
    edit.Set("extractStart", item.extractStart);
    edit.Set("handleTicks", item.handleTicks);
    edit.Set("originStreamIndex", static_cast<int64_t>(item.originStreamIndex));
    o.Set("audioEdit", std::move(edit));
  }

  o.Set("duration", item.duration);
  o.Set("videoDuration", item.videoDuration);
  o.Set("frameRate", RationalJson(item.frameRate));
  o.Set("width", static_cast<int64_t>(item.width));
  o.Set("height", static_cast<int64_t>(item.height));
  o.Set("videoStreams", static_cast<int64_t>(item.videoStreams));
  o.Set("audioStreams", static_cast<int64_t>(item.audioStreams));
  o.Set("sampleRate", static_cast<int64_t>(item.sampleRate));
  o.Set("channelCount", static_cast<int64_t>(item.channelCount));
  o.Set("codec", zk::ToUtf8(item.codec));
  o.Set("pixelFormat", zk::ToUtf8(item.pixelFormat));
  o.Set("videoBitDepth", static_cast<int64_t>(item.videoBitDepth));
  if (item.codecProfile != -99) o.Set("codecProfile", static_cast<int64_t>(item.codecProfile));
  if (item.codecLevel != -99) o.Set("codecLevel", static_cast<int64_t>(item.codecLevel));
  o.Set("stillImage", item.stillImage);
  if (item.animatedImage) {
    o.Set("animatedImage", true);
    o.Set("animatedImageLoopCount", static_cast<int64_t>(item.animatedImageLoopCount));
  }
  if (!item.fontFamilies.empty()) {
    Json families = Json::MakeArray();
    for (const std::wstring& family : item.fontFamilies) families.Push(zk::ToUtf8(family));
    o.Set("fontFamilies", std::move(families));
  }

  WriteColorInfo(o, "color", item.color);
  o.Set("colorBitDepth", static_cast<int64_t>(item.color.bitDepth));
  WriteColorInfo(o, "colorOverride", item.colorOverride);
  o.Set("pixelAspect", RationalJson(item.pixelAspect));
  o.Set("fieldOrder", zk::KeyOf(kFieldOrders, item.fieldOrder, "source"));
  o.Set("alphaMode", zk::KeyOf(kAlphaModes, item.alphaMode, "source"));
  o.Set("rotationDegrees", static_cast<int64_t>(item.rotationDegrees));
  Json interpretation = Json::MakeObject();
  interpretation.Set("frameRate", RationalJson(item.interpretation.frameRate));
  interpretation.Set("pixelAspect", RationalJson(item.interpretation.pixelAspect));
  interpretation.Set("fieldOrder", zk::KeyOf(kFieldOrders, item.interpretation.fieldOrder, "source"));
  interpretation.Set("alpha", zk::KeyOf(kAlphaModes, item.interpretation.alpha, "source"));
  interpretation.Set("rotation", zk::KeyOf(kRotations, item.interpretation.rotation, "source"));
  interpretation.Set("audioChannels", zk::KeyOf(kAudioChannels, item.interpretation.audioChannels, "source"));
  interpretation.Set("audioStreamIndex", static_cast<int64_t>(item.interpretation.audioStreamIndex));
  o.Set("interpretation", std::move(interpretation));

  Json metadata = Json::MakeObject();
  metadata.Set("title", zk::ToUtf8(item.metadata.title));
  metadata.Set("creator", zk::ToUtf8(item.metadata.creator));
  metadata.Set("description", zk::ToUtf8(item.metadata.description));
  metadata.Set("rights", zk::ToUtf8(item.metadata.rights));
  metadata.Set("date", zk::ToUtf8(item.metadata.date));
  metadata.Set("keywords", zk::ToUtf8(item.metadata.keywords));
  o.Set("metadata", std::move(metadata));
  o.Set("offline", item.offline);
  o.Set("softwareDecodeOnly", item.softwareDecodeOnly);
  o.Set("labelColor", static_cast<int64_t>(item.labelColor));
  o.Set("posterFrame", item.posterFrame);
  o.Set("optimizedPath", PathText(item.optimizedPath));
  o.Set("optimizedState", zk::KeyOf(kOptimizedStates, item.optimizedState, "notRequested"));
  o.Set("optimizedWidth", static_cast<int64_t>(item.optimizedWidth));
  o.Set("optimizedHeight", static_cast<int64_t>(item.optimizedHeight));
  o.Set("optimizedCodec", zk::ToUtf8(item.optimizedCodec));
  o.Set("optimizedError", zk::ToUtf8(item.optimizedError));

  if (item.beats.present) {
    Json beats = Json::MakeObject();
    beats.Set("bpm", item.beats.bpm);
    beats.Set("confidence", item.beats.confidence);
    beats.Set("streamIndex", static_cast<int64_t>(item.beats.streamIndex));
    Json ticks = Json::MakeArray();
    for (int64_t tick : item.beats.ticks) ticks.Push(tick);
    beats.Set("ticks", std::move(ticks));
    o.Set("beats", std::move(beats));
  }
  if (std::any_of(item.trackedTargets.begin(), item.trackedTargets.end(), HasSamples)) {
    Json targets = Json::MakeArray();
    for (const MediaTrackedTarget& target : item.trackedTargets) {
      if (HasSamples(target)) targets.Push(TrackedTargetJson(target));
    }
    o.Set("trackedTargets", std::move(targets));
  }
  if (item.stabilization && item.stabilization->samples && !item.stabilization->samples->empty()) {
    o.Set("stabilization", StabilizationJson(*item.stabilization));
  }
  if (item.sceneColors.present) {
    Json scene = Json::MakeObject();
    scene.Set("streamIndex", static_cast<int64_t>(item.sceneColors.streamIndex));
    scene.Set("sampleInterval", item.sceneColors.sampleInterval);
    Json runs = Json::MakeArray();
    for (const SceneColorRun& run : item.sceneColors.runs) {
      Json entry = Json::MakeArray();
      entry.Push(static_cast<int64_t>(run.red));
      entry.Push(static_cast<int64_t>(run.green));
      entry.Push(static_cast<int64_t>(run.blue));
      entry.Push(run.duration);
      runs.Push(std::move(entry));
    }
    scene.Set("runs", std::move(runs));
    o.Set("sceneColors", std::move(scene));
  }
  return o;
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
