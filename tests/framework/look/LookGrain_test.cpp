#include "framework/look/LookGrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "framework/look/LookDocument.h"
#include "framework/look/Noise.h"

namespace zk::look {
namespace {

LookPayload With(std::initializer_list<std::pair<const wchar_t*, double>> settings) {
  LookDocument document;
  for (const auto& [name, value] : settings) document.settings.push_back({name, value});
  return ResolveLookDocument(document);
}

TEST(LookNoise, IntegerHashIsExactAndSpread) {
  EXPECT_EQ(StableHashBits(0, 0, 0, 0), 0u);
  EXPECT_EQ(StableHashBits(1, 0, 0, 0), StableHashBits(1, 0, 0, 0));
  const float n = StableHashNoise(3, -4, 11, 31);
  EXPECT_GE(n, 0.0f);
  EXPECT_LT(n, 1.0f);
  // 24 bits over a power of two: a whole number once scaled back.
  EXPECT_EQ(std::floor(n * 16777216.0f), n * 16777216.0f);
  // Value noise meets the lattice at its corners.
  EXPECT_EQ(LookStableSmoothNoise(5.0f, 7.0f, 3, 2), StableHashNoise(5, 7, 3, 2));
  const float h = LookHashNoise(12.5f, 3.25f, 0.7f);
  EXPECT_GE(h, 0.0f);
  EXPECT_LT(h, 1.0f);
}

TEST(LookGrain, MonoGrainHasZeroMean) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const LookRgb g = LookGrainValue((x + 0.5f) / 200, (y + 0.5f) / 200, 200, 200, 50, 0.25f, 0);
      ASSERT_EQ(g.r, g.g);
      ASSERT_EQ(g.b, g.g);
      sum += g.g;
      ++count;
    }
  }
  EXPECT_NEAR(sum / count, 0.0, 0.01);
}

TEST(LookGrain, SeedsChangeTheFineGrainButNotThePrintGrain) {
  const float u = 0.31f;
  const float v = 0.77f;
  EXPECT_NE(LookGrainValue(u, v, 1920, 1080, 50, 1.0f / 65536, 0).g,
            LookGrainValue(u, v, 1920, 1080, 50, 2.0f / 65536, 0).g);
  // Print grain alone reads the integer part of the seed only.
  LookPayload print = With({{L"Grain Amount", 100}, {L"Print Grain", 100}});
  print.slots[LK_SEED] = 0.1f;
  const LookRgb a = LookTexture(print, 64, 64).Grain(Gray(0.4f), {u, v});
  print.slots[LK_SEED] = 0.9f;
  const LookRgb b = LookTexture(print, 64, 64).Grain(Gray(0.4f), {u, v});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, Gray(0.4f));
}

TEST(LookGrain, ResponseFadesAtBlackAndWhite) {
  EXPECT_EQ(LookGrainResponse(0.0f, 100, 100, 100), 0.0f);
  EXPECT_EQ(LookGrainResponse(1.0f, 100, 100, 100), 0.0f);
  EXPECT_FLOAT_EQ(LookGrainResponse(0.45f, 0, 100, 0), 1.0f);
  EXPECT_GT(LookGrainResponse(0.2f, 60, 100, 40), 0.0f);
}

// The 23 scratch slots (and dust cells) a gate draws on a mid-grey frame.
std::set<int> ChangedSlots(const LookPayload& payload, int width, int height) {
  const LookTexture texture(payload, static_cast<float>(width), static_cast<float>(height));
  std::set<int> slots;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const LookUv uv{(x + 0.5f) / width, (y + 0.5f) / height};
      if (texture.Gate(Gray(0.5f), uv) != Gray(0.5f)) slots.insert(static_cast<int>(std::floor(uv.u * 23)));
    }
  }
  return slots;
}

TEST(LookGate, ScratchCountsFollowTheDialNotTheSeed) {
  EXPECT_TRUE(ChangedSlots(With({{L"Scratches", 0}, {L"Dust", 0}}), 230, 60).empty());
  std::set<std::set<int>> placements;
  for (double seed : {0.0, 1.0, 7.0, 123.0}) {
    const auto full = ChangedSlots(With({{L"Scratches", 100}, {L"Age Seed", seed}}), 460, 120);
    EXPECT_LE(full.size(), 7u) << seed;
    EXPECT_GE(full.size(), 4u) << seed;
    EXPECT_LE(ChangedSlots(With({{L"Scratches", 30}, {L"Age Seed", seed}}), 460, 120).size(), 2u) << seed;
    placements.insert(full);
  }
  EXPECT_GT(placements.size(), 1u);  // Age Seed moves the hairs
  EXPECT_TRUE(ChangedSlots(With({{L"Scratches", 100}, {L"Age", 0}}), 230, 60).empty());
}

TEST(LookGate, OutlandishSlotsStayDefined) {
  // Seeds wrap as unsigned arithmetic; a phase or seed far outside what the
  // frame consumer writes must not overflow anything.
  LookPayload p = With({{L"Dust", 100}, {L"Scratches", 100}, {L"Age Seed", 999}});
  p.slots[LK_PHASE] = 1.0e12f;
  p.slots[LK_SEED] = -7.0e12f;
  const LookTexture texture(p, 64, 36);
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      const LookRgb c = texture.Gate(Gray(0.5f), {(x + 0.5f) / 64, (y + 0.5f) / 36});
      ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
    }
  }
}

TEST(LookGate, PassingDustIsRedrawnEvery84Milliseconds) {
  auto render = [](float phase) {
    LookPayload p = With({{L"Dust", 100}});
    p.slots[LK_PHASE] = phase;
    const LookTexture texture(p, 192, 108);
    std::vector<LookRgb> out;
    for (int y = 0; y < 108; ++y) {
      for (int x = 0; x < 192; ++x) out.push_back(texture.Gate(Gray(0.5f), {(x + 0.5f) / 192, (y + 0.5f) / 108}));
    }
    return out;
  };
  const auto at0 = render(0);
  EXPECT_EQ(at0, render(50));
  const auto at100 = render(100);
  EXPECT_NE(at0, at100);
  std::size_t changed = 0;
  for (const LookRgb& c : at0) changed += c != Gray(0.5f) ? 1 : 0;
  EXPECT_GT(changed, 0u);  // a still carries a standing field, not an empty one
}

}  // namespace
}  // namespace zk::look
