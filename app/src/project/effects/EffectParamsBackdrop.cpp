// Backdrop lists: a shared head of blend and placement rows, the own rows of
// the backdrop overlays (72..77) and of the quiet-area backdrops (86..92), a
// shared tail, and a starting gradient from the type's colour row.
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/effects/BackdropCatalog.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/Gradient.h"

namespace mt::project {

namespace {

using namespace param_rows;

struct Rgb {
  double r, g, b;
};

// Two colours (offsets 0 and 100) per backdrop 46..69, row = type - 46.
constexpr Rgb kColors[24][2] = {
    {{0.025, 0.055, 0.16}, {0.12, 0.72, 0.88}},  // 46 Drift
    {{0.08, 0.02, 0.18}, {0.88, 0.18, 0.7}},  // 47 Warp
    {{0.02, 0.12, 0.18}, {0.1, 0.8, 0.62}},  // 48 Liquid
    {{0.015, 0.06, 0.15}, {0.32, 0.95, 0.62}},  // 49 Aurora
    {{0.02, 0.16, 0.22}, {0.95, 0.76, 0.24}},  // 50 Caustics
    {{0.04, 0.015, 0.12}, {0.62, 0.24, 0.92}},  // 51 Nebula
    {{0.07, 0.07, 0.09}, {0.72, 0.76, 0.82}},  // 52 Smoke
    {{0.02, 0.08, 0.16}, {0.22, 0.62, 0.98}},  // 53 Ripples
    {{0.015, 0.025, 0.08}, {0.12, 0.82, 0.98}},  // 54 Grid Horizon
    {{0.01, 0.01, 0.035}, {0.72, 0.84, 1}},  // 55 Starfield
    {{0.025, 0.015, 0.1}, {0.92, 0.3, 0.72}},  // 56 Tunnel
    {{0.04, 0.06, 0.15}, {0.96, 0.48, 0.16}},  // 57 Bars
    {{0.05, 0.015, 0.12}, {0.88, 0.3, 0.92}},  // 58 Rotozoom
    {{0.015, 0.08, 0.1}, {0.96, 0.68, 0.18}},  // 59 Twister
    {{0.03, 0.08, 0.14}, {0.28, 0.86, 0.74}},  // 60 Truchet
    {{0.08, 0.03, 0.1}, {0.94, 0.54, 0.24}},  // 61 Halftone Wave
    {{0.025, 0.05, 0.14}, {0.18, 0.78, 0.98}},  // 62 Metaballs
    {{0.02, 0.02, 0.04}, {0.96, 0.72, 0.18}},  // 63 Escape
    {{0.05, 0.015, 0.1}, {0.78, 0.2, 0.88}},  // 64 Kaleidoscope
    {{0.015, 0.07, 0.12}, {0.34, 0.92, 0.78}},  // 65 Voronoi
    {{0.025, 0.06, 0.1}, {0.18, 0.66, 0.94}},  // 66 Flow
    {{0.03, 0.025, 0.12}, {0.78, 0.34, 0.98}},  // 67 Volume
    {{0.015, 0.04, 0.09}, {0.2, 0.86, 0.94}},  // 68 Corridor
    {{0.035, 0.015, 0.08}, {0.94, 0.34, 0.64}},  // 69 Refract
};

constexpr Rgb kGraphicColors[59][3] = {
    {{0.72, 0.76, 0.8}, {0.96, 0.96, 0.94}, {0.96, 0.16, 0.12}},  // 72 Field Recorder
    {{0.2, 0.27, 0.18}, {0.72, 0.84, 0.56}, {0.96, 0.68, 0.22}},  // 73 Long-Range Scope
    {{0.32, 0.44, 0.54}, {0.86, 0.92, 0.96}, {1, 0.62, 0.14}},  // 74 Watchtower
    {{0.1, 0.36, 0.76}, {0.12, 0.92, 1}, {0.72, 0.24, 1}},  // 75 Neon Circuit
    {{0.2, 0.18, 0.16}, {0.92, 0.88, 0.8}, {0.96, 0.3, 0.2}},  // 76 Ink Notes
    {{0.28, 0.38, 0.16}, {0.82, 0.66, 0.28}, {1, 0.92, 0.7}},  // 77 Gilded Garden
    {{0.055, 0.052, 0.058}, {0.57, 0.29, 0.14}, {0.98, 0.91, 0.72}},  // 86 Lightwell
    {{0.96, 0.95, 0.91}, {0.22, 0.29, 0.35}, {0.86, 0.28, 0.22}},  // 87 Bulletin Layers
    {{0.07, 0.15, 0.52}, {0.98, 0.65, 0.49}, {0.99, 0.88, 0.31}},  // 88 Elastic Blocks
    {{0.97, 0.93, 0.82}, {0.39, 0.52, 0.38}, {0.72, 0.35, 0.25}},  // 89 Paper Hills
    {{0.96, 0.91, 0.79}, {0.17, 0.2, 0.41}, {0.83, 0.22, 0.13}},  // 90 Offset Print
    {{0.045, 0.047, 0.05}, {0.25, 0.24, 0.21}, {0.94, 0.65, 0.19}},  // 91 Signal Ledger
    {{0.94, 0.91, 0.84}, {0.86, 0.82, 0.73}, {0.99, 0.98, 0.94}},  // 92 Morning Linen
    {{0.4, 0.32, 0.55}, {0.81, 0.66, 0.79}, {1, 0.93, 0.8}},  // 126 Pastel Terraces
    {{0.35, 0.49, 0.62}, {0.72, 0.85, 0.9}, {0.98, 0.94, 0.98}},  // 127 Cloud Cushions
    {{0.17, 0.045, 0.22}, {0.96, 0.24, 0.48}, {1, 0.86, 0.38}},  // 128 Candy Melt
    {{0.055, 0.08, 0.18}, {0.18, 0.69, 0.84}, {1, 0.81, 0.28}},  // 129 Comic Swell
    {{0.014, 0.022, 0.045}, {0.12, 0.2, 0.3}, {0.4, 0.86, 0.83}},  // 130 Midnight Facets
    {{0.025, 0.014, 0.055}, {0.24, 0.13, 0.36}, {0.75, 0.48, 0.81}},  // 131 Nocturne Rings
    {{0.22, 0.008, 0.04}, {0.68, 0.035, 0.12}, {1, 0.56, 0.65}},  // 132 Velvet Hearts
    {{0.99, 0.98, 0.96}, {0.91, 0.73, 0.76}, {0.64, 0.14, 0.28}},  // 133 Porcelain Hearts
    {{0.013, 0.01, 0.025}, {0.3, 0.025, 0.12}, {1, 0.25, 0.5}},  // 134 Midnight Hearts
    {{1, 0.94, 0.92}, {0.96, 0.66, 0.74}, {0.76, 0.25, 0.43}},  // 135 Rosewater
    {{0.38, 0.014, 0.04}, {0.94, 0.12, 0.23}, {1, 0.77, 0.71}},  // 136 Scarlet Paper
    {{1, 0.98, 0.94}, {0.87, 0.43, 0.5}, {0.35, 0.025, 0.08}},  // 137 Love Letters
    {{0.015, 0.015, 0.025}, {0.51, 0.025, 0.12}, {1, 0.54, 0.64}},  // 138 Ink Hearts
    {{1, 0.91, 0.87}, {0.93, 0.47, 0.65}, {0.44, 0.15, 0.33}},  // 139 Blush Stickers
    {{0.09, 0.025, 0.17}, {0.95, 0.2, 0.41}, {1, 0.89, 0.28}},  // 140 Chromatic Orchard
    {{0.035, 0.085, 0.12}, {0.19, 0.73, 0.58}, {0.98, 0.79, 0.56}},  // 141 Watching Garden
    {{0.065, 0.025, 0.14}, {0.72, 0.24, 0.88}, {1, 0.82, 0.43}},  // 142 Melted Checkers
    {{0.015, 0.027, 0.11}, {0.27, 0.26, 0.7}, {0.93, 0.84, 0.6}},  // 143 Lunar Ink
    {{0.2, 0.11, 0.31}, {0.82, 0.48, 0.67}, {1, 0.91, 0.78}},  // 144 Marshmallow Parade
    {{0.025, 0.05, 0.16}, {0.3, 0.42, 0.74}, {0.94, 0.83, 0.58}},  // 145 Sleepy Planets
    {{0.16, 0.04, 0.2}, {0.86, 0.28, 0.4}, {1, 0.89, 0.34}},  // 146 Jellybean Jumble
    {{0.04, 0.22, 0.26}, {0.22, 0.68, 0.66}, {0.98, 0.78, 0.46}},  // 147 Wobbly Windows
    {{0.2, 0.04, 0.17}, {0.96, 0.37, 0.26}, {1, 0.84, 0.54}},  // 148 Noodle Dance
    {{0.16, 0.065, 0.04}, {0.66, 0.39, 0.24}, {1, 0.91, 0.76}},  // 149 Bubble Tea
    {{0.06, 0.15, 0.12}, {0.45, 0.66, 0.39}, {0.96, 0.79, 0.57}},  // 150 Mushroom Village
    {{0.14, 0.075, 0.28}, {0.56, 0.33, 0.83}, {1, 0.77, 0.41}},  // 151 Sock Hop
    {{0.07, 0.14, 0.21}, {0.18, 0.67, 0.69}, {0.94, 0.86, 0.52}},  // 152 Gummy Gears
    {{0.12, 0.19, 0.23}, {0.43, 0.63, 0.64}, {0.96, 0.83, 0.72}},  // 153 Googly Pebbles
    {{0.22, 0.13, 0.17}, {0.63, 0.38, 0.37}, {0.96, 0.84, 0.67}},  // 154 Cozy Quilt
    {{0.25, 0.09, 0.035}, {0.74, 0.39, 0.11}, {1, 0.86, 0.47}},  // 155 Toasty Tiles
    {{0.055, 0.17, 0.15}, {0.28, 0.55, 0.35}, {0.92, 0.82, 0.49}},  // 156 Squiggle Safari
    {{0.19, 0.055, 0.13}, {0.89, 0.38, 0.36}, {1, 0.9, 0.62}},  // 157 Daisy Disco
    {{0.18, 0.09, 0.055}, {0.62, 0.35, 0.19}, {0.97, 0.84, 0.65}},  // 158 Pudding Peaks
    {{0.06, 0.13, 0.23}, {0.33, 0.55, 0.67}, {0.95, 0.79, 0.64}},  // 159 Paper Kites
    {{0.14, 0.15, 0.1}, {0.46, 0.48, 0.27}, {0.88, 0.79, 0.56}},  // 160 Sweater Weather
    {{0.14, 0.085, 0.24}, {0.65, 0.37, 0.55}, {0.98, 0.79, 0.51}},  // 161 Rubber Rainbows
    {{0.09, 0.025, 0.09}, {0.64, 0.16, 0.21}, {1, 0.66, 0.33}},  // 162 Lava Lounge
    {{0.025, 0.04, 0.11}, {0.22, 0.32, 0.49}, {0.91, 0.81, 0.57}},  // 163 Moonlit Mobiles
    {{0.025, 0.012, 0.09}, {0.65, 0.1, 0.82}, {0.43, 1, 0.79}},  // 164 Pixel Plasma
    {{0.016, 0.023, 0.065}, {0.12, 0.48, 0.81}, {1, 0.72, 0.4}},  // 165 Copper Cascade
    {{0.012, 0.018, 0.075}, {0.13, 0.28, 0.67}, {1, 0.75, 0.18}},  // 166 Bitplane Tunnel
    {{0.12, 0.015, 0.045}, {0.88, 0.16, 0.21}, {1, 0.85, 0.57}},  // 167 Diskette Rotozoom
    {{0.025, 0.04, 0.07}, {0.16, 0.67, 0.65}, {0.93, 0.75, 1}},  // 168 Raster Ribbons
    {{0.008, 0.013, 0.055}, {0.32, 0.27, 0.73}, {0.72, 0.91, 1}},  // 169 Dot Matrix Flight
    {{0.018, 0.085, 0.09}, {0.11, 0.56, 0.38}, {0.96, 0.97, 0.65}},  // 170 Interlace Rings
    {{0.035, 0.012, 0.1}, {0.74, 0.15, 0.5}, {1, 0.74, 0.27}},  // 171 Checker Odyssey
};

// Backdrops before this index take their colours from kColors.
constexpr std::int32_t kFirstGraphicBackdrop = 24;

void AppendHead(std::vector<EffectParam>& out) {
  out.push_back(Choice(L"Blend Mode", 0, BlendModeOptions()));
  out.push_back(Number(L"Opacity", 100, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Speed", 100, 0, 400, 0.4).Percent());
  out.push_back(Number(L"Scale", 100, 10, 400, 0.4).Percent());
  out.push_back(Number(L"Rotation", 0, -360, 360, 0.4).Angle());
  out.push_back(Number(L"Offset X", 0, -200, 200, 0.4).Percent());
  out.push_back(Number(L"Offset Y", 0, -200, 200, 0.4).Percent());
}

void SetStopColor(GradientColorStop& stop, const Rgb& color) {
  stop.red = zk::ConstantCurve(color.r);
  stop.green = zk::ConstantCurve(color.g);
  stop.blue = zk::ConstantCurve(color.b);
}

// A flat gradient of the first colour, its far stop recoloured; the backdrops
// after the first 24 also get a middle stop (id 5) at 55%.
Gradient BackdropStartingGradient(std::int32_t backdropIndex) {
  if (backdropIndex < kFirstGraphicBackdrop) {
    const Rgb* row = kColors[backdropIndex];
    Gradient gradient = MakeFlatGradient(row[0].r, row[0].g, row[0].b);
    SetStopColor(gradient.colorStops[1], row[1]);
    return gradient;
  }
  const Rgb* row = kGraphicColors[backdropIndex - kFirstGraphicBackdrop];
  Gradient gradient = MakeFlatGradient(row[0].r, row[0].g, row[0].b);
  gradient.colorStops.insert(gradient.colorStops.begin() + 1,
                             MakeGradientColorStop(5, 55.0, row[1].r, row[1].g, row[1].b));
  SetStopColor(gradient.colorStops[2], row[2]);
  return gradient;
}

void AppendTail(std::int32_t backdropIndex, std::vector<EffectParam>& out) {
  out.push_back(Number(L"Seed", 0, 0, 999, 1));
  out.push_back(Choice(L"Detail", 0, {L"Auto", L"Full", L"Half", L"Quarter"}));
  out.push_back(Choice(L"Ramp Source", 0, {L"Pattern", L"Position"}));
  out.push_back(GradientParam(L"Gradient", BackdropStartingGradient(backdropIndex)));
}

// The overlays: a frame of lines and read-outs drawn over the clip.
void AppendOverlayRows(EffectType type, std::vector<EffectParam>& out) {
  switch (type) {
    case EffectType::BackdropFieldRecorder:
      out.push_back(Choice(L"Layout", 1, {L"Minimal", L"Standard", L"Detailed"}));
      out.push_back(Number(L"Inset", 5, 2, 14, 0.2).Percent());
      out.push_back(Number(L"Line Weight", 2, 1, 8, 0.2).Unit(L"px"));
      out.push_back(Choice(L"Readout", 0, {L"Counter", L"Fixed", L"Off"}));
      // A toggle kept on the fine step of a plain number.
      out.push_back(Number(L"Audio Meters", 1, 0, 1, 0.01).Boolean());
      out.push_back(Number(L"Meter Activity", 48, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropLongRangeScope:
      out.push_back(Choice(L"Reticle", 0, {L"Open Cross", L"Fine Cross", L"Range Marks"}));
      out.push_back(Number(L"Vignette", 58, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Line Weight", 2, 1, 6, 0.2).Unit(L"px"));
      out.push_back(Number(L"Sway", 9, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Breathing Rate", 10, 4, 24, 0.2).Unit(L"cpm"));
      out.push_back(Number(L"Lens Glint", 25, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropWatchtower:
      out.push_back(Choice(L"Layout", 0, {L"Clean", L"Monitor", L"Evidence"}));
      out.push_back(Number(L"Camera Number", 1, 1, 99, 1));
      out.push_back(Choice(L"Timestamp", 0, {L"Counter", L"Fixed", L"Off"}));
      out.push_back(Number(L"Scan Line", 18, 0, 100, 0.4).Percent());
      out.push_back(Choice(L"Detection Boxes", 1, {L"Off", L"One", L"Three"}));
      out.push_back(Number(L"Interference", 6, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropNeonCircuit:
      out.push_back(Choice(L"Geometry", 0, {L"Rounded", L"Angular", L"Bracketed"}));
      out.push_back(Number(L"Nodes", 10, 4, 24, 1));
      out.push_back(Number(L"Line Weight", 3, 1, 12, 0.2).Unit(L"px"));
      out.push_back(Number(L"Glow", 38, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Pulse Width", 10, 2, 30, 0.4).Percent());
      out.push_back(Number(L"Trail", 42, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropInkNotes:
      out.push_back(Choice(L"Marks", 0, {L"Review", L"Emphasis", L"Playful"}));
      out.push_back(Number(L"Amount", 4, 1, 8, 1));
      out.push_back(Number(L"Stroke", 6, 2, 16, 0.2).Unit(L"px"));
      out.push_back(Number(L"Roughness", 28, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Hold", 40, 0, 90, 0.4).Percent());
      out.push_back(
          Choice(L"Motion", 0, {L"Draw and Erase", L"Draw and Fade", L"Gentle Trace"}));
      break;
    case EffectType::BackdropGildedGarden:
      out.push_back(Choice(L"Ornament", 0, {L"Olive", L"Fern", L"Laurel"}));
      out.push_back(Choice(L"Coverage", 0, {L"Two Corners", L"Four Corners", L"Side Vines"}));
      out.push_back(Number(L"Density", 46, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Line Weight", 2.5, 1, 8, 0.2).Unit(L"px"));
      out.push_back(Number(L"Leaf Motion", 12, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Shimmer", 24, 0, 100, 0.4).Percent());
      break;
    default:
      break;
  }
}

// The backdrops 86..92 keep an area of the picture calm for titles; which area
// they start with depends on the design (row = type - 86).
constexpr int kQuietAreaDefaults[7] = {1, 1, 0, 3, 1, 1, 0};

void AppendQuietAreaRows(EffectType type, std::vector<EffectParam>& out) {
  const auto t = static_cast<std::int32_t>(type);
  if (t < 86 || t > 92) return;
  out.push_back(Choice(L"Quiet Area", kQuietAreaDefaults[t - 86],
                       {L"Center", L"Left", L"Right", L"Top", L"None"}));
  out.push_back(Number(L"Quiet Size", 100, 50, 125, 0.4).Percent());
  switch (type) {
    case EffectType::BackdropLightwell:
      out.push_back(Number(L"Beam Width", 26, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Spread", 48, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Dust", 18, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropBulletinLayers:
      out.push_back(Number(L"Panels", 3, 1, 5, 1));
      out.push_back(Number(L"Gutter", 25, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Accent Width", 18, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropElasticBlocks:
      out.push_back(Number(L"Blocks", 4, 2, 6, 1));
      out.push_back(Number(L"Stretch", 45, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Hold", 55, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropPaperHills:
      out.push_back(Number(L"Layers", 4, 2, 5, 1));
      out.push_back(Number(L"Cut Roughness", 30, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Parallax", 35, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropOffsetPrint:
      out.push_back(Number(L"Registration", 1.5, 0, 2, 0.1).Unit(L"px"));
      out.push_back(Number(L"Ink Coverage", 85, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Paper Tooth", 20, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropSignalLedger:
      out.push_back(Number(L"Columns", 6, 2, 10, 1));
      out.push_back(Number(L"Row Density", 58, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Persistence", 70, 0, 100, 0.4).Percent());
      break;
    case EffectType::BackdropMorningLinen:
      out.push_back(Number(L"Weave", 36, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Relief", 22, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Light Spread", 65, 0, 100, 0.4).Percent());
      break;
    default:
      break;
  }
}

}  // namespace

void AppendBackdropParams(EffectType type, std::vector<EffectParam>& out) {
  const std::int32_t index = BackdropEffectIndex(type);
  if (index < 0) return;
  AppendHead(out);
  AppendOverlayRows(type, out);
  AppendQuietAreaRows(type, out);
  AppendTail(index, out);
}

}  // namespace mt::project
