#include "project/commands/clip/GraphicParameterCommands.h"
#include "framework/core/Unicode.h"
#include "project/graphics/GraphicValidation.h"
#include "support/GraphicFixtures.h"

#include <gtest/gtest.h>

#include <vector>

#include "project/commands/timeline/GraphicSoundCues.h"
#include "support/BundledSoundFiles.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

using PT = GraphicParameterType;

// The two definitions of the fixture, made in one place: a lower third with a title, a
// colour, a style choice and a sound; the typewriter card with its line.
uint64_t AddDefinition(Project& project, const char* presetId, std::vector<std::pair<const char*, PT>> parameters) {
  GraphicDefinition definition = support::ValidGraphicDefinition(0, presetId);
  definition.defaultDuration = F(40);
  for (const auto& [id, type] : parameters) {
    GraphicParameterDefinition parameter;
    parameter.id = id;
    parameter.label = zk::ToWide(id);
    parameter.type = type;
    parameter.defaultValue.type = type;
    if (type == PT::Choice) parameter.choices = {L"Plain", L"Bold"};
    if (type == PT::Media) {
      GraphicNode slot = support::MakeGraphicNode("slot", GraphicNodeKind::Video);
      slot.video.parameterId = id;
      definition.nodes.push_back(slot);
    }
    definition.parameters.push_back(parameter);
  }
  const GraphicDefinition* stored = project.AddGraphicDefinition(definition);
  std::string why;
  EXPECT_TRUE(ValidateGraphicDefinition(*stored, &why)) << why;
  return stored->id;
}

GraphicParameterValue Value(PT type, const wchar_t* text = L"") {
  GraphicParameterValue value;
  value.type = type;
  value.text = text;
  return value;
}

// V1: lower third g [0, 40) with a "title" override, linked to its cue on A1; writer
// card w [50, 90). A2 holds another cue of g, on a locked track when asked. V2 is locked
// and holds the lower third h.
struct Fixture {
  Project project;
  uint64_t seq = 0, g = 0, w = 0, h = 0, cue = 0;
};

Fixture Make(bool cueLocked) {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  MediaItem song = testing::TestMedia(11, "/media/song.wav");
  song.videoStreams = 0;  // sound only
  EXPECT_NE(f.project.AddMedia(song, 0), nullptr);
  const uint64_t lower = AddDefinition(
      f.project, "lower-third",
      {{"title", PT::Text}, {"accent", PT::Color}, {"style", PT::Choice}, {"whoosh", PT::Sound}, {"photo", PT::Media}});
  const uint64_t card = AddDefinition(f.project, "writer-card", {{"line", PT::Text}});
  const auto graphic = [](uint64_t definition) {
    return [definition](Clip& c) {
      c.kind = ClipKind::Graphic;
      c.sourceId = 0;
      c.MutableExtras().graphic.definitionId = definition;
    };
  };
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(40), 0, 10).Linked(4).With(graphic(lower)).With([](Clip& c) {
    c.MutableExtras().graphic.overrides.push_back({"title", Value(PT::Text, L"Hello")});
  });
  f.g = b.LastClipId();
  b.Clip(F(50), F(40), 0, 10).With(graphic(card));
  f.w = b.LastClipId();
  b.Video(L"V2").Clip(0, F(40), 0, 10).With(graphic(lower));
  f.h = b.LastClipId();
  b.TrackSettings().locked = true;
  b.TrackSettings().targeted = false;
  const uint64_t host = f.g;
  b.Audio(L"A1").Clip(F(10), F(5), 0, 10).Linked(4).With([&](Clip& c) { c.MutableExtras().graphicHostId = host; });
  f.cue = b.LastClipId();
  b.Audio(L"A2").Clip(F(20), F(5), 0, 10).With([&](Clip& c) { c.MutableExtras().graphicHostId = host; });
  b.TrackSettings().locked = cueLocked;
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

Fixture MakeFixture() {
  return Make(false);
}
Fixture MakeLockedCueFixture() {
  return Make(true);
}

const GraphicInstance& InstanceOf(const Project& p, const Fixture& f, uint64_t clipId) {
  return SequenceOf(p, f.seq).FindClip(clipId)->Extras().graphic;
}

using Case = FixtureCommandCase<Fixture>;

TEST(GraphicParameterCommands, EditAndReset) {
  const std::vector<Case> cases = {
      {"a new value replaces the override in place",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "title", Value(PT::Text, L"Bye")); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         ASSERT_EQ(InstanceOf(p, f, f.g).overrides.size(), 1u);
         EXPECT_EQ(InstanceOf(p, f, f.g).overrides[0].value.text, L"Bye");
       }},
      {"a parameter without an override gains one at the end",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "accent", Value(PT::Color)); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(InstanceOf(p, f, f.g).overrides.back().parameterId, "accent");
       }},
      {"the value it already has",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "title", Value(PT::Text, L"Hello")); },
       LawOutcome::NothingToDo},
      {"a number for a choice parameter",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "style", Value(PT::Number)); }, LawOutcome::Fails,
       nullptr, RefusalCode::InvalidValue, [](const Fixture& f) { return ClipRef(f.g); }},
      {"a parameter the definition lacks",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "nope", Value(PT::Text)); }, LawOutcome::Fails},
      {"a clip on a locked track",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.h, "title", Value(PT::Text, L"x")); },
       LawOutcome::Fails},
      {"a clip that is not a graphic",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.cue, "title", Value(PT::Text, L"x")); },
       LawOutcome::Fails},
      {"a sound parameter while the cues are free",
       [](const Fixture& f) {
         GraphicParameterValue sound = Value(PT::Sound);
         sound.sound = "whoosh-air";
         return SetGraphicParameter(f.seq, f.g, "whoosh", sound);
       },
       LawOutcome::Changes},
      {"the typewriter's line",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.w, "line", Value(PT::Text, L"Hi")); },
       LawOutcome::Changes},
      {"reset drops the override", [](const Fixture& f) { return ResetGraphicParameter(f.seq, f.g, "title"); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_TRUE(InstanceOf(p, f, f.g).overrides.empty()); }},
      {"reset without an override", [](const Fixture& f) { return ResetGraphicParameter(f.seq, f.g, "accent"); },
       LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
  EXPECT_EQ(SetGraphicParameter(0, 1, "title", {}), nullptr);
  EXPECT_EQ(ResetGraphicParameter(1, 1, ""), nullptr);
}

TEST(GraphicParameterCommands, ASoundEditRefusesALockedCueButAColourEditDoesNot) {
  const std::vector<Case> cases = {
      {"a sound parameter with a cue on a locked track",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "whoosh", Value(PT::Sound)); }, LawOutcome::Fails,
       nullptr, RefusalCode::LinkedClipLocked, [](const Fixture& f) { return ClipRef(f.g); }},
      {"a colour parameter of the same graphic",
       [](const Fixture& f) { return SetGraphicParameter(f.seq, f.g, "accent", Value(PT::Color)); },
       LawOutcome::Changes},
  };
  ExpectCommandLawForEach(cases, &MakeLockedCueFixture);
}

TEST(GraphicParameterCommands, PathsAndFolding) {
  Fixture f = MakeFixture();
  const GraphicDefinition& lower = *f.project.FindGraphicDefinition(InstanceOf(f.project, f, f.g).definitionId);
  EXPECT_TRUE(GraphicParameterChangesSound(lower, "whoosh"));
  EXPECT_FALSE(GraphicParameterChangesSound(lower, "title"));
  EXPECT_FALSE(GraphicParameterChangesSound(lower, "line")) << "only the writer card's line";
  const GraphicDefinition& card = *f.project.FindGraphicDefinition(InstanceOf(f.project, f, f.w).definitionId);
  EXPECT_TRUE(GraphicParameterChangesSound(card, "line"));

  auto first = SetGraphicParameter(f.seq, f.g, "title", Value(PT::Text, L"A"));
  auto second = SetGraphicParameter(f.seq, f.g, "title", Value(PT::Text, L"B"));
  auto other = SetGraphicParameter(f.seq, f.g, "accent", Value(PT::Color));
  auto reset = ResetGraphicParameter(f.seq, f.g, "title");
  EXPECT_FALSE(first->CoalesceWith(*second)) << "nothing to fold before the first apply";
  ASSERT_TRUE(first->Apply(f.project));
  ASSERT_TRUE(second->Apply(f.project));
  ASSERT_TRUE(other->Apply(f.project));
  EXPECT_FALSE(first->CoalesceWith(*other));
  EXPECT_TRUE(first->CoalesceWith(*second));
  ASSERT_TRUE(reset->Apply(f.project));
  EXPECT_FALSE(reset->CoalesceWith(*reset)) << "resets never fold";

  auto sound = SetGraphicParameter(f.seq, f.g, "whoosh", Value(PT::Sound));
  ASSERT_TRUE(sound->Apply(f.project)) << (LastRefusalOf(*sound) ? zk::ToUtf8(LastRefusalOf(*sound)->sentence)
                                                                 : std::string("none"));
  EXPECT_TRUE(static_cast<DeferredGraphicParameterEdit&>(*sound).OnSoundPath());
  EXPECT_FALSE(static_cast<DeferredGraphicParameterEdit&>(*first).OnSoundPath());
  EXPECT_FALSE(first->CoalesceWith(*sound)) << "a sound edit and a plain edit never fold";
  EXPECT_GT(first->MemoryCost(), 128u) << "its own 128 bytes and its inner edit's";
}

GraphicSlotMedia Picture(uint64_t mediaId, int64_t in = F(5), int64_t out = F(25)) {
  return {mediaId, in, out};
}

TEST(GraphicSlotCommands, FillAndClear) {
  const std::vector<Case> cases = {
      {"a picture fills the slot with its range",
       [](const Fixture& f) { return FillSlot(f.seq, f.g, "photo", Picture(10)); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const GraphicParameterOverride* slot = FindGraphicOverride(InstanceOf(p, f, f.g), "photo");
         ASSERT_NE(slot, nullptr);
         EXPECT_EQ(slot->value.type, PT::Media);
         EXPECT_EQ(slot->value.mediaId, 10u);
         EXPECT_EQ(slot->value.sourceIn, F(5));
         EXPECT_EQ(slot->value.sourceOut, F(25));
         EXPECT_EQ(InstanceOf(p, f, f.g).overrides.size(), 2u) << "appended after the title";
       }},
      {"a media item without a picture", [](const Fixture& f) { return FillSlot(f.seq, f.g, "photo", Picture(11)); },
       LawOutcome::Fails},
      {"a media item that does not exist", [](const Fixture& f) { return FillSlot(f.seq, f.g, "photo", Picture(999)); },
       LawOutcome::Fails},
      {"a parameter that is not a slot", [](const Fixture& f) { return FillSlot(f.seq, f.g, "title", Picture(10)); },
       LawOutcome::Fails},
      {"a slot the definition lacks", [](const Fixture& f) { return FillSlot(f.seq, f.g, "nope", Picture(10)); },
       LawOutcome::Fails},
      {"a graphic on a locked track", [](const Fixture& f) { return FillSlot(f.seq, f.h, "photo", Picture(10)); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Fixture& f) { return TrackRef(SequenceOf(f.project, f.seq).FindTrackOfClip(f.h)->Id()); }},
      {"clearing leaves an override of media 0", [](const Fixture& f) { return ClearSlot(f.seq, f.g, "photo"); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const GraphicParameterOverride* slot = FindGraphicOverride(InstanceOf(p, f, f.g), "photo");
         ASSERT_NE(slot, nullptr);
         EXPECT_EQ(slot->value.mediaId, 0u);
         EXPECT_EQ(slot->value.sourceIn, kGraphicUnsetTime);
       }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);

  const std::vector<Case> filled = {
      {"the same fill again", [](const Fixture& f) { return FillSlot(f.seq, f.g, "photo", Picture(10)); },
       LawOutcome::NothingToDo},
      {"another range", [](const Fixture& f) { return FillSlot(f.seq, f.g, "photo", Picture(10, 0)); },
       LawOutcome::Changes},
      {"clearing a text parameter", [](const Fixture& f) { return ClearSlot(f.seq, f.w, "line"); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach<Fixture>(filled, [] {
    Fixture f = MakeFixture();
    EXPECT_TRUE(FillSlot(f.seq, f.g, "photo", Picture(10))->Apply(f.project));
    return f;
  });
  const std::vector<Case> cleared = {
      {"a cleared slot cleared again", [](const Fixture& f) { return ClearSlot(f.seq, f.g, "photo"); },
       LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach<Fixture>(cleared, [] {
    Fixture f = MakeFixture();
    EXPECT_TRUE(ClearSlot(f.seq, f.g, "photo")->Apply(f.project));
    return f;
  });

  EXPECT_EQ(FillSlot(1, 1, "photo", Picture(0)), nullptr) << "a fill names a media item";
  EXPECT_EQ(FillSlot(0, 1, "photo", Picture(10)), nullptr);
  EXPECT_EQ(ClearSlot(1, 0, "photo"), nullptr);
  EXPECT_EQ(ClearSlot(1, 1, ""), nullptr);
  EXPECT_EQ(FillSlot(1, 1, "photo", Picture(10))->Label(), L"Fill Slot");
  EXPECT_EQ(ClearSlot(1, 1, "photo")->Label(), L"Clear Slot");
}

// V1: a card typing "Hi" over one second at [0, F(50)), its two key cues laid on A1.
struct CardFixture {
  Project project;
  uint64_t seq = 0, card = 0, a1 = 0;
};

CardFixture MakeCard(const char* presetId) {
  zk::test::BundledSoundFiles::Shared().Install("typewriter-key");
  CardFixture f;
  GraphicDefinition definition = support::WriterCardDefinition(50, L"Hi", 1.0);
  definition.presetId = presetId;
  definition.defaultDuration = F(50);
  EXPECT_NE(f.project.AddGraphicDefinition(definition), nullptr);
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), 0, 0).With([](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.MutableExtras().graphic.definitionId = 50;
  });
  f.card = b.LastClipId();
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  Sequence& sequence = *f.project.FindSequence(f.seq);
  EXPECT_EQ(PlaceGraphicSoundCues(f.project, sequence, *sequence.FindClip(f.card), SoundMediaAccess::AddMissing),
            CuePlacement::Placed);
  return f;
}

TEST(GraphicParameterCommands, TheWriterCardsLineReLaysItsKeys) {
  const CardFixture card = MakeCard("writer-card");
  ASSERT_EQ(SequenceOf(card.project, card.seq).FindTrack(card.a1)->ClipCount(), 2u) << "one key per character";
  testing::ExpectCommandLaw(
      card.project,
      [&](const Project&) { return SetGraphicParameter(card.seq, card.card, "line", Value(PT::Text, L"Hello")); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Track& a1 = *SequenceOf(p, card.seq).FindTrack(card.a1);
        EXPECT_EQ(a1.ClipCount(), 5u);
        EXPECT_EQ(a1.Clips().back()->Extras().graphicCueId, "key-5");
      });
  auto sound = SetGraphicParameter(card.seq, card.card, "line", Value(PT::Text, L"Hello"));
  Project applied = card.project;
  ASSERT_TRUE(sound->Apply(applied));
  EXPECT_TRUE(static_cast<DeferredGraphicParameterEdit&>(*sound).OnSoundPath());

  // The same parameter of another preset is a plain edit: its cue clips stay as they are.
  const CardFixture other = MakeCard("other-card");
  const Track& before = *SequenceOf(other.project, other.seq).FindTrack(other.a1);
  ASSERT_EQ(before.ClipCount(), 1u) << "its one cue, not one per character";
  const uint64_t cue = before.Clips().front()->id;
  testing::ExpectCommandLaw(
      other.project,
      [&](const Project&) { return SetGraphicParameter(other.seq, other.card, "line", Value(PT::Text, L"Hello")); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Track& a1 = *SequenceOf(p, other.seq).FindTrack(other.a1);
        ASSERT_EQ(a1.ClipCount(), 1u);
        EXPECT_EQ(a1.Clips().front()->id, cue);
      });
  auto plain = SetGraphicParameter(other.seq, other.card, "line", Value(PT::Text, L"Hello"));
  Project plainApplied = other.project;
  ASSERT_TRUE(plain->Apply(plainApplied));
  EXPECT_FALSE(static_cast<DeferredGraphicParameterEdit&>(*plain).OnSoundPath());
}

// A line past 1,000 characters would need more key cues than a graphic may have.
TEST(GraphicParameterCommands, ALineTooLongToSoundIsRefused) {
  const CardFixture card = MakeCard("writer-card");
  GraphicParameterValue line = Value(PT::Text);
  line.text = std::wstring(1001, L'x');
  testing::ExpectCommandLaw(
      card.project, [&](const Project&) { return SetGraphicParameter(card.seq, card.card, "line", line); },
      LawOutcome::Fails);
  testing::ExpectRefusal(testing::RefusalOfApply(card.project, SetGraphicParameter(card.seq, card.card, "line", line)),
                         RefusalCode::TooManySoundCues, ClipRef(card.card));
}

}  // namespace
}  // namespace mt::project::commands
