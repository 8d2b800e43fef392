#pragma once
// Clips that belong together, for edits that act on a selection: a clip's link partners
// (picture and sound of one source, a graphic and its sound cues) and the members of its
// group move, are cut and are left alone as one. Also the beat grid the beat edits snap
// to. Pure reads of a sequence; any thread that owns the sequence it reads.

#include <cstdint>
#include <span>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::project::commands {

// The given clips that exist plus every clip reachable from them through link groups and
// groups, each once, ascending by id. Ids the sequence does not hold are dropped.
std::vector<uint64_t> ExpandBondedClips(const Sequence& sequence, std::span<const uint64_t> clipIds);

// Clips that move or are cut together: the listed clips joined by link group and group.
struct BeatUnit {
  std::vector<uint64_t> clipIds;  // in the order the clips were listed
  int64_t start = 0;              // ticks: the earliest start of its clips
  int32_t trackOrder = 0;         // the smallest position of its clips' tracks in AllTracks
  bool locked = false;            // some clip of the unit lies on a locked track

  friend bool operator==(const BeatUnit&, const BeatUnit&) = default;
};

// The units of the listed clips (clips without a track are left out), sorted by start,
// then track order, then first clip id.
std::vector<BeatUnit> BuildBeatUnits(const Sequence& sequence, std::span<const uint64_t> clipIds);

// The beats shown by the sequence's audio clips, on the timeline.
struct BeatSource {
  std::vector<int64_t> beats;    // ticks, ascending, unique, each on a frame start
  bool analysisMissing = false;  // a shown-beat clip's media has no analysis for its stream
  bool noPulse = false;          // a shown-beat clip's media was analysed and holds no beats

  friend bool operator==(const BeatSource&, const BeatSource&) = default;
};

// The beats of every audio clip showing beats, except the excluded clips (which still
// set the flags). Times are snapped to the start of their frame at the sequence's rate.
BeatSource CollectBeatSource(const Sequence& sequence, const Project& project,
                             std::span<const uint64_t> excludedClipIds);

}  // namespace mt::project::commands
