#include "project/presets/ParticleSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace mt::project {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Marks a buffer entry whose slot drew nothing: a visible sprite's opacity is
// above 0.002.
constexpr float kNoSprite = -1.0f;

double Fract(double v) {
  return v - std::floor(v);
}

double HashOf(double s) {
  return Fract(std::sin(s) * 43758.5453);
}

// The hash at an integer lattice point of the turbulence noise.
double LatticeHash(double x, double y, double z) {
  return HashOf(std::fma(z, 37.719, std::fma(x, 12.9898, y * 78.233)));
}

// Smoothed value noise in [0, 1).
double ParticleNoise(double x, double y, double z) {
  const double X = std::floor(x);
  const double Y = std::floor(y);
  const double fx = x - X;
  const double fy = y - Y;
  const double sx = fx * fx * (3.0 - 2.0 * fx);
  const double sy = fy * fy * (3.0 - 2.0 * fy);
  const double h00 = LatticeHash(X, Y, z);
  const double h10 = LatticeHash(X + 1.0, Y, z);
  const double h01 = LatticeHash(X, Y + 1.0, z);
  const double h11 = LatticeHash(X + 1.0, Y + 1.0, z);
  const double top = h00 + (h10 - h00) * sx;
  const double bottom = h01 + (h11 - h01) * sx;
  return top + (bottom - top) * sy;
}

double Clamp01(double v) {
  if (v > 1.0) v = 1.0;
  if (v < 0.0) v = 0.0;
  return v;
}

struct Vec {
  double x = 0.0;
  double y = 0.0;
};

// What does not depend on the slot, in frame heights and seconds.
struct Frame {
  const ParticleSettings* s = nullptr;
  const zk::look::GradientRampSampler* color = nullptr;  // the settings' ramp, prepared once
  double time = 0.0;
  double height = 0.0;
  Vec center;
  double halfWidth = 0.0;
  double halfHeight = 0.0;
  double cosA = 1.0;  // emitter turn
  double sinA = 0.0;
  Vec accel;
  double noiseScale = 0.0;
  double noiseDrift = 0.0;
  double turbulence = 0.0;
  double orbit = 0.0;  // radians per second
  double opacity = 0.0;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  // The hash's z terms, evaluated once as the determinism rules ask.
  double zPhase = 3.0 * 37.719;
  double zLife = 5.0 * 37.719;
  double zParticle = 19.0 * 37.719;
  double yParticle[10] = {};  // k x 78.233 for k = 1..9
};

// Writes the sprite of slot `i` into `out`, or marks it kNoSprite.
void SimulateSlot(const Frame& f, std::int32_t slot, ParticleSprite& out) {
  const ParticleSettings& s = *f.s;
  out.opacity = kNoSprite;
  const double i = slot;
  const double seedTerm = s.seed * 78.233;

  // Life and phase: fixed for the slot.
  const double lifeDraw = HashOf(std::fma(i, 12.9898, seedTerm) + f.zLife);
  const double life = std::max(s.life * (1.0 + s.lifeVariation * (2.0 * lifeDraw - 1.0)), 0.01);

  // Age within the current life and the number of that life.
  double u = 0.0;
  double cycle = 0.0;
  if (s.emit == 1) {  // Burst: born at 0, dead after one life
    u = f.time / life;
    if (!(u < 1.0)) return;
  } else if (s.emit == 2) {  // Burst Loop: all reborn every period
    const double period = std::max(s.life, 0.01);
    const double periods = f.time / period;
    cycle = std::floor(periods);
    const double age = period * Fract(periods);
    if (!(age < life)) return;
    u = age / life;
  } else {  // Continuous: each slot reborn at the end of its life, offset by its phase
    const double phase = HashOf(std::fma(i, 12.9898, seedTerm) + f.zPhase);
    const double w = phase + f.time / life;
    cycle = std::floor(w);
    u = w - cycle;
  }
  const double t = life * u;

  // The particle's own values: every rebirth draws new ones.
  const double ps = s.seed + (7.0 * i + 131.0 * cycle);
  double r[10];
  for (int k = 1; k <= 9; ++k) r[k] = HashOf(std::fma(ps, 12.9898, f.yParticle[k]) + f.zParticle);

  // Birth offset before the emitter turn.
  Vec local;
  const double phi = kTwoPi * r[1];
  switch (s.emitter) {
    case ParticleEmitter::Line:
      local = {f.halfWidth * (2.0 * r[1] - 1.0), 0.0};
      break;
    case ParticleEmitter::Rectangle:
      local = {f.halfWidth * (2.0 * r[1] - 1.0), f.halfHeight * (2.0 * r[2] - 1.0)};
      break;
    case ParticleEmitter::Ellipse:
      local = {f.halfWidth * std::cos(phi) * std::sqrt(r[2]), f.halfHeight * std::sin(phi) * std::sqrt(r[2])};
      break;
    case ParticleEmitter::Ring:
      local = {f.halfWidth * std::cos(phi), f.halfHeight * std::sin(phi)};
      break;
    case ParticleEmitter::Point:
      break;
  }

  // Launch direction, blended toward the outward direction by `radial`.
  Vec outward;
  const double offsetLength = std::hypot(local.x, local.y);
  if (offsetLength > 1e-6) {
    outward = {local.x / offsetLength, local.y / offsetLength};
  } else {
    const double psi = kTwoPi * r[3];
    outward = {std::cos(psi), std::sin(psi)};
  }
  const double theta = ((r[4] - 0.5) * s.spread + s.direction) * kRadians;
  Vec d = {std::cos(theta), -std::sin(theta)};
  if (s.radial > 0.0) {
    const Vec q = {outward.x * f.cosA - outward.y * f.sinA, outward.x * f.sinA + outward.y * f.cosA};
    d = {d.x + s.radial * (q.x - d.x), d.y + s.radial * (q.y - d.y)};
    const double length = std::hypot(d.x, d.y);
    if (length > 1e-6) d = {d.x / length, d.y / length};
  }
  const double launch = (s.speed / 100.0) * (1.0 + s.speedVariation * (2.0 * r[5] - 1.0));
  const Vec v0 = {d.x * launch, d.y * launch};

  // Motion from birth under constant acceleration, with or without drag.
  Vec displacement;
  Vec velocity;
  const Vec a = f.accel;
  const double k = s.drag;
  if (k > 0.0001) {
    const double e = std::exp(-k * t);
    const Vec terminal = {a.x / k, a.y / k};
    displacement = {terminal.x * t + (1.0 - e) * (v0.x - terminal.x) / k,
                    terminal.y * t + (1.0 - e) * (v0.y - terminal.y) / k};
    velocity = {(v0.x - terminal.x) * e + terminal.x, (v0.y - terminal.y) * e + terminal.y};
  } else {
    displacement = {v0.x * t + t * (0.5 * a.x * t), v0.y * t + t * (0.5 * a.y * t)};
    velocity = {v0.x + a.x * t, v0.y + a.y * t};
  }

  const Vec birth = {f.center.x + local.x * f.cosA - local.y * f.sinA,
                     f.center.y + local.x * f.sinA + local.y * f.cosA};
  Vec p = {birth.x + displacement.x, birth.y + displacement.y};

  // Turbulence: noise read at the birth point, growing over the life.
  if (f.turbulence > 0.0) {
    const double nx = birth.x * f.noiseScale + f.noiseDrift;
    const double ny = f.noiseScale * birth.y;
    const double n1 = 2.0 * (ParticleNoise(nx, ny, s.seed + 1.0) - 0.5);
    const double n2 = 2.0 * (ParticleNoise(nx + 31.7, ny - 17.3, s.seed + 2.0) - 0.5);
    p = {p.x + f.turbulence * n1 * u, p.y + f.turbulence * n2 * u};
    velocity = {velocity.x + f.turbulence * n1, velocity.y + f.turbulence * n2};
  }

  // Orbit about the emitter centre; the velocity is not turned.
  if (std::abs(f.orbit) > 1e-6) {
    const double turn = f.orbit * t;
    const double c = std::cos(turn);
    const double sn = std::sin(turn);
    const Vec rel = {p.x - f.center.x, p.y - f.center.y};
    p = {f.center.x + rel.x * c - rel.y * sn, f.center.y + rel.x * sn + rel.y * c};
  }

  double size = (s.size / 100.0) * (1.0 + s.sizeVariation * (2.0 * r[6] - 1.0)) * (1.0 + (s.grow / 100.0 - 1.0) * u);
  size = std::max(size, 0.0);
  if (!(size > 0.0)) return;

  // Colour over the life, with an optional hue turn per particle.
  const zk::look::GradientSample c = f.color->Sample(zk::look::NormalizeGradientCoordinate(s.color, u));
  double red = c.red;
  double green = c.green;
  double blue = c.blue;
  if (s.colorVariation > 0.0) {
    const double h = (r[7] - 0.5) * s.colorVariation * 3.6;
    if (std::abs(h) >= 0.0001) {
      const double ch = std::cos(h * kRadians);
      const double sh = std::sin(h * kRadians);
      red = Clamp01((0.299 + 0.701 * ch + 0.168 * sh) * c.red + (0.587 - 0.587 * ch + 0.330 * sh) * c.green +
                    (0.114 - 0.114 * ch - 0.497 * sh) * c.blue);
      green = Clamp01((0.299 - 0.299 * ch - 0.328 * sh) * c.red + (0.587 + 0.413 * ch + 0.035 * sh) * c.green +
                      (0.114 - 0.114 * ch + 0.292 * sh) * c.blue);
      blue = Clamp01((0.299 - 0.300 * ch + 1.250 * sh) * c.red + (0.587 - 0.588 * ch - 1.050 * sh) * c.green +
                     (0.114 + 0.886 * ch - 0.203 * sh) * c.blue);
    }
  }

  double o = f.opacity * c.alpha;
  if (f.fadeIn > 0.0 && u < f.fadeIn) o = o * u / f.fadeIn;
  if (f.fadeOut > 0.0 && u > 1.0 - f.fadeOut) o = o * (1.0 - u) / f.fadeOut;
  o = Clamp01(o);
  if (!(o > 0.002)) return;

  const double speed = std::hypot(velocity.x, velocity.y);
  double angle = s.rotation;
  if ((s.alignToMotion || s.stretch > 0.0) && speed > 1e-6) {
    angle += std::atan2(velocity.y, velocity.x) / kRadians;
  }
  angle += (r[8] - 0.5) * 360.0 * s.spinVariation + s.spin * (1.0 + s.spinVariation * (2.0 * r[9] - 1.0)) * t;

  double length = size * s.aspect / 100.0;
  if (s.stretch > 0.0) length *= 1.0 + (s.stretch / 100.0) * std::min(4.0 * speed, 6.0);

  out.x = static_cast<float>(p.x * f.height);
  out.y = static_cast<float>(p.y * f.height);
  out.halfLength = static_cast<float>(0.5 * length * f.height);
  out.halfWidth = static_cast<float>(0.5 * size * f.height);
  out.angle = static_cast<float>(angle * kRadians);
  out.red = static_cast<float>(Clamp01(red));
  out.green = static_cast<float>(Clamp01(green));
  out.blue = static_cast<float>(Clamp01(blue));
  out.opacity = static_cast<float>(o);
}

// Slots per chunk of the pool: a slot costs about a microsecond.
constexpr std::size_t kGrain = 64;

}  // namespace

double ParticleHash(double x, double y, double z) {
  return HashOf(std::fma(x, 12.9898, y * 78.233) + z * 37.719);
}

std::int32_t SimulateParticles(const ParticleSettings& settings, double time, double width, double height,
                               ParticleSprite* out, std::int32_t capacity) {
  return SimulateParticles(settings, time, width, height, out, capacity, zk::platform::WorkerPool::Interactive());
}

std::int32_t SimulateParticles(const ParticleSettings& s, double time, double width, double height, ParticleSprite* out,
                               std::int32_t capacity, zk::platform::WorkerPool& pool) {
  if (out == nullptr || capacity < 1 || s.particles < 1) return 0;
  if (!(width > 0.0) || !(height > 0.0) || !(time >= 0.0) || std::isinf(time)) return 0;

  const zk::look::GradientRampSampler color(s.color);
  Frame f;
  f.s = &s;
  f.color = &color;
  f.time = time;
  f.height = height;
  const double aspect = width / height;
  f.center = {aspect * s.emitterX / 100.0, s.emitterY / 100.0};
  f.halfWidth = aspect * s.emitterWidth / 200.0;
  f.halfHeight = s.emitterHeight / 200.0;
  const double turn = s.emitterAngle * kRadians;
  f.cosA = std::cos(turn);
  f.sinA = std::sin(turn);
  const double g = s.gravity / 100.0;
  const double gravityAngle = s.gravityAngle * kRadians;
  f.accel = {g * std::cos(gravityAngle) + s.windX / 100.0,
             (s.gravity / -100.0) * std::sin(gravityAngle) + s.windY / -100.0};
  f.turbulence = s.turbulence / 100.0;
  f.noiseScale = s.turbulenceScale / 100.0;
  f.noiseDrift = time * s.turbulenceSpeed / 100.0;
  f.orbit = s.orbit * kRadians;
  f.opacity = s.opacity / 100.0;
  f.fadeIn = s.fadeIn / 100.0;
  f.fadeOut = s.fadeOut / 100.0;
  for (int k = 1; k <= 9; ++k) f.yParticle[k] = k * 78.233;

  // Slots are computed in batches straight into the caller's buffer, one writer
  // per entry, then gathered toward the front in slot order. A batch never holds
  // more slots than the buffer has room left, so the lowest slots win when the
  // buffer fills.
  std::int32_t written = 0;
  std::int32_t next = 0;
  while (next < s.particles && written < capacity) {
    const std::int32_t batch = std::min(s.particles - next, capacity - written);
    ParticleSprite* const base = out + written;
    const std::int32_t first = next;
    const bool ran = pool.ForRange(static_cast<std::size_t>(batch), kGrain, [&](std::size_t begin, std::size_t end) {
      for (std::size_t j = begin; j < end; ++j) {
        SimulateSlot(f, first + static_cast<std::int32_t>(j), base[j]);
      }
    });
    if (!ran) return written;  // chunks that did not run left nothing usable
    for (std::int32_t j = 0; j < batch; ++j) {
      if (base[j].opacity == kNoSprite) continue;
      out[written++] = base[j];
    }
    next += batch;
  }
  return written;
}

}  // namespace mt::project
