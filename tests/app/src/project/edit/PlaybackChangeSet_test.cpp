#include "project/edit/PlaybackChangeSet.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

PlaybackChangeSet Ranges(std::vector<PlaybackChangeRange> ranges) {
  return PlaybackChangeSet{false, std::move(ranges)};
}

TEST(PlaybackChangeSetTest, MergesRangesOfOneSequenceThatTouchOrOverlap) {
  struct Case {
    const char* name;
    PlaybackChangeSet start;
    PlaybackChangeSet other;
    PlaybackChangeSet expected;
  };
  const Case cases[] = {
      {"touching ranges join", Ranges({{1, 0, 10}}), Ranges({{1, 10, 20}}), Ranges({{1, 0, 20}})},
      {"overlapping ranges join", Ranges({{1, 5, 15}}), Ranges({{1, 0, 10}}), Ranges({{1, 0, 15}})},
      {"a gap keeps two ranges", Ranges({{1, 0, 10}}), Ranges({{1, 11, 20}}), Ranges({{1, 0, 10}, {1, 11, 20}})},
      {"the same span of two sequences stays two", Ranges({{1, 0, 10}}), Ranges({{2, 10, 20}}),
       Ranges({{1, 0, 10}, {2, 10, 20}})},
      {"a grown range swallows ranges it now reaches", Ranges({{1, 0, 10}, {1, 20, 30}}), Ranges({{1, 10, 20}}),
       Ranges({{1, 0, 30}})},
      {"all absorbs everything", PlaybackChangeSet::Everything(), Ranges({{1, 0, 10}}),
       PlaybackChangeSet::Everything()},
      {"merging all gives all", Ranges({{1, 0, 10}}), PlaybackChangeSet::Everything(), PlaybackChangeSet::Everything()},
      {"nothing merged changes nothing", Ranges({{1, 0, 10}}), PlaybackChangeSet{}, Ranges({{1, 0, 10}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackChangeSet set = c.start;
    set.Merge(c.other);
    EXPECT_EQ(set, c.expected);
  }
}

TEST(PlaybackChangeSetTest, HoldsAtMostSixtyFourRanges) {
  PlaybackChangeSet set;
  std::vector<PlaybackChangeRange> many;
  for (int64_t i = 0; i < 64; ++i) many.push_back({1, i * 10, i * 10 + 5});
  set.Merge(Ranges(many));
  ASSERT_FALSE(set.all);
  EXPECT_EQ(set.ranges.size(), 64u);
  // One more separate range does not fit: everything.
  set.Merge(Ranges({{1, 10000, 10001}}));
  EXPECT_TRUE(set.all);
  EXPECT_TRUE(set.ranges.empty());
  // A range joining an existing one still fits.
  PlaybackChangeSet full;
  full.Merge(Ranges(many));
  full.Merge(Ranges({{1, 5, 10}}));
  EXPECT_FALSE(full.all);
  EXPECT_EQ(full.ranges.size(), 63u);
  // Merging 65 ranges at once gives everything.
  many.push_back({1, 100000, 100001});
  PlaybackChangeSet fresh;
  fresh.Merge(Ranges(many));
  EXPECT_TRUE(fresh.all);
}

}  // namespace
}  // namespace mt::project
