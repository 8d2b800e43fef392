#pragma once
// The sound cue clips of graphic clips and the other places a built-in sound plays.
//
// A graphic definition names built-in sounds (GraphicSounds.h) at moments of its own
// time; on the timeline each plays from an ordinary audio clip, a cue clip, that names
// its graphic clip in `graphicHostId` and its cue key in `graphicCueId` and normally
// shares the graphic clip's link group. An edit that changes a graphic clip's timing or
// sound captures where its cues sit first (CaptureGraphicCueLayout), refuses when a cue
// lies on a locked track, changes the clip, and then lays the cues out again from the
// capture (PlaceGraphicSoundCues): every cue clip is replaced by a new one, and what the
// user did to the old ones survives only as a common shift (`offset`), the track and the
// linked or unlinked state.
//
//   graphic  V1  [======== title ========)
//   plan          ^ whoosh      ^ pop          accents at the planned times (+ offset)
//   cues     A1  [whoo|sh)   [pop...)          an overlap is cut at the next start with
//                                              a short fade-out; nothing outlives the graphic
//
// Placing refuses by itself, changing nothing, when a cue clip of the graphic lies on a
// locked track (re-laying removes every cue clip of the graphic), and when the graphic
// would need more than kMaxGraphicSoundCues cue clips; callers turn the answer into
// their refusal (RefuseCuePlacement).
//
// A sound plays through the media item whose `path` is the sound's installed file and
// whose `bundledSoundId` names it. Adding that item changes the project beyond one
// sequence, which only a project edit may do: sequence edits place with
// SoundMediaAccess::ExistingOnly (a sound without an item in the project then lays no
// cue), project edits with AddMissing. A sound whose file is not installed lays nothing.
//
// Times are ticks. UI thread only, inside an edit function.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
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

// One cue the plan lays: the sound's accent falls on `time` (timeline ticks).
struct PlannedCue {
  const GraphicSoundAsset* asset = nullptr;  // a row of BundledGraphicSounds()
  std::string key;                           // the cue key, written to graphicCueId
  double gainDb = 0.0;
  int64_t time = 0;
};

// How placing may reach the media items of built-in sounds (see above).
enum class SoundMediaAccess : int32_t {
  ExistingOnly = 0,  // use the item already in the project; add and change none
  AddMissing = 1,    // find or add the item (EnsureBundledSoundMedia)
};

// The most cue clips one graphic may have: a typed text sounds one key per character,
// and a long text must not turn into thousands of audio clips.
inline constexpr int64_t kMaxGraphicSoundCues = 1000;

// The longest fade-out given to a cue clip cut short: 5 ms.
inline constexpr int64_t kCueCutFadeOut = 1270080000;

enum class CuePlacement : int32_t {
  Placed = 0,          // the cues are laid out (or there were none to lay)
  LockedCueTrack = 1,  // a cue clip of the graphic lies on a locked track; nothing changed
  TooManyCues = 2,     // the plan needs more than kMaxGraphicSoundCues clips; nothing changed
};

// The sound's length and the offset of its accent from its start, in ticks (rounded half
// away from zero); 0 for a sample rate below 1.
int64_t BundledSoundLength(const GraphicSoundAsset& sound) noexcept;
int64_t BundledSoundAccentOffset(const GraphicSoundAsset& sound) noexcept;

// The media item that plays `sound`: the item at the sound's installed file (which must
// have an audio stream; it is marked as playing the sound), or a new item for that file
// in the root bin. 0 when the file is not installed, the item there has no audio, or no
// id is left.
uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound);
// The same lookup without changing the project: 0 where EnsureBundledSoundMedia would add
// an item.
uint64_t FindBundledSoundMedia(const Project& project, const GraphicSoundAsset& sound);

// Makes `clip` an audio clip playing `sound` whose accent falls on `time`; a head that
// would start before 0 is left out. The clip's other fields stay as the caller prepared
// them. False, with `clip` unchanged, for a null clip, an unusable sample rate or length,
// a sound without a media item, or nothing left after the head is cut.
bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, int64_t time, Clip* clip,
                          SoundMediaAccess access = SoundMediaAccess::AddMissing);

// Scans the audio tracks (in order) for clips hosted by `graphic`; with cues found, the
// offset compares the first planned cue that has a cue clip with that clip's accent.
GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence, const Clip& graphic);

// The cues of `graphic` in its current state, in plan order. A "writer-card" graphic
// sounds its first cue once per typed character of each "line" node. False, with `out`
// untouched, when the plan would hold more than kMaxGraphicSoundCues cues.
bool PlanGraphicSoundCues(const Project& project, const Sequence& sequence, const Clip& graphic,
                          std::vector<PlannedCue>* out);

// True when a locked audio track of the sequence holds a cue clip of graphic clip
// `graphicClipId`: an edit that re-lays that graphic's cues must be refused.
bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId);

// Lays the cue clips of `graphic` out again after an edit, from `layout`: removes every
// cue clip of the graphic, fills one clip per planned cue (shifted by the offset, kept
// within the graphic's span, overlaps cut), links them to the graphic unless the layout
// found them unlinked, and inserts them on the layout's track, else the first unlocked
// audio track free over their span, else a new audio track. Sets the graphic's
// `graphicAudioOnTrack`. `graphic` must be a clip of `sequence`.
CuePlacement PlaceGraphicSoundCues(Project& project, Sequence& sequence, Clip& graphic, const GraphicCueLayout& layout,
                                   SoundMediaAccess access = SoundMediaAccess::ExistingOnly);
// Captures the layout of `graphic` as it is now, then places with it.
CuePlacement PlaceGraphicSoundCues(Project& project, Sequence& sequence, Clip& graphic,
                                   SoundMediaAccess access = SoundMediaAccess::ExistingOnly);

// The refusal of an edit whose cue placement answered `placement` (Failed, recorded in
// `why` when given), for the graphic `graphicId`; Changed for Placed.
EditResult RefuseCuePlacement(Refusal* why, CuePlacement placement, uint64_t graphicId);

// The event times (ticks in the graphic's own time) of the key sounds of a typed text:
// one per character, the k-th of n at floor(D * k / n) + 1, where D is the typing time
// clamped to 0.05 .. 60 seconds. False, with `out` untouched, when the text has more
// than kMaxGraphicSoundCues characters.
bool TypewriterCueTimes(int64_t characterCount, double typingSeconds, std::vector<int64_t>* out);

// "Add Sound Effect": the built-in sound `soundId` as an audio clip whose accent falls on
// `time`, on the first unlocked audio track free over its span, else on a new audio
// track; linked to nothing. A project edit (the sound's media item may be added).
// Refused for an unknown sequence or sound, a negative time and a sound that cannot be
// filled (not installed). The new clip's id is written to `newClipId` when given.
ProjectCommandPtr AddSoundEffect(uint64_t sequenceId, std::string soundId, int64_t time,
                                 std::shared_ptr<uint64_t> newClipId = nullptr);

}  // namespace mt::project::commands
