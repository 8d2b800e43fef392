#pragma once
// Records a network stream into a file without re-encoding: the packets of
// every video and audio stream are copied into a container chosen from the
// output file's name, starting at the first video key frame (its time
// becomes 0), with every network wait bounded, cancellation, an optional
// duration limit and live counters. The network capture source calls it for
// each connection attempt and reconnects when it returns.
//
// Only network addresses are opened, and only over the network protocols of
// stream probing (kNetworkStreamProtocols, also for whatever a stream opens
// in turn): local files, pipes, concatenations and data addresses are
// refused before FFmpeg sees them. User names and passwords in the address
// never appear in a message or a log line.
//
// The output is written in place as far as it gets; removing a failed file
// is the caller's business. Runs on the caller's thread; the cancel flag and
// the counters are shared with other threads.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace mt::media {

struct PacketRemuxProgress {
  std::atomic<int64_t>* packets = nullptr;  // + 1 for every packet written
  std::atomic<int64_t>* bytes = nullptr;    // bytesBase + the output's position
  int64_t bytesBase = 0;                    // bytes recorded by earlier attempts
  std::function<void()> onFirstPacket;      // once, after this call's first packet
};

struct PacketRemuxResult {
  bool succeeded = false;  // packets were written and the file closed cleanly
  std::string videoCodec;  // first video stream's codec
  std::string audioCodec;  // first audio stream's codec
  std::string formatName;  // input format FFmpeg detected
  int64_t packetsWritten = 0;
  std::string error;  // UTF-8 sentence
};

// `maximumSeconds` 0 or less: no limit. `cancel` may be null.
PacketRemuxResult RemuxPackets(const std::string& url, const std::filesystem::path& outputPath, double maximumSeconds,
                               const std::atomic<bool>* cancel, const PacketRemuxProgress& progress);

}  // namespace mt::media
