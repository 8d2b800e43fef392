#pragma once
// What a caller asks of the video compositor for one output picture, and what
// it gets back.
//
// Inside the compositor every picture is premultiplied linear light in BT.709
// primaries ("the working space"), held in half floats, 1.0 being reference
// white; the layers' and the request's encodings say how pictures entering
// and leaving differ from it. Plain values that copy and move; the textures
// inside are borrowed and kept alive by their owners.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/look/CubeLut.h"
#include "gfx/compositor/CompositeLayer.h"

namespace mt::gfx {

// A picture on the graphics device. For the compositor's result the owner is
// the lease of its output slot: the slot is not reused while a copy lives.
struct CompositeSurface {
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<void> owner;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct CompositeRequest {
  std::int32_t width = 0;  // output pixels; both at least 1
  std::int32_t height = 0;
  bool transparentBackground = false;  // else the frame starts opaque black
  float ditherSeed = 0.0f;
  CompositeTransfer outputTransfer = CompositeTransfer::Srgb;
  CompositePrimaries outputPrimaries = CompositePrimaries::Bt709;
  CompositeBlendSpace blendSpace = CompositeBlendSpace::Linear;
  bool maximumQuality = false;  // quality resampling uses Lanczos instead of bicubic
  // The output stage, run in this order whatever order the flags are set in:
  // tone map, Look, LUT, grade.
  std::int32_t toneMapMethod = 0;             // 0 by luminance, 1 per channel, 2 by the largest channel
  float toneMapExposure = 0.0f;               // stops, limited to -10..10
  float toneMapHighlightSaturation = 100.0f;  // percent kept in the highlights
  float toneMapKnee = 0.0f;                   // percent
  bool toneMapEnabled = false;
  CompositeEffect outputLook;  // only its parameters are read
  bool outputLookEnabled = false;
  std::shared_ptr<const zk::look::CubeLut> outputLut;
  float outputGradeExposure = 0.0f;
  float outputGradeContrast = 0.0f;
  float outputGradeSoftness = 0.0f;
  bool outputGradeEnabled = false;
  // Layers below this index are graded by the output stage; the rest land on
  // the graded picture. At most the number of layers.
  std::uint64_t outputEffectBoundary = 0;
  // Below 10: BGRA 8-bit; 10 to 15: BGR 10-bit with 2-bit alpha; 16 and above: RGBA half float.
  std::int32_t bitDepth = 8;
  std::vector<CompositeLayer> layers;  // bottom first
};

}  // namespace mt::gfx
