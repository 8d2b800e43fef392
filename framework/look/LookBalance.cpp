#include "framework/look/LookBalance.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/look/LookColor.h"
#include "framework/look/LookRender.h"

namespace zk::look {
namespace {

constexpr int kRenderBudget = 12;

struct Stats {
  float warmth = 0.0f;
  float greenExcess = 0.0f;
  float low = 0.0f;
  float median = 0.0f;
  float high = 0.0f;
};

struct Control {
  int slot = -1;  // -1: the table has no such parameter; never adjusted
  float value = 0.0f;
  float lower = 0.0f;
  float upper = 0.0f;
  float step = 0.0f;
  float slope = 0.0f;
  bool Solved() const { return slot >= 0; }
};

enum ControlIndex { kExposure = 0, kTemperature = 1, kTint = 2, kContrast = 3 };

Control MakeControl(const wchar_t* name, float lower, float upper, float step) {
  Control control;
  control.lower = lower;
  control.upper = upper;
  control.step = step;
  if (const LookParam* row = FindLookParam(name)) {
    control.slot = row->slot;
    control.lower = std::max(lower, static_cast<float>(row->minimum));
    control.upper = std::min(upper, static_cast<float>(row->maximum));
  }
  return control;
}

float EncodeSrgb(float c) {
  c = c > 0.0f ? std::min(c, 1.0f) : 0.0f;  // a NaN counts as black
  return c < 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Stats Measure(const LookImage& image) {
  const std::size_t n = image.PixelCount();
  std::array<std::size_t, 256> histogram{};
  double weighted[3] = {0, 0, 0};
  double plain[3] = {0, 0, 0};
  double weightSum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const float* p = image.pixels.data() + i * 3;
    const LookRgb e{EncodeSrgb(p[0]), EncodeSrgb(p[1]), EncodeSrgb(p[2])};
    const float l = Luma(e);
    const float chroma = MaxOf(e) - MinOf(e);
    ++histogram[static_cast<std::size_t>(std::clamp(static_cast<int>(l * 255.0f + 0.5f), 0, 255))];
    // Near-neutral pixels: neither near black, near white nor strongly coloured.
    const float w =
        SmoothStep(0.03f, 0.10f, l) * (1.0f - SmoothStep(0.90f, 0.97f, l)) * (1.0f - SmoothStep(0.10f, 0.40f, chroma));
    const float rgb[3] = {e.r, e.g, e.b};
    for (int c = 0; c < 3; ++c) {
      weighted[c] += static_cast<double>(w) * rgb[c];
      plain[c] += rgb[c];
    }
    weightSum += w;
  }
  double mean[3];
  const bool useWeights = weightSum >= 0.02 * static_cast<double>(n);
  for (int c = 0; c < 3; ++c) mean[c] = useWeights ? weighted[c] / weightSum : plain[c] / static_cast<double>(n);
  Stats stats;
  stats.warmth = static_cast<float>(mean[0] - mean[2]);
  stats.greenExcess = static_cast<float>(mean[1] - (mean[0] + mean[2]) / 2.0);
  auto percentile = [&](double fraction) {
    const double needed = fraction * static_cast<double>(n);
    std::size_t running = 0;
    for (std::size_t bin = 0; bin < histogram.size(); ++bin) {
      running += histogram[bin];
      if (static_cast<double>(running) >= needed) return static_cast<float>(bin) / 255.0f;
    }
    return 1.0f;
  };
  stats.low = percentile(0.02);
  stats.median = percentile(0.5);
  stats.high = percentile(0.98);
  return stats;
}

float ErrorOf(int control, const Stats& s, const LookBalanceTargets& targets) {
  switch (control) {
    case kExposure:
      return s.median - targets.median;
    case kTemperature:
      return s.warmth;
    case kTint:
      return s.greenExcess;
    default:
      return (s.high - s.low) - targets.spread;
  }
}

std::array<float, 4> Summary(const Stats& s) {
  return {s.warmth, s.greenExcess, s.median, s.high - s.low};
}

float RoundTo(float value, float unit) {
  return static_cast<float>(std::round(static_cast<double>(value) / unit) * unit);
}

// Renders the frame under the controls' values and measures it; false when
// the render could not be done.
struct Solver {
  const LookImage& image;
  const LookBalanceTargets& targets;
  platform::WorkerPool* pool;
  std::array<Control, 4> controls;
  LookBalanceResult& result;

  bool Render(Stats* stats) {
    LookPayload payload = LookPayload::Defaults();
    for (const Control& c : controls) {
      if (c.Solved()) payload.slots[static_cast<std::size_t>(c.slot)] = c.value;
    }
    // Memory that cannot be had is a refusal of this solve, not an exception
    // leaving the worker that runs it.
    LookImage copy;
    try {
      copy = image;
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!RenderLook(copy, payload, pool)) return false;
    ++result.renders;
    *stats = Measure(copy);
    return true;
  }
};

float Clamp(float v, float lo, float hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, std::size_t stride, int maxWidth) {
  LookImage out;
  if (pixels == nullptr || width < 1 || height < 1) return out;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (stride == 0) stride = rowBytes;
  if (stride < rowBytes) return out;
  static const std::array<float, 256> kDecode = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
      const float c = std::min(static_cast<float>(i) / 255.0f, 1.0f);
      table[i] = c < 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return table;
  }();
  const int m = maxWidth > 1 ? maxWidth : 1;
  const int factor = std::max(1, (width + m - 1) / m);
  out.width = static_cast<std::uint32_t>(std::max(1, width / factor));
  out.height = static_cast<std::uint32_t>(std::max(1, height / factor));
  out.pixels.assign(out.PixelCount() * 3, 0.0f);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // A box past the last row (a frame shorter than the factor) averages the
    // rows that exist; columns are whole by construction.
    const int firstRow = static_cast<int>(y) * factor;
    const int rows = std::min(factor, height - firstRow);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const int firstColumn = static_cast<int>(x) * factor;
      const int columns = std::min(factor, width - firstColumn);
      float sum[3] = {0, 0, 0};
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(firstRow + r) * stride;
        for (int c = 0; c < columns; ++c) {
          const std::uint8_t* px = row + static_cast<std::size_t>(firstColumn + c) * 4;
          sum[0] += kDecode[px[2]];
          sum[1] += kDecode[px[1]];
          sum[2] += kDecode[px[0]];
        }
      }
      const float scale = 1.0f / static_cast<float>(rows * columns);
      float* dst = out.pixels.data() + (static_cast<std::size_t>(y) * out.width + x) * 3;
      for (int c = 0; c < 3; ++c) dst[c] = sum[c] * scale;
    }
  }
  return out;
}

LookBalanceResult SolveLookBalance(const LookImage& image, const LookBalanceTargets& targets,
                                   platform::WorkerPool* pool) {
  LookBalanceResult result;
  if (!image.IsValid()) {
    result.message = "The frame has no picture to balance.";
    return result;
  }
  const float limit = std::max(targets.exposureLimit, 0.0f);
  Solver solver{image,
                targets,
                pool,
                {MakeControl(L"Exposure", -limit, limit, 0.5f), MakeControl(L"Temperature", -100.0f, 100.0f, 15.0f),
                 MakeControl(L"Tint", -100.0f, 100.0f, 15.0f),
                 MakeControl(L"Contrast", targets.contrastMin, targets.contrastMax, 15.0f)},
                result};
  const std::string renderFailure = "There was not enough memory to balance the frame. Close other work and try again.";
  Stats current;
  if (!solver.Render(&current)) {
    result.message = renderFailure;
    return result;
  }
  result.before = Summary(current);
  if (current.high < 0.04f) {
    result.message =
        "The frame at the playhead is too dark to balance. Move the playhead to a lit frame and try again.";
    return result;
  }
  if (current.low > 0.96f) {
    result.message =
        "The frame at the playhead is too bright to balance. Move the playhead to a frame with detail and try again.";
    return result;
  }

  // Slope pass: probe each control, take a Newton step, then refine the slope
  // to the secant through the step.
  for (int i = 0; i < 4; ++i) {
    Control& c = solver.controls[static_cast<std::size_t>(i)];
    if (!c.Solved()) continue;
    const float e0 = ErrorOf(i, current, targets);
    const float old = c.value;
    const float probe = Clamp(old + c.step, c.lower, c.upper);
    if (std::fabs(probe - old) < 1e-6f) continue;
    c.value = probe;
    Stats probed;
    if (!solver.Render(&probed)) {
      result.message = renderFailure;
      return result;
    }
    c.slope = (ErrorOf(i, probed, targets) - e0) / (probe - old);
    c.value = old;
    if (std::fabs(c.slope) >= 1e-6f) {
      const float newton = old - e0 / c.slope;
      if (std::isfinite(newton)) c.value = Clamp(newton, c.lower, c.upper);
    }
    Stats stepped;
    if (!solver.Render(&stepped)) {
      result.message = renderFailure;
      return result;
    }
    if (std::fabs(c.value - old) > 1e-6f) c.slope = (ErrorOf(i, stepped, targets) - e0) / (c.value - old);
    current = stepped;
  }

  // Refinement: all controls from the same statistics, one render a round.
  while (result.renders < kRenderBudget) {
    for (int i = 0; i < 4; ++i) {
      Control& c = solver.controls[static_cast<std::size_t>(i)];
      if (!c.Solved() || std::fabs(c.slope) < 1e-6f) continue;
      const float next = c.value - ErrorOf(i, current, targets) / c.slope;
      if (std::isfinite(next)) c.value = Clamp(next, c.lower, c.upper);
    }
    if (!solver.Render(&current)) {
      result.message = renderFailure;
      return result;
    }
  }

  const auto& c = solver.controls;
  result.exposure = RoundTo(c[kExposure].value, 0.01f);
  result.temperature = RoundTo(c[kTemperature].value, 0.1f);
  result.tint = RoundTo(c[kTint].value, 0.1f);
  result.contrast = RoundTo(c[kContrast].value, 0.1f);
  result.after = Summary(current);
  result.ok = true;
  return result;
}

LookPayload LookBalancePayload(const LookBalanceResult& result) {
  LookPayload payload = LookPayload::Defaults();
  const std::pair<const wchar_t*, float> values[] = {{L"Temperature", result.temperature},
                                                     {L"Tint", result.tint},
                                                     {L"Exposure", result.exposure},
                                                     {L"Contrast", result.contrast}};
  for (const auto& [name, value] : values) {
    if (const LookParam* row = FindLookParam(name)) payload.slots[static_cast<std::size_t>(row->slot)] = value;
  }
  return payload;
}

}  // namespace zk::look
