#include "media/probe/detail/ProbeFacts.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_par.h>
}

#include <cmath>
#include <limits>

namespace {

using namespace mt::media::detail;

TEST(ProbeFacts, FrameRateIsTheGuessReducedOrTheAverage) {
  struct Case {
    const char* name;
    int gn, gd, an, ad;
    zk::Rational expected;
  };
  const Case cases[] = {
      {"60/2 is stored as 30/1", 60, 2, 0, 0, {30, 1}},
      {"NTSC stays", 30000, 1001, 0, 0, {30000, 1001}},
      {"no guess: the average", 0, 1, 50, 2, {25, 1}},
      {"a guess with a zero denominator: the average", 25, 0, 24, 1, {24, 1}},
      {"no usable rate", 0, 0, 0, 1, {0, 1}},
      {"negative average", 0, 0, -25, 1, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zk::Rational r = ChooseFrameRate(c.gn, c.gd, c.an, c.ad);
    EXPECT_EQ(r.num, c.expected.num);
    EXPECT_EQ(r.den, c.expected.den);
  }
}

TEST(ProbeFacts, RotationFromMatrixAngleAndTag) {
  EXPECT_EQ(RotationFromDisplayAngle(-90.0), 90);
  EXPECT_EQ(RotationFromDisplayAngle(90.0), 270);
  EXPECT_EQ(RotationFromDisplayAngle(180.0), 180);
  EXPECT_EQ(RotationFromDisplayAngle(0.0), 0);
  EXPECT_EQ(RotationFromDisplayAngle(-89.5), 90) << "halves round away from zero";
  EXPECT_EQ(RotationFromDisplayAngle(std::nan("")), -1);
  EXPECT_EQ(RotationFromTag("-90"), 270);
  EXPECT_EQ(RotationFromTag("450"), 90);
  EXPECT_EQ(RotationFromTag("90abc"), 90);
  EXPECT_EQ(RotationFromTag("abc"), 0);
  EXPECT_EQ(RotationFromTag(""), 0);
  EXPECT_EQ(RotationFromTag(nullptr), 0);
}

TEST(ProbeFacts, FieldOrders) {
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_TT), mt::project::MediaFieldOrder::UpperFirst);
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_TB), mt::project::MediaFieldOrder::UpperFirst);
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_BB), mt::project::MediaFieldOrder::LowerFirst);
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_BT), mt::project::MediaFieldOrder::LowerFirst);
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_UNKNOWN), mt::project::MediaFieldOrder::Progressive);
  EXPECT_EQ(FieldOrderFromFFmpeg(AV_FIELD_PROGRESSIVE), mt::project::MediaFieldOrder::Progressive);
  EXPECT_EQ(FieldOrderFromFFmpeg(99), mt::project::MediaFieldOrder::Progressive);
}

TEST(ProbeFacts, StreamDurationsInTicks) {
  EXPECT_EQ(StreamDurationTicks(90000, 1, 90000), zk::kTicksPerSecond);
  EXPECT_EQ(StreamDurationTicks(0, 1, 90000), 0);
  EXPECT_EQ(StreamDurationTicks(25, 1, 0), 0);
  EXPECT_EQ(StreamDurationTicks(std::numeric_limits<int64_t>::max(), 1, 1), std::numeric_limits<int64_t>::max())
      << "saturates";
  EXPECT_EQ(StreamDurationTicks(2, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
            2 * zk::kTicksPerSecond)
      << "a time base whose numerator is too large to scale first";
  EXPECT_EQ(OneFrameTicks({25, 1}), 10160640000);
  EXPECT_EQ(OneFrameTicks({0, 1}), 0);
}

}  // namespace
