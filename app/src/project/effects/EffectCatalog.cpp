#include "project/effects/EffectCatalog.h"

#include <algorithm>

#include "project/effects/EffectTypeTable.h"

namespace mt::project {

std::wstring_view EffectName(EffectType type) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr ? row->name : L"Effect";
}

std::wstring_view EffectCategory(EffectType type) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr ? row->category : L"Geometry";
}

const std::vector<std::wstring_view>& EffectCategories() {
  static const std::vector<std::wstring_view> kCategories = {
      L"Geometry", L"Detail",  L"Color",    L"Keying",   L"Time",        L"Analog", L"Stylize", L"Overlay", L"Generate",
      L"Levels",   L"Filters", L"Dynamics", L"Backdrop", L"Restoration", L"Lens",   L"Post FX", L"Framing"};
  return kCategories;
}

bool IsCategoryCollapsedByDefault(std::wstring_view category) {
  return category == L"Backdrop" || category == L"Stylize";
}

std::wstring_view EffectUsageHint(EffectType type) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr ? row->usageHint : L"";
}

const std::vector<EffectType>& EffectCatalog() {
  static const std::vector<EffectType> kCatalog = [] {
    std::vector<const EffectTypeDescriptor*> offered;
    for (const EffectTypeDescriptor& row : EffectTypeTable()) {
      if (row.browserPosition >= 0) offered.push_back(&row);
    }
    std::sort(offered.begin(), offered.end(), [](const EffectTypeDescriptor* a, const EffectTypeDescriptor* b) {
      return a->browserPosition < b->browserPosition;
    });
    std::vector<EffectType> list;
    list.reserve(offered.size());
    for (const EffectTypeDescriptor* row : offered) list.push_back(row->type);
    return list;
  }();
  return kCatalog;
}

}  // namespace mt::project
