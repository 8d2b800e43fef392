#include "media/encode/Encoder.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <fstream>
#include <iterator>

namespace mt::media {
namespace {

using project::ExportAudioCodec;
using project::ExportContainer;
using project::ExportVideoCodec;
using test::PatternTexture;
using test::Probe;
using test::TestDevice;

EncoderSettings VideoSettings(const std::filesystem::path& path, ExportVideoCodec codec, ExportContainer container,
                              int width = 128, int height = 72) {
  EncoderSettings s;
  s.outputPath = path;
  s.width = width;
  s.height = height;
  s.frameRate = {10, 1};
  s.videoCodec = codec;
  s.container = container;
  s.includeAudio = false;
  s.audioCodec = ExportAudioCodec::None;
  s.videoBitRate = 2'000'000;
  return s;
}

// Opens, writes `frames` pattern frames (of the depth the encoder asks for) and finishes.
::testing::AssertionResult EncodePattern(Encoder& encoder, const EncoderSettings& settings, int frames) {
  if (!encoder.Open(settings, TestDevice())) return ::testing::AssertionFailure() << "open: " << encoder.LastError();
  const zk::ui::PixelFormat format =
      encoder.RequiredSurfaceBitDepth() == 10 ? zk::ui::PixelFormat::Bgr10A2Unorm : zk::ui::PixelFormat::Bgra8Unorm;
  for (int i = 0; i < frames; ++i) {
    auto texture = PatternTexture(settings.width, settings.height, i, format);
    if (!encoder.WriteVideoTexture(texture.get(), i)) {
      return ::testing::AssertionFailure() << "frame " << i << ": " << encoder.LastError();
    }
  }
  if (!encoder.Finish()) return ::testing::AssertionFailure() << "finish: " << encoder.LastError();
  return ::testing::AssertionSuccess();
}

// The file's or (Matroska, WebM) its streams' encoder tag names us.
bool HasEncoderTag(const std::string& report) {
  return report.find("tags.encoder=\"Vedir Udedez\"") != std::string::npos ||
         report.find("tags.ENCODER=\"Vedir Udedez\"") != std::string::npos;
}

class EncoderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  }
  zk::test::TempDir dir_{"vu-encode"};
};

// Every delivered format opens in ffprobe with our encoder tag, the colour
// tags and the profile the encoder set-up asks for.
TEST_F(EncoderFiles, DeliveredFormatsCarryTagsColourAndProfile) {
  struct Case {
    const char* file;
    ExportVideoCodec codec;
    ExportContainer container;
    const char* codecName;
    const char* profile;  // empty: none checked
    const char* colorSpace;
    int width, height;
  };
  const Case cases[] = {
      {"h264.mp4", ExportVideoCodec::H264, ExportContainer::Mp4, "h264", "High", "bt709", 128, 72},
      {"hevc.mp4", ExportVideoCodec::Hevc, ExportContainer::Mp4, "hevc", "Main", "bt709", 128, 72},
      {"prores.mov", ExportVideoCodec::ProRes, ExportContainer::QuickTime, "prores", "HQ", "bt709", 128, 72},
      {"dnxhr.mov", ExportVideoCodec::DnxHr, ExportContainer::QuickTime, "dnxhd", "DNXHR HQ", "bt709", 256, 144},
      {"ffv1.mkv", ExportVideoCodec::Ffv1, ExportContainer::Matroska, "ffv1", "", "gbr", 128, 72},
      {"vp9.webm", ExportVideoCodec::Vp9, ExportContainer::WebM, "vp9", "Profile 0", "bt709", 128, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Encoder encoder;
    ASSERT_TRUE(EncodePattern(encoder, VideoSettings(dir_ / c.file, c.codec, c.container, c.width, c.height), 20));
    const std::string report = Probe(dir_ / c.file);
    EXPECT_NE(report.find(std::string("codec_name=\"") + c.codecName + "\""), std::string::npos) << report;
    EXPECT_TRUE(HasEncoderTag(report)) << report;
    EXPECT_NE(report.find(std::string("color_space=\"") + c.colorSpace + "\""), std::string::npos) << report;
    if (c.profile[0] != '\0') {
      EXPECT_NE(report.find(std::string("profile=\"") + c.profile + "\""), std::string::npos) << report;
    }
    if (c.codec != ExportVideoCodec::Ffv1) {
      EXPECT_NE(report.find("color_transfer=\"bt709\""), std::string::npos) << report;
      EXPECT_NE(report.find("color_primaries=\"bt709\""), std::string::npos) << report;
    }
  }
}

// The full HD picture: its read-back rows are 7,680 bytes apart, and two
// seconds of it make a 2-second H.264 file.
TEST_F(EncoderFiles, FullHdH264IsTwoSecondsLong) {
  EncoderSettings s = VideoSettings(dir_ / "hd.mp4", ExportVideoCodec::H264, ExportContainer::Mp4, 1920, 1080);
  s.frameRate = {5, 1};
  Encoder encoder;
  ASSERT_TRUE(EncodePattern(encoder, s, 10));
  const std::string report = Probe(dir_ / "hd.mp4");
  EXPECT_NE(report.find("width=1920"), std::string::npos);
  EXPECT_NE(report.find("format.duration=\"2.000000\""), std::string::npos) << report;
  EXPECT_TRUE(HasEncoderTag(report)) << report;
}

TEST_F(EncoderFiles, AnimatedGifGivesEachFrameItsOwnPalette) {
  EncoderSettings s = VideoSettings(dir_ / "a.gif", ExportVideoCodec::Gif, ExportContainer::Gif, 64, 48);
  s.gifColors = 16;
  Encoder encoder;
  ASSERT_TRUE(EncodePattern(encoder, s, 4));
  const std::string report = Probe(dir_ / "a.gif");
  EXPECT_NE(report.find("codec_name=\"gif\""), std::string::npos) << report;
  // Without a global palette every image descriptor carries a local colour
  // table: its packed field (after the 0x2C separator and eight bytes of
  // geometry) has the top bit set.
  std::ifstream in(dir_ / "a.gif", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 13u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]) & 0x80, 0) << "the file has a global colour table";
  int localTables = 0;
  for (size_t at = bytes.find("\x21\xF9"); at != std::string::npos; at = bytes.find("\x21\xF9", at + 1)) {
    const size_t descriptor = at + 8;  // graphic control extension: 21 F9 04 xx xx xx xx 00
    if (descriptor + 10 <= bytes.size() && bytes[descriptor] == 0x2C &&
        (static_cast<unsigned char>(bytes[descriptor + 9]) & 0x80)) {
      ++localTables;
    }
  }
  EXPECT_EQ(localTables, 4);
}

TEST_F(EncoderFiles, ProResResolvesToTenBitSurfaces) {
  Encoder encoder;
  EncoderSettings s = VideoSettings(dir_ / "p.mov", ExportVideoCodec::ProRes, ExportContainer::QuickTime);
  ASSERT_TRUE(encoder.Open(s, TestDevice())) << encoder.LastError();
  EXPECT_EQ(encoder.RequiredSurfaceBitDepth(), 10);
  EXPECT_EQ(encoder.EncodedColorInfo().bitDepth, 10);
  EXPECT_EQ(encoder.EncoderName(), L"prores_ks");
  EXPECT_FALSE(encoder.HardwareAccelerated());
  // An 8-bit texture does not match what the encoder asked for.
  auto eight = PatternTexture(s.width, s.height, 0);
  EXPECT_FALSE(encoder.WriteVideoTexture(eight.get(), 0));
  EXPECT_EQ(encoder.LastError(), "The compositor output does not match the encoder surface.");
}

TEST_F(EncoderFiles, WrongSizeOrMissingTextureIsRefused) {
  Encoder encoder;
  EncoderSettings s = VideoSettings(dir_ / "w.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
  ASSERT_TRUE(encoder.Open(s, TestDevice())) << encoder.LastError();
  auto small = PatternTexture(64, 72, 0);
  EXPECT_FALSE(encoder.WriteVideoTexture(small.get(), 0));
  EXPECT_EQ(encoder.LastError(), "The compositor output does not match the encoder surface.");
  EXPECT_FALSE(encoder.WriteVideoTexture(nullptr, 0));
  EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");
  auto right = PatternTexture(s.width, s.height, 0);
  EXPECT_FALSE(encoder.WriteVideoTexture(right.get(), -1));
}

TEST_F(EncoderFiles, SecondFinishFailsAndWritesAreRefusedAfterwards) {
  Encoder encoder;
  ASSERT_TRUE(EncodePattern(encoder, VideoSettings(dir_ / "f.mp4", ExportVideoCodec::H264, ExportContainer::Mp4), 3));
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_FALSE(encoder.Finish());
  auto texture = PatternTexture(128, 72, 0);
  EXPECT_FALSE(encoder.WriteVideoTexture(texture.get(), 3));
}

TEST_F(EncoderFiles, XmpPacketIsTheLastBoxOfAnMp4) {
  EncoderSettings s = VideoSettings(dir_ / "x.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
  s.metadata.xmpPacket = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  s.metadata.title = L"Caf\u00e9";
  Encoder encoder;
  ASSERT_TRUE(EncodePattern(encoder, s, 2));
  std::ifstream in(dir_ / "x.mp4", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t n = s.metadata.xmpPacket.size();
  ASSERT_GT(bytes.size(), n + 24);
  const std::string box = bytes.substr(bytes.size() - n - 24);
  EXPECT_EQ(static_cast<unsigned char>(box[3]), n + 24);
  EXPECT_EQ(box.substr(4, 4), "uuid");
  EXPECT_EQ(static_cast<unsigned char>(box[8]), 0xBE);
  EXPECT_EQ(box.substr(24), s.metadata.xmpPacket);
  EXPECT_NE(Probe(dir_ / "x.mp4").find("title=\"Caf\xC3\xA9\""), std::string::npos);
}

TEST_F(EncoderFiles, AudioOnlyFileNeedsNoDeviceAndIsNamedForItsAudioEncoder) {
  EncoderSettings s;
  s.outputPath = dir_ / "a.m4a";
  s.videoCodec = ExportVideoCodec::None;
  s.audioCodec = ExportAudioCodec::Aac;
  s.container = ExportContainer::Mp4;
  Encoder encoder;
  ASSERT_TRUE(encoder.Open(s, nullptr)) << encoder.LastError();
  EXPECT_EQ(encoder.EncoderName(), L"aac");
  EXPECT_EQ(encoder.VideoEncoderThreads(), 0);
  std::vector<float> tone(48000 * 2, 0.25f);
  ASSERT_TRUE(encoder.WriteAudioSamples(tone.data(), 48000));
  EXPECT_FALSE(encoder.WriteAudioSamples(nullptr, 5));
  EXPECT_EQ(encoder.LastError(), "The export audio block is invalid.");
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  EXPECT_NE(Probe(dir_ / "a.m4a").find("codec_name=\"aac\""), std::string::npos);
}

// Each row breaks one rule of the settings check; all are refused the same way.
TEST(EncoderSettingsCheck, InvalidSettingsAreRefused) {
  zk::test::TempDir dir("vu-encode-check");
  struct Case {
    const char* name;
    void (*change)(EncoderSettings&);
  };
  const Case cases[] = {
      {"no video and no audio", [](EncoderSettings& s) { s.videoCodec = ExportVideoCodec::None; }},
      {"empty path", [](EncoderSettings& s) { s.outputPath.clear(); }},
      {"xmp in matroska",
       [](EncoderSettings& s) {
         s.container = ExportContainer::Matroska;
         s.metadata.xmpPacket = "x";
       }},
      {"xmp over 16 MiB", [](EncoderSettings& s) { s.metadata.xmpPacket.assign(16'777'217, 'x'); }},
      {"timed text in matroska",
       [](EncoderSettings& s) {
         s.container = ExportContainer::Matroska;
         s.captionMode = 1;
         s.captions = {{0, 10, L"a"}};
       }},
      {"captions without video",
       [](EncoderSettings& s) {
         s.videoCodec = ExportVideoCodec::None;
         s.includeAudio = true;
         s.audioCodec = ExportAudioCodec::Aac;
         s.captionMode = 1;
         s.captions = {{0, 10, L"a"}};
       }},
      {"cue out of order",
       [](EncoderSettings& s) {
         s.captionMode = 1;
         s.captions = {{20, 30, L"a"}, {10, 40, L"b"}};
       }},
      {"cue of no length",
       [](EncoderSettings& s) {
         s.captionMode = 1;
         s.captions = {{10, 10, L"a"}};
       }},
      {"zero width", [](EncoderSettings& s) { s.width = 0; }},
      {"zero rate",
       [](EncoderSettings& s) {
         s.frameRate = {0, 1};
       }},
      {"cbr with maximum",
       [](EncoderSettings& s) {
         s.rateControl = project::VideoRateControl::Cbr;
         s.maximumBitRate = 30'000'000;
       }},
      {"main10 for h264", [](EncoderSettings& s) { s.profile = project::VideoProfile::Main10; }},
      {"level h264 cannot carry",
       [](EncoderSettings& s) {
         s.width = 1920;
         s.height = 1080;
         s.level = 30;
       }},
      {"bit depth for h264", [](EncoderSettings& s) { s.bitDepth = 10; }},
      {"subsampling for h264",
       [](EncoderSettings& s) { s.chromaSubsampling = project::VideoChromaSubsampling::Yuv444; }},
      {"hardware required but not allowed",
       [](EncoderSettings& s) {
         s.requireHardware = true;
         s.allowHardware = false;
       }},
      {"two passes of h264", [](EncoderSettings& s) { s.pass = 1; }},
      {"hevc 10-bit without hardware",
       [](EncoderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.bitDepth = 10;
         s.allowHardware = false;
       }},
      {"maximum below target", [](EncoderSettings& s) { s.maximumBitRate = 1'000'000; }},
      {"key frame distance for prores",
       [](EncoderSettings& s) {
         s.videoCodec = ExportVideoCodec::ProRes;
         s.container = ExportContainer::QuickTime;
         s.keyframeInterval = 10;
       }},
      {"numbered sequence in mp4", [](EncoderSettings& s) { s.imageSequenceNumbered = true; }},
      {"gif with audio",
       [](EncoderSettings& s) {
         s.container = ExportContainer::Gif;
         s.videoCodec = ExportVideoCodec::Gif;
         s.includeAudio = true;
         s.audioCodec = ExportAudioCodec::Aac;
       }},
      {"gif of one colour",
       [](EncoderSettings& s) {
         s.container = ExportContainer::Gif;
         s.videoCodec = ExportVideoCodec::Gif;
         s.gifColors = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderSettings s = VideoSettings(dir / "v.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    c.change(s);
    Encoder encoder;
    EXPECT_FALSE(encoder.Open(s, TestDevice()));
    EXPECT_EQ(encoder.LastError(), "The export encoder settings are invalid.");
    EXPECT_FALSE(encoder.IsOpen());
  }
  Encoder encoder;
  EXPECT_FALSE(encoder.Open(VideoSettings(dir / "v.mp4", ExportVideoCodec::H264, ExportContainer::Mp4), nullptr));
  EXPECT_EQ(encoder.LastError(), "The export encoder settings are invalid.");
}

TEST(EncoderSettingsCheck, HardwareOnlyWithoutHardwareNamesTheMissingEncoder) {
  zk::test::TempDir dir("vu-encode-hw");
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a render node";
  EncoderSettings s = VideoSettings(dir / "v.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
  s.requireHardware = true;
  Encoder encoder;
  EXPECT_FALSE(encoder.Open(s, TestDevice()));
  EXPECT_EQ(encoder.LastError().rfind("No hardware encoder for the selected video format is present: ", 0), 0u)
      << encoder.LastError();
}

TEST(EncoderCandidates, TableRowsAndDeliveredColour) {
  const auto h264 = VideoEncoderCandidates(ExportVideoCodec::H264, 8, project::VideoChromaSubsampling::Auto, L"");
  ASSERT_FALSE(h264.empty());
  EXPECT_EQ(h264.back().name, "libx264");
  EXPECT_FALSE(h264.back().hardware);
  EXPECT_EQ(h264.back().pixelFormat, AV_PIX_FMT_NV12);
  const auto vp9 = VideoEncoderCandidates(ExportVideoCodec::Vp9, 10, project::VideoChromaSubsampling::Yuv444, L"");
  ASSERT_EQ(vp9.size(), 1u);
  EXPECT_EQ(vp9[0].pixelFormat, AV_PIX_FMT_YUV444P10LE);
  const auto mjpeg = VideoEncoderCandidates(ExportVideoCodec::Mjpeg, 8, project::VideoChromaSubsampling::Auto, L"");
  ASSERT_EQ(mjpeg.size(), 1u);
  EXPECT_EQ(mjpeg[0].pixelFormat, AV_PIX_FMT_YUVJ422P);
  EXPECT_TRUE(VideoEncoderCandidates(ExportVideoCodec::None, 8, project::VideoChromaSubsampling::Auto, L"").empty());

  namespace cc = project::color_code;
  const project::ColorInfo hdr{cc::kMatrixBt2020, cc::kRangeLimited, cc::kTransferPq, cc::kPrimariesBt2020, 10};
  const project::ColorInfo jpeg = DeliveredColorInfo(ExportVideoCodec::Jpeg, hdr);
  EXPECT_EQ(jpeg.matrix, cc::kMatrixBt601);
  EXPECT_EQ(jpeg.range, cc::kRangeFull);
  EXPECT_EQ(jpeg.bitDepth, 8);
  const project::ColorInfo prores = DeliveredColorInfo(ExportVideoCodec::ProRes, project::ColorInfo{});
  EXPECT_EQ(prores.matrix, cc::kMatrixBt709);
  EXPECT_EQ(prores.transfer, cc::kTransferBt1886);
  EXPECT_EQ(prores.bitDepth, 10);
  const project::ColorInfo png = DeliveredColorInfo(ExportVideoCodec::Png, hdr);
  EXPECT_EQ(png.matrix, cc::kMatrixRgb);
  EXPECT_EQ(png.range, cc::kRangeFull);
  EXPECT_EQ(DeliveredColorInfo(ExportVideoCodec::None, hdr), (project::ColorInfo{0, 0, 0, 0, 8}));
  EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_P010LE), 10);
  EXPECT_EQ(PixelFormatBitDepth(-5), 8);
}

}  // namespace
}  // namespace mt::media

namespace mt::media {
namespace {

using project::ExportContainer;
using project::ExportVideoCodec;

EncoderSettings Small(const std::filesystem::path& path, ExportVideoCodec codec, ExportContainer container) {
  EncoderSettings s;
  s.outputPath = path;
  s.width = 64;
  s.height = 48;
  s.frameRate = {10, 1};
  s.videoCodec = codec;
  s.container = container;
  s.includeAudio = false;
  s.audioCodec = project::ExportAudioCodec::None;
  s.videoBitRate = 1'000'000;
  return s;
}

bool WriteFrames(Encoder& encoder, const EncoderSettings& s, int frames) {
  if (!encoder.Open(s, test::TestDevice())) return false;
  for (int i = 0; i < frames; ++i) {
    auto texture = test::PatternTexture(s.width, s.height, i);
    if (!encoder.WriteVideoTexture(texture.get(), i)) return false;
  }
  return encoder.Finish();
}

class EncoderModes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  }
  zk::test::TempDir dir_{"vu-encode-modes"};
};

// Duplicates are dropped and every listed index becomes a key frame; the
// others follow the key frame distance.
TEST_F(EncoderModes, ForcedKeyFramesLandOnTheirPictures) {
  EncoderSettings s = Small(dir_ / "k.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
  s.keyframeInterval = 100;
  s.forcedKeyframes = {7, 3, 3, 40};
  Encoder encoder;
  ASSERT_TRUE(WriteFrames(encoder, s, 10)) << encoder.LastError();
  const std::string report = test::CommandOutput(
      "ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + s.outputPath.string() + "'");
  std::string flags;
  for (const char c : report) {
    if (c == '0' || c == '1') flags += c;
  }
  EXPECT_EQ(flags, "1001000100") << report;
}

TEST_F(EncoderModes, TwoPassesHandTheirStatisticsOn) {
  EncoderSettings s = Small(dir_ / "p1.webm", ExportVideoCodec::Vp9, ExportContainer::WebM);
  s.speed = project::EncoderSpeed::Fastest;  // libvpx's real-time mode would gather no statistics
  s.pass = 1;
  Encoder first;
  ASSERT_TRUE(WriteFrames(first, s, 6)) << first.LastError();
  const std::string stats = first.VideoPassStats();
  ASSERT_FALSE(stats.empty());
  s.outputPath = dir_ / "p2.webm";
  s.pass = 2;
  s.passStats = stats;
  Encoder second;
  ASSERT_TRUE(WriteFrames(second, s, 6)) << second.LastError();
  EXPECT_NE(test::Probe(s.outputPath).find("codec_name=\"vp9\""), std::string::npos);
}

TEST_F(EncoderModes, DurableFragmentedNeedsMp4OrQuickTime) {
  EncoderSettings s = Small(dir_ / "f.mkv", ExportVideoCodec::H264, ExportContainer::Matroska);
  s.durableFragmented = true;
  Encoder refused;
  EXPECT_FALSE(refused.Open(s, test::TestDevice()));
  EXPECT_EQ(refused.LastError(), "Durable fragmented recording requires MP4 or QuickTime.");
  s.container = ExportContainer::Mp4;
  s.outputPath = dir_ / "f.mp4";
  Encoder encoder;
  ASSERT_TRUE(WriteFrames(encoder, s, 12)) << encoder.LastError();
  const std::string counted = test::CommandOutput(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 '" +
      s.outputPath.string() + "'");
  EXPECT_EQ(counted, "12\n");
}

TEST_F(EncoderModes, NumberedImageSequenceWritesOneFileAFrame) {
  EncoderSettings s = Small(dir_ / "take_%04d.png", ExportVideoCodec::Png, ExportContainer::ImageSequence);
  s.imageSequenceNumbered = true;
  s.imageSequenceStartNumber = 120;
  Encoder encoder;
  ASSERT_TRUE(WriteFrames(encoder, s, 3)) << encoder.LastError();
  for (const char* name : {"take_0120.png", "take_0121.png", "take_0122.png"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "take_0123.png"));
}

}  // namespace
}  // namespace mt::media

namespace mt::media {
namespace {

// libx264 writes the settings it ran with into the stream: rate control,
// buffer, key frame distance and B pictures are read back from there.
TEST(EncoderRateControl, SetUpReachesTheEncoder) {
  zk::test::TempDir dir("vu-encode-rc");
  struct Case {
    const char* name;
    void (*change)(EncoderSettings&);
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"low rates are raised to 1 Mb/s", [](EncoderSettings& s) { s.videoBitRate = 500'000; }, {"bitrate=1000 "}},
      {"constant rate fills the buffer",
       [](EncoderSettings& s) {
         s.videoBitRate = 8'000'000;
         s.rateControl = project::VideoRateControl::Cbr;
       },
       {"bitrate=8000 ", "vbv_maxrate=8000 ", "vbv_bufsize=8000 "}},
      {"a cap sets the maximum and buffer",
       [](EncoderSettings& s) {
         s.videoBitRate = 2'000'000;
         s.maximumBitRate = 3'000'000;
       },
       {"vbv_maxrate=3000 ", "vbv_bufsize=3000 "}},
      {"automatic key frames at 29.97 are two seconds",
       [](EncoderSettings& s) {
         s.frameRate = {30000, 1001};
       },
       {"keyint=60 ", "bframes=0 "}},
      {"durable recording halves the distance",
       [](EncoderSettings& s) {
         s.frameRate = {30000, 1001};
         s.durableFragmented = true;
       },
       {"keyint=30 "}},
      {"B pictures above the fastest speed",
       [](EncoderSettings& s) { s.speed = project::EncoderSpeed::Balanced; },
       {"bframes=2 "}},
      {"baseline has none",
       [](EncoderSettings& s) {
         s.speed = project::EncoderSpeed::Balanced;
         s.profile = project::VideoProfile::Baseline;
       },
       {"bframes=0 ", "cabac=0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderSettings s = Small(dir / "rc.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    c.change(s);
    Encoder encoder;
    ASSERT_TRUE(WriteFrames(encoder, s, 2)) << encoder.LastError();
    std::ifstream in(s.outputPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("x264 - core");
    ASSERT_NE(at, std::string::npos);
    const std::string options = bytes.substr(at, bytes.find('\0', at) - at);
    for (const std::string& e : c.expected) EXPECT_NE(options.find(e), std::string::npos) << e << "\n" << options;
  }
}

}  // namespace
}  // namespace mt::media
