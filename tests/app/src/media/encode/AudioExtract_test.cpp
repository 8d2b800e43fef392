#include "media/encode/AudioExtract.h"

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"

#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace mt::media {
namespace {

using zk::test::MediaFixtures;
constexpr int64_t kSecond = zk::kTicksPerSecond;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The size of a WAV file's sample data, from its "data" chunk.
uint32_t DataBytes(const std::string& bytes) {
  const size_t at = bytes.find("data");
  return at == std::string::npos ? 0 : U32At(bytes, at + 4);
}

class AudioExtract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }
  // The 3-second mono ramp, with the rate and channels the item gives.
  static project::MediaItem Ramp(int32_t rate, int32_t channels) {
    project::MediaItem item;
    item.path = MediaFixtures::Get() / "ramp.wav";
    item.audioStreams = 1;
    item.sampleRate = rate;
    item.channelCount = channels;
    return item;
  }
  zk::test::TempDir dir_{"vu-extract"};
  std::atomic<bool> cancel_{false};
};

// Without a rate and channel count the extract is 48 kHz stereo; with the
// item's own mono it starts exactly at the range's first sample.
TEST_F(AudioExtract, CopiesTheRangeAsFloatSamples) {
  const auto out = dir_ / "edit" / "clip.wav";
  const AudioExtractResult r = WriteAudioExtract(Ramp(0, 0), kSecond / 2, kSecond, out, cancel_);
  ASSERT_TRUE(r.succeeded) << zk::ToUtf8(r.message);
  EXPECT_TRUE(r.message.empty());
  EXPECT_EQ(r.framesWritten, 24000);
  std::string bytes = ReadAll(out);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(U32At(bytes, 24), 48000u);
  EXPECT_EQ(bytes[22], 2);                 // channels
  EXPECT_EQ(U32At(bytes, 32) >> 16, 32u);  // bits a sample
  EXPECT_EQ(DataBytes(bytes), 24000u * 2 * 4);

  ASSERT_TRUE(WriteAudioExtract(Ramp(48000, 1), kSecond / 2, kSecond, out, cancel_).succeeded);
  bytes = ReadAll(out);
  ASSERT_EQ(DataBytes(bytes), 24000u * 4);
  const size_t data = bytes.find("data") + 8;
  for (int64_t n : {0, 1, 23999}) {
    float sample = 0;
    std::memcpy(&sample, bytes.data() + data + n * 4, 4);
    EXPECT_FLOAT_EQ(sample, static_cast<float>(MediaFixtures::RampSample(24000 + n)) / 32768.0f) << n;
  }
}

TEST_F(AudioExtract, RefusesEmptyAndOverlongRanges) {
  struct Case {
    const char* name;
    int64_t start, end;
    const wchar_t* message;
  };
  const wchar_t* tooLong =
      L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.";
  const Case cases[] = {
      {"empty", kSecond, kSecond, L"The extract range is empty."},
      {"reversed", kSecond, 0, L"The extract range is empty."},
      {"11,185 seconds of 48 kHz stereo", 0, 11'185 * kSecond, tooLong},
  };
  for (const Case& c : cases) {
    const AudioExtractResult r = WriteAudioExtract(Ramp(48000, 2), c.start, c.end, dir_ / "x.wav", cancel_);
    EXPECT_FALSE(r.succeeded) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
  }
  // 11,184 seconds fit (4,294,656,000 bytes): the request passes the limit
  // and fails only at the missing source.
  project::MediaItem missing = Ramp(48000, 2);
  missing.path = dir_ / "missing.wav";
  const AudioExtractResult r = WriteAudioExtract(missing, 0, 11'184 * kSecond, dir_ / "x.wav", cancel_);
  EXPECT_EQ(r.message.rfind(L"Could not extract audio: ", 0), 0u) << zk::ToUtf8(r.message);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(AudioExtract, CancelBeforeTheFirstBlockLeavesNoFile) {
  cancel_ = true;
  const AudioExtractResult r = WriteAudioExtract(Ramp(48000, 1), 0, kSecond, dir_ / "c.wav", cancel_);
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.message, L"Extract canceled. The clip still uses the original media.");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// A range running past the source's end is refused as short, and the short
// file never replaces an earlier whole extract at the same path.
TEST_F(AudioExtract, ShortExtractKeepsTheEarlierFile) {
  const auto out = dir_ / "keep.wav";
  ASSERT_TRUE(WriteAudioExtract(Ramp(48000, 1), 0, kSecond, out, cancel_).succeeded);
  const std::string good = ReadAll(out);
  const AudioExtractResult r = WriteAudioExtract(Ramp(48000, 1), 2 * kSecond, 5 * kSecond, out, cancel_);
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.message, L"The extract is shorter than the requested range.");
  EXPECT_EQ(r.framesWritten, 48000);  // the source's last second
  EXPECT_EQ(ReadAll(out), good);
  EXPECT_FALSE(std::filesystem::exists(zk::platform::StagingPathFor(out)));
}

TEST_F(AudioExtract, StagedFormLeavesTheDestinationToTheCaller) {
  const auto out = dir_ / "staged.wav";
  const AudioExtractResult r = WriteAudioExtractStaged(Ramp(48000, 1), -1, 0, kSecond / 10, out, cancel_);
  ASSERT_TRUE(r.succeeded) << zk::ToUtf8(r.message);
  EXPECT_FALSE(std::filesystem::exists(out));
  ASSERT_FALSE(r.stagedPath.empty());
  EXPECT_EQ(DataBytes(ReadAll(r.stagedPath)), 4800u * 4);
  // Short in the staged form: nothing is handed out.
  const AudioExtractResult s = WriteAudioExtractStaged(Ramp(48000, 1), -1, 2 * kSecond, 4 * kSecond, out, cancel_);
  EXPECT_FALSE(s.succeeded);
  EXPECT_TRUE(s.stagedPath.empty());
}

}  // namespace
}  // namespace mt::media
