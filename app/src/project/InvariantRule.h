#pragma once
// The rules that make a document consistent, so that an invariant check can name the
// rule it found broken. The name is for logs, tests and refusal records; people see the
// sentence of whoever ran the check. The rules of a track come first, then those of a
// sequence, then those of the project as a whole.

#include <cstdint>

namespace mt::project {

enum class InvariantRule : int32_t {
  None = 0,  // every rule holds

  // A track: its clips, in start order.
  TrackClipIndex,          // the id index names every clip at its position
  ClipTimelineRange,       // start >= 0, duration >= 1, the end fits in ticks
  ClipSourceRange,         // sourceIn < sourceOut
  ClipFades,               // fades non-negative, and the two fit in the clip together
  ClipSpeed,               // both parts of the rate positive
  ClipDurationFromSource,  // the duration is what the source range lasts at the rate
  TrackClipsOverlap,       // no clip starts before the previous one ends

  // A sequence: its marks, ids, clips, effects and transitions.
  SequenceMarks,          // in and out set are not negative, in before out
  SequenceIdsUnique,      // tracks, clips, effects and transitions: non-zero, one each
  ClipKindKnown,          // a clip kind in the table
  ClipTrackKind,          // a clip lies on a track of the kind that takes it
  TranscriptClipEffects,  // transcript clips carry no effects
  EffectDomain,           // audio effects on audio clips only, and only there
  TransitionTrackKind,    // transitions of the track's kind, none on transcript tracks
  TransitionDuration,     // at least one tick
  TransitionClips,        // names at least one clip, each on its own track
  TransitionRoom,         // the clips it names are long enough for it

  // The project.
  RootBin,                  // a root bin exists and has no parent
  MediaIds,                 // media ids non-zero and unique
  MediaPosterFrame,         // a poster frame lies inside a picture
  MediaIndex,               // the id index names every item at its position
  IdCounter,                // no id above the project's counter
  BinIds,                   // bin ids non-zero and unique
  GraphicDefinitionIds,     // unique among all project ids
  GraphicDefinitionValid,   // each definition passes its own validation
  GraphicDefinitionUnique,  // one definition per preset, version and source
  SequenceIds,              // sequence ids non-zero and unique
  GraphicClipDefinition,    // a graphic clip's definition exists and fits the clip
  BinParent,                // every other bin's parent exists
  BinMediaList,             // a bin lists existing media, each once
  BinSequenceList,          // a bin lists existing sequences, each once
  BinChildList,             // a bin lists existing child bins that name it as parent
  BinLayout,                // icon order and canvas placements match the listed items
  MediaInOneBin,            // every media item lies in exactly one bin
  SequenceInOneBin,         // every sequence lies in exactly one bin
  BinTree,                  // one parent each, the root nobody's child, no cycle
  ClipSource,               // a clip's media or sequence exists (never its own sequence)
  NestingGraph,             // nested sequences form no cycle and no too-deep chain
  ActiveSequence,           // the active sequence, when set, exists
};

// The rule's name ("clip.source_range"); "unknown" for a value outside the table.
const char* InvariantRuleName(InvariantRule rule) noexcept;

}  // namespace mt::project
