#pragma once
// Internal to the effects library: the one set of helpers every parameter
// table is written with (effect types, transitions, smart transition
// packages), and the parameter lists of the effect types, which the effect
// type table (EffectTypeTable.cpp) puts into its rows.
//
// Row helpers start from the EffectParamDescriptor record defaults and set
// only what a table row gives:
//
//   Number(L"Amount", 50, 0, 100, 0.4).Percent()
//   Choice(L"Mode", 1, {L"Soft", L"Hard"}).ControlsChoiceMask()
//   Number(L"Radius", 8, 0, 200, 0.1).Unit(L"px").ShownFor({0, 2})
//
// Conventions the helpers keep (and the fixture test checks for every type): a
// Choice has minimum 0, maximum = labels - 1 (0 with none) and step 1; a
// Gradient keeps range 0..1 and step 0.01 and starts with the given gradient.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"
#include "project/effects/Gradient.h"

namespace mt::project {
namespace param_rows {

// A descriptor with chainable setters for the unit, flags and shown-for
// columns. Slices to a plain descriptor when put into a list.
struct ParamRow : EffectParamDescriptor {
  ParamRow& Percent() {
    percent = true;
    return *this;
  }
  ParamRow& Angle() {
    angle = true;
    return *this;
  }
  ParamRow& Boolean() {
    boolean = true;
    return *this;
  }
  ParamRow& Logarithmic() {
    logarithmic = true;
    return *this;
  }
  ParamRow& Hue() {
    hue = true;
    return *this;
  }
  ParamRow& ControlsChoiceMask() {
    controlsChoiceMask = true;
    return *this;
  }
  ParamRow& Unit(std::wstring_view text) {
    unit.assign(text);
    return *this;
  }
  // Entry indices (0..63) of the controlling choice for which the row applies.
  ParamRow& ShownFor(std::initializer_list<int> entries);
  // The raw appliesToChoiceMask value.
  ParamRow& Mask(std::uint64_t mask) {
    appliesToChoiceMask = mask;
    return *this;
  }
};

using ParamList = std::vector<EffectParamDescriptor>;

ParamRow Number(std::wstring_view name, double defaultValue, double minimum, double maximum, double step);
// Choice: defaultValue = `defaultIndex`; minimum 0, maximum labels - 1 (0 with
// none), step 1.
ParamRow Choice(std::wstring_view name, int defaultIndex, std::initializer_list<const wchar_t*> labels);
ParamRow Choice(std::wstring_view name, int defaultIndex, const std::vector<std::wstring>& labels);
// Gradient: starts as `gradient`.
ParamRow GradientParam(std::wstring_view name, Gradient gradient);
ParamRow Text(std::wstring_view name, std::wstring_view text);
ParamRow Reference(std::wstring_view name);
ParamRow AnimationParam(std::wstring_view name);

// ---- Shapes that several tables share --------------------------------------
// 0..100 percent.
ParamRow Percent(std::wstring_view name, double defaultValue, double step = 0.4);
// -100..100 percent.
ParamRow SignedPercent(std::wstring_view name, double defaultValue, double step = 0.4);
// "Mix": 0% untreated .. 100% fully treated, starting at 100%.
ParamRow Mix();
// "Seed": a whole number 0..999 starting at 0.
ParamRow Seed();
// "Blend Mode": the 14 blend modes, the entry index being the BlendMode value.
ParamRow BlendModeChoice(int defaultMode);

}  // namespace param_rows

// ---- The parameter lists of the effect types --------------------------------
// Each returns a type's complete default list in order; the effect type table
// calls them once, when it is built.
namespace effect_params {

using param_rows::ParamList;

// Everyday video effects (EffectParamsCoreVideo.cpp).
ParamList Transform();
ParamList GaussianBlur();
ParamList BrightnessContrast();
ParamList ColorAdjust();
ParamList LumaKey();
ParamList ChromaKey();
ParamList DropShadow();
ParamList Sharpen();
ParamList Stabilize();
ParamList Border();
ParamList Cutout();
ParamList Follow();
ParamList Aperture();

// Time effects (EffectParamsTime.cpp).
ParamList SlowShutter();
ParamList StepRate();
ParamList FrameHold();
ParamList Timecode();
// The Captions effect: a whole caption style and its reading rules as 71 parameters,
// starting at the Broadcast look and the default rules.
ParamList Captions();

// Audio effects (EffectParamsAudio.cpp).
ParamList Gain();
ParamList Pass(double cutoffHz);  // High Pass and Low Pass
ParamList Compressor();
ParamList Denoise();

// Analog effects (EffectParamsAnalog.cpp). A tape effect: four 0..100 percent
// rows of its own, "Speed" (0..400 percent) and "Mix".
struct NamedDefault {
  const wchar_t* name;
  double defaultValue;
};
ParamList Tape(const NamedDefault (&rows)[4], double speed);
ParamList AnalogTv();
ParamList Receiver();
ParamList PictureTube();

// The lens family (EffectParamsLens.cpp): five rows, then "Mix".
enum class LensShape { Percent, SignedPercent, Angle, HueAngle };
struct LensRow {
  const wchar_t* name;
  double defaultValue;
  LensShape shape;
};
ParamList Lens(const LensRow (&rows)[5]);
ParamList SwirlBokeh();

// Creative video effects (EffectParamsCreative.cpp): one list of six controls
// whose first five defaults differ by type.
struct CreativeDefaults {
  double intensity, scale, speed, chaos, hue;
};
ParamList Creative(CreativeDefaults defaults);

// Post-processing (PostFxParams.cpp): "Amount", up to four own rows, "Mix".
// The own rows' steps and flags follow from their names and ranges.
struct PostFxRow {
  const wchar_t* name;
  double defaultValue;
  double minimum;
  double maximum;
};
ParamList PostFx(std::initializer_list<PostFxRow> rows);

ParamList Look();                // EffectParamsLook.cpp
ParamList AnalogFinish();        // EffectParamsAnalogFinish.cpp
ParamList ChromaticZoom();       // EffectParamsChromaticZoom.cpp
ParamList ParticleSystem();      // EffectParamsParticles.cpp
ParamList MusicVisualization();  // EffectParamsVisualization.cpp

// Overlays (EffectParamsOverlay.cpp).
ParamList FilmGrain();
ParamList Dither();
ParamList Halftone();
ParamList Bokeh();
ParamList DustAndScratches();
ParamList LightLeak();
ParamList GradientWash();
ParamList SoftNoise();
ParamList PaperTexture();
ParamList ShadowPattern();

// Backdrops (EffectParamsBackdrop.cpp): the shared head of blend and placement
// rows, the type's own rows, and the shared tail whose gradient starts from the
// type's two or three colours (a third colour adds a middle stop at 55%).
struct Rgb {
  double r, g, b;
};
ParamList Backdrop(std::initializer_list<Rgb> colors, ParamList own = {});
// The own rows of the six overlay backdrops.
ParamList FieldRecorderRows();
ParamList LongRangeScopeRows();
ParamList WatchtowerRows();
ParamList NeonCircuitRows();
ParamList InkNotesRows();
ParamList GildedGardenRows();
// The own rows of the seven authored designs: "Quiet Area" (starting at
// `quietArea`), "Quiet Size" and three rows of the design.
ParamList LightwellRows(int quietArea);
ParamList BulletinLayersRows(int quietArea);
ParamList ElasticBlocksRows(int quietArea);
ParamList PaperHillsRows(int quietArea);
ParamList OffsetPrintRows(int quietArea);
ParamList SignalLedgerRows(int quietArea);
ParamList MorningLinenRows(int quietArea);

}  // namespace effect_params
}  // namespace mt::project
