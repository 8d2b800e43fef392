#include "project/effects/ParamRows.h"

#include <iterator>

namespace mt::project::param_rows {
namespace {

ParamRow Named(std::wstring_view name, EffectParamKind kind) {
  ParamRow row;
  row.name.assign(name);
  row.kind = kind;
  return row;
}

void SetChoiceRange(ParamRow& row, int defaultIndex) {
  row.minimum = 0.0;
  row.maximum = row.choices.empty() ? 0.0 : static_cast<double>(row.choices.size() - 1);
  row.step = 1.0;
  row.defaultValue = static_cast<double>(defaultIndex);
}

}  // namespace

ParamRow& ParamRow::ShownFor(std::initializer_list<int> entries) {
  for (int entry : entries) {
    if (entry >= 0 && entry < 64) appliesToChoiceMask |= std::uint64_t{1} << entry;
  }
  return *this;
}

ParamRow Number(std::wstring_view name, double defaultValue, double minimum, double maximum, double step) {
  ParamRow row = Named(name, EffectParamKind::Number);
  row.minimum = minimum;
  row.maximum = maximum;
  row.step = step;
  row.defaultValue = defaultValue;
  return row;
}

ParamRow Choice(std::wstring_view name, int defaultIndex, std::initializer_list<const wchar_t*> labels) {
  ParamRow row = Named(name, EffectParamKind::Choice);
  row.choices.reserve(labels.size());
  for (const wchar_t* label : labels) row.choices.emplace_back(label);
  SetChoiceRange(row, defaultIndex);
  return row;
}

ParamRow Choice(std::wstring_view name, int defaultIndex, const std::vector<std::wstring>& labels) {
  ParamRow row = Named(name, EffectParamKind::Choice);
  row.choices = labels;
  SetChoiceRange(row, defaultIndex);
  return row;
}

ParamRow GradientParam(std::wstring_view name, Gradient gradient) {
  ParamRow row = Named(name, EffectParamKind::Gradient);
  row.defaultGradient = std::move(gradient);
  return row;
}

ParamRow Text(std::wstring_view name, std::wstring_view text) {
  ParamRow row = Named(name, EffectParamKind::Text);
  row.defaultText.assign(text);
  return row;
}

ParamRow Reference(std::wstring_view name) {
  return Named(name, EffectParamKind::Reference);
}

ParamRow AnimationParam(std::wstring_view name) {
  return Named(name, EffectParamKind::Animation);
}

ParamRow Percent(std::wstring_view name, double defaultValue, double step) {
  return Number(name, defaultValue, 0, 100, step).Percent();
}

ParamRow SignedPercent(std::wstring_view name, double defaultValue, double step) {
  return Number(name, defaultValue, -100, 100, step).Percent();
}

ParamRow Mix() {
  return Percent(L"Mix", 100);
}

ParamRow Seed() {
  return Number(L"Seed", 0, 0, 999, 1);
}

ParamRow BlendModeChoice(int defaultMode) {
  return Choice(L"Blend Mode", defaultMode,
                {L"Normal", L"Multiply", L"Screen", L"Overlay", L"Darken", L"Lighten", L"Color Dodge", L"Color Burn",
                 L"Hard Light", L"Soft Light", L"Difference", L"Exclusion", L"Add", L"Subtract"});
}

}  // namespace mt::project::param_rows
