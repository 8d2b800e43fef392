#include "project/graphics/assets/FontFileTables.h"

#include <gtest/gtest.h>

#include "support/SfntBuilder.h"

namespace mt::project {
namespace {

using support::Bytes;

TEST(FontFileTables, FindsTablesInFontsAndCollections) {
  const Bytes font = support::BuildSfnt({{"cmap", Bytes(8)}, {"name", Bytes(6)}});
  size_t offset = 0;
  size_t length = 0;
  ASSERT_TRUE(FindSfntTable(font, "name", &offset, &length));
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(offset, 12u + 32u + 8u);
  EXPECT_FALSE(FindSfntTable(font, "glyf", &offset, &length));
  EXPECT_FALSE(FindSfntTable(Bytes(11), "name", &offset, &length));

  const Bytes collection = support::BuildSfnt({{"name", Bytes(6)}}, true);
  ASSERT_TRUE(FindSfntTable(collection, "name", &offset, &length));
  EXPECT_EQ(offset, 16u + 12u + 16u);

  // A matching record running past the file ends the search; a later record is not read.
  Bytes broken = support::BuildSfnt({{"name", Bytes(6)}, {"name", Bytes(6)}});
  broken[12 + 15] = std::byte{0x7F};  // first record's length
  EXPECT_FALSE(FindSfntTable(broken, "name", &offset, &length));
  Bytes truncated = font;
  truncated.resize(20);  // the directory claims two records
  EXPECT_FALSE(FindSfntTable(truncated, "cmap", &offset, &length));
}

std::wstring FamilyOf(const std::vector<support::NameRecord>& records) {
  return ReadFamilyName(support::BuildSfnt({{"name", support::NameTable(records)}}));
}

TEST(FontFileTables, FamilyNamePreferences) {
  struct Case {
    const char* name;
    std::vector<support::NameRecord> records;
    std::wstring family;
  };
  const Case cases[] = {
      {"typographic family beats family", {{3, 0x409, 1, L"Oswald Light"}, {3, 0x409, 16, L"Oswald"}}, L"Oswald"},
      {"Macintosh 16 beats Windows 1", {{3, 0x409, 1, L"Legacy"}, {1, 0, 16, L"Typo"}}, L"Typo"},
      {"Windows beats Macintosh at one id", {{1, 0, 1, L"Mac"}, {3, 0, 1, L"Win"}}, L"Win"},
      {"French records are ignored", {{3, 0x40C, 1, L"Francais"}, {1, 0, 1, L"Mac"}}, L"Mac"},
      {"other ids are ignored", {{3, 0x409, 4, L"Full Name"}}, L""},
      {"the first record of a kind wins", {{3, 0x409, 1, L"First"}, {3, 0x409, 1, L"Second"}}, L"First"},
  };
  for (const Case& c : cases) EXPECT_EQ(FamilyOf(c.records), c.family) << c.name;
  EXPECT_EQ(ReadFamilyName(support::BuildSfnt({{"head", Bytes(54)}})), L"");

  Bytes cut = support::BuildSfnt({{"name", support::NameTable({{3, 0x409, 1, L"Inter"}})}});
  cut.resize(cut.size() - 4);  // the string runs past the file: skipped, nothing read beyond
  EXPECT_EQ(ReadFamilyName(cut), L"");
}

TEST(FontFileTables, CharacterMapChoiceAndLookup) {
  const Bytes latin = support::CmapFormat4({{'A', 'Z'}, {0xE9, 0xE9}});
  const Bytes symbols = support::CmapFormat12({{0x1F600, 0x1F64F}});
  const auto chosen = [](std::vector<support::CmapEncoding> encodings) {
    return ChooseCharacterMap(support::BuildSfnt({{"cmap", support::CmapTable(encodings)}}));
  };
  EXPECT_EQ(chosen({{0, 3, support::CmapOfFormat(6)}, {0, 5, support::CmapOfFormat(14)}, {3, 1, latin}}).bytes, latin);
  EXPECT_EQ(chosen({{3, 1, latin}, {3, 10, symbols}}).format, 12);
  EXPECT_EQ(chosen({{0, 5, support::CmapOfFormat(14)}}).format, 0);
  EXPECT_TRUE(chosen({}).bytes.empty());

  const CharacterMap map = chosen({{3, 1, latin}});
  EXPECT_TRUE(GlyphPresent(map.bytes, map.format, 'Q'));
  EXPECT_TRUE(GlyphPresent(map.bytes, map.format, 0xE9));
  EXPECT_FALSE(GlyphPresent(map.bytes, map.format, 'a'));
  EXPECT_FALSE(GlyphPresent(map.bytes, map.format, 0x1F600));  // beyond a format 4 map
  EXPECT_TRUE(GlyphPresent(symbols, 12, 0x1F600));
  EXPECT_TRUE(GlyphPresent(symbols, 12, 0x1F64F));
  EXPECT_FALSE(GlyphPresent(symbols, 12, 0x1F650));
  EXPECT_FALSE(GlyphPresent(support::CmapFormat12({{0x41, 0x41}}, 0), 12, 0x41));  // glyph 0 is no glyph
  for (const uint16_t format : {2, 8, 10, 13, 14}) {
    EXPECT_FALSE(GlyphPresent(support::CmapOfFormat(format), format, 'A')) << format;
  }
  Bytes cut = symbols;
  cut.resize(20);  // the group runs past the bytes
  EXPECT_FALSE(GlyphPresent(cut, 12, 0x1F600));

  Bytes format0(262);
  format0[1] = std::byte{0};
  format0[6 + 'x'] = std::byte{7};
  EXPECT_TRUE(GlyphPresent(format0, 0, 'x'));
  EXPECT_FALSE(GlyphPresent(format0, 0, 'y'));
  EXPECT_FALSE(GlyphPresent(format0, 0, 0x100));
  EXPECT_FALSE(GlyphPresent(Bytes(261), 0, 'x'));

  Bytes format6;
  support::Put16(format6, 6);
  support::Put16(format6, 14);
  support::Put16(format6, 0);
  support::Put16(format6, 'a');
  support::Put16(format6, 2);
  support::Put16(format6, 5);
  support::Put16(format6, 0);
  EXPECT_TRUE(GlyphPresent(format6, 6, 'a'));
  EXPECT_FALSE(GlyphPresent(format6, 6, 'b'));
  EXPECT_FALSE(GlyphPresent(format6, 6, 'c'));
}

TEST(FontFileTables, TheMinimalFontReadsBack) {
  const Bytes font = support::MinimalFont(L"Oswald", {{' ', '~'}});
  EXPECT_EQ(ReadFamilyName(font), L"Oswald");
  const CharacterMap map = ChooseCharacterMap(font);
  EXPECT_EQ(map.format, 4);
  EXPECT_TRUE(GlyphPresent(map.bytes, map.format, 'k'));
  EXPECT_FALSE(GlyphPresent(map.bytes, map.format, 0xE9));
}

}  // namespace
}  // namespace mt::project
