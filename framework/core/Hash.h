#pragma once
// The hashes of stable keys and fingerprints, those that are stored or compared across
// runs and processes. Not for security: collisions are easy to make on purpose, so a
// fingerprint only tells that something changed.
//
// - FNV-1a (64-bit, and 32-bit for keys in 32-bit fields): short keys (names of lock files, seeds of generated looks, path
//   keys). One byte per step, so slow over large contents. The offset basis is a
//   parameter: the standard basis suits new uses, but keys already written with
//   another basis keep it, or every stored key would change.
// - XXH64 (xxHash, 64-bit): fingerprints of whole files, such as a project file of tens
//   of megabytes. Four lanes of eight bytes per step; the published algorithm, so its
//   values are the same on every machine (bytes are read little-endian).
//
// Pure and constexpr: any thread, no allocation, never throws.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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

// 32-bit FNV-1a of the bytes (the published 32-bit basis and prime), for keys
// that travel in 32-bit fields.
inline constexpr uint32_t kFnv1a32OffsetBasis = 0x811c9dc5;
inline constexpr uint32_t kFnv1a32Prime = 0x01000193;

constexpr uint32_t Fnv1a32(std::string_view bytes) noexcept {
  uint32_t hash = kFnv1a32OffsetBasis;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kFnv1a32Prime;
  return hash;
}

// FNV-1a of wide text with each character folded in whole (its value sign-extended to
// 64 bits), not byte by byte: L"\u00e9" and the UTF-8 bytes C3 A9 hash apart.
constexpr uint64_t Fnv1a64(std::wstring_view text, uint64_t basis = kFnv1a64OffsetBasis) noexcept {
  uint64_t hash = basis;
  for (const wchar_t c : text) hash = Fnv1a64Step(hash, static_cast<uint64_t>(static_cast<int64_t>(c)));
  return hash;
}

// Folds `value` into `hash` in place, order-sensitive:
//   hash ^= value + 0x9e3779b97f4a7c15 + (hash << 6) + (hash >> 2)
// The content keys of cached pictures are built by folding their fields one by one in a
// fixed order; a field added or moved changes every key.
constexpr void HashCombine(uint64_t& hash, uint64_t value) noexcept {
  hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

// ---- XXH64 ----------------------------------------------------------------------------

namespace detail {

inline constexpr uint64_t kXxPrime1 = 0x9E3779B185EBCA87;
inline constexpr uint64_t kXxPrime2 = 0xC2B2AE3D27D4EB4F;
inline constexpr uint64_t kXxPrime3 = 0x165667B19E3779F9;
inline constexpr uint64_t kXxPrime4 = 0x85EBCA77C2B2AE63;
inline constexpr uint64_t kXxPrime5 = 0x27D4EB2F165667C5;

// `count` (1, 4 or 8) bytes from `at` as a little-endian number: one load on a
// little-endian machine, byte by byte elsewhere and in constant expressions.
constexpr uint64_t ReadLittleEndian(std::string_view bytes, size_t at, int count) noexcept {
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    if (count == 8) {
      uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, 8);
      return word;
    }
    if (count == 4) {
      uint32_t word = 0;
      std::memcpy(&word, bytes.data() + at, 4);
      return word;
    }
  }
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    value |= uint64_t{static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)])} << (8 * i);
  }
  return value;
}

constexpr uint64_t XxRound(uint64_t lane, uint64_t input) noexcept {
  return std::rotl(lane + input * kXxPrime2, 31) * kXxPrime1;
}

constexpr uint64_t XxMerge(uint64_t hash, uint64_t lane) noexcept {
  return (hash ^ XxRound(0, lane)) * kXxPrime1 + kXxPrime4;
}

}  // namespace detail

// XXH64 of the bytes with the given seed.
constexpr uint64_t XxHash64(std::string_view bytes, uint64_t seed = 0) noexcept {
  using namespace detail;
  const size_t size = bytes.size();
  size_t at = 0;
  uint64_t hash = 0;
  if (size >= 32) {
    uint64_t lanes[4] = {seed + kXxPrime1 + kXxPrime2, seed + kXxPrime2, seed, seed - kXxPrime1};
    for (; size - at >= 32; at += 32) {
      for (int lane = 0; lane < 4; ++lane) {
        lanes[lane] = XxRound(lanes[lane], ReadLittleEndian(bytes, at + 8 * static_cast<size_t>(lane), 8));
      }
    }
    hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
    for (const uint64_t lane : lanes) hash = XxMerge(hash, lane);
  } else {
    hash = seed + kXxPrime5;
  }
  hash += static_cast<uint64_t>(size);
  for (; size - at >= 8; at += 8) {
    hash = std::rotl(hash ^ XxRound(0, ReadLittleEndian(bytes, at, 8)), 27) * kXxPrime1 + kXxPrime4;
  }
  if (size - at >= 4) {
    hash = std::rotl(hash ^ ReadLittleEndian(bytes, at, 4) * kXxPrime1, 23) * kXxPrime2 + kXxPrime3;
    at += 4;
  }
  for (; at < size; ++at) hash = std::rotl(hash ^ ReadLittleEndian(bytes, at, 1) * kXxPrime5, 11) * kXxPrime1;
  hash ^= hash >> 33;
  hash *= kXxPrime2;
  hash ^= hash >> 29;
  hash *= kXxPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace zk
