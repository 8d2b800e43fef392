// Default lists of the everyday video effects: geometry, blur, colour, keys,
// shadow, sharpen, stabilize, border, cutout, follow and aperture.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

using namespace param_rows;

// The "Mix" row every mixing type of this family shares: 0% untreated, 100% full.
ParamRow Mix() { return Number(L"Mix", 100, 0, 100, 0.4).Percent(); }

void AppendTransform(std::vector<EffectParam>& out) {
  out.push_back(Number(L"Position X", 0, -10000, 10000, 1));
  out.push_back(Number(L"Position Y", 0, -10000, 10000, 1));
  out.push_back(Number(L"Scale", 100, 0, 1000, 0.4).Percent());
  out.push_back(Number(L"Rotation", 0, -3600, 3600, 0.4).Angle());
  out.push_back(Number(L"Opacity", 100, 0, 100, 0.4).Percent());
}

void AppendGaussianBlur(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Number(L"Radius", 0, 0, 500, 0.3).Unit(L"px"));
  out.push_back(Number(L"Extend Edges", 1, 0, 1, 0.01).Boolean());
}

void AppendBrightnessContrast(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Number(L"Brightness", 0, -100, 100, 0.3));
  out.push_back(Number(L"Contrast", 0, -100, 100, 0.3));
}

void AppendColorAdjust(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Number(L"Exposure", 0, -5, 5, 0.01));
  out.push_back(Number(L"Contrast", 0, -100, 100, 0.3));
  out.push_back(Number(L"Saturation", 100, 0, 300, 0.4).Percent());
  out.push_back(Number(L"Temperature", 0, -100, 100, 0.3));
  out.push_back(Number(L"Tint", 0, -100, 100, 0.3));
}

void AppendLumaKey(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Choice(L"View", 0, {L"Result", L"Matte"}));
  out.push_back(Number(L"Threshold", 50, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Softness", 10, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Choke", 0, -100, 100, 0.3).Percent());
}

void AppendChromaKey(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Choice(L"View", 0, {L"Result", L"Matte"}));
  out.push_back(Number(L"Hue", 120, 0, 360, 0.5).Angle().Hue());
  out.push_back(Number(L"Tolerance", 25, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Softness", 5, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Choke", 0, -100, 100, 0.3).Percent());
  out.push_back(Number(L"Despill", 0, 0, 100, 0.3).Percent());
}

void AppendDropShadow(std::vector<EffectParam>& out) {
  out.push_back(Number(L"Distance", 10, 0, 500, 0.3).Unit(L"px"));
  out.push_back(Number(L"Direction", 135, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Softness", 8, 0, 200, 0.3).Unit(L"px"));
  out.push_back(Number(L"Opacity", 50, 0, 100, 0.4).Percent());
}

void AppendSharpen(std::vector<EffectParam>& out) {
  out.push_back(Mix());
  out.push_back(Number(L"Amount", 0, 0, 400, 0.4).Percent());
}

void AppendStabilize(std::vector<EffectParam>& out) {
  out.push_back(Number(L"Smoothness", 50, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Zoom", 115, 100, 200, 0.3).Percent());
  out.push_back(Number(L"Strength", 100, 0, 100, 0.4).Percent());
}

void AppendBorder(std::vector<EffectParam>& out) {
  out.push_back(Choice(L"Mode", 0, {L"Over", L"Inset"}));
  out.push_back(Number(L"Thickness", 6, 0, 200, 1).Unit(L"px"));
  out.push_back(Number(L"Corner Radius", 0, 0, 200, 1).Unit(L"px"));
  out.push_back(Number(L"Feather", 1, 0, 20, 0.5).Unit(L"px"));
  out.push_back(Number(L"Offset", 0, -100, 100, 0.5).Percent());
  out.push_back(Number(L"Opacity", 100, 0, 100, 0.4).Percent());
  out.push_back(GradientParam(L"Color", MakeFlatGradient(1, 1, 1)));
  out.push_back(Number(L"Shadow", 1, 0, 1, 0.01).Boolean());
  out.push_back(Number(L"Shadow Distance", 10, 0, 500, 2).Unit(L"px"));
  out.push_back(Number(L"Shadow Angle", 135, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Shadow Blur", 24, 0, 400, 2).Unit(L"px"));
  out.push_back(Number(L"Shadow Spread", 0, -100, 100, 1).Unit(L"px"));
  out.push_back(Number(L"Shadow Opacity", 45, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Shadow Inside", 0, 0, 1, 0.01).Boolean());
}

// "Fill" controls the masks; "View" comes first but controls nothing.
void AppendCutout(std::vector<EffectParam>& out) {
  out.push_back(Choice(L"View", 0, {L"Result", L"Matte", L"Outline"}));
  out.push_back(Number(L"Threshold", 42, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Feather", 8, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Choke", 0, -100, 100, 0.3).Percent());
  out.push_back(Number(L"Invert", 0, 0, 1, 0.01).Boolean());
  out.push_back(Mix());
  out.push_back(Choice(L"Fill", 0, {L"Transparent", L"Color"}).ControlsChoiceMask());
  out.push_back(GradientParam(L"Fill Color", MakeFlatGradient(0, 0, 0)).ShownFor({1}));
}

void AppendFollow(std::vector<EffectParam>& out) {
  out.push_back(Number(L"Zoom", 200, 100, 1000, 0.3).Percent());
  out.push_back(Number(L"Smoothness", 50, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Deadzone", 10, 0, 50, 0.4).Percent());
  out.push_back(Number(L"Offset X", 0, -50, 50, 0.4).Percent());
  out.push_back(Number(L"Offset Y", 0, -50, 50, 0.4).Percent());
  out.push_back(Number(L"Target", 0, 0, 1000000000, 1));
}

void AppendAperture(std::vector<EffectParam>& out) {
  out.push_back(Choice(L"Shape", 0, {L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"})
                    .ControlsChoiceMask());
  out.push_back(Number(L"Aspect", 2.39, 1, 4, 0.004).ShownFor({0, 1}));
  out.push_back(Number(L"Amount", 100, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Softness", 0, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Center", 50, 0, 100, 0.3).Percent().ShownFor({2, 3}));
  out.push_back(Choice(L"Bars", 0, {L"Matte", L"Cut"}));
  out.push_back(GradientParam(L"Bar Color", MakeFlatGradient(0, 0, 0)));
}

}  // namespace

void AppendCoreVideoParams(EffectType type, std::vector<EffectParam>& out) {
  switch (type) {
    case EffectType::Transform: AppendTransform(out); break;
    case EffectType::GaussianBlur: AppendGaussianBlur(out); break;
    case EffectType::BrightnessContrast: AppendBrightnessContrast(out); break;
    case EffectType::ColorBalance: AppendColorAdjust(out); break;
    case EffectType::LumaKey: AppendLumaKey(out); break;
    case EffectType::ChromaKey: AppendChromaKey(out); break;
    case EffectType::DropShadow: AppendDropShadow(out); break;
    case EffectType::Sharpen: AppendSharpen(out); break;
    case EffectType::Stabilize: AppendStabilize(out); break;
    case EffectType::Border: AppendBorder(out); break;
    case EffectType::Cutout: AppendCutout(out); break;
    case EffectType::Follow: AppendFollow(out); break;
    case EffectType::Aperture: AppendAperture(out); break;
    default: break;
  }
}

}  // namespace mt::project
