// Document ids, rationals, colours and curves: accepted forms, every refusal, and
// write -> read -> write stability.

#include <gtest/gtest.h>

#include <limits>

#include "project/effects/GradientJson.h"
#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::J;
using testing::Written;
using testing::WrittenText;

struct IdCase {
  const char* text;
  bool ok;
  uint64_t id;
  const char* message;
};

TEST(DocumentIdTest, AcceptsZeroToTwoPow48AndNamesTheLabelInRefusals) {
  const IdCase cases[] = {
      {"0", true, 0, ""},
      {"null", true, 0, ""},
      {"\"12\"", true, 0, ""},  // strings are not ids
      {"true", true, 1, ""},
      {"7.5", true, 8, ""},  // rounded half away from zero
      {"281474976710656", true, uint64_t{1} << 48, ""},
      {"281474976710657", false, 0, "A bin has an id outside the range a project can hold."},
      {"18446744073709551615", false, 0, "A bin has an id outside the range a project can hold."},
      {"-1", false, 0, "A bin has a negative id, which is not an id."},
      {"-0.6", false, 0, "A bin has a negative id, which is not an id."},
  };
  for (const IdCase& c : cases) {
    uint64_t id = 99;
    std::string error;
    EXPECT_EQ(ReadDocumentId(J(c.text), "bin", &id, &error), c.ok) << c.text;
    EXPECT_EQ(id, c.ok ? c.id : 99u) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(DocumentIdTest, NotingRaisesTheCounterCappedAndNeverLowersIt) {
  Project project;
  NoteDocumentId(project, 900);
  EXPECT_EQ(project.IdCounter(), 900u);
  NoteDocumentId(project, 5);
  EXPECT_EQ(project.IdCounter(), 900u);
  NoteDocumentId(project, (uint64_t{1} << 48) + 5);
  EXPECT_EQ(project.IdCounter(), uint64_t{1} << 48);
}

TEST(DocumentIdTest, NotingDoesNotChangeASharedCopy) {
  Project project;
  const Project snapshot = project;
  NoteDocumentId(project, 50);
  EXPECT_EQ(snapshot.IdCounter(), 1u);
  EXPECT_EQ(project.IdCounter(), 50u);
}

struct RationalCase {
  const char* text;
  zk::Rational expected;
};

TEST(RationalJsonTest, ReadsReducedWithPositiveDenominator) {
  const RationalCase cases[] = {
      {R"({"num": 6, "den": -4})", {-3, 2}},
      {R"({"num": 0, "den": 5})", {0, 1}},
      {R"({})", {0, 1}},
      {R"({"num": 30000, "den": 1001})", {30000, 1001}},
      {R"({"num": 4, "den": 2})", {2, 1}},
      {R"({"num": -6, "den": -9})", {2, 3}},
      {R"({"num": -9223372036854775808, "den": 1})", {INT64_MIN, 1}},
  };
  for (const RationalCase& c : cases) {
    zk::Rational r{7, 7};
    ASSERT_TRUE(ReadRational(J(c.text), &r, nullptr)) << c.text;
    EXPECT_EQ(r, c.expected) << c.text;
  }
}

TEST(RationalJsonTest, WritesAsHeldWithoutReducing) {
  EXPECT_EQ(WrittenText(WriteRational, zk::Rational{4, 2}), R"({"den":2,"num":4})");
}

TEST(ColorJsonTest, ClampsAndDefaultsToOpaqueBlack) {
  zk::Color c;
  ASSERT_TRUE(ReadColor(J(R"({"r": 2, "g": -1})"), &c, nullptr));
  EXPECT_EQ(c, (zk::Color{1.0f, 0.0f, 0.0f, 1.0f}));
  ASSERT_TRUE(ReadColor(J("{}"), &c, nullptr));
  EXPECT_EQ(c, (zk::Color{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(WrittenText(WriteColor, zk::Color{0.1f, 0.0f, 1.0f, 1.0f}),
            R"({"a":1,"b":1,"g":0,"r":0.10000000149011612})");
}

TEST(CurveJsonTest, KeysSortByTimeAndTheLaterOfTwoAtOneTimeWins) {
  zk::Curve curve;
  ASSERT_TRUE(ReadCurve(J(R"({"constant": 0.5, "keys": [
        {"time": 10, "value": 1}, {"time": 5, "value": 2}, {"time": 10, "value": 3, "interpolation": "hold"}]})"),
                        &curve, nullptr));
  ASSERT_EQ(curve.keys.size(), 2u);
  EXPECT_EQ(curve.keys[0].time, 5);
  EXPECT_EQ(curve.keys[0].interpolation, zk::Interpolation::Linear);
  EXPECT_EQ(curve.keys[0].outHandleX, 0.33);
  EXPECT_EQ(curve.keys[1].value, 3.0);
  EXPECT_EQ(curve.keys[1].interpolation, zk::Interpolation::Hold);
  EXPECT_EQ(curve.constant, 0.5);

  ASSERT_TRUE(ReadCurve(J(R"({"constant": 0.25, "keys": null})"), &curve, nullptr));
  EXPECT_TRUE(curve.keys.empty());
  EXPECT_EQ(curve.constant, 0.25);
}

TEST(CurveJsonTest, UnknownInterpolationValueIsWrittenLinear) {
  zk::Curve curve;
  zk::Keyframe key;
  key.time = 3;
  key.interpolation = static_cast<zk::Interpolation>(9);
  curve.keys.push_back(key);
  EXPECT_EQ(Written(WriteCurve, curve)["keys"][0]["interpolation"].AsString(), "linear");
}

// The project file streams curves; gradients and presets build them as a JSON
// tree. Both must spell the one curve form.
TEST(CurveJsonTest, StreamedAndTreeFormsAreTheSame) {
  zk::Curve curve;
  curve.constant = 0.1;
  curve.SetKey(-5, 2.5, zk::Interpolation::Hold);
  curve.SetKey(7, -1e-9, zk::Interpolation::Bezier);
  curve.SetKey(9000000000000, 1.0 / 3.0, zk::Interpolation::Linear);
  EXPECT_EQ(WrittenText(WriteCurve, curve), CurveToJson(curve).Write());
  EXPECT_EQ(WrittenText(WriteCurve, zk::Curve{}), CurveToJson(zk::Curve{}).Write());
}

struct ValueFailure {
  const char* reader;
  const char* text;
  const char* message;
};

bool RunReader(std::string_view reader, const Json& value, std::string* error) {
  if (reader == "rational") {
    zk::Rational r{3, 4};
    const bool ok = ReadRational(value, &r, error);
    EXPECT_EQ(r, (zk::Rational{3, 4})) << "destination changed on failure";
    return ok;
  }
  if (reader == "color") {
    zk::Color c{0.5f, 0.5f, 0.5f, 0.5f};
    const bool ok = ReadColor(value, &c, error);
    EXPECT_EQ(c, (zk::Color{0.5f, 0.5f, 0.5f, 0.5f})) << "destination changed on failure";
    return ok;
  }
  zk::Curve curve;
  curve.constant = 42.0;
  const bool ok = ReadCurve(value, &curve, error);
  EXPECT_EQ(curve.constant, 42.0) << "destination changed on failure";
  EXPECT_TRUE(curve.keys.empty());
  return ok;
}

TEST(ValueJsonTest, EveryRefusalHasItsMessageAndLeavesTheDestination) {
  const ValueFailure cases[] = {
      {"rational", "[1, 2]", "Expected a rational object."},
      {"rational", R"({"den": 0})", "A rational denominator is zero."},
      {"color", "\"red\"", "Expected a color object."},
      {"curve", "5", "Expected a curve object."},
      {"curve", R"({"constant": 1, "keys": {}})", "Curve keys must be an array."},
      {"curve", R"({"keys": [3]})", "A curve key is not an object."},
      {"curve", R"({"keys": [{"time": 1, "interpolation": "Linear"}]})", "A curve key has an unknown interpolation."},
      {"curve", R"({"keys": [{"time": 1}, {"time": 2, "interpolation": "ease"}]})",
       "A curve key has an unknown interpolation."},
  };
  for (const ValueFailure& c : cases) {
    std::string error;
    EXPECT_FALSE(RunReader(c.reader, J(c.text), &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// The JSON parser refuses non-finite numbers, so values built in memory reach the
// finiteness checks.
TEST(ValueJsonTest, NonFiniteNumbersBuiltInMemoryAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* reader;
    Json value;
    const char* message;
  };
  Json key = Json::MakeObject();
  key.Set("time", 1);
  key.Set("inHandleY", nan);
  Json keys = Json::MakeArray();
  keys.Push(key);
  const Case cases[] = {
      {"color", Json::MakeObject().Set("g", nan), "A color contains a non-finite component."},
      {"color", Json::MakeObject().Set("a", -inf), "A color contains a non-finite component."},
      {"curve", Json::MakeObject().Set("constant", inf), "A curve constant is not finite."},
      {"curve", Json::MakeObject().Set("keys", keys), "A curve key contains a non-finite value."},
      {"curve", Json::MakeObject().Set("keys", Json::MakeArray().Push(Json::MakeObject().Set("value", inf))),
       "A curve key contains a non-finite value."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(RunReader(c.reader, c.value, &error)) << c.value.Write();
    EXPECT_EQ(error, c.message) << c.value.Write();
  }
}

TEST(ValueJsonTest, NullCurveDestinationFails) {
  std::string error;
  EXPECT_FALSE(ReadCurve(J("{}"), nullptr, &error));
  EXPECT_EQ(error, "Expected a curve object.");
}

TEST(ValueJsonTest, WriteReadWriteIsStable) {
  zk::Curve curve;
  curve.constant = 0.75;
  curve.SetKey(zk::Keyframe{-5, 1.5, zk::Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4});
  curve.SetKey(zk::Keyframe{INT64_MAX, -2.0, zk::Interpolation::Hold, 0.33, 0.0, 0.33, 0.0});
  curve.SetKey(zk::Keyframe{100, 1e-300, zk::Interpolation::Linear, 1.0, -1.0, 0.0, 2.0});
  const Json written = Written(WriteCurve, curve);
  zk::Curve read;
  ASSERT_TRUE(ReadCurve(J(written.Write()), &read, nullptr));
  EXPECT_EQ(read, curve);
  EXPECT_EQ(read.constant, 0.75);
  EXPECT_EQ(WrittenText(WriteCurve, read), written.Write());

  zk::Color color{0.1f, 0.2f, 0.3f, 0.4f};
  zk::Color readColor;
  ASSERT_TRUE(ReadColor(Written(WriteColor, color), &readColor, nullptr));
  EXPECT_EQ(readColor, color);

  zk::Rational rate{-30000, 1001};
  zk::Rational readRate;
  ASSERT_TRUE(ReadRational(Written(WriteRational, rate), &readRate, nullptr));
  EXPECT_EQ(readRate, rate);
}

}  // namespace
}  // namespace mt::project
