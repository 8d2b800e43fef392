#include "project/CaptionWordTiming.h"

#include <gtest/gtest.h>

#include "project/Track.h"
#include "project/captions/TranscriptSegmentation.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

Clip TranscriptClip(std::vector<TranscriptWord> words) {
  Clip clip;
  clip.id = 5;
  clip.kind = ClipKind::Transcript;
  clip.sourceOut = 10 * S;
  clip.timelineStart = 20 * S;
  clip.timelineDuration = 10 * S;
  clip.MutableExtras().transcript.words = std::move(words);
  return clip;
}

CaptionWordSchedule Schedule(std::vector<std::pair<int64_t, int64_t>> times, int64_t length) {
  CaptionWordSchedule schedule;
  schedule.timed = true;
  schedule.timelineEnd = length;
  for (const auto& [start, end] : times) schedule.units.push_back({L"w", start, end, start, end, false});
  return schedule;
}

TEST(CaptionWordTiming, CueAndScheduleOfAClip) {
  const Clip clip = TranscriptClip({W(0, S / 2, L"one"), W(S / 2, S, L"two"), W(S, 3 * S, L"three")});
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(clip.Extras().transcript);
  const CaptionClipCue cue = CaptionCueInClip(clip, segmentation, 20 * S + S / 4);
  ASSERT_TRUE(cue.found);
  EXPECT_EQ(cue.timelineStart, 20 * S);
  EXPECT_EQ(cue.text, L"one two three");
  EXPECT_FALSE(CaptionCueInClip(clip, segmentation, 19 * S).found);

  const CaptionWordSchedule schedule = CaptionWordsInClip(clip, segmentation, 20 * S);
  ASSERT_EQ(schedule.units.size(), 3u);
  EXPECT_TRUE(schedule.timed);
  EXPECT_EQ(schedule.units[1].start, S / 2);
  EXPECT_EQ(schedule.Text(), L"one two three");
  EXPECT_EQ(schedule.UnitSchedule().size(), 3u);

  const Clip same = TranscriptClip({W(0, S, L"a"), W(0, S, L"b"), W(0, S, L"c")});
  EXPECT_FALSE(CaptionWordsInClip(same, SegmentTranscriptDocument(same.Extras().transcript), 20 * S).timed);
  Clip reversed = clip;
  reversed.speed.reverse = true;
  EXPECT_FALSE(CaptionWordsInClip(reversed, segmentation, 29 * S).timed);
  const Clip still = TranscriptClip({W(S, S, L"x")});
  EXPECT_FALSE(CaptionWordsInClip(still, SegmentTranscriptDocument(still.Extras().transcript), 21 * S).timed);
}

TEST(CaptionWordTiming, CursorAndStates) {
  const CaptionWordSchedule schedule = Schedule({{0, 10}, {20, 30}}, 100);
  const struct {
    int64_t t;
    uint64_t speaking;
    uint64_t said;
  } cases[] = {{-1, kNoSpeakingWord, 0}, {5, 0, 0}, {15, kNoSpeakingWord, 1}, {25, 1, 1}, {30, kNoSpeakingWord, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionWordCursorAt(schedule, c.t), (CaptionWordCursor{c.speaking, c.said})) << c.t;
  }
  EXPECT_EQ(CaptionWordStatesAt(schedule, 25),
            (std::vector<CaptionWordState>{CaptionWordState::Said, CaptionWordState::Speaking}));
  EXPECT_STREQ(CaptionWordStateDisplayName(static_cast<CaptionWordState>(7)), L"Coming");
}

TEST(CaptionWordTiming, FramesForEveryWord) {
  CaptionWordSchedule a = Schedule({{0, 2}, {3, 4}, {5, 6}}, 100);
  EXPECT_TRUE(FitCaptionWordsToFrameGrid(&a, 10));
  EXPECT_EQ(a.UnitSchedule(), (TitleUnitSchedule{{0, 10}, {10, 20}, {20, 30}}));
  CaptionWordSchedule b = Schedule({{0, 50}, {60, 70}, {95, 100}}, 100);
  EXPECT_TRUE(FitCaptionWordsToFrameGrid(&b, 10));
  EXPECT_EQ(b.UnitSchedule(), (TitleUnitSchedule{{0, 50}, {60, 70}, {90, 100}}));
  CaptionWordSchedule c = Schedule({{0, 1}, {1, 2}, {2, 3}}, 20);
  EXPECT_FALSE(FitCaptionWordsToFrameGrid(&c, 10));
  EXPECT_EQ(c.UnitSchedule(), (TitleUnitSchedule{{0, 6}, {6, 13}, {13, 20}}));
}

TEST(CaptionWordTiming, VisibleTextAndCase) {
  CaptionClipCue cue;
  cue.found = true;
  cue.text = L"a b c d e f g h";
  CaptionWordSchedule schedule;
  schedule.timed = true;
  for (int k = 0; k < 8; ++k)
    schedule.units.push_back({std::wstring(1, L"abcdefgh"[k]), 0, 0, k * 10, k * 10 + 5, false});
  CaptionStyle run;
  run.window = CaptionWindow::Run;
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 12, run).text, L"a b");
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 62, run).text, L"d e f g");
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 67, run).text, L"d e f g");  // a pause: ends on the last said
  run.runWords = 12;
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 72, run).text, L"a b c d e f g h");
  CaptionStyle word;
  word.window = CaptionWindow::Word;
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 7, word).text, L"");
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, -1, run).text, L"");
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 22, word).words, (std::vector<uint64_t>{2}));
  CaptionStyle line;
  line.textCase = CaptionTextCase::Uppercase;
  EXPECT_EQ(VisibleCaptionTextFor(cue, {}, schedule, 0, line).words.size(), 8u);
  schedule.units.pop_back();
  EXPECT_TRUE(VisibleCaptionTextFor(cue, {}, schedule, 0, line).words.empty());

  EXPECT_EQ(ApplyCaptionTextCase(L"hello WORLD\nnew line", CaptionTextCase::TitleCase), L"Hello World\nNew Line");
  EXPECT_EQ(ApplyCaptionTextCase(L"hello WORLD\nnew line", CaptionTextCase::Uppercase), L"HELLO WORLD\nNEW LINE");
  EXPECT_EQ(ApplyCaptionTextCase(L"don't a-b", CaptionTextCase::TitleCase), L"Don't A-b");
  // Letters beyond ASCII change case too, whatever the process's locale.
  EXPECT_EQ(ApplyCaptionTextCase(L"\u00e9t\u00e9 \u03b1", CaptionTextCase::Uppercase), L"\u00c9T\u00c9 \u0391");
  EXPECT_EQ(ApplyCaptionTextCase(L"\u00c9T\u00c9", CaptionTextCase::TitleCase), L"\u00c9t\u00e9");

  UnitMotion motion;
  EXPECT_EQ(WordsMotionDuration(motion, TitleAnimationPreset::FadeUnits, S), S * 8 / 100);
  EXPECT_EQ(WordsMotionDuration(motion, TitleAnimationPreset::FadeUnits, S / 20), S / 20);
  motion.unitDuration = S / 5;
  EXPECT_EQ(WordsMotionDuration(motion, TitleAnimationPreset::None, 0), S / 5);
}

TEST(CaptionWordTiming, SpokenDraws) {
  CaptionSpokenState state;
  state.schedule = Schedule({{0, S}, {S, 2 * S}}, 2 * S);
  state.highlight.enabled = true;
  state.highlight.attack = S / 10;
  state.highlight.spokenScale = 1.2;
  state.highlight.comingOpacity = 0.5;
  // The second word started 0.05 s before the middle of the frame: half way there.
  const auto draws = BuildSpokenCaptionDraws(L"one two", state, S + S / 20);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_DOUBLE_EQ(draws[1].frame.colorWeight, 0.5);
  EXPECT_DOUBLE_EQ(draws[1].frame.scaleX, 1.1);
  EXPECT_DOUBLE_EQ(draws[0].frame.colorWeight, 0.0);  // said in the look's own fill
  EXPECT_DOUBLE_EQ(BuildSpokenCaptionDraws(L"one two", state, S / 20)[1].frame.opacity, 0.5);

  EXPECT_EQ(draws[0].span, (std::pair<size_t, size_t>{0, 4})) << "a word unit keeps the blank after it";
  EXPECT_EQ(draws[1].span, (std::pair<size_t, size_t>{4, 3}));

  state.highlight.enabled = false;
  EXPECT_TRUE(BuildSpokenCaptionDraws(L"one two", state, 0).empty());
  state.highlight.enabled = true;
  state.schedule.timed = false;
  EXPECT_TRUE(BuildSpokenCaptionDraws(L"one two", state, 0).empty());
}

TEST(CaptionWordTiming, SpokenDrawsCarryTheLooksWordMotion) {
  CaptionSpokenState state;
  state.schedule = Schedule({{0, S}, {S, 2 * S}}, 2 * S);
  state.unitMotion = true;
  state.animationPreset = TitleAnimationPreset::WordPop;
  // Unset unit duration: each word pops for 0.12 s from its start.
  const int64_t pop = 30481920000;
  auto draws = BuildSpokenCaptionDraws(L"one two", state, pop / 2);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].frame, PresetUnitFrame(TitleAnimationPreset::WordPop, 0.5, 0));
  EXPECT_EQ(draws[1].frame, PresetUnitFrame(TitleAnimationPreset::WordPop, 0.0, 1)) << "waits in its entrance state";
  draws = BuildSpokenCaptionDraws(L"one two", state, S + pop);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].frame, TitleUnitFrame{}) << "at rest once its pop is over";

  // The highlight is laid over the motion: the speaking word grows from the popped scale.
  state.highlight.enabled = true;
  state.highlight.attack = 0;
  state.highlight.spokenScale = 2.0;
  draws = BuildSpokenCaptionDraws(L"one two", state, pop / 2);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_DOUBLE_EQ(draws[0].frame.scaleX, PresetUnitFrame(TitleAnimationPreset::WordPop, 0.5, 0).scaleX * 2.0);

  // A custom word motion of the look (no preset) with an explicit unit duration.
  state.highlight.enabled = false;
  state.animationPreset = TitleAnimationPreset::None;
  state.motion.offsetY = 0.2;
  state.motion.unitDuration = S / 2;
  draws = BuildSpokenCaptionDraws(L"one two", state, S / 4);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_DOUBLE_EQ(draws[0].frame.offsetY, 0.1);
}

TEST(CaptionWordTiming, CueAtOnTheSequence) {
  SequenceBuilder b;
  b.Transcript(L"T").Clip(0, 10 * S).With([](Clip& c) {
    c.MutableExtras().transcript.words = {W(0, S, L"hi")};
    TranscriptCueStyleOverride bold;
    bold.bold = true;
    c.MutableExtras().transcript.cueStyleOverrides = {bold};
  });
  Sequence s = b.Build();
  EXPECT_EQ(CaptionCueAt(s, S / 2).text, L"");  // captions off
  s.Write().captions.enabled = true;
  const CaptionShownCue shown = CaptionCueAt(s, S / 2);
  EXPECT_EQ(shown.text, L"hi");
  ASSERT_TRUE(shown.override.has_value());
  EXPECT_EQ(shown.override->bold, std::optional<bool>(true));
  EXPECT_EQ(CaptionWordsAt(s, S / 2).units.size(), 1u);
}

}  // namespace
}  // namespace mt::project
