#pragma once
// A Look as a named list of parameter values, and its resolution into the
// payload a renderer reads. Plain values and pure functions; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/look/LookParams.h"

namespace zk::look {

// One parameter value of a document, by row name.
struct LookSetting {
  std::wstring name;
  double value = 0.0;
  friend bool operator==(const LookSetting&, const LookSetting&) = default;
};

struct LookDocument {
  std::wstring name;                  // the Look's name (a preset's when made from one)
  std::uint8_t version = 1;           // any other value reads as no Look at all
  std::vector<LookSetting> settings;  // in order; unknown names are kept and ignored; a later repeat wins
  friend bool operator==(const LookDocument&, const LookDocument&) = default;
};

// The defaults, then each known setting clamped into its row's range. A value
// that is not finite is skipped like an unknown name, so a damaged document
// never hands a renderer a NaN. Slots 88..95 stay 0.
LookPayload ResolveLookDocument(const LookDocument& document);

// True when no known setting stands away from its row's default; the values
// are compared unclamped, so an out-of-range value at a range edge is a
// change. A value that is not finite is skipped, as resolution skips it. A
// document of another version is identity.
bool LookDocumentIsIdentity(const LookDocument& document);

}  // namespace zk::look
