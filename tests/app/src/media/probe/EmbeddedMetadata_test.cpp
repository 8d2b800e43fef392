#include "media/probe/EmbeddedMetadata.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/dict.h>
}

#include <string>
#include <utility>
#include <vector>

namespace {

using mt::media::MetadataValue;
using mt::media::ReadEmbeddedMetadata;
using mt::media::XmpListValue;

class Tags {
 public:
  Tags(std::initializer_list<std::pair<const char*, std::string>> entries) {
    for (const auto& [key, value] : entries) av_dict_set(&dict_, key, value.c_str(), 0);
  }
  ~Tags() { av_dict_free(&dict_); }
  Tags(const Tags&) = delete;
  Tags& operator=(const Tags&) = delete;
  const AVDictionary* get() const { return dict_; }

 private:
  AVDictionary* dict_ = nullptr;
};

std::string Xmp(const std::string& inner) {
  return "<x:xmpmeta><rdf:RDF><rdf:Description>" + inner + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

TEST(EmbeddedMetadata, TagsAreTriedKeyByKeyContainerFirst) {
  const Tags container({{"title", "Container title"}, {"creator", "Creator tag"}, {"ARTIST", "Artist tag"}});
  const Tags stream({{"title", "Stream title"}, {"comment", "Stream comment"}});
  const auto m = ReadEmbeddedMetadata(container.get(), stream.get());
  EXPECT_EQ(m.title, L"Container title");
  EXPECT_EQ(m.creator, L"Artist tag") << "keys are tried in order, letter case ignored";
  EXPECT_EQ(m.description, L"Stream comment") << "the stream's tags are tried for each key";
  EXPECT_EQ(m.rights, L"");
}

TEST(EmbeddedMetadata, OverlongValuesArePassedOver) {
  const std::string atLimit(mt::media::kMaxMetadataTagBytes, 'a');
  const std::string overLimit(mt::media::kMaxMetadataTagBytes + 1, 'b');
  const Tags container({{"title", overLimit}, {"description", atLimit}});
  const Tags stream({{"title", "short"}});
  static constexpr const char* kTitle[] = {"title"};
  static constexpr const char* kDescription[] = {"description"};
  EXPECT_EQ(MetadataValue(container.get(), stream.get(), kTitle), L"short");
  EXPECT_EQ(MetadataValue(container.get(), nullptr, kDescription).size(), atLimit.size());
  EXPECT_EQ(MetadataValue(nullptr, nullptr, kTitle), L"");
}

TEST(EmbeddedMetadata, XmpItemsFirstOrJoined) {
  const std::string packet =
      Xmp("<dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li></rdf:li><rdf:li>sun &amp; sand</rdf:li></rdf:Bag>"
          "</dc:subject>"
          "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"></rdf:li><rdf:li xml:lang=\"fr\">Le titre</rdf:li>"
          "<rdf:li xml:lang=\"en\">The title</rdf:li></rdf:Alt></dc:title>"
          "<dc:rights><rdf:Alt><rdf:li>&#169; 2026 &lt;Studio&gt; &quot;A&apos;s&quot; & more</rdf:li></rdf:Alt>"
          "</dc:rights>");
  struct Case {
    const char* name;
    bool joinAll;
    std::wstring expected;
  };
  const Case cases[] = {
      {"subject", true, L"sea, sun & sand"},
      {"subject", false, L"sea"},
      {"title", false, L"Le titre"},
      {"rights", false, L"&#169; 2026 <Studio> \"A's\" & more"},
      {"creator", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XmpListValue(packet, c.name, c.joinAll), c.expected);
  }
  EXPECT_EQ(XmpListValue("<dc:title><rdf:li>open</rdf:li>", "title", false), L"") << "no closing element";
  EXPECT_EQ(XmpListValue("<dc:titles><rdf:li>x</rdf:li></dc:title>", "title", false), L"x")
      << "the opening pattern has no closing bracket";
  EXPECT_EQ(XmpListValue("<dc:title></dc:title><rdf:li>after</rdf:li>", "title", false), L"")
      << "items past the element are not taken";
}

TEST(EmbeddedMetadata, XmpFillsOnlyEmptyFields) {
  const std::string packet =
      Xmp("<dc:title><rdf:Alt><rdf:li>XMP title</rdf:li></rdf:Alt></dc:title>"
          "<dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>sun &amp; sand</rdf:li></rdf:Bag></dc:subject>");
  const Tags container({{"title", "Tag title"}, {"xmp", packet}});
  const auto m = ReadEmbeddedMetadata(container.get(), nullptr);
  EXPECT_EQ(m.title, L"Tag title");
  EXPECT_EQ(m.keywords, L"sea, sun & sand");
}

}  // namespace
