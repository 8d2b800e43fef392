#include "media/PeakSourceIdentity.h"

#include <gtest/gtest.h>

#include "project/MediaItem.h"

namespace {

using mt::media::PeakSourceIdentity;
using mt::media::PeakSourceLess;

mt::project::MediaItem Item() {
  mt::project::MediaItem item;
  item.path = "/media/a.mov";
  item.identityHigh = 1;
  item.identityLow = 2;
  item.fileSize = 3;
  item.sourceWriteStamp = 4;
  item.sourceChangeStamp = 5;
  return item;
}

TEST(PeakSourceIdentityTest, MatchesOnlyTheFileAsItWas) {
  const PeakSourceIdentity id = PeakSourceIdentity::FromMedia(Item());
  EXPECT_TRUE(id.Matches(Item()));
  struct Case {
    const char* what;
    void (*change)(mt::project::MediaItem&);
  };
  const Case cases[] = {
      {"path", [](mt::project::MediaItem& i) { i.path = "/media/b.mov"; }},
      {"identity high", [](mt::project::MediaItem& i) { i.identityHigh = 9; }},
      {"identity low", [](mt::project::MediaItem& i) { i.identityLow = 9; }},
      {"size", [](mt::project::MediaItem& i) { i.fileSize = 9; }},
      {"write stamp", [](mt::project::MediaItem& i) { i.sourceWriteStamp = 9; }},
      {"change stamp", [](mt::project::MediaItem& i) { i.sourceChangeStamp = 9; }},
  };
  for (const Case& c : cases) {
    mt::project::MediaItem changed = Item();
    c.change(changed);
    EXPECT_FALSE(id.Matches(changed)) << c.what;
  }
}

TEST(PeakSourceIdentityTest, OrdersByPathThenNumbersUnsigned) {
  PeakSourceIdentity a = PeakSourceIdentity::FromMedia(Item());
  PeakSourceIdentity b = a;
  b.path = "/media/b.mov";
  b.identityHigh = 0;  // the path decides before any number
  EXPECT_TRUE(PeakSourceLess(a, b));
  EXPECT_FALSE(PeakSourceLess(b, a));

  // A stamp stored negative is a large unsigned number and sorts after small ones.
  mt::project::MediaItem early = Item();
  early.sourceWriteStamp = -1;
  const PeakSourceIdentity c = PeakSourceIdentity::FromMedia(early);
  EXPECT_EQ(c.sourceWriteStamp, 0xFFFF'FFFF'FFFF'FFFFull);
  EXPECT_TRUE(PeakSourceLess(a, c));
  EXPECT_FALSE(PeakSourceLess(c, a));
  EXPECT_FALSE(PeakSourceLess(a, a));

  // Earlier numbers decide before later ones.
  PeakSourceIdentity d = a, e = a;
  d.identityLow = 1;
  d.fileSize = 100;
  e.identityLow = 2;
  e.fileSize = 0;
  EXPECT_TRUE(PeakSourceLess(d, e));
}

}  // namespace
