// Json::Parse: one pass over the text into a tree kept in one arena.
//
// Values are read onto two scratch stacks (elements of the open arrays, members
// of the open objects); when a container closes, its items are copied once into
// the arena, exactly sized, and popped. A string without escapes is copied
// straight from the text. Each distinct key is stored once per document, and
// found again mostly without a search, as objects repeat their shapes. Objects
// come out sorted by key: text written by this program is already in order,
// which one comparison per key confirms; other text is put in order when its
// object closes (a repeated key keeping its last value), by an order found
// once per shape of object.
//
// Failures travel back up the recursion as a false result or a failed node;
// the first failure's message and byte position are kept. The caller's value
// changes only after the whole text was accepted.

#include "framework/platform/Json.h"

#include "framework/core/Unicode.h"
#include "framework/platform/detail/JsonArena.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk::platform {

namespace {
constexpr int kMaxDepth = 100;
constexpr std::size_t kPollStride = 4096;
constexpr std::uint32_t kReplacement = 0xFFFD;
// The most bytes std::string keeps inside itself; longer text lives on the heap.
const std::size_t kInlineString = std::string().capacity();

// Bytes that end a run of plain string text: the quote, the backslash and the
// control characters (refused raw).
constexpr std::array<bool, 256> MakeStringStops() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}
constexpr auto kStringStop = MakeStringStops();

// Space, tab, line feed and carriage return; one comparison for most bytes.
bool IsSpace(char c) {
  constexpr std::uint64_t kSpaces =
      (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') | (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\r');
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20;
}
}  // namespace

// Friend of Json: fills the containers of a value directly.
class JsonBuilder {
 public:
  JsonBuilder(std::string_view text, const Json::CancelTest& cancelled, const Json::Admission& admission,
              bool rejectDuplicateKeys)
      : p_(text.data()),
        n_(text.size()),
        cancelled_(cancelled),
        admission_(admission),
        admitting_(static_cast<bool>(admission)),
        rejectDuplicates_(rejectDuplicateKeys) {}

  JsonBuilder(const JsonBuilder&) = delete;
  JsonBuilder& operator=(const JsonBuilder&) = delete;

  ~JsonBuilder() {
    if (arena_ != nullptr) arena_->Release();
  }

  bool Run(Json& result) {
    if (cancelled_) {
      checkpoint_ = kPollStride;
      limit_ = checkpoint_ < n_ ? checkpoint_ : n_;
      if (cancelled_()) return Fail("canceled", 0);
    } else {
      checkpoint_ = static_cast<std::size_t>(-1);
      limit_ = n_;
    }
    std::size_t pos = 0;
    if (!SkipWhitespace(pos)) return false;
    pos_ = pos;
    const Node root = ParseValue(0);
    if (root.kind == kFailed) return false;
    pos = pos_;
    if (!SkipWhitespace(pos)) return false;
    if (pos < n_) return Fail("trailing content", pos);
    Adopt(root, result);
    return true;
  }

  std::string Message() const {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " at byte %zu", failPos_);
    return std::string(message_) + suffix;
  }

 private:
  using Kind = Json::Kind;
  using Store = Json::Store;
  using Bits = Json::Bits;

  // A value read but not yet placed in its container. Returned by value (in
  // two registers), which spares a store and reload per value.
  struct Node {
    Kind kind;
    Store store;  // InArena, or InArenaText for a long string
    Bits bits;
  };
  // The kind of the node a failed read returns.
  static constexpr Kind kFailed = static_cast<Kind>(0xFF);

  // A key of the document, stored once in its arena: a document repeats a
  // few keys many times, and every member with a key refers to the same
  // string. `prefix` and `suffix` hold its first and last eight bytes
  // (`prefix` as a big-endian number, zeros past the end, so that most
  // comparisons of two keys are one integer comparison). `next` is the key
  // that followed this one the last time, which is most often the key that
  // follows it again, as objects repeat their shapes.
  struct Key {
    std::string text;
    std::uint64_t prefix;
    std::uint64_t suffix;
    Key* next = nullptr;

    // Whether this is the key with these bytes, whose prefix and suffix are given.
    bool Is(std::string_view bytes, std::uint64_t bytesPrefix, std::uint64_t bytesSuffix) const {
      // The first and the last eight bytes cover keys of up to 16.
      return prefix == bytesPrefix && suffix == bytesSuffix && text.size() == bytes.size() &&
             (bytes.size() <= 16 || std::memcmp(text.data() + 8, bytes.data() + 8, bytes.size() - 16) == 0);
    }
  };

  // A member read but not yet placed in its object.
  struct PendingMember {
    Key* key;
    std::uint64_t prefix;  // the key's, at hand for sorting
    Node value;
    std::string_view Text() const { return key->text; }
  };

  // The keys of one document. Past a bound, further distinct keys are stored
  // per member, so a document of unique keys cannot grow the table without end.
  class KeyTable {
   public:
    Key* Intern(std::string_view bytes, std::uint64_t prefix, std::uint64_t suffix, detail::JsonArena& arena) {
      if (slots_.empty()) slots_.resize(256);
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = Hash(bytes.size(), prefix, suffix) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.key == nullptr) {
          Key* stored = Store(bytes, prefix, suffix, arena);
          if (used_ >= kMaxKeys) return stored;
          slot = Slot{prefix, stored};
          if (++used_ * 2 > slots_.size()) Rehash();
          return stored;
        }
        if (slot.prefix == prefix && slot.key->Is(bytes, prefix, suffix)) return slot.key;
      }
    }

    // The last eight bytes of a key longer than eight; else zero.
    static std::uint64_t Suffix(std::string_view bytes) {
      std::uint64_t suffix = 0;
      if (bytes.size() > 8) std::memcpy(&suffix, bytes.data() + bytes.size() - 8, 8);
      return suffix;
    }

   private:
    struct Slot {
      std::uint64_t prefix = 0;
      Key* key = nullptr;
    };
    static constexpr std::size_t kMaxKeys = std::size_t{1} << 16;

    static std::size_t Hash(std::size_t size, std::uint64_t prefix, std::uint64_t suffix) {
      const std::uint64_t h = (prefix * 0x9E3779B97F4A7C15ull) ^ (suffix * 0xC2B2AE3D27D4EB4Full) ^ size;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }

    static Key* Store(std::string_view bytes, std::uint64_t prefix, std::uint64_t suffix, detail::JsonArena& arena) {
      auto* stored = ::new (arena.Allocate(sizeof(Key))) Key{std::string(), prefix, suffix};
      if (bytes.size() > kInlineString) arena.KeepString(&stored->text);
      stored->text.assign(bytes.data(), bytes.size());
      return stored;
    }

    void Rehash() {
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      const std::size_t mask = slots_.size() - 1;
      for (const Slot& slot : old) {
        if (slot.key == nullptr) continue;
        std::size_t i = Hash(slot.key->text.size(), slot.prefix, slot.key->suffix) & mask;
        while (slots_[i].key != nullptr) i = (i + 1) & mask;
        slots_[i] = slot;
      }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  static Node MakeNode(Kind kind) {
    Node node;
    node.kind = kind;
    node.store = Store::InArena;
    node.bits.u = 0;
    return node;
  }

  // Byte order of keys, shorter first when one is a prefix of the other.
  static bool KeyLess(const PendingMember& a, const PendingMember& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.key != b.key && a.Text() < b.Text();
  }
  static bool KeyEqual(const PendingMember& a, const PendingMember& b) {
    return a.key == b.key || (a.prefix == b.prefix && a.Text() == b.Text());
  }

  // `readable` tells that eight bytes from `key` may be read.
  static std::uint64_t KeyPrefix(const char* key, std::size_t size, bool readable) {
    std::uint64_t word = 0;
    if (size >= 8 || readable) {
      std::memcpy(&word, key, 8);
      if (size < 8) word &= (std::uint64_t{1} << (8 * size)) - 1;
    } else {
      std::memcpy(&word, key, size);
    }
    return __builtin_bswap64(word);  // little-endian load: the first byte becomes the highest
  }

  // Sorts member positions by key, stably; `buffer` holds count / 2 positions.
  // (32 bits are plenty: an object of 2^32 members would take tens of
  // gigabytes of text.)
  static void SortPositions(const PendingMember* members, std::uint32_t* first, std::size_t count,
                            std::uint32_t* buffer) {
    const auto less = [members](std::uint32_t a, std::uint32_t b) { return KeyLess(members[a], members[b]); };
    if (count <= 12) {
      for (std::size_t k = 1; k < count; ++k) {
        const std::uint32_t item = first[k];
        std::size_t j = k;
        for (; j > 0 && less(item, first[j - 1]); --j) first[j] = first[j - 1];
        first[j] = item;
      }
      return;
    }
    const std::size_t half = count / 2;
    SortPositions(members, first, half, buffer);
    SortPositions(members, first + half, count - half, buffer);
    if (!less(first[half], first[half - 1])) return;  // already in order
    std::copy(first, first + half, buffer);
    std::uint32_t* left = buffer;
    std::uint32_t* const leftEnd = buffer + half;
    std::uint32_t* right = first + half;
    std::uint32_t* const rightEnd = first + count;
    std::uint32_t* out = first;
    while (left != leftEnd && right != rightEnd) *out++ = less(*right, *left) ? *right++ : *left++;
    while (left != leftEnd) *out++ = *left++;
  }

  // The key order of an object whose members came out of order: the
  // positions of its members sorted by key, a repeated key keeping only its
  // last member. Documents repeat the shapes of their objects, so the order
  // found for one shape (its keys in the order of the text) is kept and
  // reused while the next objects have the same shape.
  struct Shape {
    std::uint64_t hash = 0;
    std::vector<const Key*> keys;
    std::vector<std::uint32_t> order;
  };

  const std::vector<std::uint32_t>& OrderOf(const PendingMember* members, std::size_t count) {
    // Found by its size and three of its keys; the whole shape is compared below.
    const auto key = [members](std::size_t k) { return reinterpret_cast<std::uintptr_t>(members[k].key); };
    const std::uint64_t hash = ((key(0) * 0x9E3779B97F4A7C15ull) ^ (key(count / 2) * 0xC2B2AE3D27D4EB4Full) ^
                                (key(count - 1) * 0x165667B19E3779F9ull) ^ count) *
                               0x9E3779B97F4A7C15ull;
    // The high bits: those of a product depend on all bits of its factors.
    if (shapes_.empty()) shapes_.resize(kShapes);
    Shape& shape = shapes_[hash >> (64 - kShapeBits)];
    if (shape.hash == hash && shape.keys.size() == count) {
      // Keys are stored once per document: the same strings mean the same keys.
      std::size_t k = 0;
      while (k < count && shape.keys[k] == members[k].key) ++k;
      if (k == count) return shape.order;
    }
    shape.hash = hash;
    shape.keys.resize(count);
    for (std::size_t k = 0; k < count; ++k) shape.keys[k] = members[k].key;
    std::vector<std::uint32_t>& order = shape.order;
    order.resize(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = static_cast<std::uint32_t>(k);
    if (sortBuffer_.size() < count / 2) sortBuffer_.resize(count / 2);
    SortPositions(members, order.data(), count, sortBuffer_.data());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (k + 1 < count && KeyEqual(members[order[k]], members[order[k + 1]])) continue;
      order[kept++] = order[k];
    }
    order.resize(kept);
    return shape.order;
  }

  // The result takes the arena when it holds a parsed container; a string
  // or a scalar needs none.
  void Adopt(const Node& root, Json& result) {
    switch (root.kind) {
      case Kind::String:
        result = Json(root.store == Store::InArenaText ? root.bits.t->View() : std::string_view(*root.bits.s));
        return;
      case Kind::Array:
        if (root.bits.a->arena_ == nullptr) {
          result = Json::MakeArray();
          return;
        }
        break;
      case Kind::Object:
        if (root.bits.o->arena_ == nullptr) {
          result = Json::MakeObject();
          return;
        }
        break;
      default:
        result = Json(root.kind, Store::Owned, root.bits);
        return;
    }
    result = Json(root.kind, Store::Shared, root.bits);
    arena_ = nullptr;  // its reference now belongs to the result
  }

  detail::JsonArena& Arena() {
    if (arena_ == nullptr) {
      // About the size of the tree for text written by this program; the
      // arena grows in larger blocks when it is not.
      const std::size_t guess = n_ < (std::size_t{8} << 20) ? n_ * 2 : (std::size_t{16} << 20);
      arena_ = new detail::JsonArena(guess < 256 ? 256 : guess);
    }
    return *arena_;
  }

  // Records the first failure: its message and the byte it was found at.
  bool Fail(const char* message, std::size_t at) {
    if (!failed_) {
      failed_ = true;
      message_ = message;
      failPos_ = at;
    }
    return false;
  }

  Node FailNode(const char* message, std::size_t at) {
    Fail(message, at);
    return MakeNode(kFailed);
  }

  // One comparison per step; the caller's test runs once per 4096 bytes.
  bool Poll(std::size_t pos) {
    if (pos >= checkpoint_) {
      checkpoint_ = pos + kPollStride;
      limit_ = checkpoint_ < n_ ? checkpoint_ : n_;
      if (cancelled_ && cancelled_()) return Fail("canceled", pos);
    }
    return true;
  }

  bool Admit(std::size_t bytes, std::size_t pos) {
    if (admitting_ && !admission_(bytes)) return Fail("storage admission refused", pos);
    return true;
  }

  // ---- Scanning ----------------------------------------------------------
  //
  // The position in the text is a local variable of each reading function,
  // handed to the helpers by reference and to the recursive readers of values
  // through pos_: kept out of memory, it is not reloaded after every store.
  // The readers of scalars are inlined into the loops of the containers, so
  // that the position never leaves a register for them.

  // The first byte at or after `i` (below `limit`) that is not layout.
  std::size_t SkipSpaces(std::size_t i, std::size_t limit) const {
    const char* const p = p_;
    while (i < limit) {
      if (!IsSpace(p[i])) return i;
      ++i;
#if defined(__SSE2__)
      // Indented text has runs of spaces: look at 16 bytes at a time.
      while (i + 16 <= limit) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i space = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
        if (other != 0) return i + static_cast<std::size_t>(__builtin_ctz(other));
        i += 16;
      }
#endif
    }
    return i;
  }

  // Where a run of plain string text ends: the first quote, backslash or
  // control byte at or after `at` (below `limit`, else `limit`), and whether
  // it is the quote, told without reading the byte again.
  struct Stop {
    std::size_t at;
    bool quote;
  };

  Stop FindStringStop(std::size_t i, std::size_t limit) const {
    const char* const p = p_;
#if defined(__SSE2__)
    while (i + 16 <= limit) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      // A byte is at most 0x1F when the unsigned minimum with 0x1F is itself.
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
      const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
      const auto others =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')))));
      const unsigned stops = quotes | others;
      if (stops != 0) {
        const unsigned first = stops & (0u - stops);
        return {i + static_cast<std::size_t>(__builtin_ctz(stops)), (quotes & first) != 0};
      }
      i += 16;
    }
#endif
    while (i < limit && !kStringStop[static_cast<unsigned char>(p[i])]) ++i;
    return {i, i < limit && p[i] == '"'};
  }

  bool SkipWhitespace(std::size_t& pos) {
    if (pos < n_ && !IsSpace(p_[pos])) return true;  // most often nothing to skip
    if (pos + 1 < limit_ && !IsSpace(p_[pos + 1])) {
      ++pos;  // one space, as after a colon in indented text
      return true;
    }
    return SkipLayout(pos);
  }

  bool SkipLayout(std::size_t& pos) {
    for (;;) {
      const std::size_t limit = limit_;
      pos = SkipSpaces(pos, limit);
      if (pos < limit || pos >= n_) return true;
      if (!Poll(pos)) return false;  // at the checkpoint inside layout
    }
  }

  bool SkipDigits(std::size_t& pos) {
    for (;;) {
      const std::size_t limit = limit_;
      while (pos < limit && IsDigit(p_[pos])) ++pos;
      if (pos < limit || pos >= n_) return true;
      if (!Poll(pos)) return false;
    }
  }

  // ---- Values -------------------------------------------------------------

  // Reads the top-level value at pos_ and leaves pos_ after it.
  Node ParseValue(int depth) {
    std::size_t pos = pos_;
    const Node node = ReadItem(pos, depth);
    pos_ = pos;
    return node;
  }

  // Reads the value at `pos`, at nesting `depth`. Scalars are read here, in
  // the loop of the container that holds them; a container is read by
  // ParseArray or ParseObject, which hand its end back through pos_.
  [[gnu::always_inline]] Node ReadItem(std::size_t& pos, int depth) {
    if (!Poll(pos)) return MakeNode(kFailed);
    if (depth > kMaxDepth) return FailNode("nesting too deep", pos);
    if (pos >= n_) return FailNode("unexpected end of input", pos);
    switch (p_[pos]) {
      case '"':
        return ParseStringValue(pos);
      case '[': {
        const Node node = ParseArray(pos, depth);
        pos = pos_;
        return node;
      }
      case '{': {
        const Node node = ParseObject(pos, depth);
        pos = pos_;
        return node;
      }
      case 't':
        return ParseLiteral(pos, "true", "expected true", Kind::Bool, true);
      case 'f':
        return ParseLiteral(pos, "false", "expected false", Kind::Bool, false);
      case 'n':
        return ParseLiteral(pos, "null", "expected null", Kind::Null, false);
      default:
        return ParseNumber(pos);
    }
  }

  [[gnu::always_inline]] Node ParseLiteral(std::size_t& pos, const char* word, const char* message, Kind kind,
                                           bool value) {
    const std::size_t len = std::strlen(word);
    if (n_ - pos < len || std::memcmp(p_ + pos, word, len) != 0) return FailNode(message, pos);
    pos += len;
    Node out = MakeNode(kind);
    if (kind == Kind::Bool) out.bits.b = value;
    return out;
  }

  // Reads the array at `start` (its bracket); pos_ receives its end.
  [[gnu::noinline]] Node ParseArray(std::size_t start, int depth) {
    std::size_t at = start + 1;
    if (!SkipWhitespace(at)) return MakeNode(kFailed);
    if (at < n_ && p_[at] == ']') {
      pos_ = at + 1;
      Node out = MakeNode(Kind::Array);
      out.bits.a = const_cast<JsonArray*>(&detail::EmptyJsonArray());
      return out;
    }
    const std::size_t base = elements_.size();
    std::size_t capacity = 0;  // what a growing vector would hold, for admission
    for (;;) {
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      if (admitting_) {
        const std::size_t size = elements_.size() - base;
        if (size == capacity) {
          const std::size_t grown = size + size / 2;
          const std::size_t wanted = grown > size + 1 ? grown : size + 1;
          if (wanted > std::vector<Json>().max_size() || wanted > static_cast<std::size_t>(-1) / 64)
            return FailNode("storage request too large", at);
          if (!Admit(wanted * 64, at)) return MakeNode(kFailed);
          capacity = wanted;
        }
        if (!Admit(32, at)) return MakeNode(kFailed);
      }
      const Node element = ReadItem(at, depth + 1);
      if (element.kind == kFailed) return element;
      Node& stored = elements_.emplace_back();
      stored.kind = element.kind;
      stored.store = element.store;
      stored.bits.u = element.bits.u;
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      if (at >= n_) return FailNode("unterminated array", at);
      const char c = p_[at];
      if (c == ']') {
        pos_ = at + 1;
        return CloseArray(base);
      }
      if (c != ',') return FailNode("expected , or ] in array", at);
      ++at;
    }
  }

  Node CloseArray(std::size_t base) {
    const std::size_t count = elements_.size() - base;
    char* block = static_cast<char*>(Arena().Allocate(sizeof(JsonArray) + count * sizeof(Json)));
    auto* array = ::new (block) JsonArray();
    auto* items = reinterpret_cast<Json*>(block + sizeof(JsonArray));
    const Node* from = elements_.data() + base;
    for (std::size_t k = 0; k < count; ++k) ::new (items + k) Json(from[k].kind, from[k].store, from[k].bits);
    array->view_ = items;
    array->viewSize_ = count;
    array->arena_ = arena_;
    elements_.resize(base);
    Node node = MakeNode(Kind::Array);
    node.bits.a = array;
    return node;
  }

  // Reads the object at `start` (its brace); pos_ receives its end.
  [[gnu::noinline]] Node ParseObject(std::size_t start, int depth) {
    std::size_t at = start + 1;
    if (!Admit(64, at)) return MakeNode(kFailed);
    if (!SkipWhitespace(at)) return MakeNode(kFailed);
    if (at < n_ && p_[at] == '}') {
      pos_ = at + 1;
      Node out = MakeNode(Kind::Object);
      out.bits.o = const_cast<JsonObject*>(&detail::EmptyJsonObject());
      return out;
    }
    const std::size_t base = members_.size();
    bool sorted = true;
    // Refusing repeated keys in an object that is out of order needs the
    // keys seen so far; built only then.
    std::unique_ptr<std::unordered_set<std::string_view>> seen;
    for (;;) {
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      if (at >= n_ || p_[at] != '"') return FailNode("expected a quoted key", at);
      PendingMember member;
      // The key that followed the previous one last time, or that began
      // the last object at this depth.
      Key*& predicted = members_.size() > base ? members_.back().key->next : firstKeys_[depth];
      if (!ParseKey(at, member, predicted)) return MakeNode(kFailed);
      predicted = member.key;
      if (members_.size() > base && !KeyLess(members_.back(), member)) sorted = false;
      if (rejectDuplicates_ && !sorted) {
        if (!seen) {
          seen = std::make_unique<std::unordered_set<std::string_view>>();
          for (std::size_t k = base; k < members_.size(); ++k) seen->insert(members_[k].Text());
        }
        if (!seen->insert(member.Text()).second) return FailNode("duplicate object key", at);
      }
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      if (at >= n_ || p_[at] != ':') return FailNode("expected : after key", at);
      ++at;
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      const Node value = ReadItem(at, depth + 1);
      if (value.kind == kFailed) return value;
      // Stored field by field: a copy of the whole record would reload
      // the value as one wide word right after it was written in halves.
      PendingMember& stored = members_.emplace_back();
      stored.key = member.key;
      stored.prefix = member.prefix;
      stored.value.kind = value.kind;
      stored.value.store = value.store;
      stored.value.bits.u = value.bits.u;
      if (!Admit(120, at)) return MakeNode(kFailed);
      if (!SkipWhitespace(at)) return MakeNode(kFailed);
      if (at >= n_) return FailNode("unterminated object", at);
      const char c = p_[at];
      if (c == '}') {
        pos_ = at + 1;
        return CloseObject(base, sorted);
      }
      if (c != ',') return FailNode("expected , or } in object", at);
      ++at;
    }
  }

  Node CloseObject(std::size_t base, bool sorted) {
    using Member = JsonObject::value_type;
    const PendingMember* from = members_.data() + base;
    std::size_t count = members_.size() - base;
    // Members out of order are placed in key order, each key once.
    const std::uint32_t* order = nullptr;
    if (!sorted) {
      const std::vector<std::uint32_t>& positions = OrderOf(from, count);
      order = positions.data();
      count = positions.size();
    }
    char* block = static_cast<char*>(Arena().Allocate(sizeof(JsonObject) + count * sizeof(Member)));
    auto* object = ::new (block) JsonObject();
    auto* items = reinterpret_cast<Member*>(block + sizeof(JsonObject));
    for (std::size_t k = 0; k < count; ++k) {
      const PendingMember& member = from[order ? order[k] : k];
      Json& value = (::new (items + k) Member(member.key->text, Json()))->second;
      value.kind_ = member.value.kind;
      value.store_ = member.value.store;
      value.u_ = member.value.bits;
    }
    object->data_ = items;
    object->size_ = count;
    object->arena_ = arena_;
    members_.resize(base);
    Node node = MakeNode(Kind::Object);
    node.bits.o = object;
    return node;
  }

  // ---- Strings ------------------------------------------------------------

  // Appends bytes to a string; under storage admission each growth of the
  // string is asked for first.
  bool Append(std::string& text, const char* data, std::size_t count, std::size_t pos) {
    if (admitting_) {
      const std::size_t size = text.size();
      if (count > text.max_size() - size) return Fail("string too large", pos);
      const std::size_t needed = size + count;
      if (needed > text.capacity()) {
        const std::size_t old = text.capacity();
        const std::size_t grown = old + old / 2;
        std::size_t capacity = needed > grown ? needed : grown;
        if (capacity < 1) capacity = 1;
        if (capacity > text.max_size()) capacity = needed;
        if (!Admit(capacity + 1, pos)) return false;
        text.reserve(capacity);
      }
    }
    text.append(data, count);
    return true;
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads the four hexadecimal digits after a backslash-u (pos at the first digit).
  bool ReadHex4(std::size_t& pos, std::uint32_t& unit) {
    if (n_ - pos < 4) return Fail("bad \\u escape", pos);
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = HexValue(p_[pos + static_cast<std::size_t>(k)]);
      if (v < 0) return Fail("bad \\u escape", pos);
      unit = (unit << 4) | static_cast<std::uint32_t>(v);
    }
    pos += 4;
    return true;
  }

  // What the general cases of ReadString answer: its bytes (a null data pointer on
  // failure) and the position after the string.
  struct Scanned {
    const char* data;
    std::size_t size;
    std::size_t end;
  };

  // Reads the string at pos (its opening quote) and answers its bytes: a
  // view of the text when it holds no escape, else of unescaped bytes (in
  // `text` or the parser's buffer), valid until the next string is read. A
  // null data pointer tells a failure.
  [[gnu::always_inline]] std::string_view ReadString(std::size_t& pos, std::string& text) {
    const std::size_t start = pos + 1;
    Scanned scanned;
    if (admitting_) {
      scanned = ScanString(start, text, start, true);
    } else {
      // Most strings end before anything needs unescaping or a poll.
      const Stop stop = FindStringStop(start, limit_);
      const std::size_t end = stop.at;
      if (stop.quote) {
        pos = end + 1;
        return {p_ + start, end - start};
      }
      if (end < limit_ && p_[end] == '\\')
        scanned = Unescape(end, start);
      else
        scanned = ScanString(end, text, start, false);
    }
    pos = scanned.end;
    return {scanned.data, scanned.size};
  }

  // Makes room for `size` bytes in the unescaping buffer.
  void Reserve(std::size_t size) {
    if (buffer_.size() < size) buffer_.resize(size > 2 * buffer_.size() ? size : 2 * buffer_.size());
  }

  // ReadString for a string with escapes, without storage admission: reads
  // on from the first backslash, at `pos`, of the string that began at
  // `start`, copying plain runs 16 bytes at a time into the parser's buffer.
  [[gnu::noinline]] Scanned Unescape(std::size_t pos, std::size_t start) {
    std::size_t size = pos - start;
    Reserve(size + 64);
    std::memcpy(buffer_.data(), p_ + start, size);
    for (;;) {
      // At a backslash.
      Reserve(size + 4);
      const int count = DecodeEscape(pos, buffer_.data() + size);
      if (count == 0) return {nullptr, 0, pos};
      size += static_cast<std::size_t>(count);
      // The plain run after it, up to the next quote, backslash or
      // control character, polled at the checkpoints.
      for (;;) {
        const std::size_t limit = limit_;
#if defined(__SSE2__)
        bool stopped = false;
        while (pos + 16 <= limit) {
          Reserve(size + 16);
          const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + pos));
          // All 16 go to the buffer; only those before a stop are kept.
          _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer_.data() + size), bytes);
          const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
          const __m128i stop = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
          const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
          const std::size_t plain = mask != 0 ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
          pos += plain;
          size += plain;
          if (mask != 0) {
            stopped = true;
            break;
          }
        }
        if (stopped) break;
#endif
        while (pos < limit && !kStringStop[static_cast<unsigned char>(p_[pos])]) {
          if (size == buffer_.size()) Reserve(size + 1);
          buffer_[size++] = p_[pos++];
        }
        if (pos < limit) break;
        if (pos >= n_) return Fail("unterminated string", pos), Scanned{nullptr, 0, pos};
        if (!Poll(pos)) return {nullptr, 0, pos};
      }
      if (p_[pos] == '"') return {buffer_.data(), size, pos + 1};
      // JSON text carries U+0000..U+001F inside strings only as escapes.
      if (IsControl(p_[pos])) return Fail("control character in string", pos), Scanned{nullptr, 0, pos};
    }
  }

  // Goes on at `pos` inside the string that began at `start`; `copying`
  // tells that `text` holds the bytes before pos. Under storage admission
  // every run goes through Append, so each growth of `text` is asked for.
  [[gnu::noinline]] Scanned ScanString(std::size_t pos, std::string& text, std::size_t start, bool copying) {
    for (;;) {
      // A run up to the next quote, backslash or control character,
      // looking at most up to the next cancellation checkpoint.
      const std::size_t limit = limit_;
      const std::size_t end = FindStringStop(pos, limit).at;
      if (copying && end > pos) {
        if (!Append(text, p_ + pos, end - pos, pos)) return {nullptr, 0, pos};
      }
      pos = end;
      if (pos >= n_) return Fail("unterminated string", pos), Scanned{nullptr, 0, pos};
      if (pos >= limit) {
        if (!Poll(pos)) return {nullptr, 0, pos};
        continue;
      }
      if (p_[pos] == '"') {
        if (copying) return {text.data(), text.size(), pos + 1};
        return {p_ + start, pos - start, pos + 1};
      }
      // JSON text carries U+0000..U+001F inside strings only as escapes.
      if (IsControl(p_[pos])) return Fail("control character in string", pos), Scanned{nullptr, 0, pos};
      if (!copying) {
        text.assign(p_ + start, pos - start);
        copying = true;
      }
      char bytes[4];
      const int count = DecodeEscape(pos, bytes);
      if (count == 0 || !Append(text, bytes, static_cast<std::size_t>(count), pos)) return {nullptr, 0, pos};
    }
  }

  // Decodes the escape at pos (its backslash) into `out`, which has room for
  // four bytes, and moves pos past it. Answers the count of bytes, or 0 on
  // failure.
  int DecodeEscape(std::size_t& pos, char* out) {
    if (pos + 1 >= n_) return Fail("unterminated escape", pos), 0;
    const char e = p_[pos + 1];
    pos += 2;
    switch (e) {
      case '"':
        out[0] = '"';
        return 1;
      case '/':
        out[0] = '/';
        return 1;
      case '\\':
        out[0] = '\\';
        return 1;
      case 'b':
        out[0] = '\b';
        return 1;
      case 'f':
        out[0] = '\f';
        return 1;
      case 'n':
        out[0] = '\n';
        return 1;
      case 'r':
        out[0] = '\r';
        return 1;
      case 't':
        out[0] = '\t';
        return 1;
      case 'u': {
        std::uint32_t unit = 0;
        if (!ReadHex4(pos, unit)) return 0;
        std::uint32_t cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          cp = kReplacement;  // a low surrogate on its own
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
          cp = kReplacement;  // unless a low surrogate follows
          if (n_ - pos >= 2 && p_[pos] == '\\' && p_[pos + 1] == 'u') {
            const std::size_t next = pos;
            pos += 2;
            std::uint32_t low = 0;
            if (!ReadHex4(pos, low)) return 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // Only the lone high surrogate is lost: the escape
              // after it is a character of its own (or the start
              // of a pair) and is read again as such.
              pos = next;
            }
          }
        }
        std::string utf8;  // at most four bytes: no allocation
        zk::detail::AppendUtf8Scalar(utf8, cp);
        std::memcpy(out, utf8.data(), utf8.size());
        return static_cast<int>(utf8.size());
      }
      default:
        return Fail("unknown escape", pos - 1), 0;  // at the escape letter
    }
  }

  [[gnu::always_inline]] Node ParseStringValue(std::size_t& pos) {
    if (admitting_) {
      // Each string starts empty, as its growth is counted.
      std::string fresh;
      return StoreString(ReadString(pos, fresh));
    }
    scratch_.clear();
    return StoreString(ReadString(pos, scratch_));
  }

  Node StoreString(std::string_view bytes) {
    if (bytes.data() == nullptr) return MakeNode(kFailed);
    Node out = MakeNode(Kind::String);
    if (bytes.empty()) {
      out.bits.s = const_cast<std::string*>(&detail::EmptyJsonString());
      return out;
    }
    detail::JsonArena& arena = Arena();
    if (bytes.size() <= kInlineString) {
      // Short text sits inside its std::string: nothing to allocate.
      out.bits.s = ::new (arena.Allocate(sizeof(std::string))) std::string(bytes.data(), bytes.size());
      return out;
    }
    // Long text is kept as bytes; its std::string is made when first asked for.
    char* block = static_cast<char*>(arena.Allocate(sizeof(detail::JsonText) + bytes.size()));
    char* data = block + sizeof(detail::JsonText);
    std::memcpy(data, bytes.data(), bytes.size());
    auto* text = ::new (block) detail::JsonText(data, bytes.size());
    arena.KeepText(text);
    out.store = Store::InArenaText;
    out.bits.t = text;
    return out;
  }

  // The key of `member`, stored once per document; `predicted` (may be
  // null) is the key expected here.
  [[gnu::always_inline]] bool ParseKey(std::size_t& pos, PendingMember& member, const Key* predicted) {
    if (admitting_) {
      std::string fresh;
      return StoreKey(ReadString(pos, fresh), member, predicted);
    }
    scratch_.clear();
    return StoreKey(ReadString(pos, scratch_), member, predicted);
  }

  bool StoreKey(std::string_view bytes, PendingMember& member, const Key* predicted) {
    if (bytes.data() == nullptr) return false;
    // Eight bytes from the key may be read when they lie in the text, or
    // in the unescaped copy (a std::string holds at least 15).
    const bool inText = bytes.data() >= p_ && bytes.data() < p_ + n_;
    const bool readable = !inText || n_ - static_cast<std::size_t>(bytes.data() - p_) >= 8;
    const std::uint64_t prefix = KeyPrefix(bytes.data(), bytes.size(), readable);
    const std::uint64_t suffix = KeyTable::Suffix(bytes);
    member.prefix = prefix;
    if (predicted != nullptr && predicted->Is(bytes, prefix, suffix)) {
      member.key = const_cast<Key*>(predicted);
      return true;
    }
    member.key = keys_.Intern(bytes, prefix, suffix, Arena());
    return true;
  }

  // ---- Numbers ------------------------------------------------------------

  [[gnu::always_inline]] Node ParseNumber(std::size_t& pos) {
    const std::size_t start = pos;
    bool negative = false;
    if (p_[pos] == '-') {
      negative = true;
      ++pos;
    }
    if (pos >= n_ || !IsDigit(p_[pos])) return FailNode("invalid number", pos);
    const std::size_t intStart = pos;
    // The integer part's value, read as it is scanned; exact up to 19 digits.
    std::uint64_t magnitude = 0;
    if (p_[pos] == '0') {
      ++pos;
      if (pos < n_ && IsDigit(p_[pos])) return FailNode("invalid number", pos);
    } else {
      for (;;) {
        const std::size_t limit = limit_;
        while (pos < limit && IsDigit(p_[pos])) {
          magnitude = magnitude * 10 + static_cast<std::uint64_t>(p_[pos] - '0');
          ++pos;
        }
        if (pos < limit || pos >= n_) break;
        if (!Poll(pos)) return MakeNode(kFailed);
      }
    }
    const std::size_t intEnd = pos;
    bool isDouble = false;
    if (pos < n_ && p_[pos] == '.') {
      ++pos;
      if (pos >= n_ || !IsDigit(p_[pos])) return FailNode("invalid number", pos);
      if (!SkipDigits(pos)) return MakeNode(kFailed);
      isDouble = true;
    }
    if (pos < n_ && (p_[pos] == 'e' || p_[pos] == 'E')) {
      ++pos;
      if (pos < n_ && (p_[pos] == '+' || p_[pos] == '-')) ++pos;
      if (pos >= n_ || !IsDigit(p_[pos])) return FailNode("invalid number", pos);
      if (!SkipDigits(pos)) return MakeNode(kFailed);
      isDouble = true;
    }
    if (!isDouble) {
      // Up to 19 digits always fit; 20 digits may; more never do.
      const std::size_t digits = intEnd - intStart;
      bool fits = digits <= 20;
      if (digits > 19) {
        magnitude = 0;
        for (std::size_t k = intStart; fits && k < intEnd; ++k) {
          const auto digit = static_cast<std::uint64_t>(p_[k] - '0');
          if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            fits = false;
          else
            magnitude = magnitude * 10 + digit;
        }
      }
      if (fits) {
        if (!negative) {
          Node out = MakeNode(Kind::Uint);
          out.bits.u = magnitude;
          if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) out.kind = Kind::Int;
          return out;
        }
        if (magnitude <= (std::uint64_t{1} << 63)) {
          // Two's complement of the magnitude; -0 gives 0.
          Node out = MakeNode(Kind::Int);
          out.bits.i = static_cast<std::int64_t>(0 - magnitude);
          return out;
        }
      }
      // Beyond 64 bits: read as a double below.
    }
    const std::size_t len = pos - start;
    if (admitting_) {
      if (len >= static_cast<std::size_t>(-1) / 2) return FailNode("storage request too large", pos);
      if (!Admit(2 * (len + 1), pos)) return MakeNode(kFailed);
    }
    double value = 0;
    // from_chars reads the classic form whatever the process locale is.
    const auto res = std::from_chars(p_ + start, p_ + pos, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range || (res.ec == std::errc() && !std::isfinite(value))) {
      pos = start;
      return FailNode("number out of range", pos);
    }
    if (res.ec != std::errc() || res.ptr != p_ + pos) {
      pos = start;
      return FailNode("invalid number", pos);
    }
    Node out = MakeNode(Kind::Double);
    out.bits.d = value;
    return out;
  }

  const char* p_;
  std::size_t n_;
  std::size_t pos_ = 0;  // hands positions to and from ParseValue
  std::size_t checkpoint_ = 0;
  const Json::CancelTest& cancelled_;
  const Json::Admission& admission_;
  const bool admitting_;
  std::size_t limit_ = 0;  // the smaller of the checkpoint and the end of the text
  bool rejectDuplicates_;
  bool failed_ = false;
  const char* message_ = "invalid JSON";
  std::size_t failPos_ = 0;
  detail::JsonArena* arena_ = nullptr;     // owned by the builder until the result takes it
  std::vector<Node> elements_;             // elements of the open arrays, innermost last
  std::vector<PendingMember> members_;     // members of the open objects, innermost last
  std::vector<std::uint32_t> sortBuffer_;  // half of the largest object sorted so far
  // Orders of object shapes, indexed by bits of a shape's hash; made when the
  // first object out of order closes. Room for many more shapes than a
  // document has keeps two shapes from taking turns in one place.
  static constexpr int kShapeBits = 8;
  static constexpr std::size_t kShapes = std::size_t{1} << kShapeBits;
  std::vector<Shape> shapes_;
  std::string scratch_;       // unescaped bytes of the string being read
  std::vector<char> buffer_;  // the same, when read by Unescape
  KeyTable keys_;
  std::array<Key*, kMaxDepth + 2> firstKeys_{};  // the first key of the last object at each depth
};

bool Json::Parse(std::string_view text, Json* out, std::string* error, const CancelTest& cancelled,
                 const Admission& admission, bool rejectDuplicateKeys) {
  if (out == nullptr) return false;
  if (text.size() > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  JsonBuilder builder(text, cancelled, admission, rejectDuplicateKeys);
  Json result;
  if (!builder.Run(result)) {
    if (error) *error = builder.Message();
    return false;
  }
  *out = std::move(result);
  return true;
}

}  // namespace zk::platform
