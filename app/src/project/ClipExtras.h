#pragma once
// What only some kinds of clip carry: a title's text, a transcript, a graphic and its
// sound cues, a generator's settings, a caption's source, a solid colour, the state of a
// nested source, the beat display. Most clips carry none of it, and those that do rarely
// change it, so clips hold it in one record shared copy-on-write (see Clip::Extras):
// copying a clip copies a pointer, and a clip of a kind without extras allocates nothing.
//
// The comment of each field names the kinds that use it; every other kind leaves it at
// its default.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Color.h"
#include "project/ClipGenerators.h"
#include "project/TitleText.h"
#include "project/captions/Transcript.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project {

// What a Caption clip draws: the transcript clip it captions and its caption style.
struct ClipCaption {
  uint64_t transcriptClip = 0;
  uint64_t style = 0;  // 0 = the default style

  friend bool operator==(const ClipCaption&, const ClipCaption&) = default;
};

struct ClipExtras {
  TitleText title;                               // Title
  Transcript transcript;                         // Transcript
  GraphicInstance graphic;                       // Graphic
  BackdropInstance backdrop;                     // Backdrop
  ParticleInstance particle;                     // Particle
  ClipCaption caption;                           // Caption
  zk::Color blankColor{0.0f, 0.0f, 0.0f, 1.0f};  // Blank, Visualization: the fill
  // Nested: the source sequence's duration as stored, 0 = none.
  int64_t nestedSourceDuration = 0;
  // Nested: its sound plays from a separate clip on an audio track, not from this clip.
  bool nestedAudioOnTrack = false;
  // Graphic: its sound cues play from separate cue clips on audio tracks.
  bool graphicAudioOnTrack = false;
  // Audio cue clip of a graphic: the graphic's sound cue it plays (UTF-8) and the graphic
  // clip whose cue it is (0 = none).
  std::string graphicCueId;
  uint64_t graphicHostId = 0;
  bool showBeats = false;  // Audio, Visualization: the source's beats are shown

  friend bool operator==(const ClipExtras&, const ClipExtras&) = default;
};

// A ClipExtras shared by the copies of a clip until one of them writes. No record reads
// as the defaults. Like the clip that holds it, one value may be read by many threads
// while none writes to it.
class SharedClipExtras {
 public:
  const ClipExtras& Read() const noexcept { return record_ != nullptr ? *record_ : Defaults(); }
  // The record for writing: made when there is none, copied when another value shares it.
  ClipExtras& Write();
  // Identity of the record (null when none), for telling whether two values share it.
  const void* Identity() const noexcept { return record_.get(); }
  // A share of the record (null when none). While it is held the record never changes:
  // a write through any value copies it first.
  std::shared_ptr<const void> Share() const noexcept { return record_; }

  // By value: no record equals a record at the defaults.
  friend bool operator==(const SharedClipExtras& a, const SharedClipExtras& b) {
    return a.record_ == b.record_ || a.Read() == b.Read();
  }

 private:
  static const ClipExtras& Defaults() noexcept;

  std::shared_ptr<ClipExtras> record_;  // never changed while shared
};

}  // namespace mt::project
