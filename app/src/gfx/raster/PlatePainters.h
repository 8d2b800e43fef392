#pragma once
// The processor painters of generated plates: a solid colour and the particles of a
// particle effect, into BGRA 8-bit premultiplied pixel buffers (rows of width × 4 bytes,
// top row first). Clip posters and asset previews call them directly; the plate
// rasterizer uploads what they paint.
//
// Threads: the free functions on any thread; a ParticlePlatePainter on one thread at a
// time (it keeps buffers that grow and are reused).

#include <cstdint>
#include <vector>

#include "framework/core/Color.h"
#include "project/presets/ParticleSettings.h"
#include "project/presets/ParticleSimulation.h"

namespace mt::gfx {

inline constexpr int32_t kParticlePlateSprites = 4000;

// Fills every pixel with the colour (channels clamped to 0..1, premultiplied, each byte
// trunc(v × 255 + 0.5)). Nothing for a null buffer or a size of 0 or less.
void PaintSolidPlate(const zk::Color& color, uint8_t* pixels, int32_t width, int32_t height);

class ParticlePlatePainter {
 public:
  // Paints the particles alive at `time` (seconds from the clip's start) over a cleared
  // buffer: at most 4000 sprites of the settings' shape and softness, each at least 0.35
  // pixel in half size, laid over each other in simulation order (added when `additive`).
  // Only the rows and columns some sprite touches are worked; nothing for a null buffer or
  // a size of 0 or less.
  void Paint(const mt::project::ParticleSettings& settings, double time, bool additive, uint8_t* pixels, int32_t width,
             int32_t height);

  // The drawing half of Paint, from sprites the caller simulated (plate pixels, in order):
  // clears the buffer and lays the sprites of `shape` (0..5) and `softness` (0..100) over
  // each other.
  void PaintSprites(const mt::project::ParticleSprite* sprites, int32_t count, int32_t shape, double softness,
                    bool additive, uint8_t* pixels, int32_t width, int32_t height);

 private:
  struct Job {
    int32_t sprite = 0;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float hx = 0, hy = 0, cosine = 1, sine = 0;
  };
  std::vector<mt::project::ParticleSprite> sprites_;
  std::vector<Job> jobs_;
  std::vector<int32_t> rowFirst_;
  std::vector<int32_t> rowLast_;
  std::vector<float> accumulation_;
};

// The plate size for a frame: sides below 2 become 1; frames taller than 1080 lines are
// scaled to 1080 lines (width rounded, at least 1). Either output may be null.
void ParticlePlateSize(int32_t width, int32_t height, int32_t* plateWidth, int32_t* plateHeight);

// Settings for a small preview: "Size" raised to at least 2.2 × 100 / previewWidth so that
// sprites stay visible; a preview width of 0 or less changes nothing.
mt::project::ParticleSettings ParticleSettingsForPreview(mt::project::ParticleSettings settings, int previewWidth);

}  // namespace mt::gfx
