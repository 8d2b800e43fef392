// Default lists of the analog effects: the tape shape, Analog TV, Receiver and
// Picture Tube.
//
// The tape effects and Analog TV start with a visible look. Receiver and
// Picture Tube start at rest (no damage, a healthy signal), so a freshly
// applied one leaves the picture unchanged until a control is turned.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList Tape(const NamedDefault (&rows)[4], double speed) {
  ParamList list;
  for (const NamedDefault& row : rows) list.push_back(Percent(row.name, row.defaultValue));
  list.push_back(Number(L"Speed", speed, 0, 400, 0.4).Percent());
  list.push_back(Mix());
  return list;
}

// "System" is the controlling choice, but no row depends on it.
ParamList AnalogTv() {
  return {
      Choice(L"System", 0, {L"NTSC", L"PAL", L"SECAM"}).ControlsChoiceMask(),
      Percent(L"Signal", 100),
      Percent(L"Snow", 0),
      Percent(L"Chroma Bleed", 25),
      Percent(L"Dot Crawl", 20),
      Percent(L"Scanlines", 35),
      Percent(L"Interlace", 0),
      Percent(L"Sync Tear", 0),
      SignedPercent(L"Vertical Roll", 0),
      Percent(L"Ghosting", 15),
      Percent(L"Tracking", 0),
      Percent(L"Color Drift", 10),
      Percent(L"Geometry", 12),
      Percent(L"Bloom", 20),
      Percent(L"Vignette", 25),
      Mix(),
  };
}

ParamList Receiver() {
  return {
      Percent(L"Signal", 100),
      SignedPercent(L"Vertical Hold", 0),
      SignedPercent(L"Horizontal Hold", 0),
      Percent(L"Lock Speed", 50),
      Percent(L"Black Level", 0),
      SignedPercent(L"Ghost", 0),
      Number(L"Ghost Delay", 2, 0.2, 12, 0.05).Unit(L"us"),
      Percent(L"Hum", 0),
      Number(L"Caption Data", 1, 0, 1, 0.01).Boolean(),
      Number(L"Head Switch", 0, 0, 8, 0.02).Unit(L"us"),
      Number(L"Jitter", 0, 0, 3, 0.01).Unit(L"us"),
      Percent(L"Crinkle", 0),
      Percent(L"Head Clog", 0),
      Percent(L"Tracking", 0),
      Number(L"Search", 1, 1, 9, 0.05).Unit(L"x"),
      Percent(L"Dropouts", 0),
      Number(L"Dropout Fix", 1, 0, 1, 0.01).Boolean(),
      Mix(),
  };
}

ParamList PictureTube() {
  ParamList list;
  for (const wchar_t* name : {L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"}) {
    list.push_back(Percent(name, 0));
  }
  list.push_back(Mix());
  return list;
}

}  // namespace mt::project::effect_params
