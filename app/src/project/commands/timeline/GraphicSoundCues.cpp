#include "project/commands/timeline/GraphicSoundCues.h"

namespace mt::project::commands {

GraphicCueLayout CaptureGraphicCueLayout(const Project& /*project*/, const Sequence& sequence, const Clip& graphic) {
  GraphicCueLayout layout;
  for (const Track& track : sequence.Read().audioTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId != graphic.id) continue;
      if (!layout.hasCues) {
        layout.hasCues = true;
        layout.linked = graphic.linkGroupId != 0 && graphic.linkGroupId == clip->linkGroupId;
        layout.trackId = track.Id();
      }
      if (track.Read().locked) layout.locked = true;
    }
  }
  // The offset compares the captured cue times with the plan; with no plan it stays 0.
  return layout;
}

void PlaceGraphicSoundCues(Project& /*project*/, Sequence& /*sequence*/, Clip& /*graphic*/,
                           const GraphicCueLayout& /*layout*/) {
  // No cue can be planned yet (see the header): the existing cue clips stay.
}

uint64_t EnsureBundledSoundMedia(Project& /*project*/, std::string_view /*soundId*/) {
  return 0;
}

}  // namespace mt::project::commands
