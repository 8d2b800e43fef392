#pragma once
// Packed analysis results inside the project file: the per-frame samples of tracked
// targets and stabilization results and the per-pixel score images of object masks,
// each packed into a compact byte stream and stored as one standard Base64 string.
//
//   tracked target sample  6 bytes: x, y (int16 LE, 1/16384 of the frame), found, flags
//   stabilization sample   9 bytes: motion x, y (int16 LE, 1/64 px), a (1/1000),
//                                   b (1/10000), flags
//   mask scores            runs of (score byte, LEB128 run length); no header, the
//                          count is known from the mask
//
// Decoders empty their output first and leave it empty when they fail; they report
// by their result alone. Pure functions, any thread.
//
// A small file can name an enormous decoded size (a mask score run of 2^60 bytes, many
// frames of scores), so every decoder takes an optional ReadBudget: it charges the
// bytes it is about to hold before allocating, and a decode the budget refuses fails
// with `exceeded` set on the budget, which the calling reader turns into a refusal of
// the whole document (ReadBudget::Message()).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/MediaItem.h"

namespace mt::project {

// The decoded-byte allowance of one document read. One budget is made per document
// (root reader) and passed through every section reader that unpacks data.
inline constexpr uint64_t kDefaultDecodedByteLimit = uint64_t{1} << 30;  // 1 GiB

struct ReadBudget {
  uint64_t limit = kDefaultDecodedByteLimit;  // bytes the document may unpack in total
  uint64_t used = 0;                          // bytes charged so far
  bool exceeded = false;                      // a charge was refused

  // Charges `bytes`; false (and `exceeded` set, nothing charged) when the total would
  // pass the limit.
  bool Take(uint64_t bytes) noexcept;
  // The reader message for a document refused by its budget: one sentence naming the
  // remedy.
  static const char* Message() noexcept;
};

std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples);
bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>& out,
                                ReadBudget* budget = nullptr);

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples);
bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>& out,
                                ReadBudget* budget = nullptr);

// Maximal runs; an empty vector gives "".
std::string EncodeMaskScores(const std::vector<uint8_t>& scores);
// Succeeds only with exactly `expectedCount` scores; runs need not be maximal.
bool DecodeMaskScores(std::string_view text, size_t expectedCount, std::vector<uint8_t>& out,
                      ReadBudget* budget = nullptr);

// "translation" (0), "homography" (2), "similarity" for every other value.
const char* StabilizationModelSlug(StabilizationModel model) noexcept;
// Exact, case-sensitive; false (out untouched) for other text or a null out.
bool StabilizationModelFromSlug(std::string_view slug, StabilizationModel* out) noexcept;

}  // namespace mt::project
