#include "gfx/raster/titles/TitleSceneGpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ui/render/device/GpuWrites.h"
#include "framework/ui/render/raster/Canvas.h"

namespace mt::gfx {

namespace detail {

// The planes a draw works in, each over a window of the frame: the output and layer over
// the pixels some job may write, the coverage masks over the boxes coverage jobs write
// (reads outside a window see zero). Kept by the drawer between frames: its queue runs
// one pass at a time.
struct Window {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool Contains(std::int32_t px, std::int32_t py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  std::size_t Index(std::int32_t px, std::int32_t py) const {
    return static_cast<std::size_t>(py - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px - x);
  }
  std::size_t Size() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

struct TitleScenePlanes {
  Window out;
  Window cover;
  std::vector<float> fill;     // cover window
  std::vector<float> outline;  // cover window
  std::vector<float> output;   // out window, premultiplied r, g, b, a
  std::vector<float> layer;    // out window, premultiplied r, g, b, a
};

}  // namespace detail

namespace {

using titlescene::Built;
using titlescene::Job;
using titlescene::Pass;
using titlescene::Segment;

// What one draw needs, copied so that the pass may run after Draw returned.
struct Frame {
  Built built;
  std::vector<titlescene::Image> images;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

using detail::Window;
using Planes = detail::TitleScenePlanes;

float BandTop(const Job& job) {
  float top = 0.0f;
  std::memcpy(&top, &job.band[2], sizeof top);
  return top;
}

void Over(float* dst, const float src[4]) {
  const float k = 1.0f - src[3];
  dst[0] = src[0] + dst[0] * k;
  dst[1] = src[1] + dst[1] * k;
  dst[2] = src[2] + dst[2] * k;
  dst[3] = src[3] + dst[3] * k;
}

void OverScaled(float* dst, const float color[4], float v) {
  const float src[4] = {color[0] * v, color[1] * v, color[2] * v, color[3] * v};
  Over(dst, src);
}

// Coverage shaped for small text: lifted, then gamma-shaped toward the ink's lightness.
float ShapeCoverage(float c, const float color[4], float contrast) {
  if (!(contrast > 0.0f) || c <= 0.0f || c >= 1.0f) return c;
  const float lifted = std::min(c + 0.5f * c * (1.0f - c), 1.0f);
  const float a = color[3] > 0.0f ? color[3] : 1.0f;
  const float luminance = std::clamp((0.299f * color[0] + 0.587f * color[1] + 0.114f * color[2]) / a, 0.0f, 1.0f);
  const float light = std::pow(lifted, 1.0f / 1.8f);
  const float dark = 1.0f - std::pow(1.0f - lifted, 1.0f / 1.8f);
  const float shaped = luminance * light + (1.0f - luminance) * dark;
  return c + contrast * (shaped - c);
}

float Bilinear(const std::vector<float>& plane, std::int32_t w, std::int32_t h, float x, float y) {
  // x, y in plane pixels, sample centres at +0.5.
  const float fx = x - 0.5f;
  const float fy = y - 0.5f;
  const float x0f = std::floor(fx);
  const float y0f = std::floor(fy);
  const float tx = fx - x0f;
  const float ty = fy - y0f;
  const auto x0 = static_cast<std::int64_t>(x0f);
  const auto y0 = static_cast<std::int64_t>(y0f);
  const auto at = [&](std::int64_t px, std::int64_t py) {
    if (px < 0 || py < 0 || px >= w || py >= h) return 0.0f;
    return plane[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
  };
  const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
  const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

float SegmentDistance(const Segment& s, float px, float py) {
  const float dx = s.x1 - s.x0;
  const float dy = s.y1 - s.y0;
  const float len = dx * dx + dy * dy;
  float t = len > 0.0f ? ((px - s.x0) * dx + (py - s.y0) * dy) / len : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

float RoundedRectDistance(const float edges[4], float radius, float px, float py) {
  const float cx = 0.5f * (edges[0] + edges[2]);
  const float cy = 0.5f * (edges[1] + edges[3]);
  const float hx = 0.5f * (edges[2] - edges[0]) - radius;
  const float hy = 0.5f * (edges[3] - edges[1]) - radius;
  const float qx = std::fabs(px - cx) - hx;
  const float qy = std::fabs(py - cy) - hy;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float inside = std::min(std::max(qx, qy), 0.0f);
  return outside + inside - radius;
}

// Rows [y0, y1) of one job's area under a band job: the exact area per pixel.
struct BandScratch {
  std::vector<zk::ui::raster::CoverageEdge> edges;
  std::vector<float> accumulation;
  std::vector<float> coverage;
};

// Computes the coverage of band `k` of a job into scratch.coverage (job width × 4 rows).
void BandArea(const Built& built, const Job& job, std::uint32_t k, BandScratch& scratch, bool withHorizontal) {
  const auto left = static_cast<std::int32_t>(job.rect[0]);
  const auto right = static_cast<std::int32_t>(job.rect[2]);
  const float top = BandTop(job) + static_cast<float>(k) * titlescene::kBandRows;
  const std::size_t pair = (static_cast<std::size_t>(job.band[0]) + k) * 2;
  const std::uint32_t first = built.bands[pair];
  const std::uint32_t count = built.bands[pair + 1];
  scratch.edges.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const Segment& s = built.segments[first + i];
    if (!withHorizontal && s.y0 == s.y1) continue;
    scratch.edges.push_back({{s.x0 + job.extra[0] - static_cast<float>(left), s.y0 + job.extra[1] - top},
                             {s.x1 + job.extra[0] - static_cast<float>(left), s.y1 + job.extra[1] - top}});
  }
  const std::int32_t width = right - left;
  scratch.coverage.resize(static_cast<std::size_t>(width) * titlescene::kBandRows);
  zk::ui::raster::EdgeCoverage(scratch.edges.data(), scratch.edges.size(), width, titlescene::kBandRows,
                               zk::ui::raster::FillRule::NonZero, scratch.accumulation, scratch.coverage.data());
}

// One job of a step over rows [rowBegin, rowEnd) (frame coordinates).
void RunJob(const Frame& frame, Planes& planes, Pass pass, bool toLayer, std::int32_t image, const Job& job,
            std::int32_t rowBegin, std::int32_t rowEnd, BandScratch& scratch) {
  const Built& built = frame.built;
  const auto l = static_cast<std::int32_t>(job.rect[0]);
  const auto t = static_cast<std::int32_t>(job.rect[1]);
  const auto r = static_cast<std::int32_t>(job.rect[2]);
  const auto b = static_cast<std::int32_t>(job.rect[3]);
  const std::int32_t y0 = std::max(t, rowBegin);
  const std::int32_t y1 = std::min(b, rowEnd);
  if (y0 >= y1 || l >= r) return;
  const auto coverIndex = [&](std::int32_t x, std::int32_t y) { return planes.cover.Index(x, y); };
  const auto frameIndex = [&](std::int32_t x, std::int32_t y) { return planes.out.Index(x, y) * 4; };
  const auto coverAt = [&](const std::vector<float>& plane, std::int32_t x, std::int32_t y) {
    return planes.cover.Contains(x, y) ? plane[coverIndex(x, y)] : 0.0f;
  };
  std::vector<float>& target = toLayer ? planes.layer : planes.output;
  switch (pass) {
    case Pass::ClearCoverage:
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          planes.fill[coverIndex(x, y)] = 0.0f;
          planes.outline[coverIndex(x, y)] = 0.0f;
        }
      }
      return;
    case Pass::ClearLayer:
      for (std::int32_t y = y0; y < y1; ++y) std::fill_n(&planes.layer[frameIndex(l, y)], (r - l) * 4, 0.0f);
      return;
    case Pass::FillCoverage:
    case Pass::StrokeCoverage:
    case Pass::ColorCoverage: {
      const float top = BandTop(job);
      for (std::uint32_t k = 0; k < job.band[1]; ++k) {
        const auto bandTop = static_cast<std::int32_t>(top) + static_cast<std::int32_t>(k) * titlescene::kBandRows;
        const std::int32_t a0 = std::max(bandTop, y0);
        const std::int32_t a1 = std::min(bandTop + titlescene::kBandRows, y1);
        if (a0 >= a1) continue;
        BandArea(built, job, k, scratch, false);
        for (std::int32_t y = a0; y < a1; ++y) {
          const float* area =
              &scratch.coverage[static_cast<std::size_t>(y - bandTop) * static_cast<std::size_t>(r - l)];
          for (std::int32_t x = l; x < r; ++x) {
            float c = area[x - l];
            if (pass == Pass::FillCoverage) {
              float& m = planes.fill[coverIndex(x, y)];
              m = std::min(m + c, 1.0f);
            } else if (pass == Pass::StrokeCoverage) {
              const float px = static_cast<float>(x) + 0.5f - job.extra[0];
              const float py = static_cast<float>(y) + 0.5f - job.extra[1];
              const std::size_t pair = (static_cast<std::size_t>(job.band[0]) + k) * 2;
              float nearest = 1e30f;
              for (std::uint32_t i = 0; i < built.bands[pair + 1]; ++i) {
                nearest = std::min(nearest, SegmentDistance(built.segments[built.bands[pair] + i], px, py));
              }
              c = std::max(c, std::clamp(job.params[0] + 0.5f - nearest, 0.0f, 1.0f));
              float& m = planes.outline[coverIndex(x, y)];
              m = std::max(m, c);
            } else {
              if (!planes.out.Contains(x, y)) continue;
              OverScaled(&target[frameIndex(x, y)], job.color, ShapeCoverage(c, job.color, job.params[1]));
            }
          }
        }
      }
      return;
    }
    case Pass::ShadowComposite:
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          float covered = 0.0f;
          for (std::uint32_t i = 0; i < built.shadowTapCount; ++i) {
            const titlescene::ShadowTap& tap = built.shadowTaps[i];
            const float sx = static_cast<float>(x - planes.cover.x) + 0.5f - tap.dx;
            const float sy = static_cast<float>(y - planes.cover.y) + 0.5f - tap.dy;
            const float a =
                Bilinear(planes.fill, planes.cover.width, planes.cover.height, sx, sy) * tap.weight * job.params[0];
            covered = covered + a * (1.0f - covered);
          }
          if (covered > 0.0f) OverScaled(&planes.output[frameIndex(x, y)], job.color, covered);
        }
      }
      return;
    case Pass::StrokeComposite:
    case Pass::FillComposite:
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          const float c = coverAt(pass == Pass::FillComposite ? planes.fill : planes.outline, x, y);
          if (!(c > 0.0f)) continue;
          const float k = job.params[1];
          const float v =
              pass == Pass::FillComposite ? ShapeCoverage(c, job.color, k) : c * (k + 1.0f) / (c * k + 1.0f);
          OverScaled(&planes.output[frameIndex(x, y)], job.color, v);
        }
      }
      return;
    case Pass::ColorImage: {
      if (image < 0 || static_cast<std::size_t>(image) >= frame.images.size()) return;
      const titlescene::Image& img = frame.images[static_cast<std::size_t>(image)];
      const float w = job.extra[2];
      const float h = job.extra[3];
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          const float px = static_cast<float>(x) + 0.5f;
          const float py = static_cast<float>(y) + 0.5f;
          const float u = job.params[0] * px + job.params[2] * py + job.extra[0] - 0.5f;
          const float v = job.params[1] * px + job.params[3] * py + job.extra[1] - 0.5f;
          if (u < -1.0f || v < -1.0f || u > w || v > h) continue;
          const float uf = std::floor(u);
          const float vf = std::floor(v);
          const float fu = u - uf;
          const float fv = v - vf;
          float src[4] = {0, 0, 0, 0};
          for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
              const auto sx = static_cast<std::int64_t>(uf) + i;
              const auto sy = static_cast<std::int64_t>(vf) + j;
              if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
              const float weight = (i ? fu : 1 - fu) * (j ? fv : 1 - fv);
              const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(img.width) +
                                                   static_cast<std::size_t>(sx)) *
                                                  4];
              src[0] += weight * static_cast<float>(p[2]) / 255.0f;  // bytes are B, G, R, A
              src[1] += weight * static_cast<float>(p[1]) / 255.0f;
              src[2] += weight * static_cast<float>(p[0]) / 255.0f;
              src[3] += weight * static_cast<float>(p[3]) / 255.0f;
            }
          }
          if (src[3] > 0.0f) Over(&target[frameIndex(x, y)], src);
        }
      }
      return;
    }
    case Pass::LayerComposite:
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          const float* texel = &planes.layer[frameIndex(x, y)];
          if (texel[3] > 0.0f) OverScaled(&planes.output[frameIndex(x, y)], texel, job.params[0]);
        }
      }
      return;
    case Pass::PlateFill:
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = l; x < r; ++x) {
          const float d =
              RoundedRectDistance(job.extra, job.params[0], static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          const float v = std::clamp(0.5f - d, 0.0f, 1.0f);
          if (v > 0.0f) OverScaled(&planes.output[frameIndex(x, y)], job.color, v);
        }
      }
      return;
  }
}

bool IsCoveragePass(Pass pass) {
  return pass == Pass::ClearCoverage || pass == Pass::FillCoverage || pass == Pass::StrokeCoverage;
}

// The union of the job rectangles of the passes that write the window, clipped.
Window WindowOf(const Built& built, bool coverage, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom) {
  std::int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (const titlescene::Step& step : built.steps) {
    if (IsCoveragePass(step.pass) != coverage || step.count <= 0 || step.first < 0 ||
        static_cast<std::size_t>(step.first + step.count) > built.jobs.size()) {
      continue;
    }
    for (std::int32_t j = step.first; j < step.first + step.count; ++j) {
      const Job& job = built.jobs[static_cast<std::size_t>(j)];
      l = std::min(l, std::max(static_cast<std::int32_t>(job.rect[0]), left));
      t = std::min(t, std::max(static_cast<std::int32_t>(job.rect[1]), top));
      r = std::max(r, std::min(static_cast<std::int32_t>(job.rect[2]), right));
      b = std::max(b, std::min(static_cast<std::int32_t>(job.rect[3]), bottom));
    }
  }
  if (l >= r || t >= b) return Window{};
  return Window{l, t, r - l, b - t};
}

bool RunScene(zk::platform::WorkerPool& pool, const Frame& frame, zk::ui::Texture& texture, Planes& planes) {
  const Built& built = frame.built;
  const auto pad = static_cast<std::int32_t>(built.pad);
  planes.out = WindowOf(built, false, 0, 0, frame.width, frame.height);
  planes.cover = WindowOf(built, true, -pad, -pad, frame.width + pad, frame.height + pad);
  planes.output.assign(planes.out.Size() * 4, 0.0f);
  if (built.usesCoverage) {
    planes.fill.assign(planes.cover.Size(), 0.0f);
    planes.outline.assign(planes.cover.Size(), 0.0f);
  }
  if (built.usesLayer) planes.layer.assign(planes.out.Size() * 4, 0.0f);

  bool ok = true;
  for (const titlescene::Step& step : built.steps) {
    if (step.count <= 0 || step.first < 0 || static_cast<std::size_t>(step.first + step.count) > built.jobs.size()) {
      continue;
    }
    const bool coverage =
        step.pass == Pass::ClearCoverage || step.pass == Pass::FillCoverage || step.pass == Pass::StrokeCoverage;
    if ((coverage || step.pass == Pass::ShadowComposite || step.pass == Pass::StrokeComposite ||
         step.pass == Pass::FillComposite) &&
        !built.usesCoverage) {
      continue;
    }
    if ((step.toLayer || step.pass == Pass::LayerComposite || step.pass == Pass::ClearLayer) && !built.usesLayer) {
      continue;
    }
    std::int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (std::int32_t j = step.first; j < step.first + step.count; ++j) {
      top = std::min(top, static_cast<std::int32_t>(built.jobs[static_cast<std::size_t>(j)].rect[1]));
      bottom = std::max(bottom, static_cast<std::int32_t>(built.jobs[static_cast<std::size_t>(j)].rect[3]));
    }
    const Window& window = coverage ? planes.cover : planes.out;
    const std::int32_t limitTop = window.y;
    const std::int32_t limitBottom = window.y + window.height;
    top = std::max(top, limitTop);
    bottom = std::min(bottom, limitBottom);
    if (top >= bottom) continue;
    // Rows go to threads in groups of whole bands, so a band's area is computed once.
    const std::int32_t groups = (bottom - top + titlescene::kBandRows - 1) / titlescene::kBandRows;
    ok = pool.ForRange(static_cast<std::size_t>(groups), 2, [&](std::size_t g0, std::size_t g1) {
      BandScratch scratch;
      const std::int32_t r0 = top + static_cast<std::int32_t>(g0) * titlescene::kBandRows;
      const std::int32_t r1 = std::min(bottom, top + static_cast<std::int32_t>(g1) * titlescene::kBandRows);
      for (std::int32_t j = step.first; j < step.first + step.count; ++j) {
        RunJob(frame, planes, step.pass, step.toLayer, step.image, built.jobs[static_cast<std::size_t>(j)], r0, r1,
               scratch);
      }
    }) && ok;
  }

  std::shared_ptr<zk::ui::TextureImage> image = zk::ui::TextureImage::Make(texture.Descriptor());
  if (image == nullptr) return false;
  std::uint8_t* bytes = image->MutableLevel(0);
  const auto toByte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // Pixels outside the output window stay as the new image starts: transparent.
  for (std::int32_t y = planes.out.y; y < planes.out.y + planes.out.height; ++y) {
    for (std::int32_t x = planes.out.x; x < planes.out.x + planes.out.width; ++x) {
      const float* p = &planes.output[planes.out.Index(x, y) * 4];
      std::uint8_t* o =
          bytes +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)) * 4;
      const std::uint8_t a = toByte(p[3]);
      o[0] = std::min(toByte(p[2]), a);
      o[1] = std::min(toByte(p[1]), a);
      o[2] = std::min(toByte(p[0]), a);
      o[3] = a;
    }
  }
  return texture.Publish(std::move(image)) && ok;
}

}  // namespace

TitleSceneGpu::TitleSceneGpu()
    : pool_(std::make_shared<TitleTexturePool>()), planes_(std::make_shared<detail::TitleScenePlanes>()) {}

TitleSceneGpu::~TitleSceneGpu() = default;

void TitleSceneGpu::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  if (device == device_) return;
  // A new pool, not an emptied one: surfaces still out return to the old pool, which
  // goes with them, so nothing made for the old device comes back.
  pool_ = std::make_shared<TitleTexturePool>();
  queue_.reset();
  planes_ = std::make_shared<Planes>();
  device_ = std::move(device);
}

TitleTextureCounters TitleSceneGpu::Diagnostics() const {
  return pool_->Counters();
}

std::optional<TitleSurface> TitleSceneGpu::Draw(const titlescene::Scene& scene, const titlescene::Built& built) {
  lastError_.clear();
  if (device_ == nullptr || device_->Device() == nullptr) {
    lastError_ = "The shared GPU does not expose a Metal title device.";
    return std::nullopt;
  }
  if (built.width <= 0 || built.height <= 0) {
    lastError_ = "The title raster request is empty or invalid.";
    return std::nullopt;
  }
  zk::ui::GpuDevice& gpu = *device_->Device();
  if (queue_ == nullptr) queue_ = gpu.NewCommandQueue();
  std::shared_ptr<zk::ui::Texture> texture = pool_->Take(built.width, built.height);
  if (texture == nullptr) {
    zk::ui::TextureDescriptor descriptor;
    descriptor.format = zk::ui::PixelFormat::Bgra8Unorm;
    descriptor.width = static_cast<std::uint32_t>(built.width);
    descriptor.height = static_cast<std::uint32_t>(built.height);
    descriptor.usage = zk::ui::kUsageShaderRead | zk::ui::kUsageRenderTarget;
    texture = gpu.NewTexture(descriptor);
  }
  if (texture == nullptr || queue_ == nullptr) {
    lastError_ = "Metal could not allocate the title texture.";
    return std::nullopt;
  }
  auto frame = std::make_shared<Frame>();
  frame->built = built;
  frame->images = scene.images;
  frame->width = built.width;
  frame->height = built.height;
  TitleSurface surface = TitleTexturePool::Issue(pool_, texture, built.width, built.height);

  device_->LockSubmission();
  std::shared_ptr<zk::ui::CommandBuffer> buffer = queue_->NewCommandBuffer();
  if (buffer == nullptr) {
    device_->UnlockSubmission();
    lastError_ = "The shared GPU could not render the title texture.";
    return std::nullopt;
  }
  buffer->EncodePass([frame, texture, planes = planes_, pool = &buffer->Pool()] {
    return RunScene(*pool, *frame, *texture, *planes);
  });
  if (!zk::ui::PublishMetalGpuWrite(texture.get(), buffer.get(), surface.owner)) {
    device_->UnlockSubmission();
    lastError_ = "The shared GPU could not render the title texture.";
    return std::nullopt;
  }
  buffer->Commit();
  device_->UnlockSubmission();
  return surface;
}

}  // namespace mt::gfx
