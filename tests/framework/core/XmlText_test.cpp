#include "framework/core/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlTextTest, EscapesSpecialsAndReplacesWhatXmlCannotCarry) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "abc", "abc"},
      {"the five specials", "\"&'<>", "&quot;&amp;&apos;&lt;&gt;"},
      {"an entity is escaped again", "&amp;", "&amp;amp;"},
      {"tab, line feed, carriage return kept", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"NUL and other control bytes replaced", std::string("a\0b\x1F", 4),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"DEL and UTF-8 sequences unchanged", "\x7F\xC3\xB6\xE6\x9D\xB1", "\x7F\xC3\xB6\xE6\x9D\xB1"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zk::EscapeXml(c.in), c.out) << c.name;
}

}  // namespace
