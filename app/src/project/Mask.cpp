#include "project/Mask.h"

namespace mt::project {

MaskContour::MaskContour() {
  x.constant = 0.5;
  y.constant = 0.5;
  width.constant = 1.0;
  height.constant = 1.0;
  opacity.constant = 100.0;
}

Mask::Mask() {
  opacity.constant = 100.0;
  threshold.constant = 0.5;
}

void VisitMaskCurves(Mask& mask, const std::function<void(zk::Curve&)>& visit) {
  visit(mask.feather);
  visit(mask.expand);
  visit(mask.opacity);
  visit(mask.threshold);
  for (auto& [name, curve] : mask.optionCurves) visit(curve);
  for (MaskContour& contour : mask.contours) {
    visit(contour.x);
    visit(contour.y);
    visit(contour.width);
    visit(contour.height);
    visit(contour.rotation);
    visit(contour.brushSize);
    visit(contour.opacity);
    visit(contour.blur);
    for (auto& [name, curve] : contour.optionCurves) visit(curve);
    for (MaskPoint& point : contour.points) {
      visit(point.x);
      visit(point.y);
      visit(point.inX);
      visit(point.inY);
      visit(point.outX);
      visit(point.outY);
    }
  }
}

}  // namespace mt::project
