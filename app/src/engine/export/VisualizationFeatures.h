#pragma once
// Before the first frame of an export renders, the feature track of every
// audio source that a music visualization (or a clip with the visualization
// effect) draws must be in the export's own feature store: loaded from the
// feature cache folder when an earlier analysis left it there, else analysed
// on the spot (and cached). Each distinct (media, audio stream) is analysed at
// most once per export, however many clips draw it.
//
// Threads: the export worker. The store is the export's own; the frame source
// reads it only after this step.

#include "engine/audio/FeatureStore.h"
#include "engine/export/ExportRequest.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace mt::engine {

struct VisualizationSource {
  uint64_t mediaId = 0;
  project::MediaItem media;
  int32_t audioStream = 0;
};

// Appends the sources drawn in `sequence` and in the sequences nested in it
// (at most 8 levels below the first; a sequence already on the current path
// is not entered again). `visiting` holds the ids on the current path.
void CollectVisualizationSources(const project::Project& project, const project::Sequence& sequence,
                                 std::vector<VisualizationSource>& sources, std::set<uint64_t>& visiting, int depth);

// True when every source's features are in `store`. False with `message` set
// when an analysis failed, or (message untouched) when `cancel` was set.
// `status` receives "Analyzing Audio" or "Analyzing Audio (d of n)" before
// each analysis.
bool PrepareVisualizationFeatures(const ExportRequest& request, const project::Sequence& sequence, FeatureStore& store,
                                  const std::atomic<bool>& cancel,
                                  const std::function<void(const std::wstring&)>& status, std::wstring& message);

}  // namespace mt::engine
