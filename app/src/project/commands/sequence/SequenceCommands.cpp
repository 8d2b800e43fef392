#include "project/commands/sequence/SequenceCommands.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "project/commands/project/ProjectItemCommands.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/commands/timeline/MediaPlacements.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

constexpr int32_t kMinFrameSide = 16;
constexpr int32_t kMaxFrameSide = 16384;
constexpr double kMaxFramesPerSecond = 240.0;
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 384000;
constexpr int32_t kMaxChannels = 8;

uint64_t Magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Lowest terms with a positive denominator; a zero denominator stays as it is, and so
// does a ratio whose reduced terms would not fit (a term of INT64_MIN over 1).
zk::Rational Reduced(zk::Rational rate) {
  if (rate.den == 0) return rate;
  const uint64_t divisor = std::gcd(Magnitude(rate.num), Magnitude(rate.den));
  const uint64_t num = Magnitude(rate.num) / divisor;
  const uint64_t den = Magnitude(rate.den) / divisor;
  constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (num > kLargest || den > kLargest) return rate;
  const bool negative = (rate.num < 0) != (rate.den < 0);
  return {negative ? -static_cast<int64_t>(num) : static_cast<int64_t>(num), static_cast<int64_t>(den)};
}

bool Within(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

bool InRoot(const Project& project, uint64_t binId) {
  return binId == 0 || project.FindBin(binId) != nullptr;
}

EditResult AddSequenceFrom(Project& project, const SequenceSettings& settings, SequenceKind kind, uint64_t binId,
                           Sequence** created, Refusal& why) {
  Sequence* sequence = project.CreateSequence(settings.name, settings.frameRate, settings.width, settings.height,
                                              settings.sampleRate, kind, binId);
  if (sequence == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
  sequence->ApplySettings(settings);
  project.SetActiveSequenceId(sequence->Id());
  *created = sequence;
  return EditResult::Changed;
}

}  // namespace

bool NormalizeSequenceSettings(SequenceSettings& settings) {
  settings.name = CleanProjectItemName(settings.name);
  settings.frameRate = Reduced(settings.frameRate);
  settings.pixelAspect = Reduced(settings.pixelAspect);
  const zk::Rational rate = settings.frameRate;
  const zk::Rational aspect = settings.pixelAspect;
  return !settings.name.empty() && rate.den != 0 && rate.num >= 1 &&
         static_cast<double>(rate.num) / static_cast<double>(rate.den) <= kMaxFramesPerSecond &&
         Within(settings.width, kMinFrameSide, kMaxFrameSide) &&
         Within(settings.height, kMinFrameSide, kMaxFrameSide) && aspect.den != 0 && aspect.num >= 1 &&
         Within(settings.sampleRate, kMinSampleRate, kMaxSampleRate) && Within(settings.channelCount, 1, kMaxChannels);
}

std::wstring UniqueSequenceName(const Project& project, std::wstring_view name) {
  std::wstring base = CleanProjectItemName(name);
  if (base.empty()) base = L"Sequence";
  const auto taken = [&project](const std::wstring& candidate) {
    for (const Sequence& sequence : project.Sequences()) {
      if (sequence.Read().settings.name == candidate) return true;
    }
    return false;
  };
  if (!taken(base)) return base;
  for (uint64_t n = 2;; ++n) {
    std::wstring candidate = base + L" " + std::to_wstring(n);
    if (!taken(candidate)) return candidate;
  }
}

ProjectCommandPtr CreateSequence(SequenceSettings settings, SequenceKind kind, uint64_t binId) {
  if (!NormalizeSequenceSettings(settings)) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"New Sequence",
      [settings = std::move(settings), kind, binId](Project& project, Refusal& why) {
        if (!InRoot(project, binId)) return Refuse(why, RefusalCode::Refused);
        Sequence* created = nullptr;
        return AddSequenceFrom(project, settings, kind, binId, &created, why);
      },
      false);
}

ProjectCommandPtr CreateSequence(std::wstring name, zk::Rational frameRate, int32_t width, int32_t height,
                                 int32_t sampleRate, SequenceKind kind, uint64_t binId) {
  SequenceSettings settings;
  settings.name = std::move(name);
  settings.frameRate = frameRate;
  settings.width = width;
  settings.height = height;
  settings.pixelAspect = {1, 1};
  settings.sampleRate = sampleRate;
  settings.channelCount = 2;
  settings.blendSpace = BlendSpace::Linear;
  settings.previewDivisor = 0;
  settings.pausedDivisor = 0;
  return CreateSequence(std::move(settings), kind, binId);
}

ProjectCommandPtr CreateSequenceFromMedia(uint64_t mediaId, uint64_t binId, std::shared_ptr<uint64_t> createdId) {
  if (mediaId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"New Sequence",
      [mediaId, binId, createdId = std::move(createdId)](Project& project, Refusal& why) {
        const MediaItem* media = std::as_const(project).FindMedia(mediaId);
        if (media == nullptr) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
        if (media->offline || (media->videoStreams < 1 && !media->stillImage)) {
          return Refuse(why, RefusalCode::TrackRefusesClip, MediaRef(mediaId));
        }
        if (!InRoot(project, binId)) return Refuse(why, RefusalCode::Refused);
        const MediaItem item = *media;
        SequenceSettings settings = project.SequenceSettingsFromMedia(item);
        settings.name = UniqueSequenceName(project, settings.name);
        if (!NormalizeSequenceSettings(settings)) return Refuse(why, RefusalCode::Refused, MediaRef(mediaId));
        Sequence* sequence = nullptr;
        if (AddSequenceFrom(project, settings, SequenceKind::Timeline, binId, &sequence, why) != EditResult::Changed) {
          return EditResult::Failed;
        }
        const uint64_t sequenceId = sequence->Id();
        const std::vector<Track>& video = sequence->TracksOfKind(TrackKind::Vuzer);
        const std::vector<Track>& audio = std::as_const(*sequence).TracksOfKind(TrackKind::Audio);
        const uint64_t videoTrack = video.empty() ? 0 : video.front().Id();
        const uint64_t audioTrack = item.audioStreams >= 1 && !audio.empty() ? audio.front().Id() : 0;
        int64_t sourceOut = item.duration;
        if (item.stillImage) sourceOut = std::max<int64_t>(sourceOut, 1);
        if (sourceOut <= 0) return Refuse(why, RefusalCode::SourceExhausted, MediaRef(mediaId));
        std::vector<ClipPlacement> placements = MakePlacements(item, 0, sourceOut, 0, videoTrack, audioTrack, false,
                                                               false, std::nullopt, -1, ClipKind::Vuzer, false);
        if (placements.empty()) return Refuse(why, RefusalCode::NoDestinationTrack, MediaRef(mediaId));
        Sequence* live = project.FindSequence(sequenceId);
        const EditResult placed = ApplyPlacements(project, *live, placements, EditMode::Overwrite, true, false, &why);
        if (placed == EditResult::Changed && createdId) *createdId = sequenceId;
        return placed;
      },
      false);
}

ProjectCommandPtr RenameSequence(uint64_t sequenceId, std::wstring name) {
  std::wstring cleaned = CleanProjectItemName(name);
  if (cleaned.empty() || sequenceId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Rename Sequence",
      [sequenceId, cleaned = std::move(cleaned)](Project& project, Refusal& why) {
        const Sequence* found = std::as_const(project).FindSequence(sequenceId);
        if (found == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        if (found->Read().settings.name == cleaned) return EditResult::Unchanged;
        project.FindSequence(sequenceId)->Write().settings.name = cleaned;
        return EditResult::Changed;
      },
      false);
}

ProjectCommandPtr DeleteSequence(uint64_t sequenceId, NestedClipPolicy policy) {
  if (sequenceId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Delete Sequence",
      [sequenceId, policy](Project& project, Refusal& why) {
        if (std::as_const(project).FindSequence(sequenceId) == nullptr) {
          return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        }
        if (project.Sequences().size() <= 1) return Refuse(why, RefusalCode::Refused, SequenceRef(sequenceId));
        if (policy == NestedClipPolicy::RefuseIfNested && !project.NestingHosts(sequenceId).empty()) {
          return Refuse(why, RefusalCode::NestingRefused, SequenceRef(sequenceId));
        }
        if (!project.RemoveProjectItems({}, {sequenceId}, {})) {
          return Refuse(why, RefusalCode::LinkedClipLocked, SequenceRef(sequenceId));
        }
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
