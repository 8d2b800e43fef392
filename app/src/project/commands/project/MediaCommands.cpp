#include "project/commands/project/MediaCommands.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "project/commands/project/ProjectItemCommands.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

ProjectCommandPtr Edit(std::wstring label, bool affectsDerivedOutput, ProjectEdit::ExplainedEditFunction edit) {
  return std::make_unique<ProjectEdit>(std::move(label), std::move(edit), affectsDerivedOutput);
}

EditResult ChangedOrRefused(bool changed, Refusal& why, uint64_t mediaId = 0) {
  return changed ? EditResult::Changed : Refuse(why, RefusalCode::Refused, mediaId ? MediaRef(mediaId) : ObjectRef{});
}

// Calls `change` on every clip of every sequence whose source is `mediaId` and that
// `wanted` picks; re-anchors the transitions of the tracks it changed.
void ForEachClipOf(Project& project, uint64_t mediaId, const std::function<bool(const Clip&)>& wanted,
                   const std::function<void(Clip&, const Sequence&)>& change) {
  for (Sequence& sequence : project.MutableSequences()) {
    bool touched = false;
    for (const Track* track : std::as_const(sequence).AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (clip->sourceId == mediaId && wanted(*clip)) touched = true;
      }
    }
    if (!touched) continue;
    for (Track* track : sequence.AllTracks()) {
      std::vector<uint64_t> ids;
      for (const Track::ClipPtr& clip : std::as_const(*track).Clips()) {
        if (clip->sourceId == mediaId && wanted(*clip)) ids.push_back(clip->id);
      }
      for (uint64_t id : ids) change(*track->FindClip(id), sequence);
      if (!ids.empty()) track->ReanchorTransitions();
    }
  }
}

// One relink with its two clip passes; false when the project refuses the relink.
bool RelinkOne(Project& project, uint64_t mediaId, const MediaItem& replacement, RelinkReport* report) {
  if (!project.RelinkMedia(mediaId, replacement)) return false;
  RefreshAnimatedImageClips(project, mediaId);
  const ShortenResult shortened = ShortenClipsToMedia(project, mediaId);
  if (report != nullptr) {
    ++report->relinked;
    report->clipsShortened += shortened.shortened;
    report->clipsPastEnd += shortened.pastEnd;
  }
  return true;
}

struct OptimizedFields {
  std::filesystem::path path;
  OptimizedMediaState state = OptimizedMediaState::NotRequested;
  int32_t width = 0, height = 0;
  std::wstring codec, error;
};

struct StabilizationFields {
  StabilizationState state = StabilizationState::NotRequested;
  std::optional<MediaStabilization> stabilization;
  std::wstring message;
};

}  // namespace

std::wstring RelinkAreaCommandLabel(uint64_t count) {
  if (count <= 1) return L"Link Media";
  return L"Link " + std::to_wstring(count) + L" Media Files";
}

uint64_t RefreshAnimatedImageClips(Project& project, uint64_t mediaId) {
  const MediaItem* media = std::as_const(project).FindMedia(mediaId);
  if (media == nullptr) return 0;
  AnimatedImageCycle fresh;
  const bool animated = media->animatedImage && media->duration > 0;
  const int64_t duration = media->duration;
  uint64_t updated = 0;
  ForEachClipOf(
      project, mediaId,
      [&](const Clip& clip) {
        if (clip.kind != ClipKind::Vuzer) return false;
        AnimatedImageCycle want;
        if (animated) {
          want = clip.animatedImage;
          want.cycleStart = 0;
          want.cycleDuration = duration;
        }
        return !(want == clip.animatedImage);
      },
      [&](Clip& clip, const Sequence&) {
        if (animated) {
          clip.animatedImage.cycleStart = 0;
          clip.animatedImage.cycleDuration = duration;
        } else {
          clip.animatedImage = fresh;
        }
        ++updated;
      });
  return updated;
}

ShortenResult ShortenClipsToMedia(Project& project, uint64_t mediaId) {
  ShortenResult result;
  const MediaItem* media = std::as_const(project).FindMedia(mediaId);
  if (media == nullptr || media->stillImage || media->animatedImage || media->duration <= 0) return result;
  const int64_t end = media->duration;
  // A clip wholly past the end would need a source range outside the file: it keeps its
  // range, and the caller warns about it.
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (clip->sourceId == mediaId && clip->sourceIn >= end) ++result.pastEnd;
      }
    }
  }
  ForEachClipOf(
      project, mediaId, [end](const Clip& clip) { return clip.sourceOut > end && clip.sourceIn < end; },
      [&](Clip& clip, const Sequence& sequence) {
        clip.sourceOut = end;
        clip.SyncDurationToSource(sequence.FrameRate());
        ++result.shortened;
      });
  return result;
}

ProjectCommandPtr RenameMedia(uint64_t mediaId, std::wstring name) {
  std::wstring cleaned = CleanProjectItemName(name);
  if (cleaned.empty()) return nullptr;
  return Edit(L"Rename Media", true, [mediaId, cleaned = std::move(cleaned)](Project& project, Refusal& why) {
    return ChangedOrRefused(project.RenameMedia(mediaId, cleaned), why, mediaId);
  });
}

ProjectCommandPtr InterpretFootage(std::vector<uint64_t> mediaIds, MediaInterpretation interpretation,
                                   ColorInfo colorOverride) {
  std::erase(mediaIds, uint64_t{0});
  if (mediaIds.empty()) return nullptr;
  return Edit(L"Interpret Footage", true,
              [mediaIds = std::move(mediaIds), interpretation, colorOverride](Project& project, Refusal&) {
                bool changed = false;
                for (uint64_t id : mediaIds) {
                  const MediaItem* item = std::as_const(project).FindMedia(id);
                  if (item == nullptr) continue;
                  if (item->interpretation == interpretation && item->colorOverride == colorOverride) continue;
                  MediaItem& writable = *project.FindMedia(id);
                  writable.interpretation = interpretation;
                  writable.colorOverride = colorOverride;
                  changed = true;
                  if (interpretation.audioStreamIndex < 0) continue;
                  const int32_t stream = interpretation.audioStreamIndex;
                  ForEachClipOf(
                      project, id,
                      [stream](const Clip& c) { return c.kind == ClipKind::Audio && c.streamIndex != stream; },
                      [stream](Clip& c, const Sequence&) { c.streamIndex = stream; });
                }
                if (!changed) return EditResult::Unchanged;
                project.SetModified(true);
                return EditResult::Changed;
              });
}

ProjectCommandPtr RelinkMedia(uint64_t mediaId, MediaItem replacement, std::shared_ptr<RelinkReport> report) {
  if (mediaId == 0 || replacement.offline || replacement.path.empty()) return nullptr;
  return Edit(L"Link Media", true,
              [mediaId, replacement = std::move(replacement), report](Project& project, Refusal& why) {
                if (report) *report = RelinkReport{};
                return ChangedOrRefused(RelinkOne(project, mediaId, replacement, report.get()), why, mediaId);
              });
}

ProjectCommandPtr RelinkMediaArea(std::vector<MediaRelinkEntry> entries, std::wstring label,
                                  std::shared_ptr<RelinkReport> report) {
  std::erase_if(entries, [](const MediaRelinkEntry& e) {
    return e.mediaId == 0 || e.replacement.offline || e.replacement.path.empty();
  });
  if (entries.empty()) return nullptr;
  if (label.empty()) label = RelinkAreaCommandLabel(entries.size());
  return Edit(std::move(label), true, [entries = std::move(entries), report](Project& project, Refusal& why) {
    if (report) *report = RelinkReport{};
    bool any = false;
    for (const MediaRelinkEntry& e : entries) any = RelinkOne(project, e.mediaId, e.replacement, report.get()) || any;
    return ChangedOrRefused(any, why);
  });
}

ProjectCommandPtr SetMediaPosterFrame(uint64_t mediaId, int64_t time) {
  const bool clear = time == kMediaPosterFrameUnset;
  return Edit(clear ? L"Clear Poster Frame" : L"Set Poster Frame", false,
              [mediaId, time, clear](Project& project, Refusal& why) {
                const MediaItem* item = std::as_const(project).FindMedia(mediaId);
                if (item == nullptr || item->videoStreams < 1)
                  return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
                int64_t target = kMediaPosterFrameUnset;
                if (!clear) {
                  if (item->duration <= 0) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
                  target = std::clamp<int64_t>(time, 0, item->duration - 1);
                }
                if (item->posterFrame == target) return EditResult::Unchanged;
                return ChangedOrRefused(project.SetMediaPosterFrame(mediaId, time), why, mediaId);
              });
}

ProjectCommandPtr SetMediaLabelColor(std::vector<uint64_t> mediaIds, int32_t color) {
  if (color < 0 || color > 9 || mediaIds.empty()) return nullptr;
  return Edit(L"Set Media Label Color", false, [mediaIds = std::move(mediaIds), color](Project& project, Refusal& why) {
    std::set<uint64_t> seen;
    bool differs = false;
    for (uint64_t id : mediaIds) {
      const MediaItem* item = std::as_const(project).FindMedia(id);
      if (item == nullptr || !seen.insert(id).second) return Refuse(why, RefusalCode::Refused, MediaRef(id));
      differs = differs || item->labelColor != color;
    }
    if (!differs) return EditResult::Unchanged;
    return ChangedOrRefused(project.SetMediaLabelColor(mediaIds, color), why);
  });
}

ProjectCommandPtr SetOptimizedMedia(uint64_t mediaId, std::filesystem::path path, OptimizedMediaState state,
                                    int32_t width, int32_t height, std::wstring codec, std::wstring error) {
  OptimizedFields fields{std::move(path),  state,           std::max(width, 0), std::max(height, 0),
                         std::move(codec), std::move(error)};
  // The fields are spread over the item; this edit keeps them as one value of its own.
  class OptimizedMediaEdit : public ProjectCommand {
   public:
    OptimizedMediaEdit(uint64_t mediaId, OptimizedFields fields) : mediaId_(mediaId), new_(std::move(fields)) {}
    const std::wstring& Label() const override { return label_; }
    bool Apply(Project& project) override {
      MediaItem* item = project.FindMedia(mediaId_);
      if (item == nullptr) return false;
      if (!old_) old_ = Read(*item);
      Write(*item, new_);
      return true;
    }
    bool Revert(Project& project) override {
      MediaItem* item = project.FindMedia(mediaId_);
      if (item == nullptr || !old_) return false;
      Write(*item, *old_);
      return true;
    }
    bool AffectsDerivedOutput() const override { return false; }

   private:
    static OptimizedFields Read(const MediaItem& m) {
      return {m.optimizedPath,   m.optimizedState, m.optimizedWidth,
              m.optimizedHeight, m.optimizedCodec, m.optimizedError};
    }
    static void Write(MediaItem& m, const OptimizedFields& f) {
      m.optimizedPath = f.path;
      m.optimizedState = f.state;
      m.optimizedWidth = f.width;
      m.optimizedHeight = f.height;
      m.optimizedCodec = f.codec;
      m.optimizedError = f.error;
    }
    std::wstring label_ = L"Update Optimized Media";
    uint64_t mediaId_ = 0;
    OptimizedFields new_;
    std::optional<OptimizedFields> old_;
  };
  return std::make_unique<OptimizedMediaEdit>(mediaId, std::move(fields));
}

ProjectCommandPtr SetMediaBeats(uint64_t mediaId, MediaBeats beats) {
  if (mediaId == 0) return nullptr;
  return Edit(L"Analyze Beats", true, [mediaId, beats = std::move(beats)](Project& project, Refusal& why) {
    const MediaItem* item = std::as_const(project).FindMedia(mediaId);
    if (item == nullptr) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
    if (item->beats == beats) return EditResult::Unchanged;
    project.FindMedia(mediaId)->beats = beats;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetMediaSceneColors(uint64_t mediaId, MediaSceneColors sceneColors) {
  if (mediaId == 0) return nullptr;
  return Edit(L"Analyze Scene Colors", false,
              [mediaId, sceneColors = std::move(sceneColors)](Project& project, Refusal& why) {
                const MediaItem* item = std::as_const(project).FindMedia(mediaId);
                if (item == nullptr) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
                if (item->sceneColors == sceneColors) return EditResult::Unchanged;
                project.FindMedia(mediaId)->sceneColors = sceneColors;
                return EditResult::Changed;
              });
}

ProjectCommandPtr SetMediaTrackedTarget(uint64_t mediaId, MediaTrackedTarget target) {
  if (mediaId == 0 || target.samples == nullptr || target.samples->empty()) return nullptr;
  // The whole list is the remembered value: the new target replaces the one of its id in
  // place, or joins the end.
  class TrackedTargetEdit : public ProjectCommand {
   public:
    TrackedTargetEdit(uint64_t mediaId, MediaTrackedTarget target) : mediaId_(mediaId), target_(std::move(target)) {}
    const std::wstring& Label() const override { return label_; }
    bool Apply(Project& project) override {
      MediaItem* item = project.FindMedia(mediaId_);
      if (item == nullptr) return false;
      if (!old_) old_ = item->trackedTargets;
      auto& list = item->trackedTargets;
      const auto it = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.id == target_.id; });
      if (it != list.end()) {
        *it = target_;
      } else {
        list.push_back(target_);
      }
      return true;
    }
    bool Revert(Project& project) override {
      MediaItem* item = project.FindMedia(mediaId_);
      if (item == nullptr || !old_) return false;
      item->trackedTargets = *old_;
      return true;
    }

   private:
    std::wstring label_ = L"Track Target";
    uint64_t mediaId_ = 0;
    MediaTrackedTarget target_;
    std::optional<std::vector<MediaTrackedTarget>> old_;
  };
  return std::make_unique<TrackedTargetEdit>(mediaId, std::move(target));
}

ProjectCommandPtr RemoveMediaTrackedTarget(uint64_t mediaId, uint64_t targetId) {
  if (mediaId == 0) return nullptr;
  return Edit(L"Remove Target", true, [mediaId, targetId](Project& project, Refusal& why) {
    const MediaItem* item = std::as_const(project).FindMedia(mediaId);
    if (item == nullptr) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
    const auto& list = item->trackedTargets;
    if (std::none_of(list.begin(), list.end(), [&](const auto& t) { return t.id == targetId; })) {
      return EditResult::Unchanged;
    }
    std::erase_if(project.FindMedia(mediaId)->trackedTargets, [&](const auto& t) { return t.id == targetId; });
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetMediaStabilization(uint64_t mediaId, StabilizationState state,
                                        std::optional<MediaStabilization> stabilization, std::wstring message) {
  if (mediaId == 0) return nullptr;
  class StabilizationEdit : public ProjectCommand {
   public:
    StabilizationEdit(uint64_t mediaId, StabilizationFields fields) : mediaId_(mediaId), new_(std::move(fields)) {}
    const std::wstring& Label() const override { return label_; }
    bool Apply(Project& project) override { return Install(project, new_, true); }
    bool Revert(Project& project) override { return old_ && Install(project, *old_, false); }
    // Only a changed result changes pictures; the state and the message do not.
    bool AffectsDerivedOutput() const override { return resultChanged_; }

   private:
    bool Install(Project& project, const StabilizationFields& fields, bool remember) {
      MediaItem* item = project.FindMedia(mediaId_);
      if (item == nullptr) return false;
      if (remember && !old_)
        old_ = StabilizationFields{item->stabilizationState, item->stabilization, item->stabilizationMessage};
      resultChanged_ = !(item->stabilization == fields.stabilization);
      item->stabilizationState = fields.state;
      item->stabilization = fields.stabilization;
      item->stabilizationMessage = fields.message;
      return true;
    }
    std::wstring label_ = L"Analyze Stabilization";
    uint64_t mediaId_ = 0;
    StabilizationFields new_;
    std::optional<StabilizationFields> old_;
    bool resultChanged_ = false;
  };
  return std::make_unique<StabilizationEdit>(mediaId,
                                             StabilizationFields{state, std::move(stabilization), std::move(message)});
}

}  // namespace mt::project::commands
