#include "media/encode/AudioEncoder.h"

#include "framework/platform/DurableFile.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace mt::media {
namespace {

using project::ExportAudioCodec;
using project::ExportContainer;

AudioEncoderSettings Wav(const std::filesystem::path& path) {
  AudioEncoderSettings s;
  s.outputPath = path;
  s.codec = ExportAudioCodec::Pcm;
  s.container = ExportContainer::Wave;
  return s;
}

TEST(AudioEncoder, StandaloneExportAppearsOnlyWhenFinishCommitsIt) {
  zk::test::TempDir dir("vu-audio-enc");
  const auto path = dir / "out" / "a.wav";
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream(path) << "previous"; }
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.Open(Wav(path))) << encoder.LastError();
  EXPECT_EQ(encoder.EncoderName(), L"pcm_s16le");
  std::vector<float> block(4800 * 2, 0.5f);
  ASSERT_TRUE(encoder.WriteSamples(block.data(), 4800));
  ASSERT_TRUE(encoder.WriteSamples(nullptr, 0));
  EXPECT_EQ(std::filesystem::file_size(path), 8u);  // still the previous file
  ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
  // 4,800 stereo 16-bit frames after a header of some 44 to 100 bytes.
  EXPECT_GE(std::filesystem::file_size(path), 44u + 4800u * 4u);
  EXPECT_LT(std::filesystem::file_size(path), 100u + 4800u * 4u);
  EXPECT_EQ(std::filesystem::file_size(zk::platform::BackupPathFor(path)), 8u);
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_FALSE(encoder.Finish());
}

TEST(AudioEncoder, AbandonedExportLeavesNoFile) {
  zk::test::TempDir dir("vu-audio-enc");
  const auto path = dir / "b.wav";
  {
    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Open(Wav(path)));
    std::vector<float> block(1000 * 2, 0.1f);
    ASSERT_TRUE(encoder.WriteSamples(block.data(), 1000));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(AudioEncoder, RefusesBadSettingsAndRaisesLowRates) {
  zk::test::TempDir dir("vu-audio-enc");
  struct Case {
    const char* name;
    void (*change)(AudioEncoderSettings&);
    const char* error;  // empty: opens
  };
  const Case cases[] = {
      {"no path", [](AudioEncoderSettings& s) { s.outputPath.clear(); }, "The audio export settings are invalid."},
      {"no codec", [](AudioEncoderSettings& s) { s.codec = ExportAudioCodec::None; },
       "The audio export settings are invalid."},
      {"rate 0", [](AudioEncoderSettings& s) { s.sampleRate = 0; },
       "The export audio format is invalid or unavailable."},
      {"65 channels", [](AudioEncoderSettings& s) { s.channels = 65; },
       "The export audio format is invalid or unavailable."},
      {"64 channels", [](AudioEncoderSettings& s) { s.channels = 64; }, ""},
      {"rate 4000", [](AudioEncoderSettings& s) { s.sampleRate = 4000; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioEncoderSettings s = Wav(dir / "c.wav");
    c.change(s);
    AudioEncoder encoder;
    EXPECT_EQ(encoder.Open(s), c.error[0] == '\0');
    EXPECT_EQ(encoder.LastError(), c.error);
  }
  if (!test::HaveFfprobe()) return;
  AudioEncoderSettings s = Wav(dir / "low.wav");
  s.sampleRate = 4000;
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.Open(s));
  std::vector<float> block(800 * 2, 0.0f);
  ASSERT_TRUE(encoder.WriteSamples(block.data(), 800));
  ASSERT_TRUE(encoder.Finish());
  EXPECT_NE(test::Probe(s.outputPath).find("sample_rate=\"8000\""), std::string::npos);
}

TEST(AudioEncoder, LookupTables) {
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::Matroska), "matroska");
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::ImageSequence), "image2");
  EXPECT_EQ(ExportContainerFormatName(static_cast<ExportContainer>(99)), nullptr);
  EXPECT_STREQ(ExportAudioCodecName(ExportAudioCodec::Mp3), "libmp3lame");
  EXPECT_EQ(ExportAudioCodecName(ExportAudioCodec::None), nullptr);
  EXPECT_STREQ(ExportFinalizeFailureMessage(true), "Could not close the export");
  EXPECT_STREQ(ExportFinalizeFailureMessage(false), "Could not finish the export");
}

}  // namespace
}  // namespace mt::media
