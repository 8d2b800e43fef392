#include "project/graphics/assets/FontFileTables.h"

namespace mt::project {

namespace {

uint32_t U16(std::span<const std::byte> b, size_t at) noexcept {
  if (at > b.size() || b.size() - at < 2) return 0;
  return (std::to_integer<uint32_t>(b[at]) << 8) | std::to_integer<uint32_t>(b[at + 1]);
}

uint32_t U32(std::span<const std::byte> b, size_t at) noexcept {
  if (at > b.size() || b.size() - at < 4) return 0;
  return (std::to_integer<uint32_t>(b[at]) << 24) | (std::to_integer<uint32_t>(b[at + 1]) << 16) |
         (std::to_integer<uint32_t>(b[at + 2]) << 8) | std::to_integer<uint32_t>(b[at + 3]);
}

bool Fits(std::span<const std::byte> b, size_t at, size_t count) noexcept {
  return at <= b.size() && b.size() - at >= count;
}

}  // namespace

bool FindSfntTable(std::span<const std::byte> bytes, std::string_view tag, size_t* offset, size_t* length) noexcept {
  return FindSfntTableOfFace(bytes, 0, tag, offset, length);
}

bool FindSfntTableOfFace(std::span<const std::byte> bytes, size_t face, std::string_view tag, size_t* offset,
                         size_t* length) noexcept {
  if (bytes.size() < 12 || tag.size() != 4) return false;
  size_t directory = 0;
  if (std::to_integer<char>(bytes[0]) == 't' && std::to_integer<char>(bytes[1]) == 't' &&
      std::to_integer<char>(bytes[2]) == 'c' && std::to_integer<char>(bytes[3]) == 'f') {
    if (face >= U32(bytes, 8) || face > (bytes.size() - 12) / 4 || !Fits(bytes, 12 + 4 * face, 4)) return false;
    directory = U32(bytes, 12 + 4 * face);
    if (!Fits(bytes, directory, 12)) return false;
  } else if (face != 0) {
    return false;
  }
  const uint32_t count = U16(bytes, directory + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = directory + 12 + 16 * static_cast<size_t>(i);
    if (!Fits(bytes, record, 16)) break;
    bool match = true;
    for (size_t k = 0; k < 4; ++k) match = match && std::to_integer<char>(bytes[record + k]) == tag[k];
    if (!match) continue;
    const size_t at = U32(bytes, record + 8);
    const size_t size = U32(bytes, record + 12);
    if (at > bytes.size() || size > bytes.size() - at) return false;
    *offset = at;
    *length = size;
    return true;
  }
  return false;
}

std::wstring ReadFamilyName(std::span<const std::byte> bytes) {
  return ReadFamilyNameOfFace(bytes, 0);
}

std::wstring ReadFamilyNameOfFace(std::span<const std::byte> bytes, size_t face) {
  size_t table = 0;
  size_t length = 0;
  if (!FindSfntTableOfFace(bytes, face, "name", &table, &length) || length < 6) return {};
  const uint32_t count = U16(bytes, table + 2);
  const size_t storage = table + U16(bytes, table + 4);
  // Windows 16, Macintosh 16, Windows 1, Macintosh 1, in order of preference.
  std::wstring found[4];
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = table + 6 + 12 * static_cast<size_t>(i);
    if (!Fits(bytes, record, 12)) break;
    const uint32_t platform = U16(bytes, record);
    const uint32_t language = U16(bytes, record + 4);
    const uint32_t nameId = U16(bytes, record + 6);
    const size_t size = U16(bytes, record + 8);
    const size_t at = storage + U16(bytes, record + 10);
    if (nameId != 16 && nameId != 1) continue;
    if (!Fits(bytes, at, size)) continue;
    int slot = -1;
    std::wstring text;
    if (platform == 3 && (language == 0x409 || language == 0)) {
      slot = nameId == 16 ? 0 : 2;
      for (size_t k = 0; k + 1 < size; k += 2) text.push_back(static_cast<wchar_t>(U16(bytes, at + k)));
    } else if (platform == 1 && language == 0) {
      slot = nameId == 16 ? 1 : 3;
      for (size_t k = 0; k < size; ++k) text.push_back(static_cast<wchar_t>(std::to_integer<uint8_t>(bytes[at + k])));
    }
    if (slot >= 0 && found[slot].empty() && !text.empty()) found[slot] = std::move(text);
  }
  for (std::wstring& name : found) {
    if (!name.empty()) return std::move(name);
  }
  return {};
}

CharacterMap ChooseCharacterMap(std::span<const std::byte> bytes) {
  size_t table = 0;
  size_t length = 0;
  if (!FindSfntTable(bytes, "cmap", &table, &length) || length < 4) return {};
  const uint32_t count = U16(bytes, table + 2);
  int bestScore = 0;
  size_t best = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = table + 4 + 8 * static_cast<size_t>(i);
    if (!Fits(bytes, record, 8)) break;
    const size_t subtable = table + U32(bytes, record + 4);
    if (!Fits(bytes, subtable, 4)) continue;
    const uint32_t platform = U16(bytes, record);
    const uint32_t encoding = U16(bytes, record + 2);
    int score = 0;
    if (platform == 3 && encoding == 10) {
      score = 5;
    } else if (platform == 0 && encoding >= 4 && encoding != 5) {
      score = 4;
    } else if (platform == 3 && encoding == 1) {
      score = 3;
    } else if (platform == 0 && encoding < 4) {
      score = 2;
    } else if (platform == 1 && encoding == 0) {
      score = 1;
    }
    if (score > bestScore) {
      bestScore = score;
      best = subtable;
    }
  }
  if (bestScore == 0) return {};
  CharacterMap map;
  map.format = static_cast<uint16_t>(U16(bytes, best));
  const bool wide = map.format == 8 || map.format == 10 || map.format == 12;
  size_t size = wide ? U32(bytes, best + 4) : U16(bytes, best + 2);
  if (size < 4 || !Fits(bytes, best, size)) size = bytes.size() - best;
  map.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(best),
                   bytes.begin() + static_cast<std::ptrdiff_t>(best + size));
  return map;
}

bool GlyphPresent(std::span<const std::byte> map, uint16_t format, uint32_t c) noexcept {
  switch (format) {
    case 0:
      if (map.size() < 262 || c > 255) return false;
      return std::to_integer<uint8_t>(map[6 + c]) != 0;
    case 4: {
      if (map.size() < 16 || c > 0xFFFF) return false;
      const size_t s = U16(map, 6) / 2;
      if (s < 1) return false;
      size_t i = 0;
      while (i < s && U16(map, 14 + 2 * i) < c) ++i;
      if (i == s) return false;
      const uint32_t start = U16(map, 16 + 2 * s + 2 * i);
      if (start > c) return false;
      const size_t rangeAt = 16 + 6 * s + 2 * i;
      const uint32_t rangeOffset = U16(map, rangeAt);
      if (rangeOffset != 0) {
        const size_t glyphAt = rangeAt + rangeOffset + 2 * static_cast<size_t>(c - start);
        return Fits(map, glyphAt, 2) && U16(map, glyphAt) != 0;
      }
      const uint32_t delta = U16(map, 16 + 4 * s + 2 * i);
      return ((c + delta) & 0xFFFF) != 0;
    }
    case 6: {
      if (map.size() < 10) return false;
      const uint32_t first = U16(map, 6);
      const uint32_t entries = U16(map, 8);
      if (c < first || c >= first + entries) return false;
      const size_t glyphAt = 10 + 2 * static_cast<size_t>(c - first);
      return Fits(map, glyphAt, 2) && U16(map, glyphAt) != 0;
    }
    case 12: {
      if (map.size() < 16) return false;
      const uint32_t groups = U32(map, 12);
      size_t low = 0;
      size_t high = groups;
      while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const size_t at = 16 + 12 * mid;
        if (!Fits(map, at, 12)) return false;
        const uint32_t start = U32(map, at);
        const uint32_t end = U32(map, at + 4);
        if (start > c) {
          high = mid;
        } else if (end < c) {
          low = mid + 1;
        } else {
          return U32(map, at + 8) + (c - start) != 0;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace mt::project
