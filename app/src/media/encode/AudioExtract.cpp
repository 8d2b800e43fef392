#include "media/encode/AudioExtract.h"

#include "framework/audio/NativeAudioWriter.h"
#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"
#include "media/decode/AudioDecoder.h"
#include "project/AudioEditSidecar.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace mt::media {

namespace {

constexpr int64_t kBlockFrames = 4096;

AudioExtractResult Failure(std::wstring message) {
  AudioExtractResult result;
  result.message = std::move(message);
  return result;
}

std::wstring CouldNotExtract(const std::string& detailUtf8) {
  return L"Could not extract audio: " + zk::ToWide(detailUtf8);
}

const wchar_t kCanceled[] = L"Extract canceled. The clip still uses the original media.";

AudioExtractResult WriteAudioExtractImpl(const project::MediaItem& media, int streamIndex, int64_t rangeStart,
                                         int64_t rangeEnd, const std::filesystem::path& outputPath,
                                         const std::atomic<bool>& cancel, bool staged) {
  if (rangeStart >= rangeEnd) return Failure(L"The extract range is empty.");
  const int32_t rate = media.sampleRate > 0 ? media.sampleRate : 48000;
  const int32_t channels = media.channelCount > 0 ? media.channelCount : 2;
  if (project::AudioEditExceedsWavLimit(rangeEnd - rangeStart, rate, channels)) {
    return Failure(
        L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.");
  }
  AudioDecoder decoder;
  if (!decoder.Open(media.path, streamIndex, rate, channels, nullptr,
                    [&cancel] { return cancel.load(std::memory_order_relaxed); }) ||
      !decoder.Seek(rangeStart)) {
    if (decoder.WasCanceled() || cancel.load()) return Failure(kCanceled);
    return Failure(CouldNotExtract(decoder.LastError()));
  }
  // A long write: recorded so that a crash leaves no staging file for good.
  std::optional<zk::platform::StagingRecordScope> record;
  if (!staged) record.emplace(zk::platform::ProcessStagingJournal(), outputPath);
  zk::audio::NativeAudioWriter writer;
  zk::audio::NativeAudioFormat format;
  format.container = zk::audio::NativeAudioContainer::Wav;
  format.encoding = zk::audio::NativeSampleEncoding::Float;
  format.sampleRate = static_cast<uint32_t>(rate);
  format.channels = static_cast<uint16_t>(channels);
  format.bitsPerSample = 32;
  if (!writer.Open(outputPath, format)) return Failure(CouldNotExtract(writer.LastError()));

  const int64_t wanted = std::max<int64_t>(0, zk::TicksToSamples(rangeEnd - rangeStart, rate));
  std::vector<float> block(static_cast<size_t>(kBlockFrames * channels));
  int64_t copied = 0;
  while (copied < wanted) {
    if (cancel.load()) return Failure(kCanceled);  // the writer drops its staging file
    const int64_t n = std::min(kBlockFrames, wanted - copied);
    const size_t read = decoder.ReadFrames(block.data(), static_cast<size_t>(n));
    if (read == 0) break;
    if (!writer.WriteFrames(block.data(), read)) return Failure(CouldNotExtract(writer.LastError()));
    copied += static_cast<int64_t>(read);
  }
  if (cancel.load()) return Failure(kCanceled);
  std::filesystem::path stagingPath;
  if (!writer.FinishStaged(&stagingPath)) return Failure(CouldNotExtract(writer.LastError()));

  // Judge the file before it is published: a short extract never replaces an
  // earlier whole one, and is not handed out for committing either.
  AudioExtractResult result;
  result.framesWritten = static_cast<int64_t>(writer.FramesWritten());
  if (result.framesWritten < wanted) {
    zk::platform::RemoveFile(stagingPath);
    result.message = decoder.LastError().empty() ? L"The extract is shorter than the requested range."
                                                 : CouldNotExtract(decoder.LastError());
    return result;
  }
  if (staged) {
    result.stagedPath = stagingPath;
  } else if (!zk::platform::CommitFile(stagingPath, outputPath, zk::platform::BackupPathFor(outputPath))) {
    zk::platform::RemoveFile(stagingPath);
    result.message = CouldNotExtract("the file could not replace its destination.");
    return result;
  }
  result.succeeded = true;
  return result;
}

}  // namespace

AudioExtractResult WriteAudioExtract(const project::MediaItem& media, int64_t rangeStart, int64_t rangeEnd,
                                     const std::filesystem::path& outputPath, const std::atomic<bool>& cancel) {
  return WriteAudioExtractImpl(media, media.videoStreams > 0 ? -1 : 0, rangeStart, rangeEnd, outputPath, cancel, false);
}

AudioExtractResult WriteAudioExtractStaged(const project::MediaItem& media, int streamIndex, int64_t rangeStart,
                                           int64_t rangeEnd, const std::filesystem::path& outputPath,
                                           const std::atomic<bool>& cancel) {
  return WriteAudioExtractImpl(media, streamIndex < 0 ? -1 : streamIndex, rangeStart, rangeEnd, outputPath, cancel,
                               true);
}

}  // namespace mt::media
