#pragma once
// zk::platform::Json: the one JSON value of the system. Every settings,
// workspace, project, cache, capture and automation document is built, read
// and written through it.
//
// Reading never fails: an accessor asked for a missing key, an index past the
// end or the wrong kind answers a shared null / empty value or the caller's
// fallback, so lookups chain without checks:
//     doc["a"]["b"].AsInt(0)
//
// A value owns its content (copy is deep). No synchronisation: a value may be
// handed between threads, and read by many at once while nobody changes it.
// The shared null/empty values are immutable and safe from any thread.
//
// A parsed document keeps its tree in one arena: containers, keys and strings
// are carved from a few large blocks, each key is stored once, and the whole
// tree is freed in one step. Copies of the whole document share that storage,
// which lives until the last value using it is gone. Sharing never shows: the
// tree is never changed in place (the first Set or Push on a parsed container
// gives it storage of its own), and a copy of a member or element is deep, as
// for any value, so a small copy never keeps a large document alive. A long
// string of a parsed document becomes a std::string the first time AsStringRef
// asks for it (AsStringView never needs one). The tree is reached through const
// references only; writing into it through a cast is not supported.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zk::platform {

class Json;
class JsonArray;
class JsonObject;

namespace detail {
struct JsonArena;
struct JsonText;
}  // namespace detail

// Outcome of Json::ReadFileWithBackup.
enum class JsonFileStatus : int {
  Missing = 0,           // neither the file nor its backup exists
  Loaded = 1,            // the file itself was read and accepted
  LoadedFromBackup = 2,  // the file was refused, its backup was used
  Canceled = 3,          // the caller's cancellation test answered true
  Unreadable = 4,        // neither the file nor the backup could be used
};

struct JsonFileRead {
  JsonFileStatus status = JsonFileStatus::Missing;
  std::string primaryError;  // why the file itself was not used; empty when it was
  std::string backupError;   // why the backup was not used; empty when unused or not tried
};

class Json {
 public:
  // The eight kinds, in this order.
  enum class Kind : std::uint8_t { Null, Bool, Int, Uint, Double, String, Array, Object };

  // Elements in order; the interface of a std::vector.
  using ArrayType = JsonArray;
  // Keys unique, in ascending byte order (a prefix sorts first); the
  // interface of a std::map keyed by std::string.
  using ObjectType = JsonObject;

  // Polled during long work; true stops it.
  using CancelTest = std::function<bool()>;
  // Asked before the parser grows storage by about `bytes`; false refuses.
  using Admission = std::function<bool(std::size_t bytes)>;
  // Tells whether a parsed document is usable by this version of the program.
  using Validator = std::function<bool(const Json&)>;

  // ---- Construction. Native values convert by their type. ---------------
  Json() noexcept : kind_(Kind::Null) { u_.i = 0; }
  Json(std::nullptr_t) noexcept : Json() {}
  // Exactly bool: pointers and other types never become a boolean.
  template <class T>
  requires std::same_as<T, bool> Json(T value)
  noexcept : kind_(Kind::Bool) { u_.b = value; }
  // Every signed integer type -> signed kind (int, long, long long, int64_t...).
  template <std::signed_integral T>
  Json(T value) noexcept : kind_(Kind::Int) {
    u_.i = static_cast<std::int64_t>(value);
  }
  // Every unsigned integer type except bool -> unsigned kind (sizes, ids, counts).
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) Json(T value)
  noexcept : kind_(Kind::Uint) { u_.u = static_cast<std::uint64_t>(value); }
  template <std::floating_point T>
  Json(T value) noexcept : kind_(Kind::Double) {
    u_.d = static_cast<double>(value);
  }
  // Strings (UTF-8 bytes, not validated). A null C string gives "".
  Json(const char* text);
  Json(std::string_view text);
  Json(const std::string& text);
  Json(std::string&& text);
  Json(ArrayType elements);
  Json(ObjectType members);

  Json(const Json& other);
  Json(Json&& other) noexcept : kind_(other.kind_), store_(other.store_), u_(other.u_) {
    if (store_ >= Store::InArena) {
      kind_ = Kind::Null;
      store_ = Store::Owned;
      TakeFrom(other);
      return;
    }
    other.kind_ = Kind::Null;
    other.store_ = Store::Owned;
  }
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json() {
    if (kind_ >= Kind::String) Destroy();
  }

  // An empty object: the usual start of a document builder. Arrays start as
  // null and become arrays on the first Push.
  static Json MakeObject();
  static Json MakeArray();

  // ---- Kind tests. -----------------------------------------------------
  Kind GetKind() const noexcept { return kind_; }
  bool IsNull() const noexcept { return kind_ == Kind::Null; }
  bool IsBool() const noexcept { return kind_ == Kind::Bool; }
  bool IsInt() const noexcept { return kind_ == Kind::Int; }
  bool IsUint() const noexcept { return kind_ == Kind::Uint; }
  bool IsInteger() const noexcept { return kind_ == Kind::Int || kind_ == Kind::Uint; }
  bool IsDouble() const noexcept { return kind_ == Kind::Double; }
  bool IsNumber() const noexcept { return IsInteger() || kind_ == Kind::Double; }
  bool IsString() const noexcept { return kind_ == Kind::String; }
  bool IsArray() const noexcept { return kind_ == Kind::Array; }
  bool IsObject() const noexcept { return kind_ == Kind::Object; }

  // ---- Accessors: never fail, never change the value. -----------------
  // bool: itself; integers: != 0; others: fallback.
  bool AsBool(bool fallback = false) const noexcept;
  // bool 0/1; signed; unsigned <= 2^63-1 else fallback; double rounded half
  // away from zero, saturated, NaN -> 0; others: fallback.
  std::int64_t AsInt(std::int64_t fallback = 0) const noexcept;
  // bool 0/1; signed >= 0 else fallback; unsigned; double in [0, 2^64]
  // rounded (+0.5 truncated, saturated, NaN -> 0) else fallback; others: fallback.
  std::uint64_t AsUint(std::uint64_t fallback = 0) const noexcept;
  // bool 1.0/0.0; integers converted; double; others: fallback.
  double AsDouble(double fallback = 0.0) const noexcept;
  // String kind: a copy of the bytes; others: the fallback.
  std::string AsString(std::string fallback = {}) const;
  // String kind: the stored bytes; others: a shared empty string. A long
  // string of a parsed document is made into a std::string on the first
  // call, from any thread (running out of memory then ends the program).
  const std::string& AsStringRef() const noexcept;
  // String kind: a view of the stored bytes, valid while the value is;
  // others: empty. Unlike AsStringRef it never makes a std::string.
  std::string_view AsStringView() const noexcept;
  // String kind: converted with zk::ToWide; others: the fallback.
  std::wstring AsWide(std::wstring fallback = {}) const;
  // Array kind: its elements; others: a shared empty sequence.
  const ArrayType& AsArray() const noexcept;
  // Object kind: its members; others: a shared empty object.
  const ObjectType& AsObject() const noexcept;
  // Member `key` of an object, else the shared null.
  const Json& operator[](std::string_view key) const noexcept;
  const Json& operator[](const char* key) const noexcept { return (*this)[std::string_view(key ? key : "")]; }
  const Json& operator[](const std::string& key) const noexcept { return (*this)[std::string_view(key)]; }
  // Element `index` of an array, else the shared null.
  template <std::integral T>
  requires(!std::same_as<T, bool>) const Json& operator[](T index) const noexcept {
    if constexpr (std::is_signed_v<T>) {
      if (index < 0) return Null();
    }
    return At(static_cast<std::size_t>(index));
  }
  // True only for an object with a member of exactly that key.
  bool Has(std::string_view key) const noexcept;
  // Object: member count; array: element count; others: 0.
  std::size_t Size() const noexcept;

  // Deep equality: same kind and equal content (1 and 1u differ; NaN != NaN).
  friend bool operator==(const Json& a, const Json& b) noexcept;

  // ---- Mutators: each returns *this so calls chain. ---------------------
  // Turns a non-object into an empty object (discarding its content), then
  // inserts or replaces member `key`.
  Json& Set(std::string key, Json value);
  // Turns a non-array into an empty array (discarding its content), then
  // appends `value`.
  Json& Push(Json value);

  // ---- Writing. -----------------------------------------------------------
  // indent < 1: compact, no whitespace at all. indent >= 1: one item per line,
  // indent x depth spaces, "key": value, and a final newline. Members in key
  // order, so equal values give identical bytes. Doubles use 17 significant
  // digits (2.0 -> "2", 0.1 -> "0.10000000000000001"); NaN and infinities "0".
  // Control characters in strings are escaped, so the text always parses.
  std::string Write(int indent = 0) const;
  // The same text under a byte limit (a text of exactly maxBytes succeeds)
  // and a cancellation test polled about every 4096 bytes. On failure *out is
  // untouched, false is returned and *error (when given) is one of
  // "no JSON byte destination was provided", "JSON write canceled",
  // "JSON exceeds the write size limit". On success *error is cleared.
  bool WriteBounded(std::string* out, std::size_t maxBytes, std::string* error, const CancelTest& cancelled = {},
                    int indent = 0) const;

  // ---- Parsing. -----------------------------------------------------------
  // Parses UTF-8 JSON text (a leading byte-order mark is skipped). Nesting
  // deeper than 100 is refused; `cancelled` is polled every 4096 bytes; a
  // repeated key keeps its last value unless rejectDuplicateKeys is set.
  // A raw control character (U+0000..U+001F) inside a string is refused
  // ("control character in string"); an unpaired surrogate escape becomes
  // U+FFFD and whatever follows it is read as usual.
  // Success: *out replaced, true. Failure: *out untouched, false, *error =
  // message + " at byte N" (N counted after a byte-order mark), e.g.
  // "trailing content at byte 5". A null out returns false with no message.
  static bool Parse(std::string_view text, Json* out, std::string* error = nullptr, const CancelTest& cancelled = {},
                    const Admission& admission = {}, bool rejectDuplicateKeys = false);

  // ---- Files. ---------------------------------------------------------------
  // Reads and parses one regular file of at most maxBytes bytes. Failure
  // messages: "canceled", "file not found", "cannot open file" (also for a
  // FIFO, a device or a folder, which are never read), "file exceeds the read
  // size limit", "cannot read complete file", "not enough memory to read the
  // file", or a parse message. *out is untouched on failure.
  static bool ReadFile(const std::filesystem::path& path, Json* out, std::string* error,
                       const CancelTest& cancelled = {},
                       std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
  // Reads `path`, falling back to its backup copy (name + ".bak") when the
  // file is missing, unreadable or refused by `validate`. A file that cannot
  // be read is kept: a durable copy goes to name + ".unreadable" (or
  // ".unreadable.1", ".2", ... when earlier copies differ), and only then is
  // the backup restored over it. A file that parsed but that `validate`
  // refused (for instance a newer version's document) is copied aside the
  // same way but never overwritten. *out changes only for Loaded and
  // LoadedFromBackup.
  static JsonFileRead ReadFileWithBackup(const std::filesystem::path& path, Json* out, const Validator& validate = {},
                                         const CancelTest& cancelled = {},
                                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
  // Writes Write(indent) through the durable commit (staging file, backup
  // copy, atomic replace). False when the commit failed; the old file stays.
  static bool WriteFile(const std::filesystem::path& path, const Json& value, int indent);

  // The shared null value.
  static const Json& Null() noexcept;

 private:
  // Where the content of a string, array or object kind lives. The parser
  // marks its scalars InArena too, so that a value moved out of a document
  // leaves the document as it was. The two in-document stores come last:
  // `store_ >= InArena` tells a value inside a parsed tree.
  enum class Store : std::uint8_t {
    Owned,        // its own heap storage, freed with the value
    Shared,       // a parsed document's storage, kept alive by this value too
    InArena,      // inside a parsed document's storage, which others keep alive
    InArenaText,  // a long string inside a parsed document (a detail::JsonText)
  };
  union Bits {
    bool b;
    std::int64_t i;
    std::uint64_t u;
    double d;
    std::string* s;
    detail::JsonText* t;
    ArrayType* a;
    ObjectType* o;
  };

  Json(Kind kind, Store store, Bits bits) noexcept : kind_(kind), store_(store), u_(bits) {}
  const Json& At(std::size_t index) const noexcept;
  void Destroy() noexcept;
  void CopyFrom(const Json& other);
  void TakeFrom(Json& other) noexcept;
  // A value of its own for a member of a parsed container: containers share
  // the document's storage, strings are copied.
  static Json ShareMember(const Json& member);
  void OwnContainer();

  friend class JsonBuilder;  // the parser fills values in place
  friend class JsonArray;
  friend class JsonObject;

  Kind kind_;
  Store store_ = Store::Owned;
  Bits u_;
};

// The array kind's elements, with the part of std::vector<Json>'s interface
// that callers use: iteration, indexing, size, push_back, emplace_back,
// insert, erase, resize, reserve and clear. An array inside a parsed document
// is a read-only view of that document's storage; copying it (or moving it,
// which copies) gives an array of its own.
class JsonArray {
 public:
  using value_type = Json;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Json&;
  using const_reference = const Json&;
  using pointer = Json*;
  using const_pointer = const Json*;
  using iterator = Json*;
  using const_iterator = const Json*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  JsonArray() noexcept = default;
  JsonArray(std::initializer_list<Json> elements) : items_(elements) {}
  explicit JsonArray(size_type count) : items_(count) {}
  template <std::input_iterator It>
  JsonArray(It first, It last) : items_(first, last) {}
  JsonArray(const JsonArray& other);
  JsonArray(JsonArray&& other) noexcept;
  JsonArray& operator=(const JsonArray& other);
  JsonArray& operator=(JsonArray&& other) noexcept;
  ~JsonArray() = default;

  size_type size() const noexcept { return view_ ? viewSize_ : items_.size(); }
  bool empty() const noexcept { return size() == 0; }
  size_type capacity() const noexcept { return view_ ? viewSize_ : items_.capacity(); }
  const Json* data() const noexcept { return view_ ? view_ : items_.data(); }
  Json* data() { return Own().data(); }

  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }

  // Unchecked, as std::vector's.
  const Json& operator[](size_type index) const noexcept { return data()[index]; }
  Json& operator[](size_type index) { return data()[index]; }
  const Json& front() const noexcept { return data()[0]; }
  const Json& back() const noexcept { return data()[size() - 1]; }
  Json& front() { return data()[0]; }
  Json& back() { return data()[size() - 1]; }

  void reserve(size_type count) { Own().reserve(count); }
  void resize(size_type count) { Own().resize(count); }
  void clear() noexcept;
  void push_back(const Json& value) { Own().push_back(value); }
  void push_back(Json&& value) { Own().push_back(std::move(value)); }
  template <class... Args>
  Json& emplace_back(Args&&... args) {
    return Own().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { Own().pop_back(); }
  iterator insert(const_iterator pos, Json value);
  iterator erase(const_iterator pos);
  iterator erase(const_iterator first, const_iterator last);

  friend bool operator==(const JsonArray& a, const JsonArray& b) noexcept;

 private:
  std::vector<Json>& Own();

  friend class Json;
  friend class JsonBuilder;

  std::vector<Json> items_;
  // A view of a parsed document's elements (null for an array of its own).
  const Json* view_ = nullptr;
  size_type viewSize_ = 0;
  detail::JsonArena* arena_ = nullptr;
};

// The object kind's members, with the part of std::map<std::string, Json>'s
// interface that callers use (lookups also take a std::string_view), stored
// as one sequence sorted by key. A member is a pair of a key, which the object
// holds (in a parsed document, all members with that key share one), and a
// value; keys cannot be changed. Inserting or erasing moves later members, so
// it invalidates iterators and references to them. An object inside a parsed
// document is a read-only view of that document's storage; copying it gives
// one of its own.
class JsonObject {
 public:
  using key_type = std::string;
  using mapped_type = Json;
  using value_type = std::pair<const std::string&, Json>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  JsonObject() noexcept = default;
  // Later duplicates of a key are dropped, as std::map's constructor does.
  JsonObject(std::initializer_list<std::pair<std::string, Json>> members);
  JsonObject(const JsonObject& other);
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(const JsonObject& other);
  JsonObject& operator=(JsonObject&& other) noexcept;
  ~JsonObject();

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  iterator begin() { return Own(), data_; }
  iterator end() { return Own(), data_ + size_; }
  std::reverse_iterator<const_iterator> rbegin() const noexcept { return std::reverse_iterator(end()); }
  std::reverse_iterator<const_iterator> rend() const noexcept { return std::reverse_iterator(begin()); }

  // The member with exactly this key, or end().
  const_iterator find(std::string_view key) const noexcept;
  iterator find(std::string_view key);
  size_type count(std::string_view key) const noexcept { return find(key) != end() ? 1 : 0; }
  bool contains(std::string_view key) const noexcept { return find(key) != end(); }
  // The member's value, inserted as null when missing.
  Json& operator[](std::string_view key);

  // Each returns the member and whether it was inserted.
  std::pair<iterator, bool> insert(std::pair<std::string, Json> member);
  std::pair<iterator, bool> emplace(std::string key, Json value);
  std::pair<iterator, bool> try_emplace(std::string key, Json value = Json());
  std::pair<iterator, bool> insert_or_assign(std::string key, Json value);

  size_type erase(std::string_view key);
  iterator erase(const_iterator pos);
  void clear() noexcept;
  void reserve(size_type count);

  friend bool operator==(const JsonObject& a, const JsonObject& b) noexcept;

 private:
  // Turns a view of a parsed object into an object of its own.
  void Own();
  void Grow(size_type count);
  void Release() noexcept;
  // First member whose key is not below `key`.
  size_type LowerBound(std::string_view key) const noexcept;
  value_type* InsertAt(size_type index, std::string key, Json value);

  friend class Json;
  friend class JsonBuilder;

  value_type* data_ = nullptr;
  size_type size_ = 0;
  size_type capacity_ = 0;
  // Set for a view of a parsed document (whose storage this is); null for an
  // object of its own.
  detail::JsonArena* arena_ = nullptr;
};

}  // namespace zk::platform
