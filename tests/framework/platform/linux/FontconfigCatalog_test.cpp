#include "framework/platform/linux/FontconfigCatalog.h"

#include <gtest/gtest.h>

#include "framework/core/EmbeddedResources.h"

namespace zk::platform {
namespace {

// The compiled-in faces on this platform are the system's font packages (packages.txt).
TEST(FontconfigCatalog, InstalledFamiliesAndCompiledInFaces) {
  const std::shared_ptr<FontCatalog> catalog = MakeFontconfigCatalog();
  EXPECT_TRUE(catalog->FamilyInstalled(L"dejavu sans"));
  EXPECT_FALSE(catalog->FamilyInstalled(L"No Such Family Anywhere"));
  const EmbeddedFont* inter = FindEmbeddedFont("Inter-Regular.ttf");
  ASSERT_TRUE(inter != nullptr && inter->size > 0) << "fonts-inter is not installed";
  uint32_t missing = 0;
  EXPECT_TRUE(catalog->EmbeddedFaceSupports(L"Inter", L"Caf\u00e9 \u03a9", &missing));
  EXPECT_FALSE(catalog->EmbeddedFaceSupports(L"Inter", L"ab\U000F0000", &missing));  // a private-use plane
  EXPECT_EQ(missing, 0xF0000u);
  EXPECT_FALSE(catalog->EmbeddedFaceSupports(L"Oswald", L"a", &missing));
}

}  // namespace
}  // namespace zk::platform
