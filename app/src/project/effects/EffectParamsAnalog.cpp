// Default lists of the analog effects: the five tape effects, Analog TV,
// Receiver and Picture Tube.
//
// The tape effects and Analog TV start with a visible look. Receiver and
// Picture Tube start at rest (no damage, a healthy signal), so a freshly
// applied one leaves the picture unchanged until a control is turned.
#include <iterator>

#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

using namespace param_rows;

ParamRow Percent100(const wchar_t* name, double defaultValue) {
  return Number(name, defaultValue, 0, 100, 0.4).Percent();
}

ParamRow PercentSigned(const wchar_t* name, double defaultValue) {
  return Number(name, defaultValue, -100, 100, 0.4).Percent();
}

ParamRow Mix() { return Percent100(L"Mix", 100); }

// The tape effects share one shape: four 0..100 percent rows, "Speed"
// (0..400 percent) and "Mix". Only the names and defaults differ.
struct TapeRow {
  const wchar_t* name;
  double defaultValue;
};
struct TapeList {
  EffectType type;
  TapeRow rows[4];  // rows 0 to 3
  double speed;     // row 4, "Speed"
};

constexpr TapeList kTapeLists[] = {
    {EffectType::Vhs, {{L"Amount", 70}, {L"Tracking", 45}, {L"Softness", 40}, {L"Noise", 30}}, 100},
    {EffectType::OldFilm, {{L"Amount", 65}, {L"Grain", 50}, {L"Flicker", 35}, {L"Specks", 30}}, 80},
    {EffectType::FilmBurn, {{L"Amount", 70}, {L"Scale", 50}, {L"Drift", 40}, {L"Heat", 55}}, 30},
    {EffectType::NightScope,
     {{L"Amount", 80}, {L"Glow", 50}, {L"Grain", 40}, {L"Vignette", 70}},
     50},
    {EffectType::ToyCamera,
     {{L"Amount", 75}, {L"Fringe", 50}, {L"Vignette", 65}, {L"Punch", 45}},
     0},
};

bool AppendTape(EffectType type, std::vector<EffectParam>& out) {
  for (const TapeList& list : kTapeLists) {
    if (list.type != type) continue;
    for (const TapeRow& row : list.rows) out.push_back(Percent100(row.name, row.defaultValue));
    out.push_back(Number(L"Speed", list.speed, 0, 400, 0.4).Percent());
    out.push_back(Mix());
    return true;
  }
  return false;
}

// "System" is the controlling choice, but no row depends on it.
void AppendAnalogTv(std::vector<EffectParam>& out) {
  out.push_back(Choice(L"System", 0, {L"NTSC", L"PAL", L"SECAM"}).ControlsChoiceMask());
  out.push_back(Percent100(L"Signal", 100));
  out.push_back(Percent100(L"Snow", 0));
  out.push_back(Percent100(L"Chroma Bleed", 25));
  out.push_back(Percent100(L"Dot Crawl", 20));
  out.push_back(Percent100(L"Scanlines", 35));
  out.push_back(Percent100(L"Interlace", 0));
  out.push_back(Percent100(L"Sync Tear", 0));
  out.push_back(PercentSigned(L"Vertical Roll", 0));
  out.push_back(Percent100(L"Ghosting", 15));
  out.push_back(Percent100(L"Tracking", 0));
  out.push_back(Percent100(L"Color Drift", 10));
  out.push_back(Percent100(L"Geometry", 12));
  out.push_back(Percent100(L"Bloom", 20));
  out.push_back(Percent100(L"Vignette", 25));
  out.push_back(Mix());
}

void AppendReceiver(std::vector<EffectParam>& out) {
  out.push_back(Percent100(L"Signal", 100));
  out.push_back(PercentSigned(L"Vertical Hold", 0));
  out.push_back(PercentSigned(L"Horizontal Hold", 0));
  out.push_back(Percent100(L"Lock Speed", 50));
  out.push_back(Percent100(L"Black Level", 0));
  out.push_back(PercentSigned(L"Ghost", 0));
  out.push_back(Number(L"Ghost Delay", 2, 0.2, 12, 0.05).Unit(L"us"));
  out.push_back(Percent100(L"Hum", 0));
  out.push_back(Number(L"Caption Data", 1, 0, 1, 0.01).Boolean());
  out.push_back(Number(L"Head Switch", 0, 0, 8, 0.02).Unit(L"us"));
  out.push_back(Number(L"Jitter", 0, 0, 3, 0.01).Unit(L"us"));
  out.push_back(Percent100(L"Crinkle", 0));
  out.push_back(Percent100(L"Head Clog", 0));
  out.push_back(Percent100(L"Tracking", 0));
  out.push_back(Number(L"Search", 1, 1, 9, 0.05).Unit(L"x"));
  out.push_back(Percent100(L"Dropouts", 0));
  out.push_back(Number(L"Dropout Fix", 1, 0, 1, 0.01).Boolean());
  out.push_back(Mix());
}

void AppendPictureTube(std::vector<EffectParam>& out) {
  static constexpr const wchar_t* kNames[] = {L"Curve",   L"Scanlines", L"Glow", L"Mask",
                                              L"Flicker", L"Fringe",    L"Tint", L"Vignette"};
  out.reserve(out.size() + std::size(kNames) + 1);
  for (const wchar_t* name : kNames) out.push_back(Percent100(name, 0));
  out.push_back(Mix());
}

}  // namespace

void AppendAnalogEffectParams(EffectType type, std::vector<EffectParam>& out) {
  if (AppendTape(type, out)) return;
  switch (type) {
    case EffectType::AnalogTv: AppendAnalogTv(out); break;
    case EffectType::Receiver: AppendReceiver(out); break;
    case EffectType::PictureTube: AppendPictureTube(out); break;
    default: break;
  }
}

}  // namespace mt::project
