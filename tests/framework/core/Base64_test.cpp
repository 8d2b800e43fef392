#include "framework/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zk::DecodeBase64;
using zk::EncodeBase64;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Base64, RfcVectorsBothWays) {
  struct Case {
    std::string plain;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00\x3E", 4), "//4APg=="},  // the two non-letter characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.plain.data(), c.plain.size()), c.encoded) << c.plain;
    std::vector<std::uint8_t> out{9, 9};
    EXPECT_TRUE(DecodeBase64(c.encoded, out)) << c.encoded;
    EXPECT_EQ(out, Bytes(c.plain)) << c.encoded;
  }
  EXPECT_EQ(EncodeBase64(nullptr, 5), "");
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    const std::string text = EncodeBase64(all.data(), n);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecodeBase64(text, back));
    EXPECT_EQ(back, std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<long>(n)));
  }
}

TEST(Base64, StrictDecodingRefusals) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"length 3", "Zg="},           {"fill then letter", "Zg=a"},    {"fill in second place", "Z==="},
      {"all fill", "===="},          {"line break", "Zm9v\nZm9v"},    {"space", "Zm9 "},
      {"URL-safe minus", "-w=="},    {"URL-safe underscore", "_w=="}, {"fill inside the text", "Zg==Zm9v"},
      {"non-ASCII byte", "Zm9\xC3"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_FALSE(DecodeBase64(c.text, out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
}

TEST(Base64, ExtraLowBitsOfTheLastCharacterAreIgnored) {
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(DecodeBase64("Zh==", out));
  EXPECT_EQ(out, Bytes("f"));
  ASSERT_TRUE(DecodeBase64("Zm9=", out));
  EXPECT_EQ(out, Bytes("fo"));
}

}  // namespace
