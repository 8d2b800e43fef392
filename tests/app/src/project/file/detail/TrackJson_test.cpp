// Track lists and transitions: every refusal, smart transition seeds and unknown
// packages, freeze settings, and write -> read -> write stability.

#include <gtest/gtest.h>

#include "framework/core/Unicode.h"
#include "project/effects/SmartTransition.h"
#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;

Json MinimalTransitionJson() {
  Transition t;
  t.id = 1;
  t.cutPoint = 100;
  t.duration = 50;
  return J(TransitionJson(t).Write());
}

TEST(TransitionJsonTest, EveryRefusalHasItsMessage) {
  const BadCase cases[] = {
      {"", "3", "Expected a transition object."},
      {"id", kAbsent.data(), "A transition has an invalid id, type, or alignment."},
      {"id", "0", "A transition has an invalid id, type, or alignment."},
      {"id", "-1", "A transition has a negative id, which is not an id."},
      {"id", "281474976710657", "A transition has an id outside the range a project can hold."},
      {"type", R"("CrossDissolve")", "A transition has an invalid id, type, or alignment."},
      {"type", kAbsent.data(), "A transition has an invalid id, type, or alignment."},
      {"alignment", R"("middle")", "A transition has an invalid id, type, or alignment."},
      {"freeze", R"("yes")", "Transition freeze settings have invalid types."},
      {"freeze", "null", "Transition freeze settings have invalid types."},
      {"freezePhase", R"("0.5")", "Transition freeze settings have invalid types."},
      {"freezePhase", "1.5", "A frozen transition needs a video transition and a phase from 0 to 1."},
      {"freezePhase", "-0.1", "A frozen transition needs a video transition and a phase from 0 to 1."},
      {"", R"({"id": 1, "type": "constantPower", "cutPoint": 0, "duration": 5, "freeze": true})",
       "A frozen transition needs a video transition and a phase from 0 to 1."},
      {"cutPoint", "-1", "A transition contains an invalid time range."},
      {"duration", "0", "A transition contains an invalid time range."},
      {"params", "{}", "Transition parameters must be an array."},
      {"", R"({"id": 1, "type": "smartTransition", "package": "gone", "cutPoint": 0, "duration": 5,
                 "params": [{"name": "Intensity", "value": 5}]})",
       "Expected a curve object."},
  };
  for (const BadCase& c : cases) {
    Project project;
    Transition t;
    t.soundId = "untouched";
    std::string error;
    EXPECT_FALSE(ReadTransition(Patched(MinimalTransitionJson(), c.path, c.text), &t, project, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(t.soundId, "untouched") << c;
  }
}

TEST(TransitionJsonTest, StoredCurvesReplaceDefaultsByNameAndUnknownNamesAreSkipped) {
  const std::vector<EffectParam> defaults = TransitionParams(TransitionType::wipeLeft);
  ASSERT_FALSE(defaults.empty());
  const std::string name = zk::ToUtf8(defaults.front().Name());
  const Json value = J(R"({"id": 3, "type": "wipeLeft", "cutPoint": 0, "duration": 5, "params": [
        {"name": "No Such Parameter", "value": {"constant": 9}},
        {"name": ")" + name +
                       R"(", "value": {"constant": 0.125}}]})");
  Project project;
  Transition t;
  ASSERT_TRUE(ReadTransition(value, &t, project, nullptr));
  ASSERT_EQ(t.params.size(), defaults.size());
  EXPECT_EQ(t.params.front().value.constant, 0.125);

  std::string error;
  EXPECT_FALSE(
      ReadTransition(Patched(value, "params", R"([{"name": ")" + name + R"(", "value": []}])"), &t, project, &error));
  EXPECT_EQ(error, "Expected a curve object.");
}

TEST(TransitionJsonTest, PhaseWithoutFreezeIsKeptAndWrittenWithIt) {
  Project project;
  Transition t;
  ASSERT_TRUE(ReadTransition(Patched(MinimalTransitionJson(), "freezePhase", "1"), &t, project, nullptr));
  EXPECT_FALSE(t.freeze);
  EXPECT_EQ(t.freezePhase, 1.0);
  const Json written = TransitionJson(t);
  EXPECT_EQ(written["freeze"].Write(), "false");
  EXPECT_EQ(written["freezePhase"].Write(), "1");
  EXPECT_FALSE(TransitionJson(Transition{}).Has("freeze"));
}

TEST(TransitionJsonTest, SmartTransitionOfAnUnknownPackageKeepsItsNamedValuesAndGetsASeed) {
  const Json value = J(R"({"id": 77, "type": "smartTransition", "package": "notInThisBuild", "cutPoint": 1000,
        "duration": 5, "packageVersion": 3, "params": [
            {"name": "Intensity", "value": {"constant": 2.5}},
            {"name": "", "value": {"constant": 1}},
            {"name": "Angle", "value": {"constant": -1, "keys": [{"time": 0, "value": -3}]}}]})");
  ASSERT_EQ(FindSmartTransition("notInThisBuild"), nullptr);
  Project project;
  Transition t;
  ASSERT_TRUE(ReadTransition(value, &t, project, nullptr));
  EXPECT_EQ(t.packageSeed, MakeSmartTransitionSeed("notInThisBuild", 77, 1000));
  EXPECT_EQ(t.alignment, TransitionAlignment::centered);  // "alignment" absent
  EXPECT_EQ(t.packageVersion, 3u);
  ASSERT_EQ(t.params.size(), 2u);
  EXPECT_EQ(t.params[0].Name(), L"Intensity");
  EXPECT_EQ(t.params[0].Descriptor().minimum, 0.0);
  EXPECT_EQ(t.params[0].Descriptor().maximum, 2.5);
  EXPECT_EQ(t.params[1].Descriptor().minimum, -3.0);
  EXPECT_EQ(t.params[1].Descriptor().maximum, 1.0);

  const Json written = TransitionJson(t);
  EXPECT_EQ(written["packageSeed"].AsUint(0), t.packageSeed);
  Transition again;
  ASSERT_TRUE(ReadTransition(J(written.Write()), &again, project, nullptr));
  EXPECT_EQ(TransitionJson(again).Write(), written.Write());
  EXPECT_EQ(project.IdCounter(), 77u);
}

TEST(TransitionJsonTest, SmartTransitionOfACatalogPackageKeepsOnlyTheCatalogParameters) {
  ASSERT_FALSE(SmartTransitionCatalog().empty());
  const TransitionPackage& package = SmartTransitionCatalog().front();
  ASSERT_FALSE(package.params.empty());
  const std::string known = zk::ToUtf8(package.params.front().Name());
  const Json value = J(R"({"id": 9, "type": "smartTransition", "package": ")" + package.id +
                       R"(", "packageSeed": 5, "cutPoint": 0, "duration": 5, "params": [
            {"name": "Not In The Package", "value": {"constant": 7}},
            {"name": ")" +
                       known + R"(", "value": {"constant": 0.375}}]})");
  Project project;
  Transition t;
  std::string error;
  ASSERT_TRUE(ReadTransition(value, &t, project, &error)) << error;
  EXPECT_EQ(t.packageSeed, 5u);  // a stored seed is kept
  ASSERT_EQ(t.params.size(), package.params.size());
  EXPECT_EQ(t.params.front().value.constant, 0.375);
  for (size_t i = 1; i < t.params.size(); ++i) {
    EXPECT_EQ(t.params[i].value, package.params[i].value) << zk::ToUtf8(t.params[i].Name());
  }
  for (const EffectParam& param : t.params) EXPECT_NE(param.Name(), L"Not In The Package");
}

Json SequenceWithVideoTracks(std::string_view tracks) {
  return J(std::string(R"({"videoTracks": )") + std::string(tracks) + "}");
}

TEST(TrackListJsonTest, EveryRefusalHasItsMessage) {
  const char* kGood = R"({"id": 4, "kind": "video", "clips": []})";
  struct Case {
    std::string tracks;
    const char* message;
  };
  const Case cases[] = {
      {"{}", "Sequence tracks must be arrays."},
      {"[5]", "Expected a track object."},
      {R"([{"id": 0, "kind": "video", "clips": []}])", "A track has an invalid id or kind."},
      {R"([{"kind": "video", "clips": []}])", "A track has an invalid id or kind."},
      {R"([{"id": 4, "kind": "audio", "clips": []}])", "A track has an invalid id or kind."},
      {R"([{"id": 4, "kind": "Video", "clips": []}])", "A track has an invalid id or kind."},
      {R"([{"id": 4, "clips": []}])", "A track has an invalid id or kind."},
      {R"([{"id": -2, "kind": "video", "clips": []}])", "A track has a negative id, which is not an id."},
      {R"([{"id": 4, "kind": "video"}])", "Track clips must be an array."},
      {R"([{"id": 4, "kind": "video", "clips": {}}])", "Track clips must be an array."},
      {R"([{"id": 4, "kind": "video", "clips": [], "transitions": {}}])", "Track transitions must be an array."},
      {R"([{"id": 4, "kind": "video", "clips": [5]}])", "Expected a clip object."},
      {R"([{"id": 4, "kind": "video", "clips": [], "transitions": [5]}])", "Expected a transition object."},
      {std::string("[") + kGood + ", 7]", "Expected a track object."},
  };
  for (const Case& c : cases) {
    Project project;
    std::vector<Track> tracks;
    std::string error;
    ReadBudget budget;
    EXPECT_FALSE(ReadTrackList(SequenceWithVideoTracks(c.tracks), "videoTracks", StoredTrackKind::Video, &tracks,
                               project, budget, &error))
        << c.tracks;
    EXPECT_EQ(error, c.message) << c.tracks;
  }
}

Clip PlainClip(uint64_t id, int64_t start) {
  Clip clip;
  clip.id = id;
  clip.sourceOut = 100;
  clip.timelineStart = start;
  clip.timelineDuration = 100;
  return clip;
}

TEST(TrackListJsonTest, TrackUsingEveryFieldReadsBackToTheSameObject) {
  Track track(40, TrackKind::Vuzer, L"V1 “main”");
  {
    Track::Data& d = track.Write();
    d.enabled = false;
    d.locked = true;
    d.syncLocked = false;
    d.muted = true;
    d.soloed = true;
    d.targeted = true;
    d.showSceneColors = true;
    d.height = 56.5f;
  }
  ASSERT_TRUE(track.Insert(PlainClip(41, 0)));
  ASSERT_TRUE(track.Insert(PlainClip(42, 100)));
  Transition t;
  t.id = 43;
  t.type = TransitionType::wipeRight;
  t.cutPoint = 100;
  t.duration = 20;
  t.alignment = TransitionAlignment::endAtCut;
  t.outgoingClipId = 41;
  t.incomingClipId = 42;
  t.params = TransitionParams(t.type);
  t.params.front().value.SetKey(5, 0.5, zk::Interpolation::Bezier);
  t.soundId = "swoosh";
  t.soundMediaId = 9;
  t.freeze = true;
  t.freezePhase = 0.25;
  t.package = "legacyLook";
  t.packageVersion = 2;
  t.packageSeed = UINT64_MAX;
  track.EnsureUniqueTransitions();
  track.Write().transitions->push_back(t);

  const std::string written = TrackListJson({track}).Write();
  Project project;
  std::vector<Track> read;
  std::string error;
  ReadBudget budget;
  ASSERT_TRUE(ReadTrackList(J(std::string(R"({"v": )") + written + "}"), "v", StoredTrackKind::Video, &read, project,
                            budget, &error))
      << error;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(TrackListJson(read).Write(), written);
  EXPECT_EQ(project.IdCounter(), 43u);
}

TEST(TrackListJsonTest, ClipsAreSortedAndDefaultsApplyToMissingFlags) {
  const Json sequence = J(std::string(R"({"t": [{"id": 5, "kind": "title", "showSceneColors": true, "clips": [)") +
                          ClipJson(PlainClip(7, 100)).Write() + "," + ClipJson(PlainClip(6, 0)).Write() + "]}]}");
  Project project;
  std::vector<Track> tracks;
  ReadBudget budget;
  ASSERT_TRUE(ReadTrackList(sequence, "t", StoredTrackKind::Title, &tracks, project, budget, nullptr));
  const Track& track = tracks.at(0);
  EXPECT_EQ(track.Kind(), TrackKind::Vuzer);  // a legacy title track is a video track
  EXPECT_EQ(track.Clips().at(0)->id, 6u);
  EXPECT_EQ(track.Clips().at(1)->id, 7u);
  EXPECT_NE(track.FindClip(7), nullptr);
  EXPECT_TRUE(track.Read().enabled);
  EXPECT_TRUE(track.Read().syncLocked);
  EXPECT_FALSE(track.Read().targeted);
  EXPECT_TRUE(track.Read().showSceneColors);
  EXPECT_EQ(project.IdCounter(), 7u);

  Track audio(8, TrackKind::Audio, L"A1");
  audio.Write().showSceneColors = true;
  EXPECT_FALSE(TrackListJson({audio})[0].Has("showSceneColors"));  // only video tracks store it
}

}  // namespace
}  // namespace mt::project
