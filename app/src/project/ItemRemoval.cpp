// Project item removal: the preview decides every refusal before anything changes; the
// removal then applies the preview's lists in one go.

#include "project/ItemRemoval.h"

#include <algorithm>
#include <unordered_set>

#include "project/Project.h"

namespace mt::project {

namespace {

using IdSet = std::unordered_set<uint64_t>;

// Clips that play a media item: their source disappears with the item.
bool UsesMediaSource(ClipKind kind) noexcept {
  return kind == ClipKind::Vuzer || kind == ClipKind::Audio || kind == ClipKind::Nested ||
         kind == ClipKind::Visualization;
}
// Clips whose source may be a sequence.
bool UsesSequenceSource(ClipKind kind) noexcept {
  return kind == ClipKind::Vuzer || kind == ClipKind::Audio || kind == ClipKind::Nested;
}

void AppendOnce(std::vector<uint64_t>& list, IdSet& present, uint64_t id) {
  if (present.insert(id).second) list.push_back(id);
}

template <typename T, typename Pred>
bool EraseIf(std::vector<T>& items, Pred pred) {
  const auto end = std::remove_if(items.begin(), items.end(), pred);
  if (end == items.end()) return false;
  items.erase(end, items.end());
  return true;
}

void RemoveIdsFromBin(Bin& bin, const IdSet& ids, std::vector<uint64_t> Bin::*list) {
  auto gone = [&ids](uint64_t id) { return ids.contains(id); };
  auto placed = [&ids](const FreeformItemPlacement& item) { return ids.contains(item.itemId); };
  EraseIf(bin.*list, gone);
  EraseIf(bin.iconOrder, gone);
  EraseIf(bin.freeformItems, placed);
  for (FreeformLayout& layout : bin.freeformLayouts) EraseIf(layout.items, placed);
}

}  // namespace

ProjectItemRemovalImpact Project::PreviewProjectItemRemoval(const std::vector<uint64_t>& mediaIds,
                                                            const std::vector<uint64_t>& sequenceIds,
                                                            const std::vector<uint64_t>& binIds) const {
  ProjectItemRemovalImpact impact;
  const std::vector<Bin>& bins = Bins();
  if (bins.empty()) return impact;
  const uint64_t rootId = bins.front().id;

  IdSet media;
  IdSet sequences;
  for (uint64_t id : mediaIds) {
    if (FindMedia(id) != nullptr) AppendOnce(impact.mediaIds, media, id);
  }
  for (uint64_t id : sequenceIds) {
    if (FindSequence(id) != nullptr) AppendOnce(impact.sequenceIds, sequences, id);
  }

  IdSet requested;
  std::vector<uint64_t> stack;
  for (uint64_t id : binIds) {
    const Bin* bin = FindBin(id);
    if (bin == nullptr || id == rootId || !requested.insert(id).second) continue;
    ++impact.requestedBinCount;
    if (!bin->mediaIds.empty() || !bin->sequenceIds.empty() || !bin->childBinIds.empty()) {
      impact.requestedBinsHoldItems = true;
    }
    stack.push_back(id);
  }
  // Depth first from the last requested bin; a bin reachable twice is expanded once.
  IdSet expanded;
  while (!stack.empty()) {
    const uint64_t id = stack.back();
    stack.pop_back();
    if (!expanded.insert(id).second) continue;
    impact.binIds.push_back(id);
    const Bin* bin = FindBin(id);
    if (bin == nullptr) continue;
    for (uint64_t mediaId : bin->mediaIds) {
      if (FindMedia(mediaId) != nullptr) AppendOnce(impact.mediaIds, media, mediaId);
    }
    for (uint64_t sequenceId : bin->sequenceIds) {
      if (FindSequence(sequenceId) != nullptr) AppendOnce(impact.sequenceIds, sequences, sequenceId);
    }
    stack.insert(stack.end(), bin->childBinIds.begin(), bin->childBinIds.end());
  }

  if (!Sequences().empty() && impact.sequenceIds.size() == Sequences().size()) {
    impact.refusal = RemovalRefusal::LastSequence;
    return impact;
  }

  for (const Sequence& sequence : Sequences()) {
    if (sequences.contains(sequence.Id())) continue;
    for (const Track* track : sequence.AllTracks()) {
      uint64_t counted = 0;
      for (const Transition& transition : track->Transitions()) {
        if (media.contains(transition.soundMediaId)) ++counted;
      }
      for (const Track::ClipPtr& clip : track->Clips()) {
        if ((UsesMediaSource(clip->kind) && media.contains(clip->sourceId)) ||
            (UsesSequenceSource(clip->kind) && sequences.contains(clip->sourceId))) {
          ++counted;
        }
      }
      impact.affectedClipCount += counted;
      if (counted > 0 && track->Read().locked && impact.refusal == RemovalRefusal::None) {
        impact.refusal = RemovalRefusal::LockedTrack;
        impact.refusalSequenceId = sequence.Id();
        impact.refusalTrackId = track->Id();
      }
    }
  }
  return impact;
}

bool Project::RemoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                                 std::vector<uint64_t> binIds) {
  const ProjectItemRemovalImpact impact = PreviewProjectItemRemoval(mediaIds, sequenceIds, binIds);
  if (impact.refusal != RemovalRefusal::None) return false;
  if (impact.mediaIds.empty() && impact.sequenceIds.empty() && impact.binIds.empty()) return false;
  const IdSet media(impact.mediaIds.begin(), impact.mediaIds.end());
  const IdSet sequences(impact.sequenceIds.begin(), impact.sequenceIds.end());
  const IdSet bins(impact.binIds.begin(), impact.binIds.end());

  // Clips and transition sounds in the sequences that stay. Only what changes is
  // detached, so untouched sequences and tracks stay shared with the history.
  if (impact.affectedClipCount > 0) {
    for (Sequence& sequence : MutableSequences()) {
      if (sequences.contains(sequence.Id())) continue;
      bool touches = false;
      for (const Track* track : std::as_const(sequence).AllTracks()) {
        for (const Transition& transition : track->Transitions()) {
          touches = touches || media.contains(transition.soundMediaId);
        }
        for (const Track::ClipPtr& clip : track->Clips()) {
          touches = touches || (UsesMediaSource(clip->kind) && media.contains(clip->sourceId)) ||
                    (UsesSequenceSource(clip->kind) && sequences.contains(clip->sourceId));
        }
      }
      if (!touches) continue;
      for (Track* track : sequence.AllTracks()) {
        const bool silences = std::any_of(track->Transitions().begin(), track->Transitions().end(),
                                          [&](const Transition& t) { return media.contains(t.soundMediaId); });
        if (silences) {
          track->EnsureUniqueTransitions();
          for (const Transition& transition : track->Transitions()) {
            if (!media.contains(transition.soundMediaId)) continue;
            Transition* writable = track->FindTransition(transition.id);
            writable->soundId.clear();
            writable->soundMediaId = 0;
          }
        }
        for (uint64_t id : impact.mediaIds) track->RemoveSourceClips(id);
        for (uint64_t id : impact.sequenceIds) track->RemoveSourceClips(id);
        // A visualization clip draws the sound of its media; it cannot outlive it.
        std::vector<uint64_t> visualizations;
        for (const Track::ClipPtr& clip : track->Clips()) {
          if (clip->kind == ClipKind::Visualization && media.contains(clip->sourceId)) {
            visualizations.push_back(clip->id);
          }
        }
        for (uint64_t clipId : visualizations) track->Remove(clipId);
        if (!visualizations.empty()) track->ReanchorTransitions();
      }
    }
  }

  if (!media.empty()) {
    MediaList& list = MutableMediaList();
    EraseIf(list, [&media](const std::shared_ptr<MediaItem>& item) { return media.contains(item->id); });
    RebuildMediaIndices();
    for (Bin& bin : MutableBins()) RemoveIdsFromBin(bin, media, &Bin::mediaIds);
  }

  if (!sequences.empty()) {
    EraseIf(MutableSequences(), [&sequences](const Sequence& s) { return sequences.contains(s.Id()); });
    for (Bin& bin : MutableBins()) RemoveIdsFromBin(bin, sequences, &Bin::sequenceIds);
    if (sequences.contains(ActiveSequenceId())) {
      SetActiveSequenceId(Sequences().empty() ? 0 : Sequences().front().Id());
    }
  }

  for (Bin& bin : MutableBins()) {
    RemoveIdsFromBin(bin, bins, &Bin::childBinIds);
    if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
  }
  EraseIf(MutableBins(), [&bins](const Bin& bin) { return bins.contains(bin.id); });

  SetModified(true);
  return true;
}

}  // namespace mt::project
