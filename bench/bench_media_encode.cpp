// Speed of the export encoder at 1080p, encode only: textures already on the
// graphics device are read back, converted by libswscale and encoded, for
// libx264 at each encoder speed, libx265 and prores_ks. The pictures are raw
// BGRA frames from VU_BENCH_BGRA_1080P (as bench/encode_vs_ffmpeg.sh makes
// them, so that the ffmpeg program encodes the very same frames), or a
// generated pattern.

#include "framework/ui/render/device/GraphicsDevice.h"
#include "framework/ui/render/device/Texture.h"
#include "media/encode/Encoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::project::EncoderSpeed;
using mt::project::ExportContainer;
using mt::project::ExportVideoCodec;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 60;

std::shared_ptr<zk::ui::Texture> MakeTexture(const uint8_t* bgra, zk::ui::PixelFormat format) {
  zk::ui::TextureDescriptor d;
  d.format = format;
  d.width = kWidth;
  d.height = kHeight;
  auto texture = zk::ui::Texture::Create(d);
  auto image = zk::ui::TextureImage::Make(d);
  uint8_t* out = image->MutableLevel(0);
  const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 4;
  if (format == zk::ui::PixelFormat::Bgra8Unorm) {
    std::copy(bgra, bgra + bytes, out);
  } else {
    for (size_t i = 0; i < bytes; i += 4) {
      const uint32_t word =
          (uint32_t{bgra[i]} << 2) | (uint32_t{bgra[i + 1]} << 12) | (uint32_t{bgra[i + 2]} << 22) | (3u << 30);
      std::copy(reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4, out + i);
    }
  }
  texture->Publish(std::move(image));
  return texture;
}

// The frames as textures of the depth the encoder asks for.
std::vector<std::shared_ptr<zk::ui::Texture>> Frames(zk::ui::PixelFormat format) {
  const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
  std::vector<uint8_t> bgra(frameBytes);
  std::vector<std::shared_ptr<zk::ui::Texture>> textures;
  std::ifstream raw;
  if (const char* given = std::getenv("VU_BENCH_BGRA_1080P")) raw.open(given, std::ios::binary);
  for (int f = 0; f < kFrames; ++f) {
    if (!raw.is_open() || !raw.read(reinterpret_cast<char*>(bgra.data()), static_cast<std::streamsize>(frameBytes))) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          uint8_t* p = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
          p[0] = static_cast<uint8_t>(x + f * 3);
          p[1] = static_cast<uint8_t>(y * 2 + f);
          p[2] = static_cast<uint8_t>((x ^ y) + f * 5);
          p[3] = 255;
        }
      }
    }
    textures.push_back(MakeTexture(bgra.data(), format));
  }
  return textures;
}

void Encode(benchmark::State& state, ExportVideoCodec codec, ExportContainer container, EncoderSpeed speed,
            const char* extension) {
  auto device = zk::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  mt::media::EncoderSettings s;
  s.outputPath = fs::temp_directory_path() / (std::string("vu-bench-encode") + extension);
  s.width = kWidth;
  s.height = kHeight;
  s.frameRate = {25, 1};
  s.videoCodec = codec;
  s.container = container;
  s.speed = speed;
  s.includeAudio = false;
  s.audioCodec = mt::project::ExportAudioCodec::None;
  s.videoBitRate = 20'000'000;
  std::vector<std::shared_ptr<zk::ui::Texture>> frames;
  int64_t encoded = 0;
  for (auto _ : state) {
    mt::media::Encoder encoder;
    if (!encoder.Open(s, device)) {
      state.SkipWithError(encoder.LastError().c_str());
      return;
    }
    if (frames.empty()) {
      state.PauseTiming();
      frames = Frames(encoder.RequiredSurfaceBitDepth() == 10 ? zk::ui::PixelFormat::Bgr10A2Unorm
                                                              : zk::ui::PixelFormat::Bgra8Unorm);
      state.ResumeTiming();
    }
    for (int i = 0; i < kFrames; ++i) {
      if (!encoder.WriteVideoTexture(frames[static_cast<size_t>(i)].get(), i)) {
        state.SkipWithError(encoder.LastError().c_str());
        return;
      }
    }
    if (!encoder.Finish()) {
      state.SkipWithError(encoder.LastError().c_str());
      return;
    }
    encoded += kFrames;
  }
  std::error_code ec;
  fs::remove(s.outputPath, ec);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(encoded), benchmark::Counter::kIsRate);
}

void BM_EncodeH264_1080p_Fastest(benchmark::State& state) {
  Encode(state, ExportVideoCodec::H264, ExportContainer::Mp4, EncoderSpeed::Fastest, ".mp4");
}
void BM_EncodeH264_1080p_Balanced(benchmark::State& state) {
  Encode(state, ExportVideoCodec::H264, ExportContainer::Mp4, EncoderSpeed::Balanced, ".mp4");
}
void BM_EncodeH264_1080p_HighestQuality(benchmark::State& state) {
  Encode(state, ExportVideoCodec::H264, ExportContainer::Mp4, EncoderSpeed::HighestQuality, ".mp4");
}
void BM_EncodeHevc_1080p_Fastest(benchmark::State& state) {
  Encode(state, ExportVideoCodec::Hevc, ExportContainer::Mp4, EncoderSpeed::Fastest, ".mp4");
}
void BM_EncodeProRes_1080p(benchmark::State& state) {
  Encode(state, ExportVideoCodec::ProRes, ExportContainer::QuickTime, EncoderSpeed::Fastest, ".mov");
}

BENCHMARK(BM_EncodeH264_1080p_Fastest)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_EncodeH264_1080p_Balanced)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_EncodeH264_1080p_HighestQuality)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EncodeHevc_1080p_Fastest)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EncodeProRes_1080p)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
