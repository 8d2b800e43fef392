// The JSON form of a gradient: write then read gives the same gradient, every
// refusal names its fault and leaves the destination alone.

#include "project/effects/GradientJson.h"

#include <gtest/gtest.h>

#include <string>

namespace mt::project {
namespace {

using zk::platform::Json;

Json Parse(const std::string& text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error;
  return value;
}

Gradient Rich() {
  Gradient g = MakeFlatGradient(0.1, 0.2, 0.3);
  g.shape = zk::look::GradientShape::Diamond;
  g.repeat = zk::look::GradientRepeat::Mirror;
  g.space = zk::look::GradientSpace::Linear;
  g.reverse = true;
  g.dither = false;
  g.angle.SetKey(0, 10, zk::Interpolation::Bezier);
  g.angle.SetKey(500, 80, zk::Interpolation::Hold);
  g.colorStops[1].interpolation = zk::look::GradientStopInterpolation::Hold;
  g.opacityStops[0].interpolation = zk::look::GradientStopInterpolation::Smooth;
  g.opacityStops[1].midpoint = zk::ConstantCurve(12.5);
  return g;
}

TEST(GradientJson, WriteThenReadGivesTheSameGradient) {
  for (const Gradient& g : {Gradient{}, MakeValueGradient(), Rich()}) {
    Gradient read = MakeFadeGradient(1, 1, 1);
    std::string error;
    ASSERT_TRUE(GradientFromJson(Parse(GradientToJson(g).Write()), &read, &error)) << error;
    EXPECT_EQ(read, g);
  }
  const Json written = GradientToJson(Rich());
  EXPECT_EQ(written["shape"].AsString(), "diamond");
  EXPECT_EQ(written["space"].AsString(), "linear");
  EXPECT_EQ(written["colorStops"][1]["interpolation"].AsString(), "hold");
  EXPECT_EQ(written["opacityStops"][0]["interpolation"].AsString(), "smooth");
  EXPECT_EQ(written["opacityStops"][1]["alpha"]["constant"].AsDouble(), 100.0);
}

TEST(GradientJson, MissingMembersTakeTheRecordDefaults) {
  Gradient read;
  ASSERT_TRUE(GradientFromJson(Parse(R"({"colorStops": [{"id": 4, "offset": {"constant": 30},
      "red": {"constant": 1}, "green": {"constant": 0}, "blue": {"constant": 0}}]})"),
                               &read, nullptr));
  EXPECT_EQ(read.space, zk::look::GradientSpace::Oklab);
  EXPECT_TRUE(read.dither);
  EXPECT_EQ(read.scale, zk::ConstantCurve(100));
  ASSERT_EQ(read.colorStops.size(), 1u);
  EXPECT_EQ(read.colorStops[0].midpoint, zk::ConstantCurve(50));
  EXPECT_TRUE(read.opacityStops.empty());
}

TEST(GradientJson, RefusalsNameTheFaultAndLeaveTheDestination) {
  const std::string stop = R"({"id": 1, "offset": {"constant": 0}, "red": {"constant": 1}, "green": {"constant": 1},
      "blue": {"constant": 1}})";
  const std::string opacity = R"({"id": 2, "offset": {"constant": 0}, "alpha": {"constant": 100}})";
  std::string many = "[";
  for (int i = 1; i <= 17; ++i) {
    many += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) +
            R"(, "offset": {"constant": 0}, "alpha": {"constant": 100}})";
  }
  many += "]";
  struct Row {
    std::string text;
    const char* message;
  };
  const Row rows[] = {
      {"[]", "Expected a gradient object."},
      {R"({"shape": "spiral"})", "Expected a gradient object."},
      {R"({"angle": 5})", "A gradient has an invalid geometry curve."},
      {R"({"scale": {"constant": 1, "keys": {}}})", "A gradient has an invalid geometry curve."},
      {R"({"colorStops": {}})", "Gradient stops must be arrays."},
      {R"({"opacityStops": 3})", "Gradient stops must be arrays."},
      {R"({"colorStops": [{"id": 1}]})", "A gradient color stop is invalid."},
      {R"({"colorStops": [{"id": 0, "offset": {"constant": 0}, "red": {"constant": 1}, "green": {"constant": 1},
          "blue": {"constant": 1}}]})",
       "A gradient color stop is invalid."},
      {R"({"colorStops": [)" + stop + R"(], "opacityStops": [{"id": 2, "alpha": {"constant": 5}}]})",
       "A gradient opacity stop is invalid."},
      {R"({"opacityStops": [{"id": 2, "offset": {"constant": 0}, "alpha": {"constant": 5},
          "interpolation": "cubic"}]})",
       "A gradient opacity stop is invalid."},
      {R"({"colorStops": [)" + stop + R"(], "opacityStops": [{"id": 1, "offset": {"constant": 0},
          "alpha": {"constant": 5}}]})",
       "A gradient repeats a stop id."},
      {R"({"colorStops": [)" + stop + "," + stop + "]}", "A gradient repeats a stop id."},
      {R"({"opacityStops": )" + many + "}", "A gradient carries too many stops."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Gradient destination = MakeValueGradient();
    std::string error;
    EXPECT_FALSE(GradientFromJson(Parse(row.text), &destination, &error));
    EXPECT_EQ(error, row.message);
    EXPECT_EQ(destination, MakeValueGradient());
  }
  Gradient ok;
  EXPECT_TRUE(
      GradientFromJson(Parse(R"({"colorStops": [)" + stop + "], \"opacityStops\": [" + opacity + "]}"), &ok, nullptr));
  EXPECT_FALSE(GradientFromJson(Json::MakeObject(), nullptr, nullptr));
}

}  // namespace
}  // namespace mt::project
