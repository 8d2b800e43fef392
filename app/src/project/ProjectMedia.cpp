// The project's operations on media items: adding, finding by id and by path, renaming,
// relinking and the setters that probes and background analyses call.

#include <algorithm>
#include <unordered_set>

#include "framework/core/Unicode.h"
#include "project/Project.h"

#include "framework/core/Time.h"

namespace mt::project {
namespace {

std::wstring FileNamePart(const std::filesystem::path& path) {
  return zk::PathToWide(path.filename());
}

}  // namespace

std::wstring Project::MediaPathKey(const std::filesystem::path& path) {
  return zk::PathToWide(path.lexically_normal());
}

const MediaItem* Project::FindMedia(uint64_t id) const noexcept {
  const auto& index = *data_->mediaIdIndex;
  const auto it = index.find(id);
  if (it == index.end() || it->second >= data_->media->size()) return nullptr;
  return (*data_->media)[it->second].get();
}

MediaItem* Project::FindMedia(uint64_t id) {
  const auto& index = *data_->mediaIdIndex;
  const auto it = index.find(id);
  if (it == index.end() || it->second >= data_->media->size()) return nullptr;
  return MutableMediaAt(it->second);
}

MediaItem* Project::MutableMediaAt(size_t position) {
  EnsureUniqueMedia();
  auto& slot = (*data_->media)[position];
  if (slot.use_count() != 1) slot = std::make_shared<MediaItem>(*slot);
  return slot.get();
}

size_t Project::MediaIndexByPath(const std::filesystem::path& path) const {
  const std::wstring key = MediaPathKey(path);
  const auto& media = *data_->media;
  const auto& index = *data_->mediaPathIndex;
  // The index is a hint: an item whose path was changed in place must not be returned
  // for its old path, and is still found under its new one by the scan.
  const auto it = index.find(key);
  if (it != index.end() && it->second < media.size() && MediaPathKey(media[it->second]->path) == key) {
    return it->second;
  }
  for (size_t i = 0; i < media.size(); ++i) {
    if (MediaPathKey(media[i]->path) == key) return i;
  }
  return kNoPosition;
}

const MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) const {
  const size_t position = MediaIndexByPath(path);
  return position == kNoPosition ? nullptr : (*data_->media)[position].get();
}

MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) {
  const size_t position = MediaIndexByPath(path);
  return position == kNoPosition ? nullptr : MutableMediaAt(position);
}

void Project::RebuildMediaIndices() {
  const auto& media = *data_->media;
  auto ids = Data::NewIdIndex();
  auto paths = Data::NewPathIndex();
  ids->reserve(media.size());
  paths->reserve(media.size());
  for (size_t i = 0; i < media.size(); ++i) {
    (*ids)[media[i]->id] = i;
    (*paths)[MediaPathKey(media[i]->path)] = i;
  }
  EnsureUnique();
  data_->mediaIdIndex = std::move(ids);
  data_->mediaPathIndex = std::move(paths);
}

MediaItem* Project::AddMedia(MediaItem item, uint64_t binId) {
  if (item.id > kMaxProjectId) return nullptr;
  EnsureUniqueMedia();
  EnsureUniqueMediaIndices();
  EnsureUniqueBins();
  if (item.id == 0) {
    item.id = AllocateId();
    if (item.id == 0) return nullptr;
  } else {
    NoteId(item.id);
  }
  if (item.fileName.empty() && !item.path.empty()) item.fileName = FileNamePart(item.path);
  if (item.name.empty()) item.name = !item.fileName.empty() ? item.fileName : FileNamePart(item.path);

  const size_t position = data_->media->size();
  const uint64_t id = item.id;
  const std::wstring key = MediaPathKey(item.path);
  data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));

  if (Bin* bin = BinOrRoot(binId)) PlaceInBin(*bin, BinItemList::Media, id);
  (*data_->mediaIdIndex)[id] = position;
  (*data_->mediaPathIndex)[key] = position;
  SetModifiedMark();
  return data_->media->back().get();
}

void Project::AppendMediaForProjectIO(MediaItem item) {
  EnsureUniqueMedia();
  EnsureUniqueMediaIndices();
  const size_t position = data_->media->size();
  (*data_->mediaIdIndex)[item.id] = position;
  (*data_->mediaPathIndex)[MediaPathKey(item.path)] = position;
  data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));
}

bool Project::RemoveMedia(uint64_t id) {
  const auto it = data_->mediaIdIndex->find(id);
  if (it == data_->mediaIdIndex->end() || it->second >= data_->media->size()) return false;
  const size_t position = it->second;
  EnsureUniqueMedia();
  EnsureUniqueBins();
  data_->media->erase(data_->media->begin() + static_cast<std::ptrdiff_t>(position));
  RebuildMediaIndices();
  for (Bin& bin : *data_->bins) TakeOutOfBin(bin, BinItemList::Media, id);
  SetModifiedMark();
  return true;
}

bool Project::RenameMedia(uint64_t id, std::wstring name) {
  if (name.empty()) return false;
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current || current->name == name) return false;
  FindMedia(id)->name = std::move(name);
  SetModifiedMark();
  return true;
}

bool Project::SetMediaGeometry(uint64_t id, zk::Rational pixelAspect, MediaFieldOrder fieldOrder,
                               MediaAlphaMode alphaMode, int32_t rotation, int32_t width, int32_t height) {
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current) return false;
  if (pixelAspect.den == 0 || pixelAspect.num < 1) pixelAspect = zk::Rational{1, 1};
  if (fieldOrder == MediaFieldOrder::Source) fieldOrder = MediaFieldOrder::Progressive;
  if (alphaMode == MediaAlphaMode::Source) alphaMode = MediaAlphaMode::Straight;
  rotation %= 360;
  if (rotation < 0) rotation += 360;

  const bool takeSize =
      current->videoStreams >= 1 && width >= 1 && height >= 1 && (current->width < 1 || current->height < 1);
  if (!takeSize && current->geometryKnown && zk::EqualRatio(current->pixelAspect, pixelAspect) &&
      current->fieldOrder == fieldOrder && current->alphaMode == alphaMode && current->rotationDegrees == rotation) {
    return false;
  }
  MediaItem* item = FindMedia(id);
  item->pixelAspect = pixelAspect;
  item->fieldOrder = fieldOrder;
  item->alphaMode = alphaMode;
  item->rotationDegrees = rotation;
  if (takeSize) {
    item->width = width;
    item->height = height;
  }
  item->geometryKnown = true;
  SetModifiedMark();
  return true;
}

bool Project::SetMediaOffline(uint64_t id, bool offline, MediaOfflineReason reason) {
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current) return false;
  const MediaOfflineReason stored = offline ? reason : MediaOfflineReason::None;
  if (current->offline == offline && current->offlineReason == stored) return false;
  MediaItem* item = FindMedia(id);
  item->offline = offline;
  item->offlineReason = stored;
  SetModifiedMark();
  return true;
}

bool Project::SetMediaIdentity(uint64_t id, uint64_t identityHigh, uint64_t identityLow, uint64_t fileSize,
                               int64_t writeStamp, int64_t changeStamp, int64_t duration, int32_t sampleRate,
                               int32_t channelCount) {
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current) return false;
  if (current->identityHigh == identityHigh && current->identityLow == identityLow && current->fileSize == fileSize &&
      current->sourceWriteStamp == writeStamp && current->sourceChangeStamp == changeStamp &&
      current->duration == duration && current->sampleRate == sampleRate && current->channelCount == channelCount) {
    return false;
  }
  MediaItem* item = FindMedia(id);
  item->identityHigh = identityHigh;
  item->identityLow = identityLow;
  item->fileSize = fileSize;
  item->sourceWriteStamp = writeStamp;
  item->sourceChangeStamp = changeStamp;
  item->duration = duration;
  if (sampleRate >= 1) item->sampleRate = sampleRate;
  if (channelCount >= 1) item->channelCount = channelCount;
  item->offline = false;
  item->offlineReason = MediaOfflineReason::None;
  SetModifiedMark();
  return true;
}

bool Project::RelinkMedia(uint64_t id, MediaItem replacement) {
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current || replacement.offline || replacement.path.empty()) return false;
  const size_t other = MediaIndexByPath(replacement.path);
  if (other != kNoPosition && (*data_->media)[other]->id != id) return false;

  replacement.id = id;
  replacement.name = current->name;
  replacement.labelColor = current->labelColor;
  replacement.posterFrame = current->posterFrame;
  replacement.interpretation = current->interpretation;
  replacement.colorOverride = current->colorOverride;
  replacement.optimizedPath.clear();
  replacement.optimizedState = OptimizedMediaState::NotRequested;
  replacement.optimizedWidth = 0;
  replacement.optimizedHeight = 0;
  replacement.optimizedCodec.clear();
  replacement.optimizedError.clear();
  if (replacement.fileName.empty()) replacement.fileName = FileNamePart(replacement.path);

  const bool identityChanged =
      current->identityHigh != replacement.identityHigh || current->identityLow != replacement.identityLow;
  *FindMedia(id) = std::move(replacement);
  RebuildMediaIndices();

  if (identityChanged) {
    // Tracking made on the old file does not describe the new one.
    EnsureUniqueSequences();
    for (Sequence& sequence : *data_->sequences) {
      for (Track* track : sequence.AllTracks()) {
        std::vector<uint64_t> clipIds;
        for (const auto& clip : std::as_const(*track).Clips()) {
          if (clip->sourceId == id && !clip->masks.empty()) clipIds.push_back(clip->id);
        }
        for (uint64_t clipId : clipIds) {
          Clip* clip = track->FindClip(clipId);
          if (!clip) continue;
          for (Mask& mask : clip->masks) {
            for (MaskContour& contour : mask.contours) contour.tracking = MaskTracking{};
          }
        }
      }
    }
  }
  SetModifiedMark();
  return true;
}

bool Project::SetMediaPosterFrame(uint64_t id, int64_t time) {
  const MediaItem* current = std::as_const(*this).FindMedia(id);
  if (!current || current->videoStreams < 1) return false;
  if (time != kMediaPosterFrameUnset) {
    if (current->duration < 1) return false;
    time = std::clamp<int64_t>(time, 0, current->duration - 1);
  }
  if (current->posterFrame == time) return false;
  FindMedia(id)->posterFrame = time;
  SetModifiedMark();
  return true;
}

bool Project::SetMediaLabelColor(const std::vector<uint64_t>& ids, int32_t color) {
  if (color < 0 || color > 9 || ids.empty()) return false;
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : ids) {
    if (!seen.insert(id).second || !std::as_const(*this).FindMedia(id)) return false;
  }
  bool changed = false;
  for (uint64_t id : ids) {
    if (std::as_const(*this).FindMedia(id)->labelColor == color) continue;
    FindMedia(id)->labelColor = color;
    changed = true;
  }
  if (!changed) return false;
  SetModifiedMark();
  return true;
}

}  // namespace mt::project
