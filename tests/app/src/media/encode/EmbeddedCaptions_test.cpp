#include "framework/core/Time.h"
#include "media/encode/Encoder.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mt::media {
namespace {

using project::ExportAudioCodec;
using project::ExportContainer;
using project::ExportVideoCodec;

constexpr int64_t kSecond = zk::kTicksPerSecond;

TEST(PlainTextToAss, EscapesLineBreaksBackslashesAndBraces) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"carriage return and line feed count once", "a\r\nb", "a\\Nb"},
      {"lone line feed and carriage return", "a\nb\rc", "a\\Nb\\Nc"},
      {"override block is made literal", "{\\i1}", "\\{{}\\\xE2\x81\xA0i1}"},
      {"closing brace and UTF-8 pass", "}\xC3\xA9", "}\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainTextToAss(c.in), c.out) << c.name;
}

class EmbeddedCaptions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  }
  EncoderSettings Settings(const char* file, ExportContainer container, int mode) {
    EncoderSettings s;
    s.outputPath = dir_ / file;
    s.width = 64;
    s.height = 48;
    s.frameRate = {10, 1};
    s.videoCodec = ExportVideoCodec::H264;
    s.container = container;
    s.includeAudio = false;
    s.audioCodec = ExportAudioCodec::None;
    s.captionMode = mode;
    return s;
  }
  // Writes frames 0..frames-1; false with the encoder's message on the first failure.
  bool Run(Encoder& encoder, const EncoderSettings& s, int frames) {
    if (!encoder.Open(s, test::TestDevice())) return false;
    for (int i = 0; i < frames; ++i) {
      auto texture = test::PatternTexture(s.width, s.height, i);
      if (!encoder.WriteVideoTexture(texture.get(), i)) return false;
    }
    return encoder.Finish();
  }
  zk::test::TempDir dir_{"vu-captions"};
};

TEST_F(EmbeddedCaptions, SubRipInMatroskaIsTheDefaultStreamWithEveryCue) {
  EncoderSettings s = Settings("c.mkv", ExportContainer::Matroska, 2);
  s.captions = {{0, kSecond / 2, L"First line\nsecond line"},
                {kSecond / 2, kSecond, L"Caf\u00e9 \u00e0 la carte"},
                {kSecond * 3, kSecond * 4, L"After the last frame"},
                {kSecond * 5, kSecond * 5 + 1, L"One tick"}};
  Encoder encoder;
  ASSERT_TRUE(Run(encoder, s, 10)) << encoder.LastError();
  const std::string report = test::Probe(s.outputPath);
  EXPECT_NE(report.find("streams.stream.1.codec_name=\"subrip\""), std::string::npos) << report;
  EXPECT_NE(report.find("streams.stream.1.disposition.default=1"), std::string::npos) << report;
  const std::string srt = test::CommandOutput("ffmpeg -v error -i '" + s.outputPath.string() + "' -map 0:s:0 -f srt -");
  EXPECT_NE(srt.find("00:00:00,000 --> 00:00:00,500\nFirst line\r\nsecond line"), std::string::npos) << srt;
  EXPECT_NE(srt.find("Caf\xC3\xA9 \xC3\xA0 la carte"), std::string::npos) << srt;
  EXPECT_NE(srt.find("00:00:03,000 --> 00:00:04,000\nAfter the last frame"), std::string::npos) << srt;
  // A cue of one tick lasts one millisecond.
  EXPECT_NE(srt.find("00:00:05,000 --> 00:00:05,001\nOne tick"), std::string::npos) << srt;
}

TEST_F(EmbeddedCaptions, TimedTextInMp4) {
  EncoderSettings s = Settings("c.mp4", ExportContainer::Mp4, 1);
  s.captions = {{kSecond / 10, kSecond / 2, L"Hello"}};
  Encoder encoder;
  ASSERT_TRUE(Run(encoder, s, 5)) << encoder.LastError();
  const std::string report = test::Probe(s.outputPath);
  EXPECT_NE(report.find("codec_name=\"mov_text\""), std::string::npos) << report;
}

TEST_F(EmbeddedCaptions, CueTextIsLimitedTo60KiB) {
  struct Case {
    size_t bytes;
    bool written;
  };
  for (const Case c : {Case{61'440, true}, Case{61'441, false}}) {
    SCOPED_TRACE(c.bytes);
    EncoderSettings s = Settings("big.mkv", ExportContainer::Matroska, 2);
    s.captions = {{kSecond, kSecond * 2, std::wstring(c.bytes, L'a')}};
    Encoder encoder;
    EXPECT_EQ(Run(encoder, s, 3), c.written);
    if (!c.written) {
      EXPECT_EQ(encoder.LastError(), "An embedded caption cue is empty or larger than 60 KiB.");
    }
  }
}

}  // namespace
}  // namespace mt::media
