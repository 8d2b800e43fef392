#include "project/graphics/OutlineTrim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mt::project {
namespace {

Outline Circle() {
  return {EllipseOutline(200, 200, false)};
}  // radius 100, starts at the top, clockwise
Outline Square() {
  return {RectangleOutline(100, 100, 0, false)};
}

void ExpectNear(OutlinePoint got, OutlinePoint want, const char* name, double tolerance = 1e-6) {
  EXPECT_NEAR(got.x, want.x, tolerance) << name;
  EXPECT_NEAR(got.y, want.y, tolerance) << name;
}

Outline Trimmed(Outline outline, double start, double end, double offset) {
  TrimOutlines({&outline}, start, end, offset, GraphicTrimMode::Simultaneous);
  return outline;
}

TEST(OutlineTrim, WindowsThatChangeNothingOrEverything) {
  for (const double offset : {0.0, 360.0, -360.0}) {
    EXPECT_EQ(Trimmed(Circle(), 0, 100, offset), Circle()) << offset;
  }
  EXPECT_TRUE(Trimmed(Circle(), 50, 50, 0).empty());
  EXPECT_TRUE(Trimmed(Circle(), 0, 0.004, 0).empty());  // both fractions round to 0
  EXPECT_FALSE(Trimmed(Circle(), 0, 0.006, 0).empty());
  EXPECT_EQ(Trimmed(Circle(), 80, 20, 0), Trimmed(Circle(), 20, 80, 0));
  EXPECT_EQ(Trimmed(Circle(), 10, 30, -90), Trimmed(Circle(), 10, 30, 270));
  EXPECT_EQ(Trimmed(Circle(), 10, 30, std::nan("")), Trimmed(Circle(), 10, 30, 0));

  const Outline point = {RectangleOutline(0, 0, 0, false)};
  EXPECT_DOUBLE_EQ(OutlineLength(point), 0.0);
  EXPECT_TRUE(Trimmed(point, 10, 60, 0).empty());
}

TEST(OutlineTrim, HalfOfASquareFollowsItsEdges) {
  const Outline half = Trimmed(Square(), 0, 50, 0);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_FALSE(half[0].closed);
  EXPECT_NEAR(OutlineLength(half), 200.0, 1e-9);
  ExpectNear(half[0].vertices.front().point, {50, -50}, "starts at the first corner");
  ExpectNear(half[0].vertices.back().point, {-50, 50}, "ends two edges later");

  // 40 to 120 of 400: down the right edge and round the corner. A straight edge with its
  // handles on its ends is not drawn at even speed, so the 96-chord table lands within a
  // hundredth of a unit.
  const Outline middle = Trimmed(Square(), 10, 30, 0);
  ASSERT_EQ(middle.size(), 1u);
  ASSERT_EQ(middle[0].vertices.size(), 3u);
  ExpectNear(middle[0].vertices.front().point, {50, -10}, "40 down the right edge", 0.01);
  ExpectNear(middle[0].vertices[1].point, {50, 50}, "the corner");
  ExpectNear(middle[0].vertices.back().point, {30, 50}, "20 along the bottom edge", 0.01);
}

TEST(OutlineTrim, WindowsAcrossTheStartOfAClosedPath) {
  const Outline whole = Trimmed(Circle(), 0, 100, 90);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0].closed);
  ExpectNear(whole[0].vertices.front().point, {100, 0}, "starts at the quarter point");
  ExpectNear(whole[0].vertices.back().point, {100, 0}, "ends at the quarter point");
  EXPECT_NEAR(OutlineLength(whole), OutlineLength(Circle()), 1e-6);

  const Outline wrapped = Trimmed(Circle(), 0, 50, 270);
  ASSERT_EQ(wrapped.size(), 1u);  // the tail before the start joins the head after it
  ExpectNear(wrapped[0].vertices.front().point, {-100, 0}, "three-quarter point");
  ExpectNear(wrapped[0].vertices.back().point, {100, 0}, "quarter point");
  bool passesTheTop = false;
  for (const OutlineVertex& v : wrapped[0].vertices) passesTheTop = passesTheTop || (v.point == OutlinePoint{0, -100});
  EXPECT_TRUE(passesTheTop);
}

TEST(OutlineTrim, SequentialAlongSeveralOutlines) {
  Outline a = Square();
  Outline b = Square();
  TrimOutlines({&a, &b}, 0, 50, 0, GraphicTrimMode::Sequential);
  EXPECT_EQ(a, Square());  // whole, still closed
  EXPECT_TRUE(b.empty());

  a = Square();
  b = Square();
  TrimOutlines({&a, &b}, 25, 75, 0, GraphicTrimMode::Sequential);
  EXPECT_NEAR(OutlineLength(a), 200, 1e-9);
  EXPECT_NEAR(OutlineLength(b), 200, 1e-9);
  ExpectNear(a[0].vertices.front().point, {-50, 50}, "the second half of the first");
  ExpectNear(b[0].vertices.back().point, {-50, 50}, "the first half of the second");

  Outline alone = Circle();
  TrimOutlines({&alone}, 10, 40, 30, GraphicTrimMode::Sequential);
  EXPECT_EQ(alone, Trimmed(Circle(), 10, 40, 30));

  a = Square();
  TrimOutlines({nullptr, &a}, 0, 50, 0, GraphicTrimMode::Sequential);  // a null entry has length 0
  EXPECT_NEAR(OutlineLength(a), 200, 1e-9);
}

}  // namespace
}  // namespace mt::project
