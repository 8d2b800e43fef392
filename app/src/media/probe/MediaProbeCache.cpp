#include "media/probe/MediaProbeCache.h"

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/CacheDirectories.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/FileIdentity.h"
#include "framework/platform/Json.h"
#include "framework/platform/PathUtil.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

namespace mt::media {
namespace {

namespace fs = std::filesystem;
using zk::platform::FileIdentity;
using zk::platform::Json;

constexpr const char* kEntryKind = "zoa-media-probe-cache-entry";
constexpr uint64_t kEntryVersion = 6;

fs::path EntryPath(const fs::path& folder, const FileIdentity& identity) {
  constexpr uint64_t kEntryBasis = 0x14650fb0739d0383;
  uint64_t hash = kEntryBasis;
  const auto device = static_cast<uint64_t>(identity.device);
  for (int i = 0; i < 8; ++i) hash = zk::Fnv1a64Step(hash, (device >> (8 * i)) & 0xFF);
  hash = zk::Fnv1a64(std::wstring_view(identity.fileId), hash);
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.json", static_cast<unsigned long long>(hash));
  return folder / name;
}

Json ColorJson(const project::ColorInfo& color) {
  Json out = Json::MakeObject();
  out.Set("matrix", uint64_t{color.matrix});
  out.Set("range", uint64_t{color.range});
  out.Set("transfer", uint64_t{color.transfer});
  out.Set("primaries", uint64_t{color.primaries});
  out.Set("bitDepth", uint64_t{color.bitDepth});
  return out;
}

project::ColorInfo ReadColor(const Json& json) {
  project::ColorInfo color;
  color.matrix = static_cast<uint8_t>(json["matrix"].AsUint(0) & 0xFF);
  color.range = static_cast<uint8_t>(json["range"].AsUint(0) & 0xFF);
  color.transfer = static_cast<uint8_t>(json["transfer"].AsUint(0) & 0xFF);
  color.primaries = static_cast<uint8_t>(json["primaries"].AsUint(0) & 0xFF);
  color.bitDepth = static_cast<uint8_t>(std::min<uint64_t>(json["bitDepth"].AsUint(8), 255));
  return color;
}

Json EntryJson(const FileIdentity& identity, const MediaProbeResult& result) {
  const project::MediaItem& item = result.item;
  Json out = Json::MakeObject();
  out.Set("kind", kEntryKind);
  out.Set("version", kEntryVersion);
  out.Set("volumeId", static_cast<uint64_t>(identity.device));
  out.Set("fileId", zk::ToUtf8(identity.fileId));
  out.Set("fileSize", static_cast<uint64_t>(identity.size));
  out.Set("lastWrite", identity.modifiedNs);
  out.Set("changeStamp", identity.changedNs);
  out.Set("sourcePath", zk::ToUtf8(zk::PathToWide(item.path)));
  out.Set("identityHigh", item.identityHigh);
  out.Set("identityLow", item.identityLow);
  out.Set("duration", item.duration);
  out.Set("videoDuration", item.videoDuration);
  out.Set("stillImage", item.stillImage);
  out.Set("animatedImage", item.animatedImage);
  out.Set("animatedImageLoopCount", item.animatedImageLoopCount);
  Json families = Json::MakeArray();
  for (const std::wstring& family : item.fontFamilies) families.Push(zk::ToUtf8(family));
  out.Set("fontFamilies", std::move(families));
  out.Set("frameRateNum", item.frameRate.num);
  out.Set("frameRateDen", item.frameRate.den);
  out.Set("width", item.width);
  out.Set("height", item.height);
  out.Set("videoStreams", item.videoStreams);
  out.Set("audioStreams", item.audioStreams);
  out.Set("sampleRate", item.sampleRate);
  out.Set("channelCount", item.channelCount);
  out.Set("codec", zk::ToUtf8(item.codec));
  out.Set("pixelFormat", zk::ToUtf8(item.pixelFormat));
  out.Set("videoBitDepth", item.videoBitDepth);
  out.Set("codecProfile", item.codecProfile);
  out.Set("codecLevel", item.codecLevel);
  out.Set("sourceColor", ColorJson(item.color));
  out.Set("pixelAspectNum", item.pixelAspect.num);
  out.Set("pixelAspectDen", item.pixelAspect.den);
  out.Set("fieldOrder", int64_t{static_cast<uint8_t>(item.fieldOrder)});
  out.Set("alphaMode", int64_t{static_cast<uint8_t>(item.alphaMode)});
  out.Set("rotationDegrees", item.rotationDegrees);
  Json metadata = Json::MakeObject();
  metadata.Set("title", zk::ToUtf8(item.metadata.title));
  metadata.Set("creator", zk::ToUtf8(item.metadata.creator));
  metadata.Set("description", zk::ToUtf8(item.metadata.description));
  metadata.Set("rights", zk::ToUtf8(item.metadata.rights));
  metadata.Set("date", zk::ToUtf8(item.metadata.date));
  metadata.Set("keywords", zk::ToUtf8(item.metadata.keywords));
  out.Set("metadata", std::move(metadata));
  return out;
}

int32_t AsInt32(const Json& json, int32_t fallback) {
  return static_cast<int32_t>(json.AsInt(fallback));
}

// Checks the entry against the file as it is now and, when it is current and
// well formed, fills `out`; false (with `out` untouched) otherwise.
bool ReadEntry(const Json& json, const fs::path& file, const FileIdentity& identity, MediaProbeResult* out) {
  if (!json.IsObject()) return false;
  if (json["kind"].AsStringView() != kEntryKind || !json["kind"].IsString()) return false;
  if (json["version"].AsUint(0) != kEntryVersion) return false;
  if (json["volumeId"].AsUint(0) != static_cast<uint64_t>(identity.device)) return false;
  if (!json["fileId"].IsString() || json["fileId"].AsWide() != identity.fileId) return false;
  if (json["fileSize"].AsUint(0) != static_cast<uint64_t>(identity.size)) return false;
  if (json["lastWrite"].AsInt(0) != identity.modifiedNs) return false;
  // A moved or renamed file keeps everything above but gets a new status-
  // change time; the change time is only compared where the file still is.
  if (json["sourcePath"].AsWide() == zk::PathToWide(file) && json["changeStamp"].AsInt(0) != identity.changedNs) {
    return false;
  }
  if (json["frameRateDen"].AsInt(0) == 0) return false;
  const Json& videoDuration = json["videoDuration"];
  if (!videoDuration.IsInteger() || videoDuration.AsInt(-1) < 0) return false;
  if (!json["stillImage"].IsBool() || !json["animatedImage"].IsBool()) return false;
  const Json& loops = json["animatedImageLoopCount"];
  if (!loops.IsInteger() || (loops.IsUint() && loops.AsUint() > uint64_t{std::numeric_limits<int32_t>::max()}) ||
      (loops.IsInt() && (loops.AsInt() < -1 || loops.AsInt() > std::numeric_limits<int32_t>::max()))) {
    return false;
  }
  if (!json["fontFamilies"].IsArray()) return false;

  MediaProbeResult result;
  project::MediaItem& item = result.item;
  for (const Json& family : json["fontFamilies"].AsArray()) {
    if (!family.IsString() || family.AsStringView().empty()) return false;
    item.fontFamilies.push_back(family.AsWide());
  }
  result.path = file;
  item.path = file;
  item.name = zk::PathToWide(file.filename());
  item.identityHigh = json["identityHigh"].AsUint(0);
  item.identityLow = json["identityLow"].AsUint(0);
  item.fileSize = static_cast<uint64_t>(identity.size);
  item.sourceWriteStamp = identity.modifiedNs;
  item.sourceChangeStamp = identity.changedNs;
  item.duration = json["duration"].AsInt(0);
  item.videoDuration = videoDuration.AsInt(0);
  item.stillImage = json["stillImage"].AsBool();
  item.animatedImage = json["animatedImage"].AsBool();
  item.animatedImageLoopCount = static_cast<int32_t>(loops.AsInt(-1));
  item.frameRate = {json["frameRateNum"].AsInt(0), json["frameRateDen"].AsInt(1)};
  item.width = AsInt32(json["width"], 0);
  item.height = AsInt32(json["height"], 0);
  item.videoStreams = AsInt32(json["videoStreams"], 0);
  item.audioStreams = AsInt32(json["audioStreams"], 0);
  item.sampleRate = AsInt32(json["sampleRate"], 0);
  item.channelCount = AsInt32(json["channelCount"], 0);
  item.codec = json["codec"].AsWide();
  item.pixelFormat = json["pixelFormat"].AsWide();
  item.videoBitDepth = AsInt32(json["videoBitDepth"], 0);
  item.codecProfile = AsInt32(json["codecProfile"], -99);
  item.codecLevel = AsInt32(json["codecLevel"], -99);
  item.color = ReadColor(json["sourceColor"]);
  const int64_t aspectNum = json["pixelAspectNum"].AsInt(0);
  const int64_t aspectDen = json["pixelAspectDen"].AsInt(0);
  if (aspectNum > 0 && aspectDen > 0) item.pixelAspect = {aspectNum, aspectDen};
  item.fieldOrder = static_cast<project::MediaFieldOrder>(static_cast<uint8_t>(json["fieldOrder"].AsInt(1)));
  item.alphaMode = static_cast<project::MediaAlphaMode>(static_cast<uint8_t>(json["alphaMode"].AsInt(1)));
  int64_t rotation = json["rotationDegrees"].AsInt(0) % 360;
  if (rotation < 0) rotation += 360;
  item.rotationDegrees = static_cast<int32_t>(rotation);
  const Json& metadata = json["metadata"];
  item.metadata.title = metadata["title"].AsWide();
  item.metadata.creator = metadata["creator"].AsWide();
  item.metadata.description = metadata["description"].AsWide();
  item.metadata.rights = metadata["rights"].AsWide();
  item.metadata.date = metadata["date"].AsWide();
  item.metadata.keywords = metadata["keywords"].AsWide();
  item.geometryKnown = true;
  item.offline = false;
  *out = std::move(result);
  return true;
}

}  // namespace

MediaProbeCache::MediaProbeCache(std::function<void()> beforeWrite)
    : beforeWrite_(std::move(beforeWrite)),
      maintenance_({.threads = 1, .maxPending = 8, .latestOnly = true, .runPendingOnShutdown = false},
                   [this](MaintenanceJob job, uint64_t) -> std::optional<bool> {
                     std::lock_guard lock(mutex_);
                     if (job.generation == generation_ && generation_ != maintainedGeneration_) {
                       RecountAndTrimLocked();
                       maintainedGeneration_ = generation_;
                     }
                     return std::nullopt;
                   }) {}

MediaProbeCache::~MediaProbeCache() {
  maintenance_.Shutdown();
}

void MediaProbeCache::Configure(const fs::path& cachesFolder, uint64_t budgetBytes) {
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    folder_ = cachesFolder.empty() ? fs::path() : cachesFolder / "probes";
    budget_ = budgetBytes;
    generation = ++generation_;
  }
  maintenance_.Enqueue(MaintenanceJob{generation}, generation);
}

bool MediaProbeCache::Lookup(const fs::path& file, MediaProbeResult* out) {
  if (clearing_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  if (clearing_.load(std::memory_order_acquire) || !out || folder_.empty() || budget_ == 0) {
    ++stats_.misses;
    return false;
  }
  MaintainLocked();
  const FileIdentity identity = zk::platform::ReadFileIdentity(file);
  if (!identity.valid) {
    ++stats_.misses;
    return false;
  }
  const fs::path entry = EntryPath(folder_, identity);
  Json json;
  if (Json::ReadFile(entry, &json, nullptr) && ReadEntry(json, file, identity, out)) {
    std::error_code ec;
    fs::last_write_time(entry, fs::file_time_type::clock::now(), ec);
    ++stats_.hits;
    return true;
  }
  RemoveEntryLocked(entry);
  ++stats_.misses;
  return false;
}

bool MediaProbeCache::Store(const fs::path& file, const MediaProbeResult& result) {
  if (!result.error.empty() || clearing_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  if (clearing_.load(std::memory_order_acquire)) return false;
  if (folder_.empty() || budget_ == 0) return false;
  MaintainLocked();
  const FileIdentity identity = zk::platform::ReadFileIdentity(file);
  if (!identity.valid) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  if (beforeWrite_) beforeWrite_();
  const fs::path entry = EntryPath(folder_, identity);
  const uint64_t replacedSize = fs::file_size(entry, ec);
  const bool replaced = !ec;
  if (!Json::WriteFile(entry, EntryJson(identity, result), 2)) return false;
  // An entry is rebuilt from its media whenever it is lost, so the durable
  // write's backup of an earlier entry is of no use and would only take
  // budget.
  fs::remove(zk::platform::BackupPathFor(entry), ec);
  ++stats_.stores;
  // The totals follow the write; the folder is scanned again only when they
  // pass the budget (the scan also counts files others left there), so an
  // import of many files does not rescan the folder for each one.
  const uint64_t size = fs::file_size(entry, ec);
  if (ec) {
    RecountAndTrimLocked();
    return true;
  }
  stats_.bytes = stats_.bytes - std::min(stats_.bytes, replaced ? replacedSize : 0) + size;
  if (!replaced) ++stats_.entries;
  if (stats_.bytes > budget_) RecountAndTrimLocked();
  return true;
}

bool MediaProbeCache::Clear(const fs::path& cachesFolder) {
  std::lock_guard lock(mutex_);
  const fs::path target = cachesFolder.empty() ? folder_ : cachesFolder / "probes";
  if (target.empty() || folder_.empty()) return false;
  if (zk::platform::NormalizePathLexically(target) != zk::platform::NormalizePathLexically(folder_)) return false;
  std::error_code ec;
  fs::remove_all(folder_, ec);
  if (ec) return false;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  stats_.bytes = 0;
  stats_.entries = 0;
  maintainedGeneration_ = generation_;
  return true;
}

void MediaProbeCache::BeginClear() {
  clearing_.store(true, std::memory_order_seq_cst);
}

void MediaProbeCache::EndClear() {
  clearing_.store(false, std::memory_order_seq_cst);
}

uint64_t MediaProbeCache::ClearOwned(const std::function<bool()>& cancel) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) return 0;
  const uint64_t deleted = zk::platform::ClearCacheDirectory(folder_, L".json", {}, cancel);
  RecountAndTrimLocked();
  maintainedGeneration_ = generation_;
  return deleted;
}

MediaProbeCache::Stats MediaProbeCache::GetStats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

fs::path MediaProbeCache::Folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

void MediaProbeCache::MaintainLocked() {
  if (generation_ == maintainedGeneration_) return;
  RecountAndTrimLocked();
  maintainedGeneration_ = generation_;
}

void MediaProbeCache::RecountAndTrimLocked() {
  stats_.bytes = 0;
  stats_.entries = 0;
  if (folder_.empty()) return;
  std::error_code ec;
  const fs::file_status status = fs::status(folder_, ec);
  if (ec || !fs::exists(status)) {
    fs::create_directories(folder_, ec);
    return;
  }
  if (!fs::is_directory(status)) return;

  struct Entry {
    fs::file_time_type writeTime;
    uint64_t size = 0;
    fs::path path;
  };
  std::vector<Entry> found;
  fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || entryError) continue;
    const uint64_t size = it->file_size(entryError);
    if (entryError) continue;
    const fs::file_time_type writeTime = it->last_write_time(entryError);
    if (entryError) continue;
    found.push_back({writeTime, size, it->path()});
    stats_.bytes += size;
    ++stats_.entries;
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.writeTime < b.writeTime; });
  for (const Entry& entry : found) {
    if (stats_.bytes <= budget_) break;
    if (RemoveEntryLocked(entry.path)) ++stats_.evictions;
  }
}

bool MediaProbeCache::RemoveEntryLocked(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec) || ec) return false;
  const uint64_t size = fs::file_size(path, ec);
  if (ec) return false;
  if (!fs::remove(path, ec) || ec) return false;
  stats_.bytes = stats_.bytes > size ? stats_.bytes - size : 0;
  if (stats_.entries > 0) --stats_.entries;
  return true;
}

}  // namespace mt::media
