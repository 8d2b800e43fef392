// The media object: every refusal, the repairs made while reading, derived state, the
// decoded-byte budget, and write -> read -> write stability of an item using every field.

#include <gtest/gtest.h>

#include <functional>

#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;
using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;
using testing::ScratchFolder;

const char* kBase = R"({"id": 5, "frameRate": {"num": 25, "den": 1}})";

bool Read(const Json& value, MediaItem* item, Project& project, std::string* error) {
  ReadBudget budget;
  return ReadMedia(value, item, project, budget, error);
}

TEST(MediaJsonTest, EveryRefusalHasItsMessageAndChangesNothing) {
  const BadCase cases[] = {
      {"", "[]", "Expected a media object."},
      {"id", kAbsent.data(), "A media item has an invalid id."},
      {"id", "0", "A media item has an invalid id."},
      {"id", "-1", "A media item has a negative id, which is not an id."},
      {"id", "281474976710657", "A media item has an id outside the range a project can hold."},
      {"frameRate", kAbsent.data(), "Expected a rational object."},
      {"frameRate", R"({"num": 1, "den": 0})", "A rational denominator is zero."},
      {"optimizedState", R"("Ready")", "A media item has an invalid optimized media state."},
      {"width", "-1", "A media item contains invalid metadata."},
      {"duration", "-5", "A media item contains invalid metadata."},
      {"optimizedHeight", "-2", "A media item contains invalid metadata."},
      {"channelCount", "4294967295", "A media item contains invalid metadata."},  // -1 in 32 bits
  };
  for (const BadCase& c : cases) {
    Project project;
    const uint64_t counter = project.IdCounter();
    MediaItem item;
    item.name = L"untouched";
    std::string error;
    EXPECT_FALSE(Read(Patched(J(kBase), c.path, c.text), &item, project, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(item.name, L"untouched") << c;
    EXPECT_EQ(project.IdCounter(), counter) << c;
  }
}

struct RepairCase {
  const char* path;
  const char* text;
  std::function<bool(const MediaItem&)> holds;
  const char* what;
};

TEST(MediaJsonTest, ReadingRepairsAndDerivesFields) {
  const int64_t frame25 = 10160640000;
  const RepairCase cases[] = {
      {"path", R"("/gone/Clip.MOV")",
       [](const MediaItem& m) { return m.fileName == L"Clip.MOV" && m.name == L"Clip.MOV"; },
       "file name and name from the path"},
      {"path", R"("/gone/photo.JPG")",
       [=](const MediaItem& m) {
         return m.stillImage && m.duration == frame25 && m.frameRate == zk::Rational{25, 1};
       },
       "a still by extension gets one frame; its 25/1 rate stays"},
      {"", R"({"id": 5, "path": "/gone/p.png", "frameRate": {"num": 0, "den": 1}})",
       [=](const MediaItem& m) {
         return m.stillImage && m.duration == frame25 && m.frameRate == zk::Rational{25, 1};
       },
       "a still without a rate gets 25/1"},
      {"", R"({"id": 5, "path": "/gone/p.png", "frameRate": {"num": 30000, "den": 1001}})",
       [](const MediaItem& m) { return m.duration == 8475667200; }, "one frame at 30000/1001"},
      {"", R"({"id": 5, "path": "/gone/p.png", "stillImage": false, "frameRate": {}})",
       [](const MediaItem& m) { return !m.stillImage && m.duration == 0; }, "stillImage false wins over the name"},
      {"", R"({"id": 5, "stillImage": true, "animatedImage": true, "frameRate": {}})",
       [](const MediaItem& m) { return m.animatedImage && !m.stillImage; }, "an animated image is never a still"},
      {"animatedImageLoopCount", "-7", [](const MediaItem& m) { return m.animatedImageLoopCount == -1; }, "loop -7"},
      {"animatedImageLoopCount", "70000", [](const MediaItem& m) { return m.animatedImageLoopCount == 65535; },
       "loop 70000"},
      {"rotationDegrees", "-90", [](const MediaItem& m) { return m.rotationDegrees == 270; }, "rotation -90"},
      {"rotationDegrees", "450", [](const MediaItem& m) { return m.rotationDegrees == 90; }, "rotation 450"},
      {"rotationDegrees", "360", [](const MediaItem& m) { return m.rotationDegrees == 0; }, "rotation 360"},
      {"pixelAspect", R"({"num": -4, "den": 3})",
       [](const MediaItem& m) {
         return m.pixelAspect == zk::Rational{1, 1} && m.geometryKnown;
       },
       "aspect -4/3"},
      {"pixelAspect", R"({"num": 0, "den": 1})",
       [](const MediaItem& m) {
         return m.pixelAspect == zk::Rational{1, 1};
       },
       "aspect 0/1"},
      {"pixelAspect", R"({"den": 0})",
       [](const MediaItem& m) {
         return m.pixelAspect == zk::Rational{1, 1};
       },
       "aspect with a zero denominator"},
      {"pixelAspect", kAbsent.data(), [](const MediaItem& m) { return !m.geometryKnown; }, "no aspect recorded"},
      {"fieldOrder", R"("interlaced")", [](const MediaItem& m) { return m.fieldOrder == MediaFieldOrder::Progressive; },
       "unknown field order"},
      {"alphaMode", R"("Premultiplied")", [](const MediaItem& m) { return m.alphaMode == MediaAlphaMode::Straight; },
       "alpha keys are case-sensitive"},
      {"interpretation", R"({"rotation": "clockwise45", "frameRate": {"den": 0}, "alpha": "ignore"})",
       [](const MediaItem& m) {
         return m.interpretation.rotation == MediaRotation::Source &&
                m.interpretation.frameRate == zk::Rational{0, 1} && m.interpretation.alpha == MediaAlphaMode::Ignore &&
                m.interpretation.audioStreamIndex == -1;
       },
       "interpretation repairs"},
      {"colorBitDepth", "0", [](const MediaItem& m) { return m.color.bitDepth == 8; }, "bit depth 0"},
      {"colorBitDepth", "300", [](const MediaItem& m) { return m.color.bitDepth == 8; }, "bit depth 300"},
      {"colorBitDepth", "10", [](const MediaItem& m) { return m.color.bitDepth == 10; }, "bit depth 10"},
      {"colorMatrix", R"("smpte170m")", [](const MediaItem& m) { return m.color.matrix == 2; }, "matrix alias"},
      {"colorOverrideTransfer", R"("arib-std-b67")", [](const MediaItem& m) { return m.colorOverride.transfer == 6; },
       "transfer alias"},
      {"posterFrame", kAbsent.data(), [](const MediaItem& m) { return m.posterFrame == kMediaPosterFrameUnset; },
       "no poster frame"},
      {"optimizedState", R"("ready")",
       [](const MediaItem& m) { return m.optimizedState == OptimizedMediaState::Queued; },
       "a ready optimized copy whose file is gone is queued again"},
      {"beats", R"({"ticks": [0, 10, 10, 5, 20, -1], "bpm": 120})",
       [](const MediaItem& m) {
         return m.beats.present && m.beats.ticks == std::vector<int64_t>{0, 10, 20} && m.beats.bpm == 120.0;
       },
       "beat ticks strictly increasing"},
      {"sceneColors", R"({"runs": [[300, -4, 12, 0], [300, -4, 12, 1000], [1, 2], 7]})",
       [](const MediaItem& m) {
         return m.sceneColors.present && m.sceneColors.runs.size() == 1 && m.sceneColors.runs[0].red == 255 &&
                m.sceneColors.runs[0].green == 0 && m.sceneColors.runs[0].blue == 12 &&
                m.sceneColors.runs[0].duration == 1000;
       },
       "scene colour runs"},
      {"stabilization", R"({"model": "rollingShutter", "samples": ""})",
       [](const MediaItem& m) {
         return !m.stabilization && m.stabilizationState == StabilizationState::Failed &&
                m.stabilizationMessage == L"Stabilized by a newer Vedir Udedez. Analyzing it again on the timeline.";
       },
       "unknown stabilization model"},
      {"stabilization", R"({"model": "similarity", "samples": "not base64"})",
       [](const MediaItem& m) {
         return !m.stabilization && m.stabilizationState == StabilizationState::Failed &&
                m.stabilizationMessage ==
                    L"Its stabilization data could not be read. Analyzing it again on the timeline.";
       },
       "unreadable stabilization samples"},
      {"stabilize", R"({"ticks": [0, 100, 50, 200], "x": [0, 0.1, 0.5, 0.2], "y": [0, 0, 0, 0]})",
       [](const MediaItem& m) {
         return m.stabilization && m.stabilizationState == StabilizationState::Ready && !m.stabilize.present;
       },
       "legacy stabilization converted and dropped"},
      {"path", R"("")", [](const MediaItem& m) { return m.offline && m.offlineReason == MediaOfflineReason::Missing; },
       "no path is offline"},
      {"fontFamilies", R"(["Sans", "", 4, "Mono"])",
       [](const MediaItem& m) {
         return m.fontFamilies == std::vector<std::wstring>{L"Sans", L"Mono"};
       },
       "font families without empty entries"},
  };
  for (const RepairCase& c : cases) {
    Project project;
    MediaItem item;
    std::string error;
    ASSERT_TRUE(Read(Patched(J(kBase), c.path, c.text), &item, project, &error)) << c.what << ": " << error;
    EXPECT_TRUE(c.holds(item)) << c.what;
  }
}

TEST(MediaJsonTest, LegacyStabilizationReadsOnlyIndicesEveryListHas) {
  // Three ticks and x values but one y value: one index is read, too few to convert.
  Project project;
  MediaItem item;
  ASSERT_TRUE(Read(Patched(J(kBase), "stabilize", R"({"ticks": [0, 100, 200], "x": [0, 1, 2], "y": [0]})"), &item,
                   project, nullptr));
  EXPECT_FALSE(item.stabilization);
}

TEST(MediaJsonTest, TrackedTargetsAreCutToTheirSamplesOrDropped) {
  const std::string samples = EncodeTrackedTargetSamples(std::vector<TrackedTargetSample>(480));
  const std::string text = R"({"id": 5, "frameRate": {}, "trackedTargets": [
        {"id": 1, "frameCount": 500, "samples": ")" +
                           samples + R"("},
        {"id": 2, "frameCount": 5, "samples": "%%%%"},
        {"id": 3, "frameCount": 5, "samples": ""},
        {"id": 4, "frameCount": 0, "samples": ")" +
                           samples + R"("},
        "not an object"]})";
  Project project;
  MediaItem item;
  ASSERT_TRUE(Read(J(text), &item, project, nullptr));
  ASSERT_EQ(item.trackedTargets.size(), 1u);
  EXPECT_EQ(item.trackedTargets[0].id, 1u);
  EXPECT_EQ(item.trackedTargets[0].frameCount, 480);
}

// Packed samples count against one budget per document; past it the item is refused
// with a message instead of being unpacked.
TEST(MediaJsonTest, PackedSamplesPastTheBudgetRefuseTheItem) {
  const std::string samples = EncodeStabilizationSamples(std::vector<StabilizationSample>(1000, {1, 1, 0, 0, 1}));
  const Json value = Patched(J(kBase), "stabilization", R"({"frameCount": 1000, "samples": ")" + samples + "\"}");
  Project project;
  ReadBudget budget;  // the default limit takes these few kilobytes easily
  MediaItem item;
  std::string error;
  EXPECT_TRUE(ReadMedia(value, &item, project, budget, &error)) << error;
  EXPECT_TRUE(item.stabilization);
  ReadBudget small;
  small.limit = 1000;
  EXPECT_FALSE(ReadMedia(value, &item, project, small, &error));
  EXPECT_EQ(error, ReadBudget::Message());

  const Json targets =
      Patched(J(kBase), "trackedTargets",
              R"([{"frameCount": 1, "samples": ")" + EncodeTrackedTargetSamples({{0, 0, 1, 0}}) + "\"}]");
  ReadBudget none;
  none.limit = 0;
  EXPECT_FALSE(ReadMedia(targets, &item, project, none, &error));
  EXPECT_EQ(error, ReadBudget::Message());
}

TEST(MediaJsonTest, WriterLeavesOutDefaultsAndSamplelessAnalyses) {
  MediaItem item;
  item.id = 3;
  MediaTrackedTarget empty;
  empty.samples = std::make_shared<const std::vector<TrackedTargetSample>>();
  item.trackedTargets.push_back(empty);
  const Json o = MediaJson(item, "/p/x.montra");
  for (const char* key :
       {"trackedTargets", "stabilization", "beats", "sceneColors", "stabilize", "audioEdit", "codecProfile",
        "codecLevel", "animatedImage", "fontFamilies", "fileName", "relativePath", "bundledSoundId"}) {
    EXPECT_FALSE(o.Has(key)) << key;
  }
  EXPECT_EQ(o["posterFrame"].AsInt(0), INT64_MIN);
  item.path = "/p/media/a.wav";
  EXPECT_EQ(MediaJson(item, "/p/x.montra")["relativePath"].AsString(), "media/a.wav");
}

TEST(MediaJsonTest, OnlineItemUsingEveryFieldReadsBackToTheSameObject) {
  ScratchFolder scratch;
  const fs::path projectFile = scratch.Touch("p/x.montra");
  const fs::path media = scratch.Touch("p/footage/clïp ☃.mov");  // non-ASCII names survive
  const fs::path optimized = scratch.Touch("p/cache/clip.proxy.mov");

  MediaItem item;
  item.id = 4242;
  item.bundledSoundId = "whoosh";
  item.path = media;
  item.name = L"Clip ☃";
  item.fileName = L"clïp ☃.mov";
  item.relativePath = "footage/clïp ☃.mov";
  item.identityHigh = UINT64_MAX;
  item.identityLow = 7;
  item.fileSize = 123456789;
  item.sourceWriteStamp = -3;
  item.sourceChangeStamp = 99;
  item.duration = 254016000000;
  item.videoDuration = 254016000000 - 5;
  item.frameRate = {30000, 1001};
  item.width = 3840;
  item.height = 2160;
  item.videoStreams = 1;
  item.audioStreams = 2;
  item.sampleRate = 48000;
  item.channelCount = 6;
  item.codec = L"hevc";
  item.pixelFormat = L"yuv420p10le";
  item.videoBitDepth = 10;
  item.codecProfile = 2;
  item.codecLevel = 153;
  item.animatedImage = true;
  item.animatedImageLoopCount = 3;
  item.fontFamilies = {L"Urbanist", L"Noto Sans"};
  item.geometryKnown = true;
  item.color = {3, 2, 5, 3, 10};
  item.colorOverride = {4, 1, 6, 4, 12};
  item.pixelAspect = {10, 11};
  item.fieldOrder = MediaFieldOrder::UpperFirst;
  item.alphaMode = MediaAlphaMode::Premultiplied;
  item.rotationDegrees = 270;
  item.interpretation = {{24000, 1001},
                         {4, 3},
                         MediaFieldOrder::LowerFirst,
                         MediaAlphaMode::Ignore,
                         MediaRotation::Clockwise180,
                         MediaAudioChannels::Right,
                         1};
  item.metadata = {L"t", L"c", L"d", L"r", L"2024-01-01", L"k1, k2"};
  item.softwareDecodeOnly = true;
  item.labelColor = 6;
  item.posterFrame = 1001;
  item.optimizedPath = optimized;
  item.optimizedState = OptimizedMediaState::Ready;
  item.optimizedWidth = 960;
  item.optimizedHeight = 540;
  item.optimizedCodec = L"prores";
  item.optimizedError = L"none";
  item.beats = {{0, 5, 9}, 128.5, 0.75, 1, true};
  item.sceneColors = {{{1, 2, 3, 100}, {255, 0, 9, 50}}, 10, 0, true};
  MediaTrackedTarget target;
  target.version = 2;
  target.id = 77;
  target.name = L"face";
  target.streamIndex = 0;
  target.frameRate = {25, 1};
  target.rangeStart = 10;
  target.frameCount = 2;
  target.seedTime = 20;
  target.seedX = 0.25;
  target.seedY = 0.5;
  target.seedWidth = 0.1;
  target.seedHeight = 0.2;
  target.analyzedWidth = 640;
  target.analyzedHeight = 360;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(
      std::vector<TrackedTargetSample>{{0.5f, 0.25f, 1, 0}, {-1.0f, 1.5f, 0, 1}});
  target.identityHigh = 1;
  target.identityLow = UINT64_MAX - 1;
  item.trackedTargets = {target};
  MediaStabilization stabilization;
  stabilization.model = StabilizationModel::Homography;
  stabilization.streamIndex = 0;
  stabilization.frameRate = {30000, 1001};
  stabilization.frameCount = 1;
  stabilization.analyzedWidth = 1920;
  stabilization.analyzedHeight = 1080;
  stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(
      std::vector<StabilizationSample>{{1.5f, -2.25f, 0.001f, 0.0f, 1}});
  stabilization.identityHigh = 5;
  item.stabilization = stabilization;
  item.stabilizationState = StabilizationState::Ready;
  item.extracted = true;
  item.originMediaId = 12;
  item.originClipId = 13;
  item.originSourceIn = 100;
  item.originSourceOut = 200;
  item.extractStart = 50;
  item.handleTicks = 25;
  item.originStreamIndex = 1;

  const std::string written = MediaJson(item, projectFile).Write();
  Project project;
  project.SetPath(projectFile);
  MediaItem read;
  std::string error;
  ASSERT_TRUE(Read(J(written), &read, project, &error)) << error;
  EXPECT_EQ(MediaJson(read, projectFile).Write(), written);
  EXPECT_FALSE(read.offline);
  EXPECT_EQ(read.optimizedState, OptimizedMediaState::Ready);
  EXPECT_EQ(*read.trackedTargets[0].samples, *target.samples);
  EXPECT_EQ(*read.stabilization->samples, *stabilization.samples);
  EXPECT_EQ(project.IdCounter(), 4242u);
}

TEST(MediaJsonTest, MovedProjectFindsItsMediaAndRecomputesTheRelativePath) {
  ScratchFolder scratch;
  const fs::path projectFile = scratch.Touch("moved/x.montra");
  const fs::path media = scratch.Touch("moved/footage/clip.mov");
  Project project;
  project.SetPath(projectFile);
  MediaItem item;
  ASSERT_TRUE(Read(J(R"({"id": 9, "frameRate": {}, "path": "/old/place/footage/clip.mov",
                          "relativePath": "gone/clip.mov"})"),
                   &item, project, nullptr));
  EXPECT_EQ(item.path, media);
  EXPECT_FALSE(item.offline);
  EXPECT_EQ(item.relativePath, fs::path("footage/clip.mov"));

  MediaItem missing;
  ASSERT_TRUE(Read(J(R"({"id": 10, "frameRate": {}, "path": "/old/place/none.mov"})"), &missing, project, nullptr));
  EXPECT_TRUE(missing.offline);
  EXPECT_EQ(missing.offlineReason, MediaOfflineReason::Missing);
  EXPECT_EQ(missing.path, fs::path("/old/place/none.mov"));
}

}  // namespace
}  // namespace mt::project
