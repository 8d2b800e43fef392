#include "project/TranscriptReadingRules.h"

#include <gtest/gtest.h>

#include "project/Sequence.h"
#include "project/Track.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

std::vector<TranscriptWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<TranscriptWord> words;
  for (const wchar_t* t : texts) {
    TranscriptWord w;
    w.text = t;
    words.push_back(w);
  }
  return words;
}

TEST(TranscriptReadingRules, CjkShareOfTheWords) {
  const TranscriptRules defaults;
  const TranscriptRules cjk = CjkTranscriptRules();
  EXPECT_EQ(cjk.charsPerLine, 16);
  EXPECT_EQ(cjk.charsPerSecond, 8.0);
  EXPECT_EQ(cjk.maxLines, defaults.maxLines);
  EXPECT_EQ(cjk.minGap, defaults.minGap);
  const struct {
    const char* name;
    std::vector<TranscriptWord> words;
    bool cjkRules;
  } cases[] = {
      {"all CJK", Words({L"\u65e5\u672c\u8a9e", L"\u3067\u3059"}), true},
      {"two of four", Words({L"ab", L"\u65e5\u672c"}), true},
      {"two of five", Words({L"abc", L"\u65e5\u672c"}), false},
      {"Hangul", Words({L"\ud55c\uad6d\uc5b4"}), true},
      {"punctuation counts toward the total", Words({L"\u65e5!!"}), false},
      {"no words", {}, false},
      {"empty texts", Words({L"", L""}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(RulesForWords(c.words) == cjk, c.cjkRules) << c.name;
}

class CaptionRowTest : public ::testing::Test {
 protected:
  // Transcript tracks T1 (id 1) and T2 (id 2), one transcript clip each.
  Sequence Make(const wchar_t* firstText, const wchar_t* secondText) {
    SequenceBuilder b;
    b.Transcript(L"T1").Clip(F(0), F(10)).With([&](Clip& c) {
      c.MutableExtras().transcript.words = Words({firstText});
    });
    b.Transcript(L"T2").Clip(F(0), F(10)).With([&](Clip& c) {
      c.MutableExtras().transcript.words = Words({secondText});
    });
    return b.Build();
  }
};

TEST_F(CaptionRowTest, SourceTrackThenFirstEnabled) {
  Sequence s = Make(L"hello", L"\u65e5\u672c\u8a9e");
  const std::vector<Track>& transcripts = s.TracksOfKind(TrackKind::Transcript);
  ASSERT_EQ(transcripts.size(), 2u);
  const uint64_t first = transcripts[0].Id();
  const uint64_t second = transcripts[1].Id();

  EXPECT_EQ(CaptionRowFor(s)->Id(), first);
  EXPECT_EQ(ResolveTranscriptRules(s), TranscriptRules{});

  s.Write().captions.sourceTrack = second;
  EXPECT_EQ(CaptionRowFor(s)->Id(), second);
  EXPECT_EQ(ResolveTranscriptRules(s), CjkTranscriptRules());

  // A disabled source track gives no row at all, not a fallback.
  s.FindTrack(second)->Write().enabled = false;
  EXPECT_EQ(CaptionRowFor(s), nullptr);
  EXPECT_EQ(ResolveTranscriptRules(s), TranscriptRules{});

  // A source id naming no transcript track falls back to the first enabled one.
  s.Write().captions.sourceTrack = 999;
  EXPECT_EQ(CaptionRowFor(s)->Id(), first);
  s.FindTrack(first)->Write().enabled = false;
  EXPECT_EQ(CaptionRowFor(s), nullptr);
}

TEST_F(CaptionRowTest, OwnRulesWinAndDisabledClipsAreSkipped) {
  Sequence s = Make(L"\u65e5\u672c\u8a9e", L"x");
  EXPECT_EQ(ResolveTranscriptRules(s), CjkTranscriptRules());

  // A disabled transcript clip gives the defaults, whatever its language.
  const Track& row = *CaptionRowFor(s);
  const uint64_t clipId = row.Clips().front()->id;
  s.FindClip(clipId)->enabled = false;
  EXPECT_EQ(ResolveTranscriptRules(s), TranscriptRules{});

  // The sequence's own rules are returned unchanged, also for Japanese text.
  TranscriptRules own;
  own.charsPerLine = 30;
  s.Write().readingRules = own;
  EXPECT_EQ(ResolveTranscriptRules(s), own);
  Transcript japanese;
  japanese.words = Words({L"\u65e5\u672c\u8a9e"});
  EXPECT_EQ(ResolveTranscriptRules(s, japanese), own);
  s.Write().readingRules.reset();
  EXPECT_EQ(ResolveTranscriptRules(s, japanese), CjkTranscriptRules());
}

TEST_F(CaptionRowTest, CaptionSourceAndClipFollowTheCaptionsFlag) {
  Sequence s = Make(L"hello", L"there");
  const uint64_t first = s.TracksOfKind(TrackKind::Transcript)[0].Id();
  EXPECT_EQ(CaptionSourceTrack(s), nullptr);  // captions off
  EXPECT_EQ(CaptionClipAt(s, F(1)), nullptr);
  EXPECT_NE(CaptionRowFor(s), nullptr);

  s.Write().captions.enabled = true;
  ASSERT_NE(CaptionSourceTrack(s), nullptr);
  EXPECT_EQ(CaptionSourceTrack(s)->Id(), first);
  const Clip* clip = CaptionClipAt(s, F(1));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Extras().transcript.words[0].text, L"hello");
  EXPECT_EQ(CaptionClipAt(s, F(10)), nullptr);  // past the clip
  s.FindClip(clip->id)->enabled = false;
  EXPECT_EQ(CaptionClipAt(s, F(1)), nullptr);
}

}  // namespace
}  // namespace mt::project
