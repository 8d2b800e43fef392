#include "media/decode/VideoDecoder.h"

#include "media/MediaColor.h"
#include "media/cache/IntermediateCache.h"
#include "media/decode/HardwareDecode.h"
#include "project/MediaItem.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace mt::media::color_code;
using mt::media::VideoDecoder;
using mt::media::VideoFrame;
using zk::test::MediaFixtures;

constexpr int64_t kFrameTicks = 10160640000;  // 1/25 s

mt::project::MediaItem ItemFor(const fs::path& path) {
  mt::project::MediaItem item;
  item.path = path;
  return item;
}

class VideoDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }
  static fs::path F(const std::string& name) { return MediaFixtures::Get() / name; }

  static std::vector<VideoFrame> DecodeAll(VideoDecoder& decoder) {
    std::vector<VideoFrame> frames;
    while (auto frame = decoder.DecodeNext()) {
      frames.push_back(*frame);
      if (frames.size() > 100) break;
    }
    return frames;
  }
};

TEST_F(VideoDecoderTest, DecodesEveryFixtureToCpuBgra) {
  struct Case {
    const char* name;
    size_t frames;
  };
  const Case cases[] = {{"h264.mp4", 10}, {"hevc.mp4", 10},       {"prores.mov", 10}, {"vp9.webm", 10},
                        {"h264.mkv", 10}, {"ffv1_10bit.mkv", 10}, {"anim.gif", 10}};
  for (const Case& c : cases) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(F(c.name)), nullptr, nullptr)) << c.name << ": " << decoder.LastError();
    const auto frames = DecodeAll(decoder);
    EXPECT_EQ(frames.size(), c.frames) << c.name;
    EXPECT_TRUE(decoder.LastError().empty()) << c.name << ": " << decoder.LastError();
    for (size_t i = 0; i < frames.size(); ++i) {
      const VideoFrame& f = frames[i];
      EXPECT_TRUE(mt::media::IsCpuBgraFrame(f)) << c.name;
      EXPECT_EQ(f.width, 64);
      EXPECT_EQ(f.height, 48);
      EXPECT_EQ(f.pixels->size(), size_t{64 * 4 * 48}) << "sized to exactly stride x height";
      EXPECT_EQ(f.pts, static_cast<int64_t>(i) * kFrameTicks) << c.name << " picture " << i;
      EXPECT_FALSE(f.hardware);
    }
  }
}

TEST_F(VideoDecoderTest, MatchesFfmpegsOwnConversionWithinRounding) {
  // The ffmpeg program converts through libswscale as well, reading the same
  // colour signalling (BT.601 for the untagged SD picture, BT.709 for the
  // tagged 10-bit one); only the scaler's internal rounding paths may differ.
  for (const char* name : {"h264.mp4", "ffv1_10bit.mkv"}) {
    const fs::path raw = MediaFixtures::Get() / (std::string(name) + ".bgra");
    ASSERT_TRUE(MediaFixtures::RunFfmpeg("-i " + F(name).string() +
                                         " -frames:v 1 -sws_flags bilinear -f rawvideo -pix_fmt bgra " + raw.string()));
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(F(name)), nullptr, nullptr));
    const auto frame = decoder.DecodeNext();
    ASSERT_TRUE(frame) << name;
    ASSERT_EQ(frame->pixels->size(), expected.size()) << name;
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      worst = std::max(worst, std::abs(int((*frame->pixels)[i]) - expected[i]));
    EXPECT_LE(worst, 3) << name;
  }
}

TEST_F(VideoDecoderTest, ColourDescriptionOfDecodedPictures) {
  struct Case {
    const char* name;
    mt::project::ColorInfo expected;
  };
  const Case cases[] = {
      {"h264.mp4", {kMatrixRgb, kRangeFull, kTransferBt1886, kPrimariesBt601, 8}},
      {"ffv1_10bit.mkv", {kMatrixRgb, kRangeFull, kTransferBt1886, kPrimariesBt709, 8}},
      {"still.jpg", {kMatrixRgb, kRangeFull, kTransferSrgb, kPrimariesBt709, 8}},
  };
  for (const Case& c : cases) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(F(c.name)), nullptr, nullptr)) << c.name;
    const auto frame = decoder.DecodeNext();
    ASSERT_TRUE(frame) << c.name << ": " << decoder.LastError();
    EXPECT_EQ(frame->color, c.expected) << c.name;
  }
  // The override replaces what the stream says, except the bit depth.
  auto item = ItemFor(F("h264.mp4"));
  item.colorOverride.transfer = kTransferHlg;
  item.colorOverride.primaries = kPrimariesBt2020;
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr));
  const auto frame = decoder.DecodeNext();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->color.transfer, kTransferHlg);
  EXPECT_EQ(frame->color.primaries, kPrimariesBt2020);
}

TEST_F(VideoDecoderTest, StillReturnsTheSameFrameAfterSeek) {
  for (const char* name : {"still.png", "still.jpg"}) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(F(name)), nullptr, nullptr)) << name;
    const auto first = decoder.DecodeNext();
    ASSERT_TRUE(first) << name;
    EXPECT_TRUE(decoder.Seek(5 * zk::kTicksPerSecond));
    const auto again = decoder.DecodeNext();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels.get(), first->pixels.get()) << name;
    EXPECT_EQ(again->pts, first->pts);
  }
}

TEST_F(VideoDecoderTest, SeekLandsOnThePrecedingKeyFrame) {
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(ItemFor(F("h264.mp4")), nullptr, nullptr));
  // Key frames every 4 pictures: picture 6 lies after the key frame at 4.
  ASSERT_TRUE(decoder.Seek(6 * kFrameTicks + kFrameTicks / 2));
  auto frame = decoder.DecodeNext();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pts, 4 * kFrameTicks);
  ASSERT_TRUE(decoder.Seek(-kFrameTicks));
  frame = decoder.DecodeNext();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pts, 0);
}

TEST_F(VideoDecoderTest, MatroskaPicturesLastTheNominalDuration) {
  auto item = ItemFor(F("h264.mkv"));
  item.frameRate = {25, 1};
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr));
  const auto frames = DecodeAll(decoder);
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) EXPECT_EQ(f.duration, kFrameTicks);
}

TEST_F(VideoDecoderTest, CachedParametersSkipAnalysisOnlyWhileTheItemMatches) {
  auto item = ItemFor(F("h264.mp4"));
  item.codec = L"h264";
  item.pixelFormat = L"yuv420p";
  item.width = 64;
  item.height = 48;
  item.videoStreams = 1;
  item.frameRate = {25, 1};
  mt::media::ResetVideoDecoderOpenCounts();
  {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
    EXPECT_TRUE(decoder.OpenedFromCachedParameters());
    EXPECT_EQ(mt::media::VideoDecoderCachedParameterOpenCount(), 1u);
    EXPECT_EQ(DecodeAll(decoder).size(), 10u);
  }
  struct Change {
    const char* what;
    void (*apply)(mt::project::MediaItem&);
  };
  const Change changes[] = {
      {"width off by one", [](mt::project::MediaItem& i) { i.width = 65; }},
      {"non-ASCII pixel format", [](mt::project::MediaItem& i) { i.pixelFormat = L"yuv420p\u00e9"; }},
      {"other frame rate",
       [](mt::project::MediaItem& i) {
         i.frameRate = {30, 1};
       }},
      {"other codec", [](mt::project::MediaItem& i) { i.codec = L"hevc"; }},
  };
  for (const Change& change : changes) {
    auto changed = item;
    change.apply(changed);
    const uint64_t analysed = mt::media::VideoDecoderAnalyzedOpenCount();
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(changed, nullptr, nullptr)) << change.what;
    EXPECT_FALSE(decoder.OpenedFromCachedParameters()) << change.what;
    EXPECT_EQ(mt::media::VideoDecoderAnalyzedOpenCount(), analysed + 1) << change.what;
  }
}

TEST_F(VideoDecoderTest, OpenCountsAddUpAcrossThreads) {
  mt::media::ResetVideoDecoderOpenCounts();
  constexpr int kThreads = 4, kOpens = 3;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kOpens; ++i) {
        VideoDecoder decoder;
        EXPECT_TRUE(decoder.Open(ItemFor(F("h264.mp4")), nullptr, nullptr));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mt::media::VideoDecoderAnalyzedOpenCount(), uint64_t{kThreads * kOpens});
  EXPECT_EQ(mt::media::VideoDecoderCachedParameterOpenCount(), 0u);
}

TEST_F(VideoDecoderTest, ReadsFromTheRamCopyWhenOneIsHeld) {
  mt::media::IntermediateCache cache(1 << 20);
  ASSERT_TRUE(cache.WarmFile(F("h264.mp4"), 0));
  VideoDecoder fromRam, fromDisk;
  ASSERT_TRUE(fromRam.Open(ItemFor(F("h264.mp4")), nullptr, &cache));
  EXPECT_FALSE(cache.Contains(F("h264.mp4")) && cache.GetStats().hits == 0) << "the decoder took the RAM copy";
  ASSERT_TRUE(fromDisk.Open(ItemFor(F("h264.mp4")), nullptr, nullptr));
  const auto a = DecodeAll(fromRam);
  const auto b = DecodeAll(fromDisk);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(*a[i].pixels, *b[i].pixels) << i;
  EXPECT_GE(cache.GetStats().hits, 1u);
}

TEST_F(VideoDecoderTest, RecycledPixelsAreNeverOverwrittenWhileHeld) {
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(ItemFor(F("h264.mp4")), nullptr, nullptr));
  const auto held = decoder.DecodeNext();
  ASSERT_TRUE(held);
  const std::vector<uint8_t> snapshot = *held->pixels;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(decoder.DecodeNext());  // each dropped at once
  EXPECT_EQ(*held->pixels, snapshot);
  EXPECT_GT(decoder.RecycledPicturesForTest(), 0u) << "steady decoding reuses buffers";
}

TEST_F(VideoDecoderTest, ReadyOptimizedMediaIsOpenedInsteadOfTheSource) {
  auto item = ItemFor(F("missing.mp4"));
  item.optimizedPath = F("h264.mp4");
  item.optimizedState = mt::project::OptimizedMediaState::Queued;
  VideoDecoder decoder;
  EXPECT_FALSE(decoder.Open(item, nullptr, nullptr)) << "not ready: the source itself";
  item.optimizedState = mt::project::OptimizedMediaState::Ready;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.DecodeNext());
}

TEST_F(VideoDecoderTest, FailuresAreSentences) {
  VideoDecoder decoder;
  EXPECT_FALSE(decoder.Open(ItemFor(F("missing.mp4")), nullptr, nullptr));
  EXPECT_EQ(decoder.LastError(), "FFmpeg could not open video: No such file or directory");
  EXPECT_FALSE(decoder.Open(ItemFor(F("ramp.wav")), nullptr, nullptr));
  EXPECT_EQ(decoder.LastError(), "The media has no decodable video stream.");
  EXPECT_FALSE(decoder.IsOpen());
  EXPECT_FALSE(decoder.DecodeNext());
  EXPECT_FALSE(decoder.Seek(0));
}

TEST_F(VideoDecoderTest, NonAsciiPathsOpen) {
  const fs::path named = MediaFixtures::Get() / "cl\xc3\xafp \xe2\x80\x94 \xe6\x98\xa0.mp4";
  fs::copy_file(F("h264.mp4"), named, fs::copy_options::overwrite_existing);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(ItemFor(named), nullptr, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.DecodeNext());
}

// A file named like a movie that is really a playlist or a concatenation list
// must not make FFmpeg read the files it names.
TEST_F(VideoDecoderTest, PlaylistsDisguisedAsMoviesOpenNothing) {
  const std::string target = F("h264.mp4").string();
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + target + "\n#EXT-X-ENDLIST\n"},
      {"concat.mov", "ffconcat version 1.0\nfile 'h264.mp4'\n"},
  };
  for (const Case& c : cases) {
    const fs::path path = MediaFixtures::Get() / c.name;
    std::ofstream(path) << c.text;
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(ItemFor(path), nullptr, nullptr)) << c.name;
    EXPECT_EQ(decoder.LastError().rfind("FFmpeg could not open video: ", 0), 0u)
        << c.name << ": " << decoder.LastError();
  }
}

// Hardware devices are shared per graphics device and a failed creation is
// remembered; the fake backend's device type is one the codecs here have no
// configuration for, so decoding stays in software.
class HardwareRegistryTest : public VideoDecoderTest {
 protected:
  void SetUp() override {
    VideoDecoderTest::SetUp();
    creations = 0;
    failCreation = false;
    mt::media::HardwareDecodeBackend backend;
    backend.deviceType = AV_HWDEVICE_TYPE_OPENCL;
    backend.allows = [](const mt::media::GraphicsDeviceRef& device) { return device != nullptr; };
    backend.create = [this]() -> AVBufferRef* {
      ++creations;
      return failCreation ? nullptr : av_buffer_alloc(1);
    };
    mt::media::SetVideoDecoderHardwareBackend(backend);
  }
  void TearDown() override { mt::media::SetVideoDecoderHardwareBackend(mt::media::DefaultHardwareDecodeBackend()); }

  int creations = 0;
  bool failCreation = false;
};

TEST_F(HardwareRegistryTest, OneDeviceContextPerGraphicsDevice) {
  auto device = std::make_shared<int>(1);
  VideoDecoder a, b;
  ASSERT_TRUE(a.Open(ItemFor(F("h264.mp4")), device, nullptr));
  ASSERT_TRUE(b.Open(ItemFor(F("h264.mp4")), device, nullptr));
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(mt::media::VideoDecoderSharedHardwareDeviceCount(), 1u);
  EXPECT_FALSE(a.HardwareAccelerated()) << "no codec configuration for the fake type";
  EXPECT_TRUE(a.DecodeNext());

  auto other = std::make_shared<int>(2);
  VideoDecoder c;
  ASSERT_TRUE(c.Open(ItemFor(F("h264.mp4")), other, nullptr));
  EXPECT_EQ(mt::media::VideoDecoderSharedHardwareDeviceCount(), 2u);
  device.reset();
  a.Close();
  b.Close();
  VideoDecoder d;
  ASSERT_TRUE(d.Open(ItemFor(F("h264.mp4")), other, nullptr));
  EXPECT_EQ(mt::media::VideoDecoderSharedHardwareDeviceCount(), 1u) << "the ended device's entry is gone";
}

TEST_F(HardwareRegistryTest, FailedCreationIsRememberedAndSoftwareOnlySkipsIt) {
  failCreation = true;
  auto device = std::make_shared<int>(1);
  VideoDecoder a, b;
  ASSERT_TRUE(a.Open(ItemFor(F("h264.mp4")), device, nullptr));
  ASSERT_TRUE(b.Open(ItemFor(F("h264.mp4")), device, nullptr));
  EXPECT_EQ(creations, 1) << "never tried again for the same device";
  EXPECT_TRUE(b.DecodeNext());

  auto fresh = std::make_shared<int>(3);
  auto item = ItemFor(F("h264.mp4"));
  item.softwareDecodeOnly = true;
  VideoDecoder c;
  ASSERT_TRUE(c.Open(item, fresh, nullptr));
  EXPECT_EQ(creations, 1) << "a software-only item never asks for a device";
  EXPECT_FALSE(c.HardwareAccelerated());
}

// A backend whose device type the H.264 decoder has a configuration for, but
// whose device context was never initialised: the decoder is set up for
// hardware, the hardware cannot start, and every picture still comes out, in
// software, in order.
TEST_F(VideoDecoderTest, UnusableHardwareStillDecodesEveryPicture) {
  mt::media::HardwareDecodeBackend backend;
  backend.deviceType = AV_HWDEVICE_TYPE_VAAPI;
  backend.allows = [](const mt::media::GraphicsDeviceRef& device) { return device != nullptr; };
  backend.create = []() -> AVBufferRef* { return av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_VAAPI); };
  mt::media::SetVideoDecoderHardwareBackend(backend);
  auto device = std::make_shared<int>(1);
  VideoDecoder decoder;
  const bool opened = decoder.Open(ItemFor(F("h264.mp4")), device, nullptr);
  mt::media::SetVideoDecoderHardwareBackend(mt::media::DefaultHardwareDecodeBackend());
  ASSERT_TRUE(opened) << decoder.LastError();
  EXPECT_TRUE(decoder.HardwareAccelerated()) << "set up for hardware";
  const auto frames = DecodeAll(decoder);
  EXPECT_TRUE(decoder.LastError().empty()) << decoder.LastError();
  ASSERT_EQ(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].pts, static_cast<int64_t>(i) * kFrameTicks);
    EXPECT_TRUE(mt::media::IsCpuBgraFrame(frames[i]));
  }
}

}  // namespace
