// The Captions effect's parameters: a complete caption style and its reading rules, so
// that every value can be keyframed, reset and edited like any other parameter. The
// defaults are the Broadcast look with the default reading rules; the caption model reads
// a style back from them by name.

#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

// Numbers move in 500 steps over their range.
ParamRow N(std::wstring_view name, double value, double minimum, double maximum) {
  return Number(name, value, minimum, maximum, (maximum - minimum) / 500.0);
}
ParamRow Toggle(std::wstring_view name, double value) {
  return N(name, value, 0, 1).Boolean();
}
// A colour channel, a 32-bit float widened.
ParamRow Channel(std::wstring_view name, float value) {
  return N(name, static_cast<double>(value), 0, 1);
}

void Color(ParamList& list, const wchar_t* prefix, float r, float g, float b, float a) {
  const std::wstring base(prefix);
  list.push_back(Channel(base + L"/Red", r));
  list.push_back(Channel(base + L"/Green", g));
  list.push_back(Channel(base + L"/Blue", b));
  list.push_back(Channel(base + L"/Alpha", a));
}

}  // namespace

ParamList Captions() {
  ParamList list = {
      Reference(L"Source Track"),
      Text(L"Font", L"Urbanist"),
      Reference(L"Font Media"),
      N(L"Size", 4.2, 0.1, 100),
      N(L"Opacity", 100, 0, 100),
      Toggle(L"Bold", 0),
      Toggle(L"Italic", 0),
      N(L"Tracking", 0, -1000, 1000),
      N(L"Line Height", 1.2, 0.1, 10),
      Toggle(L"Word Wrap", 1),
      Choice(L"Alignment", 1, {L"Left", L"Center", L"Right", L"Justify"}),
      Choice(L"Vertical Alignment", 2, {L"Top", L"Middle", L"Bottom"}),
      N(L"Padding Left", 24, 0, 1000),
      N(L"Padding Top", 12, 0, 1000),
      N(L"Padding Right", 24, 0, 1000),
      N(L"Padding Bottom", 12, 0, 1000),
  };
  Color(list, L"Fill", 1, 1, 1, 1);
  list.push_back(Toggle(L"Outline", 0));
  list.push_back(N(L"Outline Width", 4, 0, 1000));
  Color(list, L"Outline Color", 0, 0, 0, 1);
  list.push_back(Toggle(L"Shadow", 0));
  list.push_back(N(L"Shadow X", 0, -2000, 2000));
  list.push_back(N(L"Shadow Y", 6, -2000, 2000));
  list.push_back(N(L"Shadow Blur", 8, 0, 1000));
  list.push_back(N(L"Shadow Opacity", 60, 0, 100));
  Color(list, L"Shadow Color", 0, 0, 0, 1);
  list.push_back(Toggle(L"Background", 1));
  Color(list, L"Background Color", 0, 0, 0, 192.0f / 255.0f);
  list.push_back(N(L"Corner Radius", 4, 0, 1000));
  list.push_back(Choice(L"Background Fit", 0, {L"Box", L"Text", L"Lines"}));
  // The third anchor is the bottom box with its lines centred: a lower third.
  list.push_back(Choice(L"Anchor", 0, {L"Bottom Center", L"Top Center", L"Lower Third", L"Custom"}));
  list.push_back(N(L"Margin", 10, 0, 50));
  list.push_back(N(L"Side Margin", -100, -100, 50));
  list.push_back(N(L"Width", 0, 0, 100));
  list.push_back(N(L"Height", 12, 0, 100));
  list.push_back(N(L"Position X", 0, -100, 200));
  list.push_back(N(L"Position Y", 0, -100, 200));
  list.push_back(Toggle(L"Highlight Active Word", 0));
  Color(list, L"Active Word Color", 53.0f / 255.0f, 212.0f / 255.0f, 1, 1);
  Color(list, L"Previous Word Color", 1, 1, 1, 1);
  list.push_back(N(L"Future Word Opacity", 100, 0, 100));
  list.push_back(N(L"Active Word Scale", 100, 1, 400));
  list.push_back(N(L"Highlight Attack", 21168000000.0 / 254016000.0, 0, 10000));  // ms
  list.push_back(Choice(L"Display", 0, {L"Line", L"Word", L"Rolling Words"}));
  list.push_back(N(L"Rolling Words", 4, 2, 8));
  list.push_back(Choice(L"Text Case", 0, {L"As Written", L"Uppercase", L"Title Case", L"Lowercase"}));
  list.push_back(AnimationParam(L"Animation"));
  list.push_back(N(L"Characters Per Line", 42, 1, 1000));
  list.push_back(N(L"Lines", 2, 1, 100));
  list.push_back(N(L"Minimum Cue Duration", 1, 0, 60));
  list.push_back(N(L"Maximum Cue Duration", 7, 0.01, 600));
  list.push_back(N(L"Minimum Cue Gap", 0.1, 0, 60));
  list.push_back(N(L"Reading Speed", 20, 1, 1000));
  return list;
}

}  // namespace mt::project::effect_params
