// The built-in smart transition catalog: order, package values, every
// parameter row's conventions, a few complete packages field by field, and the
// package rules checked by the validation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ExpectedParamRow.h"
#include "project/effects/SmartTransition.h"
#include "project/effects/Transition.h"

namespace mt::project {
namespace {

using namespace testing_rows;

constexpr std::int64_t kTicksPerMillisecond = 254016000;
constexpr std::uint32_t kExtra = kTransitionPackageExtraInputTimes;

std::string Where(const TransitionPackage& package) {
  return "package " + package.id;
}

// ---- Building ---------------------------------------------------------------

// Death-test children re-run the binary with only that test, so they see the
// catalog before anything in this process has built it.
class CatalogInAFreshProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CatalogInAFreshProcess, EmptyIdLeavesTheCatalogUnbuiltAndConcurrentFirstCallersShareOneBuild) {
  EXPECT_EXIT(
      {
        bool ok = !SmartTransitionCatalogBuilt();
        ok = ok && FindSmartTransition("") == nullptr && SmartTransitionParams("").empty();
        ok = ok && !SmartTransitionCatalogBuilt();
        std::vector<const std::vector<TransitionPackage>*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (auto& slot : seen) threads.emplace_back([&slot] { slot = &SmartTransitionCatalog(); });
        for (std::thread& thread : threads) thread.join();
        for (const auto* catalog : seen) ok = ok && catalog == seen.front() && catalog->size() == 74;
        ok = ok && SmartTransitionCatalogBuilt();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CatalogInAFreshProcess, ALookupOrTheValidationBuildsTheCatalog) {
  EXPECT_EXIT(
      {
        bool ok = !SmartTransitionCatalogBuilt() && FindSmartTransition("wipe") != nullptr;
        std::exit(ok && SmartTransitionCatalogBuilt() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        bool ok = !SmartTransitionCatalogBuilt() && ValidateSmartTransitionCatalog(nullptr);
        std::exit(ok && SmartTransitionCatalogBuilt() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Order and package values -------------------------------------------------

struct ExpectedPackage {
  const char* id;
  const wchar_t* name;
  const wchar_t* category;
  std::int64_t milliseconds;  // preferred duration; 0 = none
  double handover;
  std::uint32_t audio;  // 55 or 56
  std::uint32_t flags;
};

const ExpectedPackage kPackages[] = {
    {"dissolve", L"Dissolve", L"Blend", 0, 0.5, 55, 0},
    {"wipe", L"Wipe", L"Wipe", 0, 0.5, 55, 0},
    {"shapeBand", L"Shape Band", L"Wipe", 800, 0.5, 55, 0},
    {"chromaBloom", L"Chroma Bloom", L"Warp", 0, 0.5, 55, 0},
    {"melt", L"Melt", L"Warp", 0, 0.5, 55, 0},
    {"kaleidoscopeFold", L"Kaleidoscope Fold", L"Warp", 0, 0.5, 55, 0},
    {"heatPass", L"Heat Pass", L"Warp", 0, 0.5, 55, 0},
    {"colorBridge", L"Sampled Color Fade", L"Dissolve", 0, 0.5, 55, kExtra},
    {"lumaDissolve", L"Luma Dissolve", L"Dissolve", 0, 0.5, 55, 0},
    {"channelChange", L"Channel Change", L"Analog", 750, 0.45, 56, 0},
    {"crtCollapse", L"CRT Power Cycle", L"Analog", 800, 0.5, 56, 0},
    {"uhfDialSpin", L"UHF Dial Spin", L"Analog", 1000, 0.5, 56, 0},
    {"verticalRoll", L"Vertical Roll", L"Analog", 900, 0.38, 55, 0},
    {"signalDropout", L"Signal Dropout", L"Analog", 800, 0.72, 56, 0},
    {"degaussSwap", L"Degauss", L"Analog", 700, 0.5, 55, 0},
    {"slideCarousel", L"Slide Change", L"Projection", 1100, 0.5, 56, 0},
    {"lensRevolver", L"Lens Revolver", L"Optical", 800, 0.5, 55, 0},
    {"gateFlare", L"Gate Flare", L"Optical", 900, 0.44, 55, 0},
    {"imageCircle", L"Image Circle", L"Optical", 1200, 0.5, 55, 0},
    {"filterSlide", L"Filter Slide", L"Optical", 1000, 0.5, 55, 0},
    {"anamorphicPull", L"Anamorphic Pull", L"Optical", 1100, 0.5, 55, 0},
    {"catchCut", L"Catch Cut", L"Camera", 700, 0.4, 55, kExtra},
    {"dualCanvas", L"Dual Canvas", L"Camera", 900, 0.55, 55, 0},
    {"exposureSlam", L"Exposure Slam", L"Optical", 600, 0.5, 55, 0},
    {"panelSpread", L"Panel Spread", L"Graphic", 1200, 0.65, 56, 0},
    {"freezeBeat", L"Freeze Beat", L"Camera", 500, 0.7, 55, kExtra},
    {"corridorFold", L"Corridor Fold", L"Space", 1000, 0.5, 55, 0},
    {"thresholdShift", L"Threshold Shift", L"Space", 700, 0.5, 55, 0},
    {"bureauStamp", L"Bureau Stamp", L"Graphic", 800, 0.45, 56, 0},
    {"stutterCut", L"Stutter Cut", L"Time", 800, 0.5, 56, 0},
    {"rewindBridge", L"Rewind Bridge", L"Time", 1000, 0.5, 56, kExtra},
    {"facetFracture", L"Facet Fracture", L"Optical", 900, 0.5, 55, 0},
    {"lightBurn", L"Light Reveal", L"Optical", 800, 0.5, 55, 0},
    {"doublePlate", L"Double Plate", L"Optical", 1100, 0.55, 55, 0},
    {"spiralGate", L"Spiral Gate", L"Optical", 1000, 0.5, 55, 0},
    {"strandDraw", L"Strand Draw", L"Graphic", 1000, 0.5, 56, 0},
    {"chapterSmash", L"Chapter Smash", L"Graphic", 700, 0.5, 56, 0},
    {"safeCircle", L"Safe Circle", L"Optical", 900, 0.5, 55, 0},
    {"fogFront", L"Fog Front", L"Optical", 1200, 0.5, 55, 0},
    {"horrorFlash", L"Horror Flash", L"Time", 400, 0.5, 56, kExtra},
    {"timefall", L"Rain Dissolve", L"Optical", 1200, 0.5, 55, 0},
    {"snapshotHold", L"Snapshot Hold", L"Graphic", 1000, 0.6, 56, kExtra},
    {"concreteIris", L"Concrete Iris", L"Space", 1000, 0.5, 55, 0},
    {"timeSkip", L"Time Skip", L"Time", 1200, 0.5, 56, kExtra},
    {"springPush", L"Spring Push", L"Kinetic", 700, 0.5, 55, 0},
    {"glideSweep", L"Glide Sweep", L"Kinetic", 850, 0.5, 55, 0},
    {"scaleRelay", L"Scale Relay", L"Kinetic", 700, 0.5, 55, 0},
    {"scaleRetreat", L"Scale Retreat", L"Kinetic", 850, 0.5, 55, 0},
    {"elasticArc", L"Elastic Arc", L"Kinetic", 850, 0.5, 55, 0},
    {"tiltDissolve", L"Tilt Dissolve", L"Kinetic", 800, 0.5, 55, 0},
    {"stretchFlow", L"Stretch Flow", L"Kinetic", 700, 0.5, 55, 0},
    {"squeezeRelease", L"Squeeze Release", L"Kinetic", 750, 0.5, 55, 0},
    {"rippleDrift", L"Ripple Drift", L"Kinetic", 900, 0.5, 55, 0},
    {"lensDrift", L"Lens Drift", L"Kinetic", 900, 0.5, 55, 0},
    {"cornerLift", L"Corner Lift", L"Kinetic", 800, 0.5, 55, 0},
    {"ribbonFlow", L"Ribbon Flow", L"Kinetic", 850, 0.5, 55, 0},
    {"focusPull", L"Focus Pull", L"Modern", 800, 0.5, 55, 0},
    {"veilSweep", L"Veil Sweep", L"Modern", 850, 0.5, 55, 0},
    {"contourFlow", L"Contour Flow", L"Modern", 950, 0.5, 55, 0},
    {"frameBloom", L"Frame Bloom", L"Modern", 950, 0.5, 55, 0},
    {"prismSweep", L"Prism Sweep", L"Modern", 800, 0.5, 55, 0},
    {"sliceCascade", L"Slice Cascade", L"Modern", 900, 0.5, 55, 0},
    {"glassSlide", L"Glass Slide", L"Photographic", 1200, 0.5, 55, 0},
    {"glassDissolve", L"Glass Overlap", L"Photographic", 1200, 0.5, 55, 0},
    {"silverBurn", L"Silver Burn", L"Photographic", 1200, 0.5, 55, 0},
    {"raySweep", L"Ray Sweep", L"Photographic", 1200, 0.5, 55, 0},
    {"dvSplice", L"DV Splice", L"Archive", 650, 0.5, 55, 0},
    {"tapeHandoff", L"Tape Handoff", L"Archive", 1100, 0.5, 55, 0},
    {"phosphorVeil", L"Phosphor Veil", L"Archive", 1100, 0.5, 55, 0},
    {"archiveGate", L"Archive Gate", L"Archive", 1100, 0.5, 55, 0},
    {"projectorAdvance", L"Projector Advance", L"Archive", 1000, 0.5, 55, 0},
    {"paperBurn", L"Paper Burn", L"Material Burns", 1400, 0.5, 55, 0},
    {"filmBurn", L"Film Burn", L"Material Burns", 1400, 0.5, 55, 0},
    {"plasticBurn", L"Plastic Burn", L"Material Burns", 1400, 0.5, 55, 0},
};

TEST(SmartTransitionCatalogOrder, HoldsEveryPackageInOrderWithItsValues) {
  const std::vector<TransitionPackage>& catalog = SmartTransitionCatalog();
  EXPECT_EQ(&catalog, &SmartTransitionCatalog());
  ASSERT_EQ(catalog.size(), std::size(kPackages));
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const TransitionPackage& actual = catalog[i];
    const ExpectedPackage& expected = kPackages[i];
    SCOPED_TRACE("position " + std::to_string(i + 1) + " " + expected.id);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.category, expected.category);
    EXPECT_FALSE(actual.description.empty());
    EXPECT_EQ(actual.preferredDuration, expected.milliseconds * kTicksPerMillisecond);
    EXPECT_EQ(actual.handover, expected.handover);
    EXPECT_EQ(static_cast<std::uint32_t>(actual.audioTransition), expected.audio);
    EXPECT_EQ(actual.flags, expected.flags);
    EXPECT_EQ(actual.version, 1u);
    EXPECT_EQ(actual.packageClass, TransitionPackageClass::Light);
  }
}

TEST(SmartTransitionCatalogOrder, DurationsAreExactTicks) {
  EXPECT_EQ(FindSmartTransition("shapeBand")->preferredDuration, 203212800000);
  EXPECT_EQ(FindSmartTransition("channelChange")->preferredDuration, 190512000000);
  EXPECT_EQ(FindSmartTransition("dvSplice")->preferredDuration, 165110400000);
  EXPECT_EQ(FindSmartTransition("plasticBurn")->preferredDuration, 355622400000);
}

// ---- Lookups ----------------------------------------------------------------

TEST(SmartTransitionLookup, MatchesIdsExactly) {
  const TransitionPackage* dissolve = FindSmartTransition("dissolve");
  ASSERT_NE(dissolve, nullptr);
  EXPECT_EQ(dissolve, &SmartTransitionCatalog().front());
  EXPECT_EQ(FindSmartTransition("dissolve"), dissolve);
  const TransitionPackage* last = FindSmartTransition("plasticBurn");
  EXPECT_EQ(last, &SmartTransitionCatalog().back());

  for (const char* missing : {"Dissolve", "DISSOLVE", " dissolve", "dissolve ", "dissolv", "dissolvee",
                              "builtinKinetic", "builtinSpatial", "crossDissolve"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(FindSmartTransition(missing), nullptr);
    EXPECT_TRUE(SmartTransitionParams(missing).empty());
  }
  // An id with an embedded zero byte is not the id before it.
  EXPECT_EQ(FindSmartTransition(std::string_view("wipe\0x", 6)), nullptr);
}

TEST(SmartTransitionLookup, ParamsAreACopy) {
  std::vector<EffectParam> params = SmartTransitionParams("dissolve");
  ASSERT_EQ(params.size(), 5u);
  ExpectRow(params[0], {L"Intensity", kNumber, 100, 0, 200, 0.4, L"%"}, "copy");
  params[0].value.constant = 5;
  params[0].WriteDescriptor().name = L"Changed";
  params.pop_back();
  const TransitionPackage* dissolve = FindSmartTransition("dissolve");
  ASSERT_EQ(dissolve->params.size(), 5u);
  EXPECT_EQ(dissolve->params[0].Name(), L"Intensity");
  EXPECT_EQ(dissolve->params[0].value.constant, 100.0);
  EXPECT_EQ(SmartTransitionParams("dissolve"), dissolve->params);
}

// ---- Conventions every row keeps -----------------------------------------------

TEST(SmartTransitionCatalogRows, EveryRowKeepsTheCatalogConventions) {
  // Unit-less numbers outside the camera-to-time run are whole-number counts.
  const std::set<std::wstring> kCounts = {L"Count", L"Segments", L"Static Size", L"Stations", L"Clicks"};
  const auto& catalog = SmartTransitionCatalog();
  std::set<std::string> ids;
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const TransitionPackage& package = catalog[i];
    EXPECT_TRUE(ids.insert(package.id).second) << package.id;
    ASSERT_FALSE(package.params.empty()) << package.id;
    ExpectRow(package.params[0], {L"Intensity", kNumber, 100, 0, 200, 0.4, L"%"}, Where(package));
    // Positions 22 ("catchCut") to 44 ("timeSkip").
    const bool unitless = i >= 21 && i <= 43;
    for (std::size_t p = 1; p < package.params.size(); ++p) {
      const EffectParam& param = package.params[p];
      SCOPED_TRACE(Where(package) + " " + Narrow(param.Name()));
      EXPECT_TRUE(param.value.keys.empty());
      EXPECT_EQ(param.value.constant, param.Descriptor().defaultValue);
      EXPECT_TRUE(param.Descriptor().unit.empty());
      EXPECT_FALSE(param.Descriptor().boolean || param.Descriptor().hue || param.Descriptor().logarithmic);
      if (param.Kind() == EffectParamKind::Choice) {
        EXPECT_FALSE(unitless);
        EXPECT_EQ(param.Descriptor().defaultValue, 0.0);
        EXPECT_EQ(param.Descriptor().minimum, 0.0);
        EXPECT_EQ(param.Descriptor().maximum, static_cast<double>(param.Descriptor().choices.size()) - 1);
        EXPECT_EQ(param.Descriptor().step, 0.05);
        EXPECT_FALSE(param.Descriptor().percent || param.Descriptor().angle);
        continue;
      }
      ASSERT_EQ(param.Kind(), EffectParamKind::Number);
      EXPECT_FALSE(param.Descriptor().percent && param.Descriptor().angle);
      if (unitless) {
        EXPECT_FALSE(param.Descriptor().percent || param.Descriptor().angle);
        EXPECT_EQ(param.Descriptor().step, 0.4);
      } else if (param.Descriptor().percent) {
        EXPECT_EQ(param.Descriptor().step, 0.4);
      } else if (param.Descriptor().angle) {
        EXPECT_EQ(param.Descriptor().step, param.Name() == L"Twist" ? 0.6 : 0.5);
      } else {
        EXPECT_EQ(kCounts.count(param.Name()), 1u);
        EXPECT_TRUE(param.Descriptor().step == 0.05 || param.Descriptor().step == 0.06) << param.Descriptor().step;
      }
      // Only the shape band's rows hide with a choice.
      if (package.id != "shapeBand") {
        EXPECT_EQ(param.Descriptor().appliesToChoiceMask, 0u);
        EXPECT_FALSE(param.Descriptor().controlsChoiceMask);
      }
    }
  }
}

TEST(SmartTransitionCatalogRows, DefaultsSitAtARangeEdgeOnlyWhereListed) {
  // Package id and parameter name of every default that equals a bound, besides
  // every choice (first option) and every 0..360 "Direction" left at 0.
  const std::set<std::pair<std::string, std::wstring>> kAtEdge = {
      {"dissolve", L"Dip"},
      {"wipe", L"Border"},
      {"wipe", L"Angle"},
      {"shapeBand", L"Angle"},
      {"silverBurn", L"Desaturation"},
      {"archiveGate", L"Desaturation"},
      {"filmBurn", L"Desaturation"},
  };
  int edges = 0;
  for (const TransitionPackage& package : SmartTransitionCatalog()) {
    for (const EffectParam& param : package.params) {
      SCOPED_TRACE(Where(package) + " " + Narrow(param.Name()));
      const EffectParamDescriptor& d = param.Descriptor();
      EXPECT_GE(d.defaultValue, d.minimum);
      EXPECT_LE(d.defaultValue, d.maximum);
      const bool atEdge = d.defaultValue == d.minimum || d.defaultValue == d.maximum;
      const bool listed = d.kind == EffectParamKind::Choice ||
                          (d.name == L"Direction" && d.minimum == 0 && d.maximum == 360 && d.defaultValue == 0) ||
                          kAtEdge.count({package.id, d.name}) == 1;
      EXPECT_EQ(atEdge, listed);
      edges += atEdge;
    }
  }
  EXPECT_GT(edges, 0);
}

TEST(SmartTransitionCatalogRows, SharedBlocksMatchAcrossTheirPackages) {
  EXPECT_EQ(FindSmartTransition("glassDissolve")->params, FindSmartTransition("glassSlide")->params);
  // The material surface rows come first, with the family's defaults.
  struct Family {
    std::vector<const char*> ids;
    double softness, texture, glow;
  };
  const Family kFamilies[] = {
      {{"glassSlide", "glassDissolve", "silverBurn", "raySweep"}, 60, 35, 55},
      {{"dvSplice", "tapeHandoff", "phosphorVeil", "archiveGate"}, 60, 30, 25},
      {{"projectorAdvance"}, 65, 25, 20},
      {{"paperBurn", "filmBurn", "plasticBurn"}, 70, 45, 28},
  };
  for (const Family& family : kFamilies) {
    for (const char* id : family.ids) {
      const TransitionPackage* package = FindSmartTransition(id);
      ASSERT_NE(package, nullptr) << id;
      ASSERT_GE(package->params.size(), 7u) << id;
      ExpectRow(package->params[1], {L"Softness", kNumber, family.softness, 0, 100, 0.4, L"%"}, id);
      ExpectRow(package->params[2], {L"Texture", kNumber, family.texture, 0, 100, 0.4, L"%"}, id);
      ExpectRow(package->params[3], {L"Glow", kNumber, family.glow, 0, 100, 0.4, L"%"}, id);
    }
  }
  // Motion packages: "Direction", "Amount", "Elasticity", "Softness".
  for (std::size_t i = 44; i < 62; ++i) {
    const TransitionPackage& package = SmartTransitionCatalog()[i];
    ASSERT_EQ(package.params.size(), 5u) << package.id;
    EXPECT_EQ(package.params[1].Name(), L"Direction");
    ExpectRow(package.params[2], {L"Amount", kNumber, 100, 0, 200, 0.4, L"%"}, package.id);
    EXPECT_EQ(package.params[3].Name(), L"Elasticity");
    EXPECT_EQ(package.params[4].Name(), L"Softness");
  }
}

// ---- Complete packages -----------------------------------------------------------

struct CompletePackage {
  const char* id;
  const wchar_t* description;
  std::vector<ExpectedRow> rows;  // after "Intensity"
};

const ExpectedRow kIntensity = {L"Intensity", kNumber, 100, 0, 200, 0.4, L"%"};

void ExpectComplete(const CompletePackage& expected) {
  const TransitionPackage* package = FindSmartTransition(expected.id);
  ASSERT_NE(package, nullptr) << expected.id;
  EXPECT_EQ(package->description, expected.description) << expected.id;
  ASSERT_EQ(package->params.size(), expected.rows.size() + 1) << expected.id;
  ExpectRow(package->params[0], kIntensity, expected.id);
  for (std::size_t i = 0; i < expected.rows.size(); ++i) {
    ExpectRow(package->params[i + 1], expected.rows[i], expected.id);
  }
}

TEST(SmartTransitionCatalogPackages, CompletePackagesFieldByField) {
  const CompletePackage kComplete[] = {
      {"dissolve",
       L"A linear or eased blend, with an optional color dip. Optical adds a restrained brightness "
       L"lift where the shots overlap.",
       {{L"Curve", kChoice, 0, 0, 2, 0.05, L"", kNoFlags, {L"Linear", L"Film", L"Optical"}},
        {L"Dip", kNumber, 0, 0, 100, 0.4, L"%"},
        {L"Dip Color", kChoice, 0, 0, 1, 0.05, L"", kNoFlags, {L"Black", L"White"}},
        {L"Hold", kNumber, 30, 0, 100, 0.4, L"%"}}},
      {"shapeBand",
       L"Flat color shapes lead a geometric reveal. Shape picks the figure, and the bands are the "
       L"copies stacked ahead of the picture.",
       {{L"Shape", kChoice, 0, 0, 19, 0.05, L"", kControls, {L"Slide",   L"Steps",  L"Blinds",   L"Iris",    L"Pop",
                                                             L"Corner",  L"Dots",   L"Sweep",    L"Diamond", L"Arrow",
                                                             L"Shutter", L"Doors",  L"Pinwheel", L"Clock",   L"Fan",
                                                             L"Swing",   L"Zigzag", L"Wave",     L"Grid",    L"Brush"}},
        {L"Angle",
         kNumber,
         0,
         0,
         360,
         0.5,
         L"deg",
         kNoFlags,
         {},
         {0, 1, 2, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}},
        {L"Count", kNumber, 8, 2, 24, 0.05, L"", kNoFlags, {}, {1, 2, 6, 7, 10, 14, 16, 17, 18, 19}},
        {L"Stagger", kNumber, 70, 0, 100, 0.4, L"%", kNoFlags, {}, {1, 2, 6, 7, 18, 19}},
        {L"Band", kNumber, 50, 0, 100, 0.4, L"%"},
        {L"Softness", kNumber, 2, 0, 100, 0.4, L"%"},
        {L"Palette", kChoice, 0, 0, 3, 0.05, L"", kNoFlags, {L"Signal", L"Ink", L"Glacier", L"Heat"}}}},
      {"kaleidoscopeFold",
       L"The frame folds into a mirrored mandala at the cut and unfolds onto the incoming shot.",
       {{L"Segments", kNumber, 8, 2, 24, 0.05},
        {L"Twist", kNumber, 45, -360, 360, 0.6, L"deg"},
        {L"Center Bias", kNumber, 20, 0, 100, 0.4, L"%"}}},
      {"colorBridge",
       L"Dips through the color the two shots share rather than through black.",
       {{L"Hold", kNumber, 30, 0, 100, 0.4, L"%"}, {L"Saturation", kNumber, 100, 0, 200, 0.4, L"%"}}},
      {"channelChange",
       L"The outgoing shot loses sync, static covers the change, and the incoming one rolls in and "
       L"locks.",
       {{L"Snow", kNumber, 85, 0, 100, 0.4, L"%"},
        {L"Roll", kNumber, 60, 0, 100, 0.4, L"%"},
        {L"Tear", kNumber, 55, 0, 100, 0.4, L"%"},
        {L"Static Size", kNumber, 3, 1, 12, 0.05},
        {L"Scanlines", kNumber, 55, 0, 100, 0.4, L"%"},
        {L"Curvature", kNumber, 35, 0, 100, 0.4, L"%"},
        {L"Color Bleed", kNumber, 35, 0, 100, 0.4, L"%"}}},
      {"uhfDialSpin",
       L"Stations flash past as the dial turns, each badly tuned, and the last click lands on the "
       L"next shot.",
       {{L"Stations", kNumber, 5, 1, 12, 0.06},
        {L"Ghosting", kNumber, 60, 0, 100, 0.4, L"%"},
        {L"Snow", kNumber, 70, 0, 100, 0.4, L"%"},
        {L"Mistune", kNumber, 65, 0, 100, 0.4, L"%"}}},
      {"signalDropout",
       L"Colour drains, the picture breaks into holding blocks, snow covers the gap, and the next "
       L"shot locks in hard.",
       {{L"Decay", kNumber, 70, 0, 100, 0.4, L"%"},
        {L"Blocking", kNumber, 60, 0, 100, 0.4, L"%"},
        {L"Snow", kNumber, 85, 0, 100, 0.4, L"%"},
        {L"Snap", kNumber, 85, 0, 100, 0.4, L"%"}}},
      {"gateFlare",
       L"Light gets past the magazine's trap and floods the frame from one edge. The cut is inside "
       L"the flood, where the picture is already gone.",
       {{L"Bloom", kNumber, 60, 0, 100, 0.4, L"%"},
        {L"Warmth", kNumber, 45, 0, 100, 0.4, L"%"},
        {L"Entry", kNumber, 155, 0, 360, 0.5, L"deg"},
        {L"Weave", kNumber, 35, 0, 100, 0.4, L"%"},
        {L"Grain", kNumber, 50, 0, 100, 0.4, L"%"}}},
      {"catchCut",
       L"A tightening camera hands its framing to the incoming shot through a short exposure smear.",
       {{L"Tighten", kNumber, 12, 0, 40, 0.4}, {L"Smear", kNumber, 45, 0, 100, 0.4}}},
      {"stutterCut",
       L"Local fragments hold and warp before the next shot locks into place.",
       {{L"Fracture", kNumber, 55, 0, 100, 0.4}, {L"Steps", kNumber, 16, 4, 30, 0.4}}},
      {"timeSkip",
       L"Discrete outgoing exposures step forward into a short montage handover.",
       {{L"Steps", kNumber, 6, 3, 12, 0.4}}},
      {"scaleRetreat",
       L"The outgoing shot eases back while the next shot opens from a tighter crop.",
       {{L"Direction", kNumber, 180, 0, 360, 0.5, L"deg"},
        {L"Amount", kNumber, 100, 0, 200, 0.4, L"%"},
        {L"Elasticity", kNumber, 55, 0, 100, 0.4, L"%"},
        {L"Softness", kNumber, 70, 0, 100, 0.4, L"%"}}},
      {"raySweep",
       L"A moving fan of warm light rays carries the cut across the picture.",
       {{L"Softness", kNumber, 60, 0, 100, 0.4, L"%"},
        {L"Texture", kNumber, 35, 0, 100, 0.4, L"%"},
        {L"Glow", kNumber, 55, 0, 100, 0.4, L"%"},
        {L"Ray Spread", kNumber, 100, 25, 250, 0.4, L"%"},
        {L"Ray Length", kNumber, 100, 10, 300, 0.4, L"%"},
        {L"Ray Angle", kNumber, 0, -180, 180, 0.5, L"deg"}}},
      {"projectorAdvance",
       L"A film gate advances through a soft shutter shadow, with fine dust, weave, and warm edge "
       L"light.",
       {{L"Softness", kNumber, 65, 0, 100, 0.4, L"%"},
        {L"Texture", kNumber, 25, 0, 100, 0.4, L"%"},
        {L"Glow", kNumber, 20, 0, 100, 0.4, L"%"},
        {L"Film Advance", kNumber, 100, 0, 250, 0.4, L"%"},
        {L"Shutter", kNumber, 100, 0, 200, 0.4, L"%"},
        {L"Gate Weave", kNumber, 100, 0, 200, 0.4, L"%"}}},
      {"filmBurn",
       L"A film emulsion edge opens through muted warm exposure bloom and sparse embers.",
       {{L"Softness", kNumber, 70, 0, 100, 0.4, L"%"},
        {L"Texture", kNumber, 45, 0, 100, 0.4, L"%"},
        {L"Glow", kNumber, 28, 0, 100, 0.4, L"%"},
        {L"Embers", kNumber, 18, 0, 100, 0.4, L"%"},
        {L"Direction", kNumber, 0, 0, 360, 0.5, L"deg"},
        {L"Edge Detail", kNumber, 100, 10, 250, 0.4, L"%"},
        {L"Desaturation", kNumber, 100, 0, 100, 0.4, L"%"}}},
  };
  for (const CompletePackage& package : kComplete) ExpectComplete(package);
}

TEST(SmartTransitionCatalogPackages, ShapeDecidesWhichShapeBandRowsShow) {
  std::vector<EffectParam> params = SmartTransitionParams("shapeBand");
  ASSERT_EQ(params.size(), 8u);
  EXPECT_EQ(params[2].Descriptor().appliesToChoiceMask, 0x0BFEA7u);  // "Angle"
  EXPECT_EQ(params[3].Descriptor().appliesToChoiceMask, 0x0F44C6u);  // "Count"
  EXPECT_EQ(params[4].Descriptor().appliesToChoiceMask, 0x0C00C6u);  // "Stagger"
  ASSERT_EQ(ControllingChoice(params), &params[1]);

  struct Case {
    double shape;
    const char* label;
    bool angle, count, stagger;
  };
  const Case kCases[] = {
      {0, "Slide", true, false, false},   {1, "Steps", true, true, true},  {3, "Iris", false, false, false},
      {10, "Shutter", true, true, false}, {18, "Grid", false, true, true}, {19, "Brush", true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    params[1].value.constant = c.shape;
    EXPECT_EQ(EffectParamApplies(params, params[2], 0), c.angle);
    EXPECT_EQ(EffectParamApplies(params, params[3], 0), c.count);
    EXPECT_EQ(EffectParamApplies(params, params[4], 0), c.stagger);
    for (std::size_t always : {0u, 1u, 5u, 6u, 7u}) {
      EXPECT_TRUE(EffectParamApplies(params, params[always], 0)) << Narrow(params[always].Name());
    }
  }
}

TEST(SmartTransitionCatalogPackages, PlacingTakesThePackageLengthAndNames) {
  const Transition shapeBand = MakeSmartTransition("shapeBand", 12, 5000);
  EXPECT_EQ(shapeBand.type, TransitionType::smartTransition);
  EXPECT_EQ(shapeBand.duration, 203212800000);
  EXPECT_EQ(shapeBand.packageVersion, 1u);
  EXPECT_EQ(shapeBand.packageSeed, MakeSmartTransitionSeed("shapeBand", 12, 5000));
  EXPECT_EQ(shapeBand.params, FindSmartTransition("shapeBand")->params);
  EXPECT_EQ(TransitionDisplayName(shapeBand), L"Shape Band");
  EXPECT_EQ(TransitionDisplayCategory(shapeBand), L"Wipe");

  // No preferred duration: the placed transition has none either.
  const Transition bridge = MakeSmartTransition("colorBridge", 3, 0);
  EXPECT_EQ(bridge.duration, 0);
  EXPECT_EQ(TransitionDisplayName(bridge), L"Sampled Color Fade");
  EXPECT_EQ(TransitionDisplayCategory(bridge), L"Dissolve");
  EXPECT_DOUBLE_EQ(bridge.Evaluate(L"Saturation", 0), 100.0);
}

// ---- Validation ---------------------------------------------------------------------

TEST(SmartTransitionValidation, TheCatalogPasses) {
  std::string error = "previous";
  EXPECT_TRUE(ValidateSmartTransitionCatalog(&error));
  EXPECT_EQ(error, "previous");
  EXPECT_TRUE(ValidateSmartTransitionCatalog(nullptr));
  EXPECT_TRUE(ValidateSmartTransitionPackages({}, &error));
  EXPECT_EQ(error, "previous");
}

// A package that passes every rule, for the cases to break.
TransitionPackage GoodPackage(const char* id = "sample") {
  TransitionPackage package;
  package.id = id;
  package.name = L"Sample";
  package.category = L"Blend";
  package.description = L"A sample package.";
  EffectParam intensity;
  intensity.WriteDescriptor().name = L"Intensity";
  intensity.WriteDescriptor().minimum = 0;
  intensity.WriteDescriptor().maximum = 200;
  intensity.WriteDescriptor().defaultValue = 100;
  package.params.push_back(intensity);
  EffectParam amount;
  amount.WriteDescriptor().name = L"Amount";
  amount.WriteDescriptor().minimum = 0;
  amount.WriteDescriptor().maximum = 100;
  amount.WriteDescriptor().defaultValue = 100;  // a default on a bound passes
  package.params.push_back(amount);
  return package;
}

using Breaker = void (*)(TransitionPackage&);

struct ValidationCase {
  const char* guards;
  Breaker breakIt;
  const char* message;  // null: the package passes
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const ValidationCase kValidationCases[] = {
    {"the package as made", [](TransitionPackage&) {}, nullptr},
    {"no id", [](TransitionPackage& p) { p.id.clear(); }, "A Smart Transition package has no id."},
    {"no name", [](TransitionPackage& p) { p.name.clear(); },
     "Package sample is missing a name, category, or description."},
    {"no category", [](TransitionPackage& p) { p.category.clear(); },
     "Package sample is missing a name, category, or description."},
    {"no description", [](TransitionPackage& p) { p.description.clear(); },
     "Package sample is missing a name, category, or description."},
    {"texts are checked before the version",
     [](TransitionPackage& p) {
       p.version = 0;
       p.name.clear();
     },
     "Package sample is missing a name, category, or description."},
    {"version 0", [](TransitionPackage& p) { p.version = 0; }, "Package sample has version 0."},
    {"no parameters", [](TransitionPackage& p) { p.params.clear(); },
     "Package sample does not carry Intensity as its first parameter."},
    {"intensity in lower case", [](TransitionPackage& p) { p.params[0].WriteDescriptor().name = L"intensity"; },
     "Package sample does not carry Intensity as its first parameter."},
    {"intensity second", [](TransitionPackage& p) { std::swap(p.params[0], p.params[1]); },
     "Package sample does not carry Intensity as its first parameter."},
    {"handover 0", [](TransitionPackage& p) { p.handover = 0; }, "Package sample has a handover outside its own span."},
    {"handover 1", [](TransitionPackage& p) { p.handover = 1; }, "Package sample has a handover outside its own span."},
    {"handover not a number", [](TransitionPackage& p) { p.handover = kNaN; },
     "Package sample has a handover outside its own span."},
    {"handover 0.38", [](TransitionPackage& p) { p.handover = 0.38; }, nullptr},
    {"handover 0.72", [](TransitionPackage& p) { p.handover = 0.72; }, nullptr},
    {"negative duration", [](TransitionPackage& p) { p.preferredDuration = -1; },
     "Package sample has a negative preferred duration."},
    {"linear fade pairing", [](TransitionPackage& p) { p.audioTransition = TransitionType::constantGain; }, nullptr},
    {"video pairing", [](TransitionPackage& p) { p.audioTransition = TransitionType::crossDissolve; },
     "Package sample pairs with something that is not an audio transition."},
    {"smart pairing", [](TransitionPackage& p) { p.audioTransition = TransitionType::smartTransition; },
     "Package sample pairs with something that is not an audio transition."},
    {"depth while medium",
     [](TransitionPackage& p) {
       p.flags = kTransitionPackageDepth;
       p.packageClass = TransitionPackageClass::Medium;
     },
     "Package sample declares geometry, depth, or a shadow but is not classed Heavy."},
    {"geometry while light", [](TransitionPackage& p) { p.flags = kTransitionPackageGeometry; },
     "Package sample declares geometry, depth, or a shadow but is not classed Heavy."},
    {"shadow while light is a class fault first", [](TransitionPackage& p) { p.flags = kTransitionPackageShadow; },
     "Package sample declares geometry, depth, or a shadow but is not classed Heavy."},
    {"shadow without depth while heavy",
     [](TransitionPackage& p) {
       p.flags = kTransitionPackageShadow;
       p.packageClass = TransitionPackageClass::Heavy;
     },
     "Package sample declares a shadow without depth."},
    {"shadow with depth while heavy",
     [](TransitionPackage& p) {
       p.flags = kTransitionPackageShadow | kTransitionPackageDepth;
       p.packageClass = TransitionPackageClass::Heavy;
     },
     nullptr},
    {"generator while medium",
     [](TransitionPackage& p) {
       p.flags = 32;
       p.packageClass = TransitionPackageClass::Medium;
     },
     nullptr},
    {"generator while light", [](TransitionPackage& p) { p.flags = 64; },
     "Package sample declares a generator but is classed Light."},
    {"generator and geometry while light", [](TransitionPackage& p) { p.flags = 16 | kTransitionPackageGeometry; },
     "Package sample declares geometry, depth, or a shadow but is not classed Heavy."},
    {"light rig, extra times and unused bits take part in no rule",
     [](TransitionPackage& p) { p.flags = kTransitionPackageLightRig | kTransitionPackageExtraInputTimes | 256u; },
     nullptr},
    {"unnamed parameter", [](TransitionPackage& p) { p.params[1].WriteDescriptor().name.clear(); },
     "Package sample has a parameter with no name."},
    {"a later Intensity", [](TransitionPackage& p) { p.params[1].WriteDescriptor().name = L"Intensity"; },
     "Package sample repeats a parameter name."},
    {"default above the maximum", [](TransitionPackage& p) { p.params[1].WriteDescriptor().defaultValue = 100.5; },
     "Package sample has a parameter default outside its range."},
    {"default below the minimum", [](TransitionPackage& p) { p.params[0].WriteDescriptor().defaultValue = -0.1; },
     "Package sample has a parameter default outside its range."},
    {"default not a number", [](TransitionPackage& p) { p.params[1].WriteDescriptor().defaultValue = kNaN; }, nullptr},
    {"name checks run per parameter before the next",
     [](TransitionPackage& p) {
       p.params[1].WriteDescriptor().defaultValue = 500;
       EffectParam unnamed;
       p.params.push_back(unnamed);
     },
     "Package sample has a parameter default outside its range."},
};

TEST(SmartTransitionValidation, EachBrokenRuleGivesItsMessage) {
  for (const ValidationCase& c : kValidationCases) {
    SCOPED_TRACE(c.guards);
    TransitionPackage package = GoodPackage();
    c.breakIt(package);
    std::string error = "untouched";
    const bool passed = ValidateSmartTransitionPackages({GoodPackage("first"), package}, &error);
    EXPECT_EQ(passed, c.message == nullptr);
    EXPECT_EQ(error, c.message != nullptr ? c.message : "untouched");
    EXPECT_EQ(ValidateSmartTransitionPackages({package}, nullptr), passed);
  }
}

TEST(SmartTransitionValidation, IdsAreUniqueAcrossTheListAndNamesWithinAPackage) {
  std::string error;
  // A repeated id is reported even when that package lacks a name as well.
  TransitionPackage second = GoodPackage("dissolve");
  second.name.clear();
  EXPECT_FALSE(ValidateSmartTransitionPackages({GoodPackage("dissolve"), second}, &error));
  EXPECT_EQ(error, "Two Smart Transition packages share the id dissolve.");
  // Parameter names may repeat across packages.
  error = "untouched";
  EXPECT_TRUE(ValidateSmartTransitionPackages({GoodPackage("a"), GoodPackage("b")}, &error));
  EXPECT_EQ(error, "untouched");
  // The first broken package is the one reported.
  TransitionPackage versionless = GoodPackage("b");
  versionless.version = 0;
  TransitionPackage nameless = GoodPackage("c");
  nameless.name.clear();
  EXPECT_FALSE(ValidateSmartTransitionPackages({GoodPackage("a"), versionless, nameless}, &error));
  EXPECT_EQ(error, "Package b has version 0.");
  // The catalog with one of its own ids repeated fails at that id.
  std::vector<TransitionPackage> doubled = SmartTransitionCatalog();
  doubled.push_back(SmartTransitionCatalog()[10]);
  EXPECT_FALSE(ValidateSmartTransitionPackages(doubled, &error));
  EXPECT_EQ(error, "Two Smart Transition packages share the id crtCollapse.");
}

}  // namespace
}  // namespace mt::project
