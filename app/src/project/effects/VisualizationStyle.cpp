#include "project/effects/VisualizationStyle.h"

#include <utility>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

void SetIfPresent(Effect& effect, const wchar_t* name, double value) {
  if (EffectParam* param = effect.Find(name)) SetConstant(param->value, value);
}

// Indexed by style value.
// clang-format off
constexpr const wchar_t* kStyleNames[] = {
    L"Bars",
    L"Curve",
    L"Scroll",
    L"Ring",
    L"Orb",
    L"Terrain",
    L"Dots",
    L"Burst",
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
    L"Light Bars",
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
    L"Edge",
    L"Paper Cut",
    L"Woodcut",
    L"Watercolor",
    L"Stained Glass",
    L"Woven",
    L"Circuit",
    L"Dunes",
    L"Op Art",
    L"Pixel Skyline",
    L"Lacquer",
    L"Vortex",
    L"Interference",
    L"Plasma",
    L"Prism Waves",
    L"Silk",
    L"Electric Filaments",
    L"Wavefold",
    L"Spiral Echo",
    L"Spectral Matrix",
    L"Chrome",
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
};
constexpr const char* kStyleSlugs[] = {
    "bars",
    "curve",
    "scroll",
    "ring",
    "orb",
    "terrain",
    "dots",
    "burst",
    "drift",
    "warp",
    "liquid",
    "aurora",
    "caustics",
    "nebula",
    "smoke",
    "ripples",
    "grid_horizon",
    "starfield",
    "tunnel",
    "light_bars",
    "rotozoom",
    "twister",
    "truchet",
    "halftone_wave",
    "metaballs",
    "escape",
    "kaleidoscope",
    "voronoi",
    "flow",
    "volume",
    "corridor",
    "refract",
    "edge",
    "paper_cut",
    "woodcut",
    "watercolor",
    "stained_glass",
    "woven",
    "circuit",
    "dunes",
    "op_art",
    "pixel_skyline",
    "lacquer",
    "vortex",
    "interference",
    "plasma",
    "prism_waves",
    "silk",
    "electric_filaments",
    "wavefold",
    "spiral_echo",
    "spectral_matrix",
    "chrome",
    "pastel_terraces",
    "cloud_cushions",
    "candy_melt",
    "comic_swell",
    "midnight_facets",
    "nocturne_rings",
    "velvet_hearts",
    "porcelain_hearts",
    "midnight_hearts",
    "rosewater",
    "scarlet_paper",
    "love_letters",
    "ink_hearts",
    "blush_stickers",
    "chromatic_orchard",
    "watching_garden",
    "melted_checkers",
    "lunar_ink",
};
constexpr const char* kStyleDescriptions[] = {
    "A camera moving through a hall of spectrum-driven luminous pillars.",
    "Layered luminous ribbons shaped by the spectrum.",
    "The song's waveform running past a playhead mark, with what is coming on the other side.",
    "A luminous spectrum ring surrounded by a full-frame atmospheric field.",
    "A sphere that breathes with the low end and sends a ring out on each beat.",
    "A three-dimensional landscape shaped by spectrum history, with light and atmospheric depth.",
    "A grid of dots, frequency along one axis and time along the other.",
    "Full-frame radial light, spectral rays and expanding shock fronts on the beat.",
    "Drift backdrop with music-driven color, intensity and motion.",
    "Warp backdrop with music-driven color, intensity and motion.",
    "Liquid backdrop with music-driven color, intensity and motion.",
    "Aurora backdrop with music-driven color, intensity and motion.",
    "Caustics backdrop with music-driven color, intensity and motion.",
    "Nebula backdrop with music-driven color, intensity and motion.",
    "Smoke backdrop with music-driven color, intensity and motion.",
    "Ripples backdrop with music-driven color, intensity and motion.",
    "Grid Horizon backdrop with music-driven color, intensity and motion.",
    "Starfield backdrop with music-driven color, intensity and motion.",
    "Tunnel backdrop with music-driven color, intensity and motion.",
    "Light Bars backdrop with music-driven color, intensity and motion.",
    "Rotozoom backdrop with music-driven color, intensity and motion.",
    "Twister backdrop with music-driven color, intensity and motion.",
    "Truchet backdrop with music-driven color, intensity and motion.",
    "Halftone Wave backdrop with music-driven color, intensity and motion.",
    "Metaballs backdrop with music-driven color, intensity and motion.",
    "Escape backdrop with music-driven color, intensity and motion.",
    "Kaleidoscope backdrop with music-driven color, intensity and motion.",
    "Voronoi backdrop with music-driven color, intensity and motion.",
    "Flow backdrop with music-driven color, intensity and motion.",
    "Volume backdrop with music-driven color, intensity and motion.",
    "Corridor backdrop with music-driven color, intensity and motion.",
    "Refract backdrop with music-driven color, intensity and motion.",
    "A soft spectrum along one edge of the frame, anchored to a corner and fading along the edge.",
    "A flight through layered sculpted apertures with thickness, shadows and depth.",
    "An interlocking timber lattice with carved grain and deep occluded spaces.",
    "A camera moving through translucent three-dimensional pigment clouds.",
    "Suspended glass crystals with faceted highlights in a deep atmospheric chamber.",
    "A twisting woven canopy made of interlaced three-dimensional strands.",
    "Raised circuit architecture with luminous channels and recessed streets.",
    "A low flight over sculpted dunes with raking light and fine surface ripples.",
    "A twisting three-dimensional optical chamber with shaded striped walls.",
    "A flight between solid voxel towers with glowing windows and deep streets.",
    "Glossy sculptural masses with marbled surfaces, reflections and occlusion.",
    "Curling fluid patterns with a luminous center and spectrum-driven distortion.",
    "Overlapping wave fields with moving interference fringes.",
    "Rolling plasma colors formed by nested audio-modulated oscillators.",
    "Warped prismatic waves with shifting color and bright interference folds.",
    "Flowing silk-like light with layered folds driven by the music.",
    "Branching electric light through a turbulent, audio-reactive noise field.",
    "Continuously folding patterns with evolving symmetries and spectral contrast.",
    "Receding spiral echoes with beat-driven distortion and color.",
    "A cellular light field rippling with individual frequency bands.",
    "Liquid metallic patterns with bright folds and a moving spectral sheen.",
    "Broad pastel strata with stepped lighting and soft colored contours.",
    "Rounded pastel cloud surfaces with scalloped cel shadows.",
    "Glossy candy folds with bold cartoon shading.",
    "Sweeping comic ribbons with crisp ink contours.",
    "Dark beveled planes crossed by thin illuminated edges.",
    "Dark enamel ripples with offset rings and shaded relief.",
    "Soft ruby hearts drift through a red velvet field.",
    "Pearl hearts float over warm white with soft rose shadows.",
    "Luminous rose hearts emerge from a deep midnight field.",
    "Soft heart-shaped ripples wash across a light pink field.",
    "Cut-paper hearts with crisp stepped shading on scarlet.",
    "Ink-edged heart stamps on an ivory paper field.",
    "Cel-shaded crimson heart emblems against near-black ink.",
    "Playful heart stickers with colored outlines on light blush.",
    "Rotating psychedelic petals with stepped enamel bands.",
    "Surreal eyes drift through an undulating ink garden.",
    "Warped checker ribbons and thick psychedelic ink contours.",
    "Nested moons and rippling orbital engravings on dark indigo.",
};
// clang-format on

std::size_t StyleIndex(VisualizationStyle style) {
  const auto value = static_cast<std::uint32_t>(style);
  return value <= static_cast<std::uint32_t>(kLastVisualizationStyle) ? value : 0;
}

// The backdrop effect type each of the styles 53..70 mirrors (same display name).
constexpr std::int32_t kBackdropTwinOffset = 73;

}  // namespace

const wchar_t* VisualizationStyleName(VisualizationStyle style) {
  return kStyleNames[StyleIndex(style)];
}

const char* VisualizationStyleSlug(VisualizationStyle style) {
  return kStyleSlugs[StyleIndex(style)];
}

const char* VisualizationStyleDescription(VisualizationStyle style) {
  return kStyleDescriptions[StyleIndex(style)];
}

bool ReadVisualizationStyleSlug(std::string_view slug, VisualizationStyle* out) {
  if (out == nullptr) return false;
  for (std::int32_t style = 0; style <= kLastVisualizationStyle; ++style) {
    if (slug == kStyleSlugs[style]) {
      *out = static_cast<VisualizationStyle>(style);
      return true;
    }
  }
  return false;
}

Gradient DefaultVisualizationGradient() {
  Gradient gradient;
  gradient.colorStops = {MakeGradientColorStop(1, 0, 0.18, 0.32, 0.86), MakeGradientColorStop(2, 45, 0.58, 0.38, 0.94),
                         MakeGradientColorStop(3, 80, 0.22, 0.84, 0.96),
                         MakeGradientColorStop(4, 100, 0.77, 0.96, 1.0)};
  gradient.opacityStops = {MakeGradientOpacityStop(5, 0, 100), MakeGradientOpacityStop(6, 100, 100)};
  return gradient;
}

Gradient EdgeVisualizationGradient() {
  Gradient gradient = DefaultVisualizationGradient();
  static constexpr double kColors[4][3] = {{0.98, 0.42, 0.62}, {0.96, 0.52, 0.7}, {0.9, 0.62, 0.86}, {0.8, 0.72, 0.98}};
  for (size_t i = 0; i < 4 && i < gradient.colorStops.size(); ++i) {
    SetConstant(gradient.colorStops[i].red, kColors[i][0]);
    SetConstant(gradient.colorStops[i].green, kColors[i][1]);
    SetConstant(gradient.colorStops[i].blue, kColors[i][2]);
  }
  if (gradient.opacityStops.size() >= 2) {
    SetConstant(gradient.opacityStops[0].alpha, 100.0);
    SetConstant(gradient.opacityStops[1].alpha, 35.0);
  }
  return gradient;
}

bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style) {
  if (effect.type != EffectType::MusicVisualization) return false;
  const int32_t value = static_cast<int32_t>(style);
  if (value >= 53 && value <= kLastVisualizationStyle) {
    const Effect backdrop = MakeEffect(static_cast<EffectType>(value + kBackdropTwinOffset), 0);
    EffectParam* color = effect.Find(L"Color");
    const EffectParam* source = backdrop.Find(L"Gradient");
    if (color != nullptr && source != nullptr) {
      color->gradient = source->gradient;
      std::vector<GradientColorStop>& stops = color->gradient.Write().colorStops;
      if (stops.size() >= 2) {
        GradientColorStop extra = stops[1];
        extra.id = 6;
        SetConstant(extra.offset, 35.0);
        stops.insert(stops.begin() + 1, std::move(extra));
      }
    }
    SetIfPresent(effect, L"Speed", 65.0);
    SetIfPresent(effect, L"Glow", 0.0);
    return true;
  }
  if (style == VisualizationStyle::Edge) {
    SetIfPresent(effect, L"Attack", 30.0);
    SetIfPresent(effect, L"Release", 400.0);
    SetIfPresent(effect, L"Time Smoothing", 120.0);
    SetIfPresent(effect, L"Smoothing", 45.0);
    SetIfPresent(effect, L"Bands", 40.0);
    SetIfPresent(effect, L"High Frequency", 10000.0);
    SetIfPresent(effect, L"Fill", 60.0);
    SetIfPresent(effect, L"Glow", 35.0);
    SetIfPresent(effect, L"Beat Response", 0.0);
    SetIfPresent(effect, L"Beat Amount", 25.0);
    SetIfPresent(effect, L"Color Along", 1.0);
    if (EffectParam* color = effect.Find(L"Color")) color->gradient = EdgeVisualizationGradient();
    return true;
  }
  return false;
}

}  // namespace mt::project
