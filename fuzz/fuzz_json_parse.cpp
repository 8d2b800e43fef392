// Feeds arbitrary bytes to the JSON parser and checks the laws that must hold
// for any input: no crash or undefined behaviour, a failed parse leaves the
// output alone with a positioned message, and an accepted document survives
// writing and reading back (text is stable after one normalising round, since
// e.g. the double -0.0 is written "-0" and read back as the integer 0).

#include "framework/platform/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using zk::platform::Json;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Every string of a parsed tree reads the same through each accessor (long
// strings are made into a std::string only when first asked for).
void CheckStrings(const Json& value) {
  if (value.IsString()) {
    Check(value.AsStringRef() == value.AsStringView());
    Check(value.AsString() == value.AsStringView());
    Check(&value.AsStringRef() == &value.AsStringRef());
  }
  for (const Json& element : value.AsArray()) CheckStrings(element);
  for (const auto& [key, member] : value.AsObject()) CheckStrings(member);
}

std::string Reparse(const std::string& text, int indent) {
  Json value;
  std::string error;
  Check(Json::Parse(text, &value, &error));
  return value.Write(indent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Json value = Json("sentinel");
  std::string error;
  const bool ok = Json::Parse(text, &value, &error);
  if (!ok) {
    Check(value.IsString() && value.AsStringRef() == "sentinel");
    Check(error.find(" at byte ") != std::string::npos);
  }

  // The same text under admission, duplicate refusal and cancellation: the
  // bookkeeping paths must be as safe as the plain one.
  std::size_t budget = 1 << 16;
  int polls = 0;
  Json limited;
  std::string limitedError;
  const bool limitedOk = Json::Parse(
      text, &limited, &limitedError, [&] { return ++polls > 3; },
      [&](std::size_t bytes) {
        if (bytes > budget) return false;
        budget -= bytes;
        return true;
      },
      true);
  if (limitedOk) Check(ok && limited == value);

  if (!ok) return 0;

  CheckStrings(value);
  // A parsed tree is shared by its copies and never changed in place: a
  // copy changed, or a member copied out and changed, leaves it as it was.
  const std::string before = value.Write(0);
  Json changed = value;
  if (changed.IsArray()) changed.Push(1);
  if (changed.IsObject()) changed.Set(std::string(1, '\x01'), 1);
  for (const auto& [key, member] : value.AsObject()) {
    Json copy = member;
    copy.Push(2);
  }
  Check(value.Write(0) == before);

  // Strings carry control characters only as escapes, both ways: the
  // compact text the writer makes holds no byte below 0x20 at all.
  for (const char c : value.Write(0)) Check(static_cast<unsigned char>(c) >= 0x20);

  for (int indent : {0, 2}) {
    const std::string first = value.Write(indent);
    const std::string second = Reparse(first, indent);
    Check(Reparse(second, indent) == second);

    std::string bounded;
    std::string boundedError;
    Check(value.WriteBounded(&bounded, first.size(), &boundedError, {}, indent) && bounded == first);
    if (!first.empty()) {
      Check(!value.WriteBounded(&bounded, first.size() - 1, &boundedError, {}, indent));
      Check(boundedError == "JSON exceeds the write size limit");
    }
  }

  // Reading accessors on whatever came out must never fail.
  for (const auto& [key, member] : value.AsObject()) {
    (void)member.AsWide();
    (void)member.AsInt(1);
    (void)member.AsUint(1);
    (void)value[key].Size();
  }
  for (const Json& element : value.AsArray()) {
    (void)element.AsDouble(1.0);
    (void)element.AsWide();
  }
  return 0;
}
