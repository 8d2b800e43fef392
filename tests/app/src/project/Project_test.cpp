#include "project/Project.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace mt::project {
namespace {

Clip MakeClip(uint64_t id, ClipKind kind, uint64_t sourceId, int64_t start, int64_t duration) {
  Clip clip;
  clip.id = id;
  clip.kind = kind;
  clip.sourceId = sourceId;
  clip.timelineStart = start;
  clip.sourceOut = duration;
  clip.timelineDuration = duration;
  return clip;
}

Sequence SequenceWithId(uint64_t id, std::wstring name = L"S") {
  Sequence sequence;
  sequence.Write().id = id;
  sequence.Write().settings.name = std::move(name);
  return sequence;
}

TEST(ProjectTest, NewProjectHasOneRootBinAndNothingElse) {
  const Project project;
  EXPECT_EQ(project.Name(), L"Untitled Project");
  EXPECT_EQ(project.IdCounter(), 1u);
  ASSERT_EQ(project.Bins().size(), 1u);
  EXPECT_EQ(project.Bins()[0].id, 1u);
  EXPECT_EQ(project.Bins()[0].name, L"Project");
  EXPECT_EQ(project.Bins()[0].parentId, 0u);
  EXPECT_TRUE(project.Media().empty());
  EXPECT_TRUE(project.Sequences().empty());
  EXPECT_EQ(project.ActiveSequenceId(), 0u);
  EXPECT_FALSE(project.Modified());
  EXPECT_FALSE(project.FileState().observed);
}

TEST(ProjectTest, CopyIsOneSharedRecordUntilChanged) {
  Project live;
  live.AddMedia(MediaItem{}, 0);
  const Project snapshot = live;
  // A copy shares the record itself: every part is at the same address.
  EXPECT_EQ(&snapshot.Name(), &live.Name());
  EXPECT_EQ(&snapshot.Media(), &live.Media());

  live.CreateSequence(L"Seq", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  EXPECT_TRUE(snapshot.Sequences().empty());
  EXPECT_EQ(snapshot.IdCounter(), 2u);
  ASSERT_EQ(live.Sequences().size(), 1u);
  // Only the record, sequences and bins were detached; media and the rest are shared.
  EXPECT_NE(&snapshot.Name(), &live.Name());
  EXPECT_NE(&snapshot.Sequences(), &live.Sequences());
  EXPECT_NE(&snapshot.Bins(), &live.Bins());
  EXPECT_EQ(&snapshot.Media(), &live.Media());
  EXPECT_EQ(snapshot.Media()[0].get(), live.Media()[0].get());
  EXPECT_EQ(&snapshot.GraphicDefinitions(), &live.GraphicDefinitions());
  EXPECT_EQ(&snapshot.CaptionStyles(), &live.CaptionStyles());
}

TEST(ProjectTest, MovedFromProjectStaysUsable) {
  // Undo stacks and workers move project values around; a moved-from value must still
  // hold a record rather than crash its next reader.
  Project source;
  source.SetName(L"Kept");
  Project target = std::move(source);
  EXPECT_EQ(target.Name(), L"Kept");
  EXPECT_EQ(source.Name(), L"Kept");  // NOLINT(bugprone-use-after-move)
  Project assigned;
  assigned = std::move(target);
  EXPECT_EQ(target.Bins().size(), 1u);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(&assigned.Name(), &target.Name());
}

TEST(ProjectTest, ModifiedMarkStaysWithTheSnapshot) {
  Project live;
  const Project before = live;
  live.CreateSequence(L"Seq", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  EXPECT_TRUE(live.Modified());
  EXPECT_FALSE(before.Modified());
  // Header setters never set the mark.
  Project other;
  other.SetName(L"Film");
  other.SetPath("/tmp/film.montra");
  other.SetActiveSequenceId(0);
  other.SetFileState(ProjectFileState{"/tmp/film.montra", 10, 99, true});
  EXPECT_FALSE(other.Modified());
  EXPECT_EQ(other.Name(), L"Film");
  EXPECT_TRUE(other.FileState().observed);
}

TEST(ProjectTest, ConstLookupsNeverCopyMutableFindersDetach) {
  Project live;
  live.CreateSequence(L"Seq", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  GraphicDefinition definition;
  definition.presetId = "lower-third";
  live.AddGraphicDefinition(definition);
  live.AddCaptionStyle(CaptionStyle{});
  const uint64_t sequenceId = live.Sequences()[0].Id();
  const Project snapshot = live;
  const Project& constLive = live;

  EXPECT_NE(constLive.FindSequence(sequenceId), nullptr);
  EXPECT_NE(constLive.FindBin(1), nullptr);
  EXPECT_NE(constLive.FindGraphicDefinition(live.GraphicDefinitions()[0].id), nullptr);
  EXPECT_NE(constLive.FindCaptionStyle(live.CaptionStyles()[0].id), nullptr);
  EXPECT_EQ(constLive.FindSequence(0), nullptr);
  EXPECT_EQ(&snapshot.Name(), &live.Name());  // nothing detached, not even the record

  // Mutable finders detach their list even when they find nothing.
  EXPECT_EQ(live.FindSequence(9999), nullptr);
  EXPECT_NE(&snapshot.Sequences(), &live.Sequences());
  EXPECT_EQ(&snapshot.Bins(), &live.Bins());
  live.FindBin(9999);
  EXPECT_NE(&snapshot.Bins(), &live.Bins());
  live.FindGraphicDefinition(9999);
  EXPECT_NE(&snapshot.GraphicDefinitions(), &live.GraphicDefinitions());
  live.FindCaptionStyle(9999);
  EXPECT_NE(&snapshot.CaptionStyles(), &live.CaptionStyles());
  // The sequence values themselves are still shared until one is changed.
  EXPECT_EQ(snapshot.Sequences()[0].DataIdentity(), live.Sequences()[0].DataIdentity());
  live.FindSequence(sequenceId)->Write().settings.name = L"Renamed";
  EXPECT_EQ(snapshot.Sequences()[0].Read().settings.name, L"Seq");
  EXPECT_EQ(live.Sequences()[0].Read().settings.name, L"Renamed");
}

TEST(ProjectTest, ConstFindSequenceOnSnapshotKeepsOldVersion) {
  Project live;
  Sequence* created = live.CreateSequence(L"Old", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  const uint64_t id = created->Id();
  const Project snapshot = live;
  const Sequence* old = snapshot.FindSequence(id);
  live.FindSequence(id)->Write().settings.name = L"New";
  EXPECT_EQ(snapshot.FindSequence(id), old);
  EXPECT_EQ(old->Read().settings.name, L"Old");
}

TEST(ProjectTest, IdCounterAndNoteId) {
  Project project;
  EXPECT_EQ(project.AllocateId(), 2u);
  project.NoteId(10);
  EXPECT_EQ(project.IdCounter(), 10u);
  project.NoteId(5);  // never lowers
  EXPECT_EQ(project.IdCounter(), 10u);
  project.NoteId(0);
  EXPECT_EQ(project.IdCounter(), 10u);
  project.NoteId(kMaxProjectId + 5);  // an id from a file raises the counter at most to 2^48
  EXPECT_EQ(project.IdCounter(), kMaxProjectId);
  // No id is drawn past the limit: the answer is "none" and the refusal is counted.
  EXPECT_EQ(project.IdRefusals(), 0u);
  EXPECT_EQ(project.AllocateId(), 0u);
  EXPECT_EQ(project.AllocateId(), 0u);
  EXPECT_EQ(project.IdCounter(), kMaxProjectId);
  EXPECT_EQ(project.IdRefusals(), 2u);
}

TEST(ProjectTest, NothingThatNeedsAnIdPastTheLimitIsAdded) {
  // Each operation needs at least one new id; with the counter at 2^48 (or one below,
  // for the three ids of a new sequence) it is refused with nothing added.
  struct Case {
    const char* name;
    uint64_t counter;
    std::function<bool(Project&)> add;  // true when something was added
  };
  const Case cases[] = {
      {"media", kMaxProjectId, [](Project& p) { return p.AddMedia(MediaItem{}, 0) != nullptr; }},
      {"sequence", kMaxProjectId, [](Project& p) { return p.AddSequence(Sequence{}, 0) != nullptr; }},
      {"bin", kMaxProjectId, [](Project& p) { return p.AddBin(L"Bin", 0) != nullptr; }},
      {"caption style", kMaxProjectId, [](Project& p) { return p.AddCaptionStyle(CaptionStyle{}) != nullptr; }},
      {"graphic definition", kMaxProjectId,
       [](Project& p) { return p.AddGraphicDefinition(GraphicDefinition{}) != nullptr; }},
      {"new sequence with its tracks", kMaxProjectId - 1,
       [](Project& p) {
         return p.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    project.NoteId(c.counter);
    const Project before = project;
    EXPECT_FALSE(c.add(project));
    EXPECT_EQ(project.IdCounter(), kMaxProjectId);
    EXPECT_GE(project.IdRefusals(), 1u);
    EXPECT_EQ(project.Media().size(), before.Media().size());
    EXPECT_EQ(project.Sequences().size(), before.Sequences().size());
    EXPECT_EQ(project.Bins(), before.Bins());
    EXPECT_EQ(project.CaptionStyles().size(), before.CaptionStyles().size());
    EXPECT_EQ(project.GraphicDefinitions().size(), before.GraphicDefinitions().size());
    EXPECT_FALSE(project.Modified());
    EXPECT_TRUE(project.CheckInvariants());
  }
  // One id below the limit the last id is still handed out.
  Project project;
  project.NoteId(kMaxProjectId - 1);
  ASSERT_NE(project.AddBin(L"Last", 0), nullptr);
  EXPECT_EQ(project.Bins().back().id, kMaxProjectId);
  EXPECT_EQ(project.IdRefusals(), 0u);
}

TEST(ProjectTest, AddingObjectsWithIdsAboveTheLimitIsRefused) {
  // Such an id would stay on the object while the counter stops at 2^48, so a later
  // AllocateId could hand out the same id twice.
  Project project;
  const Project before = project;
  MediaItem item;
  item.id = kMaxProjectId + 1;
  EXPECT_EQ(project.AddMedia(item, 0), nullptr);
  EXPECT_EQ(project.AddSequence(SequenceWithId(kMaxProjectId + 5), 0), nullptr);
  GraphicDefinition definition;
  definition.id = kMaxProjectId + 2;
  EXPECT_EQ(project.AddGraphicDefinition(definition), nullptr);
  CaptionStyle style;
  style.id = ~uint64_t{0};
  EXPECT_EQ(project.AddCaptionStyle(style), nullptr);
  EXPECT_EQ(&project.Name(), &before.Name());  // nothing detached, nothing changed
  EXPECT_EQ(project.IdCounter(), 1u);
  EXPECT_FALSE(project.Modified());

  // The limit itself is accepted.
  Sequence* atLimit = project.AddSequence(SequenceWithId(kMaxProjectId), 0);
  ASSERT_NE(atLimit, nullptr);
  EXPECT_EQ(atLimit->Id(), kMaxProjectId);
  EXPECT_EQ(project.IdCounter(), kMaxProjectId);
  EXPECT_EQ(project.AllocateId(), 0u);
}

TEST(ProjectTest, AddSequenceDrawsIdPlacesInBinAndActivates) {
  Project project;
  Sequence* first = project.AddSequence(Sequence{}, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Id(), 2u);
  EXPECT_EQ(project.ActiveSequenceId(), 2u);
  EXPECT_TRUE(project.Modified());
  Sequence* second = project.AddSequence(SequenceWithId(40), 777);  // unknown bin -> root
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(project.IdCounter(), 40u);
  EXPECT_EQ(project.ActiveSequenceId(), 2u);
  const Bin& root = project.Bins()[0];
  EXPECT_EQ(root.sequenceIds, (std::vector<uint64_t>{2, 40}));
  EXPECT_EQ(root.iconOrder, (std::vector<uint64_t>{2, 40}));
  EXPECT_EQ(root.freeformItems.size(), 2u);
}

TEST(ProjectTest, RemoveSequence) {
  Project project;
  project.AddSequence(SequenceWithId(5), 0);
  const Project one = project;
  EXPECT_FALSE(project.RemoveSequence(5));  // the last sequence stays
  EXPECT_EQ(project.Sequences().size(), 1u);

  Bin* bin = project.AddBin(L"Bin", 0);
  const uint64_t binId = bin->id;
  project.AddSequence(SequenceWithId(8), binId);
  project.SaveFreeformLayout(binId, L"L");
  project.SetModified(false);
  EXPECT_FALSE(project.RemoveSequence(99));
  EXPECT_FALSE(project.Modified());
  EXPECT_TRUE(project.RemoveSequence(5));  // the active one
  EXPECT_EQ(project.ActiveSequenceId(), 8u);
  EXPECT_TRUE(project.Modified());
  EXPECT_TRUE(project.Bins()[0].sequenceIds.empty());
  EXPECT_TRUE(project.RemoveSequence(8) == false);  // last again
  EXPECT_EQ(one.Sequences().size(), 1u);
}

TEST(ProjectTest, RemoveSequenceClearsItFromBinsAndLayouts) {
  Project project;
  project.AddSequence(SequenceWithId(5), 0);
  const uint64_t binId = project.AddBin(L"Bin", 0)->id;
  project.AddSequence(SequenceWithId(8), binId);
  project.AddMedia(MediaItem{}, binId);
  ASSERT_TRUE(project.SaveFreeformLayout(binId, L"L"));
  ASSERT_TRUE(project.RemoveSequence(8));
  const Bin* bin = project.FindBin(binId);
  EXPECT_TRUE(bin->sequenceIds.empty());
  for (const auto& p : bin->freeformItems) EXPECT_NE(p.itemId, 8u);
  for (const auto& p : bin->freeformLayouts[0].items) EXPECT_NE(p.itemId, 8u);
  EXPECT_EQ(bin->iconOrder.size(), 1u);
}

TEST(ProjectTest, GraphicDefinitionsMergeAndRefuseRemovalWhenUsed) {
  Project project;
  GraphicDefinition definition;
  definition.presetId = "title.slide";
  definition.presetVersion = 2;
  definition.sourceHash = "abc";
  GraphicDefinition* first = project.AddGraphicDefinition(definition);
  ASSERT_NE(first, nullptr);
  const uint64_t id = first->id;
  EXPECT_EQ(id, 2u);
  project.SetModified(false);
  GraphicDefinition* again = project.AddGraphicDefinition(definition);
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(project.GraphicDefinitions().size(), 1u);
  EXPECT_EQ(project.IdCounter(), 2u);
  EXPECT_FALSE(project.Modified());
  definition.sourceHash = "abd";
  EXPECT_NE(project.AddGraphicDefinition(definition)->id, id);

  Sequence* sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  Clip graphic = MakeClip(100, ClipKind::Graphic, 0, 0, 1000);
  graphic.MutableExtras().graphic.definitionId = id;
  ASSERT_TRUE(sequence->TracksOfKind(TrackKind::Vuzer)[0].Insert(graphic));
  EXPECT_FALSE(project.RemoveGraphicDefinition(id));
  EXPECT_FALSE(project.RemoveGraphicDefinition(12345));
  const uint64_t unused = project.GraphicDefinitions()[1].id;
  EXPECT_TRUE(project.RemoveGraphicDefinition(unused));
  EXPECT_EQ(project.GraphicDefinitions().size(), 1u);
}

TEST(ProjectTest, CaptionStylesClearPresetMarkAndRefuseRemovalWhenUsed) {
  Project project;
  CaptionStyle preset = MakeCaptionStyle(CaptionStylePreset::Broadcast);
  ASSERT_TRUE(preset.isPreset);
  CaptionStyle* stored = project.AddCaptionStyle(preset);
  ASSERT_NE(stored, nullptr);
  EXPECT_FALSE(stored->isPreset);
  const uint64_t id = stored->id;
  Sequence* sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  sequence->Write().captions.style = id;
  EXPECT_FALSE(project.RemoveCaptionStyle(id));
  project.FindSequence(sequence->Id())->Write().captions.style = 0;
  EXPECT_TRUE(project.RemoveCaptionStyle(id));
  EXPECT_FALSE(project.RemoveCaptionStyle(id));
}

TEST(ProjectTest, ForProjectIOAppendsKeepIdsAndMark) {
  Project project;
  GraphicDefinition definition;
  definition.id = 500;
  CaptionStyle style;
  style.id = 600;
  style.isPreset = true;
  EXPECT_EQ(project.AppendGraphicDefinitionForProjectIO(definition)->id, 500u);
  EXPECT_TRUE(project.AppendCaptionStyleForProjectIO(style)->isPreset);
  MediaItem item;
  item.id = 700;
  item.path = "/m/a.mov";
  project.AppendMediaForProjectIO(item);
  EXPECT_EQ(project.IdCounter(), 1u);
  EXPECT_FALSE(project.Modified());
  EXPECT_TRUE(project.Bins()[0].mediaIds.empty());
  EXPECT_NE(project.FindMedia(700), nullptr);
  EXPECT_NE(std::as_const(project).FindMediaByPath("/m/a.mov"), nullptr);
}

TEST(ProjectTest, FontFilesSnapshotIsBuiltOncePerMediaVersion) {
  Project project;
  MediaItem font;
  font.path = "/fonts/a.ttf";
  font.fontFamilies = {L"A"};
  project.AddMedia(font, 0);
  MediaItem offline = font;
  offline.path = "/fonts/b.ttf";
  offline.offline = true;
  project.AddMedia(offline, 0);
  MediaItem noPath;
  noPath.fontFamilies = {L"C"};
  project.AddMedia(noPath, 0);
  MediaItem video;
  video.path = "/v.mov";
  project.AddMedia(video, 0);

  const auto first = project.FontFilesSnapshot();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (std::vector<std::filesystem::path>{"/fonts/a.ttf"}));
  EXPECT_EQ(project.FontFilesSnapshot(), first);
  const Project snapshot = project;
  EXPECT_EQ(snapshot.FontFilesSnapshot(), first);

  MediaItem second = font;
  second.path = "/fonts/c.ttf";
  project.AddMedia(second, 0);
  const auto rebuilt = project.FontFilesSnapshot();
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(rebuilt->size(), 2u);
  EXPECT_EQ(snapshot.FontFilesSnapshot(), first);  // the old media version keeps its list
}

TEST(ProjectTest, FontFilesSnapshotFromManyThreadsAgrees) {
  Project project;
  MediaItem font;
  font.path = "/fonts/a.ttf";
  font.fontFamilies = {L"A"};
  project.AddMedia(font, 0);
  const Project shared = project;
  std::vector<Project::FontFiles> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      const Project copy = shared;
      results[i] = copy.FontFilesSnapshot();
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// Which parts of a project an operation detached from a snapshot taken before it.
struct Detached {
  bool record = false;
  bool media = false;
  bool firstItem = false;
  bool indices = false;
  bool sequences = false;
  bool graphics = false;
  bool captions = false;
  bool bins = false;
  bool operator==(const Detached&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Detached& d) {
  return out << "record " << d.record << " media " << d.media << " item " << d.firstItem << " indices " << d.indices
             << " sequences " << d.sequences << " graphics " << d.graphics << " captions " << d.captions << " bins "
             << d.bins;
}

Detached DetachedFrom(const Project& live, const Project& snapshot) {
  Detached d;
  d.record = &live.Name() != &snapshot.Name();
  d.media = &live.Media() != &snapshot.Media();
  d.firstItem = live.Media().empty() || live.Media()[0].get() != snapshot.Media()[0].get();
  d.indices = &live.MediaIdPositions() != &snapshot.MediaIdPositions() ||
              &live.MediaPathPositions() != &snapshot.MediaPathPositions();
  d.sequences = &live.Sequences() != &snapshot.Sequences();
  d.graphics = &live.GraphicDefinitions() != &snapshot.GraphicDefinitions();
  d.captions = &live.CaptionStyles() != &snapshot.CaptionStyles();
  d.bins = &live.Bins() != &snapshot.Bins();
  return d;
}

// Every mutating member detaches exactly the parts it changes, so that undo snapshots
// and workers keep sharing everything else.
TEST(ProjectCopyOnWrite, EachOperationDetachesOnlyWhatItChanges) {
  Project base;
  MediaItem a;
  a.path = "/m/a.mov";
  MediaItem b;
  b.path = "/m/b.mov";
  const uint64_t first = base.AddMedia(a, 0)->id;
  const uint64_t second = base.AddMedia(b, 0)->id;
  const uint64_t sequenceId = base.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0)->Id();
  base.CreateSequence(L"T", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  GraphicDefinition definition;
  definition.presetId = "lower-third";
  const uint64_t definitionId = base.AddGraphicDefinition(definition)->id;
  const uint64_t styleId = base.AddCaptionStyle(CaptionStyle{})->id;
  const uint64_t binId = base.AddBin(L"Bin", 0)->id;

  struct Case {
    const char* name;
    std::function<void(Project&)> operation;
    Detached expected;
  };
  const Case cases[] = {
      {"const lookups",
       [&](Project& p) {
         const Project& c = p;
         c.FindMedia(first);
         c.FindMediaByPath("/m/a.mov");
         c.MediaIndexByPath("/m/b.mov");
         c.FindSequence(sequenceId);
         c.FindBin(binId);
         c.FindGraphicDefinition(definitionId);
         c.FindCaptionStyle(styleId);
         c.NestingHosts(sequenceId);
         c.CheckNestingGraph(0, 0);
       },
       {}},
      {"SetName", [](Project& p) { p.SetName(L"Film"); }, {.record = true}},
      {"AllocateId", [](Project& p) { p.AllocateId(); }, {.record = true}},
      {"mutable FindMedia of a missing id", [](Project& p) { p.FindMedia(99999); }, {}},
      {"mutable FindMedia",
       [&](Project& p) { p.FindMedia(first); },
       {.record = true, .media = true, .firstItem = true}},
      {"mutable FindMediaByPath of another item",
       [](Project& p) { p.FindMediaByPath("/m/b.mov"); },
       {.record = true, .media = true}},
      {"RenameMedia", [&](Project& p) { p.RenameMedia(second, L"B"); }, {.record = true, .media = true}},
      {"SetMediaOffline",
       [&](Project& p) { p.SetMediaOffline(first, true, MediaOfflineReason::Missing); },
       {.record = true, .media = true, .firstItem = true}},
      {"AddMedia",
       [](Project& p) { p.AddMedia(MediaItem{}, 0); },
       {.record = true, .media = true, .indices = true, .bins = true}},
      {"RemoveMedia",
       [&](Project& p) { p.RemoveMedia(second); },
       {.record = true, .media = true, .indices = true, .bins = true}},
      {"mutable FindSequence", [&](Project& p) { p.FindSequence(sequenceId); }, {.record = true, .sequences = true}},
      {"CreateSequence",
       [](Project& p) {
         p.CreateSequence(L"U", {25, 1}, 1, 1, 48000, SequenceKind::Timeline, 0);
       },
       {.record = true, .sequences = true, .bins = true}},
      {"RemoveSequence",
       [&](Project& p) { p.RemoveSequence(sequenceId); },
       {.record = true, .sequences = true, .bins = true}},
      {"AddGraphicDefinition",
       [](Project& p) { p.AddGraphicDefinition(GraphicDefinition{}); },
       {.record = true, .graphics = true}},
      {"RemoveGraphicDefinition",
       [&](Project& p) { p.RemoveGraphicDefinition(definitionId); },
       {.record = true, .graphics = true}},
      {"AddCaptionStyle", [](Project& p) { p.AddCaptionStyle(CaptionStyle{}); }, {.record = true, .captions = true}},
      {"RemoveCaptionStyle", [&](Project& p) { p.RemoveCaptionStyle(styleId); }, {.record = true, .captions = true}},
      {"AddBin", [](Project& p) { p.AddBin(L"More", 0); }, {.record = true, .bins = true}},
      {"MoveMediaToBin", [&](Project& p) { p.MoveMediaToBin(first, binId); }, {.record = true, .bins = true}},
      {"SaveFreeformLayout", [](Project& p) { p.SaveFreeformLayout(1, L"L"); }, {.record = true, .bins = true}},
  };
  for (const Case& c : cases) {
    Project live = base;
    const Project snapshot = live;
    c.operation(live);
    EXPECT_EQ(DetachedFrom(live, snapshot), c.expected) << c.name;
    // The snapshot still reads as before.
    EXPECT_EQ(snapshot.Media().size(), 2u) << c.name;
    EXPECT_EQ(snapshot.Sequences().size(), 2u) << c.name;
    EXPECT_EQ(snapshot.Bins().size(), 2u) << c.name;
    EXPECT_EQ(snapshot.Name(), L"Untitled Project") << c.name;
    EXPECT_EQ(snapshot.FindMedia(second)->name, L"b.mov") << c.name;
  }
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// An object that arrives with an id keeps it and raises the counter to it (never
// lowering it), so that ids drawn later never repeat an arrived one.
TEST(ProjectIds, EveryAdderKeepsAnArrivingIdAndRaisesTheCounter) {
  struct Case {
    const char* name;
    std::function<uint64_t(Project&, uint64_t)> add;  // returns the stored object's id
  };
  const Case cases[] = {
      {"media",
       [](Project& p, uint64_t id) {
         MediaItem item;
         item.id = id;
         return p.AddMedia(item, 0)->id;
       }},
      {"sequence", [](Project& p, uint64_t id) { return p.AddSequence(SequenceWithId(id), 0)->Id(); }},
      {"graphic definition",
       [](Project& p, uint64_t id) {
         GraphicDefinition definition;
         definition.id = id;
         definition.presetId = "p" + std::to_string(id);
         return p.AddGraphicDefinition(definition)->id;
       }},
      {"caption style",
       [](Project& p, uint64_t id) {
         CaptionStyle style;
         style.id = id;
         return p.AddCaptionStyle(style)->id;
       }},
  };
  for (const Case& c : cases) {
    Project project;
    EXPECT_EQ(c.add(project, 40), 40u) << c.name;
    EXPECT_EQ(project.IdCounter(), 40u) << c.name;
    EXPECT_EQ(c.add(project, 7), 7u) << c.name;  // a lower id is kept; the counter stays
    EXPECT_EQ(project.IdCounter(), 40u) << c.name;
    EXPECT_EQ(c.add(project, 0), 41u) << c.name;  // id 0 draws the next one
    EXPECT_EQ(project.AllocateId(), 42u) << c.name;
    EXPECT_TRUE(project.Modified()) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
