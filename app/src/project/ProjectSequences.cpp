// Creating sequences: from explicit settings, and from the format of a media item.

#include "project/Project.h"

namespace mt::project {

Sequence* Project::CreateSequence(std::wstring name, zk::Rational frameRate, int32_t width, int32_t height,
                                  int32_t sampleRate, SequenceKind kind, uint64_t binId) {
  const uint64_t id = AllocateId();
  const uint64_t videoId = AllocateId();
  const uint64_t audioId = AllocateId();
  if (id == 0 || videoId == 0 || audioId == 0) return nullptr;
  Sequence sequence;
  {
    Sequence::Data& data = sequence.Write();
    data.id = id;
    data.settings.name = std::move(name);
    data.kind = kind;
    data.settings.frameRate = (frameRate.num == 0 || frameRate.den == 0) ? zk::Rational{25, 1} : frameRate;
    data.settings.width = width < 1 ? 1 : width;
    data.settings.height = height < 1 ? 1 : height;
    data.settings.sampleRate = sampleRate <= 0 ? 48000 : (sampleRate <= 8000 ? 8000 : sampleRate);
  }
  sequence.AddVideoTrack(videoId, L"V1");
  sequence.AddAudioTrack(audioId, L"A1");
  // The first track of each kind is the one edits go to.
  for (TrackKind trackKind : {TrackKind::Vuzer, TrackKind::Audio}) {
    auto& tracks = sequence.TracksOfKind(trackKind);
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].Read().targeted != (i == 0)) tracks[i].Write().targeted = (i == 0);
    }
  }
  {
    Sequence::Data& data = sequence.Write();
    data.activeVideoTrack = videoId;
    data.activeAudioTrack = audioId;
  }
  return AddSequence(std::move(sequence), binId);
}

SequenceSettings Project::SequenceSettingsFromMedia(const MediaItem& item) const {
  SequenceSettings settings;
  settings.name = item.name;
  const auto usable = [](const zk::Rational& r) { return r.num != 0 && r.den != 0; };
  const zk::Rational rate = usable(item.interpretation.frameRate) ? item.interpretation.frameRate : item.frameRate;
  if (usable(rate)) settings.frameRate = rate;
  settings.width = item.width > 0 ? item.width : 1920;
  settings.height = item.height > 0 ? item.height : 1080;
  const zk::Rational aspect =
      usable(item.interpretation.pixelAspect) ? item.interpretation.pixelAspect : item.pixelAspect;
  settings.pixelAspect = usable(aspect) ? aspect : zk::Rational{1, 1};
  settings.sampleRate = item.sampleRate > 0 ? item.sampleRate : 48000;
  switch (item.interpretation.audioChannels) {
    case MediaAudioChannels::Source:
      settings.channelCount = item.channelCount > 0 ? std::min(item.channelCount, 8) : 2;
      break;
    case MediaAudioChannels::Mono:
    case MediaAudioChannels::Left:
    case MediaAudioChannels::Right:
      settings.channelCount = 1;
      break;
    default:
      settings.channelCount = 2;
      break;
  }
  return settings;
}

Sequence* Project::CreateSequenceFrom(const MediaItem& item, std::wstring name) {
  SequenceSettings settings = SequenceSettingsFromMedia(item);
  settings.name = name;
  Sequence* sequence = CreateSequence(std::move(name), settings.frameRate, settings.width, settings.height,
                                      settings.sampleRate, SequenceKind::Timeline, 0);
  if (sequence) sequence->ApplySettings(settings);
  return sequence;
}

}  // namespace mt::project
