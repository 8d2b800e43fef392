#pragma once
// One timeline of a project: its output format, its video, transcript and audio tracks,
// marks and work area, markers, transcript groups, caption settings and the user's
// per-sequence state.
//
// A Sequence is a cheap value holding one shared pointer to its record. Copying the
// record shares the tracks (each has its own shared data), the markers list and the
// transcript groups list, so there are copy-on-write levels below it: the record, the
// markers, the groups, each track and each clip. Every mutating member detaches exactly
// what it changes; const members never copy. Undo snapshots, worker threads and the
// file writer keep their own values and never see later changes.
//
// All tracks, in all-tracks order, always means video tracks (V1 first), then
// transcript tracks, then audio tracks (A1 first); every lookup by id searches in that
// order. Lookups return null, -1 or an empty list for ids that do not exist. Only the UI
// thread changes the live sequence.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/SharedValue.h"
#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/InvariantRule.h"
#include "project/Marker.h"
#include "project/Track.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

enum class SequenceKind : int32_t { Timeline = 0, ImageSequence = 1, TranscriptCut = 2 };
// Colour space for blending layers.
enum class BlendSpace : int32_t { Linear = 0, Gamma = 1 };  // tokens and labels: BlendTokens.h

struct SequenceCaptions {
  bool enabled = false;
  uint64_t sourceTrack = 0;  // transcript track feeding the captions, 0 = none
  uint64_t style = 0;        // caption style id, 0 = the default style

  friend bool operator==(const SequenceCaptions&, const SequenceCaptions&) = default;
};

// A named stretch of the transcript view.
struct TranscriptGroup {
  uint64_t id = 0;
  std::wstring name;
  int32_t color = 0;  // palette index, 0 = none
  bool collapsed = false;
  int64_t start = 0;  // ticks
  int64_t end = 0;

  friend bool operator==(const TranscriptGroup&, const TranscriptGroup&) = default;
};

// The format of a sequence, as it is stored and as creation, the settings dialog and
// automation use it.
struct SequenceSettings {
  std::wstring name;
  zk::Rational frameRate{25, 1};
  int32_t width = 1920;
  int32_t height = 1080;
  zk::Rational pixelAspect{1, 1};
  int32_t sampleRate = 48000;
  int32_t channelCount = 2;
  BlendSpace blendSpace = BlendSpace::Linear;
  int32_t previewDivisor = 0;  // while playing; 0 = not set
  int32_t pausedDivisor = 0;   // while paused; 0 = not set

  // Frame rates and pixel aspects compare as ratios (a*d == b*c); the rest exactly.
  friend bool operator==(const SequenceSettings& a, const SequenceSettings& b);
};

inline constexpr int64_t kUnsetMark = std::numeric_limits<int64_t>::min();

// The part of a sequence an edit can change and undo puts back, whole: its tracks, the
// active track of each kind, the transcript and caption settings, markers, transcript
// groups, marks and work area. The sequence's id, format, kind, playhead and selection
// are not part of it. A copy shares the track data, the marker list and the group list
// with the sequence it was taken from, so keeping one per undo step costs a few hundred
// bytes. Equal contents hold equal values, wherever they are stored.
struct SequenceContent {
  using MarkerList = std::vector<Marker>;
  using TranscriptGroupList = std::vector<TranscriptGroup>;

  std::vector<Track> videoTracks;
  std::vector<Track> transcriptTracks;
  std::vector<Track> audioTracks;
  uint64_t activeVideoTrack = 0;  // destination track of each kind; 0 = none
  uint64_t activeTranscriptTrack = 0;
  uint64_t activeAudioTrack = 0;
  std::wstring transcriptLocale;
  SequenceCaptions captions;
  std::optional<TranscriptRules> readingRules;                           // absent: the defaults apply
  zk::SharedValue<MarkerList> markers = std::make_shared<MarkerList>();  // never null
  zk::SharedValue<TranscriptGroupList> transcriptGroups = std::make_shared<TranscriptGroupList>();  // never null
  int64_t inPoint = kUnsetMark;
  int64_t outPoint = kUnsetMark;
  int64_t workAreaIn = 0;  // active only while workAreaIn < workAreaOut
  int64_t workAreaOut = 0;

  friend bool operator==(const SequenceContent&, const SequenceContent&) = default;
};

class Sequence {
 public:
  using MarkerList = SequenceContent::MarkerList;
  using TranscriptGroupList = SequenceContent::TranscriptGroupList;

  // The record: the content undo restores, and around it the sequence's identity, format
  // and the user's state.
  struct Data : SequenceContent {
    uint64_t id = 0;
    SequenceSettings settings;
    SequenceKind kind = SequenceKind::Timeline;
    int64_t playhead = 0;
    std::vector<uint64_t> selection;  // clip ids

    friend bool operator==(const Data&, const Data&) = default;
  };

  Sequence();

  // ---- The record. Read() never copies. Write() detaches the record (not the markers
  // or groups, which have their own members below).
  const Data& Read() const noexcept { return *data_; }
  Data& Write();
  uint64_t Id() const noexcept { return data_->id; }
  zk::Rational FrameRate() const noexcept { return data_->settings.frameRate; }
  // What undo restores; see SequenceContent.
  const SequenceContent& Content() const noexcept { return *data_; }
  const MarkerList& Markers() const noexcept { return *data_->markers; }
  const TranscriptGroupList& TranscriptGroups() const noexcept { return *data_->transcriptGroups; }
  // Identity of the shared record, for telling whether two values still share it.
  const void* DataIdentity() const noexcept { return data_.get(); }
  // Equal sequences hold equal records (shared or not).
  friend bool operator==(const Sequence&, const Sequence&) = default;

  // ---- Copy-on-write.
  void EnsureUnique();
  void EnsureUniqueMarkers();
  void EnsureUniqueTranscriptGroups();
  // The lists, detached for writing.
  MarkerList& MutableMarkers();
  TranscriptGroupList& MutableTranscriptGroups();

  // ---- Format and user state.
  SequenceSettings Settings() const;
  // Copies the format fields; leaves kind, tracks and everything else alone.
  void ApplySettings(const SequenceSettings& settings);
  // Stores the start of the frame containing `ticks`, never below 0 (0 without a rate).
  void SetPlayhead(int64_t ticks);
  // Writes nothing (and copies nothing) when the list is unchanged.
  void SetSelection(std::span<const uint64_t> clipIds);
  void SetTranscriptLocale(std::wstring locale);

  // ---- Tracks. Pointers stay valid until the next change of a track vector.
  std::vector<const Track*> AllTracks() const;
  std::vector<Track*> AllTracks();  // detaches the record
  // The vector of a kind: Audio -> audio tracks, Transcript -> transcript tracks, any
  // other value -> video tracks.
  const std::vector<Track>& TracksOfKind(TrackKind kind) const noexcept;
  std::vector<Track>& TracksOfKind(TrackKind kind);  // detaches the record
  // Position of the track (matched by id) within its kind, or -1.
  int32_t IndexInKind(const Track& track) const noexcept;
  int32_t IndexInKind(uint64_t trackId) const noexcept;
  // The video tracks in compositing order, bottom layer (V1) first.
  std::vector<const Track*> CompositeOrder() const;
  const Track* FindTrack(uint64_t trackId) const noexcept;
  Track* FindTrack(uint64_t trackId);  // detaches the record
  const Track* FindTrackOfClip(uint64_t clipId) const;
  Track* FindTrackOfClip(uint64_t clipId);  // detaches the record
  // The const form never copies; the pointer lives until this value changes or dies.
  // The mutable form detaches the record, the track and the clip, so writes through the
  // pointer change only this value. Readers must use the const form.
  const Clip* FindClip(uint64_t clipId) const;
  Clip* FindClip(uint64_t clipId);
  // The clip itself first, then every clip sharing its non-zero link group or group, in
  // all-tracks and track order; empty when the id names no clip.
  std::vector<uint64_t> LinkedClips(uint64_t clipId) const;
  // Append a track of kind video, audio or transcript with that id and name; they neither
  // draw the id nor normalize the active tracks.
  Track* AddVideoTrack(uint64_t id, std::wstring name);
  Track* AddAudioTrack(uint64_t id, std::wstring name);
  Track* AddTranscriptTrack(uint64_t id, std::wstring name);
  // Keeps each kind's active track on an unlocked track of that kind: the stored one
  // when valid, else the first targeted unlocked track, else the first unlocked, else 0.
  void NormalizeActiveTracks();

  // ---- Times.
  // The largest clip end of the video and audio tracks (transcripts do not count).
  int64_t Duration() const noexcept;
  // The largest clip end of all tracks; the timeline's scroll range.
  int64_t ViewExtent() const noexcept;
  // Every clip edge of every (or every targeted) track and 0, sorted, without duplicates.
  std::vector<int64_t> EditPoints(bool targetedOnly) const;
  // The next (forward) or previous edit from `time`; backward falls back to 0 when
  // `time` > 0 and nothing earlier exists.
  std::optional<int64_t> AdjacentEdit(int64_t time, bool forward, bool targetedOnly) const;
  // `time` snapped to the nearest clip edge, sequence start, playhead or marker within
  // `tolerance`, leaving out the clip `ignoreClipId`; unchanged when nothing is near.
  int64_t Snap(int64_t time, int64_t tolerance, uint64_t ignoreClipId) const;

  // True when the marks, every track and clip, every effect and every transition keep
  // the sequence's rules; ids are unique across tracks, clips, effects and transitions.
  // BrokenInvariant names the first rule found broken, None when all hold.
  bool CheckInvariants() const;
  InvariantRule BrokenInvariant() const;

 private:
  zk::SharedValue<Data> data_;
};

// Clears the group and link-group ids that no other clip of the sequence shares.
// Tracks without such clips are not detached.
void DropBondsWithOneMember(Sequence& sequence);

}  // namespace mt::project
