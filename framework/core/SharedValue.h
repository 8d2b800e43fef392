#pragma once
// Equality of values held behind shared pointers, for records that share parts
// copy-on-write (a sequence's marker list, a track's clips, a project's media).
//
// Two such parts are equal when they are the same object, or both present and equal as
// values; the shared object is only a fast path, never the meaning. A list of shared
// pointers compares element by element the same way, so a track's clip list is equal to
// another holding equal clips in other storage. A value whose type has no equality of
// its own is equal only to itself (the same object): that errs towards "different",
// never hiding a difference.
//
//   SharedValue<T>   a std::shared_ptr<T> whose == compares the values; a record holding
//                    its copy-on-write parts as SharedValue members can default its ==
//   SameValue(a, b)  the same rule for two plain shared pointers
//
// Everything here is pure and may run on any thread that may read both values.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>

namespace zk {

namespace detail {

// std::shared_ptr<E> or a type derived from it (such as SharedValue<E>).
template <typename T>
concept SharedPointer = requires {
  typename T::element_type;
}
&&std::derived_from<T, std::shared_ptr<typename T::element_type>>;

template <typename T>
concept RangeOfShared = std::ranges::input_range<const T> && SharedPointer<std::ranges::range_value_t<const T>>;

}  // namespace detail

template <typename T>
bool SameValue(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b);

// `a == b` for plain values; element by element through SameValue for ranges of shared
// pointers.
template <typename T>
bool EqualValues(const T& a, const T& b) {
  if constexpr (detail::RangeOfShared<T>) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
      using Element = typename std::remove_cvref_t<decltype(x)>::element_type;
      return SameValue<Element>(x, y);
    });
  } else {
    return a == b;
  }
}

template <typename T>
bool SameValue(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if constexpr (std::equality_comparable<std::remove_cv_t<T>> || detail::RangeOfShared<std::remove_cv_t<T>>) {
    return EqualValues<std::remove_cv_t<T>>(*a, *b);
  } else {
    return false;  // no equality of its own: only the same object is equal
  }
}

// A shared pointer to a copy-on-write part of a record. It is a std::shared_ptr in every
// respect (copying shares, use_count tells whether a write must detach) except ==, which
// compares the values as SameValue does.
template <typename T>
class SharedValue : public std::shared_ptr<T> {
 public:
  using std::shared_ptr<T>::shared_ptr;
  SharedValue() = default;
  // Implicit, so that a member keeps taking std::make_shared results as before.
  SharedValue(std::shared_ptr<T> pointer) noexcept : std::shared_ptr<T>(std::move(pointer)) {}

  friend bool operator==(const SharedValue& a, const SharedValue& b) { return SameValue<T>(a, b); }
  // Presence tests keep reading as they do for a shared pointer.
  friend bool operator==(const SharedValue& a, std::nullptr_t) noexcept { return a.get() == nullptr; }
};

}  // namespace zk
