#include "framework/core/CharClass.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct ClassCase {
  const char* name;
  char32_t c;
  bool letter;
  bool digit;
  bool space;
};

// The "C" locale of the C library calls only ASCII letters letters; these cases fail
// when classification falls back to it.
const ClassCase kClassCases[] = {
    {"ascii letter", U'a', true, false, false},
    {"ascii capital", U'Z', true, false, false},
    {"latin e acute", U'é', true, false, false},
    {"latin capital e acute", U'É', true, false, false},
    {"cyrillic", U'ж', true, false, false},
    {"cjk ideograph", U'字', true, false, false},
    {"hiragana", U'の', true, false, false},
    {"ascii digit", U'7', false, true, false},
    {"other scripts' digits are word characters, not digits", U'\u0663', true, false, false},
    {"space", U' ', false, false, true},
    {"tab", U'\t', false, false, true},
    {"ideographic space", U'\u3000', false, false, true},
    {"punctuation", U'-', false, false, false},
    {"cjk punctuation", U'。', false, false, false},
    {"surrogate", char32_t{0xD800}, false, false, false},
    {"beyond unicode", char32_t{0x110000}, false, false, false},
};

TEST(CharClass, ClassifiesAsciiAndNonAscii) {
  for (const ClassCase& k : kClassCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(zk::IsLetter(k.c), k.letter);
    EXPECT_EQ(zk::IsDigit(k.c), k.digit);
    EXPECT_EQ(zk::IsSpace(k.c), k.space);
    EXPECT_EQ(zk::IsAlnum(k.c), k.letter || k.digit);
  }
}

TEST(CharClass, WholeWordsAreLetters) {
  for (const std::u32string& word : {std::u32string(U"Café"), std::u32string(U"漢字")}) {
    for (char32_t c : word) EXPECT_TRUE(zk::IsLetter(c)) << static_cast<uint32_t>(c);
  }
}

TEST(CharClass, CaseMapping) {
  EXPECT_EQ(zk::ToLower(U'É'), U'é');
  EXPECT_EQ(zk::ToUpper(U'é'), U'É');
  EXPECT_EQ(zk::ToLower(U'Ж'), U'ж');
  EXPECT_EQ(zk::ToUpper(U'a'), U'A');
  EXPECT_EQ(zk::ToLower(U'字'), U'字');
  EXPECT_EQ(zk::ToLower(U'1'), U'1');
  EXPECT_EQ(zk::ToUpper(char32_t{0xDC00}), char32_t{0xDC00});
}

TEST(CharClass, DoesNotFollowTheProcessLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  EXPECT_TRUE(zk::IsLetter(U'é'));
  EXPECT_EQ(zk::ToUpper(U'é'), U'É');
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
