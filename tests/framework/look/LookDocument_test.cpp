#include "framework/look/LookDocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zk::look {
namespace {

LookDocument Doc(std::vector<LookSetting> settings, std::uint8_t version = 1) {
  LookDocument d;
  d.name = L"Test";
  d.version = version;
  d.settings = std::move(settings);
  return d;
}

TEST(LookDocument, EmptyIsTheDefaultsAndIdentity) {
  EXPECT_EQ(ResolveLookDocument(LookDocument{}), LookPayload::Defaults());
  EXPECT_TRUE(LookDocumentIsIdentity(LookDocument{}));
}

TEST(LookDocument, ResolutionAndIdentityCases) {
  struct Case {
    const char* what;
    std::vector<LookSetting> settings;
    int slot;
    float expected;
    bool identity;
  };
  const Case cases[] = {
      {"above the range clamps", {{L"Exposure", 7}}, LK_EXPOSURE, 5.0f, false},
      {"below the range clamps", {{L"Exposure", -7}}, LK_EXPOSURE, -5.0f, false},
      {"lower case is no row", {{L"exposure", 2}}, LK_EXPOSURE, 0.0f, true},
      {"a trailing blank is no row", {{L"Exposure ", 2}}, LK_EXPOSURE, 0.0f, true},
      {"a later repeat wins", {{L"Contrast", 10}, {L"Contrast", 20}}, LK_CONTRAST, 20.0f, false},
      {"the default alone is identity", {{L"Saturation", 100}}, LK_SATURATION, 100.0f, true},
      {"a switch off is a change", {{L"Basic", 0}}, LK_BASIC, 0.0f, false},
      {"identity compares unclamped", {{L"Fade", -5}}, LK_FADE, 0.0f, false},
      {"print grain has its own slot", {{L"Print Grain", 50}}, 91, 50.0f, false},
      {"soften sits past the free slots", {{L"Soften", 20}}, 96, 20.0f, false},
      {"the last row", {{L"Soften Falloff", 60}}, 127, 60.0f, false},
      {"a NaN keeps the default", {{L"Exposure", std::nan("")}}, LK_EXPOSURE, 0.0f, true},
      {"an infinity keeps the default", {{L"Saturation", INFINITY}}, LK_SATURATION, 100.0f, true},
      {"a NaN after a value leaves the value",
       {{L"Contrast", 10}, {L"Contrast", std::nan("")}},
       LK_CONTRAST,
       10.0f,
       false},
  };
  for (const Case& c : cases) {
    const LookDocument d = Doc(c.settings);
    const LookPayload payload = ResolveLookDocument(d);
    EXPECT_EQ(payload[c.slot], c.expected) << c.what;
    EXPECT_FALSE(std::isnan(payload[c.slot])) << c.what;
    EXPECT_EQ(LookDocumentIsIdentity(d), c.identity) << c.what;
    for (int slot : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(payload[slot], 0.0f) << c.what;
  }
}

TEST(LookDocument, OtherVersionsAreNoLook) {
  for (std::uint8_t version : {0, 2}) {
    const LookDocument d = Doc({{L"Exposure", 2}, {L"Basic", 0}}, version);
    EXPECT_EQ(ResolveLookDocument(d), LookPayload::Defaults());
    EXPECT_TRUE(LookDocumentIsIdentity(d));
  }
}

}  // namespace
}  // namespace zk::look
