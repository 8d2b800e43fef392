// Default lists of the everyday video effects: geometry, blur, colour, keys,
// shadow, sharpen, stabilize, border, cutout, follow and aperture.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList Transform() {
  return {
      Number(L"Position X", 0, -10000, 10000, 1),     Number(L"Position Y", 0, -10000, 10000, 1),
      Number(L"Scale", 100, 0, 1000, 0.4).Percent(),  Number(L"Rotation", 0, -3600, 3600, 0.4).Angle(),
      Number(L"Opacity", 100, 0, 100, 0.4).Percent(),
  };
}

ParamList GaussianBlur() {
  return {
      Mix(),
      Number(L"Radius", 0, 0, 500, 0.3).Unit(L"px"),
      Number(L"Extend Edges", 1, 0, 1, 0.01).Boolean(),
  };
}

ParamList BrightnessContrast() {
  return {
      Mix(),
      Number(L"Brightness", 0, -100, 100, 0.3),
      Number(L"Contrast", 0, -100, 100, 0.3),
  };
}

ParamList ColorAdjust() {
  return {
      Mix(),
      Number(L"Exposure", 0, -5, 5, 0.01),
      Number(L"Contrast", 0, -100, 100, 0.3),
      Number(L"Saturation", 100, 0, 300, 0.4).Percent(),
      Number(L"Temperature", 0, -100, 100, 0.3),
      Number(L"Tint", 0, -100, 100, 0.3),
  };
}

ParamList LumaKey() {
  return {
      Mix(),
      Choice(L"View", 0, {L"Result", L"Matte"}),
      Number(L"Threshold", 50, 0, 100, 0.3).Percent(),
      Number(L"Softness", 10, 0, 100, 0.3).Percent(),
      Number(L"Choke", 0, -100, 100, 0.3).Percent(),
  };
}

ParamList ChromaKey() {
  return {
      Mix(),
      Choice(L"View", 0, {L"Result", L"Matte"}),
      Number(L"Hue", 120, 0, 360, 0.5).Angle().Hue(),
      Number(L"Tolerance", 25, 0, 100, 0.3).Percent(),
      Number(L"Softness", 5, 0, 100, 0.3).Percent(),
      Number(L"Choke", 0, -100, 100, 0.3).Percent(),
      Number(L"Despill", 0, 0, 100, 0.3).Percent(),
  };
}

ParamList DropShadow() {
  return {
      Number(L"Distance", 10, 0, 500, 0.3).Unit(L"px"),
      Number(L"Direction", 135, 0, 360, 0.5).Angle(),
      Number(L"Softness", 8, 0, 200, 0.3).Unit(L"px"),
      Number(L"Opacity", 50, 0, 100, 0.4).Percent(),
  };
}

ParamList Sharpen() {
  return {
      Mix(),
      Number(L"Amount", 0, 0, 400, 0.4).Percent(),
  };
}

ParamList Stabilize() {
  return {
      Number(L"Smoothness", 50, 0, 100, 0.4).Percent(),
      Number(L"Zoom", 115, 100, 200, 0.3).Percent(),
      Number(L"Strength", 100, 0, 100, 0.4).Percent(),
  };
}

ParamList Border() {
  return {
      Choice(L"Mode", 0, {L"Over", L"Inset"}),
      Number(L"Thickness", 6, 0, 200, 1).Unit(L"px"),
      Number(L"Corner Radius", 0, 0, 200, 1).Unit(L"px"),
      Number(L"Feather", 1, 0, 20, 0.5).Unit(L"px"),
      Number(L"Offset", 0, -100, 100, 0.5).Percent(),
      Number(L"Opacity", 100, 0, 100, 0.4).Percent(),
      GradientParam(L"Color", MakeFlatGradient(1, 1, 1)),
      Number(L"Shadow", 1, 0, 1, 0.01).Boolean(),
      Number(L"Shadow Distance", 10, 0, 500, 2).Unit(L"px"),
      Number(L"Shadow Angle", 135, 0, 360, 0.5).Angle(),
      Number(L"Shadow Blur", 24, 0, 400, 2).Unit(L"px"),
      Number(L"Shadow Spread", 0, -100, 100, 1).Unit(L"px"),
      Number(L"Shadow Opacity", 45, 0, 100, 0.4).Percent(),
      Number(L"Shadow Inside", 0, 0, 1, 0.01).Boolean(),
  };
}

// "Fill" controls the masks; "View" comes first but controls nothing.
ParamList Cutout() {
  return {
      Choice(L"View", 0, {L"Result", L"Matte", L"Outline"}),
      Number(L"Threshold", 42, 0, 100, 0.3).Percent(),
      Number(L"Feather", 8, 0, 100, 0.3).Percent(),
      Number(L"Choke", 0, -100, 100, 0.3).Percent(),
      Number(L"Invert", 0, 0, 1, 0.01).Boolean(),
      Mix(),
      Choice(L"Fill", 0, {L"Transparent", L"Color"}).ControlsChoiceMask(),
      GradientParam(L"Fill Color", MakeFlatGradient(0, 0, 0)).ShownFor({1}),
  };
}

ParamList Follow() {
  return {
      Number(L"Zoom", 200, 100, 1000, 0.3).Percent(), Number(L"Smoothness", 50, 0, 100, 0.4).Percent(),
      Number(L"Deadzone", 10, 0, 50, 0.4).Percent(),  Number(L"Offset X", 0, -50, 50, 0.4).Percent(),
      Number(L"Offset Y", 0, -50, 50, 0.4).Percent(), Number(L"Target", 0, 0, 1000000000, 1),
  };
}

ParamList Aperture() {
  return {
      Choice(L"Shape", 0, {L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"}).ControlsChoiceMask(),
      Number(L"Aspect", 2.39, 1, 4, 0.004).ShownFor({0, 1}),
      Number(L"Amount", 100, 0, 100, 0.4).Percent(),
      Number(L"Softness", 0, 0, 100, 0.3).Percent(),
      Number(L"Center", 50, 0, 100, 0.3).Percent().ShownFor({2, 3}),
      Choice(L"Bars", 0, {L"Matte", L"Cut"}),
      GradientParam(L"Bar Color", MakeFlatGradient(0, 0, 0)),
  };
}

}  // namespace mt::project::effect_params
