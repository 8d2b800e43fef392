#pragma once
// One lane of a sequence: an ordered, non-overlapping run of clips of one kind, the
// transitions at the cuts between them and the lane settings.
//
// A Track is a cheap value: copying it copies one shared pointer. Four parts can be
// shared between track values (the record, the clip array, the clip index and the
// transition array) and each clip is shared by pointer too. Every change first makes
// unique exactly what it touches (copy-on-write), so undo snapshots and worker threads
// can keep old versions for free. Const members never copy. The mutable FindClip and
// ClipAt detach the clip array and that clip even when the caller only reads: use the
// const forms to read.
//
// Only one thread changes a given track value; other threads read their own copies.
// Indices are positions in the clip array; "none" is -1 for indices and null for
// pointers. Times are int64 timeline ticks; frame rates are the sequence's.
// Refusals are a false (or 0) result with the track unchanged.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/SharedValue.h"
#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/InvariantRule.h"
#include "project/effects/Transition.h"

namespace mt::project {

enum class TrackKind : int32_t { Vuzer = 0, Audio = 1, Transcript = 2 };

// File key of a track kind: "video", "audio", "transcript"; "video" for unknown values.
const char* TrackKindKey(TrackKind kind) noexcept;

class Track {
 public:
  using ClipPtr = std::shared_ptr<Clip>;
  using ClipList = std::vector<ClipPtr>;
  using ClipIndex = std::unordered_map<uint64_t, size_t>;  // clip id -> position
  using TransitionList = std::vector<Transition>;

  struct Data {
    uint64_t id = 0;
    TrackKind kind = TrackKind::Vuzer;
    std::wstring name;
    bool enabled = true;
    bool locked = false;
    bool syncLocked = true;
    bool muted = false;
    bool soloed = false;
    bool targeted = true;
    bool showSceneColors = false;  // video tracks only
    float height = 0.0f;           // lane height
    // Sorted by timelineStart, not overlapping.
    zk::SharedValue<ClipList> clips = std::make_shared<ClipList>();
    // Maps each clip's id to its position; maximum load factor 1.0.
    zk::SharedValue<ClipIndex> clipIndex = MakeEmptyIndex();
    // Sorted by Transition::Start().
    zk::SharedValue<TransitionList> transitions = std::make_shared<TransitionList>();

    static std::shared_ptr<ClipIndex> MakeEmptyIndex();

    // Field by field; the shared parts by value, clip by clip (see zk::SharedValue).
    friend bool operator==(const Data&, const Data&) = default;
  };

  // A cut found by CutAt: the edge time and the clips ending and starting there.
  struct CutPoint {
    int64_t time = 0;
    uint64_t outgoingClipId = 0;
    uint64_t incomingClipId = 0;
  };

  Track();
  Track(uint64_t id, TrackKind kind, std::wstring name);

  // ---- The record. Read() never copies. Write() detaches the record (not its
  // containers): use it for the lane settings; change clips and transitions only
  // through the members below.
  const Data& Read() const noexcept { return *data_; }
  Data& Write();
  uint64_t Id() const noexcept { return data_->id; }
  TrackKind Kind() const noexcept { return data_->kind; }
  const ClipList& Clips() const noexcept { return *data_->clips; }
  size_t ClipCount() const noexcept { return data_->clips->size(); }
  const TransitionList& Transitions() const noexcept { return *data_->transitions; }
  // Identity of the shared record, for telling whether two values still share it.
  const void* DataIdentity() const noexcept { return data_.get(); }
  // Equal tracks hold equal records (shared or not).
  friend bool operator==(const Track&, const Track&) = default;

  // ---- Copy-on-write.
  void EnsureUnique();
  void EnsureUniqueClips();
  void EnsureUniqueClipIndex();
  void EnsureUniqueTransitions();
  // Detaches the array and the clip at position i; null when i is out of range.
  Clip* MutableClipAt(size_t i);

  // ---- Lookups.
  // Index of the first clip whose timelineStart >= t (binary search).
  size_t LowerBound(int64_t t) const noexcept;
  // One hash lookup, then a check that the clip at that position has the id; a stale
  // entry falls back to a scan. Both forms check, so the mutable form can never hand out
  // (and let the caller write) a clip the id does not name, nor read past the end.
  const Clip* FindClip(uint64_t clipId) const;
  Clip* FindClip(uint64_t clipId);
  // The indexed position of the id (checked against the clip there), or -1.
  int32_t IndexOf(uint64_t clipId) const;
  // Index of the clip covering t (start <= t < end), or -1.
  int32_t IndexAt(int64_t t) const noexcept;
  const Clip* ClipAt(int64_t t) const noexcept;
  Clip* ClipAt(int64_t t);
  // [first, last): from the first clip ending after a to the first clip from there
  // starting at or after b. (0, 0) when a >= b or the track is empty.
  std::pair<size_t, size_t> ClipRange(int64_t a, int64_t b) const noexcept;
  // The nearest clip edge after t (forward) or before t (backward), if any.
  std::optional<int64_t> AdjacentEdge(int64_t t, bool forward) const noexcept;
  // No clip other than `ignoreId` overlaps [start, start + length); false for length <= 0.
  bool IsRangeFree(int64_t start, int64_t length, uint64_t ignoreId) const noexcept;
  // The empty stretch containing t >= 0 that has a clip after it: (gap start, gap end).
  std::optional<std::pair<int64_t, int64_t>> BoundedGapAt(int64_t t) const noexcept;
  // The clip edge nearest t within `tolerance` (the earlier on a tie).
  std::optional<CutPoint> CutAt(int64_t t, int64_t tolerance) const noexcept;
  // Ids, in track order, of the clips ending after t (forward) or starting at or before
  // t (backward).
  std::vector<uint64_t> ClipsFrom(int64_t t, bool forward) const;
  // Appends every clip's start and end, in order.
  void CollectEdges(std::vector<int64_t>& edges) const;
  // Whether the clips keep the track's rules (index, ranges, fades, rate, durations in
  // step with their sources at `frameRate`, no overlap); BrokenInvariant names the first
  // rule found broken, None when all hold.
  bool CheckInvariants(zk::Rational frameRate) const;
  InvariantRule BrokenInvariant(zk::Rational frameRate) const;

  // ---- Clip edits. The remainder ids are fresh ids drawn by the caller; the track
  // never draws ids. Edits leave transitions to ReanchorTransitions unless noted.
  bool Insert(Clip clip);
  bool InsertBatch(std::vector<Clip> clips);
  void Overwrite(const Clip& clip, uint64_t remainderId, zk::Rational frameRate);
  void InsertAndRipple(const Clip& clip, uint64_t remainderId, zk::Rational frameRate);
  // Opens a gap of `length` at t, splitting a clip that covers t; clips and transition
  // cuts at or after t move right.
  void InsertGap(int64_t t, int64_t length, uint64_t remainderId, zk::Rational frameRate);
  // Splits the clip covering t; the right piece gets newId. Returns newId, or 0 when no
  // clip covers t or t is a clip's start.
  uint64_t SplitAt(int64_t t, uint64_t newId, zk::Rational frameRate);
  // Moves every clip other than keepId starting at or after t (> t when not inclusive)
  // by delta. Callers keep the result sorted and free of overlaps.
  void ShiftClips(int64_t t, int64_t delta, uint64_t keepId, bool inclusive);
  bool Remove(uint64_t clipId);
  // Removes the clip and closes its gap (clips and transition cuts after it move left).
  bool RemoveAndRipple(uint64_t clipId);
  // Removes the media, audio and nested clips whose source is mediaId; re-anchors the
  // transitions. Returns the count.
  size_t RemoveSourceClips(uint64_t mediaId);
  bool MoveTo(uint64_t clipId, int64_t newStart);
  // Trims leave at least one frame (one tick for audio clips).
  bool TrimHead(uint64_t clipId, int64_t newStart, zk::Rational frameRate);
  bool TrimTail(uint64_t clipId, int64_t newEnd, zk::Rational frameRate);
  void SortClips();
  void RebuildClipIndex();
  // For the project reader only: appends without order or overlap checks.
  void AppendClipForProjectIO(Clip clip);

  // ---- Transitions.
  // The first transition with that id, or null; the mutable form detaches the array.
  const Transition* FindTransition(uint64_t transitionId) const noexcept;
  Transition* FindTransition(uint64_t transitionId);
  // [first, last) of the transitions overlapping [a, b); (0, 0) when a >= b or none.
  std::pair<size_t, size_t> TransitionRange(int64_t a, int64_t b) const noexcept;
  const Transition* TransitionAt(int64_t t) const noexcept;
  // Whether a transition of that type, duration and alignment fits at the cut: the
  // type suits the track, a clip exists on at least one side and each existing clip is
  // long enough, and no transition already has that cut.
  bool CanAddTransition(int64_t cut, TransitionType type, int64_t duration, TransitionAlignment alignment) const;
  bool AddTransition(int64_t cut, TransitionType type, int64_t duration, TransitionAlignment alignment,
                     uint64_t transitionId);
  bool AddSmartTransition(int64_t cut, std::string_view presetKey, int64_t duration, TransitionAlignment alignment,
                          uint64_t transitionId);
  bool RemoveTransition(uint64_t transitionId);
  // Puts every transition back on its clips after clip edits: moves cuts to where the
  // clips meet, limits durations to what the clips cover, and removes transitions whose
  // clips are gone or no longer meet.
  void ReanchorTransitions();

 private:
  zk::SharedValue<Data> data_;
};

// Frame length in ticks at a frame rate (MulDivRound(1, den * ticks per second, num)),
// 0 when a part of the rate is 0.
int64_t FrameLengthTicks(zk::Rational frameRate) noexcept;

// Whether a track of `trackKind` takes clips of `clipKind`: audio clips go on audio
// tracks, transcript clips on transcript tracks, every other kind up to 11 on video
// tracks. A clip kind above 11 (or below 0) is taken by no track.
bool TrackAcceptsClip(TrackKind trackKind, ClipKind clipKind) noexcept;

}  // namespace mt::project
