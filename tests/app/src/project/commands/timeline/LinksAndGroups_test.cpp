#include "project/commands/timeline/LinksAndGroups.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;

// V1: picture (link 5, group 8), title (group 8); A1: sound (link 5, group 8); A2 (locked):
// sound (link 6).
struct Fixture {
  Project project;
  uint64_t seq = 0, picture = 0, other = 0, sound = 0, locked = 0, lockedTrack = 0;
  Fixture() {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10)).Linked(5).Grouped(8);
    picture = b.LastClipId();
    b.Clip(F(10), F(10)).Grouped(8);
    other = b.LastClipId();
    b.Audio(L"A1").Clip(0, F(10)).Linked(5).Grouped(8);
    sound = b.LastClipId();
    b.Audio(L"A2").Clip(0, F(10)).Linked(6);
    locked = b.LastClipId();
    lockedTrack = b.LastTrackId();
    b.TrackSettings().locked = true;
    seq = AddTestSequence(project, b.Build());
  }
  const Clip& C(const Project& p, uint64_t id) const { return *p.FindSequence(seq)->FindClip(id); }
};

TEST(LinksAndGroups, LinkAndUnlink) {
  Fixture f;
  struct Case {
    const char* name;
    std::vector<uint64_t> ids;
    bool link;
    LawOutcome outcome;
  } cases[] = {
      {"the exact pair again", {f.picture, f.sound}, true, LawOutcome::NothingToDo},
      {"the pair and a third", {f.picture, f.sound, f.other}, true, LawOutcome::Changes},
      {"with a clip on a locked track", {f.picture, f.locked}, true, LawOutcome::Fails},
      {"unlink the picture of the pair", {f.picture}, false, LawOutcome::Changes},
      {"unlink a clip that is not linked", {f.other}, false, LawOutcome::NothingToDo},
      {"one id cannot link", {f.picture}, true, LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return LinkClips(f.seq, c.ids, c.link); }, c.outcome,
        [&](const Project& after) {
          const uint64_t group = f.C(after, f.picture).linkGroupId;
          if (c.link) {
            EXPECT_NE(group, 5u);
            EXPECT_EQ(f.C(after, f.other).linkGroupId, group);
            EXPECT_EQ(f.C(after, f.sound).linkGroupId, group);
          } else {
            EXPECT_EQ(group, 0u);
            EXPECT_EQ(f.C(after, f.sound).linkGroupId, 0u) << "unlinking one unlinks the pair";
          }
        });
  }
  // A locked member of the group makes unlinking fail.
  Project lockedPair = f.project;
  lockedPair.FindSequence(f.seq)->FindClip(f.locked)->linkGroupId = 5;
  ExpectCommandLaw(
      lockedPair, [&](const Project&) { return LinkClips(f.seq, {f.picture}, false); }, LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(lockedPair, LinkClips(f.seq, {f.picture}, false)), RefusalCode::LinkedClipLocked,
                TrackRef(f.lockedTrack));
  ExpectRefusal(RefusalOfApply(f.project, LinkClips(f.seq, {f.picture, f.locked}, true)), RefusalCode::TrackLocked,
                TrackRef(f.lockedTrack));
}

TEST(LinksAndGroups, GroupAndUngroup) {
  Fixture f;
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return GroupClips(f.seq, {f.picture, f.other}, true);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_NE(f.C(after, f.picture).groupId, 8u) << "already grouped clips get a new group";
        EXPECT_EQ(f.C(after, f.picture).groupId, f.C(after, f.other).groupId);
        EXPECT_EQ(f.C(after, f.sound).groupId, 0u) << "left alone in its group, the bond is dropped";
      });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return GroupClips(f.seq, {f.picture}, false); }, LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.C(after, f.picture).groupId, 0u);
        EXPECT_EQ(f.C(after, f.other).groupId, 8u) << "the other two stay grouped";
        EXPECT_EQ(f.C(after, f.sound).groupId, 8u);
      });
  Project ungrouped = f.project;
  ungrouped.FindSequence(f.seq)->FindClip(f.other)->groupId = 0;
  ExpectCommandLaw(
      ungrouped, [&](const Project&) { return GroupClips(f.seq, {f.other}, false); }, LawOutcome::NothingToDo);
  ExpectCommandLaw(
      f.project, [&](const Project&) { return GroupClips(f.seq, {f.locked}, false); }, LawOutcome::Fails);
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return GroupClips(f.seq, {f.picture, f.locked}, true);
      },
      LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(f.project, GroupClips(f.seq, {f.picture, f.locked}, true)), RefusalCode::TrackLocked,
                TrackRef(f.lockedTrack));
  Refusal why;
  EXPECT_EQ(GroupClips(f.seq, {f.picture}, true, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  EXPECT_EQ(GroupClips(f.seq, {}, false), nullptr);
  EXPECT_EQ(GroupClips(f.seq, {f.picture}, true), nullptr);
}

TEST(LinksAndGroups, Labels) {
  EXPECT_EQ(LinkClips(1, {2, 3}, true)->Label(), L"Link");
  EXPECT_EQ(LinkClips(1, {2}, false)->Label(), L"Unlink");
  EXPECT_EQ(GroupClips(1, {2, 3}, true)->Label(), L"Group");
  EXPECT_EQ(GroupClips(1, {2}, false)->Label(), L"Ungroup");
  EXPECT_EQ(LinkClips(1, {}, false), nullptr) << "nothing to unlink";
}

}  // namespace
}  // namespace mt::project::commands
