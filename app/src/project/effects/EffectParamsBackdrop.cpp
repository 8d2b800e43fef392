// Backdrop lists: a shared head of blend and placement rows, the type's own
// rows (the overlay backdrops and the authored designs have some), a shared
// tail, and a starting gradient from the type's colours.
#include "framework/core/Curve.h"
#include "project/effects/Gradient.h"
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

void SetStopColor(GradientColorStop& stop, const Rgb& color) {
  stop.red = zk::ConstantCurve(color.r);
  stop.green = zk::ConstantCurve(color.g);
  stop.blue = zk::ConstantCurve(color.b);
}

// A flat gradient of the first colour, its far stop taking the last colour; a
// third colour becomes a middle stop (id 5) at 55%.
Gradient StartingGradient(std::initializer_list<Rgb> colors) {
  const Rgb* c = colors.begin();
  Gradient gradient = MakeFlatGradient(c[0].r, c[0].g, c[0].b);
  if (colors.size() >= 3) {
    gradient.colorStops.insert(gradient.colorStops.begin() + 1, MakeGradientColorStop(5, 55.0, c[1].r, c[1].g, c[1].b));
  }
  SetStopColor(gradient.colorStops.back(), c[colors.size() - 1]);
  return gradient;
}

// "Quiet Area" keeps an area of the picture calm for titles; "Quiet Size" scales it.
ParamList QuietArea(int quietArea, ParamList own) {
  ParamList list = {Choice(L"Quiet Area", quietArea, {L"Center", L"Left", L"Right", L"Top", L"None"}),
                    Number(L"Quiet Size", 100, 50, 125, 0.4).Percent()};
  list.insert(list.end(), own.begin(), own.end());
  return list;
}

}  // namespace

ParamList Backdrop(std::initializer_list<Rgb> colors, ParamList own) {
  ParamList list = {
      BlendModeChoice(0),
      Percent(L"Opacity", 100),
      Number(L"Speed", 100, 0, 400, 0.4).Percent(),
      Number(L"Scale", 100, 10, 400, 0.4).Percent(),
      Number(L"Rotation", 0, -360, 360, 0.4).Angle(),
      Number(L"Offset X", 0, -200, 200, 0.4).Percent(),
      Number(L"Offset Y", 0, -200, 200, 0.4).Percent(),
  };
  list.insert(list.end(), own.begin(), own.end());
  list.push_back(Seed());
  list.push_back(Choice(L"Detail", 0, {L"Auto", L"Full", L"Half", L"Quarter"}));
  list.push_back(Choice(L"Ramp Source", 0, {L"Pattern", L"Position"}));
  list.push_back(GradientParam(L"Gradient", StartingGradient(colors)));
  return list;
}

// ---- The overlays: a frame of lines and read-outs drawn over the clip.

ParamList FieldRecorderRows() {
  return {
      Choice(L"Layout", 1, {L"Minimal", L"Standard", L"Detailed"}),
      Number(L"Inset", 5, 2, 14, 0.2).Percent(),
      Number(L"Line Weight", 2, 1, 8, 0.2).Unit(L"px"),
      Choice(L"Readout", 0, {L"Counter", L"Fixed", L"Off"}),
      // A toggle kept on the fine step of a plain number.
      Number(L"Audio Meters", 1, 0, 1, 0.01).Boolean(),
      Number(L"Meter Activity", 48, 0, 100, 0.4).Percent(),
  };
}

ParamList LongRangeScopeRows() {
  return {
      Choice(L"Reticle", 0, {L"Open Cross", L"Fine Cross", L"Range Marks"}),
      Number(L"Vignette", 58, 0, 100, 0.4).Percent(),
      Number(L"Line Weight", 2, 1, 6, 0.2).Unit(L"px"),
      Number(L"Sway", 9, 0, 100, 0.4).Percent(),
      Number(L"Breathing Rate", 10, 4, 24, 0.2).Unit(L"cpm"),
      Number(L"Lens Glint", 25, 0, 100, 0.4).Percent(),
  };
}

ParamList WatchtowerRows() {
  return {
      Choice(L"Layout", 0, {L"Clean", L"Monitor", L"Evidence"}), Number(L"Camera Number", 1, 1, 99, 1),
      Choice(L"Timestamp", 0, {L"Counter", L"Fixed", L"Off"}),   Number(L"Scan Line", 18, 0, 100, 0.4).Percent(),
      Choice(L"Detection Boxes", 1, {L"Off", L"One", L"Three"}), Number(L"Interference", 6, 0, 100, 0.4).Percent(),
  };
}

ParamList NeonCircuitRows() {
  return {
      Choice(L"Geometry", 0, {L"Rounded", L"Angular", L"Bracketed"}),
      Number(L"Nodes", 10, 4, 24, 1),
      Number(L"Line Weight", 3, 1, 12, 0.2).Unit(L"px"),
      Number(L"Glow", 38, 0, 100, 0.4).Percent(),
      Number(L"Pulse Width", 10, 2, 30, 0.4).Percent(),
      Number(L"Trail", 42, 0, 100, 0.4).Percent(),
  };
}

ParamList InkNotesRows() {
  return {
      Choice(L"Marks", 0, {L"Review", L"Emphasis", L"Playful"}),
      Number(L"Amount", 4, 1, 8, 1),
      Number(L"Stroke", 6, 2, 16, 0.2).Unit(L"px"),
      Number(L"Roughness", 28, 0, 100, 0.4).Percent(),
      Number(L"Hold", 40, 0, 90, 0.4).Percent(),
      Choice(L"Motion", 0, {L"Draw and Erase", L"Draw and Fade", L"Gentle Trace"}),
  };
}

ParamList GildedGardenRows() {
  return {
      Choice(L"Ornament", 0, {L"Olive", L"Fern", L"Laurel"}),
      Choice(L"Coverage", 0, {L"Two Corners", L"Four Corners", L"Side Vines"}),
      Number(L"Density", 46, 0, 100, 0.4).Percent(),
      Number(L"Line Weight", 2.5, 1, 8, 0.2).Unit(L"px"),
      Number(L"Leaf Motion", 12, 0, 100, 0.4).Percent(),
      Number(L"Shimmer", 24, 0, 100, 0.4).Percent(),
  };
}

// ---- The authored designs.

ParamList LightwellRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Beam Width", 26, 0, 100, 0.4).Percent(),
                                  Number(L"Spread", 48, 0, 100, 0.4).Percent(),
                                  Number(L"Dust", 18, 0, 100, 0.4).Percent(),
                              });
}

ParamList BulletinLayersRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Panels", 3, 1, 5, 1),
                                  Number(L"Gutter", 25, 0, 100, 0.4).Percent(),
                                  Number(L"Accent Width", 18, 0, 100, 0.4).Percent(),
                              });
}

ParamList ElasticBlocksRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Blocks", 4, 2, 6, 1),
                                  Number(L"Stretch", 45, 0, 100, 0.4).Percent(),
                                  Number(L"Hold", 55, 0, 100, 0.4).Percent(),
                              });
}

ParamList PaperHillsRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Layers", 4, 2, 5, 1),
                                  Number(L"Cut Roughness", 30, 0, 100, 0.4).Percent(),
                                  Number(L"Parallax", 35, 0, 100, 0.4).Percent(),
                              });
}

ParamList OffsetPrintRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Registration", 1.5, 0, 2, 0.1).Unit(L"px"),
                                  Number(L"Ink Coverage", 85, 0, 100, 0.4).Percent(),
                                  Number(L"Paper Tooth", 20, 0, 100, 0.4).Percent(),
                              });
}

ParamList SignalLedgerRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Columns", 6, 2, 10, 1),
                                  Number(L"Row Density", 58, 0, 100, 0.4).Percent(),
                                  Number(L"Persistence", 70, 0, 100, 0.4).Percent(),
                              });
}

ParamList MorningLinenRows(int quietArea) {
  return QuietArea(quietArea, {
                                  Number(L"Weave", 36, 0, 100, 0.4).Percent(),
                                  Number(L"Relief", 22, 0, 100, 0.4).Percent(),
                                  Number(L"Light Spread", 65, 0, 100, 0.4).Percent(),
                              });
}

}  // namespace mt::project::effect_params
