// The shared command law is only as strong as the comparison it decides with: these tests
// show that the records' equality (and the dump that explains a failure) sees a change of
// every part of the document, and that the law fails commands that break it (an undo that
// forgets a field, a redo with other ids, a refused command that leaves a change behind, a
// wrong NothingToDo, an undo that lowers the id counter).

#include "support/CommandLaw.h"
#include "support/GraphicFixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ProjectDump.h"
#include "support/TestProject.h"

namespace mt::project::testing {
namespace {

constexpr uint64_t kMedia = 10;

struct Rich {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  uint64_t trackId = 0;
  uint64_t transitionId = 0;
  uint64_t binId = 0;
};

EffectParam Param(const wchar_t* name, double value) {
  EffectParam p;
  p.WriteDescriptor().name = name;
  p.value.constant = value;
  return p;
}

// A project with one of everything the dump must see: a clip with an effect, a mask with
// a contour and a point, a graphic override, backdrop and particle parameters and a
// transcript; a transition with parameters; a marker and a transcript group; a media
// item with analyses; a bin with a saved layout; a graphic definition.
Rich MakeRich() {
  Rich r;
  Project& p = r.project;
  r.binId = p.AddBin(L"Bin", 0)->id;
  AddTestMedia(p, kMedia, "/media/a.mov", r.binId);
  MediaItem* media = p.FindMedia(kMedia);
  media->beats.present = true;
  media->beats.ticks = {1, 2, 3};
  MediaTrackedTarget target;
  target.id = 1;
  target.samples =
      std::make_shared<const std::vector<TrackedTargetSample>>(std::vector<TrackedTargetSample>{{0.25f, 0.5f, 1, 0}});
  media->trackedTargets.push_back(target);

  GraphicDefinition definition = support::ValidGraphicDefinition(0, "lower-third");
  GraphicParameter title;
  title.id = "title";
  title.label = L"Title";
  definition.parameters.push_back(title);
  p.AddGraphicDefinition(definition);

  SequenceBuilder b(zk::Rational{25, 1}, 1000);
  b.Video(L"V1").Clip(0, F(10), 0, kMedia).Clip(F(10), F(10), F(10), kMedia).Transition(F(10), F(4));
  r.trackId = b.LastTrackId();
  r.transitionId = b.LastTransitionId();
  const uint64_t maskId = b.NextId();
  const uint64_t contourId = b.NextId();
  const uint64_t pointId = b.NextId();
  const uint64_t effectId = b.NextId();
  b.With([&](Clip& c) {
    Mask mask;
    mask.id = maskId;
    MaskContour contour;
    contour.id = contourId;
    MaskPoint point;
    point.id = pointId;
    contour.points.push_back(point);
    mask.contours.push_back(contour);
    c.masks.push_back(mask);
    Effect effect;
    effect.id = effectId;
    effect.params.push_back(Param(L"Amount", 0.5));
    c.effects.push_back(effect);
    c.MutableExtras().graphic.overrides.push_back(GraphicParameterOverride{"title", {}});
    c.MutableExtras().backdrop.params.push_back(Param(L"Speed", 1));
    c.MutableExtras().particle.params.push_back(Param(L"Count", 10));
    c.MutableExtras().transcript.words.push_back(TranscriptWord{0, 10, L"hello", 1.0f, false});
  });
  r.clipId = b.LastClipId();
  b.Marker(F(3));
  b.Audio(L"A1").Clip(0, F(10), 0, kMedia);
  Sequence sequence = b.Build();
  sequence.MutableTranscriptGroups().push_back(TranscriptGroup{b.NextId(), L"Intro", 0, false, 0, F(5)});
  sequence.FindTrack(r.trackId)->FindTransition(r.transitionId)->params.push_back(Param(L"Softness", 0.5));
  r.sequenceId = AddTestSequence(p, sequence, r.binId);
  p.FindBin(r.binId)->freeformLayouts.push_back(FreeformLayout{
      L"Saved", {{kMedia, 16, 32, FreeformItemSize::Medium}, {r.sequenceId, 0, 0, FreeformItemSize::Small}}});
  return r;
}

Clip& ClipOf(Rich& r) {
  return *r.project.FindSequence(r.sequenceId)->FindClip(r.clipId);
}
Transition& TransitionOf(Rich& r) {
  return *r.project.FindSequence(r.sequenceId)->FindTrack(r.trackId)->FindTransition(r.transitionId);
}
MediaItem& MediaOf(Rich& r) {
  return *r.project.FindMedia(kMedia);
}

TEST(ProjectDumpTest, SeesAChangeOfEveryPartOfTheDocument) {
  struct Case {
    const char* name;
    std::function<void(Rich&)> change;
  };
  const Case cases[] = {
      // Clips.
      {"title text", [](Rich& r) { ClipOf(r).MutableExtras().title.text = L"Other"; }},
      {"title animation", [](Rich& r) { ClipOf(r).MutableExtras().title.animation.enabled = true; }},
      {"title shadow", [](Rich& r) { ClipOf(r).MutableExtras().title.shadowBlur = 9; }},
      {"transcript word", [](Rich& r) { ClipOf(r).MutableExtras().transcript.words[0].text = L"bye"; }},
      {"transcript locale", [](Rich& r) { ClipOf(r).MutableExtras().transcript.locale = L"de"; }},
      {"graphic override", [](Rich& r) { ClipOf(r).MutableExtras().graphic.overrides[0].value.text = L"Name"; }},
      {"backdrop parameter", [](Rich& r) { ClipOf(r).MutableExtras().backdrop.params[0].value.constant = 2; }},
      {"particle parameter range",
       [](Rich& r) { ClipOf(r).MutableExtras().particle.params[0].WriteDescriptor().maximum = 50; }},
      {"pitch kept when retimed", [](Rich& r) { ClipOf(r).speed.preservePitch = false; }},
      {"animated image play count", [](Rich& r) { ClipOf(r).animatedImage.playCount = 3; }},
      {"animated image ping-pong", [](Rich& r) { ClipOf(r).animatedImage.pingPong = true; }},
      {"nested audio on track", [](Rich& r) { ClipOf(r).MutableExtras().nestedAudioOnTrack = true; }},
      {"graphic audio on track", [](Rich& r) { ClipOf(r).MutableExtras().graphicAudioOnTrack = true; }},
      {"beats shown", [](Rich& r) { ClipOf(r).MutableExtras().showBeats = true; }},
      {"opacity by a tiny step", [](Rich& r) { ClipOf(r).opacity.constant = 100.0 - 1e-9; }},
      {"position path key", [](Rich& r) { ClipOf(r).motion.positionSpatial.push_back(SpatialPositionKey{}); }},
      {"scale width", [](Rich& r) { ClipOf(r).motion.scaleWidth.constant = 50; }},
      {"anchor y", [](Rich& r) { ClipOf(r).motion.anchorY.constant = 5; }},
      {"texture wrap", [](Rich& r) { ClipOf(r).motion.uv.wrap = UvWrap::Mirror; }},
      {"fit mode", [](Rich& r) { ClipOf(r).motion.scaleMode = ScaleMode::AspectFill; }},
      {"crop bottom", [](Rich& r) { ClipOf(r).crop.bottom.constant = 4; }},
      {"channel levels",
       [](Rich& r) {
         ClipOf(r).audio.channelLevels = {0.5, 1.0};
       }},
      {"effect parameter step", [](Rich& r) { ClipOf(r).effects[0].params[0].WriteDescriptor().step = 1; }},
      {"effect mask inverted", [](Rich& r) { ClipOf(r).effects[0].maskInverted = true; }},
      {"mask feather", [](Rich& r) { ClipOf(r).masks[0].feather.constant = 3; }},
      {"mask inverted", [](Rich& r) { ClipOf(r).masks[0].invert = true; }},
      {"contour shape", [](Rich& r) { ClipOf(r).masks[0].contours[0].shape = MaskShape::Ellipse; }},
      {"contour point", [](Rich& r) { ClipOf(r).masks[0].contours[0].points[0].outX.constant = 0.2; }},
      {"contour tracking", [](Rich& r) { ClipOf(r).masks[0].contours[0].tracking.fingerprint = 7; }},
      // Transitions, tracks, markers, groups.
      {"transition frozen", [](Rich& r) { TransitionOf(r).freeze = true; }},
      {"transition seed", [](Rich& r) { TransitionOf(r).packageSeed = 9; }},
      {"transition parameter", [](Rich& r) { TransitionOf(r).params[0].value.constant = 0.75; }},
      {"track scene colours",
       [](Rich& r) { r.project.FindSequence(r.sequenceId)->FindTrack(r.trackId)->Write().showSceneColors = true; }},
      {"marker comment", [](Rich& r) { r.project.FindSequence(r.sequenceId)->MutableMarkers()[0].comment = L"Note"; }},
      {"group collapsed",
       [](Rich& r) { r.project.FindSequence(r.sequenceId)->MutableTranscriptGroups()[0].collapsed = true; }},
      {"group colour", [](Rich& r) { r.project.FindSequence(r.sequenceId)->MutableTranscriptGroups()[0].color = 2; }},
      // Sequence settings.
      {"reading rules",
       [](Rich& r) {
         TranscriptRules rules;
         rules.charsPerLine = 30;
         r.project.FindSequence(r.sequenceId)->Write().readingRules = rules;
       }},
      {"preview divisor", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().settings.previewDivisor = 2; }},
      {"sequence name", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().settings.name = L"Cut"; }},
      {"sequence kind",
       [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().kind = SequenceKind::TranscriptCut; }},
      {"transcript locale", [](Rich& r) { r.project.FindSequence(r.sequenceId)->SetTranscriptLocale(L"de"); }},
      {"caption style", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().captions.style = 3; }},
      {"work area", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().workAreaOut = F(2); }},
      {"out point", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().outPoint = F(2); }},
      {"active audio track", [](Rich& r) { r.project.FindSequence(r.sequenceId)->Write().activeAudioTrack = 0; }},
      {"playhead", [](Rich& r) { r.project.FindSequence(r.sequenceId)->SetPlayhead(F(2)); }},
      {"selection",
       [](Rich& r) { r.project.FindSequence(r.sequenceId)->SetSelection(std::vector<uint64_t>{r.clipId}); }},
      // Media.
      {"pixel format", [](Rich& r) { MediaOf(r).pixelFormat = L"yuv420p"; }},
      {"bit depth", [](Rich& r) { MediaOf(r).videoBitDepth = 10; }},
      {"font families", [](Rich& r) { MediaOf(r).fontFamilies = {L"Serif"}; }},
      {"interpretation audio stream", [](Rich& r) { MediaOf(r).interpretation.audioStreamIndex = 1; }},
      {"colour override", [](Rich& r) { MediaOf(r).colorOverride.transfer = 16; }},
      {"metadata", [](Rich& r) { MediaOf(r).metadata.creator = L"Me"; }},
      {"optimized error", [](Rich& r) { MediaOf(r).optimizedError = L"Failed."; }},
      {"beat tick", [](Rich& r) { MediaOf(r).beats.ticks[1] = 5; }},
      {"beats per minute", [](Rich& r) { MediaOf(r).beats.bpm = 120; }},
      {"tracked target sample",
       [](Rich& r) {
         MediaOf(r).trackedTargets[0].samples = std::make_shared<const std::vector<TrackedTargetSample>>(
             std::vector<TrackedTargetSample>{{0.5f, 0.5f, 1, 0}});
       }},
      {"stabilization message", [](Rich& r) { MediaOf(r).stabilizationMessage = L"Done."; }},
      {"extract handle", [](Rich& r) { MediaOf(r).handleTicks = 5; }},
      {"extract stream", [](Rich& r) { MediaOf(r).originStreamIndex = 1; }},
      // Bins and graphic definitions.
      {"saved layout item size",
       [](Rich& r) { r.project.FindBin(r.binId)->freeformLayouts[0].items[0].size = FreeformItemSize::Large; }},
      {"graphic parameter default",
       [](Rich& r) { r.project.MutableGraphicDefinitions()[0].parameters[0].defaultValue.text = L"Name"; }},
      {"caption style name",
       [](Rich& r) {
         CaptionStyle style;
         style.name = L"Big";
         r.project.AddCaptionStyle(style);
       }},
      // The record.
      {"project name", [](Rich& r) { r.project.SetName(L"Other"); }},
      {"active sequence", [](Rich& r) { r.project.SetActiveSequenceId(0); }},
      {"modified mark", [](Rich& r) { r.project.SetModified(!r.project.Modified()); }},
  };
  const Rich start = MakeRich();
  ASSERT_TRUE(start.project.CheckInvariants());
  const std::string before = DumpProject(start.project);
  EXPECT_EQ(DumpProject(MakeRich().project), before) << "the dump of an equal document must be the same";
  EXPECT_TRUE(SameDocument(MakeRich().project, start.project)) << "an equal document built again must be the same";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rich changed = start;
    c.change(changed);
    EXPECT_FALSE(SameDocument(changed.project, start.project)) << "equality missed the change";
    EXPECT_NE(DumpProject(changed.project), before) << "the dump missed the change";
    EXPECT_EQ(DumpProject(start.project), before) << "the change reached the shared start";
  }
}

// Undo keeps drawn ids, so the law compares without the counter where asked; everything
// else still counts.
TEST(ProjectDumpTest, SameDocumentLeavesOutOnlyTheIdCounterWhenAsked) {
  const Rich start = MakeRich();
  Project drawn = start.project;
  drawn.AllocateId();
  EXPECT_FALSE(SameDocument(drawn, start.project));
  EXPECT_TRUE(SameDocument(drawn, start.project, {.idCounter = false}));
  drawn.SetName(L"Other");
  EXPECT_FALSE(SameDocument(drawn, start.project, {.idCounter = false}));
}

// A command whose every step is given by the test, to break the law on purpose.
class ScriptedCommand final : public ProjectCommand {
 public:
  using Step = std::function<bool(Project&)>;
  ScriptedCommand(Step apply, Step revert, bool nothingToDo = false)
      : apply_(std::move(apply)), revert_(std::move(revert)), nothingToDo_(nothingToDo) {}
  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override { return apply_(project); }
  bool Revert(Project& project) override { return revert_(project); }
  bool NothingToDo() const override { return nothingToDo_; }

 private:
  std::wstring label_ = L"Scripted";
  Step apply_;
  Step revert_;
  bool nothingToDo_ = false;
};

// A command that draws an id and renames the clip on its first apply, renames again on
// redo and puts back the stored project on revert, keeping the counter; each hook may
// spoil one step.
struct Spoilers {
  std::function<void(Project&)> afterApply;
  std::function<void(Project&)> afterRevert;
};

ProjectCommandPtr RenameCommand(const Rich& r, const Spoilers& spoil) {
  auto before = std::make_shared<Project>();
  auto drawn = std::make_shared<bool>(false);
  const uint64_t sequenceId = r.sequenceId;
  const uint64_t clipId = r.clipId;
  return std::make_unique<ScriptedCommand>(
      [=](Project& p) {
        *before = p;
        if (!*drawn) p.AllocateId();  // the first run only, as every command must
        *drawn = true;
        p.FindSequence(sequenceId)->FindClip(clipId)->name = L"Renamed";
        if (spoil.afterApply) spoil.afterApply(p);
        return true;
      },
      [=](Project& p) {
        const uint64_t counter = p.IdCounter();
        p = *before;
        p.NoteId(counter);
        if (spoil.afterRevert) spoil.afterRevert(p);
        return true;
      });
}

// The failure messages `run` reports, kept from the running test.
std::vector<std::string> LawFailures(const std::function<void()>& run) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    run();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

bool AnyContains(const std::vector<std::string>& messages, const std::string& piece) {
  for (const std::string& m : messages) {
    if (m.find(piece) != std::string::npos) return true;
  }
  return false;
}

TEST(CommandLawTest, AcceptsACommandThatKeepsIt) {
  const Rich r = MakeRich();
  ExpectCommandLaw(
      r.project, [&](const Project&) { return RenameCommand(r, {}); }, LawOutcome::Changes,
      [&](const Project& after) { EXPECT_EQ(after.FindSequence(r.sequenceId)->FindClip(r.clipId)->name, L"Renamed"); });
}

TEST(CommandLawTest, FailsCommandsThatBreakIt) {
  const Rich r = MakeRich();
  auto sequence = [&](Project& p) { return p.FindSequence(r.sequenceId); };
  struct Case {
    const char* name;
    Spoilers spoil;
    const char* message;
    const char* shows;  // what the message must point at
  };
  int applies = 0;
  const Case cases[] = {
      {"undo forgets the ping-pong flag",
       {{}, [&](Project& p) { sequence(p)->FindClip(r.clipId)->animatedImage.pingPong = true; }},
       "undo did not restore the document",
       "cycle=0+0x0p"},
      {"undo forgets a mask point",
       {{}, [&](Project& p) { sequence(p)->FindClip(r.clipId)->masks[0].contours[0].points.clear(); }},
       "undo did not restore the document",
       "contour:"},
      {"undo forgets the media's optimized codec",
       {{}, [&](Project& p) { p.FindMedia(kMedia)->optimizedCodec = L"prores"; }},
       "undo did not restore the document",
       "optimizedCodec=prores"},
      {"undo forgets a marker's comment",
       {{}, [&](Project& p) { sequence(p)->MutableMarkers()[0].comment = L"Left"; }},
       "undo did not restore the document",
       "comment=Left"},
      {"undo forgets a removed marker",
       {{}, [&](Project& p) { sequence(p)->MutableMarkers().clear(); }},
       "undo did not restore the document",
       "marker:"},
      {"undo forgets the work area",
       {{}, [&](Project& p) { sequence(p)->Write().workAreaOut = F(4); }},
       "undo did not restore the document",
       "workArea="},
      {"undo forgets the transcript locale",
       {{}, [&](Project& p) { sequence(p)->SetTranscriptLocale(L"fr"); }},
       "undo did not restore the document",
       "locale=fr"},
      {"undo forgets a transcript group",
       {{}, [&](Project& p) { sequence(p)->MutableTranscriptGroups()[0].name = L"Outro"; }},
       "undo did not restore the document",
       "name=Outro"},
      // The start value holds the document from before, with the counter from before too.
      {"undo lowers the id counter", {{}, [&](Project& p) { p = r.project; }}, "undo lowered the id counter", ""},
      {"redo draws another id",
       {[&](Project& p) {
          if (++applies == 2) p.AllocateId();
        },
        {}},
       "redo did not reproduce the after-state",
       "idCounter="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    applies = 0;
    const std::vector<std::string> failures = LawFailures([&] {
      ExpectCommandLaw(
          r.project, [&](const Project&) { return RenameCommand(r, c.spoil); }, LawOutcome::Changes);
    });
    EXPECT_TRUE(AnyContains(failures, c.message)) << failures.size() << " failures, none saying: " << c.message;
    EXPECT_TRUE(AnyContains(failures, c.shows)) << "no failure shows: " << c.shows;
  }
}

TEST(CommandLawTest, FailsRefusedCommandsThatLeaveAChangeOrMisreportNothingToDo) {
  const Rich r = MakeRich();
  auto refuse = [&](bool nothingToDo, bool leaveChange) {
    return std::make_unique<ScriptedCommand>(
        [=](Project& p) {
          if (leaveChange) p.FindMedia(kMedia)->stabilizationMessage = L"Left behind.";
          return false;
        },
        [](Project&) { return true; }, nothingToDo);
  };
  EXPECT_TRUE(AnyContains(LawFailures([&] {
                            ExpectCommandLaw(
                                r.project, [&](const Project&) { return refuse(false, true); }, LawOutcome::Fails);
                          }),
                          "a refused command changed the document"));
  EXPECT_TRUE(AnyContains(LawFailures([&] {
                            ExpectCommandLaw(
                                r.project, [&](const Project&) { return refuse(true, false); }, LawOutcome::Fails);
                          }),
                          "NothingToDo"));
  ExpectCommandLaw(
      r.project, [&](const Project&) { return refuse(true, false); }, LawOutcome::NothingToDo);
}

}  // namespace
}  // namespace mt::project::testing
