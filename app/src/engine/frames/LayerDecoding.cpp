#include "engine/frames/LayerDecoding.h"

#include <algorithm>

#include "engine/frames/FramePlanBuilder.h"
#include "engine/frames/LayerPlacement.h"
#include "framework/core/Time.h"
#include "media/cache/FrameCache.h"

namespace mt::engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kEndTolerance = 12700800000;       // 0.05 s
constexpr int64_t kLongWalkCeiling = 1016064000000;  // 4 s
constexpr uint64_t kProgressiveMicros = 8000;

int64_t FrameEnd(const media::VideoFrame& frame) {
  return zk::SaturatingAdd(frame.pts, std::max<int64_t>(frame.duration, 1));
}

uint64_t MicrosBetween(Clock::time_point a, Clock::time_point b) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(b - a).count();
  return us > 0 ? static_cast<uint64_t>(us) : 0;
}

class DecoderSource final : public FrameSource {
 public:
  explicit DecoderSource(media::VideoDecoder& decoder) : decoder_(decoder) {}
  bool Seek(int64_t sourceTime) override { return decoder_.Seek(sourceTime); }
  std::optional<media::VideoFrame> DecodeNext() override { return decoder_.DecodeNext(); }
  const std::string& LastError() const override { return decoder_.LastError(); }

 private:
  media::VideoDecoder& decoder_;
};

bool Cancelled(const std::function<bool()>& cancelled) {
  return cancelled && cancelled();
}

}  // namespace

int64_t NominalFrameDuration(const project::MediaItem& media) {
  return MediaFrameTicks(media);
}

int64_t WalkLimit(int64_t frameDuration, bool longWalk) {
  const int64_t d = std::max<int64_t>(frameDuration, 1);
  int64_t limit = std::max(zk::SaturatingMul(d, 8), kWalkLimitFloor);
  if (longWalk)
    limit = std::max(limit, std::min(zk::SaturatingMul(std::min(d, kLongWalkCeiling), 120), kLongWalkCeiling));
  return limit;
}

std::filesystem::path LayerSourcePath(const project::MediaItem& media) {
  if (media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty())
    return media.optimizedPath;
  return media.path;
}

WalkOutcome WalkToSourceTime(FrameSource& source, DecoderState& state, const WalkRequest& request,
                             const WalkHooks& hooks) {
  WalkOutcome out;
  const int64_t d = std::max<int64_t>(request.frameDuration, 1);
  const int64_t target = zk::SaturatingAdd(request.sourceTime, d / 8);
  auto now = [&] { return hooks.now ? hooks.now() : Clock::now(); };
  auto convert = [&](const media::VideoFrame& frame) -> std::optional<media::VideoFrame> {
    const auto start = now();
    std::optional<media::VideoFrame> converted = hooks.convert ? hooks.convert(frame) : frame;
    out.convertMicros += MicrosBetween(start, now());
    return converted;
  };
  auto holdAndReturn = [&](const media::VideoFrame& frame) {
    state.heldFrame = convert(frame);
    out.frame = state.heldFrame;
    return out;
  };

  // The held frame answers repeated requests for the same frame.
  if (state.heldFrame && state.heldFrame->pts <= target && target < FrameEnd(*state.heldFrame)) {
    out.frame = state.heldFrame;
    return out;
  }

  int64_t lastSeekTo = kNoTime;
  const int64_t limit = WalkLimit(d, request.longWalk);
  if (state.nextSourceTime == kNoTime || target < state.nextSourceTime ||
      zk::SaturatingSub(target, state.nextSourceTime) > limit) {
    ++out.seeks;
    if (!source.Seek(request.sourceTime)) return out;
    lastSeekTo = request.sourceTime;
    state.nextSourceTime = kNoTime;
    state.heldFrame.reset();
  }
  if (Cancelled(hooks.cancelled)) return out;

  std::optional<media::VideoFrame> candidate;
  bool reseeked = false;
  bool progressive = request.policy != SeekWalkPolicy::Off;
  const auto walkStart = now();
  int warmed = 0;
  uint64_t warmMicros = 0;
  const int64_t tolerance = std::max(zk::SaturatingMul(d, 2), kEndTolerance);
  for (int step = 1; step <= kMaxWalkSteps; ++step) {
    if (Cancelled(hooks.cancelled)) return out;
    std::optional<media::VideoFrame> frame = source.DecodeNext();
    if (!frame) {
      if (!source.LastError().empty()) return out;
      // End of stream: the last frame stays on screen a little past its end.
      auto closeEnough = [&](const media::VideoFrame& f) {
        return FrameEnd(f) > request.sourceTime || zk::SaturatingSub(request.sourceTime, FrameEnd(f)) <= tolerance;
      };
      if (candidate && closeEnough(*candidate)) return holdAndReturn(*candidate);
      if (state.heldFrame && closeEnough(*state.heldFrame)) out.frame = state.heldFrame;
      return out;
    }
    if (hooks.counted) hooks.counted(*frame);
    state.lastFrameWidth = frame->width;
    state.lastFrameHeight = frame->height;
    state.nextSourceTime = FrameEnd(*frame);
    if (Cancelled(hooks.cancelled)) return out;

    if (frame->pts > target) {
      if (!candidate && lastSeekTo != kNoTime && lastSeekTo <= 0) {
        // Nothing lies before this frame: the stream starts after 0. Its
        // first decodable frame stands for every earlier time.
        return holdAndReturn(*frame);
      }
      if (!candidate && !reseeked) {
        reseeked = true;
        ++out.seeks;
        const int64_t back = std::max<int64_t>(
            0, zk::SaturatingSub(zk::SaturatingMul(request.sourceTime, 2), zk::SaturatingAdd(frame->pts, d)));
        if (source.Seek(back)) {
          lastSeekTo = back;
          state.nextSourceTime = kNoTime;
          continue;
        }
      }
      if (candidate) return holdAndReturn(*candidate);
      state.heldFrame = convert(*frame);
      return out;
    }
    if (target < FrameEnd(*frame)) {
      if (Cancelled(hooks.cancelled)) return out;
      return holdAndReturn(*frame);
    }
    candidate = std::move(frame);
    if (progressive) {
      const uint64_t walked = MicrosBetween(walkStart, now());
      if (request.policy == SeekWalkPolicy::Provisional || walked >= kProgressiveMicros) {
        state.heldFrame = convert(*candidate);
        if (request.policy == SeekWalkPolicy::Publish && hooks.onIntermediate && state.heldFrame) {
          hooks.onIntermediate(*state.heldFrame);
          progressive = false;
        } else {
          out.provisional = true;
          out.frame = state.heldFrame;
          return out;
        }
      }
    }
    if (step == kMaxWalkSteps) return holdAndReturn(*candidate);
    if (Cancelled(hooks.cancelled)) return out;
    if (hooks.mayWarm && state.nextSourceTime != kNoTime && target >= state.nextSourceTime) {
      const uint64_t ahead = static_cast<uint64_t>(target - state.nextSourceTime) / static_cast<uint64_t>(d);
      if (hooks.mayWarm(ahead, warmed, warmMicros, MicrosBetween(walkStart, now()))) {
        const uint64_t before = out.convertMicros;
        convert(*candidate);  // stored in the frame cache by the conversion hook
        ++warmed;
        warmMicros += out.convertMicros - before;
      }
    }
  }
  return out;
}

std::optional<media::VideoFrame> DecodeConfiguredLayer(DecoderState& state, const ProgramVideoLayerPlan& layer,
                                                       const LayerDecodeEnvironment& env) {
  if (env.provisional) *env.provisional = false;
  if (Cancelled(env.cancelled)) return std::nullopt;
  StageTimings scratch;
  StageTimings& timings = env.timings ? *env.timings : scratch;
  const project::MediaItem& media = layer.media;
  const std::filesystem::path path = LayerSourcePath(media);
  const media::DecoderSourceIdentity identity = media::DecoderSourceIdentity::FromMedia(media);

  if (!(state.decoder.IsOpen() && state.openPath == path && state.openIdentity == identity)) {
    state.decoder.Close();
    state.openPath.clear();
    state.nextSourceTime = kNoTime;
    state.heldFrame.reset();
    state.openIdentity = {};
    state.lastFrameWidth = state.lastFrameHeight = 0;
    const auto start = Clock::now();
    const bool opened = state.decoder.Open(media, env.device, env.intermediateCache);
    timings.openMicros += MicrosBetween(start, Clock::now());
    ++timings.decoderOpens;
    if (!opened) return std::nullopt;
    state.openPath = path;
    state.openIdentity = identity;
  }
  state.bitDepth = static_cast<uint32_t>(std::max(media.videoBitDepth, 0));
  if (Cancelled(env.cancelled)) return std::nullopt;

  const auto decodeStart = Clock::now();
  const int64_t d = NominalFrameDuration(media);
  const LayerConversionContext& ctx = env.context;
  const int64_t clipTime =
      std::clamp<int64_t>(ctx.time - layer.clip.timelineStart, 0, std::max<int64_t>(layer.clip.timelineDuration, 0));
  const bool plain = !layer.title && !layer.issue && !layer.nestedPlan;
  auto targetFor = [&](int32_t w, int32_t h) -> RasterSize {
    if (!ctx.enabled) return {};
    return LayerConversionTarget(layer.clip.motion, media, w, h, ctx.canvasWidth, ctx.canvasHeight, ctx.outputWidth,
                                 ctx.outputHeight, clipTime, PlacementSource{layer.title, plain});
  };
  const bool cacheOn = env.frameCache && env.cacheUse.lookup && env.frameCache->BudgetBytes() != 0;
  bool storing = cacheOn;
  auto keyFor = [&](int32_t w, int32_t h) {
    const RasterSize t = targetFor(w, h);
    if (t.width > 0 && t.height > 0) {
      w = t.width;
      h = t.height;
    }
    return media::FrameCache::MakeSourceKey(path, identity, w, h, media::VideoSurfaceFormat::kBgra8, 0);
  };

  uint64_t convertMicros = 0;
  auto finish = [&](std::optional<media::VideoFrame> frame) {
    const uint64_t spent = MicrosBetween(decodeStart, Clock::now());
    timings.decodeMicros += spent > convertMicros ? spent - convertMicros : 0;
    timings.convertMicros += convertMicros;
    return frame;
  };

  // The frame cache answers revisited times without touching the decoder.
  const int64_t target = zk::SaturatingAdd(layer.sourceTime, d / 8);
  const bool heldCovers = state.heldFrame && state.heldFrame->pts <= target && target < FrameEnd(*state.heldFrame);
  if (!heldCovers && cacheOn && state.lastFrameWidth >= 1 && state.lastFrameHeight >= 1) {
    if (auto hit = env.frameCache->Get(keyFor(state.lastFrameWidth, state.lastFrameHeight), target))
      return finish(std::move(hit));
  }

  DecoderSource source(state.decoder);
  WalkHooks hooks;
  hooks.cancelled = env.cancelled;
  hooks.onIntermediate = env.onIntermediate;
  hooks.counted = [&](const media::VideoFrame&) {
    ++timings.decodedFrames;
    if (env.framesDecoded) ++*env.framesDecoded;
  };
  hooks.convert = [&](const media::VideoFrame& frame) -> std::optional<media::VideoFrame> {
    const RasterSize t = targetFor(frame.width, frame.height);
    media::GpuVideoConverter::Target size;
    if (t.width > 0 && t.height > 0) size = {t.width, t.height};
    std::optional<media::VideoFrame> converted = state.converter.Convert(frame, env.waitForConversion, size);
    if (converted && storing) storing = env.frameCache->Put(keyFor(frame.width, frame.height), *converted, env.device);
    return converted;
  };
  if (cacheOn && env.cacheUse.warm) {
    const bool deep = env.cacheUse.deepWarm;
    hooks.mayWarm = [deep](uint64_t ahead, int stored, uint64_t micros, uint64_t walked) {
      if (deep) return stored < 24 && micros <= 11999 && ahead < 24;
      return stored <= 1 && micros <= 1499 && walked < 8000 && ahead <= 1;
    };
  }
  WalkRequest request{layer.sourceTime, d, env.longWalk, env.walkPolicy};
  WalkOutcome outcome = WalkToSourceTime(source, state, request, hooks);
  timings.seeks += outcome.seeks;
  convertMicros = outcome.convertMicros;
  if (env.provisional && outcome.provisional) *env.provisional = true;
  return finish(std::move(outcome.frame));
}

std::optional<media::VideoFrame> DecodeLayer(DecoderState& state, const ProgramVideoLayerPlan& layer,
                                             const LayerDecodeEnvironment& env) {
  const project::MediaItem& media = layer.media;
  const bool optimized = media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty() &&
                         !media.path.empty() && media.optimizedPath != media.path;
  auto bypassing = [&] {
    ProgramVideoLayerPlan copy = layer;
    copy.media.optimizedState = project::OptimizedMediaState::NotRequested;
    copy.media.optimizedPath.clear();
    copy.media.softwareDecodeOnly = false;
    return copy;
  };
  if (optimized && state.bypassOptimized) return DecodeConfiguredLayer(state, bypassing(), env);
  std::optional<media::VideoFrame> frame = DecodeConfiguredLayer(state, layer, env);
  if (frame || !optimized || Cancelled(env.cancelled) || state.bypassOptimized) return frame;
  state.decoder.Close();
  state.openPath.clear();
  state.nextSourceTime = kNoTime;
  state.heldFrame.reset();
  state.openIdentity = {};
  state.bypassOptimized = true;
  return DecodeConfiguredLayer(state, bypassing(), env);
}

}  // namespace mt::engine
