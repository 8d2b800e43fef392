#include "engine/export/VisualizationFeatures.h"

#include "framework/core/Unicode.h"
#include "media/analysis/AudioFeatureBuilder.h"
#include "project/presets/VisualizationSources.h"

#include <algorithm>
#include <memory>

namespace mt::engine {
namespace {

constexpr int kMaximumNestingDepth = 8;

}  // namespace

void CollectVisualizationSources(const project::Project& project, const project::Sequence& sequence,
                                 std::vector<VisualizationSource>& sources, std::set<uint64_t>& visiting, int depth) {
  if (depth > kMaximumNestingDepth) return;
  if (!visiting.insert(sequence.Id()).second) return;
  for (const project::Track* track : sequence.AllTracks()) {
    for (const project::Track::ClipPtr& clip : track->Clips()) {
      if (!clip || !clip->enabled) continue;
      if (clip->kind == project::ClipKind::Nested) {
        if (const project::Sequence* nested = project.FindSequence(clip->sourceId))
          CollectVisualizationSources(project, *nested, sources, visiting, depth + 1);
        continue;
      }
      if (!project::ClipDrawsAudio(*clip)) continue;
      const project::MediaItem* item = project.FindMedia(clip->sourceId);
      if (!item || item->audioStreams < 1) continue;
      const bool known = std::any_of(sources.begin(), sources.end(), [&](const VisualizationSource& s) {
        return s.mediaId == item->id && s.audioStream == clip->streamIndex;
      });
      if (!known) sources.push_back({item->id, *item, clip->streamIndex});
    }
  }
  visiting.erase(sequence.Id());
}

bool PrepareVisualizationFeatures(const ExportRequest& request, const project::Sequence& sequence, FeatureStore& store,
                                  const std::atomic<bool>& cancel,
                                  const std::function<void(const std::wstring&)>& status, std::wstring& message) {
  std::vector<VisualizationSource> sources;
  std::set<uint64_t> visiting;
  CollectVisualizationSources(request.project, sequence, sources, visiting, 0);
  const std::size_t count = sources.size();
  for (std::size_t d = 1; d <= count; ++d) {
    if (cancel.load()) return false;
    const VisualizationSource& source = sources[d - 1];
    const FeatureKey key = FeatureKey::From(source.media, source.audioStream);
    if (store.Find(key)) continue;
    if (status) {
      status(count == 1 ? std::wstring(L"Analyzing Audio")
                        : L"Analyzing Audio (" + std::to_wstring(d) + L" of " + std::to_wstring(count) + L")");
    }
    const std::filesystem::path cacheFile =
        media::AudioFeatureBuilder::CachePathFor(request.workFolder, source.media, source.audioStream);
    if (std::optional<zk::audio::FeatureTrack> cached = media::AudioFeatureBuilder::LoadFromDisk(cacheFile)) {
      store.Publish(key, std::make_shared<const zk::audio::FeatureTrack>(std::move(*cached)), nullptr);
      continue;
    }
    std::string error;
    std::optional<zk::audio::FeatureTrack> built =
        media::AudioFeatureBuilder::Build(source.media, source.audioStream, {}, &cancel, &error);
    if (!built) {
      if (cancel.load()) return false;
      message = L"The audio a Music Visualization draws could not be analyzed";
      if (!source.media.name.empty()) message += L" (" + source.media.name + L")";
      message += L".";
      if (!error.empty()) message += L" " + zk::ToWide(error);
      return false;
    }
    if (!cacheFile.empty()) media::AudioFeatureBuilder::WriteToDisk(cacheFile, *built);
    store.Publish(key, std::make_shared<const zk::audio::FeatureTrack>(std::move(*built)), nullptr);
  }
  return !cancel.load();
}

}  // namespace mt::engine
