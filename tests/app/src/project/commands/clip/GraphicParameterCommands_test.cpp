#include "project/commands/clip/GraphicParameterCommands.h"
#include "framework/core/Unicode.h"
#include "project/graphics/GraphicValidation.h"
#include "support/GraphicFixtures.h"

#include <gtest/gtest.h>

#include <vector>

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
  const uint64_t lower =
      AddDefinition(f.project, "lower-third",
                    {{"title", PT::Text}, {"accent", PT::Color}, {"style", PT::Choice}, {"whoosh", PT::Sound}});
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

}  // namespace
}  // namespace mt::project::commands
