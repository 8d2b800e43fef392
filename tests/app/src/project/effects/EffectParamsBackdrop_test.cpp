#include <gtest/gtest.h>

#include <optional>

#include "ExpectedParamRow.h"
#include "project/effects/BackdropCatalog.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

EffectType T(int type) { return static_cast<EffectType>(type); }

const std::vector<ExpectedRow> kHead = {
    {L"Blend Mode", kChoice, 0, 0, 13, 1, L"", kNoFlags, kBlendLabels},
    {L"Opacity", kNumber, 100, 0, 100, 0.4, L"%"},
    {L"Speed", kNumber, 100, 0, 400, 0.4, L"%"},
    {L"Scale", kNumber, 100, 10, 400, 0.4, L"%"},
    {L"Rotation", kNumber, 0, -360, 360, 0.4, L"deg"},
    {L"Offset X", kNumber, 0, -200, 200, 0.4, L"%"},
    {L"Offset Y", kNumber, 0, -200, 200, 0.4, L"%"},
};

const std::vector<ExpectedRow> kTail = {
    {L"Seed", kNumber, 0, 0, 999, 1},
    {L"Detail", kChoice, 0, 0, 3, 1, L"", kNoFlags, {L"Auto", L"Full", L"Half", L"Quarter"}},
    {L"Ramp Source", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Pattern", L"Position"}},
    {L"Gradient", kGradient, 0, 0, 1, 0.01},
};

std::vector<ExpectedRow> Framed(const std::vector<ExpectedRow>& own) {
  std::vector<ExpectedRow> rows = kHead;
  rows.insert(rows.end(), own.begin(), own.end());
  rows.insert(rows.end(), kTail.begin(), kTail.end());
  return rows;
}

// Row counts of every backdrop: head 7 + own rows + tail 4.
TEST(BackdropParams, RowCountsOfEveryBackdrop) {
  struct Range {
    int first, last;
    std::size_t count;
  };
  const Range kRanges[] = {{46, 69, 11}, {72, 77, 17}, {86, 92, 16}, {126, 171, 11}};
  std::size_t covered = 0;
  for (const Range& r : kRanges) {
    for (int t = r.first; t <= r.last; ++t, ++covered) {
      EXPECT_EQ(MakeEffect(T(t), 1).params.size(), r.count) << t;
    }
  }
  EXPECT_EQ(covered, AllBackdrops().size());
}

TEST(BackdropParams, NonBackdropTypesAppendNothing) {
  for (int t : {0, 45, 70, 71, 78, 85, 93, 125, 172, 176, 177, -1}) {
    std::vector<EffectParam> out;
    AppendBackdropParams(T(t), out);
    EXPECT_TRUE(out.empty()) << t;
  }
}

// The head and the tail are identical for every backdrop, whatever it adds between.
TEST(BackdropParams, EveryBackdropHasTheSharedHeadAndTail) {
  for (EffectType type : AllBackdrops()) {
    const std::vector<EffectParam> params = MakeEffect(type, 1).params;
    ASSERT_GE(params.size(), kHead.size() + kTail.size()) << Where(type);
    for (std::size_t i = 0; i < kHead.size(); ++i) {
      ExpectRow(params[i], kHead[i], Where(type) + " head");
    }
    const std::size_t k = params.size() - kTail.size();
    for (std::size_t i = 0; i < kTail.size(); ++i) {
      ExpectRow(params[k + i], kTail[i], Where(type) + " tail");
    }
  }
}

TEST(BackdropParams, OverlayBackdropsFieldByField) {
  ExpectRows(MakeEffect(EffectType::BackdropFieldRecorder, 1).params,
             Framed({
                 {L"Layout", kChoice, 1, 0, 2, 1, L"", kNoFlags,
                  {L"Minimal", L"Standard", L"Detailed"}},
                 {L"Inset", kNumber, 5, 2, 14, 0.2, L"%"},
                 {L"Line Weight", kNumber, 2, 1, 8, 0.2, L"px"},
                 {L"Readout", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Counter", L"Fixed", L"Off"}},
                 // A toggle on the fine step of a plain number, not step 1.
                 {L"Audio Meters", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
                 {L"Meter Activity", kNumber, 48, 0, 100, 0.4, L"%"},
             }),
             "field recorder");
  ExpectRows(MakeEffect(EffectType::BackdropLongRangeScope, 1).params,
             Framed({
                 {L"Reticle", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Open Cross", L"Fine Cross", L"Range Marks"}},
                 {L"Vignette", kNumber, 58, 0, 100, 0.4, L"%"},
                 {L"Line Weight", kNumber, 2, 1, 6, 0.2, L"px"},
                 {L"Sway", kNumber, 9, 0, 100, 0.4, L"%"},
                 {L"Breathing Rate", kNumber, 10, 4, 24, 0.2, L"cpm"},
                 {L"Lens Glint", kNumber, 25, 0, 100, 0.4, L"%"},
             }),
             "long-range scope");
  ExpectRows(MakeEffect(EffectType::BackdropWatchtower, 1).params,
             Framed({
                 {L"Layout", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Clean", L"Monitor", L"Evidence"}},
                 {L"Camera Number", kNumber, 1, 1, 99, 1},
                 {L"Timestamp", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Counter", L"Fixed", L"Off"}},
                 {L"Scan Line", kNumber, 18, 0, 100, 0.4, L"%"},
                 {L"Detection Boxes", kChoice, 1, 0, 2, 1, L"", kNoFlags,
                  {L"Off", L"One", L"Three"}},
                 {L"Interference", kNumber, 6, 0, 100, 0.4, L"%"},
             }),
             "watchtower");
  ExpectRows(MakeEffect(EffectType::BackdropInkNotes, 1).params,
             Framed({
                 {L"Marks", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Review", L"Emphasis", L"Playful"}},
                 {L"Amount", kNumber, 4, 1, 8, 1},
                 {L"Stroke", kNumber, 6, 2, 16, 0.2, L"px"},
                 {L"Roughness", kNumber, 28, 0, 100, 0.4, L"%"},
                 {L"Hold", kNumber, 40, 0, 90, 0.4, L"%"},
                 {L"Motion", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Draw and Erase", L"Draw and Fade", L"Gentle Trace"}},
             }),
             "ink notes");
  ExpectRows(MakeEffect(EffectType::BackdropGildedGarden, 1).params,
             Framed({
                 {L"Ornament", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Olive", L"Fern", L"Laurel"}},
                 {L"Coverage", kChoice, 0, 0, 2, 1, L"", kNoFlags,
                  {L"Two Corners", L"Four Corners", L"Side Vines"}},
                 {L"Density", kNumber, 46, 0, 100, 0.4, L"%"},
                 {L"Line Weight", kNumber, 2.5, 1, 8, 0.2, L"px"},
                 {L"Leaf Motion", kNumber, 12, 0, 100, 0.4, L"%"},
                 {L"Shimmer", kNumber, 24, 0, 100, 0.4, L"%"},
             }),
             "gilded garden");
}

const std::vector<std::wstring> kQuietAreas = {L"Center", L"Left", L"Right", L"Top", L"None"};

TEST(BackdropParams, QuietAreaBackdropsFieldByField) {
  ExpectRows(MakeEffect(EffectType::BackdropLightwell, 1).params,
             Framed({
                 {L"Quiet Area", kChoice, 1, 0, 4, 1, L"", kNoFlags, kQuietAreas},
                 {L"Quiet Size", kNumber, 100, 50, 125, 0.4, L"%"},
                 {L"Beam Width", kNumber, 26, 0, 100, 0.4, L"%"},
                 {L"Spread", kNumber, 48, 0, 100, 0.4, L"%"},
                 {L"Dust", kNumber, 18, 0, 100, 0.4, L"%"},
             }),
             "lightwell");
  ExpectRows(MakeEffect(EffectType::BackdropPaperHills, 1).params,
             Framed({
                 {L"Quiet Area", kChoice, 3, 0, 4, 1, L"", kNoFlags, kQuietAreas},
                 {L"Quiet Size", kNumber, 100, 50, 125, 0.4, L"%"},
                 {L"Layers", kNumber, 4, 2, 5, 1},
                 {L"Cut Roughness", kNumber, 30, 0, 100, 0.4, L"%"},
                 {L"Parallax", kNumber, 35, 0, 100, 0.4, L"%"},
             }),
             "paper hills");
  ExpectRows(MakeEffect(EffectType::BackdropOffsetPrint, 1).params,
             Framed({
                 {L"Quiet Area", kChoice, 1, 0, 4, 1, L"", kNoFlags, kQuietAreas},
                 {L"Quiet Size", kNumber, 100, 50, 125, 0.4, L"%"},
                 {L"Registration", kNumber, 1.5, 0, 2, 0.1, L"px"},
                 {L"Ink Coverage", kNumber, 85, 0, 100, 0.4, L"%"},
                 {L"Paper Tooth", kNumber, 20, 0, 100, 0.4, L"%"},
             }),
             "offset print");
}

// The own rows of the other quiet-area types: names and defaults in order.
TEST(BackdropParams, QuietAreaBackdropsNamesAndDefaults) {
  struct Case {
    EffectType type;
    std::vector<std::pair<const wchar_t*, double>> own;
  };
  const Case kCases[] = {
      {EffectType::BackdropLightwell,
       {{L"Quiet Area", 1}, {L"Quiet Size", 100}, {L"Beam Width", 26}, {L"Spread", 48}, {L"Dust", 18}}},
      {EffectType::BackdropBulletinLayers,
       {{L"Quiet Area", 1}, {L"Quiet Size", 100}, {L"Panels", 3}, {L"Gutter", 25}, {L"Accent Width", 18}}},
      {EffectType::BackdropElasticBlocks,
       {{L"Quiet Area", 0}, {L"Quiet Size", 100}, {L"Blocks", 4}, {L"Stretch", 45}, {L"Hold", 55}}},
      {EffectType::BackdropPaperHills,
       {{L"Quiet Area", 3}, {L"Quiet Size", 100}, {L"Layers", 4}, {L"Cut Roughness", 30}, {L"Parallax", 35}}},
      {EffectType::BackdropOffsetPrint,
       {{L"Quiet Area", 1}, {L"Quiet Size", 100}, {L"Registration", 1.5}, {L"Ink Coverage", 85},
        {L"Paper Tooth", 20}}},
      {EffectType::BackdropSignalLedger,
       {{L"Quiet Area", 1}, {L"Quiet Size", 100}, {L"Columns", 6}, {L"Row Density", 58},
        {L"Persistence", 70}}},
      {EffectType::BackdropMorningLinen,
       {{L"Quiet Area", 0}, {L"Quiet Size", 100}, {L"Weave", 36}, {L"Relief", 22}, {L"Light Spread", 65}}},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParam> params = MakeEffect(c.type, 1).params;
    ASSERT_EQ(params.size(), 7 + c.own.size() + 4) << Where(c.type);
    for (std::size_t i = 0; i < c.own.size(); ++i) {
      const EffectParam& p = params[7 + i];
      EXPECT_EQ(p.name, c.own[i].first) << Where(c.type) << " #" << 7 + i;
      EXPECT_EQ(p.defaultValue, c.own[i].second) << Where(c.type) << " #" << 7 + i;
      EXPECT_EQ(p.value.constant, c.own[i].second) << Where(c.type) << " #" << 7 + i;
    }
    EXPECT_EQ(params[7].choices, kQuietAreas) << Where(c.type);
  }
}

struct Rgb {
  double r, g, b;
};

void ExpectStop(const GradientColorStop& stop, std::uint64_t id, double offset, const Rgb& c,
                const std::string& where) {
  SCOPED_TRACE(where + " colour stop " + std::to_string(id));
  EXPECT_EQ(stop.id, id);
  EXPECT_EQ(stop.offset.constant, offset);
  EXPECT_EQ(stop.red.constant, c.r);
  EXPECT_EQ(stop.green.constant, c.g);
  EXPECT_EQ(stop.blue.constant, c.b);
  EXPECT_EQ(stop.midpoint.constant, 50.0);
  EXPECT_EQ(stop.interpolation, zk::look::GradientStopInterpolation::Linear);
  EXPECT_TRUE(stop.offset.keys.empty() && stop.red.keys.empty() && stop.green.keys.empty() &&
              stop.blue.keys.empty() && stop.midpoint.keys.empty());
}

// First and last rows of each colour table, and a few between.
TEST(BackdropParams, StartingGradientColours) {
  struct Case {
    int type;
    Rgb start;
    std::optional<Rgb> middle;  // at 55, only for backdrops past the first 24
    Rgb end;
  };
  const Case kCases[] = {
      {46, {0.025, 0.055, 0.16}, std::nullopt, {0.12, 0.72, 0.88}},
      {57, {0.04, 0.06, 0.15}, std::nullopt, {0.96, 0.48, 0.16}},
      {69, {0.035, 0.015, 0.08}, std::nullopt, {0.94, 0.34, 0.64}},
      {72, {0.72, 0.76, 0.8}, Rgb{0.96, 0.96, 0.94}, {0.96, 0.16, 0.12}},
      {77, {0.28, 0.38, 0.16}, Rgb{0.82, 0.66, 0.28}, {1, 0.92, 0.7}},
      {86, {0.055, 0.052, 0.058}, Rgb{0.57, 0.29, 0.14}, {0.98, 0.91, 0.72}},
      {92, {0.94, 0.91, 0.84}, Rgb{0.86, 0.82, 0.73}, {0.99, 0.98, 0.94}},
      {126, {0.4, 0.32, 0.55}, Rgb{0.81, 0.66, 0.79}, {1, 0.93, 0.8}},
      {150, {0.06, 0.15, 0.12}, Rgb{0.45, 0.66, 0.39}, {0.96, 0.79, 0.57}},
      {164, {0.025, 0.012, 0.09}, Rgb{0.65, 0.1, 0.82}, {0.43, 1, 0.79}},
      {171, {0.035, 0.012, 0.1}, Rgb{0.74, 0.15, 0.5}, {1, 0.74, 0.27}},
  };
  for (const Case& c : kCases) {
    const Effect e = MakeEffect(T(c.type), 1);
    const EffectParam* p = e.Find(L"Gradient");
    ASSERT_NE(p, nullptr) << c.type;
    const auto& stops = p->gradient.colorStops;
    const std::string where = Where(T(c.type));
    if (!c.middle) {
      ASSERT_EQ(stops.size(), 2u) << where;
      ExpectStop(stops[0], 1, 0, c.start, where);
      ExpectStop(stops[1], 2, 100, c.end, where);
    } else {
      ASSERT_EQ(stops.size(), 3u) << where;
      ExpectStop(stops[0], 1, 0, c.start, where);
      ExpectStop(stops[1], 5, 55, *c.middle, where);
      ExpectStop(stops[2], 2, 100, c.end, where);
    }
  }
}

// Besides the colour stops, every starting gradient is the record's default
// gradient with two opaque opacity stops.
TEST(BackdropParams, EveryStartingGradientHasOpaqueEndsAndDefaultGeometry) {
  for (EffectType type : AllBackdrops()) {
    const Effect e = MakeEffect(type, 1);
    const EffectParam* p = e.Find(L"Gradient");
    ASSERT_NE(p, nullptr) << Where(type);
    Gradient g = p->gradient;
    const bool firstTable = BackdropEffectIndex(type) < 24;
    ASSERT_EQ(g.colorStops.size(), firstTable ? 2u : 3u) << Where(type);
    EXPECT_EQ(g.colorStops.front().id, 1u) << Where(type);
    EXPECT_EQ(g.colorStops.back().id, 2u) << Where(type);
    ASSERT_EQ(g.opacityStops.size(), 2u) << Where(type);
    for (std::size_t i = 0; i < 2; ++i) {
      const GradientOpacityStop& s = g.opacityStops[i];
      EXPECT_EQ(s.id, 3u + i) << Where(type);
      EXPECT_EQ(s.offset.constant, i == 0 ? 0.0 : 100.0) << Where(type);
      EXPECT_EQ(s.alpha.constant, 100.0) << Where(type);
      EXPECT_EQ(s.midpoint.constant, 50.0) << Where(type);
    }
    // Only the stops differ from a fresh gradient.
    g.colorStops.clear();
    g.opacityStops.clear();
    EXPECT_EQ(g, Gradient()) << Where(type);
  }
}

}  // namespace
}  // namespace mt::project
