// Decoder states of the playback engine: created closed with every session, opened when a
// chunk first needs them, retained after the session for the next one to take over, and
// dropped by path before a file is rewritten.
#include <algorithm>
#include <chrono>

#include "engine/audio/AudioCrossfades.h"
#include "engine/audio/AudioPlaybackEngine.h"

namespace mt::engine {

void AudioPlaybackEngine::CreateDecoderState(const AudioClipPlan& clipPlan) {
  mt::media::IntermediateCache* cache = nullptr;
  {
    std::lock_guard lock(mutex_);
    cache = cache_;
  }
  auto state = std::make_unique<DecoderState>();
  state->source =
      DescribeAudioDecoderSource(clipPlan.media, clipPlan.clip, plan_.sampleRate, plan_.channelCount, cache);
  state->plan = clipPlan;
  state->decodeClip = BuildAudioTransitionDecodeClip(clipPlan.clip, clipPlan.media.duration, plan_.transitions);
  active_.push_back(std::move(state));
}

bool AudioPlaybackEngine::EnsureDecoderOpen(DecoderState& state) {
  if (state.open) return true;
  if (state.openAttempted) return false;
  state.openAttempted = true;
  decoderOpens_.fetch_add(1);
  const auto began = std::chrono::steady_clock::now();
  const uint64_t generation = sessionGeneration_;
  auto cancel = [this, generation] { return requestGeneration_.load(std::memory_order_acquire) != generation; };
  const auto addElapsed = [&] {
    decoderOpenMicros_.fetch_add(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count()));
  };
  if (std::unique_ptr<DecoderState> retained = TakeRetainedDecoder(state.source)) {
    state.decoder = std::move(retained->decoder);
    state.decoder.SetCancelCheck(cancel);
    state.open = true;
    reusedDecoders_.fetch_add(1);
    addElapsed();
    return true;
  }
  // The cache pointer of the source is the one this session started with.
  auto* cache = const_cast<mt::media::IntermediateCache*>(state.source.cache);
  state.open = state.decoder.Open(state.source.path, state.plan.clip.streamIndex, plan_.sampleRate, plan_.channelCount,
                                  cache, cancel);
  addElapsed();
  if (state.decoder.WasCanceled()) {
    cancelledOpens_.fetch_add(1);
    return false;
  }
  if (!state.open && !state.decoder.LastError().empty()) {
    RecordError(state.decoder.LastError(), false, state.plan.clip.id);
  }
  return state.open;
}

void AudioPlaybackEngine::RetainDecoders() {
  // Without a session (a start right after Stop) the retained decoders are kept: they are
  // exactly the ones a resumed play wants.
  if (active_.empty()) return;
  DecoderList old = std::move(retained_);
  retained_.clear();
  for (auto& state : active_) {
    if (state->open && state->decoder.IsOpen()) retained_.push_back(std::move(state));
  }
  active_.clear();
  old.clear();
}

std::unique_ptr<AudioPlaybackEngine::DecoderState> AudioPlaybackEngine::TakeRetainedDecoder(
    const AudioDecoderSource& source) {
  for (auto it = retained_.rbegin(); it != retained_.rend(); ++it) {
    if ((*it)->source == source) {
      std::unique_ptr<DecoderState> taken = std::move(*it);
      retained_.erase(std::next(it).base());
      return taken;
    }
  }
  return nullptr;
}

void AudioPlaybackEngine::DropDecodersForPaths(const std::vector<std::filesystem::path>& paths) {
  const auto released = [&](const std::unique_ptr<DecoderState>& state) {
    return state && std::find(paths.begin(), paths.end(), state->source.path) != paths.end();
  };
  // An active state is emptied rather than removed: chunk rendering walks the active list
  // in plan order, and its clip is silent for the rest of the session.
  for (auto& state : active_) {
    if (!released(state)) continue;
    state->decoder.Close();
    state->open = false;
    state->openAttempted = true;
  }
  retained_.erase(std::remove_if(retained_.begin(), retained_.end(), released), retained_.end());
}

}  // namespace mt::engine
