#pragma once
// Reading an OpenType or TrueType file held in memory, without a text engine: finding a
// table by tag, the face's family name, the best Unicode character map, and whether that
// map gives a code point a glyph. Used to verify that a shipped font file is the face a
// graphic asks for and that it can draw a text. Every read is bounds-tested: a truncated
// or hostile file gives "not found", an empty name or missing glyphs, never a read past
// its bytes. Big-endian throughout. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mt::project {

// Whether the table was found; then its byte offset and length. Reads the first font
// of a collection ("ttcf"). A matching record that runs past the data ends the search.
bool FindSfntTable(std::span<const std::byte> bytes, std::string_view tag, size_t* offset, size_t* length) noexcept;
// The same in face `face` of a collection (a single font is face 0 and has no other).
bool FindSfntTableOfFace(std::span<const std::byte> bytes, size_t face, std::string_view tag, size_t* offset,
                         size_t* length) noexcept;

// The family name: typographic family (name id 16) before family (id 1), Windows
// (English or language 0) before Macintosh (language 0). Empty when none.
std::wstring ReadFamilyName(std::span<const std::byte> bytes);
// The same for face `face` of a collection.
std::wstring ReadFamilyNameOfFace(std::span<const std::byte> bytes, size_t face);

// The chosen character-map subtable: its format and a copy of its bytes. Format 0 with
// no bytes when the file has none worth using.
struct CharacterMap {
  uint16_t format = 0;
  std::vector<std::byte> bytes;
};
CharacterMap ChooseCharacterMap(std::span<const std::byte> bytes);

// Whether the map gives the code point a glyph other than glyph 0. Formats 0, 4, 6 and 12
// are read; every other format answers false.
bool GlyphPresent(std::span<const std::byte> map, uint16_t format, uint32_t codePoint) noexcept;

}  // namespace mt::project
