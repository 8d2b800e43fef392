// Default lists of the overlay effects, which composite a generated layer over
// the picture. Every list opens with the blend pair ("Blend Mode", "Opacity"),
// holds the type's own rows, and closes with the ramp pair ("Ramp Source",
// "Gradient") that colours the layer. Where a type's own selector drives the
// masks it carries controlsChoiceMask, since "Blend Mode" comes first and would
// otherwise be the controlling choice.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

// Entry indices of "Blend Mode" (the BlendMode values).
constexpr int kNormal = 0;
constexpr int kMultiply = 1;
constexpr int kScreen = 2;
constexpr int kOverlay = 3;
constexpr int kSoftLight = 9;

// Entries of "Ramp Source".
constexpr int kRampPosition = 0;
constexpr int kRampPattern = 2;

// The overlays' percentages move in finer steps than the shared default.
constexpr double kStep = 0.3;

// The blend pair, the type's own rows and the ramp pair.
ParamList Overlay(int mode, double opacity, int rampSource, Gradient gradient, ParamList own) {
  ParamList list = {BlendModeChoice(mode), Number(L"Opacity", opacity, 0, 100, 0.4).Percent()};
  list.insert(list.end(), own.begin(), own.end());
  list.push_back(Choice(L"Ramp Source", rampSource, {L"Position", L"Luminance", L"Pattern"}));
  list.push_back(GradientParam(L"Gradient", std::move(gradient)));
  return list;
}

}  // namespace

ParamList FilmGrain() {
  return Overlay(kOverlay, 40, kRampPattern, MakeValueGradient(),
                 {
                     Percent(L"Amount", 35, kStep),
                     Percent(L"Size", 50, kStep),
                     Percent(L"Chroma", 20, kStep),
                     Percent(L"Shadows", 60, kStep),
                     Percent(L"Midtones", 100, kStep),
                     Percent(L"Highlights", 40, kStep),
                     Number(L"Animate", 1, 0, 1, 0.01).Boolean(),
                     Seed(),
                 });
}

ParamList Dither() {
  return Overlay(kOverlay, 30, kRampPattern, MakeValueGradient(),
                 {
                     Choice(L"Pattern", 2, {L"Ordered 2x2", L"Ordered 4x4", L"Ordered 8x8", L"Noise"}),
                     Number(L"Levels", 8, 2, 64, 0.2),
                     Percent(L"Amount", 50, kStep),
                     Number(L"Animate", 0, 0, 1, 0.01).Boolean(),
                 });
}

ParamList Halftone() {
  return Overlay(kMultiply, 60, kRampPosition, MakeFlatGradient(0, 0, 0),
                 {
                     Choice(L"Shape", 0, {L"Circle", L"Oval", L"Square", L"Line"}),
                     Number(L"Cell Size", 8, 2, 200, 0.2).Unit(L"px"),
                     Number(L"Angle", 45, 0, 360, 0.5).Angle(),
                     Number(L"Aspect", 100, 10, 400, 0.4).Percent(),
                     Choice(L"Size Source", 0, {L"Luminance", L"Constant"}),
                     Percent(L"Sharpness", 60, kStep),
                 });
}

ParamList Bokeh() {
  return Overlay(kScreen, 45, kRampPosition, MakeFlatGradient(1, 1, 1),
                 {
                     Percent(L"Density", 30, kStep),
                     Number(L"Size", 40, 1, 100, 0.3).Percent(),
                     Percent(L"Size Variation", 50, kStep),
                     Percent(L"Softness", 45, kStep),
                     Number(L"Aspect", 100, 10, 400, 0.4).Percent(),
                     Number(L"Rotation", 0, 0, 360, 0.5).Angle(),
                     Number(L"Drift Speed", 20, -200, 200, 0.4).Percent(),
                     Number(L"Drift Direction", 90, 0, 360, 0.5).Angle(),
                     Seed(),
                     Choice(L"Shape", 0, {L"Circle", L"Polygon", L"Heart"}).ControlsChoiceMask(),
                     Number(L"Sides", 6, 3, 12, 0.05).ShownFor({1}),
                 });
}

ParamList DustAndScratches() {
  return Overlay(kScreen, 55, kRampPosition, MakeFlatGradient(1, 1, 1),
                 {
                     Percent(L"Specks", 40, kStep),
                     Percent(L"Scratches", 20, kStep),
                     Percent(L"Length", 50, kStep),
                     Percent(L"Thickness", 30, kStep),
                     Percent(L"Flicker", 60, kStep),
                     Seed(),
                 });
}

ParamList LightLeak() {
  return Overlay(kScreen, 60, kRampPosition, MakeFadeGradient(1, 0.45, 0.15),
                 {
                     Choice(L"Shape", 0, {L"Band", L"Edge", L"Glow", L"Rays"}).ControlsChoiceMask(),
                     Number(L"Angle", 20, 0, 360, 0.5).Angle(),
                     Percent(L"Position", 15, kStep).ShownFor({0}),
                     Percent(L"Width", 35, kStep).ShownFor({0, 1}),
                     Percent(L"Softness", 70, kStep),
                     Percent(L"Bloom", 40, kStep),
                     Number(L"Drift Speed", 10, -200, 200, 0.4).Percent(),
                     Number(L"Origin X", 85, -50, 150, 0.3).Percent().ShownFor({2, 3}),
                     Number(L"Origin Y", 15, -50, 150, 0.3).Percent().ShownFor({2, 3}),
                     Percent(L"Spread", 50, kStep).ShownFor({2, 3}),
                     Percent(L"Length", 60, kStep).ShownFor({2, 3}),
                     Percent(L"Ray Density", 40, kStep).ShownFor({3}),
                     Seed().ShownFor({1, 2, 3}),
                     Percent(L"Motion Amount", 0, kStep),
                     Number(L"Motion Period", 16, 2, 120, 0.1),
                     // Stepped like an angle but shown as a plain number.
                     Number(L"Motion Phase", 0, 0, 360, 0.5),
                     Percent(L"Light Breathing", 0, kStep),
                 });
}

ParamList GradientWash() {
  return Overlay(kNormal, 100, kRampPosition, MakeDefaultGradient(), {});
}

ParamList SoftNoise() {
  return Overlay(kSoftLight, 40, kRampPattern, MakeValueGradient(),
                 {
                     Number(L"Octaves", 3, 1, 6, 0.05),
                     Number(L"Scale", 40, 1, 200, 0.4).Percent(),
                     Percent(L"Contrast", 50, kStep),
                     Number(L"Drift Speed", 15, -200, 200, 0.4).Percent(),
                     Seed(),
                 });
}

ParamList PaperTexture() {
  return Overlay(kOverlay, 25, kRampPattern, MakeValueGradient(),
                 {
                     Choice(L"Style", 0, {L"Fine Paper", L"Rough Paper", L"Creased Paper"}).ControlsChoiceMask(),
                     Number(L"Scale", 100, 25, 400, 0.4).Percent(),
                     Percent(L"Relief", 30, kStep),
                     Percent(L"Fiber Amount", 50, kStep),
                     Percent(L"Crease Amount", 40, kStep).ShownFor({2}),
                     Number(L"Light Angle", 135, 0, 360, 0.5).Angle(),
                     Seed(),
                 });
}

ParamList ShadowPattern() {
  return Overlay(kMultiply, 25, kRampPattern, MakeValueGradient(),
                 {
                     Choice(L"Pattern", 0, {L"Window", L"Slats", L"Foliage"}).ControlsChoiceMask(),
                     Percent(L"Softness", 40, kStep),
                     Number(L"Scale", 100, 25, 400, 0.4).Percent(),
                     Number(L"Angle", 25, 0, 360, 0.5).Angle(),
                     Number(L"Position X", 60, -50, 150, 0.3).Percent(),
                     Number(L"Position Y", 40, -50, 150, 0.3).Percent(),
                     Percent(L"Spacing", 50, kStep).ShownFor({0, 1}),
                     Seed().ShownFor({2}),
                     Percent(L"Sway", 0, kStep),
                 });
}

}  // namespace mt::project::effect_params
