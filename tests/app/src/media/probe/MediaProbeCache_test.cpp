#include "media/probe/MediaProbeCache.h"

#include "framework/core/AppInfo.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/FileIdentity.h"
#include "framework/platform/Json.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using mt::media::MediaProbeCache;
using mt::media::MediaProbeResult;
using zk::platform::Json;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The facts a probe would have found; the cache keeps whatever it is given.
MediaProbeResult Probed(const fs::path& path) {
  MediaProbeResult r;
  r.path = path;
  auto& item = r.item;
  item.path = path;
  item.name = path.filename().wstring();
  item.identityHigh = 7;
  item.identityLow = 0x1234;
  item.fileSize = fs::file_size(path);
  item.duration = 254016000000;
  item.videoDuration = 254016000000;
  item.frameRate = {30000, 1001};
  item.width = 1920;
  item.height = 1080;
  item.videoStreams = 1;
  item.audioStreams = 2;
  item.sampleRate = 48000;
  item.channelCount = 2;
  item.codec = L"h264";
  item.pixelFormat = L"yuv420p10le";
  item.videoBitDepth = 10;
  item.codecProfile = 100;
  item.codecLevel = 41;
  item.animatedImageLoopCount = -1;
  item.pixelAspect = {4, 3};
  item.fieldOrder = mt::project::MediaFieldOrder::UpperFirst;
  item.alphaMode = mt::project::MediaAlphaMode::Ignore;
  item.rotationDegrees = 90;
  item.color = {3, 1, 2, 2, 10};
  item.metadata = {L"Harbour", L"Ana", L"Boats at dawn", L"CC BY", L"2026-03-01", L"sea, sun & sand"};
  item.geometryKnown = true;
  item.offline = false;
  return r;
}

class MediaProbeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(media_);
    WriteText(file_, "sixteen bytes!!\n");
    cache_.Configure(caches_, 1 << 20);
  }

  // The one entry file in the probe folder (empty when there is none).
  fs::path OnlyEntry() const {
    fs::path found;
    for (const auto& e : fs::directory_iterator(caches_ / "probes")) {
      EXPECT_TRUE(found.empty()) << "more than one entry";
      found = e.path();
    }
    return found;
  }

  void EditEntry(const std::function<void(Json&)>& edit) {
    const fs::path entry = OnlyEntry();
    ASSERT_FALSE(entry.empty());
    Json json;
    ASSERT_TRUE(Json::ReadFile(entry, &json, nullptr));
    edit(json);
    WriteText(entry, json.Write(2));
  }

  zk::test::TempDir dir_{"vu-probe-cache"};
  fs::path caches_ = dir_.path() / "caches";
  fs::path media_ = dir_.path() / "media";
  fs::path file_ = media_ / "clip.mov";
  MediaProbeCache cache_;
};

TEST_F(MediaProbeCacheTest, StoredResultComesBackWithTheCurrentPath) {
  const MediaProbeResult stored = Probed(file_);
  ASSERT_TRUE(cache_.Store(file_, stored));
  MediaProbeResult out;
  ASSERT_TRUE(cache_.Lookup(file_, &out));
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.path, file_);
  mt::project::MediaItem expected = stored.item;
  const auto identity = zk::platform::ReadFileIdentity(file_);
  expected.sourceWriteStamp = identity.modifiedNs;
  expected.sourceChangeStamp = identity.changedNs;
  EXPECT_EQ(out.item, expected);

  // Moved and renamed on the same volume: still found, under its new name.
  const fs::path moved = dir_.path() / "elsewhere" / "renamed.mov";
  fs::create_directories(moved.parent_path());
  fs::rename(file_, moved);
  MediaProbeResult afterMove;
  ASSERT_TRUE(cache_.Lookup(moved, &afterMove));
  EXPECT_EQ(afterMove.path, moved);
  EXPECT_EQ(afterMove.item.path, moved);
  EXPECT_EQ(afterMove.item.name, L"renamed.mov");
  EXPECT_EQ(afterMove.item.codec, L"h264");
  EXPECT_EQ(cache_.GetStats().hits, 2u);
}

TEST_F(MediaProbeCacheTest, EntryNameAndKeysOnDisk) {
  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  const fs::path entry = OnlyEntry();
  EXPECT_EQ(entry.parent_path(), caches_ / "probes");
  EXPECT_EQ(entry.extension(), ".json");
  EXPECT_EQ(entry.stem().string().size(), 16u);
  EXPECT_EQ(entry.stem().string().find_first_not_of("0123456789abcdef"), std::string::npos);
  Json json;
  ASSERT_TRUE(Json::ReadFile(entry, &json, nullptr));
  const auto identity = zk::platform::ReadFileIdentity(file_);
  EXPECT_EQ(json["kind"].AsString(), "zoa-media-probe-cache-entry");
  EXPECT_EQ(json["version"].AsUint(), 6u);
  EXPECT_EQ(json["volumeId"].AsUint(), static_cast<uint64_t>(identity.device));
  EXPECT_EQ(json["fileId"].AsWide(), identity.fileId);
  EXPECT_EQ(json["lastWrite"].AsInt(), identity.modifiedNs);
  EXPECT_EQ(json["sourcePath"].AsString(), file_.string());
  EXPECT_EQ(json["frameRateDen"].AsInt(), 1001);
  EXPECT_EQ(json["sourceColor"]["bitDepth"].AsUint(), 10u);
  EXPECT_EQ(json["metadata"]["keywords"].AsString(), "sea, sun & sand");
  // The key depends on the identity only.
  mt::media::MediaProbeCache other;
  other.Configure(dir_.path() / "other", 1 << 20);
  ASSERT_TRUE(other.Store(file_, Probed(file_)));
  EXPECT_TRUE(fs::exists(dir_.path() / "other" / "probes" / entry.filename()));
}

TEST_F(MediaProbeCacheTest, ChangedFilesMissAndLoseTheirEntry) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {
      {"touched", [](const fs::path& f) { fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5)); }},
      {"resized", [](const fs::path& f) { WriteText(f, "a different length"); }},
      {"permissions changed in place",
       [](const fs::path& f) {
         // Only the status-change time moves; wait until the clock shows it.
         const auto before = zk::platform::ReadFileIdentity(f).changedNs;
         for (int i = 0; i < 200 && zk::platform::ReadFileIdentity(f).changedNs == before; ++i) {
           ::chmod(f.c_str(), i % 2 ? 0644 : 0600);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file_, "sixteen bytes!!\n");
    ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
    ASSERT_FALSE(OnlyEntry().empty());
    c.change(file_);
    MediaProbeResult out;
    out.error = "untouched";
    EXPECT_FALSE(cache_.Lookup(file_, &out));
    EXPECT_EQ(out.error, "untouched") << "a miss leaves the result alone";
    EXPECT_TRUE(OnlyEntry().empty()) << "the stale entry is deleted";
  }
}

TEST_F(MediaProbeCacheTest, MalformedEntriesMissAndAreDeleted) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
  };
  const Case cases[] = {
      {"version 5", [](Json& j) { j.Set("version", uint64_t{5}); }},
      {"another kind", [](Json& j) { j.Set("kind", "zoa-media-probe-cache"); }},
      {"zero frame rate denominator", [](Json& j) { j.Set("frameRateDen", int64_t{0}); }},
      {"loop count -2", [](Json& j) { j.Set("animatedImageLoopCount", int64_t{-2}); }},
      {"loop count 2^31", [](Json& j) { j.Set("animatedImageLoopCount", int64_t{2147483648}); }},
      {"an empty font family", [](Json& j) { j.Set("fontFamilies", Json(Json::ArrayType{Json("")})); }},
      {"font families not a list", [](Json& j) { j.Set("fontFamilies", "Inter"); }},
      {"still image not a boolean", [](Json& j) { j.Set("stillImage", int64_t{1}); }},
      {"negative video duration", [](Json& j) { j.Set("videoDuration", int64_t{-1}); }},
      {"video duration as text", [](Json& j) { j.Set("videoDuration", "10"); }},
      {"another file id", [](Json& j) { j.Set("fileId", "ffff"); }},
      {"not an object", [](Json& j) { j = Json(Json::ArrayType{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
    EditEntry(c.edit);
    MediaProbeResult out;
    EXPECT_FALSE(cache_.Lookup(file_, &out));
    EXPECT_TRUE(OnlyEntry().empty());
  }
  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  WriteText(OnlyEntry(), "{ not json");
  MediaProbeResult out;
  EXPECT_FALSE(cache_.Lookup(file_, &out));
  EXPECT_TRUE(OnlyEntry().empty()) << "an unparsable entry is deleted";
}

TEST_F(MediaProbeCacheTest, LenientFieldsReadWithTheirDefaults) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    std::function<bool(const mt::project::MediaItem&)> holds;
  };
  const Case cases[] = {
      {"no colour",
       [](Json& j) {
         Json without = Json::MakeObject();
         for (const auto& [key, value] : j.AsObject()) {
           if (key != "sourceColor") without.Set(std::string(key), value);
         }
         j = std::move(without);
       },
       [](const auto& m) {
         return m.color == mt::project::ColorInfo{0, 0, 0, 0, 8};
       }},
      {"rotation -90", [](Json& j) { j.Set("rotationDegrees", int64_t{-90}); },
       [](const auto& m) { return m.rotationDegrees == 270; }},
      {"rotation 450", [](Json& j) { j.Set("rotationDegrees", int64_t{450}); },
       [](const auto& m) { return m.rotationDegrees == 90; }},
      {"pixel aspect numerator 0", [](Json& j) { j.Set("pixelAspectNum", int64_t{0}); },
       [](const auto& m) { return m.pixelAspect.num == 1 && m.pixelAspect.den == 1; }},
      {"bit depth beyond a byte",
       [](Json& j) {
         Json color = j["sourceColor"];
         color.Set("bitDepth", uint64_t{4000});
         j.Set("sourceColor", std::move(color));
       },
       [](const auto& m) { return m.color.bitDepth == 255; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
    EditEntry(c.edit);
    MediaProbeResult out;
    ASSERT_TRUE(cache_.Lookup(file_, &out));
    EXPECT_TRUE(c.holds(out.item));
  }
}

TEST_F(MediaProbeCacheTest, OffCachesNeitherAnswerNorWrite) {
  MediaProbeResult failed = Probed(file_);
  failed.error = "FFmpeg could not open the media: Invalid data found when processing input";
  EXPECT_FALSE(cache_.Store(file_, failed));

  for (const auto& [folder, budget] : {std::pair{fs::path(), uint64_t{1 << 20}}, std::pair{caches_, uint64_t{0}}}) {
    MediaProbeCache off;
    off.Configure(folder, budget);
    EXPECT_FALSE(off.Store(file_, Probed(file_)));
    MediaProbeResult out;
    EXPECT_FALSE(off.Lookup(file_, &out));
    EXPECT_EQ(off.GetStats().misses, 1u);
  }
  EXPECT_FALSE(fs::exists(caches_ / "probes") && !fs::is_empty(caches_ / "probes"));
}

TEST_F(MediaProbeCacheTest, BudgetTrimsOldestFirst) {
  const fs::path second = media_ / "second.mov";
  WriteText(second, "another file\n");
  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  const uint64_t oneEntry = cache_.GetStats().bytes;
  ASSERT_GT(oneEntry, 0u);
  // Make the first entry clearly the older one.
  const fs::path first = OnlyEntry();
  fs::last_write_time(first, fs::last_write_time(first) - std::chrono::hours(1));

  cache_.Configure(caches_, oneEntry + oneEntry / 2);
  ASSERT_TRUE(cache_.Store(second, Probed(second)));
  EXPECT_FALSE(fs::exists(first)) << "the older entry goes first";
  EXPECT_EQ(cache_.GetStats().entries, 1u);
  EXPECT_EQ(cache_.GetStats().evictions, 1u);
  MediaProbeResult out;
  EXPECT_TRUE(cache_.Lookup(second, &out));

  // A budget smaller than one entry keeps nothing, the new entry included.
  cache_.Configure(caches_, 10);
  EXPECT_TRUE(cache_.Store(file_, Probed(file_)));
  EXPECT_EQ(cache_.GetStats().entries, 0u);
  EXPECT_TRUE(fs::is_empty(caches_ / "probes"));
}

TEST_F(MediaProbeCacheTest, ClearingRefusesWorkAndDeletesOnlyItsOwnFolder) {
  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  cache_.BeginClear();
  MediaProbeResult out;
  EXPECT_FALSE(cache_.Lookup(file_, &out));
  EXPECT_FALSE(cache_.Store(file_, Probed(file_)));
  EXPECT_EQ(cache_.GetStats().misses, 0u) << "a refused lookup during a clear is not a miss";
  const uint64_t entryBytes = fs::file_size(OnlyEntry());
  EXPECT_EQ(cache_.ClearOwned([] { return false; }), entryBytes);
  cache_.EndClear();
  EXPECT_FALSE(cache_.Lookup(file_, &out));

  // Another caches folder's probe folder is not this cache's to delete.
  const fs::path foreign = dir_.path() / "foreign";
  fs::create_directories(foreign / "probes");
  WriteText(foreign / "probes" / "keep.json", "{}");
  EXPECT_FALSE(cache_.Clear(foreign));
  EXPECT_TRUE(fs::exists(foreign / "probes" / "keep.json"));

  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  EXPECT_TRUE(cache_.Clear(caches_ / "." / ""));
  EXPECT_TRUE(fs::is_directory(caches_ / "probes"));
  EXPECT_TRUE(fs::is_empty(caches_ / "probes"));
  EXPECT_EQ(cache_.GetStats().entries, 0u);
  ASSERT_TRUE(cache_.Store(file_, Probed(file_)));
  EXPECT_TRUE(cache_.Clear({}));
  EXPECT_TRUE(fs::is_empty(caches_ / "probes"));
}

TEST(MediaProbeCacheFolder, EntriesLiveUnderTheXdgCacheFolder) {
  zk::test::TempDir dir("vu-probe-xdg");
  const zk::AppInfo saved = zk::GetAppInfo();
  zk::AppInfo editor = saved;
  editor.productCode = L"VedirUdedez";
  zk::InstallAppInfo(editor);
  fs::create_directories(dir.path() / "runtime");
  fs::permissions(dir.path() / "runtime", fs::perms::owner_all);
  {
    zk::test::ScopedEnv data("VEDIRUDEDEZ_DATA_DIR", std::nullopt);
    zk::test::ScopedEnv dataHome("XDG_DATA_HOME", (dir.path() / "data").string());
    zk::test::ScopedEnv cacheHome("XDG_CACHE_HOME", (dir.path() / "cache").string());
    zk::test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir.path() / "runtime").string());
    const auto paths = zk::platform::ResolveAppPaths();
    ASSERT_TRUE(paths.has_value());
    const fs::path file = dir.path() / "clip.mov";
    WriteText(file, "media");
    MediaProbeCache cache;
    cache.Configure(paths->cacheDirectory, 1 << 20);
    ASSERT_TRUE(cache.Store(file, Probed(file)));
    EXPECT_EQ(cache.Folder(), dir.path() / "cache" / "VedirUdedez" / "probes");
    EXPECT_EQ(std::distance(fs::directory_iterator(cache.Folder()), fs::directory_iterator()), 1);
  }
  zk::InstallAppInfo(saved);
}

}  // namespace
