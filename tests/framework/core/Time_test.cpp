#include "framework/core/Time.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using zk::kTicksPerSecond;
using zk::Rational;

constexpr Rational k25{25, 1};
constexpr Rational kNtsc{30000, 1001};
constexpr Rational kNtsc60{60000, 1001};
constexpr Rational kNoRate{0, 1};
constexpr int64_t kFrame25 = 10160640000;  // ticks per frame at 25 fps
constexpr int64_t kMinute = 60 * kTicksPerSecond;
constexpr int64_t kHour = 60 * kMinute;

TEST(Time, TickUnitHoldsCommonFramesAndSamplesExactly) {
  EXPECT_EQ(kTicksPerSecond % 24, 0);
  EXPECT_EQ(zk::FrameToTicks(1, {24, 1}), 10584000000);
  EXPECT_EQ(zk::FrameToTicks(1, k25), kFrame25);
  EXPECT_EQ(kMinute, 15240960000000);
  EXPECT_EQ(kHour, 914457600000000);
  for (Rational rate : {Rational{24000, 1001}, kNtsc, kNtsc60, Rational{48, 1}, Rational{50, 1}}) {
    EXPECT_EQ((kTicksPerSecond * rate.den) % rate.num, 0) << rate.num << "/" << rate.den;
  }
  for (int64_t hz : {44100, 48000, 96000}) EXPECT_EQ(kTicksPerSecond % hz, 0) << hz;
}

struct MulDivCase {
  const char* name;
  int64_t a, b, c;
  int64_t round;
  int64_t truncate;
};

TEST(Time, MulDivRoundsHalfAwayFromZeroAndSaturates) {
  const MulDivCase cases[] = {
      {"half rounds up", 5, 1, 2, 3, 2},
      {"negative half rounds down", -5, 1, 2, -3, -2},
      {"three halves", 7, 1, 2, 4, 3},
      {"negative divisor", 5, 1, -2, -3, -2},
      {"two negatives cancel", -5, -1, 2, 3, 2},
      {"three negatives", -5, -1, -2, -3, -2},
      {"negative just below half", -1, 1, 3, 0, 0},
      {"two thirds", 2, 1, 3, 1, 0},
      {"zero divisor", 123, 456, 0, 0, 0},
      {"zero divisor with extremes", INT64_MAX, INT64_MIN, 0, 0, 0},
      {"overflow saturates high", INT64_MAX, 2, 1, INT64_MAX, INT64_MAX},
      {"overflow saturates low", INT64_MIN, 2, 1, INT64_MIN, INT64_MIN},
      {"int64 min itself fits", INT64_MIN, 1, 1, INT64_MIN, INT64_MIN},
      {"negated int64 min saturates", INT64_MIN, -1, 1, INT64_MAX, INT64_MAX},
      {"128-bit product exact", INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
      {"128-bit product with remainder", INT64_MAX, 3, 4, 6917529027641081855, 6917529027641081855},
      {"128-bit product negative", INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX, INT64_MAX},
      {"largest ticks to samples", INT64_MAX, 48000, kTicksPerSecond, 1742889651711, 1742889651711},
  };
  for (const MulDivCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(zk::detail::MulDivRound(k.a, k.b, k.c), k.round);
    EXPECT_EQ(zk::detail::MulDivTruncate(k.a, k.b, k.c), k.truncate);
  }
}

TEST(Time, SaturatingTickArithmetic) {
  struct Case {
    const char* name;
    int64_t a, b;
    int64_t sum, difference, product;
  };
  const Case cases[] = {
      {"in range", 7, -3, 4, 10, -21},
      {"largest plus one", INT64_MAX, 1, INT64_MAX, INT64_MAX - 1, INT64_MAX},
      {"smallest minus one", INT64_MIN, -1, INT64_MIN, INT64_MIN + 1, INT64_MAX},
      {"smallest plus smallest", INT64_MIN, INT64_MIN, INT64_MIN, 0, INT64_MAX},
      {"zero minus smallest", 0, INT64_MIN, INT64_MIN, INT64_MAX, 0},
      {"minus one and smallest", -1, INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX},
      {"largest minus minus one", INT64_MAX, -1, INT64_MAX - 1, INT64_MAX, -INT64_MAX},
      {"mixed signs overflow low", INT64_MAX, -2, INT64_MAX - 2, INT64_MAX, INT64_MIN},
      {"an hour of ticks squared", kHour, kHour, 2 * kHour, 0, INT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zk::SaturatingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(zk::SaturatingSub(c.a, c.b), c.difference);
    EXPECT_EQ(zk::SaturatingMul(c.a, c.b), c.product);
  }
  static_assert(zk::SaturatingAdd(INT64_MAX, INT64_MAX) == INT64_MAX);
}

struct CheckedCase {
  const char* name;
  int64_t a;
  int64_t b;
  bool fits;
  int64_t expected;  // when it fits
};

TEST(Time, CheckedAddSubMulReportOverflowAtTheEdges) {
  const CheckedCase adds[] = {
      {"plain", 5, 7, true, 12},
      {"to max exactly", INT64_MAX - 1, 1, true, INT64_MAX},
      {"one past max", INT64_MAX, 1, false, 0},
      {"to min exactly", INT64_MIN + 1, -1, true, INT64_MIN},
      {"one past min", INT64_MIN, -1, false, 0},
      {"opposite signs never overflow", INT64_MAX, INT64_MIN, true, -1},
  };
  for (const CheckedCase& c : adds) {
    int64_t out = 42;
    EXPECT_EQ(zk::CheckedAdd(c.a, c.b, &out), c.fits) << c.name;
    EXPECT_EQ(out, c.fits ? c.expected : 42) << c.name << ": a refusal leaves the output alone";
  }
  const CheckedCase subs[] = {
      {"plain", 5, 7, true, -2},
      {"zero minus min", 0, INT64_MIN, false, 0},
      {"min minus one", INT64_MIN, 1, false, 0},
      {"max minus minus one", INT64_MAX, -1, false, 0},
      {"minus one minus max", -1, INT64_MAX, true, INT64_MIN},
  };
  for (const CheckedCase& c : subs) {
    int64_t out = 42;
    EXPECT_EQ(zk::CheckedSub(c.a, c.b, &out), c.fits) << c.name;
    EXPECT_EQ(out, c.fits ? c.expected : 42) << c.name;
  }
  const CheckedCase muls[] = {
      {"plain", -6, 7, true, -42},
      {"a frame rate of ticks per second", kTicksPerSecond, 1001, true, kTicksPerSecond * 1001},
      {"minus one times min", -1, INT64_MIN, false, 0},
      {"half max times three", INT64_MAX / 2, 3, false, 0},
      {"zero times min", 0, INT64_MIN, true, 0},
  };
  for (const CheckedCase& c : muls) {
    int64_t out = 42;
    EXPECT_EQ(zk::CheckedMul(c.a, c.b, &out), c.fits) << c.name;
    EXPECT_EQ(out, c.fits ? c.expected : 42) << c.name;
  }
}

TEST(Time, CheckedMulDivRoundsLikeMulDivRoundAndRefusesWhatItWouldSaturate) {
  struct Case {
    const char* name;
    int64_t a, b, c;
    bool fits;
  } cases[] = {
      {"one frame at 30000/1001", 1, 1001 * kTicksPerSecond, 30000, true},
      {"half rounds up", 1, 1, 2, true},
      {"minus half rounds down", -1, 1, 2, true},
      {"negative divisor", 7, 3, -2, true},
      {"exact 128-bit product", INT64_MAX, INT64_MAX, INT64_MAX, true},
      {"int64 min itself fits", INT64_MIN, 1, 1, true},
      {"quotient past max", INT64_MAX, 4, 3, false},
      {"quotient past min", INT64_MIN, 3, 2, false},
      {"negated int64 min", INT64_MIN, -1, 1, false},
      {"divide by zero", 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    int64_t out = 42;
    ASSERT_EQ(zk::CheckedMulDivRound(c.a, c.b, c.c, &out), c.fits) << c.name;
    EXPECT_EQ(out, c.fits ? zk::detail::MulDivRound(c.a, c.b, c.c) : 42) << c.name;
  }
}

TEST(Time, CheckedTicksRemembersTheFirstOverflowAndSaturates) {
  zk::CheckedTicks c;
  EXPECT_EQ(c.Add(1, 2), 3);
  EXPECT_TRUE(c.Ok());
  EXPECT_EQ(c.Add(INT64_MAX, 1), INT64_MAX);
  EXPECT_FALSE(c.Ok());
  EXPECT_EQ(c.Sub(0, 1), -1) << "later steps still compute";
  EXPECT_FALSE(c.Ok()) << "the failure is sticky";

  zk::CheckedTicks sub;
  EXPECT_EQ(sub.Sub(INT64_MIN, 1), INT64_MIN);
  EXPECT_FALSE(sub.Ok());
  zk::CheckedTicks m;
  EXPECT_EQ(m.Mul(INT64_MIN, 2), INT64_MIN);
  EXPECT_FALSE(m.Ok());
  zk::CheckedTicks d;
  EXPECT_EQ(d.MulDiv(5, 5, 0), 0);
  EXPECT_FALSE(d.Ok());
  zk::CheckedTicks big;
  EXPECT_EQ(big.MulDiv(INT64_MAX, -4, 3), INT64_MIN) << "saturates toward the true result";
  EXPECT_FALSE(big.Ok());
  zk::CheckedTicks fine;
  EXPECT_EQ(fine.MulDiv(-1, 1, 2), -1);
  EXPECT_TRUE(fine.Ok());

  zk::CheckedTicks s;
  EXPECT_TRUE(s.Check(true));
  EXPECT_FALSE(s.Check(false));
  EXPECT_FALSE(s.Check(true)) << "a range check after a failure still reports the failure";
  zk::CheckedTicks r;
  r.Refuse();
  EXPECT_FALSE(r.Ok());
}

TEST(Time, EqualRatioComparesValuesNotTerms) {
  struct Case {
    const char* name;
    Rational a, b;
    bool equal;
  };
  const Case cases[] = {
      {"same terms", k25, k25, true},
      {"scaled terms", k25, {50, 2}, true},
      {"sign on either term", {-1, 2}, {1, -2}, true},
      {"different values", kNtsc, {2997, 100}, false},
      {"products beyond 64 bits", {INT64_MAX, INT64_MAX - 1}, {INT64_MAX - 1, INT64_MAX - 2}, false},
      {"largest terms equal", {INT64_MIN, INT64_MAX}, {INT64_MIN, INT64_MAX}, true},
      {"zero denominators", {1, 0}, {2, 0}, true},
      {"zero denominator against a rate", {1, 0}, k25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zk::EqualRatio(c.a, c.b), c.equal);
    EXPECT_EQ(zk::EqualRatio(c.b, c.a), c.equal);
  }
}

struct FrameCase {
  const char* name;
  int64_t ticks;
  Rational rate;
  int64_t frame;
  int64_t snapped;
  int64_t nearest;
};

TEST(Time, FrameConversions) {
  const FrameCase cases[] = {
      {"zero", 0, k25, 0, 0, 0},
      {"one tick before zero is frame -1", -1, k25, -1, -kFrame25, 0},
      {"exact frame start", kFrame25, k25, 1, kFrame25, kFrame25},
      {"one tick before a frame", kFrame25 - 1, k25, 0, 0, kFrame25},
      {"exactly half a frame goes later", kFrame25 / 2, k25, 0, 0, kFrame25},
      {"just below half stays", kFrame25 / 2 - 1, k25, 0, 0, 0},
      {"half a frame before zero goes later", -kFrame25 / 2, k25, -1, -kFrame25, 0},
      {"ntsc", 8475667200 * 3 + 5, kNtsc, 3, 8475667200 * 3, 8475667200 * 3},
      {"no rate", kFrame25 * 7, kNoRate, 0, 0, kFrame25 * 7},
      {"zero denominator", kFrame25 * 7, Rational{25, 0}, 0, 0, kFrame25 * 7},
      {"negative rate: nearest keeps the time", kFrame25 + 3, Rational{-25, 1}, 0, 0, kFrame25 + 3},
      // The next frame start lies past the tick range and saturates.
      {"largest ticks", INT64_MAX, k25, 907755026, 907755026 * kFrame25, INT64_MAX},
      {"smallest ticks", INT64_MIN, k25, -907755027, INT64_MIN, INT64_MIN},
  };
  for (const FrameCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(zk::TicksToFrame(k.ticks, k.rate), k.frame);
    EXPECT_EQ(zk::SnapToFrame(k.ticks, k.rate), k.snapped);
    EXPECT_EQ(zk::SnapToNearestFrame(k.ticks, k.rate), k.nearest);
  }
}

TEST(Time, FrameStartsComeFromTheExactRate) {
  // At 11 fps a frame is 23092363636.36 ticks: multiplying the rounded length would
  // drift by 4 ticks within a second.
  EXPECT_EQ(zk::FrameToTicks(11, {11, 1}), kTicksPerSecond);
  EXPECT_EQ(zk::FrameToTicks(1, {11, 1}), 23092363636);
  EXPECT_EQ(zk::FrameToTicks(2, {11, 1}), 46184727273);
  EXPECT_EQ(zk::FrameToTicks(-3, kNtsc), -3 * 8475667200);
  EXPECT_EQ(zk::FrameToTicks(5, kNoRate), 0);
  EXPECT_EQ(zk::FrameToTicks(5, {25, 0}), 0);
  EXPECT_EQ(zk::FrameToTicks(INT64_MAX, k25), INT64_MAX);
  EXPECT_EQ(zk::FrameToTicks(INT64_MIN, k25), INT64_MIN);
  for (int64_t f : {0, 1, 10, 1799, 1800, 17982, 100000}) {
    EXPECT_EQ(zk::TicksToFrame(zk::FrameToTicks(f, {11, 1}), {11, 1}), f);
    EXPECT_EQ(zk::TicksToFrame(zk::FrameToTicks(f, kNtsc), kNtsc), f);
  }
}

TEST(Time, SamplesAndStreamTime) {
  struct SampleCase {
    const char* name;
    int64_t ticks;
    int32_t rate;
    int64_t samples;
  };
  const int64_t halfSample48k = kTicksPerSecond / 96000;
  const SampleCase samples[] = {
      {"one second", kTicksPerSecond, 48000, 48000},
      {"minus one second", -kTicksPerSecond, 44100, -44100},
      {"half a sample rounds up", halfSample48k, 48000, 1},
      {"negative half rounds down", -halfSample48k, 48000, -1},
      {"below half", halfSample48k - 1, 48000, 0},
      {"zero rate", kTicksPerSecond, 0, 0},
      {"negative rate", kTicksPerSecond, -48000, 0},
      {"largest ticks and rate", INT64_MAX, INT32_MAX, 77975563032811761},
      {"smallest ticks", INT64_MIN, 48000, -1742889651711},
  };
  for (const SampleCase& k : samples) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(zk::TicksToSamples(k.ticks, k.rate), k.samples);
  }

  EXPECT_EQ(zk::TicksToStreamTime(kTicksPerSecond, {1, 90000}), 90000);
  EXPECT_EQ(zk::TicksToStreamTime(-kTicksPerSecond, {1, 90000}), -90000);
  EXPECT_EQ(zk::TicksToStreamTime(kTicksPerSecond / 180000, {1, 90000}), 1);  // half a unit
  EXPECT_EQ(zk::TicksToStreamTime(kTicksPerSecond, {1001, 30000}), 30);
  EXPECT_EQ(zk::TicksToStreamTime(kTicksPerSecond, {0, 90000}), 0);
  EXPECT_EQ(zk::TicksToStreamTime(kTicksPerSecond, {1, 0}), 0);
  EXPECT_EQ(zk::TicksToStreamTime(INT64_MAX, {1, 1000000000000}), INT64_MAX);
  EXPECT_EQ(zk::TicksToStreamTime(INT64_MIN, {1, 1000000000000}), INT64_MIN);
}

TEST(Time, DropFrameRates) {
  struct RateCase {
    Rational rate;
    bool drop;
  };
  const RateCase cases[] = {
      {kNtsc, true},           {kNtsc60, true},        {{120000, 2002}, true},     {{-30000, -1001}, true},
      {{30000, -1001}, false}, {{24000, 1001}, false}, {{30, 1}, false},           {{2997, 100}, false},
      {{30000, 0}, false},     {{0, 1001}, false},     {{INT64_MIN, 1001}, false},
  };
  for (const RateCase& k : cases) {
    EXPECT_EQ(zk::RateUsesDropFrame(k.rate), k.drop) << k.rate.num << "/" << k.rate.den;
  }
}

struct LabelCase {
  Rational rate;
  int64_t frame;
  const wchar_t* label;
};

TEST(Time, TimeCodeLabels) {
  const LabelCase cases[] = {
      {kNtsc, 0, L"00:00:00;00"},
      {kNtsc, 1799, L"00:00:59;29"},
      {kNtsc, 1800, L"00:01:00;02"},  // labels ;00 and ;01 are dropped
      {kNtsc, 3597, L"00:01:59;29"},
      {kNtsc, 3598, L"00:02:00;02"},
      {kNtsc, 17981, L"00:09:59;29"},
      {kNtsc, 17982, L"00:10:00;00"},  // every tenth minute keeps them
      {kNtsc, 17983, L"00:10:00;01"},
      {kNtsc, 19782, L"00:11:00;02"},
      {kNtsc, 107892, L"01:00:00;00"},
      {kNtsc60, 3599, L"00:00:59;59"},
      {kNtsc60, 3600, L"00:01:00;04"},
      {kNtsc60, 35964, L"00:10:00;00"},
      {{24000, 1001}, 24 * 3600 + 23, L"01:00:00:23"},
      {k25, 25 * 3600 * 25 + 3, L"25:00:00:03"},  // hours do not wrap
      {{30, 1}, 1800, L"00:01:00:00"},
  };
  for (const LabelCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rate.num << "/" << k.rate.den << " frame " << k.frame);
    const int64_t start = zk::FrameToTicks(k.frame, k.rate);
    EXPECT_EQ(zk::FormatTimeCode(zk::TicksToTimeCode(start, k.rate)), k.label);
    // Any time inside the frame carries the frame's label.
    const int64_t last = zk::FrameToTicks(k.frame + 1, k.rate) - 1;
    EXPECT_EQ(zk::FormatTimeCode(zk::TicksToTimeCode(last, k.rate)), k.label);
  }
}

TEST(Time, TimeCodeSignAndMissingRate) {
  const zk::TimeCode minusOne = zk::TicksToTimeCode(-kTicksPerSecond, k25);
  EXPECT_EQ(minusOne, (zk::TimeCode{0, 0, 1, 0, true, false}));
  EXPECT_EQ(zk::FormatTimeCode(minusOne), L"-00:00:01:00");
  EXPECT_EQ(zk::TicksToTimeCode(-1, k25), (zk::TimeCode{0, 0, 0, 0, true, false}));
  EXPECT_EQ(zk::TicksToTimeCode(kHour, kNoRate), zk::TimeCode{});
  EXPECT_EQ(zk::TicksToTimeCode(-kHour, {30000, 0}), zk::TimeCode{});
  // A rate below one frame per second keeps the flags but no counts.
  EXPECT_EQ(zk::TicksToTimeCode(-kHour, {-25, 1}), (zk::TimeCode{0, 0, 0, 0, true, false}));
  const zk::TimeCode largest = zk::TicksToTimeCode(INT64_MAX, k25);
  EXPECT_EQ(largest.hours, 10086);
  EXPECT_FALSE(largest.negative);
  const zk::TimeCode smallest = zk::TicksToTimeCode(INT64_MIN, k25);
  EXPECT_TRUE(smallest.negative);
  EXPECT_EQ(smallest.hours, 10086);
}

TEST(Time, FormattingTimeCodes) {
  struct FormatCase {
    zk::TimeCode tc;
    const wchar_t* full;
    const wchar_t* compact;
  };
  const FormatCase cases[] = {
      {{1, 2, 3, 4, false, true}, L"01:02:03;04", L"01:02:03;04"},
      {{0, 2, 3, 4, false, false}, L"00:02:03:04", L"02:03:04"},
      {{0, 0, 3, 4, true, true}, L"-00:00:03;04", L"-03;04"},
      {{0, 0, 0, 0, false, false}, L"00:00:00:00", L"00:00"},
      {{123, 0, 5, 0, true, false}, L"-123:00:05:00", L"-123:00:05:00"},
      {{0, 10, 0, 59, false, false}, L"00:10:00:59", L"10:00:59"},
  };
  for (const FormatCase& k : cases) {
    EXPECT_EQ(zk::FormatTimeCode(k.tc), k.full);
    EXPECT_EQ(zk::FormatTimeCodeCompact(k.tc), k.compact);
  }
}

struct ParseCase {
  const wchar_t* text;
  Rational rate;
  std::optional<int64_t> ticks;  // nullopt: the text is refused
};

void ExpectParse(const ParseCase& k, bool (*parse)(std::wstring_view, Rational, int64_t*)) {
  constexpr int64_t kUntouched = 0x5EED;
  int64_t out = kUntouched;
  const bool ok = parse(k.text, k.rate, &out);
  if (k.ticks) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, *k.ticks);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, kUntouched);
  }
}

TEST(Time, ParseTimeCode) {
  const ParseCase cases[] = {
      {L"1:00", k25, kTicksPerSecond},
      {L"1:24", k25, kTicksPerSecond + 24 * kFrame25},
      {L"1:25", k25, std::nullopt},  // frames not below fps
      {L"60:00:00", k25, std::nullopt},
      {L"00:60:00", k25, std::nullopt},
      {L"1:59:00", k25, kMinute + 59 * kTicksPerSecond},
      {L"12:", k25, std::nullopt},
      {L":12", k25, std::nullopt},
      {L"1::2", k25, std::nullopt},
      {L"1:2:3:4:5", k25, std::nullopt},
      {L"1000000", k25, 1000000 * kFrame25},
      {L"1000001", k25, std::nullopt},
      {L"99", k25, 99 * kFrame25},  // a bare frame count has no bound
      {L"  -1:00  ", k25, -kTicksPerSecond},
      {L"-", k25, std::nullopt},
      {L"--1:00", k25, std::nullopt},
      {L"+1:00", k25, std::nullopt},
      {L"", k25, std::nullopt},
      {L" \t ", k25, std::nullopt},
      {L"1 :00", k25, std::nullopt},
      {L"01.02;03:04", k25, kHour + 2 * kMinute + 3 * kTicksPerSecond + 4 * kFrame25},
      {L"1000:00:00:00", k25, 1000 * kHour},
      {L"1000000:00:00:00", k25, INT64_MAX},  // beyond the tick range: saturates
      {L"1:00", kNoRate, std::nullopt},
      {L"1:00", {-25, 1}, std::nullopt},  // no nominal frames per second
      {L"00:01:00;02", kNtsc, zk::FrameToTicks(1800, kNtsc)},
      {L"00:01:00:02", kNtsc, zk::FrameToTicks(1802, kNtsc)},  // colon: a non-drop label
      {L"00:10:00;00", kNtsc, zk::FrameToTicks(17982, kNtsc)},
      {L"01:00:00;00", kNtsc, zk::FrameToTicks(107892, kNtsc)},
      {L"00:01:00;04", kNtsc60, zk::FrameToTicks(3600, kNtsc60)},
      {L"00:01:00;02", {30, 1}, zk::FrameToTicks(1802, {30, 1})},  // not a drop-frame rate
      // White space is trimmed by Unicode classes; other text is refused.
      {L"\u30001:00\u3000", k25, kTicksPerSecond},
      {L"Café", k25, std::nullopt},
      {L"１:00", k25, std::nullopt},  // full-width digit
      {L"漢字", k25, std::nullopt},
  };
  for (const ParseCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "'" << k.text << "' at " << k.rate.num << "/" << k.rate.den);
    ExpectParse(k, &zk::ParseTimeCode);
  }
  EXPECT_FALSE(zk::ParseTimeCode(L"1:00", k25, nullptr));
}

// Formatting a label and parsing it back gives the frame's start, for every frame of the
// first hours of the drop-frame rates and a few common rates.
TEST(Time, FormattedLabelsParseBack) {
  for (Rational rate : {kNtsc, kNtsc60, k25, Rational{24000, 1001}}) {
    for (int64_t frame = 0; frame < 250000; frame += (frame < 40000 ? 1 : 997)) {
      const int64_t start = zk::FrameToTicks(frame, rate);
      const std::wstring label = zk::FormatTimeCode(zk::TicksToTimeCode(start, rate));
      int64_t back = -1;
      ASSERT_TRUE(zk::ParseTimeCode(label, rate, &back)) << label;
      ASSERT_EQ(back, start) << label << " at " << rate.num << "/" << rate.den;
      ASSERT_TRUE(zk::ParseTimeCode(L"-" + label, rate, &back)) << label;
      ASSERT_EQ(back, -start) << label;
    }
  }
}

TEST(Time, ParseTimeCodeEntry) {
  const int64_t current = 100 * kFrame25;
  struct EntryCase {
    const wchar_t* text;
    std::optional<int64_t> ticks;
  };
  const EntryCase cases[] = {
      {L"+10", 110 * kFrame25},
      {L"-10", 90 * kFrame25},
      {L"  +10  ", 110 * kFrame25},
      {L".10", 10 * kFrame25},
      {L"10", 10 * kFrame25},
      {L"110", 35 * kFrame25},  // 1 second 10 frames
      {L"130", 55 * kFrame25},  // fields are not limited: 1 second 30 frames
      {L"99", 99 * kFrame25},
      {L"9999", (99 * 25 + 99) * kFrame25},
      {L"1000000", kHour},
      {L"2.", 2 * kTicksPerSecond},
      {L"2..", 2 * kMinute},
      {L"2...", 2 * kHour},
      {L"2....", std::nullopt},
      {L"1:00", kTicksPerSecond},
      {L"-1:00", -kTicksPerSecond},  // absolute, not relative to current
      {L"+1:00", std::nullopt},
      {L"+", std::nullopt},
      {L"-", std::nullopt},
      {L".", std::nullopt},
      {L"...", std::nullopt},
      {L".1a", std::nullopt},
      {L"+1a", std::nullopt},
      {L"+-1", std::nullopt},
      {L"-2.", std::nullopt},
      {L"1.5.", std::nullopt},
      {L"1.5", kTicksPerSecond + 5 * kFrame25},
      {L"", std::nullopt},
      {L"Café", std::nullopt},
      {L"字", std::nullopt},
      {L"99999999999999999999", std::nullopt},  // digits past INT64_MAX
      {L"+99999999999999999999", std::nullopt},
      {L"9223372036854775807", std::nullopt},    // HHMMSSFF overflows
      {L"9223372036854775807.", std::nullopt},   // seconds * fps overflows
      {L"9223372036854775807..", std::nullopt},  // minutes overflow
      {L".362880000", 362880000 * kFrame25},
      {L".1000000000", std::nullopt},  // ticks would saturate
      {L"+1000000000", std::nullopt},
  };
  for (const EntryCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "'" << k.text << "'");
    constexpr int64_t kUntouched = 0x5EED;
    int64_t out = kUntouched;
    const bool ok = zk::ParseTimeCodeEntry(k.text, k25, current, &out);
    EXPECT_EQ(ok, k.ticks.has_value());
    EXPECT_EQ(out, k.ticks.value_or(kUntouched));
  }
}

TEST(Time, ParseTimeCodeEntryEdges) {
  int64_t out = 7;
  // Relative entries that would leave the tick range.
  EXPECT_FALSE(zk::ParseTimeCodeEntry(L"+1", k25, INT64_MAX - 5, &out));
  EXPECT_FALSE(zk::ParseTimeCodeEntry(L"-1", k25, INT64_MIN + 5, &out));
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(zk::ParseTimeCodeEntry(L"-1", k25, INT64_MAX, &out));
  EXPECT_EQ(out, INT64_MAX - kFrame25);
  EXPECT_FALSE(zk::ParseTimeCodeEntry(L"+1", k25, 0, nullptr));
  EXPECT_FALSE(zk::ParseTimeCodeEntry(L"+1", kNoRate, 0, &out));
  EXPECT_FALSE(zk::ParseTimeCodeEntry(L"10", {-25, 1}, 0, &out));

  // Typed digits at a drop-frame rate count in drop-frame without a ';'.
  struct DropCase {
    const wchar_t* text;
    int64_t frame;
  };
  const DropCase drop[] = {
      {L"10002", 1800},    // 00:01:00;02
      {L"100000", 17982},  // 00:10:00;00
      {L"100002", 17984},  // 00:10:00;02
      {L"5929", 1799},     // 00:00:59;29
      {L"130", 60},        // 30 frames is not a drop-frame label: no correction
      {L"00:01:00;02", 1800}, {L"00:01:00:02", 1802},
  };
  for (const DropCase& k : drop) {
    ASSERT_TRUE(zk::ParseTimeCodeEntry(k.text, kNtsc, 0, &out)) << k.text;
    EXPECT_EQ(out, zk::FrameToTicks(k.frame, kNtsc)) << k.text;
  }
}

TEST(Time, FormatDurationShort) {
  struct DurationCase {
    int64_t ticks;
    const wchar_t* text;
  };
  const DurationCase cases[] = {
      {0, L"0:00"},
      {245 * kTicksPerSecond, L"4:05"},
      {3599 * kTicksPerSecond, L"59:59"},
      {kHour - 1, L"59:59"},  // truncated, never rounded up to the hour
      {kHour, L"1:00:00"},
      {-61 * kTicksPerSecond, L"-1:01"},
      {-kTicksPerSecond / 2, L"-0:00"},
      {100 * kHour + 61 * kTicksPerSecond, L"100:01:01"},
      {INT64_MIN, L"-10086:10:01"},
  };
  for (const DurationCase& k : cases) EXPECT_EQ(zk::FormatDurationShort(k.ticks), k.text) << k.ticks;
}

// At rates whose frame is not a whole number of ticks (46 fps: 5522086956.52
// ticks) the start of a frame must still lie in that frame, so that snapping
// is idempotent and a saved playhead or clip edge does not drift a frame back
// each time it is snapped again.
TEST(TimeFrames, FrameStartsLieInTheirFramesAtEveryRate) {
  using zk::FrameToTicks;
  using zk::SnapToFrame;
  using zk::TicksToFrame;
  const Rational rates[] = {{46, 1}, {13, 1}, {25, 1}, {30000, 1001}, {24000, 1001}, {7, 3}, {997, 1}};
  for (const Rational& rate : rates) {
    for (int64_t f = 0; f < 3000; ++f) {
      const int64_t start = FrameToTicks(f, rate);
      ASSERT_EQ(TicksToFrame(start, rate), f) << rate.num << "/" << rate.den << " frame " << f;
      ASSERT_EQ(TicksToFrame(FrameToTicks(f + 1, rate) - 1, rate), f) << rate.num << "/" << rate.den;
      ASSERT_EQ(SnapToFrame(SnapToFrame(start + 5, rate), rate), start) << rate.num << "/" << rate.den;
    }
    // Far from 0 as well.
    const int64_t far = int64_t{1} << 24;  // its start still fits in the tick range at every rate here
    const int64_t farStart = FrameToTicks(far, rate);
    EXPECT_EQ(TicksToFrame(farStart, rate), far) << rate.num << "/" << rate.den;
    EXPECT_EQ(TicksToFrame(farStart - 1, rate), far - 1) << rate.num << "/" << rate.den;
  }
  EXPECT_EQ(FrameToTicks(9, {46, 1}), 49698782609);
  EXPECT_EQ(TicksToFrame(49698782609, {46, 1}), 9);
}

}  // namespace
