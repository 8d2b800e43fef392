#include "project/commands/clip/ApplyAudioExtract.h"

#include <memory>
#include <utility>

#include "project/AudioEditSidecar.h"
#include "project/Project.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {

namespace {

bool RecordIsConsistent(const AudioExtractApply& r) {
  if (r.sequenceId == 0 || r.clipId == 0 || r.source.id == 0 || r.clip.id != r.clipId) return false;
  const MediaItem& e = r.extract;
  if (e.path.empty() || !e.extracted) return false;
  if (e.originClipId != r.clipId || e.originMediaId != r.source.id) return false;
  if (e.originSourceIn != r.clip.sourceIn || e.originSourceOut != r.clip.sourceOut ||
      e.originStreamIndex != r.clip.streamIndex) {
    return false;
  }
  if (e.extractStart < 0 || e.extractStart > e.originSourceIn) return false;
  if (r.inOffset != e.originSourceIn - e.extractStart || r.outOffset != e.originSourceOut - e.extractStart) {
    return false;
  }
  return r.outOffset > r.inOffset;
}

}  // namespace

ProjectCommandPtr ApplyAudioExtract(AudioExtractApply record) {
  if (!RecordIsConsistent(record)) return nullptr;
  std::wstring label = record.fromVideo ? L"Edit Audio" : L"Edit";
  auto shared = std::make_shared<const AudioExtractApply>(std::move(record));
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [shared](Project& project) {
        const AudioExtractApply& r = *shared;
        if (!AudioExtractTargetMatches(project, r.sequenceId, r.clip, r.source, true)) {
          return EditResult::Failed;
        }
        if (std::as_const(project).FindMediaByPath(r.extract.path) != nullptr) {
          return EditResult::Failed;
        }
        MediaItem extract = r.extract;
        extract.id = 0;
        const MediaItem* added = project.AddMedia(std::move(extract), 0);
        if (added == nullptr) return EditResult::Failed;
        const uint64_t mediaId = added->id;
        Sequence* sequence = project.FindSequence(r.sequenceId);
        Clip* clip = sequence ? sequence->FindClip(r.clipId) : nullptr;
        if (clip == nullptr) return EditResult::Failed;
        clip->sourceId = mediaId;
        clip->streamIndex = 0;
        clip->sourceIn = r.inOffset;
        clip->sourceOut = r.outOffset;
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
