#include "project/commands/project/CapturePlacement.h"

#include <map>
#include <memory>
#include <utility>

#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

TrackKind TrackKindFor(ClipKind kind) {
  if (kind == ClipKind::Audio) return TrackKind::Audio;
  if (kind == ClipKind::Transcript) return TrackKind::Transcript;
  return TrackKind::Vuzer;
}

}  // namespace

bool AllocateCaptureTracks(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements,
                           const std::vector<uint64_t>& laneIds, bool reuseTracks) {
  if (laneIds.size() != placements.size()) return false;
  std::map<std::pair<TrackKind, uint64_t>, uint64_t> laneTracks;  // (kind, lane) -> track id
  std::map<TrackKind, size_t> lanesOfKind;
  for (size_t i = 0; i < placements.size(); ++i) {
    const TrackKind kind = TrackKindFor(placements[i].clip.kind);
    auto [at, isNew] = laneTracks.try_emplace({kind, laneIds[i]}, 0);
    if (isNew) {
      const size_t position = lanesOfKind[kind]++;
      const std::vector<Track>& existing = std::as_const(sequence).TracksOfKind(kind);
      if (reuseTracks && position < existing.size()) {
        at->second = existing[position].Id();
      } else {
        const Track* added = AppendTrack(project, sequence, kind);
        if (added == nullptr) return false;
        at->second = added->Id();
      }
    }
    placements[i].trackId = at->second;
    placements[i].onNewTrack = false;
  }
  return true;
}

ProjectCommandPtr PlaceCaptureRecording(std::wstring label, SequenceSettings settings,
                                        std::vector<ClipPlacement> placements, std::vector<uint64_t> laneIds,
                                        bool linkAll) {
  struct Held {
    SequenceSettings settings;
    std::vector<ClipPlacement> placements;
    std::vector<uint64_t> laneIds;
    bool linkAll = false;
  };
  auto held =
      std::make_shared<const Held>(Held{std::move(settings), std::move(placements), std::move(laneIds), linkAll});
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [held](Project& project) {
        const SequenceSettings& s = held->settings;
        Sequence* created =
            project.CreateSequence(s.name, s.frameRate, s.width, s.height, s.sampleRate, SequenceKind::Timeline, 0);
        if (created == nullptr) return EditResult::Failed;
        const uint64_t id = created->Id();
        created->ApplySettings(s);
        project.SetActiveSequenceId(id);
        Sequence& sequence = *project.FindSequence(id);
        std::vector<ClipPlacement> placements = held->placements;
        if (!AllocateCaptureTracks(project, sequence, placements, held->laneIds, true)) {
          return EditResult::Failed;
        }
        return ApplyPlacements(project, sequence, placements, EditMode::Overwrite, true, held->linkAll);
      },
      true);
}

}  // namespace mt::project::commands
