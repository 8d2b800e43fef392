#pragma once
// Internal to the effects library: the per-family builders that MakeEffect
// dispatches to, and the small helpers that make one parameter row tersely.
//
// Each Append* function appends the complete default list of one type of its
// family, in table order, to `out` (which MakeEffect passes empty). A type the
// family does not know appends nothing.
//
// Row helpers (namespace param_rows; builder files say
// `using namespace mt::project::param_rows;`) start from the EffectParam record defaults and set only what a
// table row gives:
//
//   out.push_back(Number(L"Amount", 50, 0, 100, 0.4).Percent());
//   out.push_back(Choice(L"Mode", 1, {L"Soft", L"Hard"}).ControlsChoiceMask());
//   out.push_back(Number(L"Radius", 8, 0, 200, 0.1).Unit(L"px").ShownFor({0, 2}));
//
// Conventions the helpers keep (and the construction test checks for every
// type): the value constant equals defaultValue with no keys; a Choice has
// minimum 0, maximum = labels - 1 (0 with none) and step 1; a Gradient keeps
// value 0, range 0..1 and step 0.01.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"
#include "project/effects/Gradient.h"

namespace mt::project {
namespace param_rows {

// An EffectParam with chainable setters for the Unit, Flags and Shown-for
// columns. Slices to a plain EffectParam when pushed into a list.
struct ParamRow : EffectParam {
  ParamRow& Percent() { percent = true; return *this; }
  ParamRow& Angle() { angle = true; return *this; }
  ParamRow& Boolean() { boolean = true; return *this; }
  ParamRow& Logarithmic() { logarithmic = true; return *this; }
  ParamRow& Hue() { hue = true; return *this; }
  ParamRow& ControlsChoiceMask() { controlsChoiceMask = true; return *this; }
  ParamRow& Unit(std::wstring_view text) { unit.assign(text); return *this; }
  // Entry indices (0..63) of the controlling choice for which the row applies.
  ParamRow& ShownFor(std::initializer_list<int> entries);
  // The raw appliesToChoiceMask value.
  ParamRow& Mask(std::uint64_t mask) { appliesToChoiceMask = mask; return *this; }
};

// Number: value constant and defaultValue = `defaultValue`.
ParamRow Number(std::wstring_view name, double defaultValue, double minimum, double maximum,
                double step);
// A Number toggle (range 0..1, step 1, `boolean` set) that starts off or on.
ParamRow Toggle(std::wstring_view name, bool on);
// Choice: value constant and defaultValue = `defaultIndex`; minimum 0,
// maximum labels - 1 (0 with none), step 1.
ParamRow Choice(std::wstring_view name, int defaultIndex, std::initializer_list<const wchar_t*> labels);
ParamRow Choice(std::wstring_view name, int defaultIndex, const std::vector<std::wstring>& labels);
// Gradient: only `gradient` is set.
ParamRow GradientParam(std::wstring_view name, Gradient gradient);
ParamRow Text(std::wstring_view name, std::wstring_view text);
ParamRow Reference(std::wstring_view name);
ParamRow AnimationParam(std::wstring_view name);

// Returns `param` with appliesToChoiceMask set to `mask`; nothing else changes.
EffectParam WithChoiceMask(EffectParam param, std::uint64_t mask);

}  // namespace param_rows

// The labels of a "Blend Mode" choice (the 14 blend modes in BlendMode order),
// shared by the backdrop, overlay and particle lists.
std::vector<std::wstring> BlendModeOptions();

// ---- Family builders (one per parameter table family) ----------------------
void AppendPostFxParams(EffectType type, std::vector<EffectParam>& out);        // 93..122
void AppendBackdropParams(EffectType type, std::vector<EffectParam>& out);      // the 83 backdrops
void AppendCreativeParams(EffectType type, std::vector<EffectParam>& out);      // 19..30
void AppendAnalogFinishParams(EffectType type, std::vector<EffectParam>& out);  // 172
void AppendChromaticZoomParams(EffectType type, std::vector<EffectParam>& out); // 174
// 0..8, 41, 70, 78, 123 (39 and 40 come whole from ParticleSystemParams and
// VisualizationParams, which MakeEffect calls itself).
void AppendCoreVideoParams(EffectType type, std::vector<EffectParam>& out);
void AppendTimeEffectParams(EffectType type, std::vector<EffectParam>& out);    // 9..12
void AppendAudioEffectParams(EffectType type, std::vector<EffectParam>& out);   // 42..45, 71
void AppendAnalogEffectParams(EffectType type, std::vector<EffectParam>& out);  // 13..17, 124, 173, 175
void AppendLensEffectParams(EffectType type, std::vector<EffectParam>& out);    // 79..83, 176
void AppendLookParams(EffectType type, std::vector<EffectParam>& out);          // 18
// The complete list of an overlay type (31..38, 84, 85); empty for any other.
std::vector<EffectParam> MakeOverlayParams(EffectType type);
// The complete lists of the Particle System (39) and Music Visualization (40).
std::vector<EffectParam> ParticleSystemParams();
std::vector<EffectParam> VisualizationParams();

}  // namespace mt::project
