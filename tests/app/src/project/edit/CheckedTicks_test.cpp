#include "project/edit/CheckedTicks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct BinaryCase {
  const char* name;
  int64_t a;
  int64_t b;
  bool fits;
  int64_t expected;  // when it fits
};

TEST(CheckedTicks, AddSubMulReportOverflowAtTheEdges) {
  const BinaryCase adds[] = {
      {"plain", 5, 7, true, 12},
      {"to max exactly", kMax - 1, 1, true, kMax},
      {"one past max", kMax, 1, false, 0},
      {"to min exactly", kMin + 1, -1, true, kMin},
      {"one past min", kMin, -1, false, 0},
      {"opposite signs never overflow", kMax, kMin, true, -1},
  };
  for (const BinaryCase& c : adds) {
    int64_t out = 42;
    EXPECT_EQ(AddTicks(c.a, c.b, &out), c.fits) << c.name;
    EXPECT_EQ(out, c.fits ? c.expected : 42) << c.name << ": a refusal leaves the output alone";
  }
  const BinaryCase subs[] = {
      {"plain", 5, 7, true, -2},
      {"zero minus min", 0, kMin, false, 0},
      {"min minus one", kMin, 1, false, 0},
      {"max minus minus one", kMax, -1, false, 0},
      {"minus one minus max", -1, kMax, true, kMin},
  };
  for (const BinaryCase& c : subs) {
    int64_t out = 42;
    EXPECT_EQ(SubTicks(c.a, c.b, &out), c.fits) << c.name;
    if (c.fits) {
      EXPECT_EQ(out, c.expected) << c.name;
    }
  }
  const BinaryCase muls[] = {
      {"plain", -6, 7, true, -42},
      {"a frame rate of ticks per second", zk::kTicksPerSecond, 1001, true, zk::kTicksPerSecond * 1001},
      {"minus one times min", -1, kMin, false, 0},
      {"half max times three", kMax / 2, 3, false, 0},
      {"zero times min", 0, kMin, true, 0},
  };
  for (const BinaryCase& c : muls) {
    int64_t out = 42;
    EXPECT_EQ(MulTicks(c.a, c.b, &out), c.fits) << c.name;
    if (c.fits) {
      EXPECT_EQ(out, c.expected) << c.name;
    }
  }
}

TEST(CheckedTicks, MulDivRoundsHalfAwayFromZeroLikeTheTimeHelpers) {
  struct Case {
    const char* name;
    int64_t a, b, c;
    bool fits;
  } cases[] = {
      {"one frame at 30000/1001", 1, 1001 * zk::kTicksPerSecond, 30000, true},
      {"half rounds up", 1, 1, 2, true},
      {"minus half rounds down", -1, 1, 2, true},
      {"negative divisor", 7, 3, -2, true},
      {"exact 128-bit product", kMax, kMax, kMax, true},
      {"quotient past max", kMax, 4, 3, false},
      {"quotient past min", kMin, 3, 2, false},
      {"divide by zero", 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    int64_t out = 0;
    ASSERT_EQ(MulDivTicks(c.a, c.b, c.c, &out), c.fits) << c.name;
    if (c.fits) {
      EXPECT_EQ(out, zk::detail::MulDivRound(c.a, c.b, c.c)) << c.name;
    }
  }
}

TEST(CheckedTicks, ProjectRangeAcceptsWhatTheTrackInvariantsAccept) {
  EXPECT_TRUE(TimeInProjectRange(0));
  EXPECT_TRUE(TimeInProjectRange(kMax));
  EXPECT_FALSE(TimeInProjectRange(-1));
  EXPECT_TRUE(SpanInProjectRange(0, 1));
  EXPECT_TRUE(SpanInProjectRange(kMax - 1, 1));
  EXPECT_FALSE(SpanInProjectRange(kMax, 1)) << "the end would wrap";
  EXPECT_FALSE(SpanInProjectRange(-1, 5)) << "starts before the timeline";
  EXPECT_FALSE(SpanInProjectRange(10, 0)) << "an empty clip";
}

TEST(CheckedTicks, AccumulatorRemembersTheFirstOverflowAndSaturates) {
  CheckedTicks c;
  EXPECT_EQ(c.Add(1, 2), 3);
  EXPECT_TRUE(c.Ok());
  EXPECT_EQ(c.Add(kMax, 1), kMax);
  EXPECT_FALSE(c.Ok());
  EXPECT_EQ(c.Sub(0, 1), -1) << "later steps still compute";
  EXPECT_FALSE(c.Ok()) << "the failure is sticky";

  CheckedTicks m;
  EXPECT_EQ(m.Mul(kMin, 2), kMin);
  EXPECT_FALSE(m.Ok());
  CheckedTicks d;
  EXPECT_EQ(d.MulDiv(5, 5, 0), 0);
  EXPECT_FALSE(d.Ok());
  CheckedTicks s;
  EXPECT_TRUE(s.Span(0, 10));
  EXPECT_FALSE(s.Time(-5));
  EXPECT_FALSE(s.Span(0, 10)) << "a range check after a failure still reports the failure";
}

}  // namespace
}  // namespace mt::project
