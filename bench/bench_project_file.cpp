// Project file costs on a large synthetic project (200 sequences, 50,000 clips, 1,000
// media items): writing the document text, saving it (lock, change check, text,
// durable commit, fingerprint) and loading it (read, parse, build, migrations, repair,
// invariant check, fingerprint). Each runs on the plain project (argument 0) and on the
// same project with a title on every tenth video clip and an effect on every tenth clip
// (a Gaussian Blur on video, a Gain on audio; argument 1).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/effects/MakeEffect.h"
#include "project/file/ProjectFile.h"

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::MediaItem;
using mt::project::Project;
using mt::project::SequenceKind;
using mt::project::TrackKind;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int kSequences = 200;
constexpr int kClipsPerSequence = 250;  // 50,000 clips in all
constexpr int kMedia = 1000;

// With records, every tenth clip carries an effect and every tenth video clip is a title.
Project BuildLargeProject(bool records) {
  Project p;
  std::vector<uint64_t> media;
  for (int i = 0; i < kMedia; ++i) {
    MediaItem item;
    item.path = "/media/shoot/clip" + std::to_string(i) + ".mov";
    item.duration = 600 * kSecond;
    item.frameRate = {25, 1};
    item.width = 1920;
    item.height = 1080;
    item.videoStreams = 1;
    item.audioStreams = 1;
    media.push_back(p.AddMedia(std::move(item), 0)->id);
  }
  for (int s = 0; s < kSequences; ++s) {
    auto* sequence =
        p.CreateSequence(L"Sequence " + std::to_wstring(s), {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    for (TrackKind kind : {TrackKind::Vuzer, TrackKind::Audio}) {
      auto& track = sequence->TracksOfKind(kind)[0];
      for (int c = 0; c < kClipsPerSequence / 2; ++c) {
        Clip clip;
        clip.id = p.AllocateId();
        clip.kind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Vuzer;
        clip.sourceId = media[static_cast<size_t>(c) % media.size()];
        clip.sourceIn = kSecond;
        clip.sourceOut = 3 * kSecond;
        clip.timelineStart = c * 2 * kSecond;
        clip.timelineDuration = 2 * kSecond;
        clip.name = L"Shot " + std::to_wstring(c);
        if (records && c % 10 == 0) {
          const auto effect =
              kind == TrackKind::Audio ? mt::project::EffectType::Gain : mt::project::EffectType::GaussianBlur;
          clip.effects.push_back(mt::project::MakeEffect(effect, p.AllocateId()));
          if (kind == TrackKind::Vuzer) {
            clip.kind = ClipKind::Title;
            clip.sourceId = 0;
            clip.sourceIn = 0;
            clip.sourceOut = 2 * kSecond;
            clip.MutableExtras().title.text = L"Title " + std::to_wstring(c);
            clip.MutableExtras().title.animation.enabled = true;
          }
        }
        track.Insert(std::move(clip));
      }
    }
  }
  p.SetModified(false);
  return p;
}

const Project& LargeProject(bool records) {
  static const Project plain = BuildLargeProject(false);
  static const Project withRecords = BuildLargeProject(true);
  return records ? withRecords : plain;
}

std::filesystem::path BenchFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("vu-bench-project-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void BM_ProjectDocumentToText(benchmark::State& state) {
  const Project& project = LargeProject(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = mt::project::ProjectDocumentText(project);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectDocumentToText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every iteration changes the document (the active sequence) so the commit replaces the file.
void BM_SaveLargeProject(benchmark::State& state) {
  Project project = LargeProject(state.range(0) != 0);
  const auto file = BenchFolder() / "Large.montra";
  std::string error;
  bool flip = false;
  for (auto _ : state) {
    project.SetActiveSequenceId(project.Sequences()[flip ? 1 : 0].Id());
    flip = !flip;
    if (!mt::project::SaveProject(project, file, &error, nullptr)) state.SkipWithError(error.c_str());
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_SaveLargeProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadLargeProject(benchmark::State& state) {
  Project project = LargeProject(state.range(0) != 0);
  const auto file = BenchFolder() / "Load.montra";
  std::string error;
  if (!mt::project::SaveProject(project, file, &error, nullptr)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    Project loaded;
    if (!mt::project::LoadProject(file, &loaded, nullptr, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_LoadLargeProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(BenchFolder(), ec);
  return 0;
}
