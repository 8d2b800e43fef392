#pragma once
// Live choices kept through undo and redo.
//
// Undo and redo put a stored snapshot back. Some state in it is not the edit's to decide:
// which tracks are targeted, the active track of each kind, and the operational state of
// media items that background work keeps current (availability, optimized media,
// analyses, file identity, probed geometry). Each rule is a three-way merge of one field F:
//
//   restored  the value just put back (the target snapshot)
//   other     the value on the other side of the same edit (after it for an undo,
//             before it for a redo)
//   live      the value just before this undo or redo
//
// When restored.F == other.F (the edit did not change F) and live.F differs, restored.F
// becomes live.F; a field the edit changed stays as restored. Items are matched by id
// (same position first, then a scan); an item missing from a version is skipped. Only
// what changes is detached. Called by the undo machinery on the UI thread.

#include <cstdint>

#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::project {

// Track targeting and active tracks of every sequence; sequences are detached only when
// something changes.
void KeepLiveTrackChoices(Project& restored, const Project& other, const Project& live);
// The same for one sequence. Active ids are not renormalized afterwards; a live active id
// is taken only when it is 0 or names a track of that kind in `restored`.
void KeepLiveTrackChoices(Sequence& restored, const Sequence& other, const Sequence& live);
// True exactly when the one-sequence merge would change something; changes nothing.
bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& other, const Sequence& live);

// Operational fields of every media item whose file the edit did not change (equal path,
// identity, size and stamps on both sides of the edit).
void KeepLiveOperationalMedia(Project& restored, const Project& other, const Project& live);
bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& other, const MediaItem& live);
void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live);

// Equality of one operational field: pixel aspects compare as ratios, tracked targets and
// stabilization results by their own operators (samples by storage identity).
template <typename T>
bool OperationalFieldEqual(const T& a, const T& b) {
  return a == b;
}
inline bool OperationalFieldEqual(const zk::Rational& a, const zk::Rational& b) {
  return zk::EqualRatio(a, b);
}

// Calls `visit(&MediaItem::field)` for each operational field, in the order examined.
template <typename Visitor>
void ForEachOperationalMediaField(Visitor&& visit) {
  visit(&MediaItem::offline);
  visit(&MediaItem::offlineReason);
  visit(&MediaItem::optimizedPath);
  visit(&MediaItem::optimizedState);
  visit(&MediaItem::optimizedWidth);
  visit(&MediaItem::optimizedHeight);
  visit(&MediaItem::optimizedCodec);
  visit(&MediaItem::optimizedError);
  visit(&MediaItem::beats);
  visit(&MediaItem::sceneColors);
  visit(&MediaItem::trackedTargets);
  visit(&MediaItem::stabilizationState);
  visit(&MediaItem::stabilization);
  visit(&MediaItem::stabilizationMessage);
  visit(&MediaItem::identityHigh);
  visit(&MediaItem::identityLow);
  visit(&MediaItem::fileSize);
  visit(&MediaItem::sourceWriteStamp);
  visit(&MediaItem::sourceChangeStamp);
  visit(&MediaItem::duration);
  visit(&MediaItem::sampleRate);
  visit(&MediaItem::channelCount);
  visit(&MediaItem::width);
  visit(&MediaItem::height);
  visit(&MediaItem::pixelAspect);
  visit(&MediaItem::fieldOrder);
  visit(&MediaItem::alphaMode);
  visit(&MediaItem::rotationDegrees);
  visit(&MediaItem::geometryKnown);
}

}  // namespace mt::project
