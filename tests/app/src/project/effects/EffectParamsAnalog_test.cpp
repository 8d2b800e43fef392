#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(AnalogEffectParams, RowCountsOfEveryType) {
  const struct {
    EffectType type;
    std::size_t count;
  } kCounts[] = {{EffectType::Vhs, 6},       {EffectType::OldFilm, 6},
                 {EffectType::FilmBurn, 6},  {EffectType::NightScope, 6},
                 {EffectType::ToyCamera, 6}, {EffectType::AnalogTv, 16},
                 {EffectType::Receiver, 18}, {EffectType::PictureTube, 9}};
  for (const auto& c : kCounts) {
    EXPECT_EQ(MakeEffect(c.type, 1).params.size(), c.count) << EffectTypeKey(c.type);
  }
}

TEST(AnalogEffectParams, TapeEffectsShareOneShapeWithTheirOwnNames) {
  const struct {
    EffectType type;
    const wchar_t* names[4];
    double defaults[4];
    double speed;
  } kTape[] = {
      {EffectType::Vhs, {L"Amount", L"Tracking", L"Softness", L"Noise"}, {70, 45, 40, 30}, 100},
      {EffectType::OldFilm, {L"Amount", L"Grain", L"Flicker", L"Specks"}, {65, 50, 35, 30}, 80},
      {EffectType::FilmBurn, {L"Amount", L"Scale", L"Drift", L"Heat"}, {70, 50, 40, 55}, 30},
      {EffectType::NightScope, {L"Amount", L"Glow", L"Grain", L"Vignette"}, {80, 50, 40, 70}, 50},
      {EffectType::ToyCamera, {L"Amount", L"Fringe", L"Vignette", L"Punch"}, {75, 50, 65, 45}, 0},
  };
  for (const auto& t : kTape) {
    std::vector<ExpectedRow> rows;
    for (int i = 0; i < 4; ++i)
      rows.push_back({t.names[i], kNumber, t.defaults[i], 0, 100, 0.4, L"%"});
    rows.push_back({L"Speed", kNumber, t.speed, 0, 400, 0.4, L"%"});
    rows.push_back({L"Mix", kNumber, 100, 0, 100, 0.4, L"%"});
    ExpectRows(MakeEffect(t.type, 1).params, rows, std::string(EffectTypeKey(t.type)));
  }
}

TEST(AnalogEffectParams, AnalogTvStartsWithAVisibleLook) {
  std::vector<ExpectedRow> rows = {
      {L"System", kChoice, 0, 0, 2, 1, L"", kControls, {L"NTSC", L"PAL", L"SECAM"}}};
  const struct {
    const wchar_t* name;
    double defaultValue;
  } kPercentRows[] = {{L"Signal", 100},   {L"Snow", 0},          {L"Chroma Bleed", 25},
                      {L"Dot Crawl", 20}, {L"Scanlines", 35},    {L"Interlace", 0},
                      {L"Sync Tear", 0},  {L"Vertical Roll", 0}, {L"Ghosting", 15},
                      {L"Tracking", 0},   {L"Color Drift", 10},  {L"Geometry", 12},
                      {L"Bloom", 20},     {L"Vignette", 25},     {L"Mix", 100}};
  for (const auto& r : kPercentRows) {
    const double minimum = std::wstring(r.name) == L"Vertical Roll" ? -100 : 0;
    rows.push_back({r.name, kNumber, r.defaultValue, minimum, 100, 0.4, L"%"});
  }
  const Effect e = MakeEffect(EffectType::AnalogTv, 1);
  ExpectRows(e.params, rows, "analogTv");
  for (const EffectParam& p : e.params) EXPECT_TRUE(EffectParamApplies(e, p, 0));
}

TEST(AnalogEffectParams, ReceiverStartsAtRestWithItsOwnUnits) {
  ExpectRows(MakeEffect(EffectType::Receiver, 1).params,
             {
                 {L"Signal", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Vertical Hold", kNumber, 0, -100, 100, 0.4, L"%"},
                 {L"Horizontal Hold", kNumber, 0, -100, 100, 0.4, L"%"},
                 {L"Lock Speed", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Black Level", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Ghost", kNumber, 0, -100, 100, 0.4, L"%"},
                 {L"Ghost Delay", kNumber, 2, 0.2, 12, 0.05, L"us"},
                 {L"Hum", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Caption Data", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
                 {L"Head Switch", kNumber, 0, 0, 8, 0.02, L"us"},
                 {L"Jitter", kNumber, 0, 0, 3, 0.01, L"us"},
                 {L"Crinkle", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Head Clog", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Tracking", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Search", kNumber, 1, 1, 9, 0.05, L"x"},
                 {L"Dropouts", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Dropout Fix", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
                 {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
             },
             "receiver");
}

TEST(AnalogEffectParams, PictureTubeStartsAtRest) {
  std::vector<ExpectedRow> rows;
  for (const wchar_t* name :
       {L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"}) {
    rows.push_back({name, kNumber, 0, 0, 100, 0.4, L"%"});
  }
  rows.push_back({L"Mix", kNumber, 100, 0, 100, 0.4, L"%"});
  ExpectRows(MakeEffect(EffectType::PictureTube, 1).params, rows, "pictureTube");
}

}  // namespace
}  // namespace mt::project
