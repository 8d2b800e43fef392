#pragma once
// zk::platform::JsonStreamWriter: writes JSON text straight from the caller's values,
// without building a Json tree first. For large documents (a project file of 50,000
// clips holds some 3.7 million values) the tree costs more to build and free than the
// text costs to write.
//
// The text is byte for byte what Json::Write(indent) gives for the tree the same calls
// would build (same numbers, escaping, indentation and final line break), provided the
// caller writes the members of every object in ascending byte order of their keys (the
// order Json keeps: a prefix sorts first, capitals before small letters) and no key
// twice. The writer neither sorts nor checks: members out of order still make valid
// JSON, only not Json's canonical text.
//
//     std::string text;
//     JsonStreamWriter out(&text);
//     out.BeginObject();
//     out.Member("id", id);
//     out.BeginArray("ticks");
//     for (int64_t tick : ticks) out.Value(tick);
//     out.EndArray();
//     out.EndObject();
//
// Values take their kind from their C++ type as Json's constructors do: bool, signed
// and unsigned integers, floating point (doubles with 17 significant digits, NaN and
// infinities as 0) and UTF-8 text (not validated; a null C string is ""). Calls must
// nest properly: a key before each member's value, every Begin closed by its End. The
// writer does not check the nesting. Never fails, never throws except for running out
// of memory. One writer belongs to one thread.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

class JsonStreamWriter {
 public:
  // Appends to *out (not cleared). indent < 1: compact; indent >= 1: one item per line,
  // indent x depth spaces, and a line break after the outermost value.
  explicit JsonStreamWriter(std::string* out, int indent = 0);

  // ---- Containers -------------------------------------------------------------------
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // A member whose value is an object or array: Key(key) and then Begin.
  void BeginObject(std::string_view key);
  void BeginArray(std::string_view key);

  // ---- Members ----------------------------------------------------------------------
  // The next member's key; its value follows with Value, Null or a Begin.
  void Key(std::string_view key);
  template <class T>
  void Member(std::string_view key, const T& value) {
    Key(key);
    Value(value);
  }

  // ---- Values -----------------------------------------------------------------------
  void Null();
  template <class T>
  requires std::same_as<T, bool>
  void Value(T value) { WriteBool(value); }
  template <std::signed_integral T>
  void Value(T value) {
    WriteInt(static_cast<std::int64_t>(value));
  }
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) void Value(T value) { WriteUint(static_cast<std::uint64_t>(value)); }
  template <std::floating_point T>
  void Value(T value) {
    WriteDouble(static_cast<double>(value));
  }
  void Value(std::string_view text);
  void Value(const std::string& text) { Value(std::string_view(text)); }
  void Value(const char* text) { Value(std::string_view(text ? text : "")); }

 private:
  struct Level {
    bool object;  // an object (members with keys), else an array
    bool empty;   // nothing written into it yet
  };

  void WriteBool(bool value);
  void WriteInt(std::int64_t value);
  void WriteUint(std::uint64_t value);
  void WriteDouble(double value);
  // The separator and line break an item needs before it (an array element or a key).
  void BeginItem();
  // Before a value: an array element begins an item; a member's value follows its key.
  void BeforeValue();
  // After a value: the outermost one ends the indented text with a line break.
  void AfterValue();
  void Open(char bracket, bool object);
  void Close(char bracket);
  void NewLine(std::size_t depth);
  void WriteString(std::string_view text);

  std::string& out_;
  int indent_;
  std::vector<Level> levels_;
};

}  // namespace zk::platform
