// The headline export benchmark: four 10-second 1080p30 H.264/AAC sources
// (made by bench/export_vs_peers.sh) exported by the real export queue to
// H.264/AAC MP4 with libx264 "veryfast" at a constant rate factor of 20:
//   a  the four clips cut one after the other (40 s);
//   b  the same with a 1-second cross dissolve centred on each cut, the fourth
//      clip as a picture in picture at a third of the size in the top right
//      corner from 5 s to 15 s, and a Color Adjust adjustment layer (saturation
//      130 %, contrast 10) over everything (37 s).
// Prints one line of figures: frames a second, wall and processor seconds,
// cores kept busy, and where the export worker's time went (waiting for
// frames, encoding, audio, yielding, the rest) with the frame road's own
// decode, convert and composite time a frame.
//
//   bench_export a|b <source folder> <output file> [render lanes] [seconds]
// (`seconds` exports only the start of the timeline.)

#include "engine/export/ExportQueue.h"
#include "engine/export/ProgramExportFrameSource.h"
#include "framework/platform/ProcessMetrics.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "project/Project.h"
#include "project/effects/MakeEffect.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::Track;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

int64_t Seconds(double s) {
  return static_cast<int64_t>(s * static_cast<double>(zk::kTicksPerSecond));
}

mt::project::MediaItem Source(uint64_t id, const fs::path& path) {
  mt::project::MediaItem media;
  media.id = id;
  media.path = path;
  media.width = kWidth;
  media.height = kHeight;
  media.videoStreams = 1;
  media.audioStreams = 1;
  media.frameRate = {30, 1};
  media.sampleRate = 48000;
  media.channelCount = 2;
  media.duration = media.videoDuration = Seconds(10);
  return media;
}

struct Timeline {
  mt::project::Project project;
  uint64_t sequenceId = 0;
};

// Tracks and clips with ids from 1000 up.
struct Builder {
  mt::project::Sequence sequence;
  uint64_t nextId = 1000;
  Track* track = nullptr;

  void Video(const wchar_t* name) {
    const uint64_t id = nextId++;
    sequence.AddVideoTrack(id, name);
    track = sequence.FindTrack(id);
  }
  void Audio(const wchar_t* name) {
    const uint64_t id = nextId++;
    sequence.AddAudioTrack(id, name);
    track = sequence.FindTrack(id);
  }
  Clip& Add(int64_t start, int64_t duration, int64_t sourceIn, uint64_t sourceId) {
    Clip clip;
    clip.id = nextId++;
    clip.kind = track->Kind() == mt::project::TrackKind::Audio ? ClipKind::Audio : ClipKind::Vuzer;
    clip.sourceId = sourceId;
    clip.sourceIn = sourceIn;
    clip.sourceOut = sourceIn + duration;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    if (clip.kind == ClipKind::Vuzer) clip.motion.CenterIn(kWidth, kHeight);
    const uint64_t id = clip.id;
    if (!track->Insert(std::move(clip)))
      std::fprintf(stderr, "A clip at %lld was refused.\n", static_cast<long long>(start));
    return *track->FindClip(id);
  }
  void Dissolve(int64_t cut, int64_t duration) {
    if (!track->AddTransition(cut, mt::project::TransitionType::crossDissolve, duration,
                              mt::project::TransitionAlignment::centered, nextId++))
      std::fprintf(stderr, "A dissolve at %lld was refused.\n", static_cast<long long>(cut));
  }
};

Timeline Build(bool composite, const fs::path& folder) {
  Timeline t;
  const char* names[] = {"a.mp4", "b.mp4", "c.mp4", "d.mp4"};
  for (uint64_t i = 0; i < 4; ++i) t.project.AddMedia(Source(i + 1, folder / names[i]), 0);
  Builder b;
  b.sequence.Write().settings.frameRate = {30, 1};
  if (!composite) {
    b.Video(L"V1");
    for (int64_t i = 0; i < 4; ++i) b.Add(Seconds(10.0 * i), Seconds(10), 0, static_cast<uint64_t>(i + 1));
    b.Audio(L"A1");
    for (int64_t i = 0; i < 4; ++i) b.Add(Seconds(10.0 * i), Seconds(10), 0, static_cast<uint64_t>(i + 1));
  } else {
    // Clip i plays its source from 0.5 s (none for the first) so a dissolve
    // centred on each cut has half a second of handle on both sides: the
    // same pictures as overlapping the last second of one with the first of
    // the next.
    const double starts[] = {0, 9.5, 18.5, 27.5};
    const double lengths[] = {9.5, 9, 9, 9.5};
    b.Video(L"V1");
    for (int i = 0; i < 4; ++i)
      b.Add(Seconds(starts[i]), Seconds(lengths[i]), i == 0 ? 0 : Seconds(0.5), static_cast<uint64_t>(i + 1));
    for (int i = 1; i < 4; ++i) b.Dissolve(Seconds(starts[i]), Seconds(1));
    b.Audio(L"A1");
    for (int i = 0; i < 4; ++i)
      b.Add(Seconds(starts[i]), Seconds(lengths[i]), i == 0 ? 0 : Seconds(0.5), static_cast<uint64_t>(i + 1));
    b.Video(L"V2");
    Clip& pip = b.Add(Seconds(5), Seconds(10), 0, 4);
    pip.motion.scale = zk::ConstantCurve(100.0 / 3.0);
    pip.motion.positionX = zk::ConstantCurve(kWidth - 40 - kWidth / 6.0);
    pip.motion.positionY = zk::ConstantCurve(40 + kHeight / 6.0);
    b.Video(L"V3");
    Clip& grade = b.Add(0, Seconds(37), 0, 0);
    grade.kind = ClipKind::Adjustment;
    mt::project::Effect effect = mt::project::MakeEffect(mt::project::EffectType::ColorBalance, 1);
    effect.Find(L"Saturation")->value = zk::ConstantCurve(130);
    effect.Find(L"Contrast")->value = zk::ConstantCurve(10);
    grade.effects.push_back(std::move(effect));
  }
  b.sequence.Write().settings.width = kWidth;
  b.sequence.Write().settings.height = kHeight;
  b.sequence.Write().settings.sampleRate = 48000;
  b.sequence.NormalizeActiveTracks();
  const mt::project::Sequence* added = t.project.AddSequence(b.sequence, 0);
  t.sequenceId = added ? added->Id() : 0;
  t.project.NoteId(b.nextId);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::string(argv[1]) != "a" && std::string(argv[1]) != "b")) {
    std::fprintf(stderr, "usage: bench_export a|b <source folder> <output file> [render lanes]\n");
    return 2;
  }
  const bool composite = std::string(argv[1]) == "b";
  const int lanes = argc > 4 ? std::atoi(argv[4]) : 0;
  Timeline timeline = Build(composite, argv[2]);

  mt::engine::ExportRequest request;
  request.project = std::move(timeline.project);
  request.sequenceId = timeline.sequenceId;
  request.outputPath = argv[3];
  request.videoCodec = mt::project::ExportVideoCodec::H264;
  request.audioCodec = mt::project::ExportAudioCodec::Aac;
  request.container = mt::project::ExportContainer::Mp4;
  request.encoderSpeed = mt::project::EncoderSpeed::Fastest;
  request.videoConstantQuality = 20;
  if (argc > 5) request.rangeEnd = Seconds(std::atof(argv[5]));
  request.audioBitRate = 192'000;
  request.allowHardwareEncode = false;
  request.videoEncodingPerformance = mt::project::VideoEncodingPerformance::Software;

  auto device = zk::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  mt::engine::ExportQueue queue;
  queue.Configure(device, nullptr);
  queue.SetFrameSourceFactory(mt::engine::MakeProgramExportFrameSourceFactory(lanes));

  const zk::platform::ProcessCpuTime cpuBefore = zk::platform::CurrentProcessCpuTime();
  const auto start = std::chrono::steady_clock::now();
  if (!queue.Start(std::move(request))) {
    std::fprintf(stderr, "The export queue refused the request.\n");
    return 1;
  }
  queue.WaitUntilIdle();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const zk::platform::ProcessCpuTime cpuAfter = zk::platform::CurrentProcessCpuTime();
  std::vector<mt::engine::ExportCompleted> done = queue.TakeCompleted();
  if (done.size() != 1 || !done.front().succeeded) {
    std::fprintf(stderr, "The export failed: %s\n", done.empty() ? "no record" : done.front().error.c_str());
    return 1;
  }
  const mt::engine::GpuRenderTelemetry::Snapshot t = queue.Status().telemetry;
  using Stage = mt::engine::GpuRenderTelemetry::Stage;
  const double cpu =
      (cpuAfter.userSeconds + cpuAfter.systemSeconds) - (cpuBefore.userSeconds + cpuBefore.systemSeconds);
  const double frames = static_cast<double>(done.front().framesEncoded);
  const auto perFrame = [&](uint64_t micros) { return frames > 0 ? static_cast<double>(micros) / 1000.0 / frames : 0; };
  std::printf(
      "frames %.0f  wall %.2f s  %.1f frames/s  cpu %.1f s  cores %.1f  worker: await %.0f%% encode %.0f%% audio "
      "%.0f%% "
      "yield %.0f%% other %.0f%%  road a frame: decode %.2f ms convert %.2f ms composite %.2f ms  encoder: convert "
      "%.2f ms send %.2f ms  overlaps %llu  lanes %d\n",
      frames, wall, frames / wall, cpu, cpu / wall, 100 * t.StageFraction(Stage::AwaitFrame),
      100 * t.StageFraction(Stage::Encode), 100 * t.StageFraction(Stage::Audio), 100 * t.StageFraction(Stage::Yield),
      100 * t.StageFraction(Stage::Other), perFrame(t.counters.seekDecodeMicros), perFrame(t.counters.convertMicros),
      perFrame(t.counters.compositeMicros), perFrame(t.encodeConvertMicros), perFrame(t.encodePacketMicros),
      static_cast<unsigned long long>(t.encodeOverlaps), lanes < 1 ? mt::engine::kDefaultExportRenderLanes : lanes);
  return 0;
}
