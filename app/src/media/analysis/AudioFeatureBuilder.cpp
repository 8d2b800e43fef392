#include "media/analysis/AudioFeatureBuilder.h"

#include "framework/audio/FeatureFile.h"
#include "framework/core/Hash.h"
#include "media/decode/AudioDecoder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mt::media {

std::filesystem::path AudioFeatureBuilder::CachePathFor(const std::filesystem::path& folder,
                                                        const project::MediaItem& item, int32_t audioStream) {
  if (folder.empty()) return {};
  std::string key = item.path.string();
  for (int64_t value : {static_cast<int64_t>(item.identityHigh), static_cast<int64_t>(item.identityLow),
                        static_cast<int64_t>(item.fileSize), item.sourceWriteStamp, item.sourceChangeStamp,
                        static_cast<int64_t>(audioStream)}) {
    key += '\n';
    key += std::to_string(value);
  }
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.zkaf", static_cast<unsigned long long>(zk::XxHash64(key)));
  return folder / name;
}

std::optional<zk::audio::FeatureTrack> AudioFeatureBuilder::LoadFromDisk(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  return zk::audio::ReadFeatureFile(path);
}

bool AudioFeatureBuilder::WriteToDisk(const std::filesystem::path& path, const zk::audio::FeatureTrack& track) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return zk::audio::WriteFeatureFile(path, track);
}

std::optional<zk::audio::FeatureTrack> AudioFeatureBuilder::Build(const project::MediaItem& item, int32_t audioStream,
                                                                  const std::function<void(double)>& progress,
                                                                  const std::atomic<bool>* cancel, std::string* error) {
  const auto canceled = [cancel] { return cancel && cancel->load(); };
  const int rate = item.sampleRate > 0 ? item.sampleRate : 48'000;
  const int channels = std::clamp(item.channelCount, 1, 2);
  AudioDecoder decoder;
  if (!decoder.Open(item.path, audioStream, rate, channels, nullptr, canceled)) {
    if (error && !canceled()) *error = decoder.LastError();
    return std::nullopt;
  }
  zk::audio::FeatureBuilder builder(static_cast<uint32_t>(decoder.OutputSampleRate()),
                                    static_cast<uint32_t>(decoder.OutputChannels()));
  const double expected =
      static_cast<double>(item.duration) / static_cast<double>(zk::kTicksPerSecond) * decoder.OutputSampleRate();
  std::vector<float> block(static_cast<std::size_t>(4096 * decoder.OutputChannels()));
  uint64_t done = 0;
  while (true) {
    if (canceled()) return std::nullopt;
    const std::size_t got = decoder.ReadFrames(block.data(), 4096);
    if (got == 0) break;
    builder.AppendInterleaved(block.data(), got);
    done += got;
    if (progress && expected > 0) progress(std::min(1.0, static_cast<double>(done) / expected));
  }
  if (canceled()) return std::nullopt;
  if (!decoder.LastError().empty()) {
    if (error) *error = decoder.LastError();
    return std::nullopt;
  }
  zk::audio::FeatureTrack track = builder.Finish(true);
  if (!track.Valid()) {
    if (error) *error = "The audio stream holds no samples to analyze.";
    return std::nullopt;
  }
  return track;
}

}  // namespace mt::media
