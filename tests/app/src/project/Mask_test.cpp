#include "project/Mask.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(Mask, VisitReachesEveryCurveOnceAndCanChangeThem) {
  Mask mask;
  mask.optionCurves[L"Invert"] = zk::Curve{};
  mask.contours.resize(2);
  mask.contours[0].optionCurves[L"Enabled"] = zk::Curve{};
  mask.contours[1].points.resize(3);
  int count = 0;
  VisitMaskCurves(mask, [&count](zk::Curve& curve) {
    ++count;
    curve.SetKey(100, 1.0, zk::Interpolation::Linear);
  });
  // 4 mask curves + 1 option, 8 per contour + 1 option, 6 per point.
  EXPECT_EQ(count, 4 + 1 + 8 + 1 + 8 + 3 * 6);
  EXPECT_EQ(mask.contours[1].points[2].outY.keys.size(), 1u);
  EXPECT_EQ(mask.optionCurves[L"Invert"].keys.size(), 1u);
  EXPECT_EQ(mask.threshold.keys.size(), 1u);
}

TEST(Mask, TrackingEqualityAndCopiesShareTheFrameList) {
  MaskContour contour;
  EXPECT_EQ(contour.x.Evaluate(0), 0.5);
  EXPECT_EQ(contour.width.Evaluate(0), 1.0);
  EXPECT_EQ(contour.tracking, MaskTracking{});  // untracked by default

  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(2);
  (*frames)[1].time = 40;
  contour.tracking.frames = frames;
  contour.tracking.end = 50;
  const MaskContour copy = contour;
  EXPECT_EQ(copy.tracking.frames.get(), frames.get());
  EXPECT_EQ(copy.tracking, contour.tracking);

  MaskTracking sameContent = contour.tracking;
  sameContent.frames = std::make_shared<std::vector<MaskTrackFrame>>(*frames);
  EXPECT_EQ(sameContent, contour.tracking);
  auto different = std::make_shared<std::vector<MaskTrackFrame>>(*frames);
  (*different)[0].scores = {1, 2};
  sameContent.frames = different;
  EXPECT_FALSE(sameContent == contour.tracking);
  sameContent.frames = nullptr;
  EXPECT_FALSE(sameContent == contour.tracking);

  // Resetting to the default is how a relink forgets tracking made on another file.
  contour.tracking = MaskTracking{};
  EXPECT_EQ(contour.tracking.frames, nullptr);
  EXPECT_EQ(copy.tracking.frames.get(), frames.get());
}

}  // namespace
}  // namespace mt::project
