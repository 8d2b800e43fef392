#include "media/vector/OpenTypeFontProbe.h"

#include "support/FileText.h"
#include "support/SfntBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mt::media::OpenTypeFontProbe;
using mt::media::ProbeOpenTypeFont;
using mt::media::ProbeOpenTypeFontBytes;

std::vector<support::SfntTable> FaceNamed(const std::wstring& family) {
  std::vector<support::SfntTable> tables = support::FaceTables();
  tables.push_back({"name", support::NameTable({{3, 0x409, 1, family}})});
  return tables;
}

OpenTypeFontProbe ProbeOf(const support::Bytes& bytes) {
  return ProbeOpenTypeFontBytes(bytes);
}

TEST(OpenTypeFontProbe, SingleFontGivesItsFamily) {
  const OpenTypeFontProbe probe = ProbeOf(support::MinimalFont(L"Quill Sans", {{0x41, 0x5A}}));
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.familyNames, std::vector<std::wstring>{L"Quill Sans"});
}

TEST(OpenTypeFontProbe, CollectionGivesEveryFaceFamilyOnceInOrder) {
  const support::Bytes bytes =
      support::BuildCollection({FaceNamed(L"Alder"), FaceNamed(L"Birch"), FaceNamed(L"Alder"), FaceNamed(L"Cedar")});
  const OpenTypeFontProbe probe = ProbeOf(bytes);
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.familyNames, (std::vector<std::wstring>{L"Alder", L"Birch", L"Cedar"}));
}

TEST(OpenTypeFontProbe, RefusalsNameWhatIsWrong) {
  support::Bytes manyFaces;
  support::PutTag(manyFaces, "ttcf");
  support::Put32(manyFaces, 0x00010000);
  support::Put32(manyFaces, mt::media::kMaxFontCollectionFaces + 1);
  support::Bytes shortOffsets;
  support::PutTag(shortOffsets, "ttcf");
  support::Put32(shortOffsets, 0x00010000);
  support::Put32(shortOffsets, 3);
  support::Put32(shortOffsets, 24);  // one offset of three
  support::Bytes shortHeader;
  support::PutTag(shortHeader, "ttcf");
  support::Put32(shortHeader, 0x00010000);
  support::Bytes text;
  for (const char c : std::string("hello, world")) text.push_back(std::byte(c));
  const struct {
    const char* what;
    support::Bytes bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "The font file is empty."},
      {"text", text, "The file is not a font Vedir Udedez can read."},
      {"too many faces", manyFaces, "The font collection names more faces than Vedir Udedez will read."},
      {"offsets cut", shortOffsets, "The font collection header is truncated."},
      {"header cut", shortHeader, "The font collection header is truncated."},
      {"no name table", support::BuildSfnt(support::FaceTables()),
       "The file is not a TrueType or OpenType font Vedir Udedez can read."},
  };
  for (const auto& c : cases) {
    const OpenTypeFontProbe probe = ProbeOf(c.bytes);
    EXPECT_EQ(probe.error, c.error) << c.what;
    EXPECT_TRUE(probe.familyNames.empty()) << c.what;
  }
}

TEST(OpenTypeFontProbe, FileFormReadsAndRefusesMissingFiles) {
  zk::test::TempDir dir("font-probe");
  const support::Bytes font = support::MinimalFont(L"Quill Sans", {{0x41, 0x5A}});
  zk::test::WriteText(dir / "q.ttf", std::string(reinterpret_cast<const char*>(font.data()), font.size()));
  EXPECT_EQ(ProbeOpenTypeFont(dir / "q.ttf").familyNames, std::vector<std::wstring>{L"Quill Sans"});
  EXPECT_EQ(ProbeOpenTypeFont(dir / "missing.ttf").error, "The font file could not be opened.");
  EXPECT_EQ(ProbeOpenTypeFont(dir.path()).error, "The font file could not be opened.");
}

}  // namespace
