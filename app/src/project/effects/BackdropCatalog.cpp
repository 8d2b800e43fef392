#include "project/effects/BackdropCatalog.h"

namespace mt::project {
namespace {

struct BackdropRow {
  std::int32_t type;
  std::int32_t tier;
  const wchar_t* family;
  bool placeable;
  double loopSeconds;
  const wchar_t* description;
};

// In backdrop index order.
constexpr BackdropRow kBackdrops[kBackdropCount] = {
    {46, 0, L"Soft", true, 0, L"Slow fields of color travel gently across the frame."},
    {47, 0, L"Soft", true, 0, L"Layered color folds into a soft marbled flow."},
    {48, 0, L"Soft", true, 0, L"Broad pools of color float and merge."},
    {49, 0, L"Soft", true, 0, L"Curtains of light rise and bend across the frame."},
    {50, 0, L"Soft", true, 0, L"Moving light lattices cross like reflections on water."},
    {51, 0, L"Soft", true, 0, L"Clouds of color gather into a deep, quiet field."},
    {52, 0, L"Soft", true, 0, L"Soft plumes shear and curl as they travel."},
    {53, 0, L"Soft", true, 0, L"Overlapping circular waves spread and interfere."},
    {54, 1, L"Graphic", true, 0, L"A perspective grid travels toward a distant horizon."},
    {55, 1, L"Graphic", true, 0, L"Points of light stream forward through space."},
    {56, 1, L"Graphic", true, 0, L"A patterned bore turns and advances around the viewer."},
    {57, 1, L"Graphic", true, 0, L"Bright horizontal bands sweep across the frame."},
    {58, 1, L"Graphic", true, 0, L"A repeating pattern rotates and zooms continuously."},
    {59, 1, L"Graphic", true, 0, L"A ribboned column twists from side to side."},
    {60, 1, L"Graphic", true, 0, L"Interlocking curved tiles shift into new paths."},
    {61, 1, L"Graphic", true, 0, L"A field of dots rises and falls in travelling waves."},
    {62, 2, L"Deep", true, 0, L"Rounded fields gather, touch, and pull apart."},
    {63, 2, L"Deep", false, 0, L"A detailed orbit pattern changes along a closed path."},
    {64, 2, L"Deep", true, 0, L"Folded color repeats into rotating radial symmetry."},
    {65, 2, L"Deep", true, 0, L"Moving cells grow, meet, and separate."},
    {66, 2, L"Deep", true, 0, L"Fine streams of color follow a curling field."},
    {67, 2, L"Deep", true, 0, L"Translucent color layers build depth as they move."},
    {68, 2, L"Deep", true, 0, L"Repeating walls move steadily into the distance."},
    {69, 2, L"Deep", true, 0, L"Glass-like ribbons bend and offset the color beneath them."},
    {72, 3, L"Overlay Graphics", false, 0, L"A clean recording frame adds corner guides, a status light, and active audio meters."},
    {73, 3, L"Overlay Graphics", true, 0, L"A restrained optical reticle breathes and drifts over the shot."},
    {74, 3, L"Overlay Graphics", false, 0, L"A surveillance monitor adds camera data, scan lines, and detection boxes."},
    {75, 3, L"Overlay Graphics", true, 0, L"Luminous circuit paths race around the edge of the frame."},
    {76, 3, L"Overlay Graphics", false, 0, L"Hand-drawn review marks sketch themselves around the action."},
    {77, 3, L"Overlay Graphics", true, 0, L"Fine botanical ornaments grow and shimmer at the frame edges."},
    {86, 0, L"Cinema", false, 20, L"A narrow shaft of warm light opens into a dark room."},
    {87, 1, L"News", false, 12, L"Flat panels and fine rules frame a clear headline area."},
    {88, 1, L"Music", false, 4, L"Rounded color blocks stretch and settle around the frame."},
    {89, 0, L"Cartoon", false, 16, L"Irregular cut-paper silhouettes overlap beneath an open sky."},
    {90, 1, L"Retro", false, 10, L"Broad ink shapes overlap on lightly textured paper."},
    {91, 1, L"Hacker", false, 10, L"Short luminous marks update in ordered columns."},
    {92, 0, L"Calm", false, 32, L"Soft daylight moves over a lightly woven surface."},
    {126, 1, L"Pastel", true, 0, L"Broad pastel strata with stepped lighting and soft colored contours."},
    {127, 1, L"Pastel", true, 0, L"Rounded pastel cloud surfaces with scalloped cel shadows."},
    {128, 1, L"Cartoon", true, 0, L"Glossy candy folds with bold cartoon shading."},
    {129, 1, L"Cartoon", true, 0, L"Sweeping comic ribbons with crisp ink contours."},
    {130, 1, L"Dark", true, 0, L"Dark beveled planes crossed by thin illuminated edges."},
    {131, 1, L"Dark", true, 0, L"Dark enamel ripples with offset rings and shaded relief."},
    {132, 1, L"Romance", true, 0, L"Soft ruby hearts drift through a red velvet field."},
    {133, 1, L"Romance", true, 0, L"Pearl hearts float over warm white with soft rose shadows."},
    {134, 1, L"Romance", true, 0, L"Luminous rose hearts emerge from a deep midnight field."},
    {135, 1, L"Romance", true, 0, L"Soft heart-shaped ripples wash across a light pink field."},
    {136, 1, L"Romance Cel", true, 0, L"Cut-paper hearts with crisp stepped shading on scarlet."},
    {137, 1, L"Romance Cel", true, 0, L"Ink-edged heart stamps on an ivory paper field."},
    {138, 1, L"Romance Cel", true, 0, L"Cel-shaded crimson heart emblems against near-black ink."},
    {139, 1, L"Romance Cel", true, 0, L"Playful heart stickers with colored outlines on light blush."},
    {140, 1, L"Psychedelic", true, 0, L"Rotating psychedelic petals with stepped enamel bands."},
    {141, 1, L"Psychedelic", true, 0, L"Surreal eyes drift through an undulating ink garden."},
    {142, 1, L"Psychedelic", true, 0, L"Warped checker ribbons and thick psychedelic ink contours."},
    {143, 1, L"Psychedelic", true, 0, L"Nested moons and rippling orbital engravings on dark indigo."},
    {144, 1, L"Cartoon Playground", true, 0, L"Puffy marching cushions with soft bevels and little sleepy faces."},
    {145, 1, L"Cartoon Playground", true, 0, L"Ringed sleepy worlds bob through a broad midnight sky."},
    {146, 1, L"Cartoon Playground", true, 0, L"Polished jellybean shapes tumble over curved candy stripes."},
    {147, 1, L"Cartoon Playground", true, 0, L"Uneven window panes wobble with elastic beveled frames."},
    {148, 1, L"Cartoon Playground", true, 0, L"Interwoven noodle ribbons curl through contrasting enamel bands."},
    {149, 1, L"Cartoon Playground", true, 0, L"Milky tea waves carry glossy pearls beneath a tilted straw."},
    {150, 1, L"Cartoon Playground", true, 0, L"Scalloped mushroom canopies sway above a tiny stem village."},
    {151, 1, L"Cartoon Playground", true, 0, L"Striped bent socks bounce with elastic heels and cuffs."},
    {152, 1, L"Cartoon Playground", true, 0, L"Meshing gummy cogwheels turn through stepped sugar highlights."},
    {153, 1, L"Cartoon Playground", true, 0, L"Irregular smooth stones glance around with curious paired eyes."},
    {154, 1, L"Cozy Funk", true, 0, L"Padded diamond patches rise and settle along stitched seams."},
    {155, 1, L"Cozy Funk", true, 0, L"Rounded toast tiles warm with crust bands and butter diamonds."},
    {156, 1, L"Cozy Funk", true, 0, L"Zigzags and curling loops alternate across a wavy textile field."},
    {157, 1, L"Cozy Funk", true, 0, L"Scalloped daisies rotate around rich sunken flower centers."},
    {158, 1, L"Cozy Funk", true, 0, L"Layered pudding hills rock beneath smooth caramel caps."},
    {159, 1, L"Cozy Funk", true, 0, L"Folded paper diamonds sail on fine wavering strings."},
    {160, 1, L"Cozy Funk", true, 0, L"Interlocking knitted chevrons breathe with woven rib shading."},
    {161, 1, L"Cozy Funk", true, 0, L"Stacked rubber arches bend over broad shaded rainbow bands."},
    {162, 1, L"Cozy Funk", true, 0, L"Warm wax lobes merge into a slow, continuous lounge field."},
    {163, 1, L"Cozy Funk", true, 0, L"Hanging crescents and diamonds sway from fine mobile wires."},
    {164, 1, L"Pixel Demos", true, 0, L"Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid."},
    {165, 1, L"Pixel Demos", true, 0, L"Stacked metallic raster bands weave over a stepped midnight wave."},
    {166, 1, L"Pixel Demos", true, 0, L"Angular tiled walls spiral into a pixelated blue and amber vanishing point."},
    {167, 1, L"Pixel Demos", true, 0, L"A rotating, zooming mosaic of nested square tiles in a warm limited palette."},
    {168, 1, L"Pixel Demos", true, 0, L"Broad twisting ribbons cross a dark raster field with stepped face shading."},
    {169, 1, L"Pixel Demos", true, 0, L"Layers of square stars stream through an indigo pixel sky."},
    {170, 1, L"Pixel Demos", true, 0, L"Two moving wave sources create hard-edged teal and cream interference bands."},
    {171, 1, L"Pixel Demos", true, 0, L"A scrolling checker floor meets a striped sunset on a low-resolution horizon."},};

constexpr std::wstring_view kWithdrawnReason =
    L"Withdrawn from the gallery and from every placement tool. A project that already places "
    L"one still loads, renders, and round-trips it.";
constexpr std::wstring_view kAuthoredReason =
    L"One of the seven authored designs. It is held out of the gallery and out of every "
    L"placement tool until the per-design release proof in BACKDROPS_AND_BORDERS_PLAN.md BX3.3 "
    L"is green. A project that already places one still loads, renders, and round-trips it.";

const BackdropRow* RowOf(EffectType type) {
  const std::int32_t index = BackdropEffectIndex(type);
  return index < 0 ? nullptr : &kBackdrops[index];
}

}  // namespace

const std::vector<EffectType>& AllBackdrops() {
  static const std::vector<EffectType> kAll = [] {
    std::vector<EffectType> list;
    list.reserve(kBackdropCount);
    for (const BackdropRow& row : kBackdrops) list.push_back(static_cast<EffectType>(row.type));
    return list;
  }();
  return kAll;
}

const std::vector<EffectType>& BackdropCatalog() {
  static const std::vector<EffectType> kCatalog = [] {
    std::vector<EffectType> list;
    for (const BackdropRow& row : kBackdrops) {
      if (row.placeable) list.push_back(static_cast<EffectType>(row.type));
    }
    return list;
  }();
  return kCatalog;
}

std::int32_t BackdropEffectIndex(EffectType type) {
  const auto t = static_cast<std::int32_t>(type);
  if (t >= 46 && t <= 69) return t - 46;
  if (t >= 72 && t <= 77) return t - 72 + 24;
  if (t >= 86 && t <= 92) return t - 86 + 30;
  if (t >= 126 && t <= 171) return t - 126 + 37;
  return -1;
}

bool IsBackdropOverlay(EffectType type) {
  const auto t = static_cast<std::int32_t>(type);
  return t >= 72 && t <= 77;
}

std::int32_t BackdropTier(EffectType type) {
  const BackdropRow* row = RowOf(type);
  return row != nullptr ? row->tier : -1;
}

std::wstring_view BackdropFamily(EffectType type) {
  const BackdropRow* row = RowOf(type);
  return row != nullptr ? row->family : L"Backdrops";
}

bool BackdropIsPlaceable(EffectType type) {
  const BackdropRow* row = RowOf(type);
  return row != nullptr && row->placeable;
}

std::wstring_view BackdropHoldReason(EffectType type) {
  const BackdropRow* row = RowOf(type);
  if (row == nullptr) return kWithdrawnReason;
  if (row->placeable) return L"";
  const auto t = static_cast<std::int32_t>(type);
  return (t >= 86 && t <= 92) ? kAuthoredReason : kWithdrawnReason;
}

double BackdropLoopSeconds(EffectType type) {
  const BackdropRow* row = RowOf(type);
  return row != nullptr ? row->loopSeconds : 0.0;
}

std::wstring_view BackdropDescription(EffectType type) {
  const BackdropRow* row = RowOf(type);
  return row != nullptr ? row->description : L"";
}

}  // namespace mt::project
