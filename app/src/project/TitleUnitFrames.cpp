#include "project/TitleUnitFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "project/TitleAnimationModel.h"

namespace mt::project {

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept {
  if (!animation.enabled) return false;
  const auto preset = static_cast<int32_t>(animation.preset);
  if (preset == 2 || (preset >= 7 && preset <= 18)) return true;
  return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

TitleUnitFrame ComposeUnitFrame(const TitleUnitFrame& frame, const TitleUnitFrame& overlay) {
  TitleUnitFrame out = frame;
  out.offsetX += overlay.offsetX;
  out.offsetY += overlay.offsetY;
  out.rotation += overlay.rotation;
  out.skewX += overlay.skewX;
  out.skewY += overlay.skewY;
  out.scaleX *= overlay.scaleX;
  out.scaleY *= overlay.scaleY;
  out.opacity *= overlay.opacity;
  const double d = std::clamp(overlay.colorWeight, 0.0, 1.0);
  const double e = std::clamp(frame.colorWeight, 0.0, 1.0);
  const double f = 1.0 - (1.0 - e) * (1.0 - d);
  if (d > 0.0 && f > 0.0) {
    const auto mix = [&](float over, float under) {
      return static_cast<float>((over * d + under * e * (1.0 - d)) / f);
    };
    out.color = {mix(overlay.color.r, frame.color.r), mix(overlay.color.g, frame.color.g),
                 mix(overlay.color.b, frame.color.b), mix(overlay.color.a, frame.color.a)};
    out.colorWeight = f;
  }
  return out;
}

namespace {

double Frac(double v) {
  return v - std::floor(v);
}

// The six tints of Candy Pop and Confetti Toss, as 0xAARRGGBB.
constexpr uint32_t kCandyPalette[6] = {0xFFFF6FA5, 0xFFFFC24B, 0xFF6FE3C4, 0xFF8FB8FF, 0xFFC79BFF, 0xFFFF9A76};

zk::Color PaletteColor(uint32_t argb) {
  const auto channel = [argb](int shift) { return static_cast<float>(((argb >> shift) & 0xFF) / 255.0); };
  const uint32_t alpha = argb >> 24;
  return {channel(16), channel(8), channel(0), alpha == 0 ? 1.0f : channel(24)};
}

// A fully bright colour of hue h (0..1) at saturation s.
zk::Color HueColor(double h, double s) {
  const double h6 = 6.0 * h;
  int j = static_cast<int>(std::floor(h6)) % 6;
  if (j < 0) j += 6;
  const double f = h6 - std::floor(h6);
  const double m = 1.0 - s, down = 1.0 - s * f, up = 1.0 - s * (1.0 - f);
  double r = 1, g = 1, b = 1;
  switch (j) {
    case 0:
      r = 1, g = up, b = m;
      break;
    case 1:
      r = down, g = 1, b = m;
      break;
    case 2:
      r = m, g = 1, b = up;
      break;
    case 3:
      r = m, g = down, b = 1;
      break;
    case 4:
      r = up, g = m, b = 1;
      break;
    default:
      r = 1, g = m, b = down;
      break;
  }
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f};
}

void SetScale(TitleUnitFrame& frame, double scale) {
  frame.scaleX = frame.scaleY = scale;
}

}  // namespace

double EaseTitleUnitProgress(TitleUnitEase ease, double p) noexcept {
  switch (ease) {
    case TitleUnitEase::OutCubic:
      return 1.0 - std::pow(1.0 - p, 3);
    case TitleUnitEase::OutBack: {
      const double q = p - 1.0;
      return 1.0 + 2.70158 * q * q * q + 1.70158 * q * q;
    }
    case TitleUnitEase::InOutCubic:
      return p < 0.5 ? 4.0 * p * p * p : 1.0 - std::pow(2.0 - 2.0 * p, 3) / 2.0;
    case TitleUnitEase::Linear:
    default:
      return p;
  }
}

TitleUnitFrame CustomUnitFrame(const UnitMotion& motion, double x) noexcept {
  const double r = 1.0 - x;
  TitleUnitFrame f;
  f.offsetX = motion.offsetX * r;
  f.offsetY = motion.offsetY * r;
  f.scaleX = 1.0 + (motion.scaleX - 1.0) * r;
  f.scaleY = 1.0 + (motion.scaleY - 1.0) * r;
  f.rotation = motion.rotation * r;
  f.skewX = motion.skewX * r;
  f.skewY = motion.skewY * r;
  f.opacity = 1.0 + (motion.opacity - 1.0) * r;
  f.colorWeight = motion.colorMix * r;
  if (f.colorWeight > 0) f.color = motion.color;
  return f;
}

std::vector<uint64_t> TitleUnitOrderSlots(TitleUnitOrder order, uint64_t count, uint32_t seed) {
  std::vector<uint64_t> sequence;
  sequence.reserve(count);
  switch (order) {
    case TitleUnitOrder::Reverse:
      for (uint64_t i = count; i > 0; --i) sequence.push_back(i - 1);
      break;
    case TitleUnitOrder::CenterOut:
      if (count > 0) {
        const uint64_t m = (count - 1) / 2;
        sequence.push_back(m);
        for (uint64_t k = 1; sequence.size() < count; ++k) {
          if (m + k < count) sequence.push_back(m + k);
          if (k <= m && sequence.size() < count) sequence.push_back(m - k);
        }
      }
      break;
    case TitleUnitOrder::EdgesIn:
      if (count > 0) {
        uint64_t low = 0, high = count - 1;
        while (sequence.size() < count) {
          sequence.push_back(low);
          if (sequence.size() < count && low < high) sequence.push_back(high);
          ++low;
          --high;
        }
      }
      break;
    case TitleUnitOrder::Shuffled: {
      for (uint64_t i = 0; i < count; ++i) sequence.push_back(i);
      uint32_t x = seed <= 1 ? 1u : seed;
      for (uint64_t m = count; m >= 2; --m) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::swap(sequence[m - 1], sequence[x % m]);
      }
      break;
    }
    case TitleUnitOrder::Forward:
    default:
      for (uint64_t i = 0; i < count; ++i) sequence.push_back(i);
      break;
  }
  std::vector<uint64_t> slots(count, 0);
  for (uint64_t j = 0; j < count; ++j) slots[sequence[j]] = j;
  return slots;
}

namespace {

// Limits v to lo..hi; lo wins when the range is empty.
int64_t Limit(int64_t v, int64_t lo, int64_t hi) {
  return std::max(lo, std::min(v, hi));
}

}  // namespace

TitleUnitSchedule MakeStaggerSchedule(uint64_t count, const UnitMotion& motion, TitleUnitInterval window) {
  TitleUnitSchedule schedule;
  if (count == 0) return schedule;
  const auto [b, e] = window;
  const double span = e > b ? static_cast<double>(e - b) : 1.0;
  const double o = std::clamp(std::isnan(motion.overlap) ? 0.0 : motion.overlap, 0.0, 1.0);
  const std::vector<uint64_t> slots = TitleUnitOrderSlots(motion.order, count, motion.seed);
  schedule.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const double f = count == 1 ? 0.0 : o * static_cast<double>(slots[i]) / static_cast<double>(count - 1);
    const int64_t base = b + motion.syncOffset;
    const int64_t start = Limit(base + std::llround(f * span), b, e);
    const int64_t end = Limit(base + std::llround((f + 1.0 - o) * span), start, e);
    schedule.emplace_back(start, end);
  }
  return schedule;
}

TitleUnitSchedule MakeMarksSchedule(uint64_t count, const UnitMotion& motion, std::vector<int64_t> marks,
                                    TitleUnitInterval window) {
  TitleUnitSchedule schedule;
  if (count == 0 || marks.empty()) return schedule;
  std::sort(marks.begin(), marks.end());
  const auto [b, e] = window;
  const std::vector<uint64_t> slots = TitleUnitOrderSlots(motion.order, count, motion.seed);
  schedule.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t k = std::min<uint64_t>(slots[i], marks.size() - 1);
    const int64_t start = Limit(marks[k] + motion.syncOffset, b, e);
    int64_t end = e;
    if (motion.unitDuration > 0) {
      end = start + motion.unitDuration;
    } else if (k + 1 < marks.size()) {
      end = marks[k + 1] + motion.syncOffset;
    }
    schedule.emplace_back(start, Limit(end, start, e));
  }
  return schedule;
}

TitleUnitFrame PresetUnitFrame(TitleAnimationPreset preset, double x, uint64_t unitIndex) noexcept {
  constexpr double kPi = std::numbers::pi;
  TitleUnitFrame f;
  const double c = 1.0 - x;
  const double d = 1.0 - c * c * c;
  const double q = x - 1.0;
  const double back = 1.0 + 2.70158 * q * q * q + 1.70158 * q * q;
  const double sigma = unitIndex % 2 == 0 ? 1.0 : -1.0;
  const double fadeIn = std::min(3.5 * x, 1.0);
  f.opacity = fadeIn;
  switch (preset) {
    case TitleAnimationPreset::FadeUnits:
      f.opacity = x;
      break;
    case TitleAnimationPreset::WordPop:
      SetScale(f, 0.3 + 0.7 * back);
      break;
    case TitleAnimationPreset::WordWave:
      f.offsetY = c * (0.085 + 0.022 * std::sin(3 * kPi * x));
      SetScale(f, 0.86 + 0.14 * d);
      break;
    case TitleAnimationPreset::WordTumble:
      f.offsetY = -0.09 * c;
      SetScale(f, 0.45 + 0.55 * d);
      f.rotation = 150 * sigma * c;
      break;
    case TitleAnimationPreset::SkewSlide:
      f.offsetX = -0.14 * sigma * c;
      f.skewX = 34 * sigma * c;
      SetScale(f, 0.92 + 0.08 * d);
      break;
    case TitleAnimationPreset::ShearSnap: {
      const double k = 1.0 - std::floor(4 * x) / 4;
      f.skewX = 30 * sigma * k;
      f.skewY = -8 * sigma * k;
      f.scaleX = 1 + 0.1 * k;
      f.scaleY = 1 - 0.06 * k;
      break;
    }
    case TitleAnimationPreset::JellyMorph: {
      const double w = c * std::sin(3.5 * kPi * x);
      const double g = 0.62 + 0.38 * d;
      f.scaleX = (1 + 0.34 * w) * g;
      f.scaleY = (1 - 0.28 * w) * g;
      break;
    }
    case TitleAnimationPreset::CuteHop:
      f.offsetY = -0.075 * c * std::abs(std::sin(2 * kPi * x));
      f.scaleX = 1 + 0.16 * c * std::cos(2 * kPi * x);
      f.scaleY = 1 - 0.16 * c * std::cos(2 * kPi * x);
      break;
    case TitleAnimationPreset::HeartbeatWords:
      SetScale(f, 0.8 + 0.2 * d + 0.16 * c * std::sin(4 * kPi * x));
      break;
    case TitleAnimationPreset::RainbowMorph: {
      f.colorWeight = c;
      f.color = HueColor(Frac(0.11 * static_cast<double>(unitIndex) + 0.55 * x), 0.62);
      const double w = c * std::sin(2 * kPi * x);
      const double g = 0.7 + 0.3 * d;
      f.scaleX = (1 + 0.18 * w) * g;
      f.scaleY = (1 - 0.12 * w) * g;
      break;
    }
    case TitleAnimationPreset::CandyPop:
      f.colorWeight = c;
      f.color = PaletteColor(kCandyPalette[unitIndex % 6]);
      SetScale(f, 0.24 + 0.76 * back);
      f.rotation = 9 * sigma * c;
      break;
    case TitleAnimationPreset::ConfettiToss: {
      const double e = static_cast<double>(unitIndex);
      const double r1 = Frac(std::sin(12.9898 * e + 78.233) * 43758.5453);
      const double r2 = Frac(std::sin(12.9898 * e + 156.466) * 43758.5453);
      const double r3 = Frac(std::sin(12.9898 * e + 234.699) * 43758.5453);
      const double a = 2 * kPi * r1;
      const double distance = 0.16 + 0.14 * r2;
      f.offsetX = std::cos(a) * distance * c;
      f.offsetY = std::sin(a) * distance * c;
      SetScale(f, 0.35 + 0.65 * d);
      f.rotation = c * (r3 - 0.5) * 480;
      f.colorWeight = c;
      f.color = PaletteColor(kCandyPalette[(5 * unitIndex + 2) % 6]);
      break;
    }
    case TitleAnimationPreset::NeonPulse:
      f.opacity = std::sin(9 * kPi * x) <= 0 ? fadeIn * (1 - c * 0.66) : fadeIn;
      f.colorWeight = c;
      f.color = HueColor(Frac(0.52 + 0.1 * std::sin(2 * kPi * x)), 0.55);
      SetScale(f, 0.94 + 0.06 * d);
      break;
    default:
      break;
  }
  return f;
}

std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule, const UnitMotion& motion,
                                                    int64_t time) {
  std::vector<TitleUnitFrame> frames;
  if (text.empty() || schedule.empty()) return frames;
  const bool custom = motion.preset == TitleAnimationPreset::None;
  if (custom && !motion.Animates()) return frames;
  if (TitleAnimationUnitSpans(text, unit).size() != schedule.size()) return frames;
  const bool neutral = motion.preState == TitleUnitPreState::Neutral;
  bool active = false;
  for (const auto& [start, end] : schedule) {
    active = active || (neutral ? time >= start && time < end : time < end);
  }
  if (!active) return frames;
  frames.resize(schedule.size());
  for (size_t i = 0; i < schedule.size(); ++i) {
    const auto [start, end] = schedule[i];
    if (neutral && time < start) continue;
    double p = 1.0;
    if (time <= start) {
      p = 0.0;
    } else if (time < end) {
      p = static_cast<double>(time - start) / static_cast<double>(end - start);
    }
    const double eased = EaseTitleUnitProgress(motion.ease, p);
    if (!custom) {
      frames[i] = PresetUnitFrame(motion.preset, eased, i);
      continue;
    }
    frames[i] = CustomUnitFrame(motion, eased);
  }
  return frames;
}

}  // namespace mt::project
