#include "project/commands/project/ProjectImport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/CommandLaw.h"
#include "support/GraphicFixtures.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

constexpr uint64_t kOldLink = 5;

struct Source {
  Project project;
  uint64_t a = 0, b = 0;  // sequences
  uint64_t transcriptClip = 0;
  uint64_t bTranscriptTrack = 0;
};

Effect CaptionsEffect(uint64_t id, uint64_t trackId, uint64_t sequenceId) {
  Effect effect;
  effect.id = id;
  effect.type = EffectType::Captions;
  EffectParam source;
  source.WriteDescriptor().name = L"Source Track";
  source.WriteDescriptor().kind = EffectParamKind::Reference;
  source.reference = trackId;
  source.referenceScope = sequenceId;
  effect.params.push_back(source);
  return effect;
}

// Sequence A: V1 three clips with two transitions (listed out of order), the first
// linked to A1's clip; V2 two caption clips whose captions read a transcript track of
// sequence B; three audio tracks; a transcript track. Sequence B: A1 clip in the same old
// link group; a transcript track.
Source MakeSource() {
  Source s;
  s.project.SetName(L"");
  testing::AddTestMedia(s.project, 200, "/src/a.mov");
  testing::AddTestMedia(s.project, 201, "/src/b.wav");

  SequenceBuilder bb(zk::Rational{25, 1}, 2000);
  bb.Audio(L"A1").Clip(0, F(10), 0, 201).Linked(kOldLink);
  bb.Transcript(L"T1");
  s.bTranscriptTrack = bb.LastTrackId();
  const Sequence sequenceB = bb.Build();

  SequenceBuilder ab(zk::Rational{25, 1}, 1000);
  ab.Video(L"Pictures").Clip(0, F(10), 0, 200).Linked(kOldLink).Clip(F(10), F(10), F(10), 200);
  ab.Clip(F(20), F(10), F(20), 200).Transition(F(10), F(4)).Transition(F(20), F(4));
  const uint64_t v1 = ab.LastTrackId();
  ab.Transcript(L"T1").Clip(0, F(10), 0, 200);
  s.transcriptClip = ab.LastClipId();
  ab.Video(L"Captions");
  const uint64_t transcriptClip = s.transcriptClip;
  const uint64_t bTrack = s.bTranscriptTrack;
  ab.Clip(0, F(10), 0, 0).With([&](Clip& c) {
    c.kind = ClipKind::Caption;
    c.MutableExtras().caption.transcriptClip = transcriptClip;
    c.effects.push_back(CaptionsEffect(5000, bTrack, 2000));
  });
  ab.Clip(F(10), F(10), 0, 0).With([&](Clip& c) {
    c.kind = ClipKind::Caption;
    c.MutableExtras().caption.transcriptClip = 999;  // did not come over
    c.effects.push_back(CaptionsEffect(5001, bTrack, 2000));
  });
  ab.Audio(L"A1").Clip(0, F(10), 0, 200).Linked(kOldLink);
  ab.Audio(L"A2").Audio(L"A3");
  Sequence sequenceA = ab.Build();
  // List the transitions out of order.
  Track& track = *sequenceA.FindTrack(v1);
  track.Write();
  track.EnsureUniqueTransitions();
  std::reverse(track.Write().transitions->begin(), track.Write().transitions->end());

  s.a = testing::AddTestSequence(s.project, sequenceA);
  s.b = testing::AddTestSequence(s.project, sequenceB);
  s.project.NoteId(5001);
  return s;
}

const Bin* BinNamed(const Project& p, const std::wstring& name) {
  for (const Bin& bin : p.Bins()) {
    if (bin.name == name) return &bin;
  }
  return nullptr;
}

TEST(ProjectImportTest, CopiesEverythingWithFreshIdsAndRewrittenReferences) {
  const Source source = MakeSource();
  Project target;
  std::string error;
  ASSERT_TRUE(ImportProjectContent(target, source.project, L"", &error)) << error;
  EXPECT_TRUE(target.CheckInvariants());

  const Bin* bin = BinNamed(target, L"Import");
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->parentId, target.RootBin()->id);
  ASSERT_EQ(bin->mediaIds.size(), 2u);
  ASSERT_EQ(bin->sequenceIds.size(), 2u);
  const Sequence& a = *target.FindSequence(bin->sequenceIds[0]);
  const Sequence& b = *target.FindSequence(bin->sequenceIds[1]);
  EXPECT_NE(a.Id(), source.a);

  // Tracks: grown to the source's counts, named as the source's.
  ASSERT_EQ(a.Read().audioTracks.size(), 3u);
  EXPECT_EQ(a.Read().videoTracks[0].Read().name, L"Pictures");
  EXPECT_EQ(a.Read().audioTracks[2].Read().name, L"A3");

  // One new link group for every clip that shared the old one, across sequences.
  const Clip& picture = *a.Read().videoTracks[0].Clips()[0];
  const Clip& sound = *a.Read().audioTracks[0].Clips()[0];
  const Clip& otherSound = *b.Read().audioTracks[0].Clips()[0];
  EXPECT_NE(picture.linkGroupId, kOldLink);
  EXPECT_NE(picture.linkGroupId, 0u);
  EXPECT_EQ(sound.linkGroupId, picture.linkGroupId);
  EXPECT_EQ(otherSound.linkGroupId, picture.linkGroupId);
  EXPECT_EQ(picture.sourceId, bin->mediaIds[0]);
  EXPECT_EQ(otherSound.sourceId, bin->mediaIds[1]);

  // Caption clips: the transcript link goes through the clip map, a missing one becomes
  // 0; a source track of another sequence gets one placeholder per (sequence, track).
  const Clip& transcript = *a.Read().transcriptTracks[0].Clips()[0];
  const Clip& firstCaption = *a.Read().videoTracks[1].Clips()[0];
  const Clip& secondCaption = *a.Read().videoTracks[1].Clips()[1];
  EXPECT_EQ(firstCaption.Extras().caption.transcriptClip, transcript.id);
  EXPECT_EQ(secondCaption.Extras().caption.transcriptClip, 0u);
  const EffectParam* p1 = firstCaption.effects[0].Find(L"Source Track");
  const EffectParam* p2 = secondCaption.effects[0].Find(L"Source Track");
  ASSERT_TRUE(p1 && p2);
  EXPECT_NE(p1->reference, 0u);
  EXPECT_NE(p1->reference, source.bTranscriptTrack);
  EXPECT_EQ(p1->reference, p2->reference);
  EXPECT_EQ(p1->referenceScope, a.Id());
  EXPECT_NE(firstCaption.effects[0].id, 5000u);

  // Transitions: fresh ids, mapped clips, ordered by start.
  const Track& v1 = a.Read().videoTracks[0];
  ASSERT_EQ(v1.Transitions().size(), 2u);
  EXPECT_LT(v1.Transitions()[0].Start(), v1.Transitions()[1].Start());
  EXPECT_EQ(v1.Transitions()[0].outgoingClipId, picture.id);
}

TEST(ProjectImportTest, ImportingTwiceAddsSequencesTwiceButMediaOnce) {
  const Source source = MakeSource();
  Project target;
  ASSERT_TRUE(ImportProjectContent(target, source.project, L"First", nullptr));
  ASSERT_TRUE(ImportProjectContent(target, source.project, L"Second", nullptr));
  EXPECT_EQ(target.Media().size(), 2u);
  EXPECT_EQ(target.Sequences().size(), 4u);
  EXPECT_EQ(BinNamed(target, L"Second")->mediaIds.size(), 0u);  // reused items stay in their bin
  EXPECT_TRUE(target.CheckInvariants());
}

TEST(ProjectImportTest, TheBinIsNamedByTheCallerThenTheSource) {
  struct Case {
    const wchar_t* binName;
    const wchar_t* sourceName;
    const wchar_t* expected;
  };
  const Case cases[] = {{L"Takes", L"Shoot", L"Takes"}, {L"", L"Shoot", L"Shoot"}, {L"", L"", L"Import"}};
  for (const Case& c : cases) {
    Source source = MakeSource();
    source.project.SetName(c.sourceName);
    Project target;
    ASSERT_TRUE(ImportProjectContent(target, source.project, c.binName, nullptr));
    EXPECT_NE(BinNamed(target, c.expected), nullptr) << testing::DumpProject(target);
  }
}

TEST(ProjectImportTest, ASourceWithoutMediaOrSequencesChangesNothing) {
  Project source;
  source.AddCaptionStyle(CaptionStyle{});
  Project target;
  const std::string before = testing::DumpProject(target);
  std::string error;
  EXPECT_FALSE(ImportProjectContent(target, source, L"Bin", &error));
  EXPECT_EQ(error, "The imported project has no media or sequences.");
  EXPECT_EQ(testing::DumpProject(target), before);
  EXPECT_EQ(commands::ImportProjectContentEdit(target, source, L"Bin", &error), nullptr);
}

TEST(ProjectImportTest, CopiesFormatFlagsMarkersCaptionsAndMasksWithFreshIds) {
  Project source;
  testing::AddTestMedia(source, 200, "/src/a.mov");
  SequenceBuilder b(zk::Rational{25, 1}, 1000);
  b.Video(L"V1").Clip(0, F(10), 0, 200);
  const uint64_t maskId = b.NextId();
  const uint64_t effectId = b.NextId();
  b.With([&](Clip& c) {
    Mask mask;
    mask.id = maskId;
    MaskContour contour;
    contour.id = b.NextId();
    mask.contours.push_back(contour);
    c.masks.push_back(mask);
    c.alphaMaskId = maskId;
    Effect effect;
    effect.id = effectId;
    effect.maskId = maskId;
    c.effects.push_back(effect);
  });
  b.TrackSettings().locked = true;
  b.TrackSettings().muted = true;
  b.TrackSettings().targeted = false;
  b.TrackSettings().height = 90;
  b.Transcript(L"T1");
  const uint64_t transcriptTrack = b.LastTrackId();
  b.Marker(F(3));
  Sequence sequence = b.Build();
  Sequence::Data& d = sequence.Write();
  d.settings.channelCount = 12;  // clamped to 8
  d.settings.pixelAspect = {4, 3};
  d.settings.blendSpace = BlendSpace::Gamma;
  d.settings.previewDivisor = 4;  // not copied
  d.captions.enabled = true;
  d.captions.sourceTrack = transcriptTrack;
  testing::AddTestSequence(source, sequence);
  const Marker sourceMarker = source.Sequences()[0].Markers()[0];

  Project target;
  std::string error;
  ASSERT_TRUE(ImportProjectContent(target, source, L"", &error)) << error;
  const Sequence& s = target.Sequences()[0];
  EXPECT_EQ(s.Read().settings.channelCount, 8);
  EXPECT_EQ(s.Read().settings.pixelAspect, (zk::Rational{4, 3}));
  EXPECT_EQ(s.Read().settings.blendSpace, BlendSpace::Gamma);
  EXPECT_EQ(s.Read().settings.previewDivisor, 0);
  EXPECT_TRUE(s.Read().captions.enabled);
  EXPECT_EQ(s.Read().captions.sourceTrack, s.Read().transcriptTracks[0].Id());

  const Track& video = s.Read().videoTracks[0];
  EXPECT_TRUE(video.Read().locked);
  EXPECT_TRUE(video.Read().muted);
  EXPECT_TRUE(video.Read().targeted);     // the user's choice is not copied
  EXPECT_NE(video.Read().height, 90.0f);  // nor the lane height

  ASSERT_EQ(s.Markers().size(), 1u);
  EXPECT_NE(s.Markers()[0].id, sourceMarker.id);
  Marker expected = sourceMarker;
  expected.id = s.Markers()[0].id;
  EXPECT_EQ(s.Markers()[0], expected);

  const Clip& clip = *video.Clips()[0];
  ASSERT_EQ(clip.masks.size(), 1u);
  EXPECT_NE(clip.masks[0].id, maskId);
  EXPECT_EQ(clip.alphaMaskId, clip.masks[0].id);
  EXPECT_EQ(clip.effects[0].maskId, clip.masks[0].id);
  EXPECT_NE(clip.effects[0].id, effectId);
  EXPECT_TRUE(target.CheckInvariants());
}

TEST(ProjectImportTest, EqualGraphicDefinitionsAreReusedAndClipsPointAtThem) {
  GraphicDefinition definition = support::ValidGraphicDefinition(0, "lower-third");
  definition.presetVersion = 2;
  Project target;
  const uint64_t existing = target.AddGraphicDefinition(definition)->id;

  Project source;
  definition.id = 0;
  const uint64_t sourceDefinition = source.AddGraphicDefinition(definition)->id;
  GraphicDefinition other = definition;
  other.presetVersion = 3;  // a different version is a different definition
  source.AddGraphicDefinition(other);
  SequenceBuilder b(zk::Rational{25, 1}, 1000);
  b.Video(L"V1").Clip(0, F(10), 0, 0).With([&](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.MutableExtras().graphic.definitionId = sourceDefinition;
  });
  testing::AddTestSequence(source, b.Build());

  std::string error;
  ASSERT_TRUE(ImportProjectContent(target, source, L"", &error)) << error;
  EXPECT_EQ(target.GraphicDefinitions().size(), 2u);
  EXPECT_EQ(target.Sequences()[0].Read().videoTracks[0].Clips()[0]->Extras().graphic.definitionId, existing);
}

TEST(ProjectImportTest, AnInvalidResultIsReported) {
  Project source;
  MediaItem sound = testing::TestMedia(200, "/src/a.wav");
  sound.videoStreams = 0;
  sound.posterFrame = 0;  // a poster frame needs a picture
  source.MutableMediaList().push_back(std::make_shared<MediaItem>(sound));
  Project target;
  std::string error;
  EXPECT_FALSE(ImportProjectContent(target, source, L"", &error));
  EXPECT_EQ(error, "Importing the project produced an invalid document.");
  EXPECT_EQ(commands::ImportProjectContentEdit(Project(), source, L"", &error), nullptr);
}

TEST(ProjectImportTest, TheUndoableImportKeepsTheCommandLaw) {
  const Source source = MakeSource();
  Project start;
  testing::AddTestMedia(start, 100, "/src/a.mov");  // reused by the import
  testing::ExpectCommandLaw(
      start,
      [&](const Project& open) {
        std::string error;
        return commands::ImportProjectContentEdit(open, source.project, L"Imported", &error);
      },
      testing::LawOutcome::Changes,
      [](const Project& after) {
        EXPECT_EQ(after.Media().size(), 2u);
        EXPECT_EQ(after.Sequences().size(), 2u);
      });
}

}  // namespace
}  // namespace mt::project
