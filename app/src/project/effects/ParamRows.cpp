#include "project/effects/EffectParamBuilders.h"

namespace mt::project::param_rows {
namespace {

ParamRow Named(std::wstring_view name, EffectParamKind kind) {
  ParamRow row;
  row.name.assign(name);
  row.kind = kind;
  return row;
}

void SetDefault(ParamRow& row, double value) {
  row.value.constant = value;
  row.value.keys.clear();
  row.defaultValue = value;
}

void SetChoiceRange(ParamRow& row, int defaultIndex) {
  row.minimum = 0.0;
  row.maximum = row.choices.empty() ? 0.0 : static_cast<double>(row.choices.size() - 1);
  row.step = 1.0;
  SetDefault(row, static_cast<double>(defaultIndex));
}

}  // namespace

ParamRow& ParamRow::ShownFor(std::initializer_list<int> entries) {
  for (int entry : entries) {
    if (entry >= 0 && entry < 64) appliesToChoiceMask |= std::uint64_t{1} << entry;
  }
  return *this;
}

ParamRow Number(std::wstring_view name, double defaultValue, double minimum, double maximum,
                double step) {
  ParamRow row = Named(name, EffectParamKind::Number);
  row.minimum = minimum;
  row.maximum = maximum;
  row.step = step;
  SetDefault(row, defaultValue);
  return row;
}

ParamRow Toggle(std::wstring_view name, bool on) {
  return Number(name, on ? 1.0 : 0.0, 0.0, 1.0, 1.0).Boolean();
}

ParamRow Choice(std::wstring_view name, int defaultIndex,
                std::initializer_list<const wchar_t*> labels) {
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
  row.gradient = std::move(gradient);
  return row;
}

ParamRow Text(std::wstring_view name, std::wstring_view text) {
  ParamRow row = Named(name, EffectParamKind::Text);
  row.text.assign(text);
  return row;
}

ParamRow Reference(std::wstring_view name) { return Named(name, EffectParamKind::Reference); }

ParamRow AnimationParam(std::wstring_view name) { return Named(name, EffectParamKind::Animation); }

EffectParam WithChoiceMask(EffectParam param, std::uint64_t mask) {
  param.appliesToChoiceMask = mask;
  return param;
}

}  // namespace mt::project::param_rows
