#include "project/effects/EffectCatalog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "project/effects/BackdropCatalog.h"

namespace mt::project {
namespace {

EffectType T(std::int32_t t) {
  return static_cast<EffectType>(t);
}

TEST(EffectName, TableAndFamilyNames) {
  EXPECT_EQ(EffectName(T(64)), L"Kaleidoscope");
  EXPECT_EQ(EffectName(T(117)), L"Kaleidoscope");
  EXPECT_NE(EffectTypeKey(T(64)), EffectTypeKey(T(117)));
  EXPECT_EQ(EffectName(T(3)), L"Color Adjust");
  EXPECT_EQ(EffectName(T(80)), L"Swirl Lens");
  EXPECT_EQ(EffectName(T(171)), L"Checker Odyssey");
  EXPECT_EQ(EffectName(T(93)), L"Bloom");
  EXPECT_EQ(EffectName(T(122)), L"Color Isolation");
  EXPECT_EQ(EffectName(T(177)), L"Effect");
  EXPECT_EQ(EffectName(T(-1)), L"Effect");
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) EXPECT_FALSE(EffectName(T(t)).empty()) << t;
}

TEST(EffectCategory, EveryTypeFallsInOneOfTheSeventeen) {
  struct Case {
    std::int32_t type;
    const wchar_t* category;
  };
  const Case cases[] = {
      {0, L"Geometry"},  {177, L"Geometry"}, {1, L"Detail"},       {78, L"Detail"}, {172, L"Color"},
      {70, L"Keying"},   {12, L"Time"},      {175, L"Analog"},     {13, L"Analog"}, {30, L"Stylize"},
      {85, L"Overlay"},  {125, L"Generate"}, {39, L"Generate"},    {42, L"Levels"}, {44, L"Filters"},
      {45, L"Dynamics"}, {92, L"Backdrop"},  {71, L"Restoration"}, {176, L"Lens"},  {83, L"Lens"},
      {174, L"Post FX"}, {110, L"Post FX"},  {123, L"Framing"},
  };
  for (const Case& c : cases) EXPECT_EQ(EffectCategory(T(c.type)), c.category) << c.type;
  const auto& all = EffectCategories();
  ASSERT_EQ(all.size(), 17u);
  const std::set<std::wstring_view> known(all.begin(), all.end());
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) EXPECT_TRUE(known.count(EffectCategory(T(t)))) << t;
}

TEST(EffectCategory, OnlyBackdropAndStylizeStartCollapsed) {
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Backdrop"));
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Stylize"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"backdrop"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"Post FX"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L""));
}

TEST(EffectUsageHint, PostFxRowsAndSingleTypes) {
  EXPECT_EQ(EffectUsageHint(T(1)), L"");
  EXPECT_EQ(EffectUsageHint(T(93)), L"Highlights spread light into a soft halo.");
  EXPECT_TRUE(EffectUsageHint(T(125)).starts_with(L"Draws a Transcript track"));
  EXPECT_TRUE(EffectUsageHint(T(176)).ends_with(L"until it is turned up."));
  EXPECT_EQ(EffectUsageHint(T(500)), L"");
  EXPECT_TRUE(EffectAnimatesOverTime(EffectType::HeatDistortion));
  EXPECT_TRUE(EffectAnimatesOverTime(EffectType::DigitalGlitch));
  EXPECT_FALSE(EffectAnimatesOverTime(EffectType::Kaleidoscope));
  EXPECT_FALSE(EffectAnimatesOverTime(static_cast<EffectType>(500)));
}

TEST(EffectCatalog, ListsEveryOfferedTypeOnceInBrowserOrder) {
  const auto& catalog = EffectCatalog();
  EXPECT_EQ(&catalog, &EffectCatalog());
  ASSERT_EQ(catalog.size(), 93u);
  const std::set<EffectType> unique(catalog.begin(), catalog.end());
  EXPECT_EQ(unique.size(), 93u);
  // Everything but the Particle System and the backdrops is offered.
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const bool offered = t != 39 && !IsBackdropEffect(T(t));
    EXPECT_EQ(unique.count(T(t)) == 1, offered) << t;
  }
  EXPECT_EQ(catalog.front(), T(0));
  EXPECT_EQ(catalog[4], T(172));
  EXPECT_EQ(catalog[41], T(100));  // 42nd: Zoom Blur
  EXPECT_EQ(catalog[42], T(174));  // 43rd: Chromatic Zoom
  EXPECT_EQ(catalog.back(), T(71));
  EXPECT_EQ(catalog[catalog.size() - 5], T(42));
}

TEST(BackdropCatalog, ListsAndIndices) {
  const auto& all = AllBackdrops();
  ASSERT_EQ(all.size(), 83u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(BackdropEffectIndex(all[i]), static_cast<std::int32_t>(i));
    EXPECT_TRUE(IsBackdropEffect(all[i]));
  }
  std::int32_t backdropTypes = 0;
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) backdropTypes += IsBackdropEffect(T(t));
  EXPECT_EQ(backdropTypes, 83);

  const auto& catalog = BackdropCatalog();
  EXPECT_EQ(&catalog, &BackdropCatalog());
  ASSERT_EQ(catalog.size(), 72u);
  const std::vector<std::int32_t> head = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                                          60, 61, 62, 64, 65, 66, 67, 68, 69, 73, 75, 77, 126};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(catalog[i], T(head[i])) << i;
  EXPECT_EQ(catalog.back(), T(171));

  EXPECT_EQ(BackdropEffectIndex(T(70)), -1);
  EXPECT_EQ(BackdropEffectIndex(T(85)), -1);
  EXPECT_EQ(BackdropEffectIndex(T(126)), 37);
  EXPECT_EQ(BackdropEffectIndex(T(92)), 36);
}

TEST(BackdropCatalog, FactsPerBackdrop) {
  EXPECT_EQ(BackdropFamily(T(0)), L"Backdrops");
  EXPECT_EQ(BackdropFamily(T(164)), L"Pixel Demos");
  EXPECT_EQ(BackdropFamily(T(72)), L"Overlay Graphics");
  EXPECT_EQ(BackdropFamily(T(89)), L"Cartoon");
  EXPECT_FALSE(BackdropIsPlaceable(T(63)));
  EXPECT_FALSE(BackdropIsPlaceable(T(0)));
  EXPECT_TRUE(BackdropIsPlaceable(T(73)));
  EXPECT_EQ(BackdropLoopSeconds(T(46)), 0.0);
  EXPECT_EQ(BackdropLoopSeconds(T(92)), 32.0);
  EXPECT_EQ(BackdropTier(T(87)), 1);
  EXPECT_EQ(BackdropTier(T(89)), 0);
  EXPECT_EQ(BackdropTier(T(140)), 1);
  EXPECT_EQ(BackdropTier(T(40)), -1);
  EXPECT_TRUE(IsBackdropOverlay(T(77)));
  EXPECT_FALSE(IsBackdropOverlay(T(78)));
  EXPECT_EQ(BackdropHoldReason(T(46)), L"");
  for (int32_t t = 86; t <= 92; ++t) {
    const std::wstring_view reason = BackdropHoldReason(T(t));
    EXPECT_TRUE(reason.starts_with(L"This backdrop is not available yet.")) << t;
    // Words for users: no internal file or planning step is named.
    EXPECT_EQ(reason.find(L".md"), std::wstring_view::npos) << t;
  }
  EXPECT_TRUE(BackdropHoldReason(T(76)).starts_with(L"Withdrawn from the gallery"));
  EXPECT_EQ(BackdropHoldReason(T(1)), BackdropHoldReason(T(63)));
  EXPECT_EQ(BackdropDescription(T(171)),
            L"A scrolling checker floor meets a striped sunset on a low-resolution horizon.");
  EXPECT_EQ(BackdropDescription(T(1)), L"");
  for (EffectType t : AllBackdrops()) {
    EXPECT_FALSE(BackdropDescription(t).empty());
    EXPECT_EQ(BackdropIsPlaceable(t), BackdropHoldReason(t).empty());
  }
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// Every type with its stored key, display name and browser category. Keys are what
// project files hold, so a slip here silently changes what old projects read as.
TEST(EffectTypeTable, KeysNamesAndCategoriesOfEveryType) {
  struct Row {
    std::int32_t type;
    const char* key;
    const wchar_t* name;
    const wchar_t* category;
  };
  const Row rows[] = {
      {0, "transform", L"Transform", L"Geometry"},
      {1, "gaussianBlur", L"Gaussian Blur", L"Detail"},
      {2, "brightnessContrast", L"Brightness Contrast", L"Color"},
      {3, "colorBalance", L"Color Adjust", L"Color"},
      {4, "lumaKey", L"Luma Key", L"Keying"},
      {5, "chromaKey", L"Chroma Key", L"Keying"},
      {6, "dropShadow", L"Drop Shadow", L"Detail"},
      {7, "sharpen", L"Sharpen", L"Detail"},
      {8, "stabilize", L"Stabilize", L"Detail"},
      {9, "slowShutter", L"Slow Shutter", L"Time"},
      {10, "stepRate", L"Step Rate", L"Time"},
      {11, "frameHold", L"Frame Hold", L"Time"},
      {12, "timecode", L"Timecode", L"Time"},
      {13, "vhs", L"VHS", L"Analog"},
      {14, "oldFilm", L"Old Film", L"Analog"},
      {15, "filmBurn", L"Film Burn", L"Analog"},
      {16, "nightScope", L"Night Scope", L"Analog"},
      {17, "toyCamera", L"Toy Camera", L"Analog"},
      {18, "look", L"Look", L"Color"},
      {19, "celShade", L"Cel Shade", L"Stylize"},
      {20, "inkBleed", L"Ink Bleed", L"Stylize"},
      {21, "paintDrip", L"Paint Drip", L"Stylize"},
      {22, "crtScanlines", L"CRT Scanlines", L"Stylize"},
      {23, "pixelGrid", L"Pixel Grid", L"Stylize"},
      {24, "signalTear", L"Signal Tear", L"Stylize"},
      {25, "neonEdge", L"Neon Edge", L"Stylize"},
      {26, "plasmaBloom", L"Plasma Bloom", L"Stylize"},
      {27, "prismSpin", L"Prism Spin", L"Stylize"},
      {28, "thermalScan", L"Thermal Scan", L"Stylize"},
      {29, "heatShimmer", L"Heat Shimmer", L"Stylize"},
      {30, "xRayPulse", L"X-Ray Pulse", L"Stylize"},
      {31, "filmGrain", L"Film Grain", L"Overlay"},
      {32, "dither", L"Dither", L"Overlay"},
      {33, "halftone", L"Halftone", L"Overlay"},
      {34, "bokeh", L"Bokeh", L"Overlay"},
      {35, "dustAndScratches", L"Dust and Scratches", L"Overlay"},
      {36, "lightLeak", L"Light Leak", L"Overlay"},
      {37, "gradientWash", L"Gradient Wash", L"Overlay"},
      {38, "softNoise", L"Soft Noise", L"Overlay"},
      {39, "particleSystem", L"Particle System", L"Generate"},
      {40, "musicVisualization", L"Music Visualization", L"Generate"},
      {41, "border", L"Border", L"Detail"},
      {42, "gain", L"Gain", L"Levels"},
      {43, "highPass", L"High Pass", L"Filters"},
      {44, "lowPass", L"Low Pass", L"Filters"},
      {45, "compressor", L"Compressor", L"Dynamics"},
      {46, "backdrop_drift", L"Drift", L"Backdrop"},
      {47, "backdrop_warp", L"Warp", L"Backdrop"},
      {48, "backdrop_liquid", L"Liquid", L"Backdrop"},
      {49, "backdrop_aurora", L"Aurora", L"Backdrop"},
      {50, "backdrop_caustics", L"Caustics", L"Backdrop"},
      {51, "backdrop_nebula", L"Nebula", L"Backdrop"},
      {52, "backdrop_smoke", L"Smoke", L"Backdrop"},
      {53, "backdrop_ripples", L"Ripples", L"Backdrop"},
      {54, "backdrop_grid_horizon", L"Grid Horizon", L"Backdrop"},
      {55, "backdrop_starfield", L"Starfield", L"Backdrop"},
      {56, "backdrop_tunnel", L"Tunnel", L"Backdrop"},
      {57, "backdrop_bars", L"Bars", L"Backdrop"},
      {58, "backdrop_rotozoom", L"Rotozoom", L"Backdrop"},
      {59, "backdrop_twister", L"Twister", L"Backdrop"},
      {60, "backdrop_truchet", L"Truchet", L"Backdrop"},
      {61, "backdrop_halftone_wave", L"Halftone Wave", L"Backdrop"},
      {62, "backdrop_metaballs", L"Metaballs", L"Backdrop"},
      {63, "backdrop_escape", L"Escape", L"Backdrop"},
      {64, "backdrop_kaleidoscope", L"Kaleidoscope", L"Backdrop"},
      {65, "backdrop_voronoi", L"Voronoi", L"Backdrop"},
      {66, "backdrop_flow", L"Flow", L"Backdrop"},
      {67, "backdrop_volume", L"Volume", L"Backdrop"},
      {68, "backdrop_corridor", L"Corridor", L"Backdrop"},
      {69, "backdrop_refract", L"Refract", L"Backdrop"},
      {70, "cutout", L"Cutout", L"Keying"},
      {71, "denoise", L"Denoise", L"Restoration"},
      {72, "backdrop_field_recorder", L"Field Recorder", L"Backdrop"},
      {73, "backdrop_long_range_scope", L"Long-Range Scope", L"Backdrop"},
      {74, "backdrop_watchtower", L"Watchtower", L"Backdrop"},
      {75, "backdrop_neon_circuit", L"Neon Circuit", L"Backdrop"},
      {76, "backdrop_ink_notes", L"Ink Notes", L"Backdrop"},
      {77, "backdrop_gilded_garden", L"Gilded Garden", L"Backdrop"},
      {78, "follow", L"Follow", L"Detail"},
      {79, "lensAnamorphic", L"Anamorphic", L"Lens"},
      {80, "lensSwirl", L"Swirl Lens", L"Lens"},
      {81, "lensMist", L"Mist Filter", L"Lens"},
      {82, "lensOldGlass", L"Old Glass", L"Lens"},
      {83, "lensTiltShift", L"Tilt Shift", L"Lens"},
      {84, "paperTexture", L"Paper Texture", L"Overlay"},
      {85, "shadowPattern", L"Shadow Pattern", L"Overlay"},
      {86, "backdrop_lightwell", L"Lightwell", L"Backdrop"},
      {87, "backdrop_bulletin_layers", L"Bulletin Layers", L"Backdrop"},
      {88, "backdrop_elastic_blocks", L"Elastic Blocks", L"Backdrop"},
      {89, "backdrop_paper_hills", L"Paper Hills", L"Backdrop"},
      {90, "backdrop_offset_print", L"Offset Print", L"Backdrop"},
      {91, "backdrop_signal_ledger", L"Signal Ledger", L"Backdrop"},
      {92, "backdrop_morning_linen", L"Morning Linen", L"Backdrop"},
      {93, "bloom", L"Bloom", L"Post FX"},
      {94, "posterize", L"Posterize", L"Post FX"},
      {95, "vignette", L"Vignette", L"Post FX"},
      {96, "chromaticAberration", L"Chromatic Aberration", L"Post FX"},
      {97, "lensDistortion", L"Lens Distortion", L"Post FX"},
      {98, "directionalBlur", L"Directional Blur", L"Post FX"},
      {99, "radialBlur", L"Radial Blur", L"Post FX"},
      {100, "zoomBlur", L"Zoom Blur", L"Post FX"},
      {101, "pixelate", L"Pixelate", L"Post FX"},
      {102, "edgeDetect", L"Edge Detect", L"Post FX"},
      {103, "emboss", L"Emboss", L"Post FX"},
      {104, "toneMap", L"Tone Map", L"Post FX"},
      {105, "lensFlare", L"Lens Flare", L"Post FX"},
      {106, "lightShafts", L"Light Shafts", L"Post FX"},
      {107, "lensDirt", L"Lens Dirt", L"Post FX"},
      {108, "bleachBypass", L"Bleach Bypass", L"Post FX"},
      {109, "duotone", L"Duotone", L"Post FX"},
      {110, "colorThreshold", L"Color Threshold", L"Post FX"},
      {111, "colorInvert", L"Color Invert", L"Post FX"},
      {112, "solarize", L"Solarize", L"Post FX"},
      {113, "channelSplit", L"Channel Split", L"Post FX"},
      {114, "heatDistortion", L"Heat Distortion", L"Post FX"},
      {115, "screenShake", L"Screen Shake", L"Post FX"},
      {116, "digitalGlitch", L"Digital Glitch", L"Post FX"},
      {117, "kaleidoscope", L"Kaleidoscope", L"Post FX"},
      {118, "edgeSmoothing", L"Edge Smoothing", L"Post FX"},
      {119, "deband", L"Deband", L"Post FX"},
      {120, "letterbox", L"Letterbox", L"Post FX"},
      {121, "crossProcess", L"Cross Process", L"Post FX"},
      {122, "colorIsolation", L"Color Isolation", L"Post FX"},
      {123, "aperture", L"Aperture", L"Framing"},
      {124, "analogTv", L"Analog TV", L"Analog"},
      {125, "captions", L"Captions", L"Generate"},
      {126, "backdrop_pastel_terraces", L"Pastel Terraces", L"Backdrop"},
      {127, "backdrop_cloud_cushions", L"Cloud Cushions", L"Backdrop"},
      {128, "backdrop_candy_melt", L"Candy Melt", L"Backdrop"},
      {129, "backdrop_comic_swell", L"Comic Swell", L"Backdrop"},
      {130, "backdrop_midnight_facets", L"Midnight Facets", L"Backdrop"},
      {131, "backdrop_nocturne_rings", L"Nocturne Rings", L"Backdrop"},
      {132, "backdrop_velvet_hearts", L"Velvet Hearts", L"Backdrop"},
      {133, "backdrop_porcelain_hearts", L"Porcelain Hearts", L"Backdrop"},
      {134, "backdrop_midnight_hearts", L"Midnight Hearts", L"Backdrop"},
      {135, "backdrop_rosewater", L"Rosewater", L"Backdrop"},
      {136, "backdrop_scarlet_paper", L"Scarlet Paper", L"Backdrop"},
      {137, "backdrop_love_letters", L"Love Letters", L"Backdrop"},
      {138, "backdrop_ink_hearts", L"Ink Hearts", L"Backdrop"},
      {139, "backdrop_blush_stickers", L"Blush Stickers", L"Backdrop"},
      {140, "backdrop_chromatic_orchard", L"Chromatic Orchard", L"Backdrop"},
      {141, "backdrop_watching_garden", L"Watching Garden", L"Backdrop"},
      {142, "backdrop_melted_checkers", L"Melted Checkers", L"Backdrop"},
      {143, "backdrop_lunar_ink", L"Lunar Ink", L"Backdrop"},
      {144, "backdrop_marshmallow_parade", L"Marshmallow Parade", L"Backdrop"},
      {145, "backdrop_sleepy_planets", L"Sleepy Planets", L"Backdrop"},
      {146, "backdrop_jellybean_jumble", L"Jellybean Jumble", L"Backdrop"},
      {147, "backdrop_wobbly_windows", L"Wobbly Windows", L"Backdrop"},
      {148, "backdrop_noodle_dance", L"Noodle Dance", L"Backdrop"},
      {149, "backdrop_bubble_tea", L"Bubble Tea", L"Backdrop"},
      {150, "backdrop_mushroom_village", L"Mushroom Village", L"Backdrop"},
      {151, "backdrop_sock_hop", L"Sock Hop", L"Backdrop"},
      {152, "backdrop_gummy_gears", L"Gummy Gears", L"Backdrop"},
      {153, "backdrop_googly_pebbles", L"Googly Pebbles", L"Backdrop"},
      {154, "backdrop_cozy_quilt", L"Cozy Quilt", L"Backdrop"},
      {155, "backdrop_toasty_tiles", L"Toasty Tiles", L"Backdrop"},
      {156, "backdrop_squiggle_safari", L"Squiggle Safari", L"Backdrop"},
      {157, "backdrop_daisy_disco", L"Daisy Disco", L"Backdrop"},
      {158, "backdrop_pudding_peaks", L"Pudding Peaks", L"Backdrop"},
      {159, "backdrop_paper_kites", L"Paper Kites", L"Backdrop"},
      {160, "backdrop_sweater_weather", L"Sweater Weather", L"Backdrop"},
      {161, "backdrop_rubber_rainbows", L"Rubber Rainbows", L"Backdrop"},
      {162, "backdrop_lava_lounge", L"Lava Lounge", L"Backdrop"},
      {163, "backdrop_moonlit_mobiles", L"Moonlit Mobiles", L"Backdrop"},
      {164, "backdrop_pixel_plasma", L"Pixel Plasma", L"Backdrop"},
      {165, "backdrop_copper_cascade", L"Copper Cascade", L"Backdrop"},
      {166, "backdrop_bitplane_tunnel", L"Bitplane Tunnel", L"Backdrop"},
      {167, "backdrop_diskette_rotozoom", L"Diskette Rotozoom", L"Backdrop"},
      {168, "backdrop_raster_ribbons", L"Raster Ribbons", L"Backdrop"},
      {169, "backdrop_dot_matrix_flight", L"Dot Matrix Flight", L"Backdrop"},
      {170, "backdrop_interlace_rings", L"Interlace Rings", L"Backdrop"},
      {171, "backdrop_checker_odyssey", L"Checker Odyssey", L"Backdrop"},
      {172, "analogFinish", L"Analog Finish", L"Color"},
      {173, "receiver", L"Receiver", L"Analog"},
      {174, "chromaticZoom", L"Chromatic Zoom", L"Post FX"},
      {175, "pictureTube", L"Picture Tube", L"Analog"},
      {176, "swirlBokeh", L"Swirl Bokeh", L"Lens"},
  };
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kEffectTypeCount));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    ASSERT_EQ(r.type, static_cast<std::int32_t>(i));
    const EffectType type = T(r.type);
    EXPECT_EQ(EffectTypeKey(type), r.key) << r.type;
    EXPECT_EQ(std::wstring(EffectName(type)), std::wstring(r.name)) << r.type;
    EXPECT_EQ(std::wstring(EffectCategory(type)), std::wstring(r.category)) << r.type;
    EffectType back = T(-1);
    ASSERT_TRUE(EffectTypeFromKey(r.key, back)) << r.key;
    EXPECT_EQ(back, type) << r.key;
  }
}

// Every backdrop in list order with its gallery facts.
TEST(BackdropTable, IndexTierFamilyPlacementLoopAndDescriptionOfEveryBackdrop) {
  struct Row {
    std::int32_t type;
    std::int32_t index;
    std::int32_t tier;
    const wchar_t* family;
    bool placeable;
    double loopSeconds;
    const wchar_t* description;
  };
  const Row rows[] = {
      {46, 0, 0, L"Soft", true, 0, L"Slow fields of color travel gently across the frame."},
      {47, 1, 0, L"Soft", true, 0, L"Layered color folds into a soft marbled flow."},
      {48, 2, 0, L"Soft", true, 0, L"Broad pools of color float and merge."},
      {49, 3, 0, L"Soft", true, 0, L"Curtains of light rise and bend across the frame."},
      {50, 4, 0, L"Soft", true, 0, L"Moving light lattices cross like reflections on water."},
      {51, 5, 0, L"Soft", true, 0, L"Clouds of color gather into a deep, quiet field."},
      {52, 6, 0, L"Soft", true, 0, L"Soft plumes shear and curl as they travel."},
      {53, 7, 0, L"Soft", true, 0, L"Overlapping circular waves spread and interfere."},
      {54, 8, 1, L"Graphic", true, 0, L"A perspective grid travels toward a distant horizon."},
      {55, 9, 1, L"Graphic", true, 0, L"Points of light stream forward through space."},
      {56, 10, 1, L"Graphic", true, 0, L"A patterned bore turns and advances around the viewer."},
      {57, 11, 1, L"Graphic", true, 0, L"Bright horizontal bands sweep across the frame."},
      {58, 12, 1, L"Graphic", true, 0, L"A repeating pattern rotates and zooms continuously."},
      {59, 13, 1, L"Graphic", true, 0, L"A ribboned column twists from side to side."},
      {60, 14, 1, L"Graphic", true, 0, L"Interlocking curved tiles shift into new paths."},
      {61, 15, 1, L"Graphic", true, 0, L"A field of dots rises and falls in travelling waves."},
      {62, 16, 2, L"Deep", true, 0, L"Rounded fields gather, touch, and pull apart."},
      {63, 17, 2, L"Deep", false, 0, L"A detailed orbit pattern changes along a closed path."},
      {64, 18, 2, L"Deep", true, 0, L"Folded color repeats into rotating radial symmetry."},
      {65, 19, 2, L"Deep", true, 0, L"Moving cells grow, meet, and separate."},
      {66, 20, 2, L"Deep", true, 0, L"Fine streams of color follow a curling field."},
      {67, 21, 2, L"Deep", true, 0, L"Translucent color layers build depth as they move."},
      {68, 22, 2, L"Deep", true, 0, L"Repeating walls move steadily into the distance."},
      {69, 23, 2, L"Deep", true, 0, L"Glass-like ribbons bend and offset the color beneath them."},
      {72, 24, 3, L"Overlay Graphics", false, 0,
       L"A clean recording frame adds corner guides, a status light, and active audio meters."},
      {73, 25, 3, L"Overlay Graphics", true, 0, L"A restrained optical reticle breathes and drifts over the shot."},
      {74, 26, 3, L"Overlay Graphics", false, 0,
       L"A surveillance monitor adds camera data, scan lines, and detection boxes."},
      {75, 27, 3, L"Overlay Graphics", true, 0, L"Luminous circuit paths race around the edge of the frame."},
      {76, 28, 3, L"Overlay Graphics", false, 0, L"Hand-drawn review marks sketch themselves around the action."},
      {77, 29, 3, L"Overlay Graphics", true, 0, L"Fine botanical ornaments grow and shimmer at the frame edges."},
      {86, 30, 0, L"Cinema", false, 20, L"A narrow shaft of warm light opens into a dark room."},
      {87, 31, 1, L"News", false, 12, L"Flat panels and fine rules frame a clear headline area."},
      {88, 32, 1, L"Music", false, 4, L"Rounded color blocks stretch and settle around the frame."},
      {89, 33, 0, L"Cartoon", false, 16, L"Irregular cut-paper silhouettes overlap beneath an open sky."},
      {90, 34, 1, L"Retro", false, 10, L"Broad ink shapes overlap on lightly textured paper."},
      {91, 35, 1, L"Hacker", false, 10, L"Short luminous marks update in ordered columns."},
      {92, 36, 0, L"Calm", false, 32, L"Soft daylight moves over a lightly woven surface."},
      {126, 37, 1, L"Pastel", true, 0, L"Broad pastel strata with stepped lighting and soft colored contours."},
      {127, 38, 1, L"Pastel", true, 0, L"Rounded pastel cloud surfaces with scalloped cel shadows."},
      {128, 39, 1, L"Cartoon", true, 0, L"Glossy candy folds with bold cartoon shading."},
      {129, 40, 1, L"Cartoon", true, 0, L"Sweeping comic ribbons with crisp ink contours."},
      {130, 41, 1, L"Dark", true, 0, L"Dark beveled planes crossed by thin illuminated edges."},
      {131, 42, 1, L"Dark", true, 0, L"Dark enamel ripples with offset rings and shaded relief."},
      {132, 43, 1, L"Romance", true, 0, L"Soft ruby hearts drift through a red velvet field."},
      {133, 44, 1, L"Romance", true, 0, L"Pearl hearts float over warm white with soft rose shadows."},
      {134, 45, 1, L"Romance", true, 0, L"Luminous rose hearts emerge from a deep midnight field."},
      {135, 46, 1, L"Romance", true, 0, L"Soft heart-shaped ripples wash across a light pink field."},
      {136, 47, 1, L"Romance Cel", true, 0, L"Cut-paper hearts with crisp stepped shading on scarlet."},
      {137, 48, 1, L"Romance Cel", true, 0, L"Ink-edged heart stamps on an ivory paper field."},
      {138, 49, 1, L"Romance Cel", true, 0, L"Cel-shaded crimson heart emblems against near-black ink."},
      {139, 50, 1, L"Romance Cel", true, 0, L"Playful heart stickers with colored outlines on light blush."},
      {140, 51, 1, L"Psychedelic", true, 0, L"Rotating psychedelic petals with stepped enamel bands."},
      {141, 52, 1, L"Psychedelic", true, 0, L"Surreal eyes drift through an undulating ink garden."},
      {142, 53, 1, L"Psychedelic", true, 0, L"Warped checker ribbons and thick psychedelic ink contours."},
      {143, 54, 1, L"Psychedelic", true, 0, L"Nested moons and rippling orbital engravings on dark indigo."},
      {144, 55, 1, L"Cartoon Playground", true, 0,
       L"Puffy marching cushions with soft bevels and little sleepy faces."},
      {145, 56, 1, L"Cartoon Playground", true, 0, L"Ringed sleepy worlds bob through a broad midnight sky."},
      {146, 57, 1, L"Cartoon Playground", true, 0, L"Polished jellybean shapes tumble over curved candy stripes."},
      {147, 58, 1, L"Cartoon Playground", true, 0, L"Uneven window panes wobble with elastic beveled frames."},
      {148, 59, 1, L"Cartoon Playground", true, 0, L"Interwoven noodle ribbons curl through contrasting enamel bands."},
      {149, 60, 1, L"Cartoon Playground", true, 0, L"Milky tea waves carry glossy pearls beneath a tilted straw."},
      {150, 61, 1, L"Cartoon Playground", true, 0, L"Scalloped mushroom canopies sway above a tiny stem village."},
      {151, 62, 1, L"Cartoon Playground", true, 0, L"Striped bent socks bounce with elastic heels and cuffs."},
      {152, 63, 1, L"Cartoon Playground", true, 0, L"Meshing gummy cogwheels turn through stepped sugar highlights."},
      {153, 64, 1, L"Cartoon Playground", true, 0, L"Irregular smooth stones glance around with curious paired eyes."},
      {154, 65, 1, L"Cozy Funk", true, 0, L"Padded diamond patches rise and settle along stitched seams."},
      {155, 66, 1, L"Cozy Funk", true, 0, L"Rounded toast tiles warm with crust bands and butter diamonds."},
      {156, 67, 1, L"Cozy Funk", true, 0, L"Zigzags and curling loops alternate across a wavy textile field."},
      {157, 68, 1, L"Cozy Funk", true, 0, L"Scalloped daisies rotate around rich sunken flower centers."},
      {158, 69, 1, L"Cozy Funk", true, 0, L"Layered pudding hills rock beneath smooth caramel caps."},
      {159, 70, 1, L"Cozy Funk", true, 0, L"Folded paper diamonds sail on fine wavering strings."},
      {160, 71, 1, L"Cozy Funk", true, 0, L"Interlocking knitted chevrons breathe with woven rib shading."},
      {161, 72, 1, L"Cozy Funk", true, 0, L"Stacked rubber arches bend over broad shaded rainbow bands."},
      {162, 73, 1, L"Cozy Funk", true, 0, L"Warm wax lobes merge into a slow, continuous lounge field."},
      {163, 74, 1, L"Cozy Funk", true, 0, L"Hanging crescents and diamonds sway from fine mobile wires."},
      {164, 75, 1, L"Pixel Demos", true, 0,
       L"Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid."},
      {165, 76, 1, L"Pixel Demos", true, 0, L"Stacked metallic raster bands weave over a stepped midnight wave."},
      {166, 77, 1, L"Pixel Demos", true, 0,
       L"Angular tiled walls spiral into a pixelated blue and amber vanishing point."},
      {167, 78, 1, L"Pixel Demos", true, 0,
       L"A rotating, zooming mosaic of nested square tiles in a warm limited palette."},
      {168, 79, 1, L"Pixel Demos", true, 0,
       L"Broad twisting ribbons cross a dark raster field with stepped face shading."},
      {169, 80, 1, L"Pixel Demos", true, 0, L"Layers of square stars stream through an indigo pixel sky."},
      {170, 81, 1, L"Pixel Demos", true, 0,
       L"Two moving wave sources create hard-edged teal and cream interference bands."},
      {171, 82, 1, L"Pixel Demos", true, 0,
       L"A scrolling checker floor meets a striped sunset on a low-resolution horizon."},
  };
  ASSERT_EQ(std::size(rows), 83u);
  ASSERT_EQ(AllBackdrops().size(), std::size(rows));
  std::vector<EffectType> placeable;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const EffectType type = T(r.type);
    ASSERT_EQ(r.index, static_cast<std::int32_t>(i));
    EXPECT_EQ(AllBackdrops()[i], type) << r.type;
    EXPECT_EQ(BackdropEffectIndex(type), r.index) << r.type;
    EXPECT_EQ(BackdropTier(type), r.tier) << r.type;
    EXPECT_EQ(std::wstring(BackdropFamily(type)), std::wstring(r.family)) << r.type;
    EXPECT_EQ(BackdropIsPlaceable(type), r.placeable) << r.type;
    EXPECT_EQ(BackdropLoopSeconds(type), r.loopSeconds) << r.type;
    EXPECT_EQ(std::wstring(BackdropDescription(type)), std::wstring(r.description)) << r.type;
    EXPECT_EQ(IsBackdropOverlay(type), r.type >= 72 && r.type <= 77) << r.type;
    if (r.placeable) placeable.push_back(type);
  }
  // The gallery offers exactly the placeable ones, in list order.
  EXPECT_EQ(BackdropCatalog(), placeable);
}

TEST(EffectCatalog, RunsOfTheBrowserOrder) {
  const auto& catalog = EffectCatalog();
  auto position = [&catalog](std::int32_t type) {
    for (std::size_t i = 0; i < catalog.size(); ++i) {
      if (catalog[i] == T(type)) return static_cast<std::int32_t>(i);
    }
    return -1;
  };
  // Each run is contiguous and in type order, and the runs follow one another.
  auto expectRun = [&](std::vector<std::int32_t> run) {
    const std::int32_t first = position(run.front());
    EXPECT_GE(first, 0) << run.front();
    for (std::size_t i = 0; i < run.size(); ++i) {
      EXPECT_EQ(position(run[i]), first + static_cast<std::int32_t>(i)) << run[i];
    }
    return first;
  };
  const std::int32_t head = expectRun({0,  2,  3,  18, 172, 1,   7,  8,  78, 6, 41, 9,  10,  11,  12,  13, 14,
                                       15, 16, 17, 79, 80,  176, 81, 82, 83, 4, 5,  70, 123, 124, 173, 175});
  const std::int32_t postFx = expectRun({93,  94,  95,  96,  97,  98,  99,  100, 174, 101, 102, 103, 104, 105, 106, 107,
                                         108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122});
  const std::int32_t overlays = expectRun({31, 32, 33, 34, 35, 36, 37, 38, 84, 85});
  const std::int32_t creative = expectRun({19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
  const std::int32_t audio = expectRun({42, 43, 44, 45, 71});
  EXPECT_EQ(head, 0);
  EXPECT_LT(head, postFx);
  EXPECT_LT(postFx, overlays);
  EXPECT_LT(overlays, position(125));
  EXPECT_LT(position(125), creative);
  EXPECT_LT(creative, audio);
  EXPECT_EQ(audio + 5, static_cast<std::int32_t>(catalog.size()));
}

}  // namespace
}  // namespace mt::project
