#include "framework/ui/render/PrimitiveBatcher.h"

#include <gtest/gtest.h>

#include <map>

namespace zk::ui::render {
namespace {

// A coverage provider with fixed placements that can report itself full for
// a number of requests.
class FakeProvider : public CoverageProvider {
 public:
  GlyphRunPlacement AcquireRun(const DisplayList&, const TextRunRef&, float) override { return Next(); }
  GlyphRunPlacement AcquireIcon(std::string_view, float, float) override { return Next(); }
  bool Full() const override { return full; }
  void Reset() override {
    ++resets;
    full = false;
    refuse = 0;
  }

  GlyphRunPlacement placement{true, {0.1f, 0.2f, 0.3f, 0.4f}, 12, 8, 2, 1, 40, 10};
  int refuse = 0;  // requests to refuse before answering
  bool full = false;
  int resets = 0;
  int requests = 0;

 private:
  GlyphRunPlacement Next() {
    ++requests;
    if (refuse > 0) {
      --refuse;
      return {};
    }
    return placement;
  }
};

// A provider that lays text out itself.
class LayingProvider : public FakeProvider {
 public:
  const LaidRunText* LayOut(const DisplayList&, const TextRunRef&) override { return &laid; }
  bool AcquireGlyph(const void*, std::uint16_t glyph, float, int phase, std::uint32_t flags,
                    CoverageGlyph& out) override {
    phases.push_back(phase);
    flagsSeen.push_back(flags);
    out = {glyph, 1, -7, static_cast<std::uint16_t>(glyph == 0 ? 0 : 6), 8};
    return true;
  }
  bool GlyphUv(std::uint32_t, float* uv) const override {
    uv[0] = 0;
    uv[1] = 0;
    uv[2] = 0.5f;
    uv[3] = 0.5f;
    return true;
  }
  LaidRunText laid;
  std::vector<int> phases;
  std::vector<std::uint32_t> flagsSeen;
};

TEST(PrimitiveBatcher, UnsealedListBuildsNothing) {
  DisplayList list;
  list.AddRect({0, 0, 1, 1}, 0xFF000000u);
  PrimitiveBatcher batcher;
  EXPECT_TRUE(batcher.Build(list, nullptr, 1, false));
  EXPECT_FALSE(batcher.built);
  EXPECT_TRUE(batcher.primitives.empty());
  EXPECT_TRUE(batcher.ranges.empty());
}

TEST(PrimitiveBatcher, GeometryShapes) {
  DisplayList list;
  list.PushClip({10, 20, 100, 50});
  list.AddRect({1, 2, 3, 4}, 0xFF112233u);
  list.AddRectOutline({1, 2, 3, 4}, 0xFF112233u, 2);
  list.AddRoundedRectOutline({0, 0, 8, 8}, 3, 0xFF000000u, 1.5f);
  list.AddPattern({0, 0, 8, 8}, 0xFF000000u, 4, 2);
  list.AddTriangle({0, 0}, {4, 0}, {0, 3}, 0xFF000000u, 5);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 2, false));
  ASSERT_EQ(batcher.primitives.size(), 5u);
  const Primitive& fill = batcher.primitives[0];
  EXPECT_EQ(fill.shape, SHAPE_RECT);
  EXPECT_EQ(fill.clip, (shader::float4{10, 20, 110, 70}));
  EXPECT_EQ(fill.stroke, 0.0f);
  EXPECT_EQ(batcher.primitives[1].stroke, 2.0f);
  EXPECT_EQ(batcher.primitives[2].shape, SHAPE_ROUNDED_RECT);
  EXPECT_EQ(batcher.primitives[2].stroke, 1.5f);  // 384 / 256
  EXPECT_EQ(batcher.primitives[3].shape, SHAPE_PATTERN);
  EXPECT_EQ(batcher.primitives[3].stroke, 4.0f);
  EXPECT_EQ(batcher.primitives[3].radius, 2.0f);
  EXPECT_EQ(batcher.primitives[4].uv, (shader::float4{0, 3, 5, 0}));
  EXPECT_EQ(batcher.ranges, (std::vector<DrawRange>{{1, 0, 2, -1, false}, {2, 2, 1, -1, false}, {1, 3, 2, -1, false}}));
}

TEST(PrimitiveBatcher, HiddenClipsAndTransformsDrawNothingVisible) {
  DisplayList list(2);
  list.PushTransform({1, 0, 0, 1, 5, 5});
  list.PushTransform({1, 0, 0, 1, 9, 9});  // the table is full
  list.AddRect({0, 0, 10, 10}, 0xFF000000u);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false));
  ASSERT_EQ(batcher.primitives.size(), 1u);
  EXPECT_EQ(batcher.primitives[0].clip, (shader::float4{0, 0, 0, 0}));
}

TEST(PrimitiveBatcher, ImagesShareRangesByHandle) {
  DisplayList list;
  list.AddImage({0, 0, 4, 4}, 5, 1.7f);
  list.AddImage({0, 0, 4, 4}, kNoImage, 1);
  list.AddImage({0, 0, 4, 4}, 5, 0.5f);
  list.AddImageRegion({0, 0, 4, 4}, 9, 1, 0.25f, 0, 0.5f, 1, true);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false));
  EXPECT_EQ(batcher.ranges, (std::vector<DrawRange>{{4, 0, 2, 5, false}, {4, 2, 1, 9, false}}));
  EXPECT_EQ(batcher.deferredCount, 1u);
  EXPECT_EQ(batcher.primitives[0].color, 0xFFFFFFFFu);  // opacity 1.7 clamps to 1
  EXPECT_EQ(batcher.primitives[1].color, 0x80FFFFFFu);  // 0.5 rounds to 128
  EXPECT_EQ(batcher.primitives[2].stroke, 2.0f);        // nearest
  EXPECT_EQ(batcher.primitives[2].uv, (shader::float4{0.25f, 0, 0.5f, 1}));
}

TEST(PrimitiveBatcher, TextWithoutProviderIsDeferred) {
  DisplayList list;
  for (int i = 0; i < 3; ++i) list.AddText({0, 0, 10, 10}, 0xFF000000u, L"abc", 12, 0, 0);
  list.AddTextRun({0, 0, 1, 1}, 0xFF000000u, 99);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false));
  EXPECT_TRUE(batcher.primitives.empty());
  EXPECT_EQ(batcher.deferredCount, 4u);
}

TEST(PrimitiveBatcher, TextPlacementAlignsAndSnaps) {
  DisplayList list;
  const std::uint16_t centred = 1 << 3;
  list.AddText({10.3f, 5, 100, 20}, 0xFFFFFFFFu, L"abc", 12, 0, centred);
  list.AddIconMarkup({0, 0, 20, 10}, 0xFFFFFFFFu, "<svg/>");
  list.Seal();
  FakeProvider provider;
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, &provider, 2, false));
  ASSERT_EQ(batcher.primitives.size(), 2u);
  const Primitive& text = batcher.primitives[0];
  // x = 10.3 + (100 − 40) / 2 + 2 = 42.3, snapped to half points.
  EXPECT_FLOAT_EQ(text.bounds.x, 42.5f);
  EXPECT_FLOAT_EQ(text.bounds.y, 6.0f);
  EXPECT_EQ(text.shape, SHAPE_GLYPH);
  EXPECT_EQ(text.radius, 1.0f);
  EXPECT_EQ(text.uv, (shader::float4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_FLOAT_EQ(text.clip.x, 10.3f);  // cut at its own layout rectangle
  EXPECT_FLOAT_EQ(text.clip.z, 110.3f);
  const Primitive& icon = batcher.primitives[1];
  EXPECT_EQ(icon.radius, 0.0f);
  EXPECT_FLOAT_EQ(icon.bounds.x, 4.0f);  // (20 − 12) / 2
  EXPECT_FLOAT_EQ(icon.bounds.y, 1.0f);
}

TEST(PrimitiveBatcher, FullProviderRetriesOnce) {
  DisplayList list;
  for (int i = 0; i < 3; ++i) list.AddText({0, 0, 10, 10}, 0xFF000000u, L"abc", 12, 0, 0);
  list.Seal();

  FakeProvider provider;
  provider.refuse = 1;
  provider.full = true;  // the first refusal is for want of room: the pass restarts
  PrimitiveBatcher batcher;
  EXPECT_TRUE(batcher.Build(list, &provider, 1, false));
  EXPECT_EQ(batcher.retryCount, 1u);
  EXPECT_EQ(provider.resets, 1);
  EXPECT_EQ(batcher.primitives.size(), 3u);
  EXPECT_EQ(batcher.deferredCount, 0u);

  FakeProvider stuck;  // refuses without being full: counted, no retry
  stuck.refuse = 2;
  PrimitiveBatcher second;
  EXPECT_TRUE(second.Build(list, &stuck, 1, false));
  EXPECT_EQ(second.retryCount, 0u);
  EXPECT_EQ(second.deferredCount, 2u);
  EXPECT_EQ(second.primitives.size(), 1u);
}

TEST(PrimitiveBatcher, LaidTextQuantisesPhasesAndScales) {
  LayingProvider provider;
  provider.laid.runs.push_back({nullptr, 10, 0, 3});
  provider.laid.glyphs = {{0.45f, 0, 1}, {2.0f, 0, 0}, {4.0f, 0, 2}};  // glyph 0 is blank
  provider.laid.decorations.push_back({0, 9, 20, 1});
  provider.laid.width = 20;
  provider.laid.height = 10;

  DisplayList list;
  list.PushTransform({1, 0, 0, 1, 10, 0});
  list.AddText({0, 0, 50, 10}, 0xFF000000u, L"abc", 10, 0, 0);
  list.Seal();
  PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, &provider, 2, true));
  // X = 2 × (0.45 + 10) = 20.9: phase floor(0.9 × 4 + 0.5) = 4 becomes base 21, phase 0.
  ASSERT_GE(provider.phases.size(), 1u);
  EXPECT_EQ(provider.phases[0], 0);
  EXPECT_EQ(provider.flagsSeen[0], 5u);  // 4 plus glyph mode on an aligned transform
  EXPECT_EQ(batcher.laidGlyphCount, 2u);
  ASSERT_EQ(batcher.primitives.size(), 3u);  // two glyphs and the underline
  EXPECT_FLOAT_EQ(batcher.primitives[0].bounds.x, (21.0f + 1.0f) / 2.0f - 10.0f);
  EXPECT_EQ(batcher.primitives[2].shape, SHAPE_RECT);
  EXPECT_EQ(batcher.ranges.back().glyphMode, true);

  DisplayList flat;
  flat.PushTransform({1, 1, 1, 1, 0, 0});  // determinant 0
  flat.AddText({0, 0, 50, 10}, 0xFF000000u, L"abc", 10, 0, 0);
  flat.Seal();
  PrimitiveBatcher nothing;
  EXPECT_TRUE(nothing.Build(flat, &provider, 1, false));
  EXPECT_TRUE(nothing.primitives.empty());

  DisplayList rotated;
  rotated.PushTransform({0, 2, -2, 0, 0, 0});
  rotated.AddText({0, 0, 50, 10}, 0xFF000000u, L"abc", 10, 0, 0);
  rotated.Seal();
  provider.phases.clear();
  provider.flagsSeen.clear();
  PrimitiveBatcher turned;
  ASSERT_TRUE(turned.Build(rotated, &provider, 1, true));
  for (int phase : provider.phases) EXPECT_EQ(phase, 0);
  for (std::uint32_t flags : provider.flagsSeen) EXPECT_EQ(flags, 0u);
  EXPECT_FLOAT_EQ(turned.primitives[0].bounds.z, 6.0f / 2.0f);  // drawn at the quantised scale 2
}

}  // namespace
}  // namespace zk::ui::render
