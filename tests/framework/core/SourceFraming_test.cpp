#include "framework/core/SourceFraming.h"

#include <gtest/gtest.h>

#include <limits>

namespace zk {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SourceFraming, FullFrameAndCropChecks) {
  SourceFraming f;
  EXPECT_TRUE(f.IsFullFrame());
  EXPECT_FALSE(f.HasCrop());
  f.cropBottom = 0.00009f;
  EXPECT_TRUE(f.IsFullFrame());  // within tolerance
  f.cropBottom = 0.001f;
  EXPECT_TRUE(f.HasCrop());
  EXPECT_FALSE(f.IsFullFrame());
  SourceFraming shrunk;
  shrunk.width = 0.998f;
  EXPECT_FALSE(shrunk.IsFullFrame());
  EXPECT_FALSE(shrunk.HasCrop());
}

TEST(SourceFraming, FitKeys) {
  EXPECT_EQ(FramingFitKey(FramingFit::Fit), "fit");
  EXPECT_EQ(FramingFitKey(FramingFit::Fill), "fill");
  EXPECT_EQ(FramingFitKey(FramingFit::Stretch), "stretch");
  EXPECT_EQ(FramingFitKey(static_cast<FramingFit>(9)), "fit");

  FramingFit fit = FramingFit::Fit;
  EXPECT_TRUE(ParseFramingFitKey("stretch", &fit));
  EXPECT_EQ(fit, FramingFit::Stretch);
  EXPECT_TRUE(ParseFramingFitKey("fill", &fit));
  EXPECT_EQ(fit, FramingFit::Fill);
  for (const char* bad : {"Fill", "", "fit ", "cover"}) {
    EXPECT_FALSE(ParseFramingFitKey(bad, &fit)) << bad;
    EXPECT_EQ(fit, FramingFit::Fill) << bad;
  }
  EXPECT_FALSE(ParseFramingFitKey("fit", nullptr));
}

TEST(SourceFraming, NormalizeEnforcesInvariants) {
  struct Case {
    const char* name;
    SourceFraming in;
    SourceFraming expected;
  };
  auto make = [](float x, float y, float w, float h, int fit, float l, float t, float r, float b) {
    return SourceFraming{x, y, w, h, static_cast<FramingFit>(fit), l, t, r, b};
  };
  const Case cases[] = {
      {"box pushed inside", make(0.9f, 0, 0.5f, 1, 0, 0, 0, 0, 0), make(0.5f, 0, 0.5f, 1, 0, 0, 0, 0, 0)},
      {"tiny box grown", make(0, 0, 0.01f, 0.01f, 1, 0, 0, 0, 0), make(0, 0, 0.05f, 0.05f, 1, 0, 0, 0, 0)},
      {"opposite crops scaled together", make(0, 0, 1, 1, 2, 0.6f, 0, 0.6f, 0),
       make(0, 0, 1, 1, 2, 0.45f, 0, 0.45f, 0)},
      {"crop edge clamped", make(0, 0, 1, 1, 0, 0, 0.95f, 0, -0.2f), make(0, 0, 1, 1, 0, 0, 0.9f, 0, 0)},
      {"not finite replaced", make(kNan, kInf, kNan, -kInf, 0, kNan, 0, 0, 0), make(0, 0, 1, 1, 0, 0, 0, 0, 0)},
      {"unknown fit", make(0, 0, 1, 1, 7, 0, 0, 0, 0), make(0, 0, 1, 1, 0, 0, 0, 0, 0)},
      {"negative origin", make(-0.3f, -1, 0.5f, 0.5f, 0, 0, 0, 0, 0), make(0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0)},
      {"oversize box", make(0.2f, 0.2f, 3, 2, 0, 0, 0, 0, 0), make(0, 0, 1, 1, 0, 0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SourceFraming f = c.in;
    NormalizeSourceFraming(f);
    EXPECT_EQ(f.fit, c.expected.fit) << c.name;
    EXPECT_FLOAT_EQ(f.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(f.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(f.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(f.height, c.expected.height) << c.name;
    EXPECT_FLOAT_EQ(f.cropLeft, c.expected.cropLeft) << c.name;
    EXPECT_FLOAT_EQ(f.cropTop, c.expected.cropTop) << c.name;
    EXPECT_FLOAT_EQ(f.cropRight, c.expected.cropRight) << c.name;
    EXPECT_FLOAT_EQ(f.cropBottom, c.expected.cropBottom) << c.name;
    EXPECT_LE(f.cropLeft + f.cropRight, 0.9f + 1e-6f) << c.name;
    EXPECT_LE(f.x + f.width, 1.0f + 1e-6f) << c.name;
  }
}

TEST(SourceFraming, EvaluateScale) {
  const struct {
    const char* name;
    FramingFit fit;
    double tw, th, sw, sh;
    FramingScale expected;
  } cases[] = {
      {"fit uses the smaller scale", FramingFit::Fit, 1920, 1080, 1280, 1024, {1.0546875, 1.0546875}},
      {"fill uses the larger scale", FramingFit::Fill, 1920, 1080, 1280, 1024, {1.5, 1.5}},
      {"stretch per axis", FramingFit::Stretch, 1920, 1080, 1280, 1024, {1.5, 1.0546875}},
      {"unknown fit behaves as fit", static_cast<FramingFit>(5), 1920, 1080, 1280, 1024, {1.0546875, 1.0546875}},
      {"zero target width", FramingFit::Fill, 0, 1080, 1280, 1024, {1, 1}},
      {"zero source height", FramingFit::Stretch, 1920, 1080, 1280, 0, {1, 1}},
      {"negative source width", FramingFit::Fit, 1920, 1080, -5, 1024, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EvaluateFramingScale(c.fit, c.tw, c.th, c.sw, c.sh), c.expected) << c.name;
  }
}

TEST(SourceFraming, BoxSourceRectAndImageRect) {
  SourceFraming f{0.25f, 0.5f, 0.5f, 0.25f, FramingFit::Fit, 0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(SourceFramingBox(f, Rect{10, 20, 200, 100}), (Rect{60, 70, 100, 25}));

  const Rect kept = SourceFramingSourceRect(f, 1000, 500);
  EXPECT_FLOAT_EQ(kept.x, 100);
  EXPECT_FLOAT_EQ(kept.y, 100);
  EXPECT_FLOAT_EQ(kept.width, 600);
  EXPECT_FLOAT_EQ(kept.height, 200);
  const Rect empty = SourceFramingSourceRect(f, -3, 0);  // at least one pixel each way
  EXPECT_EQ(empty, (Rect{0, 0, 1, 1}));

  const struct {
    const char* name;
    FramingFit fit;
    Rect target;
    int w, h;
    Rect expected;
  } cases[] = {
      {"fit letterboxes", FramingFit::Fit, {0, 0, 100, 100}, 1000, 500, {0, 25, 100, 50}},
      {"fill overflows", FramingFit::Fill, {0, 0, 100, 100}, 1000, 500, {-50, 0, 200, 100}},
      {"stretch fills exactly", FramingFit::Stretch, {10, 10, 100, 50}, 30, 70, {10, 10, 100, 50}},
      {"empty target keeps source size, centred", FramingFit::Fit, {0, 0, 0, 10}, 40, 20, {-20, -5, 40, 20}},
  };
  for (const auto& c : cases) {
    SourceFraming whole;
    whole.fit = c.fit;
    const Rect r = SourceFramingImageRect(whole, c.target, c.w, c.h);
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
  }

  // The crop decides the kept size: 1000 x 500 with 250 cut left and right is
  // 500 x 500, which fits a 100 x 100 target exactly.
  SourceFraming cropped;
  cropped.cropLeft = 0.25f;
  cropped.cropRight = 0.25f;
  const Rect r = SourceFramingImageRect(cropped, Rect{0, 0, 100, 100}, 1000, 500);
  EXPECT_FLOAT_EQ(r.width, 100);
  EXPECT_FLOAT_EQ(r.height, 100);
  EXPECT_FLOAT_EQ(r.x, 0);
}

}  // namespace
}  // namespace zk
