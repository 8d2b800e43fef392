// The particle simulation: the reference frame, determinism (repeat calls,
// capacities, thread counts), refused arguments, emission modes and the
// motion rules that have edges (drag threshold, radial launch, resting
// stretch).

#include "project/presets/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kBuffer = 4000;

// The default settings with a plain white, opaque ramp.
ParticleSettings Defaults() {
  return ResolveParticleSettings(MakeEffect(EffectType::ParticleSystem, 1), 0);
}

std::vector<ParticleSprite> Simulate(const ParticleSettings& s, double time, std::int32_t capacity = kBuffer,
                                     double width = 1920, double height = 1080) {
  std::vector<ParticleSprite> out(static_cast<std::size_t>(std::max(capacity, 1)));
  const std::int32_t n = SimulateParticles(s, time, width, height, out.data(), capacity);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool SameBits(const std::vector<ParticleSprite>& a, const std::vector<ParticleSprite>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

TEST(ParticleHash, SlotDrawsOfSeedZero) {
  EXPECT_NEAR(ParticleHash(0, 0, 3), 0.281696, 1e-6);
  EXPECT_NEAR(ParticleHash(0, 0, 5), 0.216201, 1e-6);
  EXPECT_NEAR(ParticleHash(1, 0, 3), 0.771799, 1e-6);
  EXPECT_NEAR(ParticleHash(1, 0, 5), 0.655608, 1e-6);
}

TEST(SimulateParticles, ReferenceFrame) {
  static_assert(sizeof(ParticleSprite) == 36);
  const std::vector<ParticleSprite> sprites = Simulate(Defaults(), 1.0);
  ASSERT_EQ(sprites.size(), 220u);
  const ParticleSprite& first = sprites[0];
  EXPECT_NEAR(first.x, 687.89, 0.01);
  EXPECT_NEAR(first.y, 308.25, 0.01);
  EXPECT_NEAR(first.halfLength, 5.64, 0.01);
  EXPECT_NEAR(first.halfWidth, 5.64, 0.01);
  EXPECT_EQ(first.angle, 0.0f);
  EXPECT_NEAR(first.opacity, 0.945, 0.001);
  EXPECT_EQ(first.red, 1.0f);
}

TEST(SimulateParticles, RefusedArgumentsWriteNothing) {
  const ParticleSettings s = Defaults();
  ParticleSettings none = s;
  none.particles = 0;
  ParticleSprite sentinel;
  sentinel.x = 42.0f;
  struct Row {
    const char* name;
    const ParticleSettings* settings;
    double time, width, height;
    bool nullBuffer;
    std::int32_t capacity;
  };
  const Row rows[] = {
      {"null buffer", &s, 1, 1920, 1080, true, 10},
      {"capacity 0", &s, 1, 1920, 1080, false, 0},
      {"capacity negative", &s, 1, 1920, 1080, false, -5},
      {"no particles", &none, 1, 1920, 1080, false, 10},
      {"width 0", &s, 1, 0, 1080, false, 10},
      {"height 0", &s, 1, 1920, 0, false, 10},
      {"height NaN", &s, 1, 1920, kNaN, false, 10},
      {"negative time", &s, -0.5, 1920, 1080, false, 10},
      {"infinite time", &s, kInf, 1920, 1080, false, 10},
      {"NaN time", &s, kNaN, 1920, 1080, false, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<ParticleSprite> out(10, sentinel);
    EXPECT_EQ(SimulateParticles(*row.settings, row.time, row.width, row.height, row.nullBuffer ? nullptr : out.data(),
                                row.capacity),
              0);
    EXPECT_EQ(out[0].x, 42.0f);
  }
  EXPECT_GT(Simulate(s, -0.0).size(), 0u) << "negative zero is a time";
}

TEST(SimulateParticles, DeterministicAcrossCallsCapacitiesAndThreads) {
  ParticleSettings s = Defaults();
  s.particles = 4000;
  s.turbulence = 20;
  s.colorVariation = 60;
  s.orbit = 30;
  s.emitter = ParticleEmitter::Ellipse;
  const std::vector<ParticleSprite> full = Simulate(s, 2.25);
  ASSERT_GT(full.size(), 1000u);
  EXPECT_TRUE(SameBits(full, Simulate(s, 2.25)));

  for (std::int32_t capacity : {1, 7, 100, 999}) {
    SCOPED_TRACE(capacity);
    const std::vector<ParticleSprite> part = Simulate(s, 2.25, capacity);
    ASSERT_EQ(part.size(), static_cast<std::size_t>(capacity));
    EXPECT_TRUE(SameBits(part, std::vector<ParticleSprite>(full.begin(), full.begin() + capacity)));
  }

  zk::platform::WorkerPool wide(std::max(2u, std::thread::hardware_concurrency()));
  std::vector<ParticleSprite> parallel(kBuffer);
  parallel.resize(static_cast<std::size_t>(SimulateParticles(s, 2.25, 1920, 1080, parallel.data(), kBuffer, wide)));
  std::vector<ParticleSprite> serial(kBuffer);
  {
    zk::platform::ScopedSerialExecution one(true);
    serial.resize(static_cast<std::size_t>(SimulateParticles(s, 2.25, 1920, 1080, serial.data(), kBuffer, wide)));
  }
  EXPECT_TRUE(SameBits(parallel, serial));
  EXPECT_TRUE(SameBits(parallel, full));
}

TEST(SimulateParticles, BurstStartsInvisibleWithFadeInAndEndsAfterTheLongestLife) {
  ParticleSettings s = Defaults();
  s.emit = 1;
  EXPECT_EQ(Simulate(s, 0.0).size(), 0u) << "fade-in hides every particle at birth";
  s.fadeIn = 0;
  const std::vector<ParticleSprite> born = Simulate(s, 0.0);
  ASSERT_EQ(born.size(), 220u);
  ParticleSettings still = s;
  still.speed = 0;  // every particle sits on its birth point, inside the emitter
  for (const ParticleSprite& p : Simulate(still, 0.0)) {
    EXPECT_GE(p.x, 1920 * 0.5 - 1920 * 0.2 - 1e-3);
    EXPECT_LE(p.x, 1920 * 0.5 + 1920 * 0.2 + 1e-3);
  }
  EXPECT_GT(Simulate(s, 2.5 * 1.3 - 0.05).size(), 0u);
  EXPECT_EQ(Simulate(s, 2.5 * 1.3).size(), 0u);
}

TEST(SimulateParticles, BurstLoopRepeatsAgesButDrawsNewParticles) {
  ParticleSettings s = Defaults();
  s.emit = 2;
  s.fadeIn = 0;
  s.fadeOut = 0;
  const std::vector<ParticleSprite> a = Simulate(s, 0.7);
  const std::vector<ParticleSprite> b = Simulate(s, 0.7 + 2.5);
  ASSERT_EQ(a.size(), b.size()) << "same ages, so the same slots are alive";
  EXPECT_NE(a[0].x, b[0].x) << "the cycle number changes every particle's draws";
}

TEST(SimulateParticles, DragBelowItsThresholdIsNoDrag) {
  ParticleSettings s = Defaults();
  s.gravity = 80;
  const std::vector<ParticleSprite> none = Simulate(s, 1.3);
  s.drag = 0.0001;
  EXPECT_TRUE(SameBits(Simulate(s, 1.3), none));
  s.drag = 0.00011;
  const std::vector<ParticleSprite> tiny = Simulate(s, 1.3);
  ASSERT_EQ(tiny.size(), none.size());
  EXPECT_NEAR(tiny[5].y, none[5].y, 0.5) << "the exponential form, barely different";
}

TEST(SimulateParticles, RadialPointLaunchIgnoresDirection) {
  ParticleSettings s = Defaults();
  s.emitter = ParticleEmitter::Point;
  s.radial = 1.0;
  s.particles = 400;
  s.fadeIn = 0;
  int left = 0, right = 0, up = 0, down = 0;
  for (const ParticleSprite& p : Simulate(s, 0.5)) {
    left += p.x < 960;
    right += p.x > 960;
    up += p.y < 540;
    down += p.y > 540;
  }
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);
  EXPECT_GT(up, 100);
  EXPECT_GT(down, 100);
}

TEST(SimulateParticles, RestingStretchedParticleKeepsItsLengthAndTurn) {
  ParticleSettings s = Defaults();
  s.speed = 0;
  s.stretch = 200;
  s.aspect = 300;
  s.rotation = 30;
  for (const ParticleSprite& p : Simulate(s, 1.0)) {
    EXPECT_NEAR(p.halfLength, 3 * p.halfWidth, 1e-3);
    EXPECT_NEAR(p.angle, 30 * std::numbers::pi / 180, 1e-6);
  }
}

TEST(SimulateParticles, ColoursComeFromTheRampWithoutVariation) {
  ParticleSettings s = Defaults();
  s.color.colorStops = {{0, 1.5, 0.25, -0.5, 50, zk::look::GradientStopInterpolation::Linear}};
  for (const ParticleSprite& p : Simulate(s, 1.0)) {
    EXPECT_EQ(p.red, 1.0f);
    EXPECT_EQ(p.green, 0.25f);
    EXPECT_EQ(p.blue, 0.0f);
  }
  s.colorVariation = 100;
  s.color.colorStops = {{0, 1, 0, 0, 50, zk::look::GradientStopInterpolation::Linear}};
  int greenish = 0;
  for (const ParticleSprite& p : Simulate(s, 1.0)) greenish += p.green > 0.05f;
  EXPECT_GT(greenish, 20) << "hue turns spread red particles around the wheel";
}

}  // namespace
}  // namespace mt::project
