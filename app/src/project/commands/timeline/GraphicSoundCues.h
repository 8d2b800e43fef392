#pragma once
// The sound cue clips of graphic clips: audio clips that name their graphic clip in
// `graphicHostId` and normally share its link group. An edit that changes a graphic
// clip's timing captures where its cues sit first, refuses when a cue lies on a locked
// track, changes the clip, and then lays the cues out again from the capture.
//
// Placing refuses by itself, changing nothing, when a cue clip of the graphic lies on a
// locked track (re-laying removes every cue clip of the graphic), and when the graphic
// would need more than kMaxGraphicSoundCues cue clips; callers turn the answer into
// their refusal (RefuseCuePlacement).
//
// Graphic definitions in this build carry no sound cues, so no cue can be planned: placing then leaves the cue clips where they
// are instead of removing clips it could not lay again. Capturing is complete, so the
// locked-track refusal already holds.
//
// UI thread only, inside an edit function; nothing here draws ids.

#include <cstdint>
#include <string_view>
#include <vector>

#include "project/Project.h"
#include "project/edit/Refusal.h"
#include "project/graphics/assets/GraphicSounds.h"

namespace mt::project::commands {

// Where a graphic clip's cue clips sit before an edit.
struct GraphicCueLayout {
  bool hasCues = false;  // at least one cue clip of the graphic was found
  bool linked = true;    // the first cue shares the graphic's non-zero link group
  bool locked = false;   // some cue clip lies on a locked track
  uint64_t trackId = 0;  // track of the first cue clip found
  int64_t offset = 0;    // ticks the cues sit later than their plan puts them
};

// Scans the audio tracks (in order) for clips hosted by `graphic`.
GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence, const Clip& graphic);

// The most cue clips one graphic may have: a typed text sounds one key per character,
// and a long text must not turn into thousands of audio clips.
inline constexpr int64_t kMaxGraphicSoundCues = 1000;

enum class CuePlacement : int32_t {
  Placed = 0,          // the cues are laid out (or there were none to lay)
  LockedCueTrack = 1,  // a cue clip of the graphic lies on a locked track; nothing changed
  TooManyCues = 2,     // the plan needs more than kMaxGraphicSoundCues clips; nothing changed
};

// True when a locked audio track of the sequence holds a cue clip of graphic clip
// `graphicClipId`: an edit that re-lays that graphic's cues must be refused.
bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId);

// Lays the cue clips of `graphic` out again after an edit, from `layout`.
CuePlacement PlaceGraphicSoundCues(Project& project, Sequence& sequence, Clip& graphic, const GraphicCueLayout& layout);

// The refusal of an edit whose cue placement answered `placement` (Failed, recorded in
// `why` when given), for the graphic `graphicId`; Changed for Placed.
EditResult RefuseCuePlacement(Refusal* why, CuePlacement placement, uint64_t graphicId);

// The event times (ticks in the graphic's own time) of the key sounds of a typed text:
// one per character, the k-th of n at floor(D * k / n) + 1, where D is the typing time
// clamped to 0.05 .. 60 seconds. False, with `out` untouched, when the text has more
// than kMaxGraphicSoundCues characters.
bool TypewriterCueTimes(int64_t characterCount, double typingSeconds, std::vector<int64_t>* out);

// The media item that plays the built-in sound `soundId`: an item already made for that
// sound (by its id, or by the sound's installed path), or a new one added to the root
// bin with the sound's length, rate and channels. 0, with nothing added, when the id
// names no built-in sound, when the sound's file is not installed, or when no id is
// left to draw.
uint64_t EnsureBundledSoundMedia(Project& project, std::string_view soundId);

// Fills `clip` as an audio clip of the built-in sound's media item (EnsureBundledSoundMedia)
// whose accent (the sound's anchor frame) falls on timeline tick `accentTime`; a head
// that would start before 0 is trimmed off. The clip's id, track and link group are
// the caller's. False, with `clip` untouched, when the sound has no media or no length.
bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, int64_t accentTime, Clip& clip);

}  // namespace mt::project::commands
