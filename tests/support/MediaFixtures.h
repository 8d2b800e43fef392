#pragma once
// Test helper: small media files made by the ffmpeg program with its own
// encoders, once per test program, in a temporary folder removed at exit. No
// media binaries live in the repository.
//
// Pictures are FFmpeg's test pattern ("testsrc2"), tiny (64x48) and few; the
// audio is a ramp whose sample values tell their own position, written here as
// a WAV so that decoded samples can be checked exactly.
//
// Use: call MediaFixtures::Get() in SetUpTestSuite, and in SetUp skip when
// programMissing() (no ffmpeg program) and fail with reason() when a fixture
// could not be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace zk::test {

class MediaFixtures {
 public:
  static constexpr int kRampRate = 48000;
  static constexpr int kRampSeconds = 3;
  static constexpr int kRampPeriod = 20000;

  // The sample value of the ramp at sample n (mono, 16-bit).
  static int16_t RampSample(int64_t n) { return static_cast<int16_t>(n % kRampPeriod - kRampPeriod / 2); }

  static const MediaFixtures& Get() {
    static const std::unique_ptr<MediaFixtures> fixtures(new MediaFixtures());
    return *fixtures;
  }

  bool ready() const { return ready_; }
  bool programMissing() const { return programMissing_; }
  const std::string& reason() const { return reason_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  ~MediaFixtures() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs ffmpeg quietly with `arguments`; true on success.
  static bool RunFfmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  static bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

 private:
  MediaFixtures() {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vu-media-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (!HaveFfmpeg()) {
      reason_ = "the ffmpeg program is not installed (packages.txt lists it); media fixtures cannot be made";
      programMissing_ = true;
      return;
    }
    WriteRampWav(dir_ / "ramp.wav");
    const std::string d = dir_.string() + "/";
    const std::string pattern = "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 10 ";
    struct Job {
      const char* name;
      std::string arguments;
    };
    const Job jobs[] = {
        {"h264.mp4", pattern + "-c:v libx264 -g 4 -bf 0 -pix_fmt yuv420p " + d + "h264.mp4"},
        {"hevc.mp4", pattern + "-c:v libx265 -x265-params log-level=none:keyint=4 -pix_fmt yuv420p " + d + "hevc.mp4"},
        {"prores.mov", pattern + "-c:v prores_ks -profile:v 2 " + d + "prores.mov"},
        {"vp9.webm", pattern + "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k " + d + "vp9.webm"},
        {"ffv1_10bit.mkv", pattern + "-c:v ffv1 -pix_fmt yuv420p10le -color_trc bt709 -color_primaries bt709 " +
                               "-colorspace bt709 " + d + "ffv1_10bit.mkv"},
        {"h264.mkv", "-i " + d + "h264.mp4 -c copy " + d + "h264.mkv"},
        // One key frame and 650 pictures: deep seeks decode far forward.
        {"longgop.mp4",
         "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 650 -c:v libx264 -g 1000 -bf 0 "
         "-x264-params scenecut=0 " +
             d + "longgop.mp4"},
        // Pictures 0-4 every 40 ms, then a 240 ms gap, then every 80 ms.
        {"vfr.mp4", pattern + "-vf 'setpts=if(lt(N\\,5)\\,N\\,N*2)/25/TB' -fps_mode passthrough -c:v libx264 -bf 0 " +
                        d + "vfr.mp4"},
        {"still.jpg", "-f lavfi -i testsrc2=size=64x48 -frames:v 1 " + d + "still.jpg"},
        {"still.png", "-f lavfi -i testsrc2=size=64x48 -frames:v 1 " + d + "still.png"},
        {"anim.gif", pattern + d + "anim.gif"},
        {"tone.aac", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a aac -ac 2 " + d + "tone.aac"},
        {"offset.nut", "-i " + d + "ramp.wav -c:a pcm_s16le -output_ts_offset 1.4 " + d + "offset.nut"},
        {"av.mp4",
         "-f lavfi -i testsrc2=size=64x48:rate=25:duration=0.4 -f lavfi -i sine=sample_rate=48000:duration=0.4 "
         "-c:v libx264 -c:a aac " +
             d + "av.mp4"},
    };
    for (const Job& job : jobs) {
      if (!RunFfmpeg(job.arguments)) {
        reason_ = std::string("ffmpeg could not make the fixture ") + job.name;
        return;
      }
    }
    ready_ = true;
  }

  static void WriteRampWav(const std::filesystem::path& path) {
    const uint32_t samples = kRampRate * kRampSeconds;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRampRate);
    u32(kRampRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t n = 0; n < samples; ++n) u16(static_cast<uint16_t>(RampSample(n)));
  }

  std::filesystem::path dir_;
  bool ready_ = false;
  bool programMissing_ = false;
  std::string reason_;
};

}  // namespace zk::test
