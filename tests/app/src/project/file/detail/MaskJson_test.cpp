// The mask object: full and summary forms, every refusal, the running limits over the
// whole mask, and the document's decoded-byte budget charged by packed score images.

#include <gtest/gtest.h>

#include "project/MaskRules.h"
#include "project/file/MaskJson.h"
#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;
using testing::WrittenText;

zk::Curve Keyed(double value, int keys = 1) {
  zk::Curve curve;
  curve.constant = value;
  for (int i = 0; i < keys; ++i) curve.keys.push_back(zk::Keyframe{.time = i * 10, .value = value});
  return curve;
}

std::shared_ptr<const std::vector<MaskTrackFrame>> Frames(size_t count, size_t scores) {
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>();
  for (size_t i = 0; i < count; ++i) {
    MaskTrackFrame frame;
    frame.time = static_cast<int64_t>(i) * 100;
    frame.x = 0.25f;
    frame.confidence = i == 0 ? 0.0f : 0.75f;
    if (i % 2 == 1) frame.scores.assign(scores, static_cast<uint8_t>(i));
    frames->push_back(std::move(frame));
  }
  return frames;
}

Mask FullMask() {
  Mask mask;
  mask.id = 10;
  mask.name = L"Gesicht \u00e4";
  mask.invert = true;
  mask.falloff = MaskFalloff::EaseOut;
  mask.direction = MaskFeatherDirection::Outside;
  mask.feather = Keyed(3, 2);
  mask.optionCurves[L"Invert"] = Keyed(1);
  MaskContour path;
  path.id = 11;
  path.shape = MaskShape::Path;
  path.combine = MaskCombine::Exclude;
  path.optionCurves[L"Combine"] = Keyed(2);
  for (uint64_t id = 12; id < 15; ++id) {
    MaskPoint point;
    point.id = id;
    point.x = Keyed(0.1 * static_cast<double>(id));
    point.outY = Keyed(-0.5);
    path.points.push_back(point);
  }
  MaskContour object;
  object.id = 20;
  object.shape = MaskShape::Object;
  object.scoreWidth = 3;
  object.scoreHeight = 2;
  object.scores = {0, 0, 255, 255, 7, 7};
  object.model = "segmenter-v2";
  object.analyzedSourceTime = 5000;
  object.tracking.start = 0;
  object.tracking.end = 1000;
  object.tracking.identityHigh = 1;
  object.tracking.identityLow = 2;
  object.tracking.frames = Frames(4, 6);
  object.tracking.fingerprint = MaskTrackFingerprint(*object.tracking.frames);
  mask.contours = {path, object};
  return mask;
}

std::string Text(const Mask& mask, bool full = true) {
  return WrittenText(WriteMask, mask, full);
}

TEST(MaskJsonTest, FullFormRoundTripsAndWritesTheSameText) {
  const Mask mask = FullMask();
  ASSERT_TRUE(ValidateMask(mask));
  const std::string text = Text(mask);
  Mask read;
  std::string error;
  ASSERT_TRUE(DeserializeMask(J(text), &read, &error)) << error;
  EXPECT_EQ(read, mask);
  EXPECT_EQ(Text(read), text);
  EXPECT_EQ(SerializeMask(mask).Write(), text);
  const Json tracking = J(text)["contours"][1]["tracking"];
  EXPECT_EQ(tracking["frameCount"].AsInt(), 4);
  EXPECT_EQ(tracking["reviewFrames"].AsInt(), 1);
  // Only object contours carry score keys.
  EXPECT_FALSE(J(text)["contours"][0].Has("scores"));
}

TEST(MaskJsonTest, SummaryLeavesOutScoresAndFramesAndDoesNotReadBack) {
  const Json summary = SerializeMaskSummary(FullMask());
  const Json& object = summary["contours"][1];
  EXPECT_EQ(object["scores"].AsStringRef(), "");
  EXPECT_EQ(object["scoreWidth"].AsInt(), 3);
  EXPECT_EQ(object["tracking"]["frames"].Size(), 0u);
  EXPECT_EQ(object["tracking"]["frameCount"].AsInt(), 4);
  Mask read;
  std::string error;
  EXPECT_FALSE(DeserializeMask(summary, &read, &error));
  EXPECT_EQ(error, "The object mask score image is invalid.");

  Mask tracked = FullMask();
  tracked.contours[1].shape = MaskShape::Ellipse;
  EXPECT_FALSE(DeserializeMask(SerializeMaskSummary(tracked), &read, &error));
  EXPECT_EQ(error, "The tracked mask range is invalid.");
}

std::string Repeated(const std::string& element, size_t count) {
  std::string text = "[";
  for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + element;
  return text + "]";
}

TEST(MaskJsonTest, EveryRefusalHasItsMessageAndLeavesTheMask) {
  const Json base = J(Text(FullMask()));
  const std::string contours65 = Repeated("{}", 65);
  const std::string options6 = R"({"a":{},"b":{},"c":{},"d":{},"e":{},"f":{}})";
  const BadCase cases[] = {
      {"", "[]", "The mask version or contour list is invalid."},
      {"version", "2", "The mask version or contour list is invalid."},
      {"version", kAbsent.data(), "The mask version or contour list is invalid."},
      {"contours", "{}", "The mask version or contour list is invalid."},
      {"contours", contours65.c_str(), "The mask version or contour list is invalid."},
      {"id", "0", "A mask id must be positive."},
      {"id", "-3", "A mask has a negative id, which is not an id."},
      {"falloff", "4", "The mask falloff or feather direction is invalid."},
      {"direction", "3", "The mask falloff or feather direction is invalid."},
      {"direction", "-1", "The mask falloff or feather direction is invalid."},
      {"optionCurves", options6.c_str(), "Invalid mask option curves."},
      {"optionCurves", "[]", "Invalid mask option curves."},
      {"feather", "5", "Expected a curve object."},
      {"name", R"("")", "A mask needs an id, a name, and 1-64 contours."},
      {"contours", "[]", "A mask needs an id, a name, and 1-64 contours."},
  };
  for (const BadCase& c : cases) {
    Mask mask = FullMask();
    std::string error;
    EXPECT_FALSE(DeserializeMask(Patched(base, c.path, c.text), &mask, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(mask, FullMask()) << c;
  }
}

TEST(MaskJsonTest, ContourPointAndTrackingRefusals) {
  const Json base = J(Text(FullMask()));
  const Json path = base["contours"][0];
  const Json object = base["contours"][1];
  struct Case {
    const Json& contour;
    const char* path;
    const char* text;
    const char* message;
  };
  const std::string scores1025 = "1025";
  const Case cases[] = {
      {path, "", "7", "The mask contour id, shape, or combine mode is invalid."},
      {path, "shape", R"("Ellipse")", "The mask contour id, shape, or combine mode is invalid."},
      {path, "shape", kAbsent.data(), "The mask contour id, shape, or combine mode is invalid."},
      {path, "combine", R"("xor")", "The mask contour id, shape, or combine mode is invalid."},
      {path, "id", "0", "The mask contour id, shape, or combine mode is invalid."},
      {path, "optionCurves", R"({"a":{},"b":{},"c":{}})", "Invalid mask option curves."},
      {path, "points", "{}", "Mask points must be an array."},
      {path, "points", "[3]", "The mask point id is invalid."},
      {path, "points", R"([{"id": 0}])", "The mask point id is invalid."},
      {path, "points", R"([{"id": -1}])", "A mask point has a negative id, which is not an id."},
      {path, "scores", "[1]", "The object mask score image is invalid."},
      {object, "scoreWidth", scores1025.c_str(), "The object mask score image is invalid."},
      {object, "scoreHeight", "0", "The object mask score image is invalid."},
      {object, "scores", "[0, 0, 255, 256, 7, 7]", "An object mask score is invalid."},
      {object, "scores", "[0, 0, 255, -1, 7, 7]", "An object mask score is invalid."},
      {object, "scores", "[0, 0, 255]", "The object mask score image is invalid."},
      {object, "scores", R"("@@@")", "The object mask score image is invalid."},
      {object, "scores", "7", "The object mask score image is invalid."},
      {object, "tracking", "[]", "Tracked mask data is invalid."},
      {object, "tracking/frames", "{}", "Tracked mask data is invalid."},
      {object, "tracking/frames", "[5]", "Tracked masks exceed the sample limit."},
      {object, "tracking/frames", R"([{"scores": [1, 2]}])", "Tracked masks exceed the score budget."},
      {object, "tracking/frames", R"([{"scores": [1, 2, 3, 4, 5, 300]}])", "Tracked mask score is invalid."},
      {object, "tracking/frames", R"([{"scores": 3}])", "Tracked mask score is invalid."},
      {object, "tracking/frames", "[]", "The tracked mask range is invalid."},
  };
  for (const Case& c : cases) {
    Json contours = base["contours"];
    Json::ArrayType list = contours.AsArray();
    list[&c.contour == &path ? 0 : 1] = Patched(c.contour, c.path, c.text);
    Json patched = base;
    patched.Set("contours", Json(list));
    Mask mask;
    std::string error;
    EXPECT_FALSE(DeserializeMask(patched, &mask, &error)) << c.path << " = " << c.text;
    EXPECT_EQ(error, c.message) << c.path << " = " << c.text;
  }
  // Tolerated: no combine reads as add; a score image on a path contour is read; an
  // empty frame score array and a frame without confidence.
  Json::ArrayType list = base["contours"].AsArray();
  list[0] = Patched(Patched(list[0], "combine", kAbsent), "scores", "[4]");
  list[0] = Patched(Patched(list[0], "scoreWidth", "1"), "scoreHeight", "1");
  list[1] = Patched(list[1], "tracking/frames", R"([{"scores": [], "time": 5}])");
  Json patched = base;
  patched.Set("contours", Json(list));
  Mask mask;
  std::string error;
  ASSERT_TRUE(DeserializeMask(patched, &mask, &error)) << error;
  EXPECT_EQ(mask.contours[0].combine, MaskCombine::Add);
  EXPECT_EQ(mask.contours[0].scores, std::vector<uint8_t>{4});
  EXPECT_EQ(mask.contours[1].tracking.frames->at(0).confidence, 0.0f);
  EXPECT_EQ(J(Text(mask))["contours"][1]["tracking"]["reviewFrames"].AsInt(), 1);
}

// The totals run over the whole mask: a limit is reached by several contours together.
TEST(MaskJsonTest, LimitsCountOverTheWholeMask) {
  auto maskWith = [](size_t contours, auto&& fill) {
    Mask mask;
    mask.id = 1;
    mask.name = L"m";
    for (size_t c = 0; c < contours; ++c) {
      MaskContour contour;
      contour.id = 1000000 * (c + 1);
      contour.shape = MaskShape::Brush;
      fill(contour, c);
      mask.contours.push_back(std::move(contour));
    }
    return J(Text(mask));
  };
  struct Case {
    const char* name;
    Json value;
    const char* message;  // null: accepted
  };
  auto points = [](size_t perContour) {
    return [perContour](MaskContour& contour, size_t) {
      for (size_t i = 0; i < perContour; ++i) {
        MaskPoint point;
        point.id = contour.id + i + 1;
        contour.points.push_back(point);
      }
    };
  };
  // Keys as bare objects keep the fixture cheap: they all land at time 0.
  const std::string keys16384 = R"({"keys": )" + Repeated("{}", 16384) + "}";
  Json keys = maskWith(1, [](MaskContour&, size_t) {});
  for (const char* curve : {"feather", "expand", "opacity", "threshold"}) keys = Patched(keys, curve, keys16384);
  Json::ArrayType contours = keys["contours"].AsArray();
  Json oneMore = keys;
  contours[0] = Patched(contours[0], "blur", R"({"keys": [{}]})");
  oneMore.Set("contours", Json(contours));
  auto frames = [](size_t perContour) {
    return [perContour](MaskContour& contour, size_t) {
      contour.tracking.end = 1000000;
      contour.tracking.frames = Frames(perContour, 0);
    };
  };
  const Case cases[] = {
      {"4096 points", maskWith(2, points(2048)), nullptr},
      {"4098 points", maskWith(3, points(1366)), "A mask exceeds the 4096-point limit."},
      {"65536 keys", keys, nullptr},
      {"65537 keys", oneMore, "A mask exceeds the 65536-key animation limit."},
      {"8192 frames", maskWith(2, frames(4096)), nullptr},
      {"8193 frames", maskWith(3, frames(2731)), "Tracked masks exceed the sample limit."},
  };
  for (const Case& c : cases) {
    Mask mask;
    std::string error;
    EXPECT_EQ(DeserializeMask(c.value, &mask, &error), c.message == nullptr) << c.name << ": " << error;
    if (c.message) {
      EXPECT_EQ(error, c.message) << c.name;
    }
  }
}

// A few hundred bytes of packed score text may stand for millions of scores; the reader
// charges them to the document's budget before unpacking, so no small file can demand
// gigabytes of memory through its masks.
TEST(MaskJsonTest, PackedScoresAreChargedToTheDocumentsBudget) {
  Mask mask;
  mask.id = 1;
  mask.name = L"m";
  MaskContour contour;
  contour.id = 2;
  contour.shape = MaskShape::Object;
  contour.scoreWidth = 1024;
  contour.scoreHeight = 1024;
  contour.scores.assign(1024 * 1024, 200);
  contour.tracking.end = 1000;
  contour.tracking.frames = [] {
    auto frames = std::make_shared<std::vector<MaskTrackFrame>>();
    for (int i = 0; i < 16; ++i)
      frames->push_back(MaskTrackFrame{.time = i, .scores = std::vector<uint8_t>(1 << 20, 9)});
    return frames;
  }();
  mask.contours.push_back(std::move(contour));
  const std::string text = Text(mask);
  ASSERT_LT(text.size(), 4096u) << "the fixture must be small";

  ReadBudget small;
  small.limit = 8u << 20;
  Mask read;
  std::string error;
  EXPECT_FALSE(ReadMask(J(text), &read, &small, &error));
  EXPECT_EQ(error, ReadBudget::Message());
  EXPECT_TRUE(small.exceeded);

  ReadBudget enough;
  ASSERT_TRUE(ReadMask(J(text), &read, &enough, &error)) << error;
  EXPECT_GE(enough.used, 17u << 20);
}

}  // namespace
}  // namespace mt::project
