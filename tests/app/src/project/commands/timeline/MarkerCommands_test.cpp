#include "project/commands/timeline/MarkerCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;

// 25 fps. An ordinary marker at frame 10 and a beat marker at frame 20.
struct Fixture {
  Project project;
  uint64_t seq = 0, ordinary = 0, beat = 0;
};

Marker At(int64_t time, MarkerKind kind = MarkerKind::Ordinary, int64_t duration = 0) {
  Marker m;
  m.time = time;
  m.kind = kind;
  m.duration = duration;
  return m;
}

Fixture MakeFixture() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1").Marker(F(10));
  f.ordinary = b.NextId() - 1;
  b.Marker(F(20));
  f.beat = b.NextId() - 1;
  Sequence sequence = b.Build();
  for (Marker& m : sequence.MutableMarkers()) {
    if (m.time == F(20)) {
      m.kind = MarkerKind::Beat;
      f.beat = m.id;
    } else {
      f.ordinary = m.id;
    }
  }
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

Fixture MakeEmptyFixture() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1");
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

std::vector<int64_t> Times(const Project& p, const Fixture& f) {
  std::vector<int64_t> times;
  for (const Marker& m : SequenceOf(p, f.seq).Markers()) times.push_back(m.time);
  return times;
}

const Marker* Find(const Project& p, const Fixture& f, uint64_t id) {
  for (const Marker& m : SequenceOf(p, f.seq).Markers()) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

using Case = FixtureCommandCase<Fixture>;

TEST(MarkerCommands, AddingSnapsAndKeepsOneMarkerPerKindAndTime) {
  const std::vector<Case> cases = {
      {"between two frame starts it lands on the earlier; a tick of length is a frame",
       [](const Fixture& f) { return AddMarker(f.seq, At(F(5) + 3, MarkerKind::Ordinary, 1)); }, LawOutcome::Changes,
       [](const Fixture&, const Project& p) {
         const Marker& m = p.Sequences().front().Markers().front();
         EXPECT_EQ(m.time, F(5));
         EXPECT_EQ(m.duration, F(1));
         EXPECT_NE(m.id, 0u) << "a new id";
       }},
      {"a negative length", [](const Fixture& f) { return AddMarker(f.seq, At(F(5), MarkerKind::Ordinary, -1)); },
       LawOutcome::Fails},
      {"onto an ordinary marker", [](const Fixture& f) { return AddMarker(f.seq, At(F(10) + 2)); }, LawOutcome::Fails,
       nullptr, RefusalCode::MarkerOccupied, [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"a beat marker does not block an ordinary one", [](const Fixture& f) { return AddMarker(f.seq, At(F(20))); },
       LawOutcome::Changes},
      {"a negative time is 0, as for many markers", [](const Fixture& f) { return AddMarker(f.seq, At(-kSecond)); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Times(p, f), (std::vector<int64_t>{0, F(10), F(20)}));
       }},
      {"a given id is kept",
       [](const Fixture& f) {
         Marker m = At(F(30));
         m.id = 777777;
         return AddMarker(f.seq, m);
       },
       LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_NE(Find(p, f, 777777), nullptr); }},
      {"two of one kind at one frame: only the first",
       [](const Fixture& f) {
         return AddMarkers(f.seq, {At(F(3) + 1), At(F(3) + 2), At(-1)}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Times(p, f), (std::vector<int64_t>{0, F(3), F(10), F(20)}));
       }},
      {"replacing beats with none", [](const Fixture& f) { return AddMarkers(f.seq, {}, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Times(p, f), (std::vector<int64_t>{F(10)})); }},
      {"replacing beats with the same beat",
       [](const Fixture& f) {
         Marker beat = At(F(20), MarkerKind::Beat);
         beat.id = f.beat;
         return AddMarkers(f.seq, {beat}, true);
       },
       LawOutcome::NothingToDo},
      {"no markers, nothing replaced", [](const Fixture& f) { return AddMarkers(f.seq, {}, false); },
       LawOutcome::NothingToDo},
      {"a negative length refuses the whole list",
       [](const Fixture& f) {
         return AddMarkers(f.seq, {At(F(3)), At(F(4), MarkerKind::Ordinary, -2)}, false);
       },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(MarkerCommands, MovingEditingAndRemoving) {
  const std::vector<Case> cases = {
      {"a beat marker does not move", [](const Fixture& f) { return MoveMarker(f.seq, f.beat, F(40)); },
       LawOutcome::Fails},
      {"to its own frame", [](const Fixture& f) { return MoveMarker(f.seq, f.ordinary, F(10) + 9); },
       LawOutcome::NothingToDo},
      {"onto the time of a marker of the other kind",
       [](const Fixture& f) { return MoveMarker(f.seq, f.ordinary, F(20)); }, LawOutcome::Changes},
      {"to a negative time: to 0, first in the list",
       [](const Fixture& f) { return MoveMarker(f.seq, f.ordinary, -F(4)); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Times(p, f), (std::vector<int64_t>{0, F(20)}));
       }},
      {"details of a beat marker",
       [](const Fixture& f) { return SetMarkerDetails(f.seq, f.beat, L"a", L"", 1, std::nullopt); }, LawOutcome::Fails},
      {"the details it already has",
       [](const Fixture& f) { return SetMarkerDetails(f.seq, f.ordinary, L"", L"", 0, 0); }, LawOutcome::NothingToDo},
      {"half a frame of length is one frame",
       [](const Fixture& f) { return SetMarkerDetails(f.seq, f.ordinary, L"Cue", L"note", 3, F(1) / 2); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Marker* m = Find(p, f, f.ordinary);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->duration, F(1));
         EXPECT_EQ(m->name, L"Cue");
         EXPECT_EQ(m->color, 3);
       }},
      {"removing an id that names nothing", [](const Fixture& f) { return RemoveMarker(f.seq, 4242); },
       LawOutcome::Fails},
      {"removing a beat marker", [](const Fixture& f) { return RemoveMarker(f.seq, f.beat); }, LawOutcome::Changes},
      {"removing ids that match nothing",
       [](const Fixture& f) {
         return RemoveMarkers(f.seq, {4242, 4343});
       },
       LawOutcome::Fails},
      {"removing several",
       [](const Fixture& f) {
         return RemoveMarkers(f.seq, {f.beat, 4242, f.ordinary});
       },
       LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_TRUE(Times(p, f).empty()); }},
      {"clearing the ordinary markers leaves the beats",
       [](const Fixture& f) { return ClearMarkers(f.seq, MarkerKind::Ordinary); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Times(p, f), (std::vector<int64_t>{F(20)})); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);

  const std::vector<Case> empty = {
      {"clearing beats without any", [](const Fixture& f) { return ClearMarkers(f.seq, MarkerKind::Beat); },
       LawOutcome::Fails},
      {"clearing all without any", [](const Fixture& f) { return ClearMarkers(f.seq, std::nullopt); },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(empty, &MakeEmptyFixture);
}

TEST(MarkerCommands, MovingOntoAMarkerOfItsKindFails) {
  Fixture f = MakeFixture();
  ProjectCommandPtr add = AddMarker(f.seq, At(F(30)));
  ASSERT_TRUE(add->Apply(f.project));
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return MoveMarker(f.seq, f.ordinary, F(30) + 1); }, LawOutcome::Fails);
}

TEST(MarkerCommands, Labels) {
  EXPECT_EQ(ClearMarkers(1, std::nullopt)->Label(), L"Clear All Markers");
  EXPECT_EQ(ClearMarkers(1, MarkerKind::Beat)->Label(), L"Clear Legacy Beat Markers");
  EXPECT_EQ(ClearMarkers(1, MarkerKind::Ordinary)->Label(), L"Clear Markers");
  EXPECT_EQ(RemoveMarkers(1, {2})->Label(), L"Delete Marker");
  EXPECT_EQ(RemoveMarkers(1, {})->Label(), L"Delete Markers");
  EXPECT_EQ(AddMarkers(1, {}, true)->Label(), L"Mark Beats");
  EXPECT_FALSE(AddMarker(1, {})->AffectsDerivedOutput());
}

}  // namespace
}  // namespace mt::project::commands
