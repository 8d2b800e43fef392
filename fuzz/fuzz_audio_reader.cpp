// Feeds arbitrary bytes to the native WAV / AIFF reader. The first byte picks
// how they reach it: as a whole file, or after a generated RIFF/WAVE or
// FORM/AIFC header whose format chunk comes from the next bytes, so that the
// fuzzer reaches the chunk walk and the sample conversion without seed files.
// Laws for any input: no crash or undefined behaviour; a refusal carries one
// of the reader's three sentences; an accepted file's samples fit in the file
// and read back to exactly FrameCount() frames, from any seek position.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/audio/NativeAudioReader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? 3 - i : i))));
}

std::vector<std::uint8_t> Shape(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::uint8_t mode = data[0] % 3;
  ++data;
  --size;
  if (mode == 0) return {data, data + size};
  const bool aiff = mode == 2;
  const std::size_t formatBytes = aiff ? 22 : 16;
  if (size < formatBytes) return {data, data + size};
  std::vector<std::uint8_t> b;
  const char* head = aiff ? "FORM" : "RIFF";
  b.insert(b.end(), head, head + 4);
  Put32(b, 0, aiff);
  const char* form = aiff ? "AIFC" : "WAVE";
  b.insert(b.end(), form, form + 4);
  const char* fmt = aiff ? "COMM" : "fmt ";
  b.insert(b.end(), fmt, fmt + 4);
  Put32(b, static_cast<std::uint32_t>(formatBytes), aiff);
  b.insert(b.end(), data, data + formatBytes);
  data += formatBytes;
  size -= formatBytes;
  // The rest as one sample chunk, so that conversions run.
  const char* samples = aiff ? "SSND" : "data";
  b.insert(b.end(), samples, samples + 4);
  Put32(b, static_cast<std::uint32_t>(size + (aiff ? 8 : 0)), aiff);
  if (aiff) {
    Put32(b, 0, true);
    Put32(b, 0, true);
  }
  b.insert(b.end(), data, data + size);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("fuzz-audio", 0);
  if (fd < 0) return 0;
  const std::vector<std::uint8_t> file = Shape(data, size);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  zk::audio::NativeAudioReader reader;
  if (!reader.Open(path)) {
    const std::string& e = reader.LastError();
    Check(e == "The native audio file is missing or too short." || e == "The native audio header could not be read." ||
          e == "The WAV or AIFF structure or sample format is unsupported.");
    Check(!reader.IsOpen());
    return 0;
  }
  const auto& format = reader.Format();
  Check(format.channels >= 1 && format.channels <= 64);
  Check(format.sampleRate >= 1 && format.sampleRate <= 768000);
  Check(reader.FrameCount() * format.channels * (format.bitsPerSample / 8) <= file.size());
  std::vector<float> block(static_cast<std::size_t>(256) * format.channels);
  std::uint64_t total = 0;
  for (;;) {
    const std::uint64_t got = reader.ReadFrames(block.data(), 256);
    if (got == 0) break;
    total += got;
  }
  Check(total == reader.FrameCount());
  const std::uint64_t middle = reader.FrameCount() / 2;
  Check(reader.SeekFrame(middle));
  std::uint64_t rest = 0;
  for (std::uint64_t got; (got = reader.ReadFrames(block.data(), 256)) != 0;) rest += got;
  Check(rest == reader.FrameCount() - middle);
  Check(!reader.SeekFrame(reader.FrameCount() + 1));
  return 0;
}
