#pragma once
// The block the music visualization painter draws one frame from: 44 float constants
// (eleven groups of four: frame, counts, levels, shape, options, beat, detail, motion,
// tuning, edge1, edge2) and a 128 × 164 texture of four floats a texel holding the bands
// (row 0), the band history (rows 1..128), the waveform (rows 129..160, 128 texels a
// row), the colour ramp (rows 161..162) and the recent beats (row 163). Every value that
// is not finite is stored as 0; what no row fills is 0.
//
// Plain values; any thread.

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/raster/VisualizationInput.h"

namespace mt::gfx {

struct VisualizationGpuData {
  static constexpr int kConstants = 44;
  static constexpr int kTextureWidth = 128;
  static constexpr int kTextureHeight = 164;
  static constexpr int kMaxBands = 128;
  static constexpr int kMaxHistoryRows = 128;
  static constexpr int kMaxWaveform = 4096;
  static constexpr int kHistoryRow = 1;
  static constexpr int kWaveformRow = 129;
  static constexpr int kRampRow = 161;
  static constexpr int kBeatRow = 163;

  std::array<float, kConstants> constants{};
  std::vector<float> texture = std::vector<float>(static_cast<size_t>(kTextureWidth) * kTextureHeight * 4, 0.0f);

  // Fills the block for a plate of width × height from the input.
  void Set(const VisualizationInput& input, int32_t width, int32_t height);

  // Texel (x, y) of the texture: four floats.
  const float* Texel(int x, int y) const { return texture.data() + (static_cast<size_t>(y) * kTextureWidth + x) * 4; }
  float* Texel(int x, int y) { return texture.data() + (static_cast<size_t>(y) * kTextureWidth + x) * 4; }
};

// The plate size of a visualization style for a frame: sides below 2 become 1; plates
// taller than the style's limit (1080 lines for Orb, Terrain, Burst and Edge, 2160 for the
// rest) are scaled to it, width rounded and at least 1. Either output may be null.
void VisualizationPlateSize(int32_t style, int32_t width, int32_t height, int32_t* plateWidth, int32_t* plateHeight);

}  // namespace mt::gfx
