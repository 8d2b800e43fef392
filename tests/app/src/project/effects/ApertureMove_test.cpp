#include "project/effects/ApertureMove.h"

#include <gtest/gtest.h>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr std::int64_t kSecond = zk::kTicksPerSecond;

double Constant(const Effect& effect, const wchar_t* name) {
  return effect.Find(name)->value.constant;
}

TEST(ApertureMove, KeysNamesAndTable) {
  ASSERT_EQ(ApertureMoveCatalog().size(), 8u);
  EXPECT_EQ(&ApertureMoveCatalog(), &ApertureMoveCatalog());
  for (std::size_t i = 0; i < 8; ++i) {
    const ApertureMove move = ApertureMoveCatalog()[i];
    EXPECT_EQ(static_cast<std::size_t>(move), i);
    ApertureMove found = ApertureMove::CinemaBarsIn;
    ASSERT_TRUE(ApertureMoveFromKey(ApertureMoveKey(move), &found));
    EXPECT_EQ(found, move);
    EXPECT_FALSE(ApertureMoveName(move).empty());
    EXPECT_FALSE(ApertureMoveDescription(move).empty());
  }
  ApertureMove out = ApertureMove::SlitOpenWide;
  EXPECT_TRUE(ApertureMoveFromKey("slit_close_tall", &out));
  EXPECT_EQ(out, ApertureMove::SlitCloseTall);
  EXPECT_TRUE(ApertureMoveFromKey("cinema_bars_in", nullptr));
  out = ApertureMove::SlitOpenWide;
  EXPECT_FALSE(ApertureMoveFromKey("SLIT_CLOSE_TALL", &out));
  EXPECT_FALSE(ApertureMoveFromKey("", &out));
  EXPECT_EQ(out, ApertureMove::SlitOpenWide);
  EXPECT_EQ(ApertureMoveName(ApertureMove::AcademyFrameOut), L"Academy Frame Out");

  const auto beyond = static_cast<ApertureMove>(8);
  EXPECT_EQ(ApertureMoveName(beyond), L"Aperture Move");
  EXPECT_EQ(ApertureMoveDescription(beyond), L"");
  EXPECT_EQ(ApertureMoveKey(beyond), "");
  EXPECT_EQ(ApertureMoveShape(beyond), 0);
  EXPECT_EQ(ApertureMoveStartAmount(beyond), 0.0);
  EXPECT_EQ(ApertureMoveEndAmount(beyond), 100.0);
  EXPECT_EQ(ApertureMoveEdgeOf(beyond), 0);
  const ApertureMoveParams neutral = DefaultApertureMoveParams(beyond);
  EXPECT_EQ(neutral.duration, 0);
  EXPECT_EQ(neutral.aspect, 2.39);
  EXPECT_EQ(neutral.ease, zk::KineticEase::EaseOut);

  const ApertureMoveParams academy = DefaultApertureMoveParams(ApertureMove::AcademyFrameIn);
  EXPECT_EQ(academy.duration, 190512000000);
  EXPECT_EQ(academy.aspect, 1.375);
  EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::SlitOpenTall).duration, 127008000000);
  EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::SlitCloseWide).duration, 101606400000);
  EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::SlitCloseWide).ease, zk::KineticEase::EaseIn);
}

TEST(ApertureMove, BarsOutOnAFourSecondClip) {
  const Effect e = StampApertureMove(ApertureMove::CinemaBarsOut,
                                     DefaultApertureMoveParams(ApertureMove::CinemaBarsOut), 4 * kSecond, 77);
  EXPECT_EQ(e.id, 77u);
  EXPECT_EQ(e.type, EffectType::Aperture);
  EXPECT_EQ(Constant(e, L"Shape"), 0.0);
  EXPECT_EQ(Constant(e, L"Aspect"), 2.39);
  EXPECT_EQ(Constant(e, L"Softness"), 0.0);
  EXPECT_EQ(Constant(e, L"Bars"), 0.0);
  const auto& keys = e.Find(L"Amount")->value.keys;
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys.front().time, 4 * kSecond - 190512000000);
  EXPECT_EQ(keys.back().time, 4 * kSecond);
  EXPECT_EQ(keys.front().value, 100.0);
  EXPECT_EQ(keys.back().value, 0.0);
  // Ease-in: the first sixth moves only 1/216 of the way.
  EXPECT_DOUBLE_EQ(keys[1].value, 100.0 - 100.0 / 216.0);
  EXPECT_EQ(keys[3].time, 4 * kSecond - 190512000000 / 2);
  for (const auto& key : keys) EXPECT_EQ(key.interpolation, zk::Interpolation::Linear);
}

TEST(ApertureMove, DurationsShapesAndEdges) {
  struct Case {
    const char* what;
    ApertureMove move;
    std::int64_t requested;  // 0: the default
    zk::KineticEase ease;
    std::int64_t clip;
    std::size_t keys;
    std::int64_t first, last;
  };
  const Case cases[] = {
      {"a short clip limits the move", ApertureMove::SlitCloseWide, 0, zk::KineticEase::EaseIn, kSecond / 4, 7, 0,
       kSecond / 4},
      {"linear gives two keys", ApertureMove::CinemaBarsIn, 0, zk::KineticEase::Linear, 4 * kSecond, 2, 0,
       190512000000},
      {"an explicit duration longer than the clip", ApertureMove::SlitOpenWide, 2 * kSecond, zk::KineticEase::EaseOut,
       kSecond, 7, 0, kSecond},
      {"beyond the table: the fallback length at the head", static_cast<ApertureMove>(9), 0, zk::KineticEase::Smooth,
       4 * kSecond, 7, 0, 190512000000},
  };
  for (const Case& c : cases) {
    ApertureMoveParams params = DefaultApertureMoveParams(c.move);
    params.duration = c.requested;
    params.ease = c.ease;
    const Effect e = StampApertureMove(c.move, params, c.clip, 1);
    const auto& keys = e.Find(L"Amount")->value.keys;
    ASSERT_EQ(keys.size(), c.keys) << c.what;
    EXPECT_EQ(keys.front().time, c.first) << c.what;
    EXPECT_EQ(keys.back().time, c.last) << c.what;
    EXPECT_EQ(keys.front().value, ApertureMoveStartAmount(c.move)) << c.what;
    EXPECT_EQ(keys.back().value, ApertureMoveEndAmount(c.move)) << c.what;
  }
  // A slit sets its centre and leaves the aspect alone.
  ApertureMoveParams slit = DefaultApertureMoveParams(ApertureMove::SlitOpenWide);
  slit.center = 30;
  slit.aspect = 3.5;
  slit.softness = 150;  // clamped into the parameter's range
  slit.bars = true;
  const Effect wide = StampApertureMove(ApertureMove::SlitOpenWide, slit, kSecond, 2);
  EXPECT_EQ(Constant(wide, L"Shape"), 2.0);
  EXPECT_EQ(Constant(wide, L"Center"), 30.0);
  EXPECT_EQ(Constant(wide, L"Aspect"), 2.39);
  EXPECT_EQ(Constant(wide, L"Softness"), 100.0);
  EXPECT_EQ(Constant(wide, L"Bars"), 1.0);
  // Move 4 with defaults sets the centre to 50.
  EXPECT_EQ(Constant(StampApertureMove(ApertureMove::SlitOpenTall,
                                       DefaultApertureMoveParams(ApertureMove::SlitOpenTall), kSecond, 3),
                     L"Center"),
            50.0);
}

TEST(ApertureMove, AClipOfNoLengthGetsTheEndAmount) {
  const Effect e = StampApertureMove(ApertureMove::CinemaBarsIn, {}, 0, 5);
  EXPECT_TRUE(e.Find(L"Amount")->value.keys.empty());
  EXPECT_EQ(Constant(e, L"Amount"), 100.0);
  const Effect closing = StampApertureMove(ApertureMove::SlitCloseTall, {}, -3, 6);
  EXPECT_TRUE(closing.Find(L"Amount")->value.keys.empty());
  EXPECT_EQ(Constant(closing, L"Amount"), 0.0);
}

}  // namespace
}  // namespace mt::project
