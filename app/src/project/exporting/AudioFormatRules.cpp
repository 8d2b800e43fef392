#include "project/exporting/AudioFormatRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace mt::project {
namespace {

constexpr std::array<int32_t, 12> kCandidateRates = {8'000,  11'025, 12'000, 16'000, 22'050, 24'000,
                                                     32'000, 44'100, 48'000, 88'200, 96'000, 192'000};

bool IsAacStreamContainer(ExportContainer container) {
  return container == ExportContainer::Mp4 || container == ExportContainer::Adts;
}

// The most channels a codec carries in a container; 0 for no audio codec.
int32_t MaximumChannels(ExportAudioCodec codec, ExportContainer container) {
  switch (codec) {
    case ExportAudioCodec::Pcm:
    case ExportAudioCodec::Opus:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Flac:
      return 8;
    case ExportAudioCodec::Mp3:
    case ExportAudioCodec::Mp2:
      return 2;
    case ExportAudioCodec::Aac:
      return IsAacStreamContainer(container) ? 6 : 8;
    default:
      return 0;
  }
}

}  // namespace

bool AudioCodecSupportsSampleRate(ExportAudioCodec codec, int32_t rate) {
  auto oneOf = [rate](std::initializer_list<int32_t> rates) {
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
  };
  switch (codec) {
    case ExportAudioCodec::Aac:
    case ExportAudioCodec::Pcm:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Flac:
      return rate >= 8'000 && rate <= 192'000;
    case ExportAudioCodec::Opus:
      return oneOf({8'000, 12'000, 16'000, 24'000, 48'000});
    case ExportAudioCodec::Mp3:
      return oneOf({8'000, 11'025, 12'000, 16'000, 22'050, 24'000, 32'000, 44'100, 48'000});
    case ExportAudioCodec::Mp2:
      return oneOf({32'000, 44'100, 48'000});
    default:
      return false;
  }
}

bool AudioCodecSupportsChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t channels) {
  return channels >= 1 && channels <= MaximumChannels(codec, container);
}

int32_t ResolveAudioSampleRate(ExportAudioCodec codec, int32_t requested, int32_t source) {
  if (requested > 0) return requested;
  const int32_t wanted = source < 1 ? 48'000 : source;
  if (AudioCodecSupportsSampleRate(codec, wanted)) return wanted;
  int32_t best = 0;
  int64_t bestDistance = 0;
  for (const int32_t candidate : kCandidateRates) {
    if (!AudioCodecSupportsSampleRate(codec, candidate)) continue;
    const int64_t distance = std::llabs(int64_t{candidate} - wanted);
    // Candidates rise, so on equal distance the later (higher) one wins.
    if (best == 0 || distance <= bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best == 0 ? 48'000 : best;
}

int32_t ResolveAudioChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t requested, int32_t source) {
  if (requested > 0) return requested;
  const int32_t wanted = source < 1 ? 2 : std::min(source, 8);
  const int32_t maximum = MaximumChannels(codec, container);
  return maximum == 0 ? 2 : std::min(wanted, maximum);
}

}  // namespace mt::project
