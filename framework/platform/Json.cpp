#include "framework/platform/Json.h"

#include "framework/core/Unicode.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace zk::platform {

// ---- Shared immutable values -------------------------------------------------

const Json& Json::Null() noexcept {
  static const Json value;
  return value;
}

namespace {

const std::string& EmptyString() noexcept {
  static const std::string value;
  return value;
}

const Json::ArrayType& EmptyArray() noexcept {
  static const Json::ArrayType value;
  return value;
}

const Json::ObjectType& EmptyObject() noexcept {
  static const Json::ObjectType value;
  return value;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

Json::Json(const char* text) : kind_(Kind::String) {
  u_.s = new std::string(text ? text : "");
}
Json::Json(std::string_view text) : kind_(Kind::String) {
  u_.s = new std::string(text);
}
Json::Json(const std::string& text) : kind_(Kind::String) {
  u_.s = new std::string(text);
}
Json::Json(std::string&& text) : kind_(Kind::String) {
  u_.s = new std::string(std::move(text));
}
Json::Json(ArrayType elements) : kind_(Kind::Array) {
  u_.a = new ArrayType(std::move(elements));
}
Json::Json(ObjectType members) : kind_(Kind::Object) {
  u_.o = new ObjectType(std::move(members));
}

Json::Json(const Json& other) : kind_(Kind::Null) {
  u_.i = 0;
  CopyFrom(other);
}

Json::Json(Json&& other) noexcept : kind_(other.kind_), u_(other.u_) {
  other.kind_ = Kind::Null;
  other.u_.i = 0;
}

Json& Json::operator=(const Json& other) {
  if (this != &other) {
    Json copy(other);  // copy first: `other` may live inside *this
    *this = std::move(copy);
  }
  return *this;
}

Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    // Detach first: `other` may be owned by this value (x = std::move(x["a"])).
    const Kind kind = other.kind_;
    const auto u = other.u_;
    other.kind_ = Kind::Null;
    other.u_.i = 0;
    Destroy();
    kind_ = kind;
    u_ = u;
  }
  return *this;
}

Json::~Json() {
  Destroy();
}

void Json::Destroy() noexcept {
  switch (kind_) {
    case Kind::String:
      delete u_.s;
      break;
    case Kind::Array:
      delete u_.a;
      break;
    case Kind::Object:
      delete u_.o;
      break;
    default:
      break;
  }
  kind_ = Kind::Null;
  u_.i = 0;
}

void Json::CopyFrom(const Json& other) {
  // Called on a null value only.
  switch (other.kind_) {
    case Kind::String:
      u_.s = new std::string(*other.u_.s);
      break;
    case Kind::Array:
      u_.a = new ArrayType(*other.u_.a);
      break;
    case Kind::Object:
      u_.o = new ObjectType(*other.u_.o);
      break;
    default:
      u_ = other.u_;
      break;
  }
  kind_ = other.kind_;
}

Json Json::MakeObject() {
  return Json(ObjectType{});
}
Json Json::MakeArray() {
  return Json(ArrayType{});
}

// ---- Accessors -----------------------------------------------------------------

bool Json::AsBool(bool fallback) const noexcept {
  switch (kind_) {
    case Kind::Bool:
      return u_.b;
    case Kind::Int:
      return u_.i != 0;
    case Kind::Uint:
      return u_.u != 0;
    default:
      return fallback;
  }
}

std::int64_t Json::AsInt(std::int64_t fallback) const noexcept {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  switch (kind_) {
    case Kind::Bool:
      return u_.b ? 1 : 0;
    case Kind::Int:
      return u_.i;
    case Kind::Uint:
      return u_.u <= static_cast<std::uint64_t>(kMax) ? static_cast<std::int64_t>(u_.u) : fallback;
    case Kind::Double: {
      const double v = u_.d;
      if (std::isnan(v)) return 0;
      const double r = std::trunc(v + (v < 0 ? -0.5 : 0.5));
      // 2^63 is exactly representable; anything at or above it saturates.
      if (r >= 9223372036854775808.0) return kMax;
      if (r <= -9223372036854775808.0) return kMin;
      return static_cast<std::int64_t>(r);
    }
    default:
      return fallback;
  }
}

std::uint64_t Json::AsUint(std::uint64_t fallback) const noexcept {
  switch (kind_) {
    case Kind::Bool:
      return u_.b ? 1 : 0;
    case Kind::Int:
      return u_.i >= 0 ? static_cast<std::uint64_t>(u_.i) : fallback;
    case Kind::Uint:
      return u_.u;
    case Kind::Double: {
      const double v = u_.d;
      if (std::isnan(v)) return 0;
      if (v < 0 || v > 18446744073709551616.0) return fallback;
      const double r = std::trunc(v + 0.5);
      if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
      return static_cast<std::uint64_t>(r);
    }
    default:
      return fallback;
  }
}

double Json::AsDouble(double fallback) const noexcept {
  switch (kind_) {
    case Kind::Bool:
      return u_.b ? 1.0 : 0.0;
    case Kind::Int:
      return static_cast<double>(u_.i);
    case Kind::Uint:
      return static_cast<double>(u_.u);
    case Kind::Double:
      return u_.d;
    default:
      return fallback;
  }
}

std::string Json::AsString(std::string fallback) const {
  if (kind_ == Kind::String) return *u_.s;
  return fallback;
}

const std::string& Json::AsStringRef() const noexcept {
  return kind_ == Kind::String ? *u_.s : EmptyString();
}

std::wstring Json::AsWide(std::wstring fallback) const {
  if (kind_ == Kind::String) return zk::ToWide(*u_.s);
  return fallback;
}

const Json::ArrayType& Json::AsArray() const noexcept {
  return kind_ == Kind::Array ? *u_.a : EmptyArray();
}

const Json::ObjectType& Json::AsObject() const noexcept {
  return kind_ == Kind::Object ? *u_.o : EmptyObject();
}

const Json& Json::operator[](std::string_view key) const noexcept {
  if (kind_ != Kind::Object) return Null();
  const auto it = u_.o->find(key);
  return it == u_.o->end() ? Null() : it->second;
}

const Json& Json::At(std::size_t index) const noexcept {
  if (kind_ != Kind::Array || index >= u_.a->size()) return Null();
  return (*u_.a)[index];
}

bool Json::Has(std::string_view key) const noexcept {
  return kind_ == Kind::Object && u_.o->find(key) != u_.o->end();
}

std::size_t Json::Size() const noexcept {
  switch (kind_) {
    case Kind::Array:
      return u_.a->size();
    case Kind::Object:
      return u_.o->size();
    default:
      return 0;
  }
}

bool operator==(const Json& a, const Json& b) noexcept {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Json::Kind::Null:
      return true;
    case Json::Kind::Bool:
      return a.u_.b == b.u_.b;
    case Json::Kind::Int:
      return a.u_.i == b.u_.i;
    case Json::Kind::Uint:
      return a.u_.u == b.u_.u;
    case Json::Kind::Double:
      return a.u_.d == b.u_.d;
    case Json::Kind::String:
      return *a.u_.s == *b.u_.s;
    case Json::Kind::Array:
      return *a.u_.a == *b.u_.a;
    case Json::Kind::Object:
      return *a.u_.o == *b.u_.o;
  }
  return false;
}

// ---- Mutators ------------------------------------------------------------------

Json& Json::Set(std::string key, Json value) {
  if (kind_ != Kind::Object) {
    auto* members = new ObjectType();
    Destroy();
    kind_ = Kind::Object;
    u_.o = members;
  }
  u_.o->insert_or_assign(std::move(key), std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  if (kind_ != Kind::Array) {
    auto* elements = new ArrayType();
    Destroy();
    kind_ = Kind::Array;
    u_.a = elements;
  }
  u_.a->push_back(std::move(value));
  return *this;
}

// ---- Writing -------------------------------------------------------------------

namespace {

// Why a bounded write stopped; thrown through the recursion and caught at its top.
struct WriteStop {
  bool canceled;
};

// Plain sink: appends without limit.
struct PlainSink {
  std::string& out;
  void Append(const char* data, std::size_t n) { out.append(data, n); }
  void Append(char c) { out.push_back(c); }
  void Spaces(std::size_t n) { out.append(n, ' '); }
};

// Bounded sink: a budget test per append, the cancellation test every 4096 bytes.
struct BoundedSink {
  std::string& out;
  std::size_t maxBytes;
  const Json::CancelTest& cancelled;
  std::size_t checkpoint = 4096;

  void Admit(std::size_t n) {
    if (maxBytes - out.size() < n) throw WriteStop{false};
    if (out.size() >= checkpoint) {
      if (cancelled && cancelled()) throw WriteStop{true};
      checkpoint = out.size() + 4096;
    }
  }
  void Append(const char* data, std::size_t n) {
    Admit(n);
    out.append(data, n);
  }
  void Append(char c) {
    Admit(1);
    out.push_back(c);
  }
  void Spaces(std::size_t n) {
    Admit(n);
    out.append(n, ' ');
  }
};

// Bytes written escaped: controls, the double quote and the backslash.
constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}
constexpr auto kNeedsEscape = MakeEscapeTable();

template <class Sink>
void WriteEscaped(Sink& sink, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  sink.Append('"');
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!kNeedsEscape[c]) continue;
    if (i > run) sink.Append(data + run, i - run);
    run = i + 1;
    char esc[6] = {'\\', 0, 0, 0, 0, 0};
    switch (c) {
      case '"':
        esc[1] = '"';
        sink.Append(esc, 2);
        break;
      case '\\':
        esc[1] = '\\';
        sink.Append(esc, 2);
        break;
      case '\b':
        esc[1] = 'b';
        sink.Append(esc, 2);
        break;
      case '\t':
        esc[1] = 't';
        sink.Append(esc, 2);
        break;
      case '\n':
        esc[1] = 'n';
        sink.Append(esc, 2);
        break;
      case '\f':
        esc[1] = 'f';
        sink.Append(esc, 2);
        break;
      case '\r':
        esc[1] = 'r';
        sink.Append(esc, 2);
        break;
      default:
        esc[1] = 'u';
        esc[2] = '0';
        esc[3] = '0';
        esc[4] = kHex[c >> 4];
        esc[5] = kHex[c & 0xF];
        sink.Append(esc, 6);
        break;
    }
  }
  if (n > run) sink.Append(data + run, n - run);
  sink.Append('"');
}

template <class Sink>
void WriteDouble(Sink& sink, double v) {
  if (!std::isfinite(v)) {
    sink.Append('0');
    return;
  }
  // 17 significant digits in the "%g" form: round-trips every double and is
  // independent of the C locale.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  sink.Append(buf, static_cast<std::size_t>(res.ptr - buf));
}

template <class Sink>
void WriteValue(Sink& sink, const Json& v, int indent, std::size_t depth) {
  switch (v.GetKind()) {
    case Json::Kind::Null:
      sink.Append("null", 4);
      return;
    case Json::Kind::Bool:
      if (v.AsBool())
        sink.Append("true", 4);
      else
        sink.Append("false", 5);
      return;
    case Json::Kind::Int: {
      char buf[24];
      const auto res = std::to_chars(buf, buf + sizeof buf, v.AsInt());
      sink.Append(buf, static_cast<std::size_t>(res.ptr - buf));
      return;
    }
    case Json::Kind::Uint: {
      char buf[24];
      const auto res = std::to_chars(buf, buf + sizeof buf, v.AsUint());
      sink.Append(buf, static_cast<std::size_t>(res.ptr - buf));
      return;
    }
    case Json::Kind::Double:
      WriteDouble(sink, v.AsDouble());
      return;
    case Json::Kind::String:
      WriteEscaped(sink, v.AsStringRef());
      return;
    case Json::Kind::Array: {
      const auto& elements = v.AsArray();
      if (elements.empty()) {
        sink.Append("[]", 2);
        return;
      }
      sink.Append('[');
      bool first = true;
      for (const Json& e : elements) {
        if (!first) sink.Append(',');
        first = false;
        if (indent > 0) {
          sink.Append('\n');
          sink.Spaces(static_cast<std::size_t>(indent) * (depth + 1));
        }
        WriteValue(sink, e, indent, depth + 1);
      }
      if (indent > 0) {
        sink.Append('\n');
        sink.Spaces(static_cast<std::size_t>(indent) * depth);
      }
      sink.Append(']');
      return;
    }
    case Json::Kind::Object: {
      const auto& members = v.AsObject();
      if (members.empty()) {
        sink.Append("{}", 2);
        return;
      }
      sink.Append('{');
      bool first = true;
      for (const auto& [key, value] : members) {
        if (!first) sink.Append(',');
        first = false;
        if (indent > 0) {
          sink.Append('\n');
          sink.Spaces(static_cast<std::size_t>(indent) * (depth + 1));
        }
        WriteEscaped(sink, key);
        if (indent > 0)
          sink.Append(": ", 2);
        else
          sink.Append(':');
        WriteValue(sink, value, indent, depth + 1);
      }
      if (indent > 0) {
        sink.Append('\n');
        sink.Spaces(static_cast<std::size_t>(indent) * depth);
      }
      sink.Append('}');
      return;
    }
  }
}

}  // namespace

std::string Json::Write(int indent) const {
  std::string out;
  out.reserve(256);
  PlainSink sink{out};
  WriteValue(sink, *this, indent, 0);
  if (indent > 0) sink.Append('\n');
  return out;
}

bool Json::WriteBounded(std::string* out, std::size_t maxBytes, std::string* error, const CancelTest& cancelled,
                        int indent) const {
  if (out == nullptr) {
    if (error) *error = "no JSON byte destination was provided";
    return false;
  }
  std::string buffer;
  try {
    if (cancelled && cancelled()) throw WriteStop{true};
    BoundedSink sink{buffer, maxBytes, cancelled};
    WriteValue(sink, *this, indent, 0);
    if (indent > 0) sink.Append('\n');
    if (cancelled && cancelled()) throw WriteStop{true};
  } catch (const WriteStop& stop) {
    if (error) *error = stop.canceled ? "JSON write canceled" : "JSON exceeds the write size limit";
    return false;
  }
  *out = std::move(buffer);
  if (error) error->clear();
  return true;
}

}  // namespace zk::platform
