#include "framework/look/LookDocument.h"

#include <cmath>

namespace zk::look {

LookPayload ResolveLookDocument(const LookDocument& document) {
  LookPayload payload = LookPayload::Defaults();
  if (document.version != 1) return payload;
  for (const LookSetting& setting : document.settings) {
    const LookParam* row = FindLookParam(setting.name);
    if (row == nullptr || !std::isfinite(setting.value)) continue;
    payload.slots[static_cast<std::size_t>(row->slot)] = static_cast<float>(ClampLookValue(*row, setting.value));
  }
  return payload;
}

bool LookDocumentIsIdentity(const LookDocument& document) {
  if (document.version != 1) return true;
  for (const LookSetting& setting : document.settings) {
    const LookParam* row = FindLookParam(setting.name);
    if (row == nullptr || !std::isfinite(setting.value)) continue;
    if (setting.value != row->defaultValue) return false;
  }
  return true;
}

}  // namespace zk::look
