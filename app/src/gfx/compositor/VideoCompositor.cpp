#include "gfx/compositor/VideoCompositor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "framework/look/LookRender.h"
#include "framework/ui/render/device/GpuWrites.h"
#include "gfx/compositor/EffectStack.h"
#include "gfx/compositor/LayerKernel.h"
#include "gfx/compositor/detail/KernelMath.h"
#include "gfx/compositor/detail/Kernels.h"

namespace mt::gfx {

using zk::ui::CommandBuffer;
using zk::ui::CommandBufferStatus;
using zk::ui::PixelFormat;
using zk::ui::Texture;
using zk::ui::TextureDescriptor;
using zk::ui::TextureImage;

namespace {

constexpr std::size_t kRowGrain = 4;

std::uint32_t FullMipLevels(std::uint32_t w, std::uint32_t h) {
  std::uint32_t levels = 1;
  while ((std::max(w, h) >> levels) > 0) ++levels;
  return levels;
}

std::shared_ptr<TextureImage> MakeHalfImage(std::uint32_t w, std::uint32_t h, std::uint32_t mipLevels) {
  TextureDescriptor d;
  d.format = PixelFormat::Rgba16Float;
  d.width = w;
  d.height = h;
  d.mipLevels = mipLevels;
  d.usage = zk::ui::kUsageShaderRead | zk::ui::kUsageShaderWrite | zk::ui::kUsageRenderTarget;
  d.cpuVisible = false;
  return TextureImage::Make(d);
}

std::int32_t DepthClass(std::int32_t bitDepth) {
  if (bitDepth < 10) return 8;
  if (bitDepth < 16) return 10;
  return 16;
}

std::uint64_t ImageBytes(const TextureImage* image) {
  return image ? image->Bytes().size() : 0;
}

}  // namespace

struct VideoCompositor::Impl {
  // Per-layer scratch of one source size: the ingest and ordered-pass
  // surfaces (with mip chains for minified layers) and the blur levels.
  struct EffectSurfaces {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t stamp = 0;
    std::shared_ptr<TextureImage> ping[2];
    std::vector<std::shared_ptr<TextureImage>> levels;  // made on the first blur
  };

  struct Slot {
    std::shared_ptr<TextureImage> working[2];
    std::shared_ptr<Texture> output;
    EffectSurfaces effectSurfaces[4];
    std::shared_ptr<CommandBuffer> lastCommand;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint64_t stamp = 0;
    std::uint64_t effectStamp = 0;
    std::atomic<bool> inUse{false};
  };

  struct Lease {
    explicit Lease(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
    ~Lease() { slot->inUse.store(false, std::memory_order_release); }
    std::shared_ptr<Slot> slot;
  };

  std::shared_ptr<zk::ui::GraphicsDevice> device;
  std::shared_ptr<zk::ui::CommandQueue> queue;
  std::vector<std::shared_ptr<Slot>> slots;
  std::uint64_t useCounter = 1;
  std::string lastError;
  // Armed by a test; the next scratch allocation of a request fails.
  std::atomic<bool> failNextEffectAllocation{false};

  bool Fail(std::string message) {
    lastError = std::move(message);
    return false;
  }

  bool EnsureDevice();
  std::shared_ptr<Slot> AcquireSlot(std::int32_t width, std::int32_t height, std::int32_t depth);
  void TrimIdleSlots(const Slot* keep);
  EffectSurfaces* AcquireEffectSurfaces(Slot& slot, std::uint32_t width, std::uint32_t height, bool blurLevels);
  static std::uint64_t SlotBytes(const Slot& slot);
};

bool VideoCompositor::Impl::EnsureDevice() {
  if (!device) return Fail("No shared Metal device is configured.");
  if (!device->Device()) return Fail("The shared graphics device is not Metal.");
  if (!queue) {
    queue = device->Device()->NewCommandQueue();
    if (!queue) return Fail("Metal could not create the compositor command queue.");
    queue->SetLabel("Video compositor");
  }
  return true;
}

std::uint64_t VideoCompositor::Impl::SlotBytes(const Slot& slot) {
  std::uint64_t bytes = ImageBytes(slot.working[0].get()) + ImageBytes(slot.working[1].get());
  if (slot.output) {
    if (const auto size = zk::ui::TextureByteSize(slot.output->Descriptor())) bytes += *size;
  }
  for (const EffectSurfaces& set : slot.effectSurfaces) {
    bytes += ImageBytes(set.ping[0].get()) + ImageBytes(set.ping[1].get());
    for (const auto& level : set.levels) bytes += ImageBytes(level.get());
  }
  return bytes;
}

void VideoCompositor::Impl::TrimIdleSlots(const Slot* keep) {
  zk::ui::GpuDevice* gpu = device->Device();
  const std::uint64_t recommended = gpu->RecommendedMaxWorkingSetSize();
  if (recommended == 0) return;
  const double share = gpu->HasUnifiedMemory() ? 0.5 : 0.8;
  while (static_cast<double>(gpu->CurrentAllocatedSize()) > static_cast<double>(recommended) * share &&
         slots.size() > 4) {
    std::size_t victim = slots.size();
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& s = *slots[i];
      if (&s == keep || s.inUse.load(std::memory_order_acquire)) continue;
      if (s.lastCommand && !s.lastCommand->IsFinished()) continue;
      if (victim == slots.size() || s.stamp < slots[victim]->stamp) victim = i;
    }
    if (victim == slots.size()) return;
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(victim));
  }
}

std::shared_ptr<VideoCompositor::Impl::Slot> VideoCompositor::Impl::AcquireSlot(std::int32_t width, std::int32_t height,
                                                                                std::int32_t depth) {
  std::shared_ptr<Slot> slot;
  const auto claim = [](Slot& s) {
    bool expected = false;
    return s.inUse.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
  };
  for (const auto& s : slots) {
    if (s->width == width && s->height == height && s->depth == depth && claim(*s)) {
      slot = s;
      break;
    }
  }
  if (!slot) {
    for (const auto& s : slots) {
      if (claim(*s)) {
        slot = s;
        break;
      }
    }
  }
  if (!slot) {
    slot = std::make_shared<Slot>();
    slot->inUse.store(true, std::memory_order_release);
    slots.push_back(slot);
  }
  slot->stamp = useCounter++;
  TrimIdleSlots(slot.get());
  if (slot->lastCommand) {
    slot->lastCommand->WaitUntilCompleted();
    const bool completed = slot->lastCommand->Status() == CommandBufferStatus::Completed;
    slot->lastCommand.reset();
    if (!completed) {
      slot->inUse.store(false, std::memory_order_release);
      Fail("The previous Metal compositor command failed: unknown error");
      return nullptr;
    }
  }
  if (slot->width == width && slot->height == height && slot->depth == depth && slot->working[0] && slot->output)
    return slot;
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  slot->working[0] = MakeHalfImage(w, h, 1);
  slot->working[1] = MakeHalfImage(w, h, 1);
  TextureDescriptor out;
  out.format = depth == 8    ? PixelFormat::Bgra8Unorm
               : depth == 10 ? PixelFormat::Bgr10A2Unorm
                             : PixelFormat::Rgba16Float;
  out.width = w;
  out.height = h;
  out.usage = zk::ui::kUsageShaderRead | zk::ui::kUsageShaderWrite | zk::ui::kUsageRenderTarget;
  slot->output = device->Device()->NewTexture(out);
  slot->width = width;
  slot->height = height;
  slot->depth = depth;
  if (!slot->working[0] || !slot->working[1] || !slot->output) {
    slot->working[0].reset();
    slot->working[1].reset();
    slot->output.reset();
    slot->width = slot->height = slot->depth = 0;
    slot->inUse.store(false, std::memory_order_release);
    Fail("Metal could not allocate compositor surfaces.");
    return nullptr;
  }
  return slot;
}

VideoCompositor::Impl::EffectSurfaces* VideoCompositor::Impl::AcquireEffectSurfaces(Slot& slot, std::uint32_t width,
                                                                                    std::uint32_t height,
                                                                                    bool blurLevels) {
  if (failNextEffectAllocation.exchange(false)) {
    Fail("Metal could not allocate ordered blur surfaces.");
    return nullptr;
  }
  EffectSurfaces* chosen = nullptr;
  for (EffectSurfaces& set : slot.effectSurfaces) {
    if (set.stamp != 0 && set.width == width && set.height == height) {
      chosen = &set;
      break;
    }
  }
  if (!chosen) {
    for (EffectSurfaces& set : slot.effectSurfaces) {
      if (set.stamp == 0) {
        chosen = &set;
        break;
      }
    }
    if (!chosen) {
      chosen = &slot.effectSurfaces[0];
      for (EffectSurfaces& set : slot.effectSurfaces)
        if (set.stamp < chosen->stamp) chosen = &set;
    }
    *chosen = EffectSurfaces{};
    const std::uint32_t levels = FullMipLevels(width, height);
    chosen->ping[0] = MakeHalfImage(width, height, levels);
    chosen->ping[1] = MakeHalfImage(width, height, levels);
    if (!chosen->ping[0] || !chosen->ping[1]) {
      *chosen = EffectSurfaces{};
      Fail("Metal could not allocate ordered blur surfaces.");
      return nullptr;
    }
    chosen->width = width;
    chosen->height = height;
  }
  if (blurLevels && chosen->levels.empty()) {
    // Seven reductions, each halving its parent while the parent is above a
    // threshold that doubles from 3.
    std::uint32_t w = width;
    std::uint32_t h = height;
    std::uint32_t threshold = 3;
    for (int k = 0; k < 7; ++k) {
      w = w > threshold ? w / 2 : 1;
      h = h > threshold ? h / 2 : 1;
      threshold = threshold * 2 + 1;
      auto level = MakeHalfImage(std::max(w, 1u), std::max(h, 1u), 1);
      if (!level) {
        *chosen = EffectSurfaces{};
        Fail("Metal could not allocate ordered blur surfaces.");
        return nullptr;
      }
      chosen->levels.push_back(std::move(level));
    }
  }
  ++slot.effectStamp;
  if (slot.effectStamp == 0) ++slot.effectStamp;
  chosen->stamp = slot.effectStamp;
  return chosen;
}

namespace {

// One layer as the pass runs it, decided while the request is encoded.
struct LayerWork {
  enum class Picture { Source, Solid, Adjustment } picture = Picture::Source;
  LayerConstants ingest;  // constants of the ingest pass
  LayerConstants final;   // constants of the layer kernel
  CompositeTextureRef source, adjacent, stamp, mask;
  std::array<CompositeTextureRef, 4> plates;
  std::vector<EffectSegment> segments;
  std::shared_ptr<TextureImage> ping[2];
  std::vector<std::shared_ptr<TextureImage>> levels;
  bool buildMips = false;
  bool simplePlate = false;
  std::uint32_t box[4] = {};  // x0, y0, x1, y1
  bool clearBefore = false;   // clear the working surface first (nothing written yet)
  // Slow Shutter: the samples of the source size, the three surfaces and
  // the mix constants.
  std::vector<CompositeTextureRef> shutterSamples;
  std::shared_ptr<TextureImage> shutter[3];
  ShutterMixConstants shutterConstants;
  float shutterMix = 1.0f;
  float shutterGlow = 0.0f;
  bool runOutputStageBefore = false;
  bool clearBeforeOutputStage = false;
  bool draw = true;  // false: the layer only carries the output stage
};

struct FrameWork {
  std::vector<LayerWork> layers;
  std::vector<MetalEffect> outputRecords;  // tone map, Look, grade, in that order
  bool outputLookEnabled = false;
  std::shared_ptr<const zk::look::CubeLut> lut;
  bool outputStageAtEnd = false;
  bool clearBeforeOutputStage = false;
  bool clearBeforePresent = false;
  float clearAlpha = 0.0f;
  PresentConstants present;
  std::shared_ptr<TextureImage> working[2];
  std::shared_ptr<Texture> output;
};

const TextureImage* ImageOf(const CompositeTextureRef& ref, std::vector<std::shared_ptr<const TextureImage>>& keep) {
  if (!ref.texture) return nullptr;
  keep.push_back(ref.texture->Contents());
  return keep.back().get();
}

bool ForRows(zk::platform::WorkerPool& pool, std::uint32_t rows,
             const std::function<void(std::uint32_t, std::uint32_t)>& body) {
  return pool.ForRange(rows, kRowGrain, [&](std::size_t b, std::size_t e) {
    body(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e));
  });
}

// The Gaussian Blur of an ordered segment, from `input` into `output`.
bool RunGaussianBlur(zk::platform::WorkerPool& pool, const TextureImage& input, TextureImage& output,
                     const std::vector<std::shared_ptr<TextureImage>>& levels, bool clampEdges, float radius,
                     float mix) {
  const float r = detail::AtLeast(radius, 0.0f) * 0.05f;
  detail::BlurConstants k;
  k.transparentOutside = clampEdges ? 0u : 1u;
  k.mixAmount = detail::Clamp01(mix);
  if (r <= 0.75f) {
    k.inputSize = {input.Width(), input.Height()};
    k.offset = r;
    return ForRows(pool, output.Height(),
                   [&](std::uint32_t y0, std::uint32_t y1) { detail::SmallBlurRows(input, input, output, k, y0, y1); });
  }
  if (levels.size() < 3) return false;
  const int n = r <= 4.0f ? 1 : r <= 10.0f ? 2 : 3;
  const float offset = std::max(r / (3.0f * std::exp2(static_cast<float>(n)) - 3.0f), 0.5f);
  k.offset = offset;
  const TextureImage* from = &input;
  detail::BlurConstants step = k;
  step.mixAmount = 1.0f;
  for (int i = 0; i < n; ++i) {
    TextureImage& to = *levels[static_cast<std::size_t>(i)];
    if (!ForRows(pool, to.Height(),
                 [&](std::uint32_t y0, std::uint32_t y1) { detail::KawaseRows(*from, nullptr, to, step, y0, y1); }))
      return false;
    from = &to;
  }
  for (int i = n - 2; i >= 0; --i) {
    TextureImage& to = *levels[static_cast<std::size_t>(i)];
    if (!ForRows(pool, to.Height(),
                 [&](std::uint32_t y0, std::uint32_t y1) { detail::KawaseRows(*from, nullptr, to, step, y0, y1); }))
      return false;
    from = &to;
  }
  return ForRows(pool, output.Height(),
                 [&](std::uint32_t y0, std::uint32_t y1) { detail::KawaseRows(*from, &input, output, k, y0, y1); });
}

// A Look over a whole premultiplied picture through the processor Look
// renderer, mixed toward its input by the record's Mix.
bool RunLook(zk::platform::WorkerPool& pool, const TextureImage& in, TextureImage& out, const MetalEffect& record) {
  const std::uint32_t w = in.Width();
  const std::uint32_t h = in.Height();
  zk::look::LookImage image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const zk::ui::shader::float4 v = detail::LoadHalf(in, x, y);
      const float a = detail::Clamp01(v.w);
      float* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = a > 0.00001f ? v.x / a : v.x;
      p[1] = a > 0.00001f ? v.y / a : v.y;
      p[2] = a > 0.00001f ? v.z / a : v.z;
    }
  }
  zk::look::LookPayload payload;
  for (int i = 0; i < kCompositeEffectParameterCount; ++i) payload.slots[static_cast<std::size_t>(i)] = record.Slot(i);
  if (!zk::look::RenderLook(image, payload, &pool)) return false;
  const float mix = detail::Clamp01(record.Slot(kCompositeEffectMixSlot) / 100.0f);
  return ForRows(pool, h, [&](std::uint32_t y0, std::uint32_t y1) {
    for (std::uint32_t y = y0; y < y1; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const zk::ui::shader::float4 dry = detail::LoadHalf(in, x, y);
        const float a = detail::Clamp01(dry.w);
        const float* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        zk::ui::shader::float4 v = {detail::AtLeast(p[0], 0.0f) * a, detail::AtLeast(p[1], 0.0f) * a,
                                    detail::AtLeast(p[2], 0.0f) * a, a};
        if (mix < 1.0f) v = zk::ui::shader::mix(dry, v, mix);
        detail::StoreHalf(out, x, y, v);
      }
    }
  });
}

bool RunOutputStage(zk::platform::WorkerPool& pool, FrameWork& frame, int& current) {
  const auto step =
      [&](const std::function<void(const TextureImage&, TextureImage&, std::uint32_t, std::uint32_t)>& body) {
        const TextureImage& in = *frame.working[current];
        TextureImage& out = *frame.working[1 - current];
        if (!ForRows(pool, out.Height(), [&](std::uint32_t y0, std::uint32_t y1) { body(in, out, y0, y1); }))
          return false;
        current = 1 - current;
        return true;
      };
  for (const MetalEffect& record : frame.outputRecords) {
    if (record.header[0] == kEffectOutputGrade) break;
    if (record.header[0] == kEffectLook) {
      if (!RunLook(pool, *frame.working[current], *frame.working[1 - current], record)) return false;
      current = 1 - current;
      continue;
    }
    if (!step([&](const TextureImage& in, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
          detail::OutputEffectRows(in, out, record, y0, y1);
        }))
      return false;
  }
  if (frame.lut) {
    if (!step([&](const TextureImage& in, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
          detail::OutputLutRows(in, out, *frame.lut, y0, y1);
        }))
      return false;
  }
  for (const MetalEffect& record : frame.outputRecords) {
    if (record.header[0] != kEffectOutputGrade) continue;
    if (!step([&](const TextureImage& in, TextureImage& out, std::uint32_t y0, std::uint32_t y1) {
          detail::OutputEffectRows(in, out, record, y0, y1);
        }))
      return false;
  }
  return true;
}

// Slow Shutter: the mean of the temporal samples in linear light, brightened
// by the glow and mixed with the current frame; it stands in for the ingest.
bool RunSlowShutter(zk::platform::WorkerPool& pool, const LayerWork& layer, const TextureImage& current,
                    TextureImage& target, std::vector<std::shared_ptr<const TextureImage>>& keep) {
  const auto pass = [&](const TextureImage* accumulated, const TextureImage& extra, TextureImage& out,
                        ShutterMixConstants k) {
    return ForRows(pool, k.size.y, [&](std::uint32_t y0, std::uint32_t y1) {
      detail::ShutterMixRows(accumulated, extra, out, k, y0, y1);
    });
  };
  ShutterMixConstants k = layer.shutterConstants;
  TextureImage* average = layer.shutter[0].get();
  TextureImage* spare = layer.shutter[1].get();
  for (std::size_t i = 0; i < layer.shutterSamples.size(); ++i) {
    const TextureImage* sample = ImageOf(layer.shutterSamples[i], keep);
    if (!sample) return false;
    k.weight = 1.0f / static_cast<float>(i + 1);
    if (!pass(i == 0 ? nullptr : average, *sample, i == 0 ? *average : *spare, k)) return false;
    if (i > 0) std::swap(average, spare);
  }
  const std::size_t used = layer.shutterSamples.size();
  const float glow = std::min(layer.shutterGlow, 1.0f);
  if (glow > 0.0001f && used > 1) {
    ShutterMixConstants g = k;
    g.extraLinear = 1;
    g.weight = 0.0f;
    g.glowGain = 1.0f + glow * static_cast<float>(used - 1);
    if (!pass(average, *average, *spare, g)) return false;
    std::swap(average, spare);
  }
  const float mix = detail::AtLeast(layer.shutterMix, 0.0f);
  if (mix < 0.999f && mix <= 1.0f) {
    ShutterMixConstants c = k;
    c.weight = 1.0f;
    if (!pass(nullptr, current, *layer.shutter[2], c)) return false;
    ShutterMixConstants m = k;
    m.extraLinear = 1;
    m.weight = mix;
    return pass(layer.shutter[2].get(), *average, target, m);
  }
  ShutterMixConstants copy = k;
  copy.extraLinear = 1;
  copy.weight = 1.0f;
  return pass(nullptr, *average, target, copy);
}

bool RunFrame(zk::platform::WorkerPool& pool, FrameWork& frame) {
  int current = 0;
  const auto clear = [&](TextureImage& image) {
    return ForRows(pool, image.Height(),
                   [&](std::uint32_t y0, std::uint32_t y1) { detail::ClearRows(image, frame.clearAlpha, y0, y1); });
  };
  for (LayerWork& layer : frame.layers) {
    if (layer.runOutputStageBefore) {
      if (layer.clearBeforeOutputStage && !clear(*frame.working[current])) return false;
      if (!RunOutputStage(pool, frame, current)) return false;
    }
    if (!layer.draw) continue;
    std::vector<std::shared_ptr<const TextureImage>> keep;
    detail::LayerBindings b;
    b.stamp = ImageOf(layer.stamp, keep);
    b.alphaMask = ImageOf(layer.mask, keep);
    for (std::size_t i = 0; i < 4; ++i) b.plates[i] = ImageOf(layer.plates[i], keep);
    if (layer.clearBefore && !clear(*frame.working[current])) return false;
    const TextureImage* picture = nullptr;
    int ping = 0;
    if (layer.picture == LayerWork::Picture::Adjustment) {
      picture = frame.working[current].get();
    } else if (layer.picture == LayerWork::Picture::Source) {
      b.c = layer.ingest;
      b.source = ImageOf(layer.source, keep);
      b.adjacent = ImageOf(layer.adjacent, keep);
      if (!b.source) return false;
      TextureImage& target = *layer.ping[0];
      if (!layer.shutterSamples.empty()) {
        if (!RunSlowShutter(pool, layer, *b.source, target, keep)) return false;
      } else if (!ForRows(pool, layer.ingest.sourceSize.y,
                          [&](std::uint32_t y0, std::uint32_t y1) { detail::IngestRows(b, target, y0, y1); })) {
        return false;
      }
      picture = &target;
      b.adjacent = nullptr;
    }
    // Every segment but the last runs as its own pass in the source space.
    for (std::size_t s = 0; s + 1 < layer.segments.size(); ++s) {
      const EffectSegment& segment = layer.segments[s];
      b.c = layer.final;
      b.c.outputSize = layer.final.sourceSize;
      b.c.inverseScale = {1.0f, 1.0f};
      b.c.sampleKernel = 0;
      b.c.effectCount = static_cast<std::uint32_t>(segment.records.size());
      b.c.solidLayer = s == 0 ? layer.final.solidLayer : 0u;
      if (s > 0 || layer.picture != LayerWork::Picture::Solid) {
        b.c.solidLayer = 0;
      }
      if (!segment.records.empty() && segment.records[0].header[0] == kEffectLook && picture) {
        const int free = picture == layer.ping[0].get() ? 1 : 0;
        if (!RunLook(pool, *picture, *layer.ping[free], segment.records[0])) return false;
        picture = layer.ping[free].get();
      }
      b.source = picture;
      b.effects = segment.records.data();
      const int next = picture == layer.ping[0].get() ? 1 : 0;
      TextureImage& out = *layer.ping[next];
      if (!ForRows(pool, out.Height(),
                   [&](std::uint32_t y0, std::uint32_t y1) { detail::EffectSegmentRows(b, out, y0, y1); }))
        return false;
      picture = &out;
      ping = next;
      if (segment.blurAfter) {
        TextureImage& blurred = *layer.ping[1 - ping];
        if (!RunGaussianBlur(pool, *picture, blurred, layer.levels, segment.blurClampEdges, segment.blurRadius,
                             segment.blurMix))
          return false;
        picture = &blurred;
        ping = 1 - ping;
      }
    }
    const EffectSegment& last = layer.segments.back();
    if (!last.records.empty() && last.records[0].header[0] == kEffectLook && picture) {
      const int free = picture == layer.ping[0].get() ? 1 : 0;
      if (!RunLook(pool, *picture, *layer.ping[free], last.records[0])) return false;
      picture = layer.ping[free].get();
    }
    if (layer.buildMips && picture && (picture == layer.ping[0].get() || picture == layer.ping[1].get())) {
      detail::BuildMipChain(*const_cast<TextureImage*>(picture));
    }
    b.c = layer.final;
    b.source = picture;
    b.adjacent = nullptr;
    if (layer.segments.size() > 1) b.c.solidLayer = 0;
    b.effects = layer.segments.back().records.data();
    b.c.effectCount = static_cast<std::uint32_t>(layer.segments.back().records.size());
    if (layer.simplePlate) {
      TextureImage& working = *frame.working[current];
      if (!ForRows(pool, layer.box[3] - layer.box[1], [&](std::uint32_t y0, std::uint32_t y1) {
            detail::SimplePlateRows(b, working, layer.box[0], layer.box[2], layer.box[1] + y0, layer.box[1] + y1);
          }))
        return false;
      continue;
    }
    b.previous = frame.working[current].get();
    TextureImage& out = *frame.working[1 - current];
    if (!ForRows(pool, out.Height(),
                 [&](std::uint32_t y0, std::uint32_t y1) { detail::CompositeLayerRows(b, out, y0, y1); }))
      return false;
    current = 1 - current;
  }
  if (frame.outputStageAtEnd) {
    if (frame.clearBeforeOutputStage && !clear(*frame.working[current])) return false;
    if (!RunOutputStage(pool, frame, current)) return false;
  }
  if (frame.clearBeforePresent && !clear(*frame.working[current])) return false;
  std::shared_ptr<TextureImage> image = TextureImage::Make(frame.output->Descriptor());
  if (!image) return false;
  const TextureImage& working = *frame.working[current];
  if (!ForRows(pool, image->Height(), [&](std::uint32_t y0, std::uint32_t y1) {
        detail::PresentRows(working, *image, frame.present, y0, y1);
      }))
    return false;
  return frame.output->Publish(std::move(image));
}

}  // namespace

VideoCompositor::VideoCompositor() : impl_(std::make_unique<Impl>()) {}
VideoCompositor::~VideoCompositor() = default;

void VideoCompositor::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  if (device == impl_->device) return;
  impl_ = std::make_unique<Impl>();
  impl_->device = std::move(device);
}

const std::string& VideoCompositor::LastError() const {
  return impl_->lastError;
}

BackdropCacheCounters VideoCompositor::BackdropCacheTelemetry() const {
  return {};
}

void VideoCompositor::FailNextEffectResourceAllocationForTest() {
  impl_->failNextEffectAllocation.store(true);
}

std::size_t VideoCompositor::OutputSlotCountForTest() const {
  return impl_->slots.size();
}

std::uint64_t VideoCompositor::OutputSlotBytesForTest() const {
  std::uint64_t bytes = 0;
  for (const auto& slot : impl_->slots) bytes += Impl::SlotBytes(*slot);
  return bytes;
}

bool CompositorRunsOnGpu() {
  return false;
}

std::optional<CompositeSurface> VideoCompositor::Composite(const CompositeRequest& request, bool wait) {
  Impl& m = *impl_;
  m.lastError.clear();
  for (const CompositeLayer& layer : request.layers) {
    if (!layer.error.empty()) {
      m.lastError = layer.error;
      return std::nullopt;
    }
  }
  if (request.width < 1 || request.height < 1) {
    m.Fail("The composite output size is invalid.");
    return std::nullopt;
  }
  if (!m.EnsureDevice()) return std::nullopt;
  const std::int32_t depth = DepthClass(request.bitDepth);
  std::shared_ptr<Impl::Slot> slot = m.AcquireSlot(request.width, request.height, depth);
  if (!slot) return std::nullopt;
  const auto release = [&] { slot->inUse.store(false, std::memory_order_release); };
  const bool gamma = request.blendSpace == CompositeBlendSpace::Gamma;

  // Effect stacks: every layer, visible or not, is divided and counted.
  auto frame = std::make_shared<FrameWork>();
  std::vector<EffectStackDivision> divisions(request.layers.size());
  std::size_t used = 0;
  for (std::size_t i = 0; i < request.layers.size(); ++i) {
    const CompositeLayer& layer = request.layers[i];
    EffectStackContext context;
    context.sourceWidth = layer.sourceWidth;
    context.sourceHeight = layer.sourceHeight;
    context.sourceTransfer = static_cast<float>(TransferIndex(layer.sourceTransfer));
    context.sourcePrimaries = static_cast<float>(PrimariesIndex(layer.sourcePrimaries));
    context.blendInGamma = gamma;
    context.solid = layer.solid;
    if (!DivideEffectStack(layer.effects, context, kMaxCompositeEffects - used, &divisions[i])) {
      release();
      m.Fail("The compositor effect stack exceeds the bounded 512-effect request limit.");
      return std::nullopt;
    }
    used += divisions[i].counted;
  }
  // The output stage: tone map, Look, grade records; the LUT runs between them.
  if (request.toneMapEnabled) {
    CompositeEffect e;
    e.kind = kEffectOutputToneMap;
    e.parameters[0] = request.toneMapExposure;
    e.parameters[1] = request.toneMapHighlightSaturation;
    e.parameters[2] = request.toneMapKnee;
    e.parameters[3] = static_cast<float>(request.toneMapMethod);
    frame->outputRecords.push_back(PackEffect(e, gamma));
  }
  if (request.outputLookEnabled) {
    CompositeEffect e;
    e.kind = kEffectLook;
    e.parameters = request.outputLook.parameters;
    frame->outputRecords.push_back(PackEffect(e, gamma));
  }
  if (request.outputGradeEnabled) {
    CompositeEffect e;
    e.kind = kEffectOutputGrade;
    e.parameters[0] = request.outputGradeExposure;
    e.parameters[1] = request.outputGradeContrast;
    e.parameters[2] = request.outputGradeSoftness;
    frame->outputRecords.push_back(PackEffect(e, gamma));
  }
  if (used + frame->outputRecords.size() > kMaxCompositeEffects) {
    release();
    m.Fail("The output effect stack exceeds the bounded compositor request limit.");
    return std::nullopt;
  }
  if (request.outputEffectBoundary > request.layers.size()) {
    release();
    m.Fail("The output effect boundary is outside the compositor layer stack.");
    return std::nullopt;
  }
  if (request.outputLut && !request.outputLut->IsValid()) {
    release();
    m.Fail("The output LUT request is invalid.");
    return std::nullopt;
  }
  frame->lut = request.outputLut;
  const bool outputStage = !frame->outputRecords.empty() || frame->lut != nullptr;

  // Plan every layer: which picture it reads, which working surface it reads
  // and writes, and whether it clears first.
  frame->working[0] = slot->working[0];
  frame->working[1] = slot->working[1];
  frame->output = slot->output;
  frame->clearAlpha = request.transparentBackground ? 0.0f : 1.0f;
  bool nothingWritten = true;
  bool outputStageRan = false;
  const auto planOutputStage = [&](LayerWork& work) {
    work.runOutputStageBefore = true;
    // With nothing drawn yet the stage grades the background alone.
    work.clearBeforeOutputStage = nothingWritten;
    nothingWritten = false;
    outputStageRan = true;
  };
  for (std::size_t i = 0; i < request.layers.size(); ++i) {
    const CompositeLayer& layer = request.layers[i];
    LayerWork work;
    if (outputStage && !outputStageRan && i == request.outputEffectBoundary) planOutputStage(work);
    if (!(layer.opacity > 0.0f)) {
      if (work.runOutputStageBefore) {
        work.draw = false;
        frame->layers.push_back(std::move(work));
      }
      continue;
    }
    const EffectStackDivision& division = divisions[i];
    work.segments = division.segments;
    const bool picture = !layer.solid && !layer.adjustment;
    const bool frameBlendBound = layer.frameBlendSource.texture != nullptr;
    work.final = MakeLayerConstants(layer, request, frameBlendBound);
    if (layer.adjustment) {
      work.picture = LayerWork::Picture::Adjustment;
      if (layer.sourceWidth < 1 || layer.sourceHeight < 1) {
        release();
        m.Fail("An adjustment layer has no composite to grade.");
        return std::nullopt;
      }
      if (nothingWritten) work.clearBefore = true;
      work.final.sourcePremultiplied = 1;
      work.final.sourceTransfer = 3;
      work.final.sourcePrimaries = PrimariesIndex(request.outputPrimaries);
      work.final.frameBlend = 0;
      work.final.ignoreSourceAlpha = 0;
      work.final.sourceFieldOrder = 0;
    } else if (layer.solid) {
      work.picture = LayerWork::Picture::Solid;
    } else {
      if (!layer.source.texture || layer.sourceWidth < 1 || layer.sourceHeight < 1) {
        release();
        m.Fail("A compositor layer is not a completed Metal RGB surface.");
        return std::nullopt;
      }
      work.picture = LayerWork::Picture::Source;
      work.source = layer.source;
      work.adjacent = layer.frameBlendSource;
      const int wanted = std::clamp(layer.temporalSampleCount, 0, CompositeLayer::kMaxTemporalSamples);
      for (int t = 0; t < wanted; ++t) {
        const CompositeTextureRef& sample = layer.temporalSamples[static_cast<std::size_t>(t)];
        if (sample.texture && static_cast<std::int32_t>(sample.texture->Width()) == layer.sourceWidth &&
            static_cast<std::int32_t>(sample.texture->Height()) == layer.sourceHeight)
          work.shutterSamples.push_back(sample);
      }
      if (!work.shutterSamples.empty()) {
        const auto w = static_cast<std::uint32_t>(layer.sourceWidth);
        const auto h = static_cast<std::uint32_t>(layer.sourceHeight);
        for (auto& surface : work.shutter) surface = MakeHalfImage(w, h, 1);
        if (!work.shutter[0] || !work.shutter[1] || !work.shutter[2]) {
          // The layer is drawn without Slow Shutter; the sentence stays.
          work.shutterSamples.clear();
          m.lastError = "Metal could not allocate Slow Shutter surfaces.";
        }
        ShutterMixConstants& k = work.shutterConstants;
        k.size = {w, h};
        k.extraPremultiplied = layer.sourcePremultiplied ? 1u : 0u;
        k.extraTransfer = TransferIndex(layer.sourceTransfer);
        k.extraPrimaries = PrimariesIndex(layer.sourcePrimaries);
        k.extraIgnoreAlpha = layer.ignoreSourceAlpha ? 1u : 0u;
        work.shutterMix = layer.shutterMix;
        work.shutterGlow = layer.shutterGlow;
      }
      work.ingest = work.final;
      work.ingest.outputSize = work.final.sourceSize;
      work.ingest.inverseScale = {1.0f, 1.0f};
      work.ingest.sampleKernel = 0;
      work.ingest.effectCount = 0;
      work.final.sourcePremultiplied = 1;
      work.final.sourceTransfer = 3;
      work.final.sourcePrimaries = PrimariesIndex(request.outputPrimaries);
      work.final.frameBlend = 0;
      work.final.ignoreSourceAlpha = 0;
      work.final.sourceFieldOrder = 0;
    }
    bool needsSurfaces = picture || division.segments.size() > 1;
    bool blur = false;
    for (const EffectSegment& s : division.segments) blur = blur || s.blurAfter;
    if (needsSurfaces) {
      Impl::EffectSurfaces* set =
          m.AcquireEffectSurfaces(*slot, work.final.sourceSize.x, work.final.sourceSize.y, blur);
      if (!set) {
        release();
        if (m.lastError.empty()) m.Fail("Metal could not encode the linear ingest pass.");
        return std::nullopt;
      }
      work.ping[0] = set->ping[0];
      work.ping[1] = set->ping[1];
      work.levels = set->levels;
    }
    if (division.segments.size() > 1 && work.picture != LayerWork::Picture::Source) {
      // Ordered passes of an adjustment or solid layer read the working
      // picture or the colour; after them the picture is a compositor surface.
      work.final.sourcePremultiplied = 1;
      work.final.sourceTransfer = 3;
      work.final.sourcePrimaries = PrimariesIndex(request.outputPrimaries);
    }
    work.final.effectCount = static_cast<std::uint32_t>(division.segments.back().records.size());
    const float minScale = std::min(std::fabs(layer.scale[0]), std::fabs(layer.scale[1]));
    work.buildMips = needsSurfaces && minScale < 1.0f;
    work.stamp = layer.stamp;
    work.mask = layer.alphaMask;
    for (int p = 0; p < CompositeLayer::kMaxGeneratedPlates; ++p) {
      if (p < layer.generatedPlateCount) work.plates[static_cast<std::size_t>(p)] = layer.generatedPlates[p];
    }
    // A plain source-over layer touches only its bounding box, in place.
    const bool plain = picture && !division.hasAperture && division.segments.size() == 1 &&
                       division.segments.back().records.empty() && layer.blendMode == 0 && !gamma &&
                       layer.revealMode == 0 && !layer.borderEnabled && !layer.uvEnabled && !layer.alphaMask.texture &&
                       !(layer.background[3] > 0.0f);
    if (plain) {
      const LayerConstants& c = work.final;
      const double sw = c.sourceSize.x;
      const double sh = c.sourceSize.y;
      const double xs[2] = {c.crop.x * sw, (1.0 - c.crop.z) * sw};
      const double ys[2] = {c.crop.y * sh, (1.0 - c.crop.w) * sh};
      const double sx = 1.0 / c.inverseScale.x;
      const double sy = 1.0 / c.inverseScale.y;
      double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
      bool finite = true;
      for (double px : xs) {
        for (double py : ys) {
          const double lx = (px - c.anchor.x) * sx;
          const double ly = (py - c.anchor.y) * sy;
          const double ox = c.rotationSinCos.y * lx - c.rotationSinCos.x * ly + c.position.x;
          const double oy = c.rotationSinCos.x * lx + c.rotationSinCos.y * ly + c.position.y;
          finite = finite && std::isfinite(ox) && std::isfinite(oy);
          minX = std::min(minX, ox);
          minY = std::min(minY, oy);
          maxX = std::max(maxX, ox);
          maxY = std::max(maxY, oy);
        }
      }
      if (finite) {
        // Bounds are limited in double before they become integers, so a
        // layer scaled far past the frame never overflows them.
        const std::int32_t x0 = detail::ClampToInt(std::floor(minX - 1.0), 0, request.width);
        const std::int32_t y0 = detail::ClampToInt(std::floor(minY - 1.0), 0, request.height);
        const std::int32_t x1 = detail::ClampToInt(std::ceil(maxX + 1.0), 0, request.width);
        const std::int32_t y1 = detail::ClampToInt(std::ceil(maxY + 1.0), 0, request.height);
        work.simplePlate = true;
        work.box[0] = static_cast<std::uint32_t>(x0);
        work.box[1] = static_cast<std::uint32_t>(y0);
        work.box[2] = static_cast<std::uint32_t>(std::max(x0, x1));
        work.box[3] = static_cast<std::uint32_t>(std::max(y0, y1));
      }
    }
    if (work.simplePlate) {
      if (work.box[2] > work.box[0] && work.box[3] > work.box[1]) {
        if (nothingWritten) work.clearBefore = true;
        nothingWritten = false;
      } else {
        work.simplePlate = true;  // nothing to draw
        work.box[2] = work.box[0];
        work.box[3] = work.box[1];
      }
      frame->layers.push_back(std::move(work));
      continue;
    }
    if (nothingWritten && !work.clearBefore) {
      work.final.destinationClear = request.transparentBackground ? 1u : 2u;
    }
    nothingWritten = false;
    frame->layers.push_back(std::move(work));
  }
  if (outputStage && !outputStageRan && request.outputEffectBoundary == request.layers.size()) {
    frame->outputStageAtEnd = true;
    frame->clearBeforeOutputStage = nothingWritten;
    nothingWritten = false;
  }
  frame->clearBeforePresent = nothingWritten;
  frame->present.outputSize = {static_cast<std::uint32_t>(request.width), static_cast<std::uint32_t>(request.height)};
  frame->present.outputTransfer = TransferIndex(request.outputTransfer);
  frame->present.outputPrimaries = PrimariesIndex(request.outputPrimaries);
  frame->present.ditherSeed = request.ditherSeed;
  frame->present.ditherScale = depth == 8 ? 1.0f / 255.0f : depth == 10 ? 1.0f / 1023.0f : 0.0f;

  zk::ui::GraphicsDevice& device = *m.device;
  device.LockSubmission();
  std::shared_ptr<CommandBuffer> commandBuffer = m.queue->NewCommandBuffer();
  if (!commandBuffer) {
    device.UnlockSubmission();
    release();
    m.Fail("Metal could not create a compositor command buffer.");
    return std::nullopt;
  }
  for (const CompositeLayer& layer : request.layers) {
    const auto read = [&](const CompositeTextureRef& ref) {
      zk::ui::EncodeMetalGpuRead(ref.texture, commandBuffer.get(), ref.owner);
    };
    read(layer.alphaMask);
    read(layer.source);
    read(layer.frameBlendSource);
    read(layer.stamp);
    for (const auto& sample : layer.temporalSamples) read(sample);
    for (const auto& plate : layer.generatedPlates) read(plate);
  }
  // The request's textures stay alive with their owners until the pass ran.
  auto owners = std::make_shared<std::vector<std::shared_ptr<void>>>();
  for (const CompositeLayer& layer : request.layers) {
    for (const CompositeTextureRef* ref : {&layer.alphaMask, &layer.source, &layer.frameBlendSource, &layer.stamp})
      if (ref->owner) owners->push_back(ref->owner);
    for (const auto& plate : layer.generatedPlates)
      if (plate.owner) owners->push_back(plate.owner);
  }
  commandBuffer->EncodePass([frame, owners, slot, pool = &commandBuffer->Pool()] { return RunFrame(*pool, *frame); });
  auto lease = std::make_shared<Impl::Lease>(slot);
  if (!zk::ui::PublishMetalGpuWrite(slot->output.get(), commandBuffer.get(), lease)) {
    device.UnlockSubmission();
    lease.reset();
    m.Fail("Metal could not synchronize the composite output.");
    return std::nullopt;
  }
  commandBuffer->Commit();
  slot->lastCommand = commandBuffer;
  device.UnlockSubmission();
  if (wait) {
    commandBuffer->WaitUntilCompleted();
    if (commandBuffer->Status() != CommandBufferStatus::Completed) {
      m.Fail("The Metal compositor command failed: unknown error");
      return std::nullopt;  // the lease goes with this scope and frees the slot
    }
  }
  CompositeSurface surface;
  surface.texture = slot->output.get();
  surface.owner = std::move(lease);
  surface.width = request.width;
  surface.height = request.height;
  return surface;
}

}  // namespace mt::gfx
