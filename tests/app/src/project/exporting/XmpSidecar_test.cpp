#include "project/exporting/XmpSidecar.h"

#include "project/exporting/OutputPaths.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace mt::project {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Vedir Udedez\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Vedir Udedez\">\n";
const std::string kFooter =
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>\n";

// The property lines between the fixed header and footer.
std::string Properties(const ExportMetadata& metadata) {
  const std::string packet = BuildXmpSidecar(metadata);
  EXPECT_EQ(packet.rfind(kHeader, 0), 0u);
  EXPECT_GE(packet.size(), kHeader.size() + kFooter.size());
  EXPECT_EQ(packet.substr(packet.size() - kFooter.size()), kFooter);
  return packet.substr(kHeader.size(), packet.size() - kHeader.size() - kFooter.size());
}

TEST(XmpSidecar, EmptyMetadataGivesTheNineFixedLines) {
  const std::string packet = BuildXmpSidecar(ExportMetadata{});
  EXPECT_EQ(packet, kHeader + kFooter);
  EXPECT_EQ(std::count(packet.begin(), packet.end(), '\n'), 9);
}

TEST(XmpSidecar, PropertiesInTheirOrderAndForm) {
  struct Case {
    const char* name;
    ExportMetadata metadata;
    std::string lines;
  };
  ExportMetadata all;
  all.keywords = L"k";
  all.date = L"yesterday, maybe";
  all.rights = L"R";
  all.description = L"D";
  all.creator = L"Ann, Bob";
  all.title = L"T";
  ExportMetadata escaped;
  escaped.title = L"Fish & Chips \"Live\" <it's>";
  ExportMetadata control;
  control.description = L"a\tb\x01";
  ExportMetadata keywords;
  keywords.keywords = L" a ; b,,c ;";
  ExportMetadata separators;
  separators.keywords = L" ;, ; ";
  ExportMetadata unicode;
  unicode.creator = L"J\u00f6rg \u6771";
  const Case cases[] = {
      {"all six in the fixed order; creator one entry; date unchecked", all,
       "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li></rdf:Alt></dc:title>\n"
       "   <dc:creator><rdf:Seq><rdf:li>Ann, Bob</rdf:li></rdf:Seq></dc:creator>\n"
       "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">D</rdf:li></rdf:Alt></dc:description>\n"
       "   <dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">R</rdf:li></rdf:Alt></dc:rights>\n"
       "   <dc:date><rdf:Seq><rdf:li>yesterday, maybe</rdf:li></rdf:Seq></dc:date>\n"
       "   <dc:subject><rdf:Bag><rdf:li>k</rdf:li></rdf:Bag></dc:subject>\n"},
      {"the five special characters escaped", escaped,
       "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Fish &amp; Chips &quot;Live&quot; "
       "&lt;it&apos;s&gt;</rdf:li></rdf:Alt></dc:title>\n"},
      // XML cannot carry U+0001 at all: a raw one would leave the sidecar unreadable.
      {"tab kept, other control characters replaced", control,
       "   <dc:description><rdf:Alt><rdf:li "
       "xml:lang=\"x-default\">a\tb\xEF\xBF\xBD</rdf:li></rdf:Alt></dc:description>\n"},
      {"keywords split, trimmed, empties skipped", keywords,
       "   <dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>c</rdf:li></rdf:Bag></dc:subject>\n"},
      {"only separators still give the subject line", separators, "   <dc:subject><rdf:Bag></rdf:Bag></dc:subject>\n"},
      {"non-ASCII text as UTF-8", unicode,
       "   <dc:creator><rdf:Seq><rdf:li>J\xC3\xB6rg \xE6\x9D\xB1</rdf:li></rdf:Seq></dc:creator>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Properties(c.metadata), c.lines);
  }
}

TEST(XmpSidecar, WriteInstallsThePacketBesideTheOutput) {
  zk::test::TempDir temp("vu-xmp");
  const fs::path output = temp.path() / "film.mov";
  ExportMetadata metadata;
  metadata.title = L"Film";
  ASSERT_TRUE(WriteXmpSidecar(output, metadata));
  EXPECT_EQ(zk::test::ReadText(temp.path() / "film.xmp"), BuildXmpSidecar(metadata));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

  // A folder in the sidecar's place: nothing installed, nothing left behind.
  const fs::path blocked = temp.path() / "blocked.mov";
  fs::create_directories(MetadataSidecarPath(blocked) / "inside");
  EXPECT_FALSE(WriteXmpSidecar(blocked, metadata));
  EXPECT_TRUE(fs::is_directory(MetadataSidecarPath(blocked) / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace mt::project
