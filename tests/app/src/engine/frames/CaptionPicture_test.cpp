#include "engine/frames/CaptionPicture.h"

#include <gtest/gtest.h>

#include "engine/frames/FramePlanBuilder.h"
#include "support/SequenceBuilder.h"

namespace mt::engine {
namespace {

using project::testing::F;
using project::testing::SequenceBuilder;

project::Transcript Words(std::initializer_list<const wchar_t*> words, int64_t step = F(10)) {
  project::Transcript t;
  int64_t at = 0;
  for (const wchar_t* w : words) {
    t.words.push_back({at, at + step, w});
    at += step;
  }
  return t;
}

// A sequence with one transcript clip of `transcript` over [0, 4 s) on its
// transcript track, captions on from that track.
project::Sequence CaptionedSequence(const project::Transcript& transcript, uint64_t* clipId) {
  SequenceBuilder b;
  b.Transcript(L"T1").Clip(0, F(100)).With([&](project::Clip& c) {
    c.kind = project::ClipKind::Transcript;
    c.MutableExtras().transcript = transcript;
  });
  *clipId = b.LastClipId();
  const uint64_t track = b.LastTrackId();
  project::Sequence sequence = b.Build();
  sequence.Write().captions.enabled = true;
  sequence.Write().captions.sourceTrack = track;
  return sequence;
}

TEST(BuildCaptionPicture, TheCueOnScreenAndNothingWithoutASize) {
  uint64_t clipId = 0;
  const project::Sequence sequence = CaptionedSequence(Words({L"hello", L"world"}), &clipId);
  const project::Clip& clip = *sequence.FindClip(clipId);
  const project::CaptionStyle style;
  auto picture = BuildCaptionPicture(sequence, clip, style, F(5), 1920, 1080, nullptr, nullptr, true);
  ASSERT_TRUE(picture);
  EXPECT_NE(picture->title.text.find(L"hello"), std::wstring::npos);
  EXPECT_EQ(picture->cueStart, 0);
  EXPECT_GT(picture->cueDuration, 0);
  EXPECT_FALSE(BuildCaptionPicture(sequence, clip, style, F(5), 0, 1080, nullptr, nullptr, true));
  EXPECT_FALSE(BuildCaptionPicture(sequence, clip, style, F(5), 1920, -1, nullptr, nullptr, true));
  project::Clip video = clip;
  video.kind = project::ClipKind::Vuzer;
  EXPECT_FALSE(BuildCaptionPicture(sequence, video, style, F(5), 1920, 1080, nullptr, nullptr, true));
}

TEST(BuildCaptionPicture, TheThreadKeepsTheLastFourSegmentations) {
  const project::CaptionStyle style;
  std::vector<project::Sequence> sequences;
  std::vector<uint64_t> ids(5);
  for (int i = 0; i < 5; ++i)
    sequences.push_back(CaptionedSequence(Words({L"word", std::to_wstring(i).c_str()}), &ids[i]));
  auto show = [&](int i) {
    BuildCaptionPicture(sequences[i], *sequences[i].FindClip(ids[i]), style, F(5), 640, 360, nullptr, nullptr, true);
  };
  const uint64_t before = CaptionSegmentationsMadeOnThisThread();
  for (int i = 0; i < 5; ++i) show(i);
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 5u);
  for (int i = 1; i < 5; ++i) show(i);  // the last four are kept
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 5u);
  show(0);  // the first was dropped
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 6u);
}

TEST(BuildProgramFramePlan, TheCaptionTrackIsTheTopLayer) {
  uint64_t clipId = 0;
  project::Sequence sequence = CaptionedSequence(Words({L"hello", L"world"}), &clipId);
  project::Project project;
  const uint64_t id = sequence.Id();
  project.AddSequence(sequence, 0);
  const ProgramFramePlan plan = BuildProgramFramePlan(project, *project.FindSequence(id), F(5), FramePlanOptions{});
  ASSERT_EQ(plan.layers.size(), 1u);
  const ProgramVideoLayerPlan& layer = plan.layers[0];
  EXPECT_TRUE(layer.title);
  EXPECT_EQ(layer.role, ProgramLayerRole::Generated);
  EXPECT_EQ(layer.clip.id, static_cast<uint64_t>(-9));
  EXPECT_EQ(layer.clip.kind, project::ClipKind::Title);
  EXPECT_EQ(layer.clip.name, L"Captions");
  FramePlanOptions none;
  none.includeCaptions = false;
  EXPECT_TRUE(BuildProgramFramePlan(project, *project.FindSequence(id), F(5), none).layers.empty());
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

TEST(BuildCaptionPicture, AnyChangedCharacterMissesTheThreadsCache) {
  const project::CaptionStyle style;
  uint64_t a = 0;
  uint64_t b = 0;
  const project::Sequence first = CaptionedSequence(Words({L"alpha", L"beta"}), &a);
  const project::Sequence second = CaptionedSequence(Words({L"alpha", L"betb"}), &b);
  const uint64_t before = CaptionSegmentationsMadeOnThisThread();
  ASSERT_TRUE(BuildCaptionPicture(first, *first.FindClip(a), style, F(5), 640, 360, nullptr, nullptr, true));
  ASSERT_TRUE(BuildCaptionPicture(first, *first.FindClip(a), style, F(15), 640, 360, nullptr, nullptr, true));
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 1u);
  auto picture = BuildCaptionPicture(second, *second.FindClip(b), style, F(15), 640, 360, nullptr, nullptr, true);
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 2u);
  ASSERT_TRUE(picture);
  EXPECT_NE(picture->title.text.find(L"betb"), std::wstring::npos);
}

TEST(BuildCaptionPicture, ASegmentationOverTheBudgetIsMadeEveryTime) {
  // Four words of 1.5 million characters each: over 16 MiB as wide text.
  project::Transcript transcript;
  for (int i = 0; i < 4; ++i)
    transcript.words.push_back({F(10) * i, F(10) * (i + 1), std::wstring(1500000, static_cast<wchar_t>(L'a' + i))});
  uint64_t id = 0;
  const project::Sequence sequence = CaptionedSequence(transcript, &id);
  const project::CaptionStyle style;
  const uint64_t before = CaptionSegmentationsMadeOnThisThread();
  for (int i = 0; i < 2; ++i)
    BuildCaptionPicture(sequence, *sequence.FindClip(id), style, F(5), 640, 360, nullptr, nullptr, true);
  EXPECT_EQ(CaptionSegmentationsMadeOnThisThread() - before, 2u);
}

TEST(BuildCaptionLayer, AMadeUpTitleClipCentredAtTheStylesOpacity) {
  project::CaptionStyle style;
  style.opacity = 80.0;
  const ProgramVideoLayerPlan layer = BuildCaptionLayer(style, L"Hello there", 100, 900, 1280, 720);
  EXPECT_TRUE(layer.title);
  EXPECT_EQ(layer.role, ProgramLayerRole::Generated);
  EXPECT_EQ(layer.clip.id, static_cast<uint64_t>(-9));
  EXPECT_EQ(layer.clip.kind, project::ClipKind::Title);
  EXPECT_EQ(layer.clip.name, L"Captions");
  EXPECT_EQ(layer.clip.timelineStart, 100);
  EXPECT_EQ(layer.clip.timelineDuration, 900);
  EXPECT_TRUE(layer.clip.opacity.keys.empty());
  EXPECT_EQ(layer.clip.opacity.Evaluate(500), 80.0);
  EXPECT_EQ(layer.clip.motion.positionX.Evaluate(0), 640.0);
  EXPECT_EQ(layer.clip.motion.anchorY.Evaluate(0), 360.0);
  EXPECT_NE(layer.clip.Extras().title.text.find(L"Hello there"), std::wstring::npos);
}

}  // namespace
}  // namespace mt::engine
