// Default lists of the time effects. Their behaviour reads these rows by name.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList SlowShutter() {
  return {
      Choice(L"Shutter", 2, {L"1/30", L"1/15", L"1/8", L"1/4", L"1/2", L"1 s"}),
      Choice(L"Hold", 1, {L"Roll", L"Hold"}),
      Percent(L"Glow", 20),
      Mix(),
  };
}

ParamList StepRate() {
  return {Number(L"Rate", 8, 1, 60, 0.1).Unit(L"fps")};
}

ParamList FrameHold() {
  return {
      Choice(L"Mode", 0, {L"Hold Start", L"Hold End"}),
      // The hold points are the times of this row's keys; the value itself is unused,
      // so a new Frame Hold holds nothing.
      Number(L"Holds", 0, 0, 1, 1),
  };
}

ParamList Timecode() {
  return {
      Choice(L"Field", 0, {L"Sequence", L"Clip", L"Media"}),
      Choice(L"Format", 0, {L"Timecode", L"Frames"}),
      Choice(L"Position", 5,
             {L"Top Left", L"Top Center", L"Top Right", L"Bottom Left", L"Bottom Center", L"Bottom Right"}),
      Number(L"Size", 6, 2, 20, 0.1).Percent(),
      Percent(L"Opacity", 100),
      Number(L"Background", 1, 0, 1, 0.01).Boolean(),
      // Whole frames added to the shown time, either way.
      Number(L"Offset", 0, -100000, 100000, 1).Unit(L"f"),
  };
}

}  // namespace mt::project::effect_params
