#include "project/effects/EffectCatalog.h"

#include <array>

namespace mt::project {
namespace {

// Display names by type; the family tables (backdrop, creative, overlay, tape,
// lens, post FX) give the same texts for their members.
constexpr std::array<std::wstring_view, kEffectTypeCount> kEffectNames = {
    L"Transform",
    L"Gaussian Blur",
    L"Brightness Contrast",
    L"Color Adjust",
    L"Luma Key",
    L"Chroma Key",
    L"Drop Shadow",
    L"Sharpen",
    L"Stabilize",
    L"Slow Shutter",
    L"Step Rate",
    L"Frame Hold",
    L"Timecode",
    L"VHS",
    L"Old Film",
    L"Film Burn",
    L"Night Scope",
    L"Toy Camera",
    L"Look",
    L"Cel Shade",
    L"Ink Bleed",
    L"Paint Drip",
    L"CRT Scanlines",
    L"Pixel Grid",
    L"Signal Tear",
    L"Neon Edge",
    L"Plasma Bloom",
    L"Prism Spin",
    L"Thermal Scan",
    L"Heat Shimmer",
    L"X-Ray Pulse",
    L"Film Grain",
    L"Dither",
    L"Halftone",
    L"Bokeh",
    L"Dust and Scratches",
    L"Light Leak",
    L"Gradient Wash",
    L"Soft Noise",
    L"Particle System",
    L"Music Visualization",
    L"Border",
    L"Gain",
    L"High Pass",
    L"Low Pass",
    L"Compressor",
    L"Drift",
    L"Warp",
    L"Liquid",
    L"Aurora",
    L"Caustics",
    L"Nebula",
    L"Smoke",
    L"Ripples",
    L"Grid Horizon",
    L"Starfield",
    L"Tunnel",
    L"Bars",
    L"Rotozoom",
    L"Twister",
    L"Truchet",
    L"Halftone Wave",
    L"Metaballs",
    L"Escape",
    L"Kaleidoscope",
    L"Voronoi",
    L"Flow",
    L"Volume",
    L"Corridor",
    L"Refract",
    L"Cutout",
    L"Denoise",
    L"Field Recorder",
    L"Long-Range Scope",
    L"Watchtower",
    L"Neon Circuit",
    L"Ink Notes",
    L"Gilded Garden",
    L"Follow",
    L"Anamorphic",
    L"Swirl Lens",
    L"Mist Filter",
    L"Old Glass",
    L"Tilt Shift",
    L"Paper Texture",
    L"Shadow Pattern",
    L"Lightwell",
    L"Bulletin Layers",
    L"Elastic Blocks",
    L"Paper Hills",
    L"Offset Print",
    L"Signal Ledger",
    L"Morning Linen",
    L"Bloom",
    L"Posterize",
    L"Vignette",
    L"Chromatic Aberration",
    L"Lens Distortion",
    L"Directional Blur",
    L"Radial Blur",
    L"Zoom Blur",
    L"Pixelate",
    L"Edge Detect",
    L"Emboss",
    L"Tone Map",
    L"Lens Flare",
    L"Light Shafts",
    L"Lens Dirt",
    L"Bleach Bypass",
    L"Duotone",
    L"Color Threshold",
    L"Color Invert",
    L"Solarize",
    L"Channel Split",
    L"Heat Distortion",
    L"Screen Shake",
    L"Digital Glitch",
    L"Kaleidoscope",
    L"Edge Smoothing",
    L"Deband",
    L"Letterbox",
    L"Cross Process",
    L"Color Isolation",
    L"Aperture",
    L"Analog TV",
    L"Captions",
    L"Pastel Terraces",
    L"Cloud Cushions",
    L"Candy Melt",
    L"Comic Swell",
    L"Midnight Facets",
    L"Nocturne Rings",
    L"Velvet Hearts",
    L"Porcelain Hearts",
    L"Midnight Hearts",
    L"Rosewater",
    L"Scarlet Paper",
    L"Love Letters",
    L"Ink Hearts",
    L"Blush Stickers",
    L"Chromatic Orchard",
    L"Watching Garden",
    L"Melted Checkers",
    L"Lunar Ink",
    L"Marshmallow Parade",
    L"Sleepy Planets",
    L"Jellybean Jumble",
    L"Wobbly Windows",
    L"Noodle Dance",
    L"Bubble Tea",
    L"Mushroom Village",
    L"Sock Hop",
    L"Gummy Gears",
    L"Googly Pebbles",
    L"Cozy Quilt",
    L"Toasty Tiles",
    L"Squiggle Safari",
    L"Daisy Disco",
    L"Pudding Peaks",
    L"Paper Kites",
    L"Sweater Weather",
    L"Rubber Rainbows",
    L"Lava Lounge",
    L"Moonlit Mobiles",
    L"Pixel Plasma",
    L"Copper Cascade",
    L"Bitplane Tunnel",
    L"Diskette Rotozoom",
    L"Raster Ribbons",
    L"Dot Matrix Flight",
    L"Interlace Rings",
    L"Checker Odyssey",
    L"Analog Finish",
    L"Receiver",
    L"Chromatic Zoom",
    L"Picture Tube",
    L"Swirl Bokeh",};

std::int32_t Raw(EffectType type) { return static_cast<std::int32_t>(type); }

}  // namespace

const PostFxDescription kPostFxDescriptions[kPostFxCount] = {
    {L"Bloom",
     L"Highlights spread light into a soft halo.",
     {{L"Radius", 24, 1, 48}, {L"Threshold", 65, 0, 100}, {L"Knee", 35, 0, 100}, {L"Warmth", 0, -100, 100}},
     false},
    {L"Posterize",
     L"Reduces the picture to a chosen number of color levels.",
     {{L"Levels", 6, 2, 64}, {L"Dither", 0, 0, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Vignette",
     L"Darkens the edges around an adjustable center.",
     {{L"Radius", 70, 0, 100}, {L"Softness", 50, 1, 100}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}},
     false},
    {L"Chromatic Aberration",
     L"Separates red and blue radially toward the frame edges.",
     {{L"Spread", 5, 0, 30}, {L"Falloff", 60, 0, 100}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}},
     false},
    {L"Lens Distortion",
     L"Bends the picture with barrel or pincushion distortion.",
     {{L"Distortion", 25, -100, 100}, {L"Zoom", 110, 50, 200}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}},
     false},
    {L"Directional Blur",
     L"Smears the picture along a chosen direction.",
     {{L"Distance", 20, 0, 100}, {L"Angle", 0, -180, 180}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Radial Blur",
     L"Blurs along arcs around an adjustable center.",
     {{L"Angle", 8, 0, 45}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}, {nullptr, 0, 0, 0}},
     false},
    {L"Zoom Blur",
     L"Streaks the picture toward an adjustable vanishing point.",
     {{L"Distance", 15, 0, 50}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}, {nullptr, 0, 0, 0}},
     false},
    {L"Pixelate",
     L"Samples a square pixel grid while preserving picture aspect.",
     {{L"Size", 12, 1, 128}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Edge Detect",
     L"Extracts image edges with a luminance Sobel filter.",
     {{L"Width", 1, 1, 6}, {L"Sensitivity", 50, 1, 100}, {L"Background", 0, 0, 100}, {nullptr, 0, 0, 0}},
     false},
    {L"Emboss",
     L"Shades image differences as a directional relief.",
     {{L"Width", 2, 1, 10}, {L"Angle", 135, -180, 180}, {L"Relief", 50, 0, 100}, {nullptr, 0, 0, 0}},
     false},
    {L"Tone Map",
     L"Compresses bright linear-light values with a chosen curve.",
     {{L"Curve", 1, 0, 2}, {L"Exposure", 0, -6, 6}, {L"White Point", 4, 1, 16}, {nullptr, 0, 0, 0}},
     false},
    {L"Lens Flare",
     L"Adds streaks, aperture ghosts, and a halo from bright image features.",
     {{L"Threshold", 65, 0, 100}, {L"Spacing", 40, 0, 100}, {L"Halo", 30, 0, 100}, {L"Dispersion", 20, 0, 100}},
     false},
    {L"Light Shafts",
     L"Streaks bright image features away from a chosen light position.",
     {{L"Center X", 50, 0, 100}, {L"Center Y", 25, 0, 100}, {L"Reach", 65, 0, 100}, {L"Threshold", 60, 0, 100}},
     false},
    {L"Lens Dirt",
     L"Reveals a deterministic dirt pattern where the picture is bright.",
     {{L"Size", 40, 1, 100}, {L"Density", 35, 0, 100}, {L"Threshold", 60, 0, 100}, {L"Seed", 0, 0, 999}},
     false},
    {L"Bleach Bypass",
     L"Combines reduced saturation with a silver-retention contrast treatment.",
     {{L"Saturation", 25, 0, 100}, {L"Contrast", 50, 0, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Duotone",
     L"Maps shadows and highlights onto two chosen hues.",
     {{L"Shadow Hue", 225, 0, 360}, {L"Highlight Hue", 40, 0, 360}, {L"Saturation", 65, 0, 100}, {L"Contrast", 0, -100, 100}},
     false},
    {L"Color Threshold",
     L"Separates light and dark values with an optional soft boundary.",
     {{L"Threshold", 50, 0, 100}, {L"Softness", 0, 0, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Color Invert",
     L"Inverts display-space color for a photographic negative.",
     {{nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Solarize",
     L"Inverts values above an adjustable display-space threshold.",
     {{L"Threshold", 50, 0, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Channel Split",
     L"Offsets red and blue in a chosen direction.",
     {{L"Distance", 6, 0, 40}, {L"Angle", 0, -180, 180}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Heat Distortion",
     L"Animates a smooth refractive wave across the picture.",
     {{L"Size", 35, 1, 100}, {L"Speed", 30, 0, 100}, {L"Direction", 90, -180, 180}, {L"Strength", 8, 0, 40}},
     true},
    {L"Screen Shake",
     L"Moves the picture with deterministic camera shake and safety zoom.",
     {{L"Distance", 8, 0, 60}, {L"Speed", 35, 0, 100}, {L"Rotation", 1, 0, 10}, {L"Zoom", 105, 100, 150}},
     true},
    {L"Digital Glitch",
     L"Animates displaced bands and separated color channels.",
     {{L"Bands", 40, 1, 100}, {L"Speed", 30, 0, 100}, {L"Displacement", 25, 0, 100}, {L"Separation", 5, 0, 30}},
     true},
    {L"Kaleidoscope",
     L"Mirrors the picture into radial sectors.",
     {{L"Segments", 6, 2, 24}, {L"Rotation", 0, -180, 180}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}},
     false},
    {L"Edge Smoothing",
     L"Softens high-contrast pixel edges with a local directional filter.",
     {{L"Threshold", 15, 1, 100}, {L"Strength", 60, 0, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Deband",
     L"Smooths small tonal steps and adds controlled dither.",
     {{L"Threshold", 4, 0, 20}, {L"Radius", 4, 1, 20}, {L"Dither", 15, 0, 100}, {nullptr, 0, 0, 0}},
     false},
    {L"Letterbox",
     L"Adds centered cinematic bars inside the picture.",
     {{L"Aspect", 2.39, 1, 4}, {L"Offset", 0, -100, 100}, {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}},
     false},
    {L"Cross Process",
     L"Applies opposing channel curves for a cross-processed color treatment.",
     {{L"Warmth", 25, -100, 100}, {L"Contrast", 30, 0, 100}, {L"Saturation", 110, 0, 200}, {nullptr, 0, 0, 0}},
     false},
    {L"Color Isolation",
     L"Keeps a chosen hue while reducing saturation in other colors.",
     {{L"Hue", 0, 0, 360}, {L"Width", 35, 1, 180}, {L"Softness", 20, 1, 90}, {L"Outside Saturation", 0, 0, 100}},
     false},};

std::wstring_view EffectName(EffectType type) {
  const std::int32_t t = Raw(type);
  if (IsPostFxEffect(type)) return kPostFxDescriptions[t - 93].name;
  if (t < 0 || t >= kEffectTypeCount) return L"Effect";
  return kEffectNames[static_cast<std::size_t>(t)];
}

std::wstring_view EffectCategory(EffectType type) {
  if (type == EffectType::Captions) return L"Generate";
  if (IsPostFxEffect(type)) return L"Post FX";
  if (IsBackdropEffect(type)) return L"Backdrop";
  if (IsCreativeEffect(type)) return L"Stylize";
  if (IsOverlayEffect(type)) return L"Overlay";
  if (IsTapeEffect(type)) return L"Analog";
  if (IsLensEffect(type)) return L"Lens";
  switch (Raw(type)) {
    case 1: case 6: case 7: case 8: case 41: case 78:
      return L"Detail";
    case 2: case 3: case 18: case 172:
      return L"Color";
    case 4: case 5: case 70:
      return L"Keying";
    case 9: case 10: case 11: case 12:
      return L"Time";
    case 124: case 173: case 175:
      return L"Analog";
    case 39: case 40:
      return L"Generate";
    case 42:
      return L"Levels";
    case 43: case 44:
      return L"Filters";
    case 45:
      return L"Dynamics";
    case 71:
      return L"Restoration";
    case 176:
      return L"Lens";
    case 174:
      return L"Post FX";
    case 123:
      return L"Framing";
    default:
      return L"Geometry";
  }
}

const std::vector<std::wstring_view>& EffectCategories() {
  static const std::vector<std::wstring_view> kCategories = {
      L"Geometry", L"Detail", L"Color",    L"Keying",   L"Time",     L"Analog",
      L"Stylize",  L"Overlay", L"Generate", L"Levels",  L"Filters",  L"Dynamics",
      L"Backdrop", L"Restoration", L"Lens", L"Post FX", L"Framing"};
  return kCategories;
}

bool IsCategoryCollapsedByDefault(std::wstring_view category) {
  return category == L"Backdrop" || category == L"Stylize";
}

std::wstring_view EffectUsageHint(EffectType type) {
  if (IsPostFxEffect(type)) return kPostFxDescriptions[Raw(type) - 93].hint;
  switch (Raw(type)) {
    case 6:
      return L"Shadows transparent edges on titles, graphics, and keyed footage. It has no "
             L"visible result on an opaque picture; use Border for that.";
    case 41:
      return L"Frames an opaque placed picture and can cast a rectangular shadow. For a shadow "
             L"that follows transparent edges, use Drop Shadow.";
    case 78:
      return L"Pans and zooms so a marked target stays framed. Mark the target in the Output "
             L"Viewer, then analyze the source once; the framing knobs are instant after that. "
             L"Zoom must be above 100 percent for there to be any room to pan.";
    case 125:
      return L"Draws a Transcript track on this clip. Use a transparent Blank clip for captions "
             L"on their own video layer.";
    case 172:
      return L"Apply film color, grain, and halation. Keep Input Encoding at Project Managed for "
             L"converted footage; select a camera profile for unconverted camera footage.";
    case 173:
      return L"A television tuner and a tape deck failing together. Snow, roll, tear, hum, "
             L"tracking, and dropouts come out of how those circuits respond. Every control "
             L"starts healthy, so the picture does not change until one is turned.";
    case 174:
      return L"A zoom streak whose color channels travel different distances, with grain and "
             L"vibrance on the same pass. Every control starts at rest, so the picture does not "
             L"change until one is turned.";
    case 175:
      return L"Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor "
             L"glow. Every control starts at rest, so the picture does not change until one is "
             L"turned.";
    case 176:
      return L"Spreads highlights into aperture-shaped discs that curl into arcs toward the "
             L"corners. Size starts at rest, so the picture does not change until it is turned up.";
    default:
      return L"";
  }
}

const std::vector<EffectType>& EffectCatalog() {
  static const std::vector<EffectType> kCatalog = [] {
    std::vector<EffectType> list;
    auto add = [&list](std::int32_t t) { list.push_back(static_cast<EffectType>(t)); };
    for (std::int32_t t : {0, 2, 3, 18, 172, 1, 7, 8, 78, 6, 41, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                           79, 80, 176, 81, 82, 83, 4, 5, 70, 123, 124, 173, 175}) {
      add(t);
    }
    // Music Visualization closes the first run, so that Zoom Blur is the 42nd
    // entry and Chromatic Zoom the 43rd, where the browser expects them.
    add(40);
    for (std::int32_t t = 93; t <= 122; ++t) {
      add(t);
      if (t == 100) add(174);
    }
    for (std::int32_t t = 31; t <= 38; ++t) add(t);
    add(84);
    add(85);
    add(125);
    for (std::int32_t t = 19; t <= 30; ++t) add(t);
    for (std::int32_t t : {42, 43, 44, 45, 71}) add(t);
    return list;
  }();
  return kCatalog;
}

}  // namespace mt::project
