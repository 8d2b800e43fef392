#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

struct CreativeCase {
  EffectType type;
  double intensity, scale, speed, chaos, hue;
};

// Every creative type shares one shape; only these five defaults differ.
const CreativeCase kCases[] = {
    {EffectType::CelShade, 100, 40, 0, 20, 210},     {EffectType::InkBleed, 100, 46, 24, 26, 265},
    {EffectType::PaintDrip, 90, 52, 16, 55, 32},     {EffectType::CrtScanlines, 85, 44, 0, 12, 140},
    {EffectType::PixelGrid, 100, 120, 0, 8, 190},    {EffectType::SignalTear, 90, 44, 40, 45, 300},
    {EffectType::NeonEdge, 100, 58, 12, 30, 320},    {EffectType::PlasmaBloom, 95, 72, 30, 45, 275},
    {EffectType::PrismSpin, 95, 66, 26, 40, 20},     {EffectType::ThermalScan, 100, 46, 0, 15, 15},
    {EffectType::HeatShimmer, 90, 52, 34, 24, 45},   {EffectType::XRayPulse, 90, 70, 28, 35, 195},
};

TEST(CreativeParams, EveryTypeHasTheSharedSixRowsWithItsOwnDefaults) {
  for (const CreativeCase& c : kCases) {
    ExpectRows(MakeEffect(c.type, 1).params,
               {
                   {L"Intensity", kNumber, c.intensity, 0, 200, 0.4, L"%"},
                   {L"Scale", kNumber, c.scale, 1, 200, 0.4, L"%"},
                   {L"Speed", kNumber, c.speed, -200, 200, 0.4, L"%"},
                   {L"Chaos", kNumber, c.chaos, 0, 100, 0.3, L"%"},
                   {L"Hue", kNumber, c.hue, 0, 360, 0.5, L"deg", kHue},
                   {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
               },
               std::string(EffectTypeKey(c.type)));
  }
}

TEST(CreativeParams, TypesOutsideTheFamilyAppendNothing) {
  for (EffectType type : {EffectType::Look, EffectType::FilmGrain, EffectType::Transform,
                          static_cast<EffectType>(500)}) {
    std::vector<EffectParam> out;
    AppendCreativeParams(type, out);
    EXPECT_TRUE(out.empty()) << static_cast<int>(type);
  }
}

}  // namespace
}  // namespace mt::project
