#include "project/TranscriptCutView.h"

#include <gtest/gtest.h>

#include "project/Track.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Ms = S / 1000;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

std::vector<TranscriptLineKind> Kinds(const TranscriptCutView& view) {
  std::vector<TranscriptLineKind> kinds;
  for (const TranscriptCutLine& line : view.lines) kinds.push_back(line.kind);
  return kinds;
}

// Picture and sound of media 1 over [0, 10 s); a transcript clip over [0, 6 s) with two
// cues split by a break at `secondStart`.
Sequence Recording(int64_t firstEnd, int64_t secondStart) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  b.Audio(L"A1").Clip(0, 10 * S);
  b.Transcript(L"T").Clip(0, 6 * S).With([&](Clip& c) {
    c.MutableExtras().transcript.words = {W(0, firstEnd, L"Hello."), W(secondStart, 4 * S, L"World.")};
    c.MutableExtras().transcript.breakTicks = {secondStart};
  });
  return b.Build();
}

using K = TranscriptLineKind;

TEST(TranscriptCutView, SpeechGapsAndUnrecognizedTime) {
  const TranscriptCutSettings standard;
  // Cue one ends at 1 s (its minimum length); a 0.2 s pause makes no line, 0.25 s does.
  EXPECT_EQ(Kinds(BuildTranscriptCutView(Recording(S, S + 200 * Ms), standard, nullptr)),
            (std::vector<K>{K::Speech, K::Speech, K::Gap, K::Unrecognized}));
  const TranscriptCutView view = BuildTranscriptCutView(Recording(S, S + 250 * Ms), standard, nullptr);
  ASSERT_EQ(Kinds(view), (std::vector<K>{K::Speech, K::Gap, K::Speech, K::Gap, K::Unrecognized}));
  EXPECT_TRUE(view.complete);
  EXPECT_EQ(view.duration, 10 * S);
  EXPECT_EQ(view.lines[0].text, L"Hello.");
  EXPECT_NE(view.lines[0].audioClipId, 0u);
  EXPECT_EQ(view.lines[1].start, S);
  EXPECT_EQ(view.lines[1].end, S + 250 * Ms);
  EXPECT_EQ(view.lines[3].start, 4 * S);  // the rest of the transcript clip
  EXPECT_EQ(view.lines[3].end, 6 * S);
  EXPECT_EQ(view.lines[4].start, 6 * S);  // beyond any transcript clip
  EXPECT_EQ(view.speechLines, 2u);
  EXPECT_EQ(view.gapLines, 2u);
  EXPECT_EQ(view.unrecognizedLines, 1u);
  EXPECT_EQ(view.quietDuration, 0);

  EXPECT_EQ(TranscriptCutLineAt(view, S), 1u);  // a line's end is the next line's start
  EXPECT_EQ(TranscriptCutLineAt(view, -1), view.lines.size());
  const uint64_t picks[] = {0, 1, 99, 3};
  EXPECT_EQ(TranscriptCutRangesFor(view, picks), (std::vector<TimeRange>{{0, S + 250 * Ms}, {4 * S, 6 * S}}));
  const uint64_t none[] = {99};
  EXPECT_TRUE(TranscriptCutRangesFor(view, none).empty());
}

TEST(TranscriptCutView, WithoutWordsEverythingIsUnrecognized) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  b.Audio(L"A1").Clip(0, 10 * S);
  b.Transcript(L"T").Clip(0, 10 * S);
  const TranscriptCutView view = BuildTranscriptCutView(b.Build(), {}, nullptr);
  EXPECT_EQ(Kinds(view), (std::vector<K>{K::Unrecognized}));

  SequenceBuilder tiny;
  tiny.Video(L"V1").Clip(0, 200 * Ms - 200 * Ms % testing::kFrame25);
  EXPECT_TRUE(BuildTranscriptCutView(tiny.Build(), {}, nullptr).lines.empty());
}

TEST(TranscriptCutView, QuietGapsNeedAnEnvelope) {
  struct Envelopes : TranscriptCutEnvelopes {
    TranscriptCutEnvelope envelope{0.1, 1.0f, std::vector<uint8_t>(100, 0)};
    const TranscriptCutEnvelope* FindEnvelope(uint64_t mediaId, int32_t) const override {
      return mediaId == 1 ? &envelope : nullptr;
    }
  } envelopes;
  const Sequence s = Recording(S, 2 * S);
  envelopes.envelope.rowLevels[15] = 250;  // loud inside the first gap [1 s, 2 s)
  TranscriptCutView view = BuildTranscriptCutView(s, {}, &envelopes);
  ASSERT_EQ(view.lines[1].kind, K::Gap);
  EXPECT_FALSE(view.lines[1].quiet);
  envelopes.envelope.rowLevels[15] = 20;  // far below the reference
  view = BuildTranscriptCutView(s, {}, &envelopes);
  EXPECT_TRUE(view.lines[1].quiet);
  EXPECT_GE(view.quietDuration, S);
}

TEST(TranscriptCutView, PureTranscriptCut) {
  EXPECT_TRUE(IsPureTranscriptCut(Recording(S, 2 * S)));
  SequenceBuilder titled;
  titled.Video(L"V1").Clip(0, S).With([](Clip& c) { c.kind = ClipKind::Title; });
  titled.Audio(L"A1").Clip(0, S);
  EXPECT_FALSE(IsPureTranscriptCut(titled.Build()));
  SequenceBuilder twoMedia;
  twoMedia.Video(L"V1").Clip(0, S, 0, 1);
  twoMedia.Audio(L"A1").Clip(0, S, 0, 2);
  EXPECT_FALSE(IsPureTranscriptCut(twoMedia.Build()));
  SequenceBuilder extra;
  extra.Video(L"V1").Clip(0, S);
  extra.Video(L"V2").Clip(0, S);
  extra.Audio(L"A1").Clip(0, S);
  const TranscriptCutView view = BuildTranscriptCutView(extra.Build(), {}, nullptr);
  EXPECT_FALSE(view.complete);
  EXPECT_EQ(view.clipsNotShown, 1u);
}

TEST(TranscriptCutView, OutlineNestsAndCollapses) {
  Sequence s = Recording(S, S + 250 * Ms);
  TranscriptGroup outer{1, L"Outer", 3, true, 0, 4 * S};
  TranscriptGroup inner{2, L"Inner", 0, false, 0, S};
  TranscriptGroup empty{3, L"Empty", 0, false, 8 * S, 9 * S};
  s.MutableTranscriptGroups() = {inner, empty, outer};
  const TranscriptCutView view = BuildTranscriptCutView(s, {}, nullptr);

  const std::vector<TranscriptCutNode> all = BuildTranscriptCutOutline(view, s, false);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].groupId, 1u);
  EXPECT_EQ(all[0].lineCount, 3u);
  EXPECT_EQ(all[0].groupCount, 1u);
  EXPECT_EQ(all[1].groupId, 2u);
  EXPECT_EQ(all[1].depth, 1);
  EXPECT_EQ(all[2].kind, 0);
  EXPECT_EQ(all[2].depth, 2);

  const std::vector<TranscriptCutNode> folded = BuildTranscriptCutOutline(view, s);
  ASSERT_EQ(folded[0].groupId, 1u);
  EXPECT_EQ(folded[1].kind, 0);  // the first line after the collapsed group
  EXPECT_EQ(folded[1].start, 4 * S);
  EXPECT_EQ(folded[1].depth, 0);
  const auto emptyNode =
      std::find_if(folded.begin(), folded.end(), [](const TranscriptCutNode& n) { return n.groupId == 3; });
  ASSERT_NE(emptyNode, folded.end());
  EXPECT_EQ(emptyNode->lineCount, 0u);
}

TEST(TranscriptCutView, GroupsFollowRemovalAndMoves) {
  const std::vector<TranscriptGroup> groups = {{1, L"a", 0, false, 0, 10},
                                               {2, L"b", 0, false, 10, 20},
                                               {3, L"c", 0, false, 25, 30},
                                               {4, L"d", 0, false, 40, 60}};
  const TimeRange removed[] = {{20, 30}, {45, 50}};
  const auto after = GroupsAfterRemoval(groups, removed);
  ASSERT_EQ(after.size(), 3u);  // c lay wholly inside removed time
  EXPECT_EQ(after[1].end, 20);  // b ends where a removal starts
  EXPECT_EQ(after[2].start, 30);
  EXPECT_EQ(after[2].end, 45);

  const TimeRange moved[] = {{20, 30}};
  const auto moves = GroupsAfterMove(groups, moved, 50);
  // d spans the destination and now encloses the block; c moves with its range.
  const auto d = std::find_if(moves.begin(), moves.end(), [](const TranscriptGroup& g) { return g.id == 4; });
  const auto c = std::find_if(moves.begin(), moves.end(), [](const TranscriptGroup& g) { return g.id == 3; });
  ASSERT_NE(d, moves.end());
  ASSERT_NE(c, moves.end());
  EXPECT_EQ(d->start, 30);
  EXPECT_EQ(d->end, 60);
  EXPECT_EQ(c->start, 45);
  EXPECT_EQ(c->end, 50);
  EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end(),
                             [](const TranscriptGroup& x, const TranscriptGroup& y) { return x.start < y.start; }));
}

}  // namespace
}  // namespace mt::project
