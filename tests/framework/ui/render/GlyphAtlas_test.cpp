#include "framework/ui/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/ui/render/PrimitiveBatcher.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui::render {
namespace {

class GlyphAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::PinTestFonts(); }
  void SetUp() override { SelectTheme("dark"); }
  void TearDown() override { SelectTheme("dark"); }
};

TEST_F(GlyphAtlasTest, ShelvesPackWithAGutterAndBorder) {
  GlyphAtlas atlas;
  struct Step {
    std::uint32_t w, h;
    bool ok;
    std::uint32_t x, y;
  };
  const Step steps[] = {
      {1000, 10, true, 1, 1},                             // first shelf starts inside the border
      {1000, 20, true, 1002, 1},                          // one-pixel gutter
      {1000, 5, true, 1, 22},                             // a third opens a shelf below the tallest (20) plus gutter
      {0, 5, false, 0, 0},                                // empty
      {2047, 5, false, 0, 0},                             // wider than 2046
      {5, 0, false, 0, 0},       {2046, 1, true, 1, 28},  // the widest that fits, on a new shelf
  };
  for (const Step& s : steps) {
    std::uint32_t x = 0, y = 0;
    EXPECT_EQ(atlas.Reserve(s.w, s.h, x, y), s.ok) << s.w << "x" << s.h;
    if (s.ok) {
      EXPECT_EQ(x, s.x);
      EXPECT_EQ(y, s.y);
    }
  }
  EXPECT_FALSE(atlas.Full());  // refusals by size never fill the atlas
}

TEST_F(GlyphAtlasTest, FillingSetsFullAndTheNextFrameCountsOneOverflow) {
  GlyphAtlas atlas;
  std::uint32_t x = 0, y = 0;
  int reserved = 0;
  while (atlas.Reserve(2046, 100, x, y)) ++reserved;
  EXPECT_EQ(reserved, 20);  // 1 + 20·101 = 2021 ≤ 2047 < 2122
  EXPECT_TRUE(atlas.Full());
  atlas.MarkUploaded();
  EXPECT_EQ(atlas.DirtyRowBegin(), 2048u);
  EXPECT_EQ(atlas.DirtyRowEnd(), 0u);
  const std::uint64_t before = atlas.Generation();
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Overflows(), 1u);
  EXPECT_FALSE(atlas.Full());
  EXPECT_EQ(atlas.EntryCount(), 0u);
  EXPECT_EQ(atlas.DirtyRowBegin(), 0u);
  EXPECT_EQ(atlas.DirtyRowEnd(), 2048u);
  EXPECT_GT(atlas.Generation(), before);
  atlas.BeginFrame();  // nothing full: nothing counted
  EXPECT_EQ(atlas.Overflows(), 1u);
}

TEST_F(GlyphAtlasTest, ThemeChangesResetWithoutCountingAnOverflow) {
  GlyphAtlas atlas;
  DisplayList list;
  list.AddText({0, 0, 200, 20}, 0xFFFFFFFF, L"Theme", 13, 0, 0);
  const TextRunRef run = list.textRuns[0];
  ASSERT_TRUE(atlas.Acquire(list, run, 1).valid);
  EXPECT_EQ(atlas.EntryCount(), 1u);
  SelectTheme("light");
  atlas.BeginFrame();
  EXPECT_EQ(atlas.EntryCount(), 0u);
  EXPECT_EQ(atlas.Overflows(), 0u);
}

TEST_F(GlyphAtlasTest, RunsAreCachedAndBlankRunsAreAskedAgain) {
  GlyphAtlas atlas;
  DisplayList list;
  list.AddText({0, 0, 200, 20}, 0xFFFFFFFF, L"Export", 13, 0, 0);
  list.AddText({0, 0, 200, 20}, 0xFFFFFFFF, L"    ", 13, 0, 0);
  const GlyphRunPlacement a = atlas.Acquire(list, list.textRuns[0], 2);
  ASSERT_TRUE(a.valid);
  EXPECT_GT(a.advance, 0.0f);
  EXPECT_GT(a.lineHeight, 0.0f);
  EXPECT_GT(a.inkTop, 0.0f);  // ink starts below the ascent line
  EXPECT_FLOAT_EQ(a.width, (a.uv[2] - a.uv[0]) * 2048.0f / 2.0f);
  EXPECT_EQ(atlas.Misses(), 1u);
  const GlyphRunPlacement again = atlas.Acquire(list, list.textRuns[0], 2);
  EXPECT_EQ(atlas.Hits(), 1u);
  EXPECT_EQ(std::memcmp(again.uv, a.uv, sizeof a.uv), 0);
  EXPECT_FALSE(atlas.Acquire(list, list.textRuns[1], 2).valid);
  EXPECT_FALSE(atlas.Acquire(list, list.textRuns[1], 2).valid);
  EXPECT_EQ(atlas.Misses(), 3u);
  EXPECT_EQ(atlas.EntryCount(), 1u);
  // The coverage is there.
  int inked = 0;
  const std::uint32_t x0 = static_cast<std::uint32_t>(a.uv[0] * 2048), y0 = static_cast<std::uint32_t>(a.uv[1] * 2048);
  for (std::uint32_t y = y0; y < y0 + 10; ++y) {
    for (std::uint32_t x = x0; x < x0 + 40; ++x) inked += atlas.Pixels()[y * 2048 + x] > 0;
  }
  EXPECT_GT(inked, 20);
}

TEST_F(GlyphAtlasTest, IconsTakeTheirPixelSize) {
  GlyphAtlas atlas;
  const char* icon = R"(<svg viewBox="0 0 24 24" fill="none"><path d="M4 12h16"/></svg>)";
  const GlyphRunPlacement p = atlas.AcquireIcon(icon, 16, 2);
  ASSERT_TRUE(p.valid);
  EXPECT_FLOAT_EQ(p.width, 16.0f);
  EXPECT_FLOAT_EQ(p.height, 16.0f);
  EXPECT_FLOAT_EQ((p.uv[2] - p.uv[0]) * 2048.0f, 32.0f);
  EXPECT_FLOAT_EQ(p.advance, 0.0f);
  EXPECT_FALSE(atlas.AcquireIcon(static_cast<const char*>(nullptr), 16, 2).valid);
  EXPECT_FALSE(atlas.AcquireIcon(icon, 0, 2).valid);
  EXPECT_FALSE(atlas.AcquireIcon("<svg></svg>", 16, 1).valid);  // no geometry
}

// A frame whose text is wider than a whole atlas row, and a frame with more distinct
// text than whole runs can hold: every run still reaches the screen.
TEST_F(GlyphAtlasTest, WideRunsDrawGlyphByGlyph) {
  GlyphAtlas atlas;
  DisplayList list;
  std::wstring wide;
  for (int i = 0; i < 40; ++i) wide += L"Wide text run ";
  list.AddText({0, 0, 4000, 40}, 0xFFFFFFFF, wide, 13, 0, 0);
  list.Seal();
  PrimitiveBatcher batcher;
  atlas.BeginFrame();
  ASSERT_TRUE(batcher.Build(list, &atlas, 1, false));
  EXPECT_EQ(batcher.deferredCount, 0u);
  EXPECT_GT(batcher.laidGlyphCount, 400u);
  EXPECT_FALSE(atlas.Full());
  EXPECT_EQ(atlas.EntryCount(), 0u);        // never cached as a whole run
  EXPECT_LE(atlas.GlyphCount(), 4u * 12u);  // a dozen distinct glyphs at four quarter-pixel phases
}

TEST_F(GlyphAtlasTest, AFullAtlasDoesNotOverflowEveryFrame) {
  GlyphAtlas atlas;
  DisplayList list;
  // 4000 distinct lines of large text: far more than 2048² of whole runs.
  for (int i = 0; i < 4000; ++i) {
    list.AddText({0, static_cast<float>(i), 600, 40}, 0xFFFFFFFF, L"Distinct line number " + std::to_wstring(i), 28, 0,
                 0);
  }
  list.Seal();
  PrimitiveBatcher batcher;
  for (int frame = 0; frame < 3; ++frame) {
    atlas.BeginFrame();
    batcher.Build(list, &atlas, 1, false);
    EXPECT_EQ(batcher.deferredCount, 0u) << "frame " << frame;
  }
  EXPECT_EQ(atlas.Overflows(), 1u);  // once, mid first frame; never again
  EXPECT_TRUE(atlas.GlyphByGlyph());
  SelectTheme("light");
  atlas.BeginFrame();
  EXPECT_FALSE(atlas.GlyphByGlyph());  // a new theme starts again with whole runs
}

}  // namespace
}  // namespace zk::ui::render
