#pragma once
// Test helper: font files built byte by byte, so that font readers are tested on small,
// exact fixtures instead of real fonts. BuildSfnt lays out a table directory (optionally
// inside a one-font collection); the table builders write name and cmap tables and the
// small fixed tables a text engine needs to open a TrueType face. MinimalFont puts them
// together: a face of one family whose glyph 1 serves every mapped character.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace support {

using Bytes = std::vector<std::byte>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(std::byte(v >> 8));
  b.push_back(std::byte(v));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v);
}
inline void PutTag(Bytes& b, const std::string& tag) {
  for (const char c : tag) b.push_back(std::byte(c));
}

struct SfntTable {
  std::string tag;
  Bytes data;
};

// Tables in the order given; each padded to four bytes. `collection` wraps the font in a
// "ttcf" header naming it as the first of one.
inline Bytes BuildSfnt(const std::vector<SfntTable>& tables, bool collection = false) {
  const size_t head = collection ? 16 : 0;
  Bytes out;
  if (collection) {
    PutTag(out, "ttcf");
    Put32(out, 0x00010000);
    Put32(out, 1);
    Put32(out, 16);
  }
  Put32(out, 0x00010000);
  Put16(out, static_cast<uint32_t>(tables.size()));
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  size_t at = head + 12 + 16 * tables.size();
  for (const SfntTable& table : tables) {
    PutTag(out, table.tag);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(at));
    Put32(out, static_cast<uint32_t>(table.data.size()));
    at += (table.data.size() + 3) / 4 * 4;
  }
  for (const SfntTable& table : tables) {
    out.insert(out.end(), table.data.begin(), table.data.end());
    while (out.size() % 4 != 0) out.push_back(std::byte{0});
  }
  return out;
}

// A collection ("ttcf") of several faces, each with its own table directory; table
// offsets count from the start of the collection, as the format wants.
inline Bytes BuildCollection(const std::vector<std::vector<SfntTable>>& faces) {
  Bytes out;
  PutTag(out, "ttcf");
  Put32(out, 0x00010000);
  Put32(out, static_cast<uint32_t>(faces.size()));
  size_t at = 12 + 4 * faces.size();
  std::vector<Bytes> bodies;
  for (const auto& tables : faces) {
    Put32(out, static_cast<uint32_t>(at));
    Bytes body = BuildSfnt(tables);
    // Shift this face's table offsets by where its directory starts.
    for (size_t i = 0; i < tables.size(); ++i) {
      const size_t record = 12 + 16 * i + 8;
      uint32_t offset = 0;
      for (size_t k = 0; k < 4; ++k) offset = (offset << 8) | std::to_integer<uint32_t>(body[record + k]);
      offset += static_cast<uint32_t>(at);
      for (size_t k = 0; k < 4; ++k) body[record + k] = std::byte(offset >> (24 - 8 * k));
    }
    at += body.size();
    bodies.push_back(std::move(body));
  }
  for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct NameRecord {
  uint32_t platform;  // 3 Windows (text as UTF-16), 1 Macintosh (one byte a character)
  uint32_t language;
  uint32_t nameId;
  std::wstring text;
};

inline Bytes NameTable(const std::vector<NameRecord>& records) {
  Bytes strings;
  Bytes out;
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(records.size()));
  Put16(out, static_cast<uint32_t>(6 + 12 * records.size()));
  for (const NameRecord& r : records) {
    const size_t start = strings.size();
    for (const wchar_t c : r.text) {
      if (r.platform == 3) {
        Put16(strings, static_cast<uint32_t>(c));
      } else {
        strings.push_back(std::byte(c));
      }
    }
    Put16(out, r.platform);
    Put16(out, r.platform == 3 ? 1 : 0);
    Put16(out, r.language);
    Put16(out, r.nameId);
    Put16(out, static_cast<uint32_t>(strings.size() - start));
    Put16(out, static_cast<uint32_t>(start));
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

struct CmapEncoding {
  uint32_t platform;
  uint32_t encoding;
  Bytes subtable;
};

inline Bytes CmapTable(const std::vector<CmapEncoding>& encodings) {
  Bytes out;
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(encodings.size()));
  size_t at = 4 + 8 * encodings.size();
  for (const CmapEncoding& e : encodings) {
    Put16(out, e.platform);
    Put16(out, e.encoding);
    Put32(out, static_cast<uint32_t>(at));
    at += e.subtable.size();
  }
  for (const CmapEncoding& e : encodings) out.insert(out.end(), e.subtable.begin(), e.subtable.end());
  return out;
}

// Format 4 mapping every range to glyph 1 (through the delta), with the closing 0xFFFF
// segment.
inline Bytes CmapFormat4(std::vector<std::pair<uint32_t, uint32_t>> ranges) {
  ranges.push_back({0xFFFF, 0xFFFF});
  const uint32_t s = static_cast<uint32_t>(ranges.size());
  Bytes out;
  Put16(out, 4);
  Put16(out, 16 + 8 * s);
  Put16(out, 0);
  Put16(out, 2 * s);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  for (const auto& r : ranges) Put16(out, r.second);
  Put16(out, 0);
  for (const auto& r : ranges) Put16(out, r.first);
  for (const auto& r : ranges) Put16(out, r.first == 0xFFFF ? 1 : (1 - r.first) & 0xFFFF);
  for (size_t i = 0; i < ranges.size(); ++i) Put16(out, 0);
  return out;
}

// Format 12 mapping every range to glyphs from `firstGlyph` on.
inline Bytes CmapFormat12(const std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t firstGlyph = 1) {
  Bytes out;
  Put16(out, 12);
  Put16(out, 0);
  Put32(out, static_cast<uint32_t>(16 + 12 * ranges.size()));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(ranges.size()));
  for (const auto& r : ranges) {
    Put32(out, r.first);
    Put32(out, r.second);
    Put32(out, firstGlyph);
  }
  return out;
}

// A subtable of another format with a plausible header only.
inline Bytes CmapOfFormat(uint32_t format) {
  Bytes out;
  Put16(out, format);
  Put16(out, 24);
  for (int i = 0; i < 10; ++i) Put16(out, 0xFFFF);
  return out;
}

// The fixed tables of a TrueType face with two empty glyphs.
inline std::vector<SfntTable> FaceTables() {
  Bytes head;
  Put32(head, 0x00010000);
  Put32(head, 0x00010000);
  Put32(head, 0);
  Put32(head, 0x5F0F3CF5);
  Put16(head, 0);
  Put16(head, 1000);  // units per em
  for (int i = 0; i < 4; ++i) Put32(head, 0);
  Put16(head, 0);
  Put16(head, 0);
  Put16(head, 1000);
  Put16(head, 1000);
  Put16(head, 0);
  Put16(head, 8);
  Put16(head, 2);
  Put16(head, 0);  // short loca offsets
  Put16(head, 0);
  Bytes hhea;
  Put32(hhea, 0x00010000);
  Put16(hhea, 800);
  Put16(hhea, 0xFF38);
  Put16(hhea, 0);
  Put16(hhea, 1000);
  for (int i = 0; i < 11; ++i) Put16(hhea, 0);
  Put16(hhea, 2);  // metrics
  Bytes maxp;
  Put32(maxp, 0x00010000);
  Put16(maxp, 2);
  for (int i = 0; i < 13; ++i) Put16(maxp, 0);
  Bytes hmtx;
  for (int i = 0; i < 2; ++i) {
    Put16(hmtx, 500);
    Put16(hmtx, 0);
  }
  Bytes loca;
  for (int i = 0; i < 3; ++i) Put16(loca, 0);
  Bytes post;
  Put32(post, 0x00030000);
  for (int i = 0; i < 7; ++i) Put32(post, 0);
  return {{"head", head}, {"hhea", hhea},    {"maxp", maxp}, {"hmtx", hmtx},
          {"loca", loca}, {"glyf", Bytes{}}, {"post", post}};
}

// A face named `family` (Windows and Macintosh family records) mapping the ranges.
inline Bytes MinimalFont(const std::wstring& family, const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  std::vector<SfntTable> tables = FaceTables();
  tables.push_back({"cmap", CmapTable({{3, 1, CmapFormat4(ranges)}})});
  tables.push_back({"name", NameTable({{1, 0, 1, family}, {3, 0x409, 1, family}, {3, 0x409, 2, L"Regular"}})});
  std::sort(tables.begin(), tables.end(), [](const SfntTable& a, const SfntTable& b) { return a.tag < b.tag; });
  return BuildSfnt(tables);
}

}  // namespace support
