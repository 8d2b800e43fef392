#include "media/encode/LoudnessPass.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mt::media {
namespace {

project::LoudnessSettings Enabled() {
  project::LoudnessSettings s;
  s.enabled = true;
  s.standard = project::LoudnessStandard::EbuR128;
  return s;
}

// A stereo programme: a tone whose level steps every second, so that the
// loudness range is not zero.
LoudnessRenderSource Tone(int32_t rate, int32_t channels, double frequency, double amplitude, bool steps = false) {
  auto position = std::make_shared<int64_t>(0);
  return [=](float* out, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i, ++*position) {
      const int64_t n = *position;
      const double level = steps ? amplitude * (1.0 + 0.5 * static_cast<double>((n / rate) % 3)) / 2.0 : amplitude;
      const float v = static_cast<float>(level * std::sin(2.0 * M_PI * frequency * static_cast<double>(n) / rate));
      for (int32_t c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
    return frames;
  };
}

TEST(LoudnessPass, InvalidRequestsAreRefusedBeforeAnyGraph) {
  zk::test::TempDir dir("vu-loudness");
  struct Case {
    const char* name;
    bool enabled;
    int32_t rate, channels;
    int64_t frames;
    bool hasRender;
    bool hasPath;
  };
  const Case cases[] = {
      {"disabled", false, 48000, 2, 100, true, true},  {"3 channels", true, 48000, 3, 100, true, true},
      {"4 channels", true, 48000, 4, 100, true, true}, {"8 channels", true, 48000, 8, 100, true, true},
      {"7999 Hz", true, 7999, 2, 100, true, true},     {"no frames", true, 48000, 2, 0, true, true},
      {"no source", true, 48000, 2, 100, false, true}, {"no path", true, 48000, 2, 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project::LoudnessSettings s = Enabled();
    s.enabled = c.enabled;
    std::string error;
    EXPECT_FALSE(NormalizeAudioToRawFile(
        s, c.rate, c.channels, c.frames, c.hasRender ? Tone(c.rate, c.channels, 440, 0.1) : LoudnessRenderSource(),
        c.hasPath ? dir / "raw.f32" : std::filesystem::path(), nullptr, &error, {}, {}));
    EXPECT_EQ(error, "The loudness normalization request is invalid.");
    EXPECT_FALSE(std::filesystem::exists(dir / "raw.f32"));
  }
}

// The raw file holds exactly the requested frames whatever delay the
// filters add; 5.1 at the lowest rate is accepted.
TEST(LoudnessPass, RawFileHoldsExactlyTheProgramme) {
  zk::test::TempDir dir("vu-loudness");
  struct Case {
    int32_t rate, channels;
    int64_t frames;
  };
  for (const Case c : {Case{48000, 2, 70'001}, Case{8000, 6, 9'000}, Case{44100, 1, 4096}}) {
    SCOPED_TRACE(c.channels);
    std::vector<std::pair<int64_t, int64_t>> progress;
    LoudnessReport report;
    std::string error;
    ASSERT_TRUE(NormalizeAudioToRawFile(Enabled(), c.rate, c.channels, c.frames, Tone(c.rate, c.channels, 440, 0.2),
                                        dir / "raw.f32", &report, &error,
                                        [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }, {}))
        << error;
    EXPECT_EQ(std::filesystem::file_size(dir / "raw.f32"), static_cast<uintmax_t>(4 * c.channels * c.frames));
    EXPECT_EQ(report.sampleFrames, c.frames);
    EXPECT_EQ(report.channels, c.channels);
    EXPECT_EQ(report.sampleRate, c.rate);
    EXPECT_EQ(report.targetLufs, -23.0);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(c.frames, c.frames));
  }
}

// FFmpeg's meter reports silence at its floor of -70 LUFS; its true peak of
// 0 (linear) is no figure, so the peak keeps its starting -99 dBTP.
TEST(LoudnessPass, SilenceMeasuresAtTheMetersFloorWithoutAPeak) {
  zk::test::TempDir dir("vu-loudness");
  LoudnessReport report;
  std::string error;
  auto silence = [](float* out, int64_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    return frames;
  };
  ASSERT_TRUE(NormalizeAudioToRawFile(Enabled(), 48000, 2, 48000, silence, dir / "raw.f32", &report, &error, {}, {}))
      << error;
  EXPECT_EQ(report.integratedLufs, -70.0);
  EXPECT_EQ(report.loudnessRangeLu, 0.0);
  EXPECT_EQ(report.maximumTruePeakDbtp, -99.0);
}

TEST(LoudnessPass, ShortSourceAndCancelFail) {
  zk::test::TempDir dir("vu-loudness");
  std::string error;
  auto shortSource = [](float* out, int64_t frames) {
    std::fill(out, out + frames * 2, 0.1f);
    return frames > 1000 ? frames : frames - 1;  // the last chunk comes up one short
  };
  EXPECT_FALSE(
      NormalizeAudioToRawFile(Enabled(), 48000, 2, 5000, shortSource, dir / "raw.f32", nullptr, &error, {}, {}));
  EXPECT_EQ(error, "The export audio mixer ended during loudness analysis.");
  EXPECT_FALSE(NormalizeAudioToRawFile(Enabled(), 48000, 2, 5000, Tone(48000, 2, 440, 0.1), dir / "raw.f32", nullptr,
                                       &error, {}, [] { return true; }));
  EXPECT_EQ(error, "Loudness normalization was canceled.");
  ASSERT_TRUE(std::filesystem::exists(dir / "raw.f32"));
  EXPECT_EQ(std::filesystem::file_size(dir / "raw.f32"), 0u);
}

TEST(LoudnessPass, LimiterArgumentsCarryTheLinearCeiling) {
  project::LoudnessSettings s = Enabled();
  s.maximumTruePeakDbtp = -2.0;
  EXPECT_EQ(LoudnessLimiterArguments(s).rfind("limit=0.794328234724:attack=10.000:release=100.000:", 0), 0u)
      << LoudnessLimiterArguments(s);
}

// What the pass reports agrees with FFmpeg's own ebur128 meter run by the
// ffmpeg program over the raw file it wrote, within 0.1 LU, and lands near
// the target.
TEST(LoudnessPass, MeasurementAgreesWithFfmpegsMeter) {
  if (!test::HaveFfprobe()) GTEST_SKIP() << "the ffmpeg program is not installed";
  zk::test::TempDir dir("vu-loudness");
  struct Case {
    const char* name;
    project::LoudnessStandard standard;
    double amplitude;
    bool steps;
    bool limiter;
  };
  const Case cases[] = {
      {"quiet steady tone to EBU R128", project::LoudnessStandard::EbuR128, 0.02, false, false},
      {"loud stepped tone to ATSC A/85 with the limiter", project::LoudnessStandard::AtscA85, 0.8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project::LoudnessSettings s = Enabled();
    s.standard = c.standard;
    s.truePeakLimiter = c.limiter;
    LoudnessReport report;
    std::string error;
    const int64_t frames = 48000 * 8;
    ASSERT_TRUE(NormalizeAudioToRawFile(s, 48000, 2, frames, Tone(48000, 2, 997, c.amplitude, c.steps), dir / "raw.f32",
                                        &report, &error, {}, {}))
        << error;
    const std::string log = test::CommandOutput(
        "ffmpeg -v error -f f32le -ar 48000 -ac 2 -i '" + (dir / "raw.f32").string() +
        "' -af ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=- -f null - 2>/dev/null");
    const size_t at = log.rfind("lavfi.r128.I=");
    ASSERT_NE(at, std::string::npos) << log.substr(0, 400);
    const double theirs = std::strtod(log.c_str() + at + 13, nullptr);
    EXPECT_NEAR(report.integratedLufs, theirs, 0.1);
    EXPECT_NEAR(report.integratedLufs, report.targetLufs, 1.0);
  }
}

}  // namespace
}  // namespace mt::media
