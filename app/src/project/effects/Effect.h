#pragma once
// An effect in a clip's effect stack and the parameter record that every
// effect and every transition holds its settings in.
//
// Effects are made only by MakeEffect (project/effects/MakeEffect.h), which
// fills the type's complete, ordered parameter list; everything else finds a
// parameter by its display name (Effect::Find) and reads its curve. Plain
// values: they change only through commands that replace a clip's copy. What
// a type and its parameters are (names, ranges, labels, flags) lives once in
// the effect type table (EffectTypeTable.h); a parameter holds its values and
// a pointer to its shared descriptor.
//
// Units: times are ticks (clip-local for an effect's curves); percent values
// 0..100; colour channels 0..1; angles in degrees. Nothing here fails loudly:
// unknown names give null or 0, unknown keys give false.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/audio/DenoiseProfile.h"
#include "framework/core/Curve.h"
#include "project/effects/Gradient.h"

namespace mt::project {

struct TitleAnimation;  // the title animation record of the document model

// The 177 effect types. Stored in files by key (EffectTypeKey), never by number.
// Values outside 0..176 may occur in memory and are handled everywhere.
enum class EffectType : std::int32_t {
  Transform = 0,
  GaussianBlur = 1,
  BrightnessContrast = 2,
  ColorBalance = 3,
  LumaKey = 4,
  ChromaKey = 5,
  DropShadow = 6,
  Sharpen = 7,
  Stabilize = 8,
  SlowShutter = 9,
  StepRate = 10,
  FrameHold = 11,
  Timecode = 12,
  Vhs = 13,
  OldFilm = 14,
  FilmBurn = 15,
  NightScope = 16,
  ToyCamera = 17,
  Look = 18,
  CelShade = 19,
  InkBleed = 20,
  PaintDrip = 21,
  CrtScanlines = 22,
  PixelGrid = 23,
  SignalTear = 24,
  NeonEdge = 25,
  PlasmaBloom = 26,
  PrismSpin = 27,
  ThermalScan = 28,
  HeatShimmer = 29,
  XRayPulse = 30,
  FilmGrain = 31,
  Dither = 32,
  Halftone = 33,
  Bokeh = 34,
  DustAndScratches = 35,
  LightLeak = 36,
  GradientWash = 37,
  SoftNoise = 38,
  ParticleSystem = 39,
  MusicVisualization = 40,
  Border = 41,
  Gain = 42,
  HighPass = 43,
  LowPass = 44,
  Compressor = 45,
  BackdropDrift = 46,
  BackdropWarp = 47,
  BackdropLiquid = 48,
  BackdropAurora = 49,
  BackdropCaustics = 50,
  BackdropNebula = 51,
  BackdropSmoke = 52,
  BackdropRipples = 53,
  BackdropGridHorizon = 54,
  BackdropStarfield = 55,
  BackdropTunnel = 56,
  BackdropBars = 57,
  BackdropRotozoom = 58,
  BackdropTwister = 59,
  BackdropTruchet = 60,
  BackdropHalftoneWave = 61,
  BackdropMetaballs = 62,
  BackdropEscape = 63,
  BackdropKaleidoscope = 64,
  BackdropVoronoi = 65,
  BackdropFlow = 66,
  BackdropVolume = 67,
  BackdropCorridor = 68,
  BackdropRefract = 69,
  Cutout = 70,
  Denoise = 71,
  BackdropFieldRecorder = 72,
  BackdropLongRangeScope = 73,
  BackdropWatchtower = 74,
  BackdropNeonCircuit = 75,
  BackdropInkNotes = 76,
  BackdropGildedGarden = 77,
  Follow = 78,
  LensAnamorphic = 79,
  LensSwirl = 80,
  LensMist = 81,
  LensOldGlass = 82,
  LensTiltShift = 83,
  PaperTexture = 84,
  ShadowPattern = 85,
  BackdropLightwell = 86,
  BackdropBulletinLayers = 87,
  BackdropElasticBlocks = 88,
  BackdropPaperHills = 89,
  BackdropOffsetPrint = 90,
  BackdropSignalLedger = 91,
  BackdropMorningLinen = 92,
  Bloom = 93,
  Posterize = 94,
  Vignette = 95,
  ChromaticAberration = 96,
  LensDistortion = 97,
  DirectionalBlur = 98,
  RadialBlur = 99,
  ZoomBlur = 100,
  Pixelate = 101,
  EdgeDetect = 102,
  Emboss = 103,
  ToneMap = 104,
  LensFlare = 105,
  LightShafts = 106,
  LensDirt = 107,
  BleachBypass = 108,
  Duotone = 109,
  ColorThreshold = 110,
  ColorInvert = 111,
  Solarize = 112,
  ChannelSplit = 113,
  HeatDistortion = 114,
  ScreenShake = 115,
  DigitalGlitch = 116,
  Kaleidoscope = 117,
  EdgeSmoothing = 118,
  Deband = 119,
  Letterbox = 120,
  CrossProcess = 121,
  ColorIsolation = 122,
  Aperture = 123,
  AnalogTv = 124,
  Captions = 125,
  BackdropPastelTerraces = 126,
  BackdropCloudCushions = 127,
  BackdropCandyMelt = 128,
  BackdropComicSwell = 129,
  BackdropMidnightFacets = 130,
  BackdropNocturneRings = 131,
  BackdropVelvetHearts = 132,
  BackdropPorcelainHearts = 133,
  BackdropMidnightHearts = 134,
  BackdropRosewater = 135,
  BackdropScarletPaper = 136,
  BackdropLoveLetters = 137,
  BackdropInkHearts = 138,
  BackdropBlushStickers = 139,
  BackdropChromaticOrchard = 140,
  BackdropWatchingGarden = 141,
  BackdropMeltedCheckers = 142,
  BackdropLunarInk = 143,
  BackdropMarshmallowParade = 144,
  BackdropSleepyPlanets = 145,
  BackdropJellybeanJumble = 146,
  BackdropWobblyWindows = 147,
  BackdropNoodleDance = 148,
  BackdropBubbleTea = 149,
  BackdropMushroomVillage = 150,
  BackdropSockHop = 151,
  BackdropGummyGears = 152,
  BackdropGooglyPebbles = 153,
  BackdropCozyQuilt = 154,
  BackdropToastyTiles = 155,
  BackdropSquiggleSafari = 156,
  BackdropDaisyDisco = 157,
  BackdropPuddingPeaks = 158,
  BackdropPaperKites = 159,
  BackdropSweaterWeather = 160,
  BackdropRubberRainbows = 161,
  BackdropLavaLounge = 162,
  BackdropMoonlitMobiles = 163,
  BackdropPixelPlasma = 164,
  BackdropCopperCascade = 165,
  BackdropBitplaneTunnel = 166,
  BackdropDisketteRotozoom = 167,
  BackdropRasterRibbons = 168,
  BackdropDotMatrixFlight = 169,
  BackdropInterlaceRings = 170,
  BackdropCheckerOdyssey = 171,
  AnalogFinish = 172,
  Receiver = 173,
  ChromaticZoom = 174,
  PictureTube = 175,
  SwirlBokeh = 176,
};

inline constexpr std::int32_t kEffectTypeCount = 177;

enum class EffectDomain : std::int32_t { Vuzer = 0, Audio = 1 };

// The processing stage of an effect; a clip's effects stay grouped by unit in
// this order, the user's order within a unit.
enum class ProgramUnit : std::int32_t {
  FrameSelection = 0,  // Step Rate, Frame Hold
  TemporalBlend = 1,   // Slow Shutter
  VideoEffects = 2,    // everything not listed elsewhere
  Placement = 3,       // Border, Follow, Aperture
  AudioEffects = 4,    // Gain, High Pass, Low Pass, Compressor, Denoise
};

enum class EffectParamKind : std::int32_t {
  Number = 0,     // a number (or a 0/1 toggle when `boolean`) in `value`
  Choice = 1,     // an entry index in `value`; minimum 0, maximum = choices - 1
  Gradient = 2,   // `gradient` with its own curves; `value` unused
  Reference = 3,  // `reference`, `referenceScope`, the name in `text`; not animatable
  Text = 4,       // `text`; not animatable
  Animation = 5,  // `animation`; not animatable
};

// A title animation held by an Animation parameter: shared, immutable, or
// empty. Copies share the animation. Two values are equal when both are empty
// or both hold animations that compare equal. The animation type belongs to the
// document model, so the comparison is bound where that type is complete: build
// a value with a shared pointer to a complete `TitleAnimation`.
class EffectAnimationValue {
 public:
  EffectAnimationValue() = default;
  template <class Animation = TitleAnimation>
  explicit EffectAnimationValue(std::shared_ptr<const Animation> animation)
      : animation_(std::move(animation)), equal_(animation_ ? &EqualAs<Animation> : nullptr) {}

  const TitleAnimation* get() const { return animation_.get(); }
  const std::shared_ptr<const TitleAnimation>& shared() const { return animation_; }
  bool empty() const { return animation_ == nullptr; }
  explicit operator bool() const { return animation_ != nullptr; }

  friend bool operator==(const EffectAnimationValue& a, const EffectAnimationValue& b) {
    if (!a.animation_ || !b.animation_) return !a.animation_ && !b.animation_;
    if (a.animation_ == b.animation_) return true;
    return a.equal_ != nullptr && a.equal_(*a.animation_, *b.animation_);
  }

 private:
  template <class Animation>
  static bool EqualAs(const TitleAnimation& a, const TitleAnimation& b) {
    return static_cast<const Animation&>(a) == static_cast<const Animation&>(b);
  }

  std::shared_ptr<const TitleAnimation> animation_;
  bool (*equal_)(const TitleAnimation&, const TitleAnimation&) = nullptr;
};

// A parameter's gradient, shared until it changes: copies of a parameter share
// the stops and curves, and a parameter that is not a Gradient shares one empty
// record-default gradient. Reading is free; Write() gives a gradient of this
// value's own to change (copied on first use when shared). Two values are
// equal when their gradients are. Like any value, one object is not written by
// two threads at once; copies may be used on different threads.
class EffectGradientValue {
 public:
  EffectGradientValue();  // the record default gradient
  // Implicit, as a gradient is a gradient value: `param.gradient = MakeFlatGradient(1, 1, 1)`.
  EffectGradientValue(Gradient gradient);
  // Shares `gradient`, which must stay valid while `owner` lives.
  EffectGradientValue(std::shared_ptr<const void> owner, const Gradient& gradient);

  const Gradient& get() const noexcept { return *gradient_; }
  const Gradient& operator*() const noexcept { return *gradient_; }
  const Gradient* operator->() const noexcept { return gradient_.get(); }
  // Implicit, so that the value reads as the gradient it holds.
  operator const Gradient&() const noexcept { return *gradient_; }
  Gradient& Write();

  friend bool operator==(const EffectGradientValue& a, const EffectGradientValue& b) {
    return a.gradient_ == b.gradient_ || *a.gradient_ == *b.gradient_;
  }
  friend bool operator==(const EffectGradientValue& a, const Gradient& b) { return *a.gradient_ == b; }

 private:
  std::shared_ptr<const Gradient> gradient_;  // never null
  bool own_ = false;                          // made by Write(): may change in place while not shared
};

// What a parameter is: its name, kind, range, presentation and starting values.
// Descriptors are immutable once a parameter points at them and are shared by
// every parameter made from the same table row, so copying a parameter copies
// its values and one pointer. The field defaults below are the record defaults;
// a table row changes only the fields it lists.
struct EffectParamDescriptor {
  std::wstring name;  // display name, also the key within the effect (exact, case-sensitive)
  EffectParamKind kind = EffectParamKind::Number;
  double minimum = 0.0;
  double maximum = 1.0;
  double defaultValue = 0.0;  // what a reset restores; a new parameter's value constant
  // 0: always applies. Otherwise bit i: applies (and is shown) only while the
  // effect's controlling choice has entry i.
  std::uint64_t appliesToChoiceMask = 0;
  bool controlsChoiceMask = false;  // this Choice is the one the masks refer to
  double step = 0.01;
  bool percent = false;               // unit "%"
  bool angle = false;                 // degrees, unit "deg"
  bool boolean = false;               // a Number that is an on/off toggle
  std::wstring unit;                  // shown when neither percent nor angle, e.g. "fps", "Hz"
  bool logarithmic = false;           // the control maps the range logarithmically
  bool hue = false;                   // an absolute hue angle
  std::vector<std::wstring> choices;  // entry labels of a Choice
  Gradient defaultGradient;           // a new Gradient parameter's gradient
  std::wstring defaultText;           // a new Text parameter's text

  friend bool operator==(const EffectParamDescriptor&, const EffectParamDescriptor&) = default;
};

// A shared descriptor. Tables that live for the whole run hand out pointers that
// own nothing (PermanentDescriptor), so copies do not even count references.
using EffectParamDescriptorPtr = std::shared_ptr<const EffectParamDescriptor>;
// A pointer to a descriptor that outlives every parameter (a table built once).
EffectParamDescriptorPtr PermanentDescriptor(const EffectParamDescriptor& descriptor);

// One named setting of an effect or a transition: the values a user changes,
// and the shared descriptor that says what they mean.
struct EffectParam {
  // A Number with the record defaults and no name.
  EffectParam();
  // A parameter of that description at its starting values: the value constant
  // equals defaultValue (no keys), the gradient and text are the descriptor's
  // defaults. A null pointer reads as the record defaults.
  explicit EffectParam(EffectParamDescriptorPtr descriptor);
  explicit EffectParam(EffectParamDescriptor descriptor);

  const EffectParamDescriptor& Descriptor() const noexcept { return *descriptor_; }
  const EffectParamDescriptorPtr& SharedDescriptor() const noexcept { return descriptor_; }
  const std::wstring& Name() const noexcept { return descriptor_->name; }
  EffectParamKind Kind() const noexcept { return descriptor_->kind; }
  // A fresh copy of the descriptor for this parameter alone to change (a
  // descriptor, once pointed at, is never changed); the values stay. For
  // parameters put together by hand, not for the tables' parameters.
  EffectParamDescriptor& WriteDescriptor();

  zk::Curve value;                   // number, 0/1 toggle, or choice index
  EffectGradientValue gradient;      // of a Gradient parameter
  std::uint64_t reference = 0;       // id of the referenced object; 0 = none
  std::uint64_t referenceScope = 0;  // id of the object the reference lives in; 0 = none
  std::wstring text;                 // Text value (<= 4096 UTF-8 bytes) or a reference's name
  EffectAnimationValue animation;    // of an Animation parameter

 private:
  EffectParamDescriptorPtr descriptor_;  // never null
};

// Equal descriptors (the same one, or equal field by field) and equal values;
// doubles by value, curves by curve equality.
bool operator==(const EffectParam& a, const EffectParam& b);

// One effect of a clip's stack, held by value. Copies share the denoise profile.
struct Effect {
  std::uint64_t id = 0;  // from the project's id counter
  EffectType type = EffectType::Transform;
  bool enabled = true;
  std::vector<EffectParam> params;  // the type's list, in the type's order
  // Learned noise profile of a Denoise effect; empty otherwise and until learned.
  std::shared_ptr<const zk::audio::DenoiseProfile> denoiseProfile;
  std::uint64_t maskId = 0;   // one of the clip's masks limiting the effect; 0 = none
  bool maskInverted = false;  // applies outside the mask instead of inside

  // The first parameter whose name equals `name` or, failing that, equals the
  // canonical form of `name` ("Blurriness" finds "Radius", never the reverse).
  EffectParam* Find(std::wstring_view name);
  const EffectParam* Find(std::wstring_view name) const;

  // The parameter's value curve at clip-local `time`; 0 without such a parameter.
  double Evaluate(std::wstring_view name, std::int64_t time) const;
  // The denoise profile compares by identity: copies share it and it never changes.
  friend bool operator==(const Effect&, const Effect&) = default;
};

// The stable key written to project files; "transform" for 0 and any value
// outside 1..176.
std::string_view EffectTypeKey(EffectType type);
// Exact, case-sensitive; also reads the older keys of earlier versions
// ("filmEmulation", the forty creative names). False leaves `out` untouched.
bool EffectTypeFromKey(std::string_view key, EffectType& out);

// Every fact below is read from the type's row of the effect type table
// (EffectTypeTable.h); a value outside 0..176 has no row and gets the answer
// given in brackets.
EffectDomain DomainOf(EffectType type);      // [Vuzer]
ProgramUnit ProgramUnitOf(EffectType type);  // [VideoEffects]
// "frame_selection", "temporal_blend", "video_effects", "placement",
// "audio_effects"; any other value reads "video_effects".
std::string_view ProgramUnitSlug(ProgramUnit unit);

// The families whose members share a parameter shape and a renderer [false].
bool IsTapeEffect(EffectType type);      // VHS, Old Film, Film Burn, Night Scope, Toy Camera
bool IsCreativeEffect(EffectType type);  // the 12 creative video effects (Stylize)
bool IsOverlayEffect(EffectType type);   // the 10 overlays (Film Grain .. Shadow Pattern)
bool IsBackdropEffect(EffectType type);  // the 83 backdrops
bool IsLensEffect(EffectType type);      // the 5 lens-family types
bool IsPostFxEffect(EffectType type);    // the 30 post-processing types
// Index within the family, in type order [-1].
std::int32_t TapeEffectIndex(EffectType type);
std::int32_t CreativeEffectIndex(EffectType type);
std::int32_t OverlayEffectIndex(EffectType type);
std::int32_t LensEffectIndex(EffectType type);

// The type's "Mix" parameter blends treated and untreated pictures [false].
bool EffectHasMix(EffectType type);
// Luma Key, Chroma Key and Cutout, whose "View" can show the matte [false].
bool EffectHonorsPreviewView(EffectType type);
// Heat Distortion, Screen Shake and Digital Glitch move by themselves over time [false].
bool EffectAnimatesOverTime(EffectType type);

// The current name of a renamed parameter; every other name is its own.
std::wstring_view CanonicalEffectParamName(std::wstring_view name);

// The controlling choice of a parameter list: the Choice with
// controlsChoiceMask set, else the first Choice; null when there is none.
const EffectParam* ControllingChoice(const std::vector<EffectParam>& params);

// How the controlling choice's entry picks a bit of appliesToChoiceMask.
enum class ChoiceMaskRule : std::int32_t {
  // Entry i (rounded, halves up) selects bit i; below 0 or 64 and above select no bit.
  Generic = 0,
  // Music visualization styles: styles 0..58 select their own bit, styles 59..70
  // all select bit 63; other values select no bit.
  VisualizationStyles = 1,
};
// VisualizationStyles for the Music Visualization effect, Generic otherwise [Generic].
ChoiceMaskRule ChoiceMaskRuleOf(EffectType type);
// The mask bit that a controlling choice value selects under `rule`; 0 for none.
std::uint64_t ChoiceMaskBit(double choiceValue, ChoiceMaskRule rule);

// Whether `param` applies (and is shown) at `time`: mask 0 always applies;
// otherwise the bit that the list's controlling choice selects must be set.
// A masked parameter in a list without a Choice never applies.
bool EffectParamApplies(const std::vector<EffectParam>& params, const EffectParam& param, std::int64_t time,
                        ChoiceMaskRule rule = ChoiceMaskRule::Generic);
// The same with the rule of the effect's type.
bool EffectParamApplies(const Effect& effect, const EffectParam& param, std::int64_t time);

// A path is a parameter name, or a Gradient parameter's name, "/" and a
// gradient path. Number and Choice parameters give their value curve; other
// kinds and unknown paths give null.
zk::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path);
const zk::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path);
double EvaluateEffectPath(const Effect& effect, std::wstring_view path, std::int64_t time);

// Inserts after every effect of the new effect's unit and before the first
// effect of a later unit; returns the position.
std::size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect);

}  // namespace mt::project
