#include "project/TranscriptSrt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/FileText.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

namespace mt::project {
namespace {

using zk::test::ReadText;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Ms = S / 1000;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

Clip TranscriptClip(int64_t timelineStart, int64_t sourceIn, int64_t duration, std::vector<TranscriptWord> words) {
  Clip clip;
  clip.id = 7;
  clip.kind = ClipKind::Transcript;
  clip.sourceIn = sourceIn;
  clip.sourceOut = sourceIn + duration;
  clip.timelineStart = timelineStart;
  clip.timelineDuration = duration;
  clip.MutableExtras().transcript.words = std::move(words);
  return clip;
}

std::string Golden(const char* name) {
  return ReadText(std::filesystem::path(VU_TEST_DATA_DIR) / "captions" / name);
}

struct Written {
  bool ok = false;
  std::string error;
  std::string text;
  bool exists = false;
};

Written Write(const Clip& clip, zk::Rational rate = {25, 1}, const std::atomic<bool>* cancel = nullptr) {
  zk::test::TempDir dir("srt");
  Written out;
  std::atomic<uint64_t> done{99};
  std::atomic<uint64_t> total{99};
  out.ok = WriteTranscriptSrt(clip, dir / "captions.txt", &out.error, rate, nullptr, cancel, &done, &total);
  out.exists = std::filesystem::exists(dir / "captions.srt");
  if (out.exists) out.text = ReadText(dir / "captions.srt");
  EXPECT_EQ(done.load(), cancel != nullptr && cancel->load() ? 0u : total.load());
  return out;
}

TEST(TranscriptSrt, MatchesTheGoldenFiles) {
  // Cues on sequence time (the clip starts at 10 s), markup escaped, a cue one tick after a
  // frame boundary moved to the next frame, CR LF endings and no byte order mark.
  const Clip clip =
      TranscriptClip(10 * S, 0, 20 * S,
                     {W(0, 500 * Ms, L"Hello"), W(500 * Ms, S, L"there."), W(3 * S, 3500 * Ms, L"General"),
                      W(3500 * Ms, 4 * S, L"Kenobi"), W(4 * S, 4600 * Ms, L"&"), W(4600 * Ms, 5200 * Ms, L"<friends>"),
                      W(7 * S + 1, 8 * S, L"Late")});
  const Written basic = Write(clip);
  ASSERT_TRUE(basic.ok) << basic.error;
  EXPECT_EQ(basic.text, Golden("transcript_at_ten_seconds.srt"));

  const Written century = Write(TranscriptClip(100 * 3600 * S, 0, 2 * S, {W(0, S, L"Century")}));
  ASSERT_TRUE(century.ok) << century.error;
  EXPECT_EQ(century.text, Golden("transcript_past_99_hours.srt"));
}

TEST(TranscriptSrt, TrimmedClipsCutTheirCues) {
  // The clip shows source 2 s..4 s at timeline 0: the first cue lies outside, the second
  // crosses the clip's end.
  const Clip clip = TranscriptClip(0, 2 * S, 2 * S, {W(0, S, L"gone."), W(3 * S, 5 * S, L"kept")});
  const Written out = Write(clip);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.text, "1\r\n00:00:01,000 --> 00:00:02,000\r\nkept\r\n\r\n");
}

TEST(TranscriptSrt, Failures) {
  Clip video = TranscriptClip(0, 0, S, {W(0, S, L"x")});
  video.kind = ClipKind::Vuzer;
  const struct {
    const char* name;
    Clip clip;
    bool cancel;
    const char* error;
  } cases[] = {
      {"not a transcript", video, false, "The clip is not a transcript."},
      {"no words", TranscriptClip(0, 0, S, {}), false, "No caption cues intersect the exported range."},
      {"blank words", TranscriptClip(0, 0, S, {W(0, S, L" ")}), false, "No caption cues intersect the exported range."},
      {"canceled", TranscriptClip(0, 0, S, {W(0, S, L"x")}), true, "Transcript export canceled."},
  };
  for (const auto& c : cases) {
    const std::atomic<bool> cancel{c.cancel};
    const Written out = Write(c.clip, {25, 1}, &cancel);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_FALSE(out.exists) << c.name;
    EXPECT_EQ(out.error, c.error) << c.name;
  }
}

TEST(TranscriptSrt, SequenceFormUsesTheSequenceRulesAndRate) {
  testing::SequenceBuilder builder({30, 1});
  builder.Transcript(L"T1");
  Sequence sequence = builder.Build();
  TranscriptRules rules;
  rules.charsPerLine = 5;
  sequence.Write().readingRules = rules;
  const Clip clip = TranscriptClip(0, 0, 3 * S, {W(0, S, L"one"), W(S, 2 * S, L"two")});
  zk::test::TempDir dir("srt");
  std::string error;
  ASSERT_TRUE(WriteTranscriptSrt(sequence, clip, dir / "x.srt", &error)) << error;
  EXPECT_EQ(ReadText(dir / "x.srt"), "1\r\n00:00:00,000 --> 00:00:02,000\r\none\r\ntwo\r\n\r\n");
}

}  // namespace
}  // namespace mt::project
