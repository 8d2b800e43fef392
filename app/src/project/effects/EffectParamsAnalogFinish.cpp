// Analog Finish: every parameter comes from one row of kFilmParams. Five rows
// are choices whose labels and default entries are fixed here; the rows'
// ranges for those are informative only.
#include "project/effects/FilmParams.h"
#include "project/effects/ParamRows.h"

namespace mt::project {

const FilmParamSpec kFilmParams[kFilmParamCount] = {
    {L"Process", 0, 0, 0, 0, 2, 1},
    {L"Response", 1, 0, 3, 0, 3, 1},
    {L"Tone", 2, 0, 0, 0, 5, 1},
    {L"Input Encoding", 3, 0, 0, 0, 6, 1},
    {L"Exposure", 4, 1, 0, -6, 6, 0.01},
    {L"Warmth", 5, 1, 0, -100, 100, 0.5},
    {L"Tint", 6, 1, 0, -100, 100, 0.5},
    {L"Contrast", 7, 1, 1, 0, 2, 0.01},
    {L"Saturation", 8, 1, 1, 0, 2, 0.01},
    {L"Lift", 9, 1, 0, -0.25, 0.25, 0.002},
    {L"Gamma", 10, 1, 1, 0.25, 2, 0.01},
    {L"Output Brightness", 11, 1, 1, 0, 2, 0.01},
    {L"Texture", 12, 2, 1, 0, 3, 1},
    {L"Grain", 13, 2, 1, 0, 3, 0.01},
    {L"Halation", 14, 2, 1, 0, 1, 0.01},
    {L"Halation Radius", 15, 2, 1, 0, 2, 0.01},
    {L"Grain Color", 16, 2, 1, 0, 2, 0.01},
    {L"Grain Softness", 17, 2, 0, -1, 1, 0.01},
    {L"Grain Roughness", 18, 2, 0, -1, 1, 0.01},
    {L"Flicker", 19, 2, 0, 0, 1, 0.01},
    {L"Dust", 20, 2, 0, 0, 1, 0.01},
    {L"Gate Weave", 21, 2, 0, 0, 1, 0.01},
    {L"Texture Seed", 22, 2, 0, 0, 65535, 1},
    {L"Mix", 94, 3, 100, 0, 100, 0.5},
};

namespace {

using namespace param_rows;

constexpr std::int32_t kMixId = 94;

// The choice rows, by film id. Returns false for a plain number row.
bool FilmChoice(std::int32_t id, ParamRow& out, const wchar_t* name) {
  switch (id) {
    case 0:
      out = Choice(name, 0, {L"Soft Color", L"Vivid Color", L"Monochrome"});
      return true;
    case 1:
      out = Choice(name, 3, {L"Daylight Soft", L"Warm Interior", L"Daylight Rich", L"Low Light"});
      return true;
    case 2:
      out = Choice(name, 0, {L"Balanced", L"Amber", L"Blue Shadow", L"Washed", L"Muted Chrome", L"Color Shift"});
      return true;
    case 3:
      out = Choice(name, 0,
                   {L"Project Managed", L"Rec.709", L"sRGB", L"ARRI LogC3 / Wide Gamut 3", L"ARRI LogC4 / Wide Gamut 4",
                    L"Sony S-Log3 / S-Gamut3.Cine", L"Linear Rec.709"});
      return true;
    case 12:
      out = Choice(name, 1, {L"Off", L"Fine", L"Medium", L"Coarse"});
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace effect_params {

ParamList AnalogFinish() {
  ParamList list;
  list.reserve(kFilmParamCount);
  for (const FilmParamSpec& spec : kFilmParams) {
    ParamRow row;
    if (!FilmChoice(spec.id, row, spec.name)) {
      row = Number(spec.name, spec.defaultValue, spec.minimum, spec.maximum, spec.step);
      row.percent = spec.id == kMixId;
    }
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace effect_params
}  // namespace mt::project
