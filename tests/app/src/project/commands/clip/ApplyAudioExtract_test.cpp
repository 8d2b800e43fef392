#include "project/commands/clip/ApplyAudioExtract.h"

#include <gtest/gtest.h>

#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::F;

constexpr int64_t kSecond = zk::kTicksPerSecond;

struct Fixture {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t trackId = 0;
  uint64_t clipId = 0;
};

// An audio clip showing 5 s .. 9 s of media 10.
Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder b;
  b.Audio(L"A1").Clip(0, 4 * kSecond, 5 * kSecond, 10);
  f.trackId = b.LastTrackId();
  f.clipId = b.LastClipId();
  f.sequenceId = testing::AddTestSequence(f.project, b.Build());
  return f;
}

AudioExtractApply RecordFor(const Fixture& f, int64_t extractStart) {
  AudioExtractApply r;
  r.sequenceId = f.sequenceId;
  r.clipId = f.clipId;
  r.clip = *std::as_const(f.project).FindSequence(f.sequenceId)->FindClip(f.clipId);
  r.source = *std::as_const(f.project).FindMedia(10);
  r.extract = testing::TestMedia(0, "/edits/a edited.wav");
  r.extract.extracted = true;
  r.extract.originClipId = f.clipId;
  r.extract.originMediaId = 10;
  r.extract.originSourceIn = r.clip.sourceIn;
  r.extract.originSourceOut = r.clip.sourceOut;
  r.extract.originStreamIndex = r.clip.streamIndex;
  r.extract.extractStart = extractStart;
  r.inOffset = r.clip.sourceIn - extractStart;
  r.outOffset = r.clip.sourceOut - extractStart;
  return r;
}

TEST(ApplyAudioExtractTest, RetargetsTheClipOnlyWhileNothingChanged) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> meanwhile;  // happens after the job started
    std::function<void(AudioExtractApply&)> record;
    testing::LawOutcome outcome;
  };
  const Case cases[] = {
      {"a consistent extract", nullptr, nullptr, testing::LawOutcome::Changes},
      {"the track was locked",
       [](Fixture& f) { f.project.FindSequence(f.sequenceId)->FindTrack(f.trackId)->Write().locked = true; }, nullptr,
       testing::LawOutcome::Fails},
      {"the clip moved to another link group",
       [](Fixture& f) { f.project.FindSequence(f.sequenceId)->FindClip(f.clipId)->linkGroupId = 42; }, nullptr,
       testing::LawOutcome::Fails},
      {"the media item was changed", [](Fixture& f) { f.project.FindMedia(10)->fileSize = 123; }, nullptr,
       testing::LawOutcome::Fails},
      {"the extract's path is already a media item",
       [](Fixture& f) { testing::AddTestMedia(f.project, 20, "/edits/a edited.wav"); }, nullptr,
       testing::LawOutcome::Fails},
      {"offsets that do not follow the extract start", nullptr, [](AudioExtractApply& r) { r.inOffset += 1; },
       testing::LawOutcome::Fails},
      {"an extract start after the source in", nullptr,
       [](AudioExtractApply& r) {
         r.extract.extractStart = r.clip.sourceIn + 1;
         r.inOffset = -1;
         r.outOffset = r.clip.sourceOut - r.extract.extractStart;
       },
       testing::LawOutcome::Fails},
      {"an extract not marked as one", nullptr, [](AudioExtractApply& r) { r.extract.extracted = false; },
       testing::LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    AudioExtractApply record = RecordFor(f, 2 * kSecond);
    if (c.record) c.record(record);
    if (c.meanwhile) c.meanwhile(f);
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return ApplyAudioExtract(record); }, c.outcome,
        [&](const Project& after) {
          const Clip& clip = *after.FindSequence(f.sequenceId)->FindClip(f.clipId);
          const MediaItem* extract = after.FindMediaByPath("/edits/a edited.wav");
          ASSERT_NE(extract, nullptr);
          EXPECT_EQ(clip.sourceId, extract->id);
          EXPECT_EQ(clip.sourceIn, 3 * kSecond);
          EXPECT_EQ(clip.sourceOut, 7 * kSecond);
          EXPECT_EQ(clip.streamIndex, 0);
        });
  }
}

TEST(ApplyAudioExtractTest, LabelNamesWhatWasEdited) {
  const Fixture f = MakeFixture();
  AudioExtractApply record = RecordFor(f, 2 * kSecond);
  record.fromVideo = true;
  EXPECT_EQ(ApplyAudioExtract(record)->Label(), L"Edit Audio");
  record.fromVideo = false;
  EXPECT_EQ(ApplyAudioExtract(record)->Label(), L"Edit");
}

}  // namespace
}  // namespace mt::project::commands
