#include "engine/frames/FramePlanBuilder.h"

#include <gtest/gtest.h>

#include "project/effects/Transition.h"
#include "support/SequenceBuilder.h"

namespace mt::engine {
namespace {

using project::testing::F;
using project::testing::SequenceBuilder;

project::MediaItem Movie(uint64_t id, int32_t width = 1920, int32_t height = 1080) {
  project::MediaItem media;
  media.id = id;
  media.path = "/media/movie.mp4";
  media.name = L"movie";
  media.width = width;
  media.height = height;
  media.videoStreams = 1;
  media.frameRate = {25, 1};
  media.duration = F(1000);
  media.videoDuration = F(1000);
  return media;
}

struct Fixture {
  project::Project project;
  uint64_t sequenceId = 0;

  const project::Sequence& Sequence() const { return *project.FindSequence(sequenceId); }
  ProgramFramePlan Plan(int64_t time, FramePlanOptions options = {}) const {
    return BuildProgramFramePlan(project, Sequence(), time, options);
  }
};

// Clips made in the editor start centred in their sequence.
void Centre(project::Sequence& sequence) {
  for (project::Track* track : sequence.AllTracks())
    for (size_t i = 0; i < track->ClipCount(); ++i)
      track->MutableClipAt(i)->motion.CenterIn(sequence.Read().settings.width, sequence.Read().settings.height);
}

Fixture WithSequence(project::Sequence sequence, std::vector<project::MediaItem> media = {Movie(1)}) {
  Centre(sequence);
  Fixture f;
  for (auto& m : media) f.project.AddMedia(m, 0);
  f.sequenceId = sequence.Id();
  f.project.AddSequence(std::move(sequence), 0);
  return f;
}

TEST(BuildProgramFramePlan, OneVideoClipIsADirectFrame) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), F(10));
  Fixture f = WithSequence(b.Build());
  const ProgramFramePlan plan = f.Plan(F(5));
  ASSERT_EQ(plan.layers.size(), 1u);
  EXPECT_EQ(plan.frameClass, 0);
  EXPECT_EQ(plan.canvasWidth, 1920);
  EXPECT_EQ(plan.outputHeight, 1080);
  EXPECT_EQ(plan.layers[0].sourceTime, F(15));
  EXPECT_EQ(plan.layers[0].role, ProgramLayerRole::Media);
  EXPECT_FALSE(plan.layers[0].issue);
}

TEST(BuildProgramFramePlan, HiddenClipLeavesTheTrackBelowVisible) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50));
  const uint64_t below = b.LastClipId();
  b.Video(L"V2").Clip(0, F(50));
  const uint64_t top = b.LastClipId();
  Fixture f = WithSequence(b.Build());
  FramePlanOptions options;
  options.hiddenClipId = top;
  const ProgramFramePlan plan = f.Plan(F(1), options);
  ASSERT_EQ(plan.layers.size(), 1u);
  EXPECT_EQ(plan.layers[0].clip.id, below);
  EXPECT_EQ(f.Plan(F(1)).layers.size(), 2u);
  EXPECT_EQ(f.Plan(F(1)).frameClass, 2);
}

TEST(BuildProgramFramePlan, MediaProblemsBecomeIssuesWithTheirRemedies) {
  struct Case {
    const char* name;
    std::function<void(project::MediaItem&)> change;
    bool removeMedia;
    ProgramFrameIssueKind kind;
    const wchar_t* title;
    const wchar_t* remedy;
  };
  const Case cases[] = {
      {"offline", [](project::MediaItem& m) { m.offline = true; }, false, ProgramFrameIssueKind::MediaOffline,
       L"MEDIA OFFLINE", L"Double-click it in the Project panel to Link Media..."},
      {"no video", [](project::MediaItem& m) { m.videoStreams = 0; }, false, ProgramFrameIssueKind::NoVideoStream,
       L"NO VIDEO STREAM", L"Replace this clip with media that contains video."},
      {"missing", [](project::MediaItem&) {}, true, ProgramFrameIssueKind::MediaMissing, L"MEDIA MISSING",
       L"Restore the project media reference or replace this clip."},
  };
  for (const Case& c : cases) {
    SequenceBuilder b;
    b.Video(L"V1").Clip(F(2), F(50), 0, 42);
    project::MediaItem media = Movie(42);
    c.change(media);
    Fixture f = WithSequence(
        b.Build(), c.removeMedia ? std::vector<project::MediaItem>{} : std::vector<project::MediaItem>{media});
    const ProgramFramePlan plan = f.Plan(F(3));
    ASSERT_EQ(plan.layers.size(), 1u) << c.name;
    ASSERT_TRUE(plan.layers[0].issue) << c.name;
    const ProgramFrameIssue& issue = *plan.layers[0].issue;
    EXPECT_EQ(issue.kind, c.kind) << c.name;
    EXPECT_EQ(issue.title, c.title) << c.name;
    EXPECT_EQ(issue.remedy, c.remedy) << c.name;
    EXPECT_EQ(issue.clipStart, F(2)) << c.name;
    EXPECT_EQ(issue.clipEnd, F(52)) << c.name;
    EXPECT_EQ(issue.mediaId, 42u) << c.name;
    EXPECT_EQ(issue.name, c.removeMedia ? L"Media 42" : L"movie") << c.name;
    EXPECT_EQ(plan.frameClass, 2) << c.name;
  }
}

TEST(MakePlanIssue, NamesTheSourceInOrder) {
  project::Sequence sequence;
  project::Clip clip;
  EXPECT_EQ(MakePlanIssue(ProgramFrameIssueKind::MediaMissing, sequence, clip, 0, nullptr, L"", L"").name,
            L"Unnamed media");
  clip.sourceId = 42;
  EXPECT_EQ(MakePlanIssue(ProgramFrameIssueKind::MediaMissing, sequence, clip, 0, nullptr, L"", L"").name, L"Media 42");
  clip.name = L"clip";
  EXPECT_EQ(MakePlanIssue(ProgramFrameIssueKind::MediaMissing, sequence, clip, 0, nullptr, L"", L"").name, L"clip");
  project::MediaItem media;
  media.path = "/x/y/take.mov";
  EXPECT_EQ(MakePlanIssue(ProgramFrameIssueKind::MediaOffline, sequence, clip, 0, &media, L"", L"").name, L"take.mov");
  media.name = L"Take";
  EXPECT_EQ(MakePlanIssue(ProgramFrameIssueKind::MediaOffline, sequence, clip, 0, &media, L"", L"").name, L"Take");
}

TEST(BuildProgramFramePlan, ClipPastTheEndOfItsVideoMakesNoLayer) {
  // Media of 10 s whose video lasts 8 s; the clip shows source from 8 s on.
  project::MediaItem media = Movie(1);
  media.duration = F(250);
  media.videoDuration = F(200);
  for (const auto& [sourceIn, layers] : std::vector<std::pair<int64_t, size_t>>{{F(200) - 1, 1}, {F(201), 0}}) {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(20), sourceIn);
    Fixture f = WithSequence(b.Build(), {media});
    EXPECT_EQ(f.Plan(0).layers.size(), layers) << sourceIn;
  }
}

// A sequence whose only clip nests `inner` over the whole canvas.
project::Sequence Nesting(uint64_t id, uint64_t inner, int64_t length = F(50)) {
  SequenceBuilder b({25, 1}, id);
  b.Video(L"V1").Clip(0, length, 0, inner).With([](project::Clip& c) { c.kind = project::ClipKind::Nested; });
  project::Sequence s = b.Build();
  Centre(s);
  return s;
}

TEST(BuildProgramFramePlan, SelfNestingShowsASequenceSlate) {
  Fixture f = WithSequence(Nesting(100, 100));
  const ProgramFramePlan plan = f.Plan(F(1));
  ASSERT_EQ(plan.layers.size(), 1u);
  ASSERT_TRUE(plan.layers[0].issue);
  EXPECT_EQ(plan.layers[0].issue->kind, ProgramFrameIssueKind::SequenceUnavailable);
  EXPECT_EQ(plan.layers[0].issue->title, L"SEQUENCE UNAVAILABLE");
  EXPECT_EQ(plan.layers[0].issue->remedy, L"Restore the nested sequence or replace this clip.");
}

TEST(BuildProgramFramePlan, NineNestedLevelsPutASlateAtTheNinth) {
  // Sequences 100 -> 200 -> ... -> 900 -> 1000 (which holds a video clip).
  Fixture f;
  f.project.AddMedia(Movie(1), 0);
  SequenceBuilder leaf({25, 1}, 1000 * 1000);
  leaf.Video(L"V1").Clip(0, F(50));
  const uint64_t leafId = leaf.Build().Id();
  f.project.AddSequence(leaf.Build(), 0);
  for (int level = 9; level >= 1; --level) {
    const uint64_t inner = level == 9 ? leafId : static_cast<uint64_t>((level + 1) * 100000);
    f.project.AddSequence(Nesting(static_cast<uint64_t>(level * 100000), inner), 0);
  }
  f.sequenceId = 100000;
  FramePlanOptions keep;
  keep.keepNestedPlans = true;
  const ProgramFramePlan plan = f.Plan(F(1), keep);
  // Walk down: the top plan is depth 0; levels 1..8 hold plans, the ninth a slate.
  const ProgramFramePlan* p = &plan;
  int depth = 0;
  while (p->layers.size() == 1 && p->layers[0].nestedPlan) {
    p = p->layers[0].nestedPlan.get();
    ++depth;
  }
  EXPECT_EQ(depth, 8);
  ASSERT_EQ(p->layers.size(), 1u);
  ASSERT_TRUE(p->layers[0].issue);
  EXPECT_EQ(p->layers[0].issue->kind, ProgramFrameIssueKind::SequenceUnavailable);
  // Flattened, the slate comes up to the top plan with its nesting clip set.
  const ProgramFramePlan flat = f.Plan(F(1));
  ASSERT_EQ(flat.layers.size(), 1u);
  EXPECT_TRUE(flat.layers[0].issue);
  EXPECT_NE(flat.layers[0].nestingClipId, 0u);
}

TEST(BuildProgramFramePlan, NestedSequenceFlattensOrKeepsItsPlan) {
  Fixture f;
  f.project.AddMedia(Movie(1), 0);
  SequenceBuilder inner({25, 1}, 5000);
  inner.Video(L"V1").Clip(0, F(50), F(3));
  project::Sequence innerSequence = inner.Build();
  Centre(innerSequence);
  f.project.AddSequence(innerSequence, 0);
  f.project.AddSequence(Nesting(100, 5000), 0);
  f.sequenceId = 100;
  const ProgramFramePlan flat = f.Plan(F(2));
  ASSERT_EQ(flat.layers.size(), 1u);
  EXPECT_FALSE(flat.layers[0].nestedPlan);
  EXPECT_NE(flat.layers[0].nestingClipId, 0u);
  EXPECT_EQ(flat.layers[0].sourceTime, F(5));
  EXPECT_EQ(flat.layers[0].nestedCanvasWidth, 1920);
  EXPECT_EQ(flat.frameClass, 0);
  FramePlanOptions keep;
  keep.keepNestedPlans = true;
  const ProgramFramePlan kept = f.Plan(F(2), keep);
  ASSERT_EQ(kept.layers.size(), 1u);
  ASSERT_TRUE(kept.layers[0].nestedPlan);
  EXPECT_EQ(kept.layers[0].role, ProgramLayerRole::Nested);
  EXPECT_EQ(kept.frameClass, 2);
  // Past the nested sequence's end: nothing, not a slate.
  project::Sequence* outer = f.project.FindSequence(100);
  outer->TracksOfKind(project::TrackKind::Vuzer)[0].FindClip(outer->CompositeOrder()[0]->Clips()[0]->id)->sourceIn =
      F(60);
  EXPECT_TRUE(f.Plan(F(2)).layers.empty());
}

TEST(BuildProgramFramePlan, TheSameNestedSequenceSideBySideBuildsTwice) {
  Fixture f;
  f.project.AddMedia(Movie(1), 0);
  SequenceBuilder inner({25, 1}, 5000);
  inner.Video(L"V1").Clip(0, F(50));
  f.project.AddSequence(inner.Build(), 0);
  SequenceBuilder outer({25, 1}, 100);
  for (const wchar_t* name : {L"V1", L"V2"}) {
    outer.Video(name).Clip(0, F(50), 0, 5000).With([](project::Clip& c) {
      c.kind = project::ClipKind::Nested;
      c.motion.scale = zk::ConstantCurve(50.0);
    });
  }
  f.project.AddSequence(outer.Build(), 0);
  f.sequenceId = 100;
  const ProgramFramePlan plan = f.Plan(F(1));
  ASSERT_EQ(plan.layers.size(), 2u);
  for (const auto& layer : plan.layers) EXPECT_FALSE(layer.issue);
}

TEST(DisplayGeometryFor, PixelAspectAndRotation) {
  project::MediaItem media;
  media.pixelAspect = {4, 3};
  EXPECT_EQ(DisplayGeometryFor(media, 1440, 1080), (DisplayGeometry{4.0 / 3.0, 0, false, 1920, 1080}));
  media.rotationDegrees = 90;
  EXPECT_EQ(DisplayGeometryFor(media, 1440, 1080), (DisplayGeometry{4.0 / 3.0, 90, true, 1080, 1920}));
  media.interpretation.rotation = project::MediaRotation::Clockwise180;  // interpreted 3: 180 whatever is stored
  EXPECT_EQ(DisplayGeometryFor(media, 1440, 1080).rotationDegrees, 180);
  media.pixelAspect = {100, 1};
  EXPECT_EQ(DisplayGeometryFor(media, 10, 10).pixelAspect, 10.0);
  media.rotationDegrees = -90;
  media.interpretation.rotation = project::MediaRotation::Source;
  EXPECT_EQ(DisplayGeometryFor(media, 10, 10).rotationDegrees, 270);
  EXPECT_EQ(DisplayGeometryFor(project::MediaItem{}, 0, 0), (DisplayGeometry{1.0, 0, false, 1, 1}));
}

// Two clips meeting at F(20) on V1 with a transition of 10 frames centred on the cut.
Fixture TransitionFixture(project::TransitionType type, bool layerBelow = false, bool dropIncoming = false) {
  SequenceBuilder b;
  if (layerBelow) b.Video(L"V0").Clip(0, F(50), 0, 2);
  b.Video(L"V1").Clip(0, F(25)).Clip(F(25), F(25), F(100));
  b.Transition(F(25), F(10), project::TransitionAlignment::centered, type);
  project::Sequence sequence = b.Build();
  if (dropIncoming) {
    project::Track& track = sequence.TracksOfKind(project::TrackKind::Vuzer).back();
    const uint64_t incoming = track.Clips()[1]->id;
    project::Transition* t = track.FindTransition(b.LastTransitionId());
    (void)incoming;
    if (t) t->incomingClipId = 0;
  }
  return WithSequence(std::move(sequence), {Movie(1), Movie(2)});
}

TEST(BuildProgramFramePlan, ClassicTransitionLayers) {
  // 25 % into a transition that runs F(20)..F(30).
  const int64_t quarter = F(20) + F(10) / 4;
  {
    Fixture f = TransitionFixture(project::TransitionType::dipToBlack);
    const ProgramFramePlan plan = f.Plan(F(25));  // p = 0.5: outgoing, black, incoming at 0
    ASSERT_EQ(plan.layers.size(), 2u);
    EXPECT_FLOAT_EQ(plan.layers[0].transitionOpacity, 1.0f);
    EXPECT_TRUE(plan.layers[1].solid);
    EXPECT_FLOAT_EQ(plan.layers[1].transitionOpacity, 1.0f);
    EXPECT_EQ(plan.layers[1].fillColor, (std::array<float, 4>{0, 0, 0, 1}));
  }
  {
    Fixture f = TransitionFixture(project::TransitionType::dipToBlack, true);
    const ProgramFramePlan plan = f.Plan(F(25));  // over another layer: both clips at 0
    ASSERT_EQ(plan.layers.size(), 1u);
  }
  {
    Fixture f = TransitionFixture(static_cast<project::TransitionType>(54));
    const ProgramFramePlan plan = f.Plan(quarter);
    ASSERT_EQ(plan.layers.size(), 2u);
    EXPECT_EQ(plan.layers[0].revealMode, 0);
    EXPECT_EQ(plan.layers[1].revealMode, 42);
    EXPECT_NEAR(plan.layers[1].revealAmount, 0.25f, 1e-4);
  }
  {
    Fixture f = TransitionFixture(project::TransitionType::kineticPush);
    const ProgramFramePlan plan = f.Plan(quarter);
    // Kinetic types draw through their render package as one smart layer.
    ASSERT_EQ(plan.layers.size(), 1u);
    ASSERT_TRUE(plan.layers[0].smartTransition);
    const auto& smart = *plan.layers[0].smartTransition;
    ASSERT_TRUE(smart.outgoingPlan);
    ASSERT_TRUE(smart.incomingPlan);
    EXPECT_EQ(smart.incomingPlan->surfaceBitDepth, 16u);
    EXPECT_EQ(smart.incomingPlan->outputTransfer, 4);
    EXPECT_TRUE(smart.incomingPlan->intermediateOutput);
    EXPECT_NEAR(smart.progress, 0.25f, 1e-4);
    for (const auto& layer : smart.outgoingPlan->layers) EXPECT_EQ(layer.role, ProgramLayerRole::Media);
  }
}

TEST(BuildProgramFramePlan, CrossDissolvePlansTwoSides) {
  Fixture f = TransitionFixture(project::TransitionType::crossDissolve);
  const ProgramFramePlan plan = f.Plan(F(20) + F(10) / 4);
  ASSERT_EQ(plan.layers.size(), 1u);
  ASSERT_TRUE(plan.layers[0].smartTransition);
  const auto& smart = *plan.layers[0].smartTransition;
  EXPECT_EQ(smart.packageId, "dissolve");
  ASSERT_TRUE(smart.outgoingPlan && smart.incomingPlan);
  EXPECT_EQ(smart.outgoingPlan->layers[0].sourceTime, F(20) + F(10) / 4);
  EXPECT_EQ(smart.incomingPlan->layers[0].sourceTime, F(100) - F(5) + F(10) / 4);
  EXPECT_FALSE(smart.outgoingFallback.enabled);
}

TEST(BuildProgramFramePlan, AudioOnlyTransitionsLeaveTheClipDrawn) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50));
  project::Sequence sequence = b.Build();
  Fixture f = WithSequence(std::move(sequence));
  EXPECT_EQ(f.Plan(F(5)).layers.size(), 1u);
}

TEST(BuildProgramFramePlan, FadeAndAdjustmentRules) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50)).With([](project::Clip& c) { c.fadeIn = F(10); });
  b.Video(L"V2").Clip(0, F(50)).With([](project::Clip& c) { c.kind = project::ClipKind::Adjustment; });
  Fixture f = WithSequence(b.Build());
  EXPECT_TRUE(f.Plan(0).layers.empty());  // fade gain 0; the adjustment has nothing below
  const ProgramFramePlan plan = f.Plan(F(5));
  ASSERT_EQ(plan.layers.size(), 2u);
  EXPECT_LT(plan.layers[0].transitionOpacity, 1.0f);
  EXPECT_TRUE(plan.layers[1].adjustment);
  EXPECT_EQ(plan.layers[1].role, ProgramLayerRole::Adjustment);
}

}  // namespace
}  // namespace mt::engine
