#include "project/effects/Effect.h"

#include <array>
#include <cmath>

namespace mt::project {
namespace {

constexpr std::array<std::string_view, kEffectTypeCount> kEffectKeys = {
    "transform",
    "gaussianBlur",
    "brightnessContrast",
    "colorBalance",
    "lumaKey",
    "chromaKey",
    "dropShadow",
    "sharpen",
    "stabilize",
    "slowShutter",
    "stepRate",
    "frameHold",
    "timecode",
    "vhs",
    "oldFilm",
    "filmBurn",
    "nightScope",
    "toyCamera",
    "look",
    "celShade",
    "inkBleed",
    "paintDrip",
    "crtScanlines",
    "pixelGrid",
    "signalTear",
    "neonEdge",
    "plasmaBloom",
    "prismSpin",
    "thermalScan",
    "heatShimmer",
    "xRayPulse",
    "filmGrain",
    "dither",
    "halftone",
    "bokeh",
    "dustAndScratches",
    "lightLeak",
    "gradientWash",
    "softNoise",
    "particleSystem",
    "musicVisualization",
    "border",
    "gain",
    "highPass",
    "lowPass",
    "compressor",
    "backdrop_drift",
    "backdrop_warp",
    "backdrop_liquid",
    "backdrop_aurora",
    "backdrop_caustics",
    "backdrop_nebula",
    "backdrop_smoke",
    "backdrop_ripples",
    "backdrop_grid_horizon",
    "backdrop_starfield",
    "backdrop_tunnel",
    "backdrop_bars",
    "backdrop_rotozoom",
    "backdrop_twister",
    "backdrop_truchet",
    "backdrop_halftone_wave",
    "backdrop_metaballs",
    "backdrop_escape",
    "backdrop_kaleidoscope",
    "backdrop_voronoi",
    "backdrop_flow",
    "backdrop_volume",
    "backdrop_corridor",
    "backdrop_refract",
    "cutout",
    "denoise",
    "backdrop_field_recorder",
    "backdrop_long_range_scope",
    "backdrop_watchtower",
    "backdrop_neon_circuit",
    "backdrop_ink_notes",
    "backdrop_gilded_garden",
    "follow",
    "lensAnamorphic",
    "lensSwirl",
    "lensMist",
    "lensOldGlass",
    "lensTiltShift",
    "paperTexture",
    "shadowPattern",
    "backdrop_lightwell",
    "backdrop_bulletin_layers",
    "backdrop_elastic_blocks",
    "backdrop_paper_hills",
    "backdrop_offset_print",
    "backdrop_signal_ledger",
    "backdrop_morning_linen",
    "bloom",
    "posterize",
    "vignette",
    "chromaticAberration",
    "lensDistortion",
    "directionalBlur",
    "radialBlur",
    "zoomBlur",
    "pixelate",
    "edgeDetect",
    "emboss",
    "toneMap",
    "lensFlare",
    "lightShafts",
    "lensDirt",
    "bleachBypass",
    "duotone",
    "colorThreshold",
    "colorInvert",
    "solarize",
    "channelSplit",
    "heatDistortion",
    "screenShake",
    "digitalGlitch",
    "kaleidoscope",
    "edgeSmoothing",
    "deband",
    "letterbox",
    "crossProcess",
    "colorIsolation",
    "aperture",
    "analogTv",
    "captions",
    "backdrop_pastel_terraces",
    "backdrop_cloud_cushions",
    "backdrop_candy_melt",
    "backdrop_comic_swell",
    "backdrop_midnight_facets",
    "backdrop_nocturne_rings",
    "backdrop_velvet_hearts",
    "backdrop_porcelain_hearts",
    "backdrop_midnight_hearts",
    "backdrop_rosewater",
    "backdrop_scarlet_paper",
    "backdrop_love_letters",
    "backdrop_ink_hearts",
    "backdrop_blush_stickers",
    "backdrop_chromatic_orchard",
    "backdrop_watching_garden",
    "backdrop_melted_checkers",
    "backdrop_lunar_ink",
    "backdrop_marshmallow_parade",
    "backdrop_sleepy_planets",
    "backdrop_jellybean_jumble",
    "backdrop_wobbly_windows",
    "backdrop_noodle_dance",
    "backdrop_bubble_tea",
    "backdrop_mushroom_village",
    "backdrop_sock_hop",
    "backdrop_gummy_gears",
    "backdrop_googly_pebbles",
    "backdrop_cozy_quilt",
    "backdrop_toasty_tiles",
    "backdrop_squiggle_safari",
    "backdrop_daisy_disco",
    "backdrop_pudding_peaks",
    "backdrop_paper_kites",
    "backdrop_sweater_weather",
    "backdrop_rubber_rainbows",
    "backdrop_lava_lounge",
    "backdrop_moonlit_mobiles",
    "backdrop_pixel_plasma",
    "backdrop_copper_cascade",
    "backdrop_bitplane_tunnel",
    "backdrop_diskette_rotozoom",
    "backdrop_raster_ribbons",
    "backdrop_dot_matrix_flight",
    "backdrop_interlace_rings",
    "backdrop_checker_odyssey",
    "analogFinish",
    "receiver",
    "chromaticZoom",
    "pictureTube",
    "swirlBokeh",};

// Keys written by earlier versions for the forty retired creative effects, in
// the order that fixes their mapping (see LegacyCreativeType).
constexpr std::array<std::string_view, 40> kLegacyCreativeKeys = {
    "toonImpact",      "inkPanic",          "rubberReality",        "boilingOutline",
    "comicDetonation", "meltedCrayon",      "fireTrail",            "emberSwarm",
    "infernoPortal",   "pixelCombustion",   "arcadeDamage",         "comboFrenzy",
    "bossWarning",     "powerUpAura",       "lowHealthVision",      "pixelMagnet",
    "voxelExplosion",  "crtPossession",     "dataCorruptionBloom",  "glitchTentacles",
    "infiniteFeedbackTunnel", "plasmaStorm", "copperBarCrusher",    "rasterWarp",
    "tunnelFlight",    "metaballMutation",  "fractalInfection",     "kaleidoscopeReactor",
    "impossibleMosaic", "gravityFailure",   "paperMonster",         "stickerStampede",
    "googlyEverything", "slimeLens",        "bubbleTrouble",        "xRayFreakout",
    "dreamEater",      "timeSmear",         "reverseDebris",        "beatBeast",
};

// Position i of the retired list maps to one of four base types by i / 10,
// then one of three neighbours by (i mod 10) mod 3.
EffectType LegacyCreativeType(std::size_t i) {
  constexpr std::int32_t kBase[4] = {19, 22, 25, 28};
  return static_cast<EffectType>(kBase[i / 10] + static_cast<std::int32_t>((i % 10) % 3));
}

std::int32_t Raw(EffectType type) { return static_cast<std::int32_t>(type); }

bool InRange(EffectType type, std::int32_t first, std::int32_t last) {
  const std::int32_t t = Raw(type);
  return t >= first && t <= last;
}

constexpr std::wstring_view kGradientSeparator = L"/";

}  // namespace

EffectParam::EffectParam() = default;

bool operator==(const EffectParam& a, const EffectParam& b) {
  return a.name == b.name && a.kind == b.kind && a.value == b.value && a.minimum == b.minimum &&
         a.maximum == b.maximum && a.defaultValue == b.defaultValue &&
         a.appliesToChoiceMask == b.appliesToChoiceMask &&
         a.controlsChoiceMask == b.controlsChoiceMask && a.step == b.step &&
         a.percent == b.percent && a.angle == b.angle && a.boolean == b.boolean &&
         a.unit == b.unit && a.logarithmic == b.logarithmic && a.hue == b.hue &&
         a.choices == b.choices && a.gradient == b.gradient && a.reference == b.reference &&
         a.referenceScope == b.referenceScope && a.text == b.text && a.animation == b.animation;
}

std::string_view EffectTypeKey(EffectType type) {
  const std::int32_t t = Raw(type);
  if (t < 1 || t >= kEffectTypeCount) return kEffectKeys[0];
  return kEffectKeys[static_cast<std::size_t>(t)];
}

bool EffectTypeFromKey(std::string_view key, EffectType& out) {
  if (key == "filmEmulation") {
    out = EffectType::AnalogFinish;
    return true;
  }
  for (std::size_t i = 0; i < kEffectKeys.size(); ++i) {
    if (kEffectKeys[i] == key) {
      out = static_cast<EffectType>(i);
      return true;
    }
  }
  for (std::size_t i = 0; i < kLegacyCreativeKeys.size(); ++i) {
    if (kLegacyCreativeKeys[i] == key) {
      out = LegacyCreativeType(i);
      return true;
    }
  }
  return false;
}

EffectDomain DomainOf(EffectType type) {
  const std::int32_t t = Raw(type);
  return ((t >= 42 && t <= 45) || t == 71) ? EffectDomain::Audio : EffectDomain::Vuzer;
}

ProgramUnit ProgramUnitOf(EffectType type) {
  switch (Raw(type)) {
    case 10:
    case 11:
      return ProgramUnit::FrameSelection;
    case 9:
      return ProgramUnit::TemporalBlend;
    case 41:
    case 78:
    case 123:
      return ProgramUnit::Placement;
    case 42:
    case 43:
    case 44:
    case 45:
    case 71:
      return ProgramUnit::AudioEffects;
    default:
      return ProgramUnit::VideoEffects;
  }
}

std::string_view ProgramUnitSlug(ProgramUnit unit) {
  switch (unit) {
    case ProgramUnit::FrameSelection: return "frame_selection";
    case ProgramUnit::TemporalBlend: return "temporal_blend";
    case ProgramUnit::Placement: return "placement";
    case ProgramUnit::AudioEffects: return "audio_effects";
    default: return "video_effects";
  }
}

bool IsTapeEffect(EffectType type) { return InRange(type, 13, 17); }
bool IsCreativeEffect(EffectType type) { return InRange(type, 19, 30); }
bool IsOverlayEffect(EffectType type) {
  return InRange(type, 31, 38) || Raw(type) == 84 || Raw(type) == 85;
}
bool IsBackdropEffect(EffectType type) {
  return InRange(type, 46, 69) || InRange(type, 72, 77) || InRange(type, 86, 92) ||
         InRange(type, 126, 171);
}
bool IsLensEffect(EffectType type) { return InRange(type, 79, 83); }
bool IsPostFxEffect(EffectType type) { return InRange(type, 93, 122); }

std::int32_t TapeEffectIndex(EffectType type) { return IsTapeEffect(type) ? Raw(type) - 13 : -1; }
std::int32_t CreativeEffectIndex(EffectType type) {
  return IsCreativeEffect(type) ? Raw(type) - 19 : -1;
}
std::int32_t OverlayEffectIndex(EffectType type) {
  if (InRange(type, 31, 38)) return Raw(type) - 31;
  if (Raw(type) == 84) return 8;
  if (Raw(type) == 85) return 9;
  return -1;
}
std::int32_t LensEffectIndex(EffectType type) { return IsLensEffect(type) ? Raw(type) - 79 : -1; }

bool EffectHasMix(EffectType type) {
  const std::int32_t t = Raw(type);
  switch (t) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 9: case 70: case 124:
      return true;
    default:
      break;
  }
  return InRange(type, 13, 17) || InRange(type, 19, 30) || InRange(type, 79, 83) ||
         InRange(type, 93, 122) || InRange(type, 172, 176);
}

bool EffectHonorsPreviewView(EffectType type) {
  const std::int32_t t = Raw(type);
  return t == 4 || t == 5 || t == 70;
}

std::wstring_view CanonicalEffectParamName(std::wstring_view name) {
  if (name == L"Blurriness") return L"Radius";
  if (name == L"Repeat Edge Pixels") return L"Extend Edges";
  if (name == L"Spill Suppression") return L"Despill";
  if (name == L"Edge Feather") return L"Softness";
  return name;
}

const EffectParam* Effect::Find(std::wstring_view name) const {
  const std::wstring_view canonical = CanonicalEffectParamName(name);
  for (const EffectParam& param : params) {
    if (param.name == name || param.name == canonical) return &param;
  }
  return nullptr;
}

EffectParam* Effect::Find(std::wstring_view name) {
  return const_cast<EffectParam*>(static_cast<const Effect&>(*this).Find(name));
}

double Effect::Evaluate(std::wstring_view name, std::int64_t time) const {
  const EffectParam* param = Find(name);
  return param != nullptr ? param->value.Evaluate(time) : 0.0;
}

const EffectParam* ControllingChoice(const std::vector<EffectParam>& params) {
  const EffectParam* first = nullptr;
  for (const EffectParam& param : params) {
    if (param.kind != EffectParamKind::Choice) continue;
    if (param.controlsChoiceMask) return &param;
    if (first == nullptr) first = &param;
  }
  return first;
}

ChoiceMaskRule ChoiceMaskRuleOf(EffectType type) {
  return type == EffectType::MusicVisualization ? ChoiceMaskRule::VisualizationStyles
                                                : ChoiceMaskRule::Generic;
}

std::uint64_t ChoiceMaskBit(double choiceValue, ChoiceMaskRule rule) {
  const double index = std::floor(choiceValue + 0.5);  // halves up
  if (!(index >= 0.0)) return 0;
  if (rule == ChoiceMaskRule::VisualizationStyles) {
    if (index > 70.0) return 0;
    return std::uint64_t{1} << (index >= 59.0 ? 63 : static_cast<int>(index));
  }
  if (index >= 64.0) return 0;
  return std::uint64_t{1} << static_cast<int>(index);
}

bool EffectParamApplies(const std::vector<EffectParam>& params, const EffectParam& param,
                        std::int64_t time, ChoiceMaskRule rule) {
  if (param.appliesToChoiceMask == 0) return true;
  const EffectParam* choice = ControllingChoice(params);
  if (choice == nullptr) return false;
  return (param.appliesToChoiceMask & ChoiceMaskBit(choice->value.Evaluate(time), rule)) != 0;
}

bool EffectParamApplies(const Effect& effect, const EffectParam& param, std::int64_t time) {
  return EffectParamApplies(effect.params, param, time, ChoiceMaskRuleOf(effect.type));
}

const zk::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path) {
  const std::size_t slash = path.find(kGradientSeparator);
  // A parameter whose own name holds a "/" is found by its whole name first.
  if (const EffectParam* whole = effect.Find(path); whole != nullptr || slash == path.npos) {
    if (whole == nullptr) return nullptr;
    if (whole->kind == EffectParamKind::Number || whole->kind == EffectParamKind::Choice) {
      return &whole->value;
    }
    return nullptr;
  }
  const EffectParam* param = effect.Find(path.substr(0, slash));
  if (param == nullptr || param->kind != EffectParamKind::Gradient) return nullptr;
  return ResolveGradientCurve(param->gradient, path.substr(slash + 1));
}

zk::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path) {
  return const_cast<zk::Curve*>(ResolveEffectCurve(static_cast<const Effect&>(effect), path));
}

double EvaluateEffectPath(const Effect& effect, std::wstring_view path, std::int64_t time) {
  const zk::Curve* curve = ResolveEffectCurve(effect, path);
  return curve != nullptr ? curve->Evaluate(time) : 0.0;
}

std::size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect) {
  const auto unit = static_cast<std::int32_t>(ProgramUnitOf(effect.type));
  std::size_t position = 0;
  while (position < effects.size() &&
         static_cast<std::int32_t>(ProgramUnitOf(effects[position].type)) <= unit) {
    ++position;
  }
  effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(position), std::move(effect));
  return position;
}

}  // namespace mt::project
