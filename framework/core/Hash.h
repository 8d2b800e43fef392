#pragma once
// 64-bit FNV-1a: the one hash of stable keys and fingerprints, those that are stored or
// compared across runs and processes (file fingerprints in project and recovery files,
// names of lock files, seeds of generated looks). Not for security: collisions are easy
// to make on purpose, so a fingerprint only tells that something changed.
//
// The offset basis is a parameter: the standard basis suits new uses, but keys already
// written with another basis keep it, or every stored key would change.
//
// Pure and constexpr: any thread, no allocation, never throws.

#include <cstdint>
#include <string_view>

namespace zk {

inline constexpr uint64_t kFnv1a64OffsetBasis = 0xcbf29ce484222325;
inline constexpr uint64_t kFnv1a64Prime = 0x100000001b3;

// Folds one unit into `hash`: a byte, or a whole character or word where the caller
// hashes wider units.
constexpr uint64_t Fnv1a64Step(uint64_t hash, uint64_t unit) noexcept {
  return (hash ^ unit) * kFnv1a64Prime;
}

// FNV-1a of the bytes.
constexpr uint64_t Fnv1a64(std::string_view bytes, uint64_t basis = kFnv1a64OffsetBasis) noexcept {
  uint64_t hash = basis;
  for (const char c : bytes) hash = Fnv1a64Step(hash, static_cast<unsigned char>(c));
  return hash;
}

// FNV-1a of wide text with each character folded in whole (its value sign-extended to
// 64 bits), not byte by byte: L"\u00e9" and the UTF-8 bytes C3 A9 hash apart.
constexpr uint64_t Fnv1a64(std::wstring_view text, uint64_t basis = kFnv1a64OffsetBasis) noexcept {
  uint64_t hash = basis;
  for (const wchar_t c : text) hash = Fnv1a64Step(hash, static_cast<uint64_t>(static_cast<int64_t>(c)));
  return hash;
}

}  // namespace zk
