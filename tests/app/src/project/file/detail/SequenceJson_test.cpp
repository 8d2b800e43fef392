// The sequence object: every refusal, the clamps and repairs of its settings, marker and
// group ids, the legacy title track merge, and write -> read -> write stability.

#include <gtest/gtest.h>

#include <functional>

#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;

constexpr int64_t kFrame25 = 10160640000;

Json MinimalSequenceJson() {
  Sequence sequence;
  sequence.Write().id = 1;
  return J(SequenceJson(sequence).Write());
}

bool Read(const Json& value, Sequence* out, Project& project, std::string* error, bool* legacy = nullptr) {
  ReadBudget budget;
  return ReadSequence(value, out, project, budget, error, legacy);
}

std::string ClipText(uint64_t id, int64_t start) {
  Clip clip;
  clip.id = id;
  clip.sourceOut = kFrame25;
  clip.timelineStart = start;
  clip.timelineDuration = kFrame25;
  return ClipJson(clip).Write();
}

TEST(SequenceJsonTest, EveryRefusalHasItsMessageAndLeavesTheDestination) {
  const BadCase cases[] = {
      {"", "[]", "Expected a sequence object."},
      {"id", kAbsent.data(), "A sequence has an invalid id."},
      {"id", "0", "A sequence has an invalid id."},
      {"id", "-1", "A sequence has a negative id, which is not an id."},
      {"id", "281474976710657", "A sequence has an id outside the range a project can hold."},
      {"kind", R"("Timeline")", "A sequence has an unsupported kind."},
      {"frameRate", kAbsent.data(), "A sequence has invalid rate data."},
      {"frameRate", R"({"num": 0, "den": 1})", "A sequence has invalid rate data."},
      {"frameRate", R"({"num": 25, "den": 0})", "A sequence has invalid rate data."},
      {"pixelAspect", R"({"num": 0})", "A sequence has invalid rate data."},
      {"pixelAspect", "1", "A sequence has invalid rate data."},
      {"videoTracks", kAbsent.data(), "Sequence tracks must be arrays."},
      {"audioTracks", kAbsent.data(), "Sequence tracks must be arrays."},
      {"titleTracks", "5", "Sequence tracks must be arrays."},
      {"transcriptTracks", "{}", "Sequence tracks must be arrays."},
      {"transcriptTracks", R"([{"id": 3, "kind": "video", "clips": []}])", "A track has an invalid id or kind."},
      {"captions", "5", "Sequence captions must be an object."},
      {"readingRules", "[]", "Sequence reading rules must be an object."},
      {"activeTracks", R"("video")", "Sequence active tracks must be an object."},
      {"markers", "{}", "Sequence markers must be an array."},
      {"markers", "[1]", "Expected a marker object."},
      {"markers", R"([{"time": -1}])", "A marker contains an invalid time range."},
      {"markers", R"([{"time": 5, "duration": -1}])", "A marker contains an invalid time range."},
      {"markers", R"([{"id": -5}])", "A marker has a negative id, which is not an id."},
      {"markers", R"([{"id": 281474976710657}])", "A marker has an id outside the range a project can hold."},
      {"transcriptGroups", "{}", "Sequence transcript groups must be an array."},
      {"transcriptGroups", "[3]", "A transcript group must be an object."},
      {"selection", "5", "Sequence selection must be an array."},
  };
  for (const BadCase& c : cases) {
    Project project;
    Sequence sequence;
    sequence.Write().settings.name = L"untouched";
    std::string error;
    EXPECT_FALSE(Read(Patched(MinimalSequenceJson(), c.path, c.text), &sequence, project, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(sequence.Read().settings.name, L"untouched") << c;
  }
}

struct SettingCase {
  const char* path;
  const char* text;
  std::function<bool(const Sequence::Data&)> holds;
  const char* what;
};

TEST(SequenceJsonTest, OutOfRangeSettingsAreClampedOrDefaulted) {
  const SettingCase cases[] = {
      {"kind", kAbsent.data(), [](const Sequence::Data& d) { return d.kind == SequenceKind::Timeline; }, "no kind"},
      {"kind", R"("easy")", [](const Sequence::Data& d) { return d.kind == SequenceKind::Timeline; }, "easy"},
      {"kind", R"("transcript_cut")", [](const Sequence::Data& d) { return d.kind == SequenceKind::TranscriptCut; },
       "transcript cut"},
      {"name", kAbsent.data(), [](const Sequence::Data& d) { return d.settings.name == L"Sequence"; }, "default name"},
      {"frameRate", R"({"num": 50, "den": 2})",
       [](const Sequence::Data& d) {
         return d.settings.frameRate == zk::Rational{25, 1};
       },
       "reduced rate"},
      {"width", "0", [](const Sequence::Data& d) { return d.settings.width == 1; }, "width 0"},
      {"height", "-20", [](const Sequence::Data& d) { return d.settings.height == 1; }, "height -20"},
      {"sampleRate", "4000", [](const Sequence::Data& d) { return d.settings.sampleRate == 8000; }, "sample rate 4000"},
      {"channelCount", "12", [](const Sequence::Data& d) { return d.settings.channelCount == 8; }, "12 channels"},
      {"channelCount", "0", [](const Sequence::Data& d) { return d.settings.channelCount == 1; }, "0 channels"},
      {"blendSpace", R"("gamma")", [](const Sequence::Data& d) { return d.settings.blendSpace == BlendSpace::Gamma; },
       "gamma"},
      {"blendSpace", R"("Gamma")", [](const Sequence::Data& d) { return d.settings.blendSpace == BlendSpace::Linear; },
       "unknown blend space"},
      {"previewDivisor", "3", [](const Sequence::Data& d) { return d.settings.previewDivisor == 0; }, "divisor 3"},
      {"pausedDivisor", "16", [](const Sequence::Data& d) { return d.settings.pausedDivisor == 16; }, "divisor 16"},
      {"pausedDivisor", "4294967304", [](const Sequence::Data& d) { return d.settings.pausedDivisor == 8; },
       "divisor taken in 32 bits"},
      {"workAreaIn", "-5", [](const Sequence::Data& d) { return d.workAreaIn == 0 && d.workAreaOut == 0; },
       "negative work area"},
      {"playhead", "15000000000", [](const Sequence::Data& d) { return d.playhead == kFrame25; },
       "playhead inside a frame"},
      {"playhead", "-7", [](const Sequence::Data& d) { return d.playhead == 0; }, "negative playhead"},
      {"inPoint", kAbsent.data(), [](const Sequence::Data& d) { return d.inPoint == kUnsetMark; }, "no mark in"},
      {"readingRules", "{}",
       [](const Sequence::Data& d) { return d.readingRules && *d.readingRules == TranscriptRules{}; },
       "empty reading rules are the sequence's own"},
      {"readingRules", R"({"charsPerLine": 0, "maxLines": -1, "minDuration": 0, "maxDuration": -4, "minGap": -9,
                            "charsPerSecond": -2})",
       [](const Sequence::Data& d) {
         const TranscriptRules& r = *d.readingRules;
         return r.charsPerLine == 1 && r.maxLines == 1 && r.minDuration == 1 && r.maxDuration == 1 && r.minGap == 0 &&
                r.charsPerSecond == 20.0;
       },
       "reading rules clamped"},
      {"captions", R"({"enabled": true, "sourceTrack": 77, "style": 5})",
       [](const Sequence::Data& d) {
         return d.captions.enabled && d.captions.sourceTrack == 0 && d.captions.style == 0;
       },
       "captions naming what does not exist"},
      {"transcriptGroups", R"([{"start": 5, "end": 5}, {"start": -1, "end": 5}, {"start": 0, "end": 9}])",
       [](const Sequence::Data& d) { return d.transcriptGroups->size() == 1 && d.transcriptGroups->at(0).end == 9; },
       "empty and reversed groups dropped"},
      {"markers", R"([{"kind": "Beat"}, {"kind": "beat"}])",
       [](const Sequence::Data& d) {
         return d.markers->at(0).kind == MarkerKind::Ordinary && d.markers->at(1).kind == MarkerKind::Beat;
       },
       "marker kinds"},
  };
  for (const SettingCase& c : cases) {
    Project project;
    Sequence sequence;
    std::string error;
    ASSERT_TRUE(Read(Patched(MinimalSequenceJson(), c.path, c.text), &sequence, project, &error))
        << c.what << ": " << error;
    EXPECT_TRUE(c.holds(sequence.Read())) << c.what;
  }
}

TEST(SequenceJsonTest, DefaultsAreLeftOutWhenWritingBack) {
  Project project;
  Sequence sequence;
  Json value = Patched(MinimalSequenceJson(), "previewDivisor", "3");
  value = Patched(value, "readingRules", "{}");
  value = Patched(value, "inPoint", kAbsent.data());
  ASSERT_TRUE(Read(value, &sequence, project, nullptr));
  const Json written = SequenceJson(sequence);
  EXPECT_FALSE(written.Has("previewDivisor"));
  EXPECT_FALSE(written.Has("transcriptTracks"));
  EXPECT_FALSE(written.Has("transcriptGroups"));
  EXPECT_FALSE(written.Has("captions"));
  EXPECT_EQ(written["readingRules"].Write(), "{}");
  EXPECT_EQ(written["inPoint"].AsInt(0), INT64_MIN);
}

TEST(SequenceJsonTest, CaptionSourceMustBeATranscriptTrackAndStyleMustExist) {
  Project project;
  CaptionStyle style;
  style.id = 60;
  project.AppendCaptionStyleForProjectIO(style);
  Json value = Patched(MinimalSequenceJson(), "audioTracks", R"([{"id": 20, "kind": "audio", "clips": []}])");
  value = Patched(value, "transcriptTracks", R"([{"id": 21, "kind": "transcript", "clips": []}])");
  Sequence sequence;
  ASSERT_TRUE(Read(Patched(value, "captions", R"({"enabled": true, "sourceTrack": 20, "style": 60})"), &sequence,
                   project, nullptr));
  EXPECT_EQ(sequence.Read().captions.sourceTrack, 0u);
  EXPECT_EQ(sequence.Read().captions.style, 60u);
  EXPECT_TRUE(SequenceJson(sequence)["captions"]["enabled"].AsBool(false));
  ASSERT_TRUE(Read(Patched(value, "captions", R"({"sourceTrack": 21})"), &sequence, project, nullptr));
  EXPECT_EQ(sequence.Read().captions.sourceTrack, 21u);
}

TEST(SequenceJsonTest, MarkersWithoutIdsAreNumberedOnlyOnceTheDocumentIsRead) {
  // The sequence reader notes the ids it meets and leaves the missing ones at 0: an id
  // drawn in the middle of the document could be one that a later object carries.
  Project project;
  Sequence sequence;
  Json value = Patched(MinimalSequenceJson(), "id", "10");
  value = Patched(value, "markers", R"([{"time": 1}, {"id": 500, "time": 2}, {"id": null, "time": 3}])");
  value = Patched(value, "transcriptGroups", R"([{"start": 0, "end": 4}, {"id": 700, "start": 1, "end": 2}])");
  ASSERT_TRUE(Read(value, &sequence, project, nullptr));
  EXPECT_EQ(sequence.Markers()[0].id, 0u);
  EXPECT_EQ(sequence.Markers()[1].id, 500u);
  EXPECT_EQ(sequence.TranscriptGroups()[0].id, 0u);
  EXPECT_EQ(project.IdCounter(), 700u);

  project.NoteId(800);  // an id read later in the document
  project.MutableSequences().push_back(sequence);
  std::string error;
  ASSERT_TRUE(GiveMissingDocumentIds(project, &error)) << error;
  const Sequence& numbered = project.Sequences().back();
  EXPECT_EQ(numbered.Markers()[0].id, 801u);
  EXPECT_EQ(numbered.Markers()[1].id, 500u);
  EXPECT_EQ(numbered.Markers()[2].id, 802u);
  EXPECT_EQ(numbered.TranscriptGroups()[0].id, 803u);
  EXPECT_EQ(numbered.TranscriptGroups()[1].id, 700u);
  EXPECT_EQ(project.IdCounter(), 803u);

  // With no id left the document cannot be read: a marker without id would stay 0.
  Project full;
  full.NoteId(kMaxProjectId);
  full.MutableSequences().push_back(sequence);
  EXPECT_FALSE(GiveMissingDocumentIds(full, &error));
  EXPECT_EQ(error, "A marker has no id, and the project has no id left to give it.");
}

TEST(SequenceJsonTest, SelectionKeepsExistingClipsOnce) {
  Project project;
  Sequence sequence;
  Json value = Patched(MinimalSequenceJson(), "videoTracks",
                       std::string(R"([{"id": 3, "kind": "video", "clips": [)") + ClipText(7, 0) + "]}]");
  value = Patched(value, "selection", "[7, 7, 0, 99]");
  ASSERT_TRUE(Read(value, &sequence, project, nullptr));
  EXPECT_EQ(sequence.Read().selection, std::vector<uint64_t>{7});
}

TEST(SequenceJsonTest, LegacyTitleTracksMergeIntoTheVideoTracks) {
  Project project;
  Sequence sequence;
  Json value = Patched(MinimalSequenceJson(), "videoTracks", R"([{"id": 3, "kind": "video", "clips": []}])");
  value = Patched(value, "titleTracks",
                  std::string(R"([{"id": 4, "kind": "title", "name": "T2", "clips": []},
                                    {"id": 5, "kind": "title", "name": "T3", "clips": [)") +
                      ClipText(8, 0) + R"(]}, {"id": 6, "kind": "title", "name": "Lower thirds", "clips": [)" +
                      ClipText(9, 0) + "]}]");
  bool legacy = false;
  ASSERT_TRUE(Read(value, &sequence, project, nullptr, &legacy));
  EXPECT_TRUE(legacy);
  const auto& video = sequence.Read().videoTracks;
  ASSERT_EQ(video.size(), 3u);
  EXPECT_EQ(video[1].Id(), 5u);
  EXPECT_EQ(video[1].Read().name, L"V2");
  EXPECT_EQ(video[1].Kind(), TrackKind::Vuzer);
  EXPECT_EQ(video[2].Read().name, L"Lower thirds");

  Sequence empty;
  bool flag = false;
  ASSERT_TRUE(Read(Patched(MinimalSequenceJson(), "titleTracks", "[]"), &empty, project, nullptr, &flag));
  EXPECT_TRUE(flag);  // present even when every title track was dropped
  EXPECT_FALSE(IsPositionalTitleName(L"T"));
  EXPECT_FALSE(IsPositionalTitleName(L"t1"));
  EXPECT_FALSE(IsPositionalTitleName(L"Titles"));
  EXPECT_TRUE(IsPositionalTitleName(L"T12"));
}

TEST(SequenceJsonTest, ActiveTracksAreNormalizedAfterReading) {
  Project project;
  Sequence sequence;
  Json value = Patched(MinimalSequenceJson(), "videoTracks",
                       R"([{"id": 3, "kind": "video", "locked": true, "clips": []},
                             {"id": 4, "kind": "video", "clips": []}])");
  value = Patched(value, "activeTracks", R"({"video": 3, "audio": 99})");
  ASSERT_TRUE(Read(value, &sequence, project, nullptr));
  EXPECT_EQ(sequence.Read().activeVideoTrack, 4u);
  EXPECT_EQ(sequence.Read().activeAudioTrack, 0u);
}

TEST(SequenceJsonTest, SequenceUsingEveryFieldReadsBackToTheSameObject) {
  Project project;
  CaptionStyle style;
  style.id = 90;
  project.AppendCaptionStyleForProjectIO(style);

  Sequence sequence;
  {
    Sequence::Data& d = sequence.Write();
    d.id = 100;
    d.settings.name = L"Schnitt – final";
    d.kind = SequenceKind::ImageSequence;
    d.settings.frameRate = {30000, 1001};
    d.settings.width = 3840;
    d.settings.height = 1600;
    d.settings.pixelAspect = {4, 3};
    d.settings.sampleRate = 96000;
    d.settings.channelCount = 6;
    d.settings.blendSpace = BlendSpace::Gamma;
    d.settings.previewDivisor = 2;
    d.settings.pausedDivisor = 4;
    d.inPoint = 1001;
    d.outPoint = 5005;
    d.workAreaIn = 10;
    d.workAreaOut = 20;
    d.transcriptLocale = L"fr-CA";
    d.captions = {true, 103, 90};
    TranscriptRules rules;
    rules.charsPerLine = 32;
    rules.charsPerSecond = 15.5;
    rules.minGap = 0;
    d.readingRules = rules;
    d.videoTracks.emplace_back(101, TrackKind::Vuzer, L"V1");
    d.audioTracks.emplace_back(102, TrackKind::Audio, L"A1");
    d.transcriptTracks.emplace_back(103, TrackKind::Transcript, L"T");
    Clip clip;
    clip.id = 104;
    clip.sourceOut = 8475667200;
    clip.timelineDuration = 8475667200;
    ASSERT_TRUE(d.videoTracks[0].Insert(clip));
    d.activeVideoTrack = 101;
    d.activeAudioTrack = 102;
    d.activeTranscriptTrack = 103;
    d.selection = {104};
  }
  sequence.SetPlayhead(8475667200 * 3);
  sequence.MutableMarkers() = {{105, 0, 10, L"a", L"c", 3, MarkerKind::Beat},
                               {106, 50, 0, L"", L"", 0, MarkerKind::Ordinary}};
  sequence.MutableTranscriptGroups() = {{107, L"Intro", 2, true, 0, 100}, {108, L"", 0, false, 100, 200}};

  const std::string written = SequenceJson(sequence).Write();
  Sequence read;
  std::string error;
  ASSERT_TRUE(Read(J(written), &read, project, &error)) << error;
  EXPECT_EQ(SequenceJson(read).Write(), written);
  EXPECT_EQ(read.Read().playhead, 8475667200 * 3);
  EXPECT_EQ(project.IdCounter(), 108u);
}

}  // namespace
}  // namespace mt::project
