#include "project/BlendTokens.h"

#include "framework/core/EnumKeys.h"

namespace mt::project {

namespace {

constexpr zk::EnumKey<BlendSpace> kBlendSpaceTokens[] = {{BlendSpace::Linear, "linear"}, {BlendSpace::Gamma, "gamma"}};

constexpr int kBlendModeCount = 14;

}  // namespace

const wchar_t* BlendSpaceLabel(BlendSpace value) {
  return value == BlendSpace::Gamma ? L"Gamma-compatible" : L"Linear light";
}

const char* BlendSpaceToken(BlendSpace value) {
  return value == BlendSpace::Gamma ? "gamma" : "linear";
}

bool ParseBlendSpace(const char* text, BlendSpace& out) {
  return text != nullptr && zk::FromKey(kBlendSpaceTokens, std::string_view(text), &out);
}

const std::vector<std::wstring>& BlendNames() {
  static const std::vector<std::wstring> names = {
      L"Normal",     L"Multiply",   L"Screen",     L"Overlay",    L"Darken",    L"Lighten", L"Color Dodge",
      L"Color Burn", L"Hard Light", L"Soft Light", L"Difference", L"Exclusion", L"Add",     L"Subtract"};
  return names;
}

const wchar_t* BlendModeName(BlendMode mode) noexcept {
  const auto index = static_cast<int>(mode);
  if (index < 0 || index >= kBlendModeCount) return BlendNames().front().c_str();
  return BlendNames()[static_cast<std::size_t>(index)].c_str();
}

BlendMode BlendModeFromName(std::wstring_view name) noexcept {
  const std::vector<std::wstring>& names = BlendNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].size() == name.size() && names[i] == name) return static_cast<BlendMode>(i);
  return BlendMode::Normal;
}

}  // namespace mt::project
