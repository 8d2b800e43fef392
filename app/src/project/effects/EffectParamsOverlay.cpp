// Default lists of the overlay effects, which composite a generated layer over
// the picture. Every list opens with the blend pair ("Blend Mode", "Opacity"),
// holds the type's own rows, and closes with the ramp pair ("Ramp Source",
// "Gradient") that colours the layer. Where a type's own selector drives the
// masks it carries controlsChoiceMask, since "Blend Mode" comes first and would
// otherwise be the controlling choice.
#include <string>

#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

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

void AddBlendParams(std::vector<EffectParam>& out, int mode, double opacity) {
  out.push_back(Choice(L"Blend Mode", mode, BlendModeOptions()));
  out.push_back(Number(L"Opacity", opacity, 0, 100, 0.4).Percent());
}

void AddRampParams(std::vector<EffectParam>& out, int source, Gradient gradient) {
  out.push_back(Choice(L"Ramp Source", source, {L"Position", L"Luminance", L"Pattern"}));
  out.push_back(GradientParam(L"Gradient", std::move(gradient)));
}

ParamRow Percent(const wchar_t* name, double defaultValue) {
  return Number(name, defaultValue, 0, 100, 0.3).Percent();
}

ParamRow Seed() { return Number(L"Seed", 0, 0, 999, 1); }

void AppendFilmGrain(std::vector<EffectParam>& out) {
  AddBlendParams(out, kOverlay, 40);
  out.push_back(Percent(L"Amount", 35));
  out.push_back(Percent(L"Size", 50));
  out.push_back(Percent(L"Chroma", 20));
  out.push_back(Percent(L"Shadows", 60));
  out.push_back(Percent(L"Midtones", 100));
  out.push_back(Percent(L"Highlights", 40));
  out.push_back(Number(L"Animate", 1, 0, 1, 0.01).Boolean());
  out.push_back(Seed());
  AddRampParams(out, kRampPattern, MakeValueGradient());
}

void AppendDither(std::vector<EffectParam>& out) {
  AddBlendParams(out, kOverlay, 30);
  out.push_back(Choice(L"Pattern", 2, {L"Ordered 2x2", L"Ordered 4x4", L"Ordered 8x8", L"Noise"}));
  out.push_back(Number(L"Levels", 8, 2, 64, 0.2));
  out.push_back(Percent(L"Amount", 50));
  out.push_back(Number(L"Animate", 0, 0, 1, 0.01).Boolean());
  AddRampParams(out, kRampPattern, MakeValueGradient());
}

void AppendHalftone(std::vector<EffectParam>& out) {
  AddBlendParams(out, kMultiply, 60);
  out.push_back(Choice(L"Shape", 0, {L"Circle", L"Oval", L"Square", L"Line"}));
  out.push_back(Number(L"Cell Size", 8, 2, 200, 0.2).Unit(L"px"));
  out.push_back(Number(L"Angle", 45, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Aspect", 100, 10, 400, 0.4).Percent());
  out.push_back(Choice(L"Size Source", 0, {L"Luminance", L"Constant"}));
  out.push_back(Percent(L"Sharpness", 60));
  AddRampParams(out, kRampPosition, MakeFlatGradient(0, 0, 0));
}

void AppendBokeh(std::vector<EffectParam>& out) {
  AddBlendParams(out, kScreen, 45);
  out.push_back(Percent(L"Density", 30));
  out.push_back(Number(L"Size", 40, 1, 100, 0.3).Percent());
  out.push_back(Percent(L"Size Variation", 50));
  out.push_back(Percent(L"Softness", 45));
  out.push_back(Number(L"Aspect", 100, 10, 400, 0.4).Percent());
  out.push_back(Number(L"Rotation", 0, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Drift Speed", 20, -200, 200, 0.4).Percent());
  out.push_back(Number(L"Drift Direction", 90, 0, 360, 0.5).Angle());
  out.push_back(Seed());
  out.push_back(Choice(L"Shape", 0, {L"Circle", L"Polygon", L"Heart"}).ControlsChoiceMask());
  out.push_back(Number(L"Sides", 6, 3, 12, 0.05).ShownFor({1}));
  AddRampParams(out, kRampPosition, MakeFlatGradient(1, 1, 1));
}

void AppendDustAndScratches(std::vector<EffectParam>& out) {
  AddBlendParams(out, kScreen, 55);
  out.push_back(Percent(L"Specks", 40));
  out.push_back(Percent(L"Scratches", 20));
  out.push_back(Percent(L"Length", 50));
  out.push_back(Percent(L"Thickness", 30));
  out.push_back(Percent(L"Flicker", 60));
  out.push_back(Seed());
  AddRampParams(out, kRampPosition, MakeFlatGradient(1, 1, 1));
}

void AppendLightLeak(std::vector<EffectParam>& out) {
  AddBlendParams(out, kScreen, 60);
  out.push_back(Choice(L"Shape", 0, {L"Band", L"Edge", L"Glow", L"Rays"}).ControlsChoiceMask());
  out.push_back(Number(L"Angle", 20, 0, 360, 0.5).Angle());
  out.push_back(Percent(L"Position", 15).ShownFor({0}));
  out.push_back(Percent(L"Width", 35).ShownFor({0, 1}));
  out.push_back(Percent(L"Softness", 70));
  out.push_back(Percent(L"Bloom", 40));
  out.push_back(Number(L"Drift Speed", 10, -200, 200, 0.4).Percent());
  out.push_back(Number(L"Origin X", 85, -50, 150, 0.3).Percent().ShownFor({2, 3}));
  out.push_back(Number(L"Origin Y", 15, -50, 150, 0.3).Percent().ShownFor({2, 3}));
  out.push_back(Percent(L"Spread", 50).ShownFor({2, 3}));
  out.push_back(Percent(L"Length", 60).ShownFor({2, 3}));
  out.push_back(Percent(L"Ray Density", 40).ShownFor({3}));
  out.push_back(Seed().ShownFor({1, 2, 3}));
  out.push_back(Percent(L"Motion Amount", 0));
  out.push_back(Number(L"Motion Period", 16, 2, 120, 0.1));
  // Stepped like an angle but shown as a plain number.
  out.push_back(Number(L"Motion Phase", 0, 0, 360, 0.5));
  out.push_back(Percent(L"Light Breathing", 0));
  AddRampParams(out, kRampPosition, MakeFadeGradient(1, 0.45, 0.15));
}

void AppendGradientWash(std::vector<EffectParam>& out) {
  AddBlendParams(out, kNormal, 100);
  AddRampParams(out, kRampPosition, MakeDefaultGradient());
}

void AppendSoftNoise(std::vector<EffectParam>& out) {
  AddBlendParams(out, kSoftLight, 40);
  out.push_back(Number(L"Octaves", 3, 1, 6, 0.05));
  out.push_back(Number(L"Scale", 40, 1, 200, 0.4).Percent());
  out.push_back(Percent(L"Contrast", 50));
  out.push_back(Number(L"Drift Speed", 15, -200, 200, 0.4).Percent());
  out.push_back(Seed());
  AddRampParams(out, kRampPattern, MakeValueGradient());
}

void AppendPaperTexture(std::vector<EffectParam>& out) {
  AddBlendParams(out, kOverlay, 25);
  out.push_back(
      Choice(L"Style", 0, {L"Fine Paper", L"Rough Paper", L"Creased Paper"}).ControlsChoiceMask());
  out.push_back(Number(L"Scale", 100, 25, 400, 0.4).Percent());
  out.push_back(Percent(L"Relief", 30));
  out.push_back(Percent(L"Fiber Amount", 50));
  out.push_back(Percent(L"Crease Amount", 40).ShownFor({2}));
  out.push_back(Number(L"Light Angle", 135, 0, 360, 0.5).Angle());
  out.push_back(Seed());
  AddRampParams(out, kRampPattern, MakeValueGradient());
}

void AppendShadowPattern(std::vector<EffectParam>& out) {
  AddBlendParams(out, kMultiply, 25);
  out.push_back(Choice(L"Pattern", 0, {L"Window", L"Slats", L"Foliage"}).ControlsChoiceMask());
  out.push_back(Percent(L"Softness", 40));
  out.push_back(Number(L"Scale", 100, 25, 400, 0.4).Percent());
  out.push_back(Number(L"Angle", 25, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Position X", 60, -50, 150, 0.3).Percent());
  out.push_back(Number(L"Position Y", 40, -50, 150, 0.3).Percent());
  out.push_back(Percent(L"Spacing", 50).ShownFor({0, 1}));
  out.push_back(Seed().ShownFor({2}));
  out.push_back(Percent(L"Sway", 0));
  AddRampParams(out, kRampPattern, MakeValueGradient());
}

}  // namespace

std::vector<EffectParam> MakeOverlayParams(EffectType type) {
  std::vector<EffectParam> out;
  switch (type) {
    case EffectType::FilmGrain: AppendFilmGrain(out); break;
    case EffectType::Dither: AppendDither(out); break;
    case EffectType::Halftone: AppendHalftone(out); break;
    case EffectType::Bokeh: AppendBokeh(out); break;
    case EffectType::DustAndScratches: AppendDustAndScratches(out); break;
    case EffectType::LightLeak: AppendLightLeak(out); break;
    case EffectType::GradientWash: AppendGradientWash(out); break;
    case EffectType::SoftNoise: AppendSoftNoise(out); break;
    case EffectType::PaperTexture: AppendPaperTexture(out); break;
    case EffectType::ShadowPattern: AppendShadowPattern(out); break;
    default: break;
  }
  return out;
}

}  // namespace mt::project
