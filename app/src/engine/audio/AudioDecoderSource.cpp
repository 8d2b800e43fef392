#include "engine/audio/AudioDecoderSource.h"

#include "engine/audio/AudioMixPlan.h"

namespace mt::engine {

AudioDecoderSource DescribeAudioDecoderSource(const mt::project::MediaItem& item, const mt::project::Clip& clip,
                                              int32_t sampleRate, int32_t channels,
                                              const mt::media::IntermediateCache* cache) {
  AudioDecoderSource source;
  source.path = AudioPlanMediaPath(item);
  source.streamIndex = clip.streamIndex;
  source.sampleRate = sampleRate;
  source.channels = channels;
  source.identityHigh = item.identityHigh;
  source.identityLow = item.identityLow;
  source.fileSize = item.fileSize;
  source.sourceWriteStamp = static_cast<uint64_t>(item.sourceWriteStamp);
  source.sourceChangeStamp = static_cast<uint64_t>(item.sourceChangeStamp);
  source.duration = item.duration;
  source.cache = cache;
  return source;
}

}  // namespace mt::engine
