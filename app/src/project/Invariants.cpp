// Project::BrokenInvariant: whether a whole project is a consistent document. Rules run
// in a fixed order and the first broken one is named (InvariantRule.h); the callers own
// the words people see. One pass per list; uniqueness and membership use hash sets.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "project/Project.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::project {

namespace {

bool InCanvas(int32_t coordinate) noexcept {
  return coordinate >= -kFreeformCoordinateLimit && coordinate <= kFreeformCoordinateLimit;
}

struct BinItems {
  std::unordered_set<uint64_t> ids;  // media, sequence and child bin ids together
};

// The icon order and canvas rules for one bin whose three lists are already known to
// hold no repeats.
bool BinLayoutHolds(const Bin& bin, const std::unordered_set<uint64_t>& items) {
  const size_t listed = bin.mediaIds.size() + bin.sequenceIds.size() + bin.childBinIds.size();
  if (!bin.iconOrder.empty() || bin.manualIconOrder) {
    if (bin.iconOrder.size() != listed) return false;
    std::unordered_set<uint64_t> seen;
    for (uint64_t id : bin.iconOrder) {
      if (!seen.insert(id).second || !items.contains(id)) return false;
    }
  }
  if (!bin.freeformItems.empty()) {
    std::unordered_set<uint64_t> seen;
    for (const FreeformItemPlacement& item : bin.freeformItems) {
      if (item.itemId == 0 || !InCanvas(item.x) || !InCanvas(item.y)) return false;
      const int32_t size = static_cast<int32_t>(item.size);
      if (size < 0 || size > static_cast<int32_t>(FreeformItemSize::Large)) return false;
      if (!seen.insert(item.itemId).second || !items.contains(item.itemId)) return false;
    }
    if (bin.freeformItems.size() != listed) return false;
  }
  std::unordered_set<std::wstring> names;
  for (const FreeformLayout& layout : bin.freeformLayouts) {
    if (layout.name.empty() || !names.insert(layout.name).second) return false;
    std::unordered_set<uint64_t> seen;
    for (const FreeformItemPlacement& item : layout.items) {
      if (item.itemId == 0 || !InCanvas(item.x) || !InCanvas(item.y)) return false;
      if (!seen.insert(item.itemId).second || !items.contains(item.itemId)) return false;
    }
  }
  if (!bin.activeFreeformLayout.empty() && !names.contains(bin.activeFreeformLayout)) return false;
  return true;
}

}  // namespace

bool Project::CheckInvariants() const {
  return BrokenInvariant() == InvariantRule::None;
}

InvariantRule Project::BrokenInvariant() const {
  const Data& d = *data_;
  // There is a root bin.
  if (d.bins->empty()) return InvariantRule::RootBin;
  const uint64_t counter = d.idCounter;
  std::unordered_set<uint64_t> seen;  // media, bins, graphic definitions, sequences

  // Media items: unique ids, indexed, poster frames inside the media.
  const MediaList& media = *d.media;
  for (size_t i = 0; i < media.size(); ++i) {
    const MediaItem& item = *media[i];
    if (item.id == 0 || !seen.insert(item.id).second) return InvariantRule::MediaIds;
    if (item.posterFrame != kMediaPosterFrameUnset) {
      if (item.videoStreams < 1 || item.duration < 1) return InvariantRule::MediaPosterFrame;
      if (static_cast<uint64_t>(item.posterFrame) >= static_cast<uint64_t>(item.duration)) {
        return InvariantRule::MediaPosterFrame;
      }
    }
    const auto at = d.mediaIdIndex->find(item.id);
    if (at == d.mediaIdIndex->end() || at->second != i) return InvariantRule::MediaIndex;
    if (item.id > counter) return InvariantRule::IdCounter;
  }

  // Bins: unique ids.
  std::unordered_map<uint64_t, const Bin*> binsById;
  for (const Bin& bin : *d.bins) {
    if (bin.id == 0 || !seen.insert(bin.id).second) return InvariantRule::BinIds;
    if (bin.id > counter) return InvariantRule::IdCounter;
    binsById.emplace(bin.id, &bin);
  }

  // Graphic definitions: unique ids, valid, and one per preset, version and source.
  std::unordered_set<std::string> definitionKeys;
  for (const GraphicDefinition& definition : *d.graphicDefinitions) {
    if (!seen.insert(definition.id).second) return InvariantRule::GraphicDefinitionIds;
    if (definition.id > counter) return InvariantRule::IdCounter;
    if (!ValidateGraphicDefinition(definition)) return InvariantRule::GraphicDefinitionValid;
    std::string key = definition.presetId;
    key += '\n';
    key += std::to_string(definition.presetVersion);
    key += '\n';
    key += definition.sourceHash;
    if (!definitionKeys.insert(std::move(key)).second) return InvariantRule::GraphicDefinitionUnique;
  }

  // Sequences, with the graphic clips' definitions.
  std::unordered_set<uint64_t> sequenceIds;
  for (const Sequence& sequence : *d.sequences) {
    const uint64_t id = sequence.Id();
    if (id == 0 || !seen.insert(id).second) return InvariantRule::SequenceIds;
    if (const InvariantRule broken = sequence.BrokenInvariant(); broken != InvariantRule::None) return broken;
    if (id > counter) return InvariantRule::IdCounter;
    sequenceIds.insert(id);
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (clip->kind != ClipKind::Graphic) continue;
        const GraphicDefinition* definition = FindGraphicDefinition(clip->Extras().graphic.definitionId);
        if (definition == nullptr || !ValidateGraphicInstance(*definition, clip->Extras().graphic)) {
          return InvariantRule::GraphicClipDefinition;
        }
      }
    }
  }

  // The root bin has no parent.
  const Bin& root = d.bins->front();
  if (root.parentId != 0) return InvariantRule::RootBin;

  // Every bin's lists, icon order and canvas.
  std::unordered_map<uint64_t, int> mediaCount;
  std::unordered_map<uint64_t, int> sequenceCount;
  std::unordered_map<uint64_t, int> childCount;
  for (const Bin& bin : *d.bins) {
    if (bin.id != root.id && (bin.parentId == 0 || !binsById.contains(bin.parentId))) {
      return InvariantRule::BinParent;
    }
    std::unordered_set<uint64_t> items;
    std::unordered_set<uint64_t> once;
    for (uint64_t mediaId : bin.mediaIds) {
      if (FindMedia(mediaId) == nullptr || !once.insert(mediaId).second) return InvariantRule::BinMediaList;
      ++mediaCount[mediaId];
      items.insert(mediaId);
    }
    once.clear();
    for (uint64_t sequenceId : bin.sequenceIds) {
      if (!sequenceIds.contains(sequenceId) || !once.insert(sequenceId).second) {
        return InvariantRule::BinSequenceList;
      }
      ++sequenceCount[sequenceId];
      items.insert(sequenceId);
    }
    once.clear();
    for (uint64_t childId : bin.childBinIds) {
      const auto child = binsById.find(childId);
      if (child == binsById.end() || childId == root.id || child->second->parentId != bin.id) {
        return InvariantRule::BinChildList;
      }
      if (!once.insert(childId).second) return InvariantRule::BinChildList;
      ++childCount[childId];
      items.insert(childId);
    }
    if (!BinLayoutHolds(bin, items)) return InvariantRule::BinLayout;
  }

  // Each media item and each sequence lies in exactly one bin.
  for (const auto& item : media) {
    const auto at = mediaCount.find(item->id);
    if (at == mediaCount.end() || at->second != 1) return InvariantRule::MediaInOneBin;
  }
  for (const Sequence& sequence : *d.sequences) {
    const auto at = sequenceCount.find(sequence.Id());
    if (at == sequenceCount.end() || at->second != 1) return InvariantRule::SequenceInOneBin;
  }

  // The root is nobody's child.
  if (childCount.contains(root.id)) return InvariantRule::BinTree;

  // Every other bin is one bin's child and reaches the root without a cycle.
  for (const Bin& bin : *d.bins) {
    if (bin.id == root.id) continue;
    const auto at = childCount.find(bin.id);
    if (at == childCount.end() || at->second != 1) return InvariantRule::BinTree;
    std::unordered_set<uint64_t> path{bin.id};
    uint64_t parent = bin.parentId;
    while (parent != root.id) {
      const auto up = binsById.find(parent);
      if (up == binsById.end() || !path.insert(parent).second) return InvariantRule::BinTree;
      parent = up->second->parentId;
    }
  }

  // Clip sources: media for a picture, media or another sequence for sound, another
  // sequence for a nest.
  for (const Sequence& sequence : *d.sequences) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        const uint64_t source = clip->sourceId;
        if (source == 0) continue;
        switch (clip->kind) {
          case ClipKind::Vuzer:
            if (FindMedia(source) == nullptr) return InvariantRule::ClipSource;
            break;
          case ClipKind::Audio:
            if (FindMedia(source) == nullptr && (!sequenceIds.contains(source) || source == sequence.Id())) {
              return InvariantRule::ClipSource;
            }
            break;
          case ClipKind::Nested:
            if (!sequenceIds.contains(source) || source == sequence.Id()) return InvariantRule::ClipSource;
            break;
          default:
            break;
        }
      }
    }
  }

  // The nesting graph has no cycle, broken edge or excessive depth.
  if (!CheckNestingGraph(0, 0)) return InvariantRule::NestingGraph;

  // The active sequence exists.
  if (d.activeSequenceId != 0 && !sequenceIds.contains(d.activeSequenceId)) return InvariantRule::ActiveSequence;
  return InvariantRule::None;
}

}  // namespace mt::project
