#pragma once
// The texture that sits on the film rather than in the scene: grain and the
// gate's dust and scratches. A pure function of the payload, the pixel
// coordinate, the frame size and the two slots the frame consumer writes
// (LK_SEED, the per-frame grain seed in [0, 1), and LK_PHASE, the time in
// milliseconds modulo 4096), so a frame renders the same in preview and
// export. Grain is sized in screen pixels: a 4K and a 1080 render carry the
// same texture.

#include "framework/look/LookColor.h"
#include "framework/look/LookGrade.h"
#include "framework/look/LookParams.h"

namespace zk::look {

// Signed RGB grain centred on 0 at normalised (u, v) of a width x height frame;
// `sizePercent` sets cells of 0.8 to 4 pixels, `seed` is the LK_SEED fraction,
// `chromaPercent` 0 gives three equal values.
LookRgb LookGrainValue(float u, float v, float width, float height, float sizePercent, float seed, float chromaPercent);

// How strongly grain shows at a luma `level` in [0, 1], from the shadow,
// midtone and highlight percents; 0 at pure black and at pure white.
float LookGrainResponse(float level, float shadows, float midtones, float highlights);

// The Grain and Gate sections of one frame: made once per frame (it holds the
// per-frame seeds), then read by any number of threads.
class LookTexture {
 public:
  LookTexture(const LookPayload& payload, float width, float height);

  bool GrainActive() const { return grain_; }
  // Age on and Dust or Scratches above 0.
  bool GateActive() const { return dust_ || scratches_; }

  LookRgb Grain(LookRgb colour, LookUv uv) const;
  LookRgb Gate(LookRgb colour, LookUv uv) const;

 private:
  LookRgb Dust(LookRgb colour, LookUv uv) const;
  LookRgb Scratches(LookRgb colour, LookUv uv) const;

  LookPayload p_;
  float width_;
  float height_;
  bool grain_ = false;
  bool dust_ = false;
  bool scratches_ = false;
  std::int32_t gateSeed_ = 0;
  std::int32_t scratchSeed_ = 0;
  std::int32_t scratchStride_ = 1;
  std::int32_t scratchOffset_ = 0;
};

}  // namespace zk::look
