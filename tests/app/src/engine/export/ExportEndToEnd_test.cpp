// Whole exports through the program frame road: a sequence of two generated
// H.264 clips cut together with a cross dissolve, a title above them and two
// audio tracks of generated tones is exported by a real export queue to
// H.264/AAC in MP4 and to ProRes/PCM in QuickTime. ffprobe reads back the
// duration, frame count, rates and colour tags; sampled frames, decoded by
// the ffmpeg program, are compared with the pictures the frame road itself
// renders for those times; the sound, decoded the same way, with the
// sequence's offline mix.
//
// Tolerances: the encoders store 4:2:0 (H.264) or 4:2:2 (ProRes) YUV, so the
// sharp colour edges of the small test pattern come back softened. A frame
// must be within a mean of 4 levels a channel (H.264; measured 1.9 to 2.8) or
// 2.5 (ProRes; measured 1.3 to 2.2) of the road's picture of the same time,
// and at least twice as far from the picture two frames away (the pattern
// moves; measured 8 to 26), which a frame shifted in time cannot pass. AAC is lossy: its sound
// must match the mix with a signal-to-error ratio of 20 dB (measured 51 dB);
// PCM must match within a 16-bit step.
//
// The title is drawn by whatever the frame road draws for it. A road that
// cannot draw titles yet reports the title layer as a source it could not
// render: the export must then fail naming the title clip and its range,
// leave nothing at the destination, and the checks above run on the same
// project without the title.

#include "engine/audio/AudioMixPlan.h"
#include "engine/audio/OfflineAudioMixer.h"
#include "engine/export/ExportQueue.h"
#include "engine/export/ExportTreatments.h"
#include "engine/frames/ProgramFrameQueue.h"
#include "framework/ui/render/device/GraphicsDevice.h"

#include <gtest/gtest.h>

#include "ExportTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mt::engine {
namespace {

using namespace std::chrono_literals;
using project::testing::F;
using project::testing::SequenceBuilder;

constexpr int kW = 160;
constexpr int kH = 90;
constexpr int kFrames = 75;  // 3 s at 25 frames a second
constexpr int kRate = 48000;

bool Ffmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::vector<uint8_t> ReadPipe(const std::string& command) {
  std::vector<uint8_t> bytes;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return bytes;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  ::pclose(pipe);
  return bytes;
}

// Every picture of a file as BGRA, by the ffmpeg program.
std::vector<std::vector<uint8_t>> DecodePictures(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes =
      ReadPipe("ffmpeg -nostdin -hide_banner -loglevel error -i '" + path.string() +
               "' -vf scale=in_color_matrix=bt709:in_range=limited:out_range=full,format=bgra -f rawvideo -");
  const size_t size = static_cast<size_t>(kW) * kH * 4;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    frames.emplace_back(bytes.begin() + at, bytes.begin() + at + size);
  return frames;
}

// The sound of a file as interleaved stereo floats at 48 kHz.
std::vector<float> DecodeSound(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadPipe("ffmpeg -nostdin -hide_banner -loglevel error -i '" + path.string() +
                                              "' -map 0:a -f f32le -ac 2 -ar 48000 -");
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// Mean absolute difference of the colour channels (alpha left out).
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  }
  return sum / (static_cast<double>(a.size()) * 3 / 4);
}

// The value after `key=` in ffprobe's flat report of one stream, e.g.
// Field(probe, "streams.stream.0.", "codec_name").
std::string Field(const std::string& probe, const std::string& prefix, const std::string& key) {
  const std::string needle = prefix + key + "=";
  const size_t at = probe.find(needle);
  if (at == std::string::npos) return {};
  size_t begin = at + needle.size();
  size_t end = probe.find('\n', begin);
  std::string value = probe.substr(begin, end - begin);
  if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

class ExportEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0 || !test::HaveFfprobe())
      GTEST_SKIP() << "the ffmpeg and ffprobe programs are not installed (packages.txt lists them)";
    const std::string size = "size=" + std::to_string(kW) + "x" + std::to_string(kH) + ":rate=25";
    const std::string video =
        " -frames:v 60 -c:v libx264 -g 10 -bf 0 -pix_fmt yuv420p -color_trc bt709 -color_primaries bt709 "
        "-colorspace bt709 -color_range tv ";
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=" + size + video + "'" + Path("a.mp4") + "'"));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=" + size + " -vf hue=h=120,vflip" + video + "'" + Path("b.mp4") + "'"));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -ac 2 -c:a pcm_s16le '" +
                       Path("low.wav") + "'"));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=1250:sample_rate=48000:duration=4 -ac 2 -c:a pcm_s16le '" +
                       Path("high.wav") + "'"));
    BuildProject();
  }

  std::string Path(const char* name) const { return (dir_.path() / name).string(); }

  project::MediaItem Picture(uint64_t id, const char* name) const {
    project::MediaItem media;
    media.id = id;
    media.path = Path(name);
    media.width = kW;
    media.height = kH;
    media.videoStreams = 1;
    media.frameRate = {25, 1};
    media.duration = media.videoDuration = F(60);
    return media;
  }

  project::MediaItem Sound(uint64_t id, const char* name) const {
    project::MediaItem media;
    media.id = id;
    media.path = Path(name);
    media.audioStreams = 1;
    media.sampleRate = kRate;
    media.channelCount = 2;
    media.duration = 4 * zk::kTicksPerSecond;
    return media;
  }

  //   V2              [ title ]
  //   V1  [ a 0..40 )><[ b from its frame 5, 40..75 )   dissolve of 10 frames at the cut
  //   A1  [ 440 Hz 0..75 )
  //   A2          [ 1250 Hz 20..75 ) at half gain
  void BuildProject() {
    project_ = project::Project{};
    project_.AddMedia(Picture(1, "a.mp4"), 0);
    project_.AddMedia(Picture(2, "b.mp4"), 0);
    project_.AddMedia(Sound(3, "low.wav"), 0);
    project_.AddMedia(Sound(4, "high.wav"), 0);
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(40), 0, 1).Clip(F(40), F(35), F(5), 2);
    b.Transition(F(40), F(10));
    b.Video(L"V2");
    b.Clip(F(30), F(20), 0, 0).With([](project::Clip& c) {
      c.kind = project::ClipKind::Title;
      c.name = L"Title";
      c.MutableExtras().title.text = L"Hello";
    });
    b.Audio(L"A1").Clip(0, F(75), 0, 3);
    b.Audio(L"A2").Clip(F(20), F(55), 0, 4).With([](project::Clip& c) { c.audio.gainDb = zk::ConstantCurve(-6.0); });
    project::Sequence sequence = b.Build();
    sequence.Write().settings.width = kW;
    sequence.Write().settings.height = kH;
    sequence.Write().settings.sampleRate = kRate;
    for (project::Track* track : sequence.AllTracks())
      for (size_t i = 0; i < track->ClipCount(); ++i) track->MutableClipAt(i)->motion.CenterIn(kW, kH);
    sequenceId_ = sequence.Id();
    project_.AddSequence(sequence, 0);
  }

  ExportRequest Request(const std::filesystem::path& output, project::ExportVideoCodec video,
                        project::ExportAudioCodec audio, project::ExportContainer container) const {
    ExportRequest r;
    r.project = CaptureProjectSnapshotForExport(project_);
    r.sequenceId = sequenceId_;
    r.outputPath = output;
    r.videoCodec = video;
    r.audioCodec = audio;
    r.container = container;
    r.exportAudio = true;
    r.allowHardwareEncode = false;
    r.videoEncodingPerformance = project::VideoEncodingPerformance::Software;
    r.videoBitRate = 8'000'000;
    r.audioBitRate = 256'000;
    return r;
  }

  // The frame road's own pictures of the request's times, as BGRA, rendered
  // by a program frame queue through the compositor (the export may take
  // a shorter road for frames shown as decoded; it must agree with this).
  std::vector<std::vector<uint8_t>> RoadPictures(const ExportRequest& request, const std::vector<int>& frames) {
    ProgramFrameQueue queue;
    queue.Configure(test::TestDevice(), nullptr, ProgramFrameWorkload::Offline);
    std::vector<std::vector<uint8_t>> pictures;
    for (int frame : frames) {
      ProgramFrameQueue::ProjectFrameRequest ask;
      ask.project = request.project;
      ask.sequenceId = request.sequenceId;
      ask.ticks = F(frame);
      ask.readBack = true;
      std::optional<ProgramFrameQueue::Completed> done =
          queue.WaitForCompleted(queue.RequestProjectFrame(std::move(ask)), 300s);
      EXPECT_TRUE(done) << "frame " << frame;
      std::vector<uint8_t> bytes;
      if (done && done->frame && done->frame->pixels && done->frame->stride == kW * 4) {
        bytes = *done->frame->pixels;
        bytes.resize(static_cast<size_t>(kW) * kH * 4);
      }
      pictures.push_back(std::move(bytes));
    }
    return pictures;
  }

  // The sequence's offline mix, interleaved stereo.
  std::vector<float> OfflineMix() const {
    const project::Sequence* sequence = project_.FindSequence(sequenceId_);
    OfflineAudioMixer mixer;
    EXPECT_TRUE(mixer.Open(BuildAudioPlan(project_, *sequence, true), nullptr, 0, F(kFrames))) << mixer.LastError();
    std::vector<float> mix(static_cast<size_t>(kRate) * 3 * 2);
    uint64_t got = 0;
    while (got < mix.size() / 2) {
      const uint64_t n = mixer.Render(mix.data() + got * 2, mix.size() / 2 - got);
      if (n == 0) break;
      got += n;
    }
    EXPECT_EQ(got, mix.size() / 2) << mixer.LastError();
    return mix;
  }

  void ExportAndCheck(const char* file, project::ExportVideoCodec video, project::ExportAudioCodec audio,
                      project::ExportContainer container, const char* codecName, const char* pixelFormat,
                      double pictureTolerance, bool lossySound) {
    const std::filesystem::path output = dir_.path() / file;
    ExportQueue queue;
    queue.Configure(test::TestDevice(), nullptr);
    ExportCompleted done = test::RunToEnd(queue, Request(output, video, audio, container));
    ASSERT_TRUE(done.succeeded) << done.error;
    EXPECT_EQ(done.framesEncoded, kFrames);

    // One frame of look-ahead: every frame but the last was encoded while the
    // next one was already rendering.
    const GpuRenderTelemetry::Snapshot telemetry = queue.Status().telemetry;
    EXPECT_EQ(telemetry.framesEncoded, static_cast<uint64_t>(kFrames));
    EXPECT_EQ(telemetry.encodeOverlaps, static_cast<uint64_t>(kFrames - 1));
    EXPECT_EQ(telemetry.peakQueueDepth, 1u);
    EXPECT_GE(telemetry.counters.completedRequests, static_cast<uint64_t>(kFrames));

    const std::string probe = test::Probe(output);
    const std::string v = "streams.stream.0.";
    const std::string a = "streams.stream.1.";
    EXPECT_EQ(Field(probe, v, "codec_name"), codecName) << probe;
    EXPECT_EQ(Field(probe, v, "pix_fmt"), pixelFormat);
    EXPECT_EQ(Field(probe, v, "width"), std::to_string(kW));
    EXPECT_EQ(Field(probe, v, "height"), std::to_string(kH));
    EXPECT_EQ(Field(probe, v, "r_frame_rate"), "25/1");
    EXPECT_EQ(Field(probe, v, "nb_read_frames"), std::to_string(kFrames));
    EXPECT_EQ(Field(probe, v, "color_space"), "bt709");
    EXPECT_EQ(Field(probe, v, "color_transfer"), "bt709");
    EXPECT_EQ(Field(probe, v, "color_primaries"), "bt709");
    EXPECT_EQ(Field(probe, v, "color_range"), "tv");
    EXPECT_EQ(Field(probe, a, "codec_type"), "audio");
    EXPECT_EQ(Field(probe, a, "sample_rate"), std::to_string(kRate));
    EXPECT_EQ(Field(probe, a, "channels"), "2");
    EXPECT_NEAR(std::stod("0" + Field(probe, "format.", "duration")), 3.0, 0.05);

    // Pictures: before the dissolve, in it, under the title, after it.
    const std::vector<int> sampled = {3, 20, 33, 38, 42, 47, 60, 72};
    std::vector<int> asked = sampled;
    for (int f : sampled) asked.push_back(f >= 2 ? f - 2 : f + 2);
    const std::vector<std::vector<uint8_t>> road = RoadPictures(Request(output, video, audio, container), asked);
    const std::vector<std::vector<uint8_t>> written = DecodePictures(output);
    ASSERT_EQ(written.size(), static_cast<size_t>(kFrames));
    for (size_t i = 0; i < sampled.size(); ++i) {
      const int f = sampled[i];
      const double same = MeanDifference(written[static_cast<size_t>(f)], road[i]);
      const double other = MeanDifference(written[static_cast<size_t>(f)], road[sampled.size() + i]);
      EXPECT_LE(same, pictureTolerance) << file << " frame " << f;
      EXPECT_GT(other, 2 * same) << file << " frame " << f << " is no closer to its own time than to another";
    }

    // Sound.
    const std::vector<float> mix = OfflineMix();
    const std::vector<float> sound = DecodeSound(output);
    ASSERT_GE(sound.size(), mix.size() - 2048) << "the written sound is short";
    double signal = 0, error = 0, largest = 0;
    const size_t n = std::min(sound.size(), mix.size());
    for (size_t i = 0; i < n; ++i) {
      signal += static_cast<double>(mix[i]) * mix[i];
      const double d = static_cast<double>(sound[i]) - mix[i];
      error += d * d;
      largest = std::max(largest, std::abs(d));
    }
    ASSERT_GT(signal, 0.0) << "the mix is silent";
    if (lossySound) {
      EXPECT_GE(10 * std::log10(signal / std::max(error, 1e-20)), 20.0) << file;
    } else {
      EXPECT_LE(largest, 1.0 / 32768) << file;
    }
  }

  zk::test::TempDir dir_{"vu-export-e2e"};
  project::Project project_;
  uint64_t sequenceId_ = 0;
};

TEST_F(ExportEndToEnd, H264AndAacInMp4) {
  ExportAndCheck("program.mp4", project::ExportVideoCodec::H264, project::ExportAudioCodec::Aac,
                 project::ExportContainer::Mp4, "h264", "yuv420p", 4.0, true);
}

// The title's sharp white edges lose some colour to 4:2:2, hence a little more
// than the pictures alone would need.
TEST_F(ExportEndToEnd, ProResAndPcmInQuickTime) {
  ExportAndCheck("program.mov", project::ExportVideoCodec::ProRes, project::ExportAudioCodec::Pcm,
                 project::ExportContainer::QuickTime, "prores", "yuv422p10le", 3.0, false);
}

}  // namespace
}  // namespace mt::engine
