// Default lists of the time effects. Their behaviour reads these rows by name.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

using namespace param_rows;

void AppendTimeEffectParams(EffectType type, std::vector<EffectParam>& out) {
  switch (type) {
    case EffectType::SlowShutter:
      out.push_back(Choice(L"Shutter", 2, {L"1/30", L"1/15", L"1/8", L"1/4", L"1/2", L"1 s"}));
      out.push_back(Choice(L"Hold", 1, {L"Roll", L"Hold"}));
      out.push_back(Number(L"Glow", 20, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Mix", 100, 0, 100, 0.4).Percent());
      break;
    case EffectType::StepRate: out.push_back(Number(L"Rate", 8, 1, 60, 0.1).Unit(L"fps")); break;
    case EffectType::FrameHold:
      out.push_back(Choice(L"Mode", 0, {L"Hold Start", L"Hold End"}));
      // The hold points are the times of this row's keys; the value itself is unused,
      // so a new Frame Hold holds nothing.
      out.push_back(Number(L"Holds", 0, 0, 1, 1));
      break;
    case EffectType::Timecode:
      out.push_back(Choice(L"Field", 0, {L"Sequence", L"Clip", L"Media"}));
      out.push_back(Choice(L"Format", 0, {L"Timecode", L"Frames"}));
      out.push_back(Choice(L"Position", 5,
                           {L"Top Left", L"Top Center", L"Top Right", L"Bottom Left",
                            L"Bottom Center", L"Bottom Right"}));
      out.push_back(Number(L"Size", 6, 2, 20, 0.1).Percent());
      out.push_back(Number(L"Opacity", 100, 0, 100, 0.4).Percent());
      out.push_back(Number(L"Background", 1, 0, 1, 0.01).Boolean());
      // Whole frames added to the shown time, either way.
      out.push_back(Number(L"Offset", 0, -100000, 100000, 1).Unit(L"f"));
      break;
    default: break;
  }
}

}  // namespace mt::project
