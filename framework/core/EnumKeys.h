#pragma once
// Tables of the keys enum values are stored under (project file, settings, manifests)
// and the lookups both ways, so that writing a value and reading its key back use one
// list of pairs instead of a switch and an if-chain that may drift apart.
//
//   constexpr zk::EnumKey<FramingFit> kFitKeys[] = {
//       {FramingFit::Fit, "fit"}, {FramingFit::Fill, "fill"}, {FramingFit::Stretch, "stretch"}};
//   zk::KeyOf(kFitKeys, fit, "fit");          // the key to write
//   zk::FromKey(kFitKeys, text, &fit);         // false for a key not in the table
//
// A value may have more than one row: the first is the key written, the later ones are
// spellings a reader also accepts (older keys, aliases). Keys are static, null-terminated
// text; `Char` is wchar_t for tables of wide keys. What an unknown value writes, or an
// unknown key reads as, is the caller's choice, passed in explicitly.
//
// Pure and constexpr: any thread, no allocation, never throw.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace zk {

// One row: a value and a key it is stored under.
template <class E, class Char = char>
struct EnumKey {
  E value;
  const Char* key;
};

// The key of the first row holding `value`; `fallback` when no row holds it.
template <class E, class Char, std::size_t N>
constexpr const Char* KeyOf(const EnumKey<E, Char> (&table)[N], std::type_identity_t<E> value,
                            std::type_identity_t<const Char*> fallback) noexcept {
  for (const EnumKey<E, Char>& row : table) {
    if (row.value == value) return row.key;
  }
  return fallback;
}

// The value stored under `key`: true with *out set, or false with *out untouched when no
// row matches. `same(key, rowKey)` decides a match: exact and case-sensitive unless a
// table accepts other spellings.
template <class E, class Char, std::size_t N, class Same>
constexpr bool FromKey(const EnumKey<E, Char> (&table)[N], std::type_identity_t<std::basic_string_view<Char>> key,
                       E* out, Same same) noexcept {
  for (const EnumKey<E, Char>& row : table) {
    if (same(key, std::basic_string_view<Char>(row.key))) {
      *out = row.value;
      return true;
    }
  }
  return false;
}

template <class E, class Char, std::size_t N>
constexpr bool FromKey(const EnumKey<E, Char> (&table)[N], std::type_identity_t<std::basic_string_view<Char>> key,
                       E* out) noexcept {
  return FromKey(table, key, out,
                 [](std::basic_string_view<Char> a, std::basic_string_view<Char> b) { return a == b; });
}

// The value stored under exactly `key`, or `fallback` when no row matches.
template <class E, class Char, std::size_t N>
constexpr E FromKeyOr(const EnumKey<E, Char> (&table)[N], std::type_identity_t<std::basic_string_view<Char>> key,
                      std::type_identity_t<E> fallback) noexcept {
  E value = fallback;
  FromKey(table, key, &value);
  return value;
}

}  // namespace zk
