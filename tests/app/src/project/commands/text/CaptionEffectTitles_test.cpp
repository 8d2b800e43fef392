#include "project/commands/text/CaptionEffectTitles.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/Track.h"
#include "project/commands/text/CaptionEffectCommands.h"
#include "project/effects/MakeEffect.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t F = S / 25;

struct Host {
  Project project;
  uint64_t sequence = 0;
  uint64_t host = 0;  // a Vuzer clip over [0, 10 s) on V1
  uint64_t captions = 0;
  uint64_t hostTrack = 0;
  uint64_t above = 0;     // V2, empty
  uint64_t twoAbove = 0;  // V3, empty
  uint64_t transcriptTrack = 0;
};

void Centre(Clip& c, int32_t width, int32_t height) {
  c.motion.positionX = zk::ConstantCurve(width / 2.0);
  c.motion.positionY = zk::ConstantCurve(height / 2.0);
  c.motion.anchorX = zk::ConstantCurve(width / 2.0);
  c.motion.anchorY = zk::ConstantCurve(height / 2.0);
}

// `cues` cues of one word each, one a second from 0.5 s (or one a frame when many),
// on a transcript clip over the host; `width` x `height` sequence.
Host MakeHost(int32_t width = 1920, int32_t height = 1080, int cues = 3) {
  Host f;
  AddTestMedia(f.project, 1, "/media/a.mov");
  SequenceBuilder b;
  const int64_t step = cues > 10 ? F : S;
  const int64_t length = std::max<int64_t>(10 * S, (cues + 2) * step);
  b.Video(L"V1").Clip(0, length).With([&](Clip& c) { Centre(c, width, height); });
  f.host = b.LastClipId();
  f.hostTrack = b.LastTrackId();
  b.Video(L"V2");
  f.above = b.LastTrackId();
  b.Video(L"V3");
  f.twoAbove = b.LastTrackId();
  b.Transcript(L"Words").Clip(0, length).With([&](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.sourceId = 0;
    Transcript& t = c.MutableExtras().transcript;
    for (int k = 0; k < cues; ++k) {
      const int64_t start = step / 2 + k * step;
      t.words.push_back({start, start + step / 2, L"word" + std::to_wstring(k), 1.0f, false});
      t.breakTicks.push_back(start);
    }
  });
  f.transcriptTrack = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().settings.width = width;
  sequence.Write().settings.height = height;
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  auto results = std::make_shared<std::vector<CaptionEffectTarget>>();
  EXPECT_TRUE(ApplyCaptionEffects(f.sequence, {{f.host, 0, false}}, f.transcriptTrack,
                                  MakeCaptionStyle(CaptionStylePreset{}), {}, results)
                  ->Apply(f.project));
  f.captions = results->empty() ? 0 : results->front().effectId;
  return f;
}

Clip& HostOf(Host& f) {
  return *f.project.FindSequence(f.sequence)->FindClip(f.host);
}

std::wstring IssueOf(const Host& f, uint64_t destination = 0) {
  return CaptionEffectTitleConversionIssue(f.project, *f.project.FindSequence(f.sequence), f.host, f.captions,
                                           destination);
}

TEST(CaptionEffectTitles, ConvertsAboveTheHostAndUndoes) {
  const Host f = MakeHost();
  ASSERT_EQ(IssueOf(f), L"");
  auto ids = std::make_shared<std::vector<uint64_t>>();
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ConvertCaptionEffectToTitles(f.sequence, f.host, f.captions, 0, ids); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Sequence& s = *p.FindSequence(f.sequence);
        const auto& video = s.TracksOfKind(TrackKind::Vuzer);
        ASSERT_EQ(video.size(), 4u);
        EXPECT_EQ(video[0].Id(), f.hostTrack);
        EXPECT_EQ(video[1].Read().name, L"Caption Titles") << "directly above the host";
        EXPECT_EQ(video[2].Id(), f.above);
        EXPECT_EQ(testing::SpansOf(video[1]), (Spans{{13 * F, S}, {S + 13 * F, S}, {2 * S + 13 * F, S}}))
            << "each cue (held for the one-second minimum) raised to frame starts";
        EXPECT_EQ(video[1].Clips()[0]->Extras().title.text, L"word0");
        EXPECT_EQ(*ids,
                  (std::vector<uint64_t>{video[1].Clips()[0]->id, video[1].Clips()[1]->id, video[1].Clips()[2]->id}));
        EXPECT_FALSE(s.FindClip(f.host)->FindEffect(f.captions)->enabled) << "the effect stays, disabled";
      });
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ConvertCaptionEffectToTitles(f.sequence, f.host, f.captions, f.above); },
      LawOutcome::Changes,
      [&](const Project& p) { EXPECT_EQ(p.FindSequence(f.sequence)->FindTrack(f.above)->ClipCount(), 3u); });
}

// The first reason in the table's order is the one given.
TEST(CaptionEffectTitles, IssuesInTableOrder) {
  struct Case {
    const char* name;
    std::function<void(Host&)> change;
    const wchar_t* issue;
    uint64_t Host::*destination = nullptr;
    int32_t width = 1920;
  };
  const Case cases[] = {
      {"locked host track",
       [](Host& f) { f.project.FindSequence(f.sequence)->FindTrack(f.hostTrack)->Write().locked = true; },
       L"Unlock the host track before converting."},
      {"disabled and masked: disabled first",
       [](Host& f) {
         HostOf(f).FindEffect(f.captions)->enabled = false;
         HostOf(f).FindEffect(f.captions)->maskId = 77;
       },
       L"Enable the Captions effect before converting."},
      {"an effect after Captions",
       [](Host& f) { HostOf(f).effects.push_back(MakeEffect(EffectType::GaussianBlur, f.project.AllocateId())); },
       L"Captions must be last in the effect stack to preserve the independent titles' output."},
      {"a disabled border before Captions does not block",
       [](Host& f) {
         Effect border = MakeEffect(EffectType::Border, f.project.AllocateId());
         border.enabled = false;
         HostOf(f).effects.insert(HostOf(f).effects.begin(), border);
       },
       L""},
      {"an enabled border before Captions",
       [](Host& f) {
         HostOf(f).effects.insert(HostOf(f).effects.begin(), MakeEffect(EffectType::Border, f.project.AllocateId()));
       },
       L"This host has a placement effect. Independent titles cannot preserve that placement or framing."},
      {"a faded host", [](Host& f) { HostOf(f).fadeIn = F; },
       L"This host has geometry, compositing, masks, or fades that independent titles cannot preserve."},
      {"a 1280 x 720 sequence", [](Host& f) { Centre(HostOf(f), 1280, 720); },
       L"This video's source geometry cannot be preserved by independent titles.", nullptr, 1280},
      {"half opacity",
       [](Host& f) { HostOf(f).FindEffect(f.captions)->Find(L"Opacity")->value = zk::ConstantCurve(50.0); },
       L"This effect uses partial opacity. Keep Captions to preserve its composited text edges exactly."},
      {"a disabled transcript track",
       [](Host& f) { f.project.FindSequence(f.sequence)->FindTrack(f.transcriptTrack)->Write().enabled = false; },
       L"Choose an enabled Transcript track before converting."},
      {"a destination two tracks above", [](Host&) {},
       L"Choose an unlocked video track immediately above the host, or create a new track.", &Host::twoAbove},
      {"a destination holding a clip under a cue",
       [](Host& f) {
         Clip blocker;
         blocker.id = f.project.AllocateId();
         blocker.kind = ClipKind::Title;
         blocker.timelineStart = S;
         blocker.timelineDuration = S;
         blocker.sourceOut = S;
         ASSERT_TRUE(f.project.FindSequence(f.sequence)->FindTrack(f.above)->Insert(blocker));
       },
       L"The converted titles overlap existing content. Choose a free destination track.", &Host::above},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host f = MakeHost(c.width, c.width == 1920 ? 1080 : 720);
    c.change(f);
    const uint64_t destination = c.destination != nullptr ? f.*c.destination : 0;
    EXPECT_EQ(IssueOf(f, destination), c.issue);
    if (*c.issue != L'\0') {
      testing::ExpectCommandLaw(
          f.project,
          [&](const Project&) { return ConvertCaptionEffectToTitles(f.sequence, f.host, f.captions, destination); },
          LawOutcome::Fails);
    }
  }
}

TEST(CaptionEffectTitles, AtMost4096Titles) {
  const Host f = MakeHost(1920, 1080, 4097);
  EXPECT_EQ(IssueOf(f), L"This conversion exceeds 4096 titles. Convert a shorter host range.");
}

}  // namespace
}  // namespace mt::project::commands
