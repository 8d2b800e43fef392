#include "project/effects/LookEffect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/look/LookParams.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {

Effect MakeLookPresetEffect(const zk::look::LookPreset& preset, std::uint64_t id) {
  Effect look = MakeEffect(EffectType::Look, id);
  for (EffectParam& param : look.params) param.value = zk::ConstantCurve(param.Descriptor().defaultValue);
  for (const zk::look::LookPresetValue& entry : preset.values) {
    EffectParam* param = look.Find(entry.name);
    if (param == nullptr || std::isnan(entry.value)) continue;
    const EffectParamDescriptor& range = param->Descriptor();
    param->value = zk::ConstantCurve(std::clamp(entry.value, range.minimum, range.maximum));
  }
  return look;
}

std::size_t ReplaceClipLook(std::vector<Effect>& stack, Effect look) {
  auto isLook = [](const Effect& e) { return e.type == EffectType::Look; };
  auto first = std::find_if(stack.begin(), stack.end(), isLook);
  if (first != stack.end()) {
    // A first Look of id 0 has no identity to hand on; its mask still moves.
    if (first->id != 0) look.id = first->id;
    look.maskId = first->maskId;
    look.maskInverted = first->maskInverted;
  }
  std::erase_if(stack, isLook);
  look.type = EffectType::Look;
  look.enabled = true;
  return InsertEffectAtProgramUnitEnd(stack, std::move(look));
}

std::optional<Effect> MakeLookPresetEffect(std::wstring_view name, std::uint64_t id) {
  const int index = zk::look::FindLookPreset(name);
  if (index < 0) return std::nullopt;
  return MakeLookPresetEffect(zk::look::LookPresetCatalog()[static_cast<std::size_t>(index)], id);
}

std::string LookPresetKey(int index) {
  const auto& catalog = zk::look::LookPresetCatalog();
  if (index < 0 || static_cast<std::size_t>(index) >= catalog.size()) return {};
  std::string key = zk::ToUtf8(catalog[static_cast<std::size_t>(index)].name);
  for (char& c : key) {
    if (c == ' ') {
      c = '_';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

int LookPresetIndexFromKey(std::string_view key) {
  if (key.empty()) return -1;
  const int count = static_cast<int>(zk::look::LookPresetCatalog().size());
  for (int i = 0; i < count; ++i) {
    if (LookPresetKey(i) == key) return i;
  }
  return -1;
}

namespace {

// The value MakeLookPresetEffect gives the row: the preset's first value of
// that name clamped into range, else (also for a value that is not a number)
// the row's default.
double ExpectedLookValue(const zk::look::LookPreset& preset, const zk::look::LookParam& row) {
  for (const zk::look::LookPresetValue& value : preset.values) {
    if (std::wstring_view(value.name) != row.name) continue;
    return std::isnan(value.value) ? row.defaultValue : std::clamp(value.value, row.minimum, row.maximum);
  }
  return row.defaultValue;
}

bool EffectIsPreset(const Effect& effect, const zk::look::LookPreset& preset) {
  for (std::size_t j = 0; j < zk::look::kLookParams.size(); ++j) {
    const zk::look::LookParam& row = zk::look::kLookParams[j];
    const EffectParam& param = effect.params[j];
    if (param.Name() != row.name || !param.value.keys.empty()) return false;
    if (param.value.constant != ExpectedLookValue(preset, row)) return false;
  }
  return true;
}

}  // namespace

int MatchLookPreset(const Effect& effect) {
  if (effect.type != EffectType::Look || effect.params.size() != zk::look::kLookParams.size()) return -1;
  const auto& catalog = zk::look::LookPresetCatalog();
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    if (EffectIsPreset(effect, catalog[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace mt::project
