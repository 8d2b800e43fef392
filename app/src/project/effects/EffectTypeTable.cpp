// The effect type table: one row per type, in type order. A row names the
// type's key, words, domain, unit, family and flags, and builds its parameter
// descriptors with the shared row helpers (ParamRows.h); the family's list
// shape takes the type's own names and defaults as arguments.
#include "project/effects/EffectTypeTable.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "project/effects/ParamRows.h"

namespace mt::project {
namespace {

using namespace effect_params;
using param_rows::ParamList;
using T = EffectType;
using F = EffectFamily;
using S = LensShape;

// A row with chainable setters for the columns most types leave at their defaults.
struct TypeRow : EffectTypeDescriptor {
  TypeRow& Older(std::initializer_list<std::string_view> keys) {
    olderKeys.assign(keys);
    return *this;
  }
  TypeRow& Hint(std::wstring_view text) {
    usageHint = text;
    return *this;
  }
  // An audio effect: audio domain, processed in the audio effects unit.
  TypeRow& Audio() {
    domain = EffectDomain::Audio;
    programUnit = ProgramUnit::AudioEffects;
    return *this;
  }
  TypeRow& Unit(ProgramUnit unit) {
    programUnit = unit;
    return *this;
  }
  TypeRow& Family(EffectFamily value) {
    family = value;
    return *this;
  }
  TypeRow& Mix() {
    hasMix = true;
    return *this;
  }
  TypeRow& PreviewView() {
    honorsPreviewView = true;
    return *this;
  }
  TypeRow& AnimatesOverTime() {
    animatesOverTime = true;
    return *this;
  }
  TypeRow& Rule(ChoiceMaskRule rule) {
    choiceMaskRule = rule;
    return *this;
  }
  TypeRow& Browser(std::int32_t position) {
    browserPosition = position;
    return *this;
  }
  TypeRow& Backdrop(BackdropFacts facts) {
    backdrop = facts;
    return *this;
  }
};

TypeRow Row(EffectType type, std::string_view key, std::wstring_view name, std::wstring_view category,
            ParamList params) {
  TypeRow row;
  row.type = type;
  row.key = key;
  row.name = name;
  row.category = category;
  row.params = std::move(params);
  return row;
}

std::vector<EffectTypeDescriptor> BuildTable() {
  std::vector<EffectTypeDescriptor> rows = {
      Row(T::Transform, "transform", L"Transform", L"Geometry", Transform()).Browser(0),
      Row(T::GaussianBlur, "gaussianBlur", L"Gaussian Blur", L"Detail", GaussianBlur()).Mix().Browser(5),
      Row(T::BrightnessContrast, "brightnessContrast", L"Brightness Contrast", L"Color", BrightnessContrast())
          .Mix()
          .Browser(1),
      Row(T::ColorBalance, "colorBalance", L"Color Adjust", L"Color", ColorAdjust()).Mix().Browser(2),
      Row(T::LumaKey, "lumaKey", L"Luma Key", L"Keying", LumaKey()).Mix().PreviewView().Browser(26),
      Row(T::ChromaKey, "chromaKey", L"Chroma Key", L"Keying", ChromaKey()).Mix().PreviewView().Browser(27),
      Row(T::DropShadow, "dropShadow", L"Drop Shadow", L"Detail", DropShadow())
          .Browser(9)
          .Hint(L"Shadows transparent edges on titles, graphics, and keyed footage. It has no visible result "
                L"on an opaque picture; use Border for that."),
      Row(T::Sharpen, "sharpen", L"Sharpen", L"Detail", Sharpen()).Mix().Browser(6),
      Row(T::Stabilize, "stabilize", L"Stabilize", L"Detail", Stabilize()).Browser(7),
      Row(T::SlowShutter, "slowShutter", L"Slow Shutter", L"Time", SlowShutter())
          .Unit(ProgramUnit::TemporalBlend)
          .Mix()
          .Browser(11),
      Row(T::StepRate, "stepRate", L"Step Rate", L"Time", StepRate()).Unit(ProgramUnit::FrameSelection).Browser(12),
      Row(T::FrameHold, "frameHold", L"Frame Hold", L"Time", FrameHold()).Unit(ProgramUnit::FrameSelection).Browser(13),
      Row(T::Timecode, "timecode", L"Timecode", L"Time", Timecode()).Browser(14),
      Row(T::Vhs, "vhs", L"VHS", L"Analog",
          Tape({{L"Amount", 70}, {L"Tracking", 45}, {L"Softness", 40}, {L"Noise", 30}}, 100))
          .Family(F::Tape)
          .Mix()
          .Browser(15),
      Row(T::OldFilm, "oldFilm", L"Old Film", L"Analog",
          Tape({{L"Amount", 65}, {L"Grain", 50}, {L"Flicker", 35}, {L"Specks", 30}}, 80))
          .Family(F::Tape)
          .Mix()
          .Browser(16),
      Row(T::FilmBurn, "filmBurn", L"Film Burn", L"Analog",
          Tape({{L"Amount", 70}, {L"Scale", 50}, {L"Drift", 40}, {L"Heat", 55}}, 30))
          .Family(F::Tape)
          .Mix()
          .Browser(17),
      Row(T::NightScope, "nightScope", L"Night Scope", L"Analog",
          Tape({{L"Amount", 80}, {L"Glow", 50}, {L"Grain", 40}, {L"Vignette", 70}}, 50))
          .Family(F::Tape)
          .Mix()
          .Browser(18),
      Row(T::ToyCamera, "toyCamera", L"Toy Camera", L"Analog",
          Tape({{L"Amount", 75}, {L"Fringe", 50}, {L"Vignette", 65}, {L"Punch", 45}}, 0))
          .Family(F::Tape)
          .Mix()
          .Browser(19),
      Row(T::Look, "look", L"Look", L"Color", Look()).Browser(3),
      Row(T::CelShade, "celShade", L"Cel Shade", L"Stylize", Creative({100, 40, 0, 20, 210}))
          .Older({"toonImpact", "boilingOutline", "fireTrail", "pixelCombustion"})
          .Family(F::Creative)
          .Mix()
          .Browser(76),
      Row(T::InkBleed, "inkBleed", L"Ink Bleed", L"Stylize", Creative({100, 46, 24, 26, 265}))
          .Older({"inkPanic", "comicDetonation", "emberSwarm"})
          .Family(F::Creative)
          .Mix()
          .Browser(77),
      Row(T::PaintDrip, "paintDrip", L"Paint Drip", L"Stylize", Creative({90, 52, 16, 55, 32}))
          .Older({"rubberReality", "meltedCrayon", "infernoPortal"})
          .Family(F::Creative)
          .Mix()
          .Browser(78),
      Row(T::CrtScanlines, "crtScanlines", L"CRT Scanlines", L"Stylize", Creative({85, 44, 0, 12, 140}))
          .Older({"arcadeDamage", "powerUpAura", "voxelExplosion", "glitchTentacles"})
          .Family(F::Creative)
          .Mix()
          .Browser(79),
      Row(T::PixelGrid, "pixelGrid", L"Pixel Grid", L"Stylize", Creative({100, 120, 0, 8, 190}))
          .Older({"comboFrenzy", "lowHealthVision", "crtPossession"})
          .Family(F::Creative)
          .Mix()
          .Browser(80),
      Row(T::SignalTear, "signalTear", L"Signal Tear", L"Stylize", Creative({90, 44, 40, 45, 300}))
          .Older({"bossWarning", "pixelMagnet", "dataCorruptionBloom"})
          .Family(F::Creative)
          .Mix()
          .Browser(81),
      Row(T::NeonEdge, "neonEdge", L"Neon Edge", L"Stylize", Creative({100, 58, 12, 30, 320}))
          .Older({"infiniteFeedbackTunnel", "rasterWarp", "fractalInfection", "gravityFailure"})
          .Family(F::Creative)
          .Mix()
          .Browser(82),
      Row(T::PlasmaBloom, "plasmaBloom", L"Plasma Bloom", L"Stylize", Creative({95, 72, 30, 45, 275}))
          .Older({"plasmaStorm", "tunnelFlight", "kaleidoscopeReactor"})
          .Family(F::Creative)
          .Mix()
          .Browser(83),
      Row(T::PrismSpin, "prismSpin", L"Prism Spin", L"Stylize", Creative({95, 66, 26, 40, 20}))
          .Older({"copperBarCrusher", "metaballMutation", "impossibleMosaic"})
          .Family(F::Creative)
          .Mix()
          .Browser(84),
      Row(T::ThermalScan, "thermalScan", L"Thermal Scan", L"Stylize", Creative({100, 46, 0, 15, 15}))
          .Older({"paperMonster", "slimeLens", "dreamEater", "beatBeast"})
          .Family(F::Creative)
          .Mix()
          .Browser(85),
      Row(T::HeatShimmer, "heatShimmer", L"Heat Shimmer", L"Stylize", Creative({90, 52, 34, 24, 45}))
          .Older({"stickerStampede", "bubbleTrouble", "timeSmear"})
          .Family(F::Creative)
          .Mix()
          .Browser(86),
      Row(T::XRayPulse, "xRayPulse", L"X-Ray Pulse", L"Stylize", Creative({90, 70, 28, 35, 195}))
          .Older({"googlyEverything", "xRayFreakout", "reverseDebris"})
          .Family(F::Creative)
          .Mix()
          .Browser(87),
      Row(T::FilmGrain, "filmGrain", L"Film Grain", L"Overlay", FilmGrain()).Family(F::Overlay).Browser(65),
      Row(T::Dither, "dither", L"Dither", L"Overlay", Dither()).Family(F::Overlay).Browser(66),
      Row(T::Halftone, "halftone", L"Halftone", L"Overlay", Halftone()).Family(F::Overlay).Browser(67),
      Row(T::Bokeh, "bokeh", L"Bokeh", L"Overlay", Bokeh()).Family(F::Overlay).Browser(68),
      Row(T::DustAndScratches, "dustAndScratches", L"Dust and Scratches", L"Overlay", DustAndScratches())
          .Family(F::Overlay)
          .Browser(69),
      Row(T::LightLeak, "lightLeak", L"Light Leak", L"Overlay", LightLeak()).Family(F::Overlay).Browser(70),
      Row(T::GradientWash, "gradientWash", L"Gradient Wash", L"Overlay", GradientWash()).Family(F::Overlay).Browser(71),
      Row(T::SoftNoise, "softNoise", L"Soft Noise", L"Overlay", SoftNoise()).Family(F::Overlay).Browser(72),
      Row(T::ParticleSystem, "particleSystem", L"Particle System", L"Generate", ParticleSystem()),
      Row(T::MusicVisualization, "musicVisualization", L"Music Visualization", L"Generate", MusicVisualization())
          .Rule(ChoiceMaskRule::VisualizationStyles)
          .Browser(33),
      Row(T::Border, "border", L"Border", L"Detail", Border())
          .Unit(ProgramUnit::Placement)
          .Browser(10)
          .Hint(L"Frames an opaque placed picture and can cast a rectangular shadow. For a shadow that "
                L"follows transparent edges, use Drop Shadow."),
      Row(T::Gain, "gain", L"Gain", L"Levels", Gain()).Audio().Browser(88),
      Row(T::HighPass, "highPass", L"High Pass", L"Filters", Pass(80)).Audio().Browser(89),
      Row(T::LowPass, "lowPass", L"Low Pass", L"Filters", Pass(12000)).Audio().Browser(90),
      Row(T::Compressor, "compressor", L"Compressor", L"Dynamics", Compressor()).Audio().Browser(91),
      Row(T::BackdropDrift, "backdrop_drift", L"Drift", L"Backdrop",
          Backdrop({{0.025, 0.055, 0.16}, {0.12, 0.72, 0.88}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Slow fields of color travel gently across the frame."}),
      Row(T::BackdropWarp, "backdrop_warp", L"Warp", L"Backdrop", Backdrop({{0.08, 0.02, 0.18}, {0.88, 0.18, 0.7}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Layered color folds into a soft marbled flow."}),
      Row(T::BackdropLiquid, "backdrop_liquid", L"Liquid", L"Backdrop",
          Backdrop({{0.02, 0.12, 0.18}, {0.1, 0.8, 0.62}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Broad pools of color float and merge."}),
      Row(T::BackdropAurora, "backdrop_aurora", L"Aurora", L"Backdrop",
          Backdrop({{0.015, 0.06, 0.15}, {0.32, 0.95, 0.62}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Curtains of light rise and bend across the frame."}),
      Row(T::BackdropCaustics, "backdrop_caustics", L"Caustics", L"Backdrop",
          Backdrop({{0.02, 0.16, 0.22}, {0.95, 0.76, 0.24}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Moving light lattices cross like reflections on water."}),
      Row(T::BackdropNebula, "backdrop_nebula", L"Nebula", L"Backdrop",
          Backdrop({{0.04, 0.015, 0.12}, {0.62, 0.24, 0.92}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Clouds of color gather into a deep, quiet field."}),
      Row(T::BackdropSmoke, "backdrop_smoke", L"Smoke", L"Backdrop", Backdrop({{0.07, 0.07, 0.09}, {0.72, 0.76, 0.82}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Soft plumes shear and curl as they travel."}),
      Row(T::BackdropRipples, "backdrop_ripples", L"Ripples", L"Backdrop",
          Backdrop({{0.02, 0.08, 0.16}, {0.22, 0.62, 0.98}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Soft",
                     .placeable = true,
                     .description = L"Overlapping circular waves spread and interfere."}),
      Row(T::BackdropGridHorizon, "backdrop_grid_horizon", L"Grid Horizon", L"Backdrop",
          Backdrop({{0.015, 0.025, 0.08}, {0.12, 0.82, 0.98}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"A perspective grid travels toward a distant horizon."}),
      Row(T::BackdropStarfield, "backdrop_starfield", L"Starfield", L"Backdrop",
          Backdrop({{0.01, 0.01, 0.035}, {0.72, 0.84, 1}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"Points of light stream forward through space."}),
      Row(T::BackdropTunnel, "backdrop_tunnel", L"Tunnel", L"Backdrop",
          Backdrop({{0.025, 0.015, 0.1}, {0.92, 0.3, 0.72}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"A patterned bore turns and advances around the viewer."}),
      Row(T::BackdropBars, "backdrop_bars", L"Bars", L"Backdrop", Backdrop({{0.04, 0.06, 0.15}, {0.96, 0.48, 0.16}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"Bright horizontal bands sweep across the frame."}),
      Row(T::BackdropRotozoom, "backdrop_rotozoom", L"Rotozoom", L"Backdrop",
          Backdrop({{0.05, 0.015, 0.12}, {0.88, 0.3, 0.92}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"A repeating pattern rotates and zooms continuously."}),
      Row(T::BackdropTwister, "backdrop_twister", L"Twister", L"Backdrop",
          Backdrop({{0.015, 0.08, 0.1}, {0.96, 0.68, 0.18}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"A ribboned column twists from side to side."}),
      Row(T::BackdropTruchet, "backdrop_truchet", L"Truchet", L"Backdrop",
          Backdrop({{0.03, 0.08, 0.14}, {0.28, 0.86, 0.74}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"Interlocking curved tiles shift into new paths."}),
      Row(T::BackdropHalftoneWave, "backdrop_halftone_wave", L"Halftone Wave", L"Backdrop",
          Backdrop({{0.08, 0.03, 0.1}, {0.94, 0.54, 0.24}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Graphic",
                     .placeable = true,
                     .description = L"A field of dots rises and falls in travelling waves."}),
      Row(T::BackdropMetaballs, "backdrop_metaballs", L"Metaballs", L"Backdrop",
          Backdrop({{0.025, 0.05, 0.14}, {0.18, 0.78, 0.98}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Rounded fields gather, touch, and pull apart."}),
      Row(T::BackdropEscape, "backdrop_escape", L"Escape", L"Backdrop",
          Backdrop({{0.02, 0.02, 0.04}, {0.96, 0.72, 0.18}}))
          .Family(F::Backdrop)
          .Backdrop(
              {.tier = 2, .family = L"Deep", .description = L"A detailed orbit pattern changes along a closed path."}),
      Row(T::BackdropKaleidoscope, "backdrop_kaleidoscope", L"Kaleidoscope", L"Backdrop",
          Backdrop({{0.05, 0.015, 0.1}, {0.78, 0.2, 0.88}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Folded color repeats into rotating radial symmetry."}),
      Row(T::BackdropVoronoi, "backdrop_voronoi", L"Voronoi", L"Backdrop",
          Backdrop({{0.015, 0.07, 0.12}, {0.34, 0.92, 0.78}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Moving cells grow, meet, and separate."}),
      Row(T::BackdropFlow, "backdrop_flow", L"Flow", L"Backdrop", Backdrop({{0.025, 0.06, 0.1}, {0.18, 0.66, 0.94}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Fine streams of color follow a curling field."}),
      Row(T::BackdropVolume, "backdrop_volume", L"Volume", L"Backdrop",
          Backdrop({{0.03, 0.025, 0.12}, {0.78, 0.34, 0.98}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Translucent color layers build depth as they move."}),
      Row(T::BackdropCorridor, "backdrop_corridor", L"Corridor", L"Backdrop",
          Backdrop({{0.015, 0.04, 0.09}, {0.2, 0.86, 0.94}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Repeating walls move steadily into the distance."}),
      Row(T::BackdropRefract, "backdrop_refract", L"Refract", L"Backdrop",
          Backdrop({{0.035, 0.015, 0.08}, {0.94, 0.34, 0.64}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 2,
                     .family = L"Deep",
                     .placeable = true,
                     .description = L"Glass-like ribbons bend and offset the color beneath them."}),
      Row(T::Cutout, "cutout", L"Cutout", L"Keying", Cutout()).Mix().PreviewView().Browser(28),
      Row(T::Denoise, "denoise", L"Denoise", L"Restoration", Denoise()).Audio().Browser(92),
      Row(T::BackdropFieldRecorder, "backdrop_field_recorder", L"Field Recorder", L"Backdrop",
          Backdrop({{0.72, 0.76, 0.8}, {0.96, 0.96, 0.94}, {0.96, 0.16, 0.12}}, FieldRecorderRows()))
          .Family(F::Backdrop)
          .Backdrop(
              {.tier = 3,
               .family = L"Overlay Graphics",
               .overlay = true,
               .description = L"A clean recording frame adds corner guides, a status light, and active audio meters."}),
      Row(T::BackdropLongRangeScope, "backdrop_long_range_scope", L"Long-Range Scope", L"Backdrop",
          Backdrop({{0.2, 0.27, 0.18}, {0.72, 0.84, 0.56}, {0.96, 0.68, 0.22}}, LongRangeScopeRows()))
          .Family(F::Backdrop)
          .Backdrop({.tier = 3,
                     .family = L"Overlay Graphics",
                     .placeable = true,
                     .overlay = true,
                     .description = L"A restrained optical reticle breathes and drifts over the shot."}),
      Row(T::BackdropWatchtower, "backdrop_watchtower", L"Watchtower", L"Backdrop",
          Backdrop({{0.32, 0.44, 0.54}, {0.86, 0.92, 0.96}, {1, 0.62, 0.14}}, WatchtowerRows()))
          .Family(F::Backdrop)
          .Backdrop({.tier = 3,
                     .family = L"Overlay Graphics",
                     .overlay = true,
                     .description = L"A surveillance monitor adds camera data, scan lines, and detection boxes."}),
      Row(T::BackdropNeonCircuit, "backdrop_neon_circuit", L"Neon Circuit", L"Backdrop",
          Backdrop({{0.1, 0.36, 0.76}, {0.12, 0.92, 1}, {0.72, 0.24, 1}}, NeonCircuitRows()))
          .Family(F::Backdrop)
          .Backdrop({.tier = 3,
                     .family = L"Overlay Graphics",
                     .placeable = true,
                     .overlay = true,
                     .description = L"Luminous circuit paths race around the edge of the frame."}),
      Row(T::BackdropInkNotes, "backdrop_ink_notes", L"Ink Notes", L"Backdrop",
          Backdrop({{0.2, 0.18, 0.16}, {0.92, 0.88, 0.8}, {0.96, 0.3, 0.2}}, InkNotesRows()))
          .Family(F::Backdrop)
          .Backdrop({.tier = 3,
                     .family = L"Overlay Graphics",
                     .overlay = true,
                     .description = L"Hand-drawn review marks sketch themselves around the action."}),
      Row(T::BackdropGildedGarden, "backdrop_gilded_garden", L"Gilded Garden", L"Backdrop",
          Backdrop({{0.28, 0.38, 0.16}, {0.82, 0.66, 0.28}, {1, 0.92, 0.7}}, GildedGardenRows()))
          .Family(F::Backdrop)
          .Backdrop({.tier = 3,
                     .family = L"Overlay Graphics",
                     .placeable = true,
                     .overlay = true,
                     .description = L"Fine botanical ornaments grow and shimmer at the frame edges."}),
      Row(T::Follow, "follow", L"Follow", L"Detail", Follow())
          .Unit(ProgramUnit::Placement)
          .Browser(8)
          .Hint(L"Pans and zooms so a marked target stays framed. Mark the target in the Output Viewer, then "
                L"analyze the source once; the framing knobs are instant after that. Zoom must be above 100 "
                L"percent for there to be any room to pan."),
      Row(T::LensAnamorphic, "lensAnamorphic", L"Anamorphic", L"Lens",
          Lens({{L"Amount", 70, S::Percent},
                {L"Length", 50, S::Percent},
                {L"Threshold", 60, S::Percent},
                {L"Tint", 205, S::HueAngle},
                {L"Softness", 40, S::Percent}}))
          .Family(F::Lens)
          .Mix()
          .Browser(20),
      Row(T::LensSwirl, "lensSwirl", L"Swirl Lens", L"Lens",
          Lens({{L"Amount", 70, S::Percent},
                {L"Swirl", 55, S::Percent},
                {L"Clear Center", 35, S::Percent},
                {L"Vignette", 40, S::Percent},
                {L"Softness", 30, S::Percent}}))
          .Family(F::Lens)
          .Mix()
          .Browser(21),
      Row(T::LensMist, "lensMist", L"Mist Filter", L"Lens",
          Lens({{L"Amount", 60, S::Percent},
                {L"Size", 50, S::Percent},
                {L"Threshold", 55, S::Percent},
                {L"Lift", 30, S::Percent},
                {L"Warmth", 20, S::Percent}}))
          .Family(F::Lens)
          .Mix()
          .Browser(23),
      Row(T::LensOldGlass, "lensOldGlass", L"Old Glass", L"Lens",
          Lens({{L"Amount", 70, S::Percent},
                {L"Distortion", 30, S::SignedPercent},
                {L"Fringe", 45, S::Percent},
                {L"Corner Softness", 50, S::Percent},
                {L"Vignette", 45, S::Percent}}))
          .Family(F::Lens)
          .Mix()
          .Browser(24),
      Row(T::LensTiltShift, "lensTiltShift", L"Tilt Shift", L"Lens",
          Lens({{L"Amount", 60, S::Percent},
                {L"Position", 50, S::Percent},
                {L"Focus Width", 30, S::Percent},
                {L"Angle", 0, S::Angle},
                {L"Falloff", 50, S::Percent}}))
          .Family(F::Lens)
          .Mix()
          .Browser(25),
      Row(T::PaperTexture, "paperTexture", L"Paper Texture", L"Overlay", PaperTexture()).Family(F::Overlay).Browser(73),
      Row(T::ShadowPattern, "shadowPattern", L"Shadow Pattern", L"Overlay", ShadowPattern())
          .Family(F::Overlay)
          .Browser(74),
      Row(T::BackdropLightwell, "backdrop_lightwell", L"Lightwell", L"Backdrop",
          Backdrop({{0.055, 0.052, 0.058}, {0.57, 0.29, 0.14}, {0.98, 0.91, 0.72}}, LightwellRows(1)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Cinema",
                     .authored = true,
                     .loopSeconds = 20,
                     .description = L"A narrow shaft of warm light opens into a dark room."}),
      Row(T::BackdropBulletinLayers, "backdrop_bulletin_layers", L"Bulletin Layers", L"Backdrop",
          Backdrop({{0.96, 0.95, 0.91}, {0.22, 0.29, 0.35}, {0.86, 0.28, 0.22}}, BulletinLayersRows(1)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"News",
                     .authored = true,
                     .loopSeconds = 12,
                     .description = L"Flat panels and fine rules frame a clear headline area."}),
      Row(T::BackdropElasticBlocks, "backdrop_elastic_blocks", L"Elastic Blocks", L"Backdrop",
          Backdrop({{0.07, 0.15, 0.52}, {0.98, 0.65, 0.49}, {0.99, 0.88, 0.31}}, ElasticBlocksRows(0)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Music",
                     .authored = true,
                     .loopSeconds = 4,
                     .description = L"Rounded color blocks stretch and settle around the frame."}),
      Row(T::BackdropPaperHills, "backdrop_paper_hills", L"Paper Hills", L"Backdrop",
          Backdrop({{0.97, 0.93, 0.82}, {0.39, 0.52, 0.38}, {0.72, 0.35, 0.25}}, PaperHillsRows(3)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Cartoon",
                     .authored = true,
                     .loopSeconds = 16,
                     .description = L"Irregular cut-paper silhouettes overlap beneath an open sky."}),
      Row(T::BackdropOffsetPrint, "backdrop_offset_print", L"Offset Print", L"Backdrop",
          Backdrop({{0.96, 0.91, 0.79}, {0.17, 0.2, 0.41}, {0.83, 0.22, 0.13}}, OffsetPrintRows(1)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Retro",
                     .authored = true,
                     .loopSeconds = 10,
                     .description = L"Broad ink shapes overlap on lightly textured paper."}),
      Row(T::BackdropSignalLedger, "backdrop_signal_ledger", L"Signal Ledger", L"Backdrop",
          Backdrop({{0.045, 0.047, 0.05}, {0.25, 0.24, 0.21}, {0.94, 0.65, 0.19}}, SignalLedgerRows(1)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Hacker",
                     .authored = true,
                     .loopSeconds = 10,
                     .description = L"Short luminous marks update in ordered columns."}),
      Row(T::BackdropMorningLinen, "backdrop_morning_linen", L"Morning Linen", L"Backdrop",
          Backdrop({{0.94, 0.91, 0.84}, {0.86, 0.82, 0.73}, {0.99, 0.98, 0.94}}, MorningLinenRows(0)))
          .Family(F::Backdrop)
          .Backdrop({.tier = 0,
                     .family = L"Calm",
                     .authored = true,
                     .loopSeconds = 32,
                     .description = L"Soft daylight moves over a lightly woven surface."}),
      Row(T::Bloom, "bloom", L"Bloom", L"Post FX",
          PostFx(
              {{L"Radius", 24, 1, 48}, {L"Threshold", 65, 0, 100}, {L"Knee", 35, 0, 100}, {L"Warmth", 0, -100, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(34)
          .Hint(L"Highlights spread light into a soft halo."),
      Row(T::Posterize, "posterize", L"Posterize", L"Post FX", PostFx({{L"Levels", 6, 2, 64}, {L"Dither", 0, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(35)
          .Hint(L"Reduces the picture to a chosen number of color levels."),
      Row(T::Vignette, "vignette", L"Vignette", L"Post FX",
          PostFx({{L"Radius", 70, 0, 100},
                  {L"Softness", 50, 1, 100},
                  {L"Center X", 50, 0, 100},
                  {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(36)
          .Hint(L"Darkens the edges around an adjustable center."),
      Row(T::ChromaticAberration, "chromaticAberration", L"Chromatic Aberration", L"Post FX",
          PostFx(
              {{L"Spread", 5, 0, 30}, {L"Falloff", 60, 0, 100}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(37)
          .Hint(L"Separates red and blue radially toward the frame edges."),
      Row(T::LensDistortion, "lensDistortion", L"Lens Distortion", L"Post FX",
          PostFx({{L"Distortion", 25, -100, 100},
                  {L"Zoom", 110, 50, 200},
                  {L"Center X", 50, 0, 100},
                  {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(38)
          .Hint(L"Bends the picture with barrel or pincushion distortion."),
      Row(T::DirectionalBlur, "directionalBlur", L"Directional Blur", L"Post FX",
          PostFx({{L"Distance", 20, 0, 100}, {L"Angle", 0, -180, 180}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(39)
          .Hint(L"Smears the picture along a chosen direction."),
      Row(T::RadialBlur, "radialBlur", L"Radial Blur", L"Post FX",
          PostFx({{L"Angle", 8, 0, 45}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(40)
          .Hint(L"Blurs along arcs around an adjustable center."),
      Row(T::ZoomBlur, "zoomBlur", L"Zoom Blur", L"Post FX",
          PostFx({{L"Distance", 15, 0, 50}, {L"Center X", 50, 0, 100}, {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(41)
          .Hint(L"Streaks the picture toward an adjustable vanishing point."),
      Row(T::Pixelate, "pixelate", L"Pixelate", L"Post FX", PostFx({{L"Size", 12, 1, 128}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(43)
          .Hint(L"Samples a square pixel grid while preserving picture aspect."),
      Row(T::EdgeDetect, "edgeDetect", L"Edge Detect", L"Post FX",
          PostFx({{L"Width", 1, 1, 6}, {L"Sensitivity", 50, 1, 100}, {L"Background", 0, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(44)
          .Hint(L"Extracts image edges with a luminance Sobel filter."),
      Row(T::Emboss, "emboss", L"Emboss", L"Post FX",
          PostFx({{L"Width", 2, 1, 10}, {L"Angle", 135, -180, 180}, {L"Relief", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(45)
          .Hint(L"Shades image differences as a directional relief."),
      Row(T::ToneMap, "toneMap", L"Tone Map", L"Post FX",
          PostFx({{L"Curve", 1, 0, 2}, {L"Exposure", 0, -6, 6}, {L"White Point", 4, 1, 16}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(46)
          .Hint(L"Compresses bright linear-light values with a chosen curve."),
      Row(T::LensFlare, "lensFlare", L"Lens Flare", L"Post FX",
          PostFx({{L"Threshold", 65, 0, 100},
                  {L"Spacing", 40, 0, 100},
                  {L"Halo", 30, 0, 100},
                  {L"Dispersion", 20, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(47)
          .Hint(L"Adds streaks, aperture ghosts, and a halo from bright image features."),
      Row(T::LightShafts, "lightShafts", L"Light Shafts", L"Post FX",
          PostFx({{L"Center X", 50, 0, 100},
                  {L"Center Y", 25, 0, 100},
                  {L"Reach", 65, 0, 100},
                  {L"Threshold", 60, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(48)
          .Hint(L"Streaks bright image features away from a chosen light position."),
      Row(T::LensDirt, "lensDirt", L"Lens Dirt", L"Post FX",
          PostFx({{L"Size", 40, 1, 100}, {L"Density", 35, 0, 100}, {L"Threshold", 60, 0, 100}, {L"Seed", 0, 0, 999}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(49)
          .Hint(L"Reveals a deterministic dirt pattern where the picture is bright."),
      Row(T::BleachBypass, "bleachBypass", L"Bleach Bypass", L"Post FX",
          PostFx({{L"Saturation", 25, 0, 100}, {L"Contrast", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(50)
          .Hint(L"Combines reduced saturation with a silver-retention contrast treatment."),
      Row(T::Duotone, "duotone", L"Duotone", L"Post FX",
          PostFx({{L"Shadow Hue", 225, 0, 360},
                  {L"Highlight Hue", 40, 0, 360},
                  {L"Saturation", 65, 0, 100},
                  {L"Contrast", 0, -100, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(51)
          .Hint(L"Maps shadows and highlights onto two chosen hues."),
      Row(T::ColorThreshold, "colorThreshold", L"Color Threshold", L"Post FX",
          PostFx({{L"Threshold", 50, 0, 100}, {L"Softness", 0, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(52)
          .Hint(L"Separates light and dark values with an optional soft boundary."),
      Row(T::ColorInvert, "colorInvert", L"Color Invert", L"Post FX", PostFx({}))
          .Family(F::PostFx)
          .Mix()
          .Browser(53)
          .Hint(L"Inverts display-space color for a photographic negative."),
      Row(T::Solarize, "solarize", L"Solarize", L"Post FX", PostFx({{L"Threshold", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(54)
          .Hint(L"Inverts values above an adjustable display-space threshold."),
      Row(T::ChannelSplit, "channelSplit", L"Channel Split", L"Post FX",
          PostFx({{L"Distance", 6, 0, 40}, {L"Angle", 0, -180, 180}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(55)
          .Hint(L"Offsets red and blue in a chosen direction."),
      Row(T::HeatDistortion, "heatDistortion", L"Heat Distortion", L"Post FX",
          PostFx(
              {{L"Size", 35, 1, 100}, {L"Speed", 30, 0, 100}, {L"Direction", 90, -180, 180}, {L"Strength", 8, 0, 40}}))
          .Family(F::PostFx)
          .Mix()
          .AnimatesOverTime()
          .Browser(56)
          .Hint(L"Animates a smooth refractive wave across the picture."),
      Row(T::ScreenShake, "screenShake", L"Screen Shake", L"Post FX",
          PostFx({{L"Distance", 8, 0, 60}, {L"Speed", 35, 0, 100}, {L"Rotation", 1, 0, 10}, {L"Zoom", 105, 100, 150}}))
          .Family(F::PostFx)
          .Mix()
          .AnimatesOverTime()
          .Browser(57)
          .Hint(L"Moves the picture with deterministic camera shake and safety zoom."),
      Row(T::DigitalGlitch, "digitalGlitch", L"Digital Glitch", L"Post FX",
          PostFx({{L"Bands", 40, 1, 100},
                  {L"Speed", 30, 0, 100},
                  {L"Displacement", 25, 0, 100},
                  {L"Separation", 5, 0, 30}}))
          .Family(F::PostFx)
          .Mix()
          .AnimatesOverTime()
          .Browser(58)
          .Hint(L"Animates displaced bands and separated color channels."),
      Row(T::Kaleidoscope, "kaleidoscope", L"Kaleidoscope", L"Post FX",
          PostFx({{L"Segments", 6, 2, 24},
                  {L"Rotation", 0, -180, 180},
                  {L"Center X", 50, 0, 100},
                  {L"Center Y", 50, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(59)
          .Hint(L"Mirrors the picture into radial sectors."),
      Row(T::EdgeSmoothing, "edgeSmoothing", L"Edge Smoothing", L"Post FX",
          PostFx({{L"Threshold", 15, 1, 100}, {L"Strength", 60, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(60)
          .Hint(L"Softens high-contrast pixel edges with a local directional filter."),
      Row(T::Deband, "deband", L"Deband", L"Post FX",
          PostFx({{L"Threshold", 4, 0, 20}, {L"Radius", 4, 1, 20}, {L"Dither", 15, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(61)
          .Hint(L"Smooths small tonal steps and adds controlled dither."),
      Row(T::Letterbox, "letterbox", L"Letterbox", L"Post FX",
          PostFx({{L"Aspect", 2.39, 1, 4}, {L"Offset", 0, -100, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(62)
          .Hint(L"Adds centered cinematic bars inside the picture."),
      Row(T::CrossProcess, "crossProcess", L"Cross Process", L"Post FX",
          PostFx({{L"Warmth", 25, -100, 100}, {L"Contrast", 30, 0, 100}, {L"Saturation", 110, 0, 200}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(63)
          .Hint(L"Applies opposing channel curves for a cross-processed color treatment."),
      Row(T::ColorIsolation, "colorIsolation", L"Color Isolation", L"Post FX",
          PostFx({{L"Hue", 0, 0, 360},
                  {L"Width", 35, 1, 180},
                  {L"Softness", 20, 1, 90},
                  {L"Outside Saturation", 0, 0, 100}}))
          .Family(F::PostFx)
          .Mix()
          .Browser(64)
          .Hint(L"Keeps a chosen hue while reducing saturation in other colors."),
      Row(T::Aperture, "aperture", L"Aperture", L"Framing", Aperture()).Unit(ProgramUnit::Placement).Browser(29),
      Row(T::AnalogTv, "analogTv", L"Analog TV", L"Analog", AnalogTv()).Mix().Browser(30),
      Row(T::Captions, "captions", L"Captions", L"Generate", Captions())
          .Browser(75)
          .Hint(L"Draws a Transcript track on this clip. Use a transparent Blank clip for captions on their "
                L"own video layer."),
      Row(T::BackdropPastelTerraces, "backdrop_pastel_terraces", L"Pastel Terraces", L"Backdrop",
          Backdrop({{0.4, 0.32, 0.55}, {0.81, 0.66, 0.79}, {1, 0.93, 0.8}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pastel",
                     .placeable = true,
                     .description = L"Broad pastel strata with stepped lighting and soft colored contours."}),
      Row(T::BackdropCloudCushions, "backdrop_cloud_cushions", L"Cloud Cushions", L"Backdrop",
          Backdrop({{0.35, 0.49, 0.62}, {0.72, 0.85, 0.9}, {0.98, 0.94, 0.98}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pastel",
                     .placeable = true,
                     .description = L"Rounded pastel cloud surfaces with scalloped cel shadows."}),
      Row(T::BackdropCandyMelt, "backdrop_candy_melt", L"Candy Melt", L"Backdrop",
          Backdrop({{0.17, 0.045, 0.22}, {0.96, 0.24, 0.48}, {1, 0.86, 0.38}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon",
                     .placeable = true,
                     .description = L"Glossy candy folds with bold cartoon shading."}),
      Row(T::BackdropComicSwell, "backdrop_comic_swell", L"Comic Swell", L"Backdrop",
          Backdrop({{0.055, 0.08, 0.18}, {0.18, 0.69, 0.84}, {1, 0.81, 0.28}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon",
                     .placeable = true,
                     .description = L"Sweeping comic ribbons with crisp ink contours."}),
      Row(T::BackdropMidnightFacets, "backdrop_midnight_facets", L"Midnight Facets", L"Backdrop",
          Backdrop({{0.014, 0.022, 0.045}, {0.12, 0.2, 0.3}, {0.4, 0.86, 0.83}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Dark",
                     .placeable = true,
                     .description = L"Dark beveled planes crossed by thin illuminated edges."}),
      Row(T::BackdropNocturneRings, "backdrop_nocturne_rings", L"Nocturne Rings", L"Backdrop",
          Backdrop({{0.025, 0.014, 0.055}, {0.24, 0.13, 0.36}, {0.75, 0.48, 0.81}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Dark",
                     .placeable = true,
                     .description = L"Dark enamel ripples with offset rings and shaded relief."}),
      Row(T::BackdropVelvetHearts, "backdrop_velvet_hearts", L"Velvet Hearts", L"Backdrop",
          Backdrop({{0.22, 0.008, 0.04}, {0.68, 0.035, 0.12}, {1, 0.56, 0.65}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance",
                     .placeable = true,
                     .description = L"Soft ruby hearts drift through a red velvet field."}),
      Row(T::BackdropPorcelainHearts, "backdrop_porcelain_hearts", L"Porcelain Hearts", L"Backdrop",
          Backdrop({{0.99, 0.98, 0.96}, {0.91, 0.73, 0.76}, {0.64, 0.14, 0.28}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance",
                     .placeable = true,
                     .description = L"Pearl hearts float over warm white with soft rose shadows."}),
      Row(T::BackdropMidnightHearts, "backdrop_midnight_hearts", L"Midnight Hearts", L"Backdrop",
          Backdrop({{0.013, 0.01, 0.025}, {0.3, 0.025, 0.12}, {1, 0.25, 0.5}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance",
                     .placeable = true,
                     .description = L"Luminous rose hearts emerge from a deep midnight field."}),
      Row(T::BackdropRosewater, "backdrop_rosewater", L"Rosewater", L"Backdrop",
          Backdrop({{1, 0.94, 0.92}, {0.96, 0.66, 0.74}, {0.76, 0.25, 0.43}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance",
                     .placeable = true,
                     .description = L"Soft heart-shaped ripples wash across a light pink field."}),
      Row(T::BackdropScarletPaper, "backdrop_scarlet_paper", L"Scarlet Paper", L"Backdrop",
          Backdrop({{0.38, 0.014, 0.04}, {0.94, 0.12, 0.23}, {1, 0.77, 0.71}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance Cel",
                     .placeable = true,
                     .description = L"Cut-paper hearts with crisp stepped shading on scarlet."}),
      Row(T::BackdropLoveLetters, "backdrop_love_letters", L"Love Letters", L"Backdrop",
          Backdrop({{1, 0.98, 0.94}, {0.87, 0.43, 0.5}, {0.35, 0.025, 0.08}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance Cel",
                     .placeable = true,
                     .description = L"Ink-edged heart stamps on an ivory paper field."}),
      Row(T::BackdropInkHearts, "backdrop_ink_hearts", L"Ink Hearts", L"Backdrop",
          Backdrop({{0.015, 0.015, 0.025}, {0.51, 0.025, 0.12}, {1, 0.54, 0.64}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance Cel",
                     .placeable = true,
                     .description = L"Cel-shaded crimson heart emblems against near-black ink."}),
      Row(T::BackdropBlushStickers, "backdrop_blush_stickers", L"Blush Stickers", L"Backdrop",
          Backdrop({{1, 0.91, 0.87}, {0.93, 0.47, 0.65}, {0.44, 0.15, 0.33}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Romance Cel",
                     .placeable = true,
                     .description = L"Playful heart stickers with colored outlines on light blush."}),
      Row(T::BackdropChromaticOrchard, "backdrop_chromatic_orchard", L"Chromatic Orchard", L"Backdrop",
          Backdrop({{0.09, 0.025, 0.17}, {0.95, 0.2, 0.41}, {1, 0.89, 0.28}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Psychedelic",
                     .placeable = true,
                     .description = L"Rotating psychedelic petals with stepped enamel bands."}),
      Row(T::BackdropWatchingGarden, "backdrop_watching_garden", L"Watching Garden", L"Backdrop",
          Backdrop({{0.035, 0.085, 0.12}, {0.19, 0.73, 0.58}, {0.98, 0.79, 0.56}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Psychedelic",
                     .placeable = true,
                     .description = L"Surreal eyes drift through an undulating ink garden."}),
      Row(T::BackdropMeltedCheckers, "backdrop_melted_checkers", L"Melted Checkers", L"Backdrop",
          Backdrop({{0.065, 0.025, 0.14}, {0.72, 0.24, 0.88}, {1, 0.82, 0.43}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Psychedelic",
                     .placeable = true,
                     .description = L"Warped checker ribbons and thick psychedelic ink contours."}),
      Row(T::BackdropLunarInk, "backdrop_lunar_ink", L"Lunar Ink", L"Backdrop",
          Backdrop({{0.015, 0.027, 0.11}, {0.27, 0.26, 0.7}, {0.93, 0.84, 0.6}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Psychedelic",
                     .placeable = true,
                     .description = L"Nested moons and rippling orbital engravings on dark indigo."}),
      Row(T::BackdropMarshmallowParade, "backdrop_marshmallow_parade", L"Marshmallow Parade", L"Backdrop",
          Backdrop({{0.2, 0.11, 0.31}, {0.82, 0.48, 0.67}, {1, 0.91, 0.78}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Puffy marching cushions with soft bevels and little sleepy faces."}),
      Row(T::BackdropSleepyPlanets, "backdrop_sleepy_planets", L"Sleepy Planets", L"Backdrop",
          Backdrop({{0.025, 0.05, 0.16}, {0.3, 0.42, 0.74}, {0.94, 0.83, 0.58}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Ringed sleepy worlds bob through a broad midnight sky."}),
      Row(T::BackdropJellybeanJumble, "backdrop_jellybean_jumble", L"Jellybean Jumble", L"Backdrop",
          Backdrop({{0.16, 0.04, 0.2}, {0.86, 0.28, 0.4}, {1, 0.89, 0.34}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Polished jellybean shapes tumble over curved candy stripes."}),
      Row(T::BackdropWobblyWindows, "backdrop_wobbly_windows", L"Wobbly Windows", L"Backdrop",
          Backdrop({{0.04, 0.22, 0.26}, {0.22, 0.68, 0.66}, {0.98, 0.78, 0.46}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Uneven window panes wobble with elastic beveled frames."}),
      Row(T::BackdropNoodleDance, "backdrop_noodle_dance", L"Noodle Dance", L"Backdrop",
          Backdrop({{0.2, 0.04, 0.17}, {0.96, 0.37, 0.26}, {1, 0.84, 0.54}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Interwoven noodle ribbons curl through contrasting enamel bands."}),
      Row(T::BackdropBubbleTea, "backdrop_bubble_tea", L"Bubble Tea", L"Backdrop",
          Backdrop({{0.16, 0.065, 0.04}, {0.66, 0.39, 0.24}, {1, 0.91, 0.76}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Milky tea waves carry glossy pearls beneath a tilted straw."}),
      Row(T::BackdropMushroomVillage, "backdrop_mushroom_village", L"Mushroom Village", L"Backdrop",
          Backdrop({{0.06, 0.15, 0.12}, {0.45, 0.66, 0.39}, {0.96, 0.79, 0.57}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Scalloped mushroom canopies sway above a tiny stem village."}),
      Row(T::BackdropSockHop, "backdrop_sock_hop", L"Sock Hop", L"Backdrop",
          Backdrop({{0.14, 0.075, 0.28}, {0.56, 0.33, 0.83}, {1, 0.77, 0.41}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Striped bent socks bounce with elastic heels and cuffs."}),
      Row(T::BackdropGummyGears, "backdrop_gummy_gears", L"Gummy Gears", L"Backdrop",
          Backdrop({{0.07, 0.14, 0.21}, {0.18, 0.67, 0.69}, {0.94, 0.86, 0.52}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Meshing gummy cogwheels turn through stepped sugar highlights."}),
      Row(T::BackdropGooglyPebbles, "backdrop_googly_pebbles", L"Googly Pebbles", L"Backdrop",
          Backdrop({{0.12, 0.19, 0.23}, {0.43, 0.63, 0.64}, {0.96, 0.83, 0.72}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cartoon Playground",
                     .placeable = true,
                     .description = L"Irregular smooth stones glance around with curious paired eyes."}),
      Row(T::BackdropCozyQuilt, "backdrop_cozy_quilt", L"Cozy Quilt", L"Backdrop",
          Backdrop({{0.22, 0.13, 0.17}, {0.63, 0.38, 0.37}, {0.96, 0.84, 0.67}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Padded diamond patches rise and settle along stitched seams."}),
      Row(T::BackdropToastyTiles, "backdrop_toasty_tiles", L"Toasty Tiles", L"Backdrop",
          Backdrop({{0.25, 0.09, 0.035}, {0.74, 0.39, 0.11}, {1, 0.86, 0.47}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Rounded toast tiles warm with crust bands and butter diamonds."}),
      Row(T::BackdropSquiggleSafari, "backdrop_squiggle_safari", L"Squiggle Safari", L"Backdrop",
          Backdrop({{0.055, 0.17, 0.15}, {0.28, 0.55, 0.35}, {0.92, 0.82, 0.49}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Zigzags and curling loops alternate across a wavy textile field."}),
      Row(T::BackdropDaisyDisco, "backdrop_daisy_disco", L"Daisy Disco", L"Backdrop",
          Backdrop({{0.19, 0.055, 0.13}, {0.89, 0.38, 0.36}, {1, 0.9, 0.62}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Scalloped daisies rotate around rich sunken flower centers."}),
      Row(T::BackdropPuddingPeaks, "backdrop_pudding_peaks", L"Pudding Peaks", L"Backdrop",
          Backdrop({{0.18, 0.09, 0.055}, {0.62, 0.35, 0.19}, {0.97, 0.84, 0.65}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Layered pudding hills rock beneath smooth caramel caps."}),
      Row(T::BackdropPaperKites, "backdrop_paper_kites", L"Paper Kites", L"Backdrop",
          Backdrop({{0.06, 0.13, 0.23}, {0.33, 0.55, 0.67}, {0.95, 0.79, 0.64}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Folded paper diamonds sail on fine wavering strings."}),
      Row(T::BackdropSweaterWeather, "backdrop_sweater_weather", L"Sweater Weather", L"Backdrop",
          Backdrop({{0.14, 0.15, 0.1}, {0.46, 0.48, 0.27}, {0.88, 0.79, 0.56}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Interlocking knitted chevrons breathe with woven rib shading."}),
      Row(T::BackdropRubberRainbows, "backdrop_rubber_rainbows", L"Rubber Rainbows", L"Backdrop",
          Backdrop({{0.14, 0.085, 0.24}, {0.65, 0.37, 0.55}, {0.98, 0.79, 0.51}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Stacked rubber arches bend over broad shaded rainbow bands."}),
      Row(T::BackdropLavaLounge, "backdrop_lava_lounge", L"Lava Lounge", L"Backdrop",
          Backdrop({{0.09, 0.025, 0.09}, {0.64, 0.16, 0.21}, {1, 0.66, 0.33}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Warm wax lobes merge into a slow, continuous lounge field."}),
      Row(T::BackdropMoonlitMobiles, "backdrop_moonlit_mobiles", L"Moonlit Mobiles", L"Backdrop",
          Backdrop({{0.025, 0.04, 0.11}, {0.22, 0.32, 0.49}, {0.91, 0.81, 0.57}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Cozy Funk",
                     .placeable = true,
                     .description = L"Hanging crescents and diamonds sway from fine mobile wires."}),
      Row(T::BackdropPixelPlasma, "backdrop_pixel_plasma", L"Pixel Plasma", L"Backdrop",
          Backdrop({{0.025, 0.012, 0.09}, {0.65, 0.1, 0.82}, {0.43, 1, 0.79}}))
          .Family(F::Backdrop)
          .Backdrop(
              {.tier = 1,
               .family = L"Pixel Demos",
               .placeable = true,
               .description = L"Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid."}),
      Row(T::BackdropCopperCascade, "backdrop_copper_cascade", L"Copper Cascade", L"Backdrop",
          Backdrop({{0.016, 0.023, 0.065}, {0.12, 0.48, 0.81}, {1, 0.72, 0.4}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"Stacked metallic raster bands weave over a stepped midnight wave."}),
      Row(T::BackdropBitplaneTunnel, "backdrop_bitplane_tunnel", L"Bitplane Tunnel", L"Backdrop",
          Backdrop({{0.012, 0.018, 0.075}, {0.13, 0.28, 0.67}, {1, 0.75, 0.18}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"Angular tiled walls spiral into a pixelated blue and amber vanishing point."}),
      Row(T::BackdropDisketteRotozoom, "backdrop_diskette_rotozoom", L"Diskette Rotozoom", L"Backdrop",
          Backdrop({{0.12, 0.015, 0.045}, {0.88, 0.16, 0.21}, {1, 0.85, 0.57}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"A rotating, zooming mosaic of nested square tiles in a warm limited palette."}),
      Row(T::BackdropRasterRibbons, "backdrop_raster_ribbons", L"Raster Ribbons", L"Backdrop",
          Backdrop({{0.025, 0.04, 0.07}, {0.16, 0.67, 0.65}, {0.93, 0.75, 1}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"Broad twisting ribbons cross a dark raster field with stepped face shading."}),
      Row(T::BackdropDotMatrixFlight, "backdrop_dot_matrix_flight", L"Dot Matrix Flight", L"Backdrop",
          Backdrop({{0.008, 0.013, 0.055}, {0.32, 0.27, 0.73}, {0.72, 0.91, 1}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"Layers of square stars stream through an indigo pixel sky."}),
      Row(T::BackdropInterlaceRings, "backdrop_interlace_rings", L"Interlace Rings", L"Backdrop",
          Backdrop({{0.018, 0.085, 0.09}, {0.11, 0.56, 0.38}, {0.96, 0.97, 0.65}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"Two moving wave sources create hard-edged teal and cream interference bands."}),
      Row(T::BackdropCheckerOdyssey, "backdrop_checker_odyssey", L"Checker Odyssey", L"Backdrop",
          Backdrop({{0.035, 0.012, 0.1}, {0.74, 0.15, 0.5}, {1, 0.74, 0.27}}))
          .Family(F::Backdrop)
          .Backdrop({.tier = 1,
                     .family = L"Pixel Demos",
                     .placeable = true,
                     .description = L"A scrolling checker floor meets a striped sunset on a low-resolution horizon."}),
      Row(T::AnalogFinish, "analogFinish", L"Analog Finish", L"Color", AnalogFinish())
          .Older({"filmEmulation"})
          .Mix()
          .Browser(4)
          .Hint(L"Apply film color, grain, and halation. Keep Input Encoding at Project Managed for "
                L"converted footage; select a camera profile for unconverted camera footage."),
      Row(T::Receiver, "receiver", L"Receiver", L"Analog", Receiver())
          .Mix()
          .Browser(31)
          .Hint(L"A television tuner and a tape deck failing together. Snow, roll, tear, hum, tracking, and "
                L"dropouts come out of how those circuits respond. Every control starts healthy, so the "
                L"picture does not change until one is turned."),
      Row(T::ChromaticZoom, "chromaticZoom", L"Chromatic Zoom", L"Post FX", ChromaticZoom())
          .Mix()
          .Browser(42)
          .Hint(L"A zoom streak whose color channels travel different distances, with grain and vibrance on "
                L"the same pass. Every control starts at rest, so the picture does not change until one is "
                L"turned."),
      Row(T::PictureTube, "pictureTube", L"Picture Tube", L"Analog", PictureTube())
          .Mix()
          .Browser(32)
          .Hint(L"Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor glow. Every "
                L"control starts at rest, so the picture does not change until one is turned."),
      Row(T::SwirlBokeh, "swirlBokeh", L"Swirl Bokeh", L"Lens", SwirlBokeh())
          .Mix()
          .Browser(22)
          .Hint(L"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size "
                L"starts at rest, so the picture does not change until it is turned up."),
  };
  // A family's members are numbered in type order.
  std::array<std::int32_t, 7> nextIndex{};
  for (EffectTypeDescriptor& row : rows) {
    if (row.family == EffectFamily::None) continue;
    row.familyIndex = nextIndex[static_cast<std::size_t>(row.family)]++;
  }
  return rows;
}

}  // namespace

const std::vector<EffectTypeDescriptor>& EffectTypeTable() {
  static const std::vector<EffectTypeDescriptor> kTable = BuildTable();
  return kTable;
}

const EffectTypeDescriptor* FindEffectType(EffectType type) {
  const std::vector<EffectTypeDescriptor>& table = EffectTypeTable();
  const auto t = static_cast<std::int32_t>(type);
  if (t < 0 || static_cast<std::size_t>(t) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(t)];
}

}  // namespace mt::project
