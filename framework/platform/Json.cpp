#include "framework/platform/Json.h"

#include "framework/core/Unicode.h"
#include "framework/platform/detail/JsonArena.h"
#include "framework/platform/detail/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <new>
#include <thread>
#include <utility>

namespace zk::platform {

// ---- Shared immutable values -------------------------------------------------

const Json& Json::Null() noexcept {
  static const Json value;
  return value;
}

namespace detail {

const std::string& EmptyJsonString() noexcept {
  static const std::string value;
  return value;
}

const JsonArray& EmptyJsonArray() noexcept {
  static const JsonArray value;
  return value;
}

const JsonObject& EmptyJsonObject() noexcept {
  static const JsonObject value;
  return value;
}

// ---- Arena ---------------------------------------------------------------------

namespace {
// Blocks grow geometrically up to this size; a larger single request gets a
// block of its own size.
constexpr std::size_t kLargestBlock = std::size_t{16} << 20;
}  // namespace

const std::string& JsonText::Text() noexcept {
  if (state.load(std::memory_order_acquire) != kMade) {
    std::uint32_t expected = kNone;
    if (state.compare_exchange_strong(expected, kMaking, std::memory_order_acquire)) {
      ::new (storage) std::string(data, size);
      state.store(kMade, std::memory_order_release);
    } else {
      while (state.load(std::memory_order_acquire) != kMade) std::this_thread::yield();
    }
  }
  return *std::launder(reinterpret_cast<const std::string*>(storage));
}

void JsonText::Destroy() noexcept {
  if (state.load(std::memory_order_acquire) != kMade) return;
  std::launder(reinterpret_cast<std::string*>(storage))->~basic_string();
}

JsonArena::~JsonArena() {
  for (std::string* text : longStrings_) text->~basic_string();
  for (JsonText* text : texts_) text->Destroy();
  for (void* block : blocks_) ::operator delete(block);
}

void* JsonArena::AllocateBlock(std::size_t bytes) {
  std::size_t size = nextBlock_ > bytes ? nextBlock_ : bytes;
  blocks_.reserve(blocks_.size() + 1);  // so that the push below cannot fail
  char* block = static_cast<char*>(::operator new(size));
  blocks_.push_back(block);
  nextBlock_ = size < kLargestBlock / 2 ? size * 2 : kLargestBlock;
  next_ = block + bytes;
  end_ = block + size;
  return block;
}

}  // namespace detail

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
    Json taken(std::move(other));
    Destroy();
    kind_ = taken.kind_;
    store_ = taken.store_;
    u_ = taken.u_;
    taken.kind_ = Kind::Null;
    taken.store_ = Store::Owned;
    taken.u_.i = 0;
  }
  return *this;
}

void Json::Destroy() noexcept {
  if (store_ == Store::Owned) {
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
  } else if (store_ == Store::Shared) {
    // Only containers are shared; a shared string is never made.
    if (kind_ == Kind::Array)
      u_.a->arena_->Release();
    else if (kind_ == Kind::Object)
      u_.o->arena_->Release();
  }
  kind_ = Kind::Null;
  store_ = Store::Owned;
  u_.i = 0;
}

void Json::CopyFrom(const Json& other) {
  // Called on a null value only. A whole parsed document is shared (its tree
  // never changes in place); anything else, members of a parsed document
  // included, is copied deeply, so a small copy never keeps a large document
  // alive.
  switch (other.kind_) {
    case Kind::String:
      u_.s = new std::string(other.AsStringView());
      break;
    case Kind::Array:
      if (other.store_ == Store::Shared) {
        other.u_.a->arena_->Retain();
        u_.a = other.u_.a;
        store_ = Store::Shared;
      } else {
        u_.a = new ArrayType(*other.u_.a);
      }
      break;
    case Kind::Object:
      if (other.store_ == Store::Shared) {
        other.u_.o->arena_->Retain();
        u_.o = other.u_.o;
        store_ = Store::Shared;
      } else {
        u_.o = new ObjectType(*other.u_.o);
      }
      break;
    default:
      u_ = other.u_;
      break;
  }
  kind_ = other.kind_;
}

void Json::TakeFrom(Json& other) noexcept {
  // Called on a null value only.
  if (other.store_ < Store::InArena) {
    kind_ = other.kind_;
    store_ = other.store_;
    u_ = other.u_;
    other.kind_ = Kind::Null;
    other.store_ = Store::Owned;
    other.u_.i = 0;
    return;
  }
  // A value inside a parsed document stays as it is (the tree never changes in
  // place); the taker shares the document's storage, or copies a string.
  // Reached only through a cast, as the tree is handed out as const.
  kind_ = other.kind_;
  switch (other.kind_) {
    case Kind::String:
      u_.s = new std::string(other.AsStringView());
      break;
    case Kind::Array:
      if (other.u_.a->arena_ == nullptr) {
        u_.a = new ArrayType();
      } else {
        other.u_.a->arena_->Retain();
        u_.a = other.u_.a;
        store_ = Store::Shared;
      }
      break;
    case Kind::Object:
      if (other.u_.o->arena_ == nullptr) {
        u_.o = new ObjectType();
      } else {
        other.u_.o->arena_->Retain();
        u_.o = other.u_.o;
        store_ = Store::Shared;
      }
      break;
    default:
      u_ = other.u_;
      break;
  }
}

Json Json::ShareMember(const Json& member) {
  Json copy;
  if (member.store_ == Store::InArena)
    copy.TakeFrom(const_cast<Json&>(member));  // leaves it as it is
  else
    copy.CopyFrom(member);
  return copy;
}

void Json::OwnContainer() {
  if (store_ == Store::Owned) return;
  // A parsed container gets storage of its own before its first change; its
  // members keep sharing the document until they are changed themselves.
  if (kind_ == Kind::Array) {
    auto* own = new ArrayType();
    try {
      const ArrayType& parsed = *u_.a;  // read through const: no copy of the view
      own->items_.reserve(parsed.size());
      for (const Json& element : parsed) own->items_.push_back(ShareMember(element));
    } catch (...) {
      delete own;
      throw;
    }
    if (store_ == Store::Shared) u_.a->arena_->Release();
    u_.a = own;
  } else {
    auto* own = new ObjectType();
    try {
      const ObjectType& parsed = *u_.o;
      own->reserve(parsed.size());
      for (const auto& [key, value] : parsed) own->InsertAt(own->size_, key, ShareMember(value));
    } catch (...) {
      delete own;
      throw;
    }
    if (store_ == Store::Shared) u_.o->arena_->Release();
    u_.o = own;
  }
  store_ = Store::Owned;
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
  if (kind_ == Kind::String) return std::string(AsStringView());
  return fallback;
}

const std::string& Json::AsStringRef() const noexcept {
  if (kind_ != Kind::String) return detail::EmptyJsonString();
  return store_ == Store::InArenaText ? u_.t->Text() : *u_.s;
}

std::string_view Json::AsStringView() const noexcept {
  if (kind_ != Kind::String) return {};
  return store_ == Store::InArenaText ? u_.t->View() : std::string_view(*u_.s);
}

std::wstring Json::AsWide(std::wstring fallback) const {
  if (kind_ == Kind::String) return zk::ToWide(AsStringView());
  return fallback;
}

const Json::ArrayType& Json::AsArray() const noexcept {
  return kind_ == Kind::Array ? *u_.a : detail::EmptyJsonArray();
}

const Json::ObjectType& Json::AsObject() const noexcept {
  return kind_ == Kind::Object ? *u_.o : detail::EmptyJsonObject();
}

const Json& Json::operator[](std::string_view key) const noexcept {
  if (kind_ != Kind::Object) return Null();
  const ObjectType& members = *u_.o;  // const: a parsed object is only read
  const auto it = members.find(key);
  return it == members.end() ? Null() : it->second;
}

const Json& Json::At(std::size_t index) const noexcept {
  if (kind_ != Kind::Array) return Null();
  const ArrayType& elements = *u_.a;
  return index < elements.size() ? elements[index] : Null();
}

bool Json::Has(std::string_view key) const noexcept {
  return kind_ == Kind::Object && std::as_const(*u_.o).contains(key);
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
      return a.AsStringView() == b.AsStringView();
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
  } else {
    OwnContainer();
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
  } else {
    OwnContainer();
  }
  u_.a->items_.push_back(std::move(value));
  return *this;
}

// ---- Arrays ----------------------------------------------------------------------

JsonArray::JsonArray(const JsonArray& other) : items_(other.begin(), other.end()) {}

JsonArray::JsonArray(JsonArray&& other) noexcept {
  if (other.view_ == nullptr) {
    items_ = std::move(other.items_);
  } else {
    items_.assign(other.begin(), other.end());  // a parsed array stays as it is
  }
}

JsonArray& JsonArray::operator=(const JsonArray& other) {
  if (this != &other) {
    JsonArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonArray& JsonArray::operator=(JsonArray&& other) noexcept {
  if (this != &other) {
    JsonArray taken(std::move(other));
    items_ = std::move(taken.items_);
    view_ = nullptr;
    viewSize_ = 0;
    arena_ = nullptr;
  }
  return *this;
}

std::vector<Json>& JsonArray::Own() {
  if (view_ != nullptr) {
    std::vector<Json> copy(view_, view_ + viewSize_);
    items_ = std::move(copy);
    view_ = nullptr;
    viewSize_ = 0;
    arena_ = nullptr;
  }
  return items_;
}

void JsonArray::clear() noexcept {
  items_.clear();
  view_ = nullptr;
  viewSize_ = 0;
  arena_ = nullptr;
}

JsonArray::iterator JsonArray::insert(const_iterator pos, Json value) {
  const auto index = pos - cbegin();
  auto& items = Own();
  return &*items.insert(items.begin() + index, std::move(value));
}

JsonArray::iterator JsonArray::erase(const_iterator pos) {
  return erase(pos, pos + 1);
}

JsonArray::iterator JsonArray::erase(const_iterator first, const_iterator last) {
  const auto from = first - cbegin();
  const auto to = last - cbegin();
  auto& items = Own();
  return items.data() + (items.erase(items.begin() + from, items.begin() + to) - items.begin());
}

bool operator==(const JsonArray& a, const JsonArray& b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// ---- Objects ---------------------------------------------------------------------

JsonObject::JsonObject(std::initializer_list<std::pair<std::string, Json>> members) {
  try {
    for (const auto& [key, value] : members) try_emplace(key, value);
  } catch (...) {
    Release();
    throw;
  }
}

JsonObject::JsonObject(const JsonObject& other) {
  try {
    reserve(other.size_);
    for (const auto& [key, value] : other) InsertAt(size_, key, value);
  } catch (...) {
    Release();
    throw;
  }
}

JsonObject::JsonObject(JsonObject&& other) noexcept {
  if (other.arena_ == nullptr) {
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  } else {
    *this = JsonObject(std::as_const(other));  // a parsed object stays as it is
  }
}

JsonObject& JsonObject::operator=(const JsonObject& other) {
  if (this != &other) {
    JsonObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonObject& JsonObject::operator=(JsonObject&& other) noexcept {
  if (this != &other) {
    JsonObject taken(std::move(other));
    Release();
    data_ = std::exchange(taken.data_, nullptr);
    size_ = std::exchange(taken.size_, 0);
    capacity_ = std::exchange(taken.capacity_, 0);
  }
  return *this;
}

JsonObject::~JsonObject() {
  Release();
}

void JsonObject::Release() noexcept {
  if (arena_ == nullptr) {
    for (size_type k = 0; k < size_; ++k) {
      const std::string* key = &data_[k].first;
      data_[k].~value_type();
      delete key;
    }
    ::operator delete(data_);
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  arena_ = nullptr;
}

void JsonObject::Own() {
  if (arena_ != nullptr) *this = JsonObject(std::as_const(*this));
}

void JsonObject::Grow(size_type count) {
  size_type capacity = capacity_ < 2 ? 4 : capacity_ + capacity_ / 2;
  if (capacity < count) capacity = count;
  auto* fresh = static_cast<value_type*>(::operator new(capacity * sizeof(value_type)));
  for (size_type k = 0; k < size_; ++k) {
    ::new (fresh + k) value_type(data_[k].first, std::move(data_[k].second));
    data_[k].~value_type();
  }
  ::operator delete(data_);
  data_ = fresh;
  capacity_ = capacity;
}

void JsonObject::reserve(size_type count) {
  Own();
  if (count > capacity_) Grow(count);
}

JsonObject::value_type* JsonObject::InsertAt(size_type index, std::string key, Json value) {
  // Everything that may fail comes first, so that a failure changes nothing.
  auto* stored = new std::string(std::move(key));
  if (size_ == capacity_) {
    try {
      Grow(size_ + 1);
    } catch (...) {
      delete stored;
      throw;
    }
  }
  for (size_type k = size_; k > index; --k) {
    ::new (data_ + k) value_type(data_[k - 1].first, std::move(data_[k - 1].second));
    data_[k - 1].~value_type();
  }
  ::new (data_ + index) value_type(*stored, std::move(value));
  ++size_;
  return data_ + index;
}

JsonObject::size_type JsonObject::LowerBound(std::string_view key) const noexcept {
  size_type first = 0;
  size_type count = size_;
  while (count > 0) {
    const size_type half = count / 2;
    if (std::string_view(data_[first + half].first) < key) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

JsonObject::const_iterator JsonObject::find(std::string_view key) const noexcept {
  const size_type index = LowerBound(key);
  if (index < size_ && data_[index].first == key) return data_ + index;
  return end();
}

JsonObject::iterator JsonObject::find(std::string_view key) {
  Own();
  const size_type index = LowerBound(key);
  if (index < size_ && data_[index].first == key) return data_ + index;
  return data_ + size_;
}

Json& JsonObject::operator[](std::string_view key) {
  Own();
  const size_type index = LowerBound(key);
  if (index < size_ && data_[index].first == key) return data_[index].second;
  return InsertAt(index, std::string(key), Json())->second;
}

std::pair<JsonObject::iterator, bool> JsonObject::insert(std::pair<std::string, Json> member) {
  return try_emplace(std::move(member.first), std::move(member.second));
}

std::pair<JsonObject::iterator, bool> JsonObject::emplace(std::string key, Json value) {
  return try_emplace(std::move(key), std::move(value));
}

std::pair<JsonObject::iterator, bool> JsonObject::try_emplace(std::string key, Json value) {
  Own();
  // Members built in key order append without a search.
  if (size_ == 0 || data_[size_ - 1].first < key) return {InsertAt(size_, std::move(key), std::move(value)), true};
  const size_type index = LowerBound(key);
  if (data_[index].first == key) return {data_ + index, false};
  return {InsertAt(index, std::move(key), std::move(value)), true};
}

std::pair<JsonObject::iterator, bool> JsonObject::insert_or_assign(std::string key, Json value) {
  Own();
  if (size_ == 0 || data_[size_ - 1].first < key) return {InsertAt(size_, std::move(key), std::move(value)), true};
  const size_type index = LowerBound(key);
  if (data_[index].first == key) {
    data_[index].second = std::move(value);
    return {data_ + index, false};
  }
  return {InsertAt(index, std::move(key), std::move(value)), true};
}

JsonObject::size_type JsonObject::erase(std::string_view key) {
  Own();
  const size_type index = LowerBound(key);
  if (index >= size_ || data_[index].first != key) return 0;
  erase(data_ + index);
  return 1;
}

JsonObject::iterator JsonObject::erase(const_iterator pos) {
  const auto index = static_cast<size_type>(pos - data_);
  Own();
  const std::string* key = &data_[index].first;
  data_[index].~value_type();
  delete key;
  for (size_type k = index; k + 1 < size_; ++k) {
    ::new (data_ + k) value_type(data_[k + 1].first, std::move(data_[k + 1].second));
    data_[k + 1].~value_type();
  }
  --size_;
  return data_ + index;
}

void JsonObject::clear() noexcept {
  Release();
}

bool operator==(const JsonObject& a, const JsonObject& b) noexcept {
  if (a.size_ != b.size_) return false;
  for (JsonObject::size_type k = 0; k < a.size_; ++k) {
    if (a.data_[k].first != b.data_[k].first || !(a.data_[k].second == b.data_[k].second)) return false;
  }
  return true;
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

template <class Sink>
void WriteEscaped(Sink& sink, std::string_view text) {
  detail::WriteJsonString(sink, text);
}

template <class Sink>
void WriteDouble(Sink& sink, double v) {
  detail::WriteJsonDouble(sink, v);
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
      WriteEscaped(sink, v.AsStringView());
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
