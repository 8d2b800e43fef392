#pragma once

// Budgets of the media caches: the sizes the user asked for, cut to fit half
// the installed memory, with a verdict saying whether the machine has enough
// memory at all (1.5 GiB installed) and whether the sizes were cut. With
// unified memory the GPU frame budget is carved out of the RAM budget, and the
// decoder pool never gets more than the GPU frame budget.
//
// Pure functions; nothing fails (a small machine is only reported).

#include <cstdint>

namespace mt::media {

struct MediaResidencyRequest {
  uint64_t ram_bytes = 0;               // wanted intermediate RAM cache size
  uint64_t gpu_frame_bytes = 0;         // wanted decoded-frame size; 0 = automatic
  uint64_t decoder_pool_bytes = 0;      // wanted decoder pool size
  uint64_t gpu_memory_bytes = 0;        // the graphics device's memory; 0 = unknown
  uint64_t installed_memory_bytes = 0;  // physical memory; 0 = unknown
  bool unified_memory = false;          // CPU and GPU share memory
};

struct MediaResidency {
  uint64_t ram_bytes = 0, gpu_frame_bytes = 0, decoder_pool_bytes = 0;
  bool unified_memory = false;
  friend bool operator==(const MediaResidency&, const MediaResidency&) = default;
};

struct MediaResidencyVerdict {
  bool enough_memory = true;
  bool reduced = false;
  uint64_t installed_memory_bytes = 0, allowed_bytes = 0, asked_bytes = 0;
  friend bool operator==(const MediaResidencyVerdict&, const MediaResidencyVerdict&) = default;
};

MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request, MediaResidencyVerdict* verdict);
MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request);

// Bytes of one picture: 4 a pixel with the flag, else 4:2:0 (1.5 a pixel);
// 0 for an empty size.
uint64_t EstimateVideoFrameBytes(int width, int height, bool four_bytes_a_pixel);

// Frames to decode ahead for playback: half the budget's worth of four-byte
// frames of that size, within [4, 48]; 4 for an empty size or a budget below
// 16 frames.
uint64_t PlaybackRunDepthForBudget(uint64_t bytes, int width, int height);

}  // namespace mt::media
