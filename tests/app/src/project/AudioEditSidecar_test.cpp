#include "project/AudioEditSidecar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t S(int64_t seconds) {
  return seconds * kSecond;
}

// ---- Extraction range and WAV limit ------------------------------------------------

TEST(AudioEditRange, ExtractsTheClipWithHandlesInsideTheMedia) {
  struct Case {
    const char* name;
    int64_t in, out, duration, handle;
    AudioEditRange expected;
  };
  const Case cases[] = {
      {"handles on both sides", S(5), S(8), S(10), S(1), {S(4), S(9), S(1), S(4), S(1), true}},
      {"no head handle at the media start", 0, S(3), S(10), S(1), {0, S(4), 0, S(3), S(1), true}},
      {"out point clamped to the media",
       S(9) + kSecond / 2,
       S(12),
       S(10),
       S(1),
       {S(8) + kSecond / 2, S(10), S(1), S(1) + kSecond / 2, S(1), true}},
      {"negative handle counts as none", S(2), S(3), S(10), -5, {S(2), S(3), 0, S(1), 0, true}},
      {"negative in point starts at 0", -S(2), S(3), S(10), S(1), {0, S(4), 0, S(3), S(1), true}},
      {"empty range", S(3), S(3), S(10), S(1), {0, 0, 0, 0, 0, false}},
      {"reversed range", S(4), S(3), S(10), S(1), {0, 0, 0, 0, 0, false}},
      {"no media duration", 0, S(3), 0, S(1), {0, 0, 0, 0, 0, false}},
      {"huge handle does not overflow",
       S(5),
       S(8),
       S(10),
       std::numeric_limits<int64_t>::max(),
       {0, S(10), S(5), S(8), std::numeric_limits<int64_t>::max(), true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioEditRange r = ComputeAudioEditRange(c.in, c.out, c.duration, c.handle);
    EXPECT_EQ(r.extractStart, c.expected.extractStart);
    EXPECT_EQ(r.extractEnd, c.expected.extractEnd);
    EXPECT_EQ(r.clipStart, c.expected.clipStart);
    EXPECT_EQ(r.clipEnd, c.expected.clipEnd);
    EXPECT_EQ(r.handle, c.expected.handle);
    EXPECT_EQ(r.valid, c.expected.valid);
  }
}

TEST(AudioEditRange, WavLimitAtFourBytesASample) {
  struct Case {
    const char* name;
    int64_t duration;
    int32_t rate, channels;
    bool exceeds;
  };
  const Case cases[] = {
      {"48 kHz stereo, 11184 s fits", S(11184), 48000, 2, false},
      {"48 kHz stereo, 11185 s exceeds", S(11185), 48000, 2, true},
      {"mono holds twice as long", S(22369), 48000, 1, false},
      {"no duration", 0, 48000, 2, false},
      {"no rate", S(99999), 0, 2, false},
      {"no channels", S(99999), 48000, -1, false},
      {"the largest duration", std::numeric_limits<int64_t>::max(), 8000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AudioEditExceedsWavLimit(c.duration, c.rate, c.channels), c.exceeds);
  }
}

// ---- Sidecar names -----------------------------------------------------------------

TEST(AudioEditSidecarPath, NamesTheFileAfterTheClipAndItsHexId) {
  EXPECT_EQ(AudioEditSidecarPath("/x/Interview.montra", L"Voice", 255),
            std::filesystem::path("/x/Interview Edited Audio/Voice_ff.wav"));
  EXPECT_EQ(AudioEditFolder("/x/Interview.montra"), std::filesystem::path("/x/Interview Edited Audio"));
  EXPECT_EQ(AudioEditFolder("/x/"), std::filesystem::path("/x/Untitled Edited Audio"));
  EXPECT_EQ(AudioEditSidecarPath("/x/p.montra", L"", 0), std::filesystem::path("/x/p Edited Audio/clip_0.wav"));
  EXPECT_EQ(AudioEditSidecarPath("/x/p.montra", L"Ton", 0xFFFFFFFFFFFFFFFFull),
            std::filesystem::path("/x/p Edited Audio/Ton_ffffffffffffffff.wav"));
  // Non-ASCII names are written as UTF-8.
  EXPECT_EQ(AudioEditSidecarPath("/x/p.montra", L"Gr\u00fc\u00dfe \u266a", 16).native(),
            "/x/p Edited Audio/Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x99\xaa_10.wav");
}

TEST(AudioEditSidecarPath, SanitizesNames) {
  struct Case {
    const wchar_t* name;
    std::wstring input;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"reserved characters and trailing dot-space-dot", L"a:b/c. .", L"a_b_c"},
      {L"only dots", L"...", L"clip"},
      {L"empty", L"", L"clip"},
      {L"only spaces", L"   ", L"clip"},
      {L"every reserved character", L"\"*/:<>?\\|", L"_________"},
      {L"control characters and NUL", std::wstring(L"a\tb\x1f") + L'\0' + L"c", L"a_b__c"},
      {L"leading dots and spaces stay", L" ..name", L" ..name"},
      {L"non-ASCII is kept", L"\u00c9t\u00e9 \u266a", L"\u00c9t\u00e9 \u266a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SanitizeAudioEditFileStem(c.input), c.expected);
  }
}

TEST(AudioEditSidecarPath, NoNameLeavesTheSidecarFolder) {
  const std::filesystem::path project = "/x/Interview.montra";
  const std::filesystem::path folder = AudioEditFolder(project);
  const std::wstring hostile[] = {
      L"..",           L".",         L"../../etc/passwd",
      L"..\\..\\evil", L"/abs/path", std::wstring(L"a") + L'\0' + L"/b",
      L"a/../../b",    L"\n..",      L". .",
  };
  for (const std::wstring& name : hostile) {
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::filesystem::path sidecar = AudioEditSidecarPath(project, name, 1);
    EXPECT_EQ(sidecar.parent_path(), folder);
    EXPECT_EQ(sidecar.lexically_normal().parent_path(), folder);
    const std::string file = sidecar.filename().string();
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_NE(file, "..");
    EXPECT_NE(file, ".");
  }
}

// ---- Extract matching --------------------------------------------------------------

constexpr uint64_t kOrigin = 10;
constexpr uint64_t kExtract = 11;

MediaItem OriginMedia() {
  MediaItem m;
  m.id = kOrigin;
  m.path = "/media/interview.mov";
  m.videoStreams = 1;
  m.audioStreams = 1;
  m.sampleRate = 48000;
  m.channelCount = 2;
  m.duration = S(60);
  m.identityHigh = 1;
  m.identityLow = 2;
  m.fileSize = 1000;
  return m;
}

// An extract of clip 500's source [5 s, 8 s) with one second of handle on each side.
MediaItem ExtractMedia() {
  MediaItem m;
  m.id = kExtract;
  m.path = "/x/Interview Edited Audio/Voice_1f4.wav";
  m.audioStreams = 1;
  m.sampleRate = 48000;
  m.duration = S(5);
  m.extracted = true;
  m.originMediaId = kOrigin;
  m.originClipId = 500;
  m.originSourceIn = S(5);
  m.originSourceOut = S(8);
  m.extractStart = S(4);
  m.handleTicks = S(1);
  return m;
}

// Clip 500 retargeted to the extract: it shows [1 s, 4 s) of it.
Clip RetargetedClip() {
  Clip c;
  c.id = 500;
  c.kind = ClipKind::Audio;
  c.sourceId = kExtract;
  c.sourceIn = S(1);
  c.sourceOut = S(4);
  c.timelineDuration = S(3);
  return c;
}

TEST(AudioExtract, ReferencedAndOwnedExtracts) {
  struct Case {
    const char* name;
    void (*edit)(Clip&, MediaItem&);
    bool references;
    bool owns;
  };
  const Case cases[] = {
      {"as retargeted", [](Clip&, MediaItem&) {}, true, true},
      {"trimmed afterwards", [](Clip& c, MediaItem&) { c.sourceOut = S(3); }, true, false},
      {"not an extract", [](Clip&, MediaItem& m) { m.extracted = false; }, false, false},
      {"extract id 0",
       [](Clip& c, MediaItem& m) {
         m.id = 0;
         c.sourceId = 0;
       },
       false, false},
      {"no origin media", [](Clip&, MediaItem& m) { m.originMediaId = 0; }, false, false},
      {"origin is itself", [](Clip&, MediaItem& m) { m.originMediaId = kExtract; }, false, false},
      {"made from another clip", [](Clip&, MediaItem& m) { m.originClipId = 501; }, false, false},
      {"empty origin range", [](Clip&, MediaItem& m) { m.originSourceOut = m.originSourceIn; }, false, false},
      {"extract starts after the origin in point", [](Clip&, MediaItem& m) { m.extractStart = S(6); }, false, false},
      {"negative extract start", [](Clip&, MediaItem& m) { m.extractStart = -1; }, false, false},
      {"negative handle", [](Clip&, MediaItem& m) { m.handleTicks = -1; }, false, false},
      {"negative origin stream", [](Clip&, MediaItem& m) { m.originStreamIndex = -1; }, false, false},
      {"clip plays other media", [](Clip& c, MediaItem&) { c.sourceId = kOrigin; }, false, false},
      {"clip plays stream 1", [](Clip& c, MediaItem&) { c.streamIndex = 1; }, false, false},
      {"clip starts before the source", [](Clip& c, MediaItem&) { c.sourceIn = -1; }, false, false},
      {"clip with an empty range", [](Clip& c, MediaItem&) { c.sourceOut = c.sourceIn; }, false, false},
      {"extract without a path", [](Clip&, MediaItem& m) { m.path.clear(); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip = RetargetedClip();
    MediaItem media = ExtractMedia();
    c.edit(clip, media);
    EXPECT_EQ(ClipReferencesExtract(clip, media), c.references);
    EXPECT_EQ(ClipOwnsExtract(clip, media), c.owns);
  }
}

TEST(AudioExtract, SourceMatchesOnlyTheSameFile) {
  using Edit = void (*)(MediaItem&);
  const Edit changes[] = {
      [](MediaItem& m) { m.path = "/media/other.mov"; },
      [](MediaItem& m) { m.identityHigh += 1; },
      [](MediaItem& m) { m.identityLow += 1; },
      [](MediaItem& m) { m.fileSize += 1; },
      [](MediaItem& m) { m.sourceWriteStamp += 1; },
      [](MediaItem& m) { m.sourceChangeStamp += 1; },
      [](MediaItem& m) { m.duration += 1; },
      [](MediaItem& m) { m.videoStreams += 1; },
      [](MediaItem& m) { m.audioStreams += 1; },
      [](MediaItem& m) { m.sampleRate = 44100; },
      [](MediaItem& m) { m.channelCount = 1; },
      [](MediaItem& m) { m.offline = true; },
      [](MediaItem& m) { m.optimizedPath = "/cache/opt.mov"; },
      [](MediaItem& m) { m.optimizedState = OptimizedMediaState::Ready; },
      [](MediaItem& m) { m.id += 1; },
  };
  const MediaItem origin = OriginMedia();
  EXPECT_TRUE(AudioExtractSourceMatches(origin, origin));
  MediaItem renamed = origin;
  renamed.name = L"Renamed";
  renamed.labelColor = 3;
  EXPECT_TRUE(AudioExtractSourceMatches(origin, renamed)) << "the display name is not part of the file";
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    MediaItem changed = origin;
    changes[i](changed);
    EXPECT_FALSE(AudioExtractSourceMatches(origin, changed));
  }
  MediaItem unsaved = origin;
  unsaved.id = 0;
  EXPECT_FALSE(AudioExtractSourceMatches(unsaved, unsaved));
}

// A project with the origin media and a sequence whose A1 holds the clip to extract.
struct TargetFixture {
  Project project;
  uint64_t sequenceId = 0;
  Clip clip;  // the clip as it was when extraction began
  MediaItem media;

  TargetFixture() {
    media = *project.AddMedia(OriginMedia(), 0);
    SequenceBuilder b({25, 1}, 2000);
    b.Audio(L"A1").Clip(F(10), F(50), F(100), kOrigin).Linked(77);
    clip = *b.Build().FindClip(b.LastClipId());
    Sequence* stored = project.AddSequence(b.Build(), 0);
    sequenceId = stored->Id();
  }
  Sequence& Live() { return *project.FindSequence(sequenceId); }
  Clip& LiveClip() { return *Live().FindClip(clip.id); }
};

TEST(AudioExtract, TargetMatchesWhileClipAndMediaAreUnchanged) {
  struct Case {
    const char* name;
    void (*edit)(TargetFixture&);
    bool matchesUnlocked;  // requireUnlocked = true
    bool matchesLocked;    // requireUnlocked = false
  };
  const Case cases[] = {
      {"unchanged", [](TargetFixture&) {}, true, true},
      {"moved on the timeline only", [](TargetFixture& f) { f.LiveClip().timelineStart += F(1); }, true, true},
      {"moved to another link group", [](TargetFixture& f) { f.LiveClip().linkGroupId = 78; }, false, false},
      {"trimmed", [](TargetFixture& f) { f.LiveClip().sourceIn += 1; }, false, false},
      {"source out changed", [](TargetFixture& f) { f.LiveClip().sourceOut -= 1; }, false, false},
      {"another stream", [](TargetFixture& f) { f.LiveClip().streamIndex = 1; }, false, false},
      {"another source", [](TargetFixture& f) { f.LiveClip().sourceId = 12; }, false, false},
      {"no longer audio", [](TargetFixture& f) { f.LiveClip().kind = ClipKind::Vuzer; }, false, false},
      {"clip removed", [](TargetFixture& f) { f.Live().FindTrackOfClip(f.clip.id)->Remove(f.clip.id); }, false, false},
      {"track locked", [](TargetFixture& f) { f.Live().FindTrackOfClip(f.clip.id)->Write().locked = true; }, false,
       true},
      {"media relinked",
       [](TargetFixture& f) {
         MediaItem replacement = OriginMedia();
         replacement.path = "/media/interview-2.mov";
         replacement.identityLow = 3;
         ASSERT_TRUE(f.project.RelinkMedia(kOrigin, replacement));
       },
       false, false},
      {"media removed", [](TargetFixture& f) { ASSERT_TRUE(f.project.RemoveMedia(kOrigin)); }, false, false},
      {"media renamed", [](TargetFixture& f) { ASSERT_TRUE(f.project.RenameMedia(kOrigin, L"Talk")); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetFixture f;
    c.edit(f);
    EXPECT_EQ(AudioExtractTargetMatches(f.project, f.sequenceId, f.clip, f.media, true), c.matchesUnlocked);
    EXPECT_EQ(AudioExtractTargetMatches(f.project, f.sequenceId, f.clip, f.media, false), c.matchesLocked);
  }
  TargetFixture f;
  EXPECT_FALSE(AudioExtractTargetMatches(f.project, f.sequenceId + 999, f.clip, f.media, false));
}

// ---- Which audio clip a clip stands for --------------------------------------------

TEST(ResolveEditAudioClip, PicksTheBestAudioClip) {
  // V1: the video clip [F(10), F(30)) showing media 1 from 0, in link group 5 when `linked`.
  struct Case {
    const char* name;
    void (*audio)(SequenceBuilder&);  // adds audio clips; the expected one named "pick"
    bool linked;
  };
  const Case cases[] = {
      {"linked: the one from the same file",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(10), F(20), 0, 2).Linked(5);
         b.Audio(L"A2").Clip(F(10), F(20), 0, 1).Linked(5).With([](Clip& c) { c.name = L"pick"; });
       },
       true},
      {"linked: the larger overlap beats the same file",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(10), F(20), 0, 2).Linked(5).With([](Clip& c) { c.name = L"pick"; });
         b.Audio(L"A2").Clip(F(15), F(20), F(5), 1).Linked(5);
       },
       true},
      {"linked: the nearer source time",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(10), F(20), F(3), 1).Linked(5);
         b.Audio(L"A2").Clip(F(10), F(20), F(1), 1).Linked(5).With([](Clip& c) { c.name = L"pick"; });
       },
       true},
      {"linked: the smaller id on a full tie",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(10), F(20), 0, 2).Linked(5).With([](Clip& c) { c.name = L"pick"; });
         b.Audio(L"A2").Clip(F(10), F(20), 0, 3).Linked(5);
       },
       true},
      {"linked audio that does not overlap still wins over unlinked audio",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(40), F(10), 0, 2).Linked(5).With([](Clip& c) { c.name = L"pick"; });
         b.Audio(L"A2").Clip(F(10), F(20), 0, 1);
       },
       true},
      {"no linked audio: the overlapping clip of the same file",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(10), F(20), 0, 2);
         b.Audio(L"A2").Clip(F(20), F(20), F(10), 1).With([](Clip& c) { c.name = L"pick"; });
       },
       false},
      {"no linked audio: the larger overlap",
       [](SequenceBuilder& b) {
         b.Audio(L"A1").Clip(F(25), F(20), 0, 1);
         b.Audio(L"A2").Clip(F(5), F(20), 0, 1).With([](Clip& c) { c.name = L"pick"; });
       },
       false},
      {"nothing overlaps", [](SequenceBuilder& b) { b.Audio(L"A1").Clip(F(30), F(20), 0, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceBuilder b({25, 1});
    b.Video(L"V1").Clip(F(10), F(20), 0, 1);
    if (c.linked) b.Linked(5);
    const uint64_t video = b.LastClipId();
    c.audio(b);
    const Sequence sequence = b.Build();
    const Clip* resolved = ResolveEditAudioClip(sequence, *sequence.FindClip(video));
    bool expectPick = false;
    for (const Track* t : sequence.AllTracks()) {
      for (const auto& clip : t->Clips()) expectPick = expectPick || clip->name == L"pick";
    }
    if (!expectPick) {
      EXPECT_EQ(resolved, nullptr);
    } else {
      ASSERT_NE(resolved, nullptr);
      EXPECT_EQ(resolved->name, L"pick");
      EXPECT_EQ(resolved->kind, ClipKind::Audio);
    }
  }
}

TEST(ResolveEditAudioClip, AudioIsItselfAndOtherKindsAreNull) {
  SequenceBuilder b({25, 1});
  b.Video(L"V1").Clip(0, F(10), 0, 0);  // no source, no link
  const uint64_t sourceless = b.LastClipId();
  b.Audio(L"A1").Clip(0, F(10), 0, 0);
  const Sequence sequence = b.Build();
  Clip audio;
  audio.kind = ClipKind::Audio;
  EXPECT_EQ(ResolveEditAudioClip(sequence, audio), &audio);
  Clip title;
  title.kind = ClipKind::Title;
  EXPECT_EQ(ResolveEditAudioClip(sequence, title), nullptr);
  EXPECT_EQ(ResolveEditAudioClip(sequence, *sequence.FindClip(sourceless)), nullptr);
}

// ---- Why editing is not possible ----------------------------------------------------

const std::wstring kSaveFirst = L"Save the project first. Edited audio is stored next to the project file.";
const std::wstring kSelectClip = L"Select a clip to edit.";
const std::wstring kNestedMix =
    L"A nested sequence clip plays a mix, and this needs a media file. Open the nested sequence and use it on the "
    L"clips inside.";
const std::wstring kNotLinked = L"This clip's audio is not linked. Select the audio clip and use Edit.";
const std::wstring kNoAudio = L"This clip has no audio.";
const std::wstring kOffline = L"Link Media... before editing audio.";
const std::wstring kLocked = L"Unlock the audio track before editing this clip.";
const std::wstring kTooLong =
    L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.";

// Media 1: video with sound; media 2: sound only; media 3: a picture without sound.
struct ReasonFixture {
  Project project;
  uint64_t nestedId = 0;

  ReasonFixture() {
    MediaItem movie = OriginMedia();
    movie.id = 1;
    project.AddMedia(movie, 0);
    MediaItem song;
    song.id = 2;
    song.path = "/media/song.wav";
    song.audioStreams = 1;
    song.sampleRate = 44100;
    song.channelCount = 2;
    song.duration = S(120);
    project.AddMedia(song, 0);
    MediaItem still;
    still.id = 3;
    still.path = "/media/still.png";
    still.stillImage = true;
    still.videoStreams = 1;
    project.AddMedia(still, 0);
    nestedId = project.CreateSequence(L"Inner", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0)->Id();
  }
};

TEST(AudioEditDisabledReason, ExplainsEveryRefusal) {
  struct Case {
    const char* name;
    bool hasPath;
    bool withSequence;
    // Builds the sequence; returns the id of the clip to ask about (0 = none).
    uint64_t (*build)(SequenceBuilder&, ReasonFixture&);
    std::wstring expected;
  };
  const Case cases[] = {
      {"no sequence, unsaved", false, false, nullptr, kSaveFirst},
      {"no sequence, saved", true, false, nullptr, kSelectClip},
      {"unsaved project", false, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Audio(L"A1").Clip(0, F(10), 0, 2).LastClipId(); }, kSaveFirst},
      {"no clip", true, true, [](SequenceBuilder&, ReasonFixture&) -> uint64_t { return 0; }, kSelectClip},
      {"audio clip of a sound file", true, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Audio(L"A1").Clip(0, F(10), 0, 2).LastClipId(); }, L""},
      {"nested clip", true, true,
       [](SequenceBuilder& b, ReasonFixture& f) {
         b.Video(L"V1").Clip(0, F(10), 0, f.nestedId).With([](Clip& c) { c.kind = ClipKind::Nested; });
         return b.LastClipId();
       },
       kNestedMix},
      {"nested clip without a source", true, true,
       [](SequenceBuilder& b, ReasonFixture&) {
         b.Video(L"V1").Clip(0, F(10), 0, 0).With([](Clip& c) { c.kind = ClipKind::Nested; });
         return b.LastClipId();
       },
       kNoAudio},
      {"audio clip playing a nested mix", true, true,
       [](SequenceBuilder& b, ReasonFixture& f) { return b.Audio(L"A1").Clip(0, F(10), 0, f.nestedId).LastClipId(); },
       kNestedMix},
      {"video clip with its linked audio", true, true,
       [](SequenceBuilder& b, ReasonFixture&) {
         b.Video(L"V1").Clip(0, F(10), 0, 1).Linked(9);
         const uint64_t video = b.LastClipId();
         b.Audio(L"A1").Clip(0, F(10), 0, 1).Linked(9);
         return video;
       },
       L""},
      {"video clip linked to a nested mix", true, true,
       [](SequenceBuilder& b, ReasonFixture& f) {
         b.Video(L"V1").Clip(0, F(10), 0, 1).Linked(9);
         const uint64_t video = b.LastClipId();
         b.Audio(L"A1").Clip(0, F(10), 0, f.nestedId).Linked(9);
         return video;
       },
       kNestedMix},
      {"video clip without audio", true, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Video(L"V1").Clip(0, F(10), 0, 1).LastClipId(); }, kNotLinked},
      {"linked audio on a locked track", true, true,
       [](SequenceBuilder& b, ReasonFixture&) {
         b.Video(L"V1").Clip(0, F(10), 0, 1).Linked(9);
         const uint64_t video = b.LastClipId();
         b.Audio(L"A1").Clip(0, F(10), 0, 1).Linked(9);
         b.TrackSettings().locked = true;
         return video;
       },
       kLocked},
      {"audio clip of missing media", true, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Audio(L"A1").Clip(0, F(10), 0, 44).LastClipId(); }, kNoAudio},
      {"audio clip of offline media", true, true,
       [](SequenceBuilder& b, ReasonFixture& f) {
         f.project.SetMediaOffline(2, true, MediaOfflineReason::Missing);
         return b.Audio(L"A1").Clip(0, F(10), 0, 2).LastClipId();
       },
       kOffline},
      {"audio clip of silent media", true, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Audio(L"A1").Clip(0, F(10), 0, 3).LastClipId(); }, kNoAudio},
      {"audio clip too long for a WAV file", true, true,
       [](SequenceBuilder& b, ReasonFixture&) {
         // 11183 s + the two handle seconds = 11185 s at 48 kHz stereo.
         return b.Audio(L"A1").Clip(0, S(11183), 0, 1).LastClipId();
       },
       kTooLong},
      {"audio clip just inside the WAV limit", true, true,
       [](SequenceBuilder& b, ReasonFixture&) { return b.Audio(L"A1").Clip(0, S(11182), 0, 1).LastClipId(); }, L""},
      {"title clip", true, true,
       [](SequenceBuilder& b, ReasonFixture&) {
         b.Video(L"V1").Clip(0, F(10), 0, 0).With([](Clip& c) { c.kind = ClipKind::Title; });
         return b.LastClipId();
       },
       kNoAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReasonFixture f;
    SequenceBuilder b({25, 1}, 5000);
    const uint64_t clipId = c.build ? c.build(b, f) : 0;
    const Sequence sequence = b.Build();
    const Clip* clip = clipId ? sequence.FindClip(clipId) : nullptr;
    EXPECT_EQ(AudioEditDisabledReason(f.project, c.withSequence ? &sequence : nullptr, clip, c.hasPath), c.expected);
  }
}

TEST(AudioEditDisabledReason, FallsBackToFortyEightKilohertzStereo) {
  ReasonFixture f;
  MediaItem unknownFormat;
  unknownFormat.id = 40;
  unknownFormat.path = "/media/raw.pcm";
  unknownFormat.audioStreams = 1;  // no sample rate or channel count probed
  f.project.AddMedia(unknownFormat, 0);
  SequenceBuilder b({25, 1}, 5000);
  b.Audio(L"A1").Clip(0, S(11183), 0, 40);
  const uint64_t tooLong = b.LastClipId();
  b.Clip(S(20000), S(11182), 0, 40);
  const uint64_t fits = b.LastClipId();
  const Sequence sequence = b.Build();
  EXPECT_EQ(AudioEditDisabledReason(f.project, &sequence, sequence.FindClip(tooLong), true), kTooLong);
  EXPECT_EQ(AudioEditDisabledReason(f.project, &sequence, sequence.FindClip(fits), true), L"");
}

TEST(MediaEditDisabledReason, ExplainsEveryRefusal) {
  struct Case {
    const char* name;
    void (*edit)(MediaItem&);
    bool hasPath;
    bool noItem;
    std::wstring expected;
  };
  const Case cases[] = {
      {"no item", nullptr, true, true, L"Select a media item to edit."},
      {"offline", [](MediaItem& m) { m.offline = true; }, true, false, kOffline},
      {"no audio",
       [](MediaItem& m) {
         m.audioStreams = 0;
         m.sampleRate = 0;
       },
       true, false, kNoAudio},
      {"a sample rate alone counts as audio", [](MediaItem& m) { m.audioStreams = 0; }, true, false, L""},
      {"video in an unsaved project", [](MediaItem&) {}, false, false, kSaveFirst},
      {"video in a saved project", [](MediaItem&) {}, true, false, L""},
      {"video too long for a WAV file", [](MediaItem& m) { m.duration = S(11185); }, true, false, kTooLong},
      {"video too long, unknown format",
       [](MediaItem& m) {
         m.duration = S(11185);
         m.channelCount = 0;
       },
       true, false, kTooLong},
      {"sound file needs neither a path nor the size test",
       [](MediaItem& m) {
         m.videoStreams = 0;
         m.duration = S(99999);
       },
       false, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    MediaItem item = OriginMedia();
    if (c.edit) c.edit(item);
    EXPECT_EQ(MediaEditDisabledReason(project, c.noItem ? nullptr : &item, c.hasPath), c.expected);
  }
}

// ---- Waveform time and saved status ---------------------------------------------------

TEST(WaveformPlayhead, MapsSourceTicksInsideTheClipToTheTimeline) {
  Clip clip;
  clip.kind = ClipKind::Audio;
  clip.sourceIn = S(10);
  clip.sourceOut = S(20);
  clip.timelineStart = S(100);
  clip.timelineDuration = S(10);
  EXPECT_EQ(WaveformPlayheadToTimeline(S(10), clip), S(100));
  EXPECT_EQ(WaveformPlayheadToTimeline(S(15), clip), S(105));
  EXPECT_EQ(WaveformPlayheadToTimeline(S(20), clip), std::nullopt);
  EXPECT_EQ(WaveformPlayheadToTimeline(S(10) - 1, clip), std::nullopt);
  clip.speed.reverse = true;
  EXPECT_EQ(WaveformPlayheadToTimeline(S(20) - 1, clip), S(100));
  EXPECT_EQ(WaveformPlayheadToTimeline(S(10), clip), S(110) - 1);
  clip.speed.reverse = false;
  clip.speed.rate = {2, 1};
  clip.timelineDuration = S(5);
  EXPECT_EQ(WaveformPlayheadToTimeline(S(16), clip), S(103));

  EXPECT_EQ(WaveformPlayheadToTimeline(S(15), S(10), S(20), S(100)), S(105));
  EXPECT_EQ(WaveformPlayheadToTimeline(S(20), S(10), S(20), S(100)), std::nullopt);
  EXPECT_EQ(WaveformPlayheadToTimeline(S(9), S(10), S(20), S(100)), std::nullopt);
}

TEST(AudioEditSavedStatus, ComparesTheDurations) {
  EXPECT_EQ(AudioEditSavedStatus(S(5), S(6)),
            L"Saved. The file is longer than the clip. Trim to reveal the new audio.");
  EXPECT_EQ(AudioEditSavedStatus(S(6), S(5)), L"Saved. The file is shorter than the clip. The tail is silent.");
  EXPECT_EQ(AudioEditSavedStatus(S(5), S(5)), L"");
}

}  // namespace
}  // namespace mt::project
