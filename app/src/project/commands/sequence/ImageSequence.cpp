#include "project/commands/sequence/ImageSequence.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "project/commands/project/ProjectItemCommands.h"
#include "project/commands/sequence/SequenceCommands.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

int64_t OneFrame(zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::detail::MulDivRound(1, zk::SaturatingMul(rate.den, zk::kTicksPerSecond), rate.num);
}

bool IsUsableStill(const MediaItem* media) {
  return media != nullptr && media->videoStreams >= 1 && media->stillImage && !media->offline && media->width >= 1 &&
         media->height >= 1;
}

}  // namespace

uint64_t FindImageSequence(const Project& project, std::span<const uint64_t> mediaIds, zk::Rational frameRate) {
  if (mediaIds.size() < 2 || OneFrame(frameRate) <= 0) return 0;
  for (const Sequence& sequence : project.Sequences()) {
    if (sequence.Read().kind != SequenceKind::ImageSequence || !zk::EqualRatio(sequence.FrameRate(), frameRate)) {
      continue;
    }
    for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer)) {
      const Track::ClipList& clips = track.Clips();
      if (clips.size() != mediaIds.size()) continue;
      const bool same = std::equal(clips.begin(), clips.end(), mediaIds.begin(),
                                   [](const Track::ClipPtr& clip, uint64_t id) { return clip->sourceId == id; });
      if (same) return sequence.Id();
    }
  }
  return 0;
}

ProjectCommandPtr CreateImageSequence(std::vector<uint64_t> mediaIds, zk::Rational frameRate, std::wstring name,
                                      uint64_t binId) {
  SequenceSettings rate;
  rate.name = std::move(name);
  rate.frameRate = frameRate;
  NormalizeSequenceSettings(rate);  // only its cleaned name and reduced rate are used
  const zk::Rational reduced = rate.frameRate;
  if (mediaIds.size() < 2 || rate.name.empty() || reduced.num == 0 || reduced.den == 0) return nullptr;
  const double fps = static_cast<double>(reduced.num) / static_cast<double>(reduced.den);
  if (fps < 1.0 || fps > 240.0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Import Image Sequence",
      [mediaIds = std::move(mediaIds), reduced, name = std::move(rate.name), binId](Project& project, Refusal& why) {
        const Project& reader = project;
        const Bin* bin = binId == 0 ? reader.RootBin() : reader.FindBin(binId);
        if (bin == nullptr) return Refuse(why, RefusalCode::Refused);
        if (FindImageSequence(reader, mediaIds, reduced) != 0) return EditResult::Unchanged;
        std::vector<MediaItem> stills;
        for (uint64_t id : mediaIds) {
          const MediaItem* media = reader.FindMedia(id);
          if (!IsUsableStill(media)) return Refuse(why, RefusalCode::TrackRefusesClip, MediaRef(id));
          if (!stills.empty() && MediaDisplaySize(*media) != MediaDisplaySize(stills.front())) {
            return Refuse(&why, RefusalCode::Refused, MediaRef(id),
                          L"Every still of an image sequence must have the same size. Remove the stills of another "
                          L"size and try again.");
          }
          stills.push_back(*media);
        }
        const MediaPictureSize size = MediaDisplaySize(stills.front());
        const int32_t sampleRate = stills.front().sampleRate >= 1 ? stills.front().sampleRate : 48000;
        Sequence* created = project.CreateSequence(name, reduced, size.width, size.height, sampleRate,
                                                   SequenceKind::ImageSequence, bin->id);
        if (created == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
        const uint64_t sequenceId = created->Id();
        const int64_t frame = OneFrame(reduced);
        std::vector<Clip> clips;
        for (size_t i = 0; i < stills.size(); ++i) {
          Clip clip;
          clip.id = project.AllocateId();
          clip.kind = ClipKind::Vuzer;
          clip.sourceId = stills[i].id;
          clip.sourceOut = frame;
          clip.timelineStart = static_cast<int64_t>(i) * frame;
          clip.timelineDuration = frame;
          clip.name = stills[i].name;
          clip.motion.positionX.constant = size.width / 2.0;
          clip.motion.positionY.constant = size.height / 2.0;
          clip.motion.anchorX.constant = stills[i].width / 2.0;
          clip.motion.anchorY.constant = stills[i].height / 2.0;
          clips.push_back(std::move(clip));
        }
        Track& first = project.FindSequence(sequenceId)->TracksOfKind(TrackKind::Vuzer).front();
        if (!first.InsertBatch(std::move(clips))) return Refuse(why, RefusalCode::ClipsWouldOverlap);
        return EditResult::Changed;
      },
      false);
}

}  // namespace mt::project::commands
