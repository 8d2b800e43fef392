#pragma once
// The document the editor edits: its name and file, imported media, sequences, the
// graphic definitions and caption styles clips refer to, and the bins that organise
// media, sequences and other bins.
//
// A `Project` is a small value: one shared pointer to its `Data` record. Copying a project
// costs one atomic reference-count increment and gives an unchanging snapshot (undo
// history, file writer, workers). Every mutating member first detaches exactly the parts
// it is about to change (copy-on-write), so no other copy ever sees the change:
//
//   record (name .. modified)        EnsureUnique               the record, sharing all parts
//   media (vector of item pointers)  EnsureUniqueMedia          the pointers; items stay shared
//   one media item                   MutableMediaAt             that item
//   media indices                    EnsureUniqueMediaIndices   each map when shared
//   sequences                        EnsureUniqueSequences      the Sequence values (each detaches itself)
//   graphic definitions / caption styles / bins                 every element
//
// Const members never copy anything; `Find` members come in a const form that never
// copies and a mutable form that detaches its list (and the item) even when it only reads.
//
// Ids: media, bins, sequences, tracks, clips, markers, graphic definitions and caption
// styles draw unsigned 64-bit ids from one counter per project; id 0 always means none.
// An object that arrives with an id keeps it and raises the counter. Ids above
// kMaxProjectId (2^48) are refused where objects are added (null result, document
// unchanged): the counter never passes 2^48 for an arriving id, so keeping such an id
// would let a later AllocateId hand out the same id twice. AllocateId never passes it
// either: once the counter holds 2^48 it answers 0 and counts the refusal, and the
// operation or edit that asked is refused as a whole, so every project that can be
// saved can be opened again.
//
// Refusals are reported only by false or null results; the document model never
// produces text. Only the UI thread changes the live project; any thread may read its
// own copy. Members whose names end in ForProjectIO serve the project reader alone: they
// draw or note no id and leave the modified mark alone.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/SharedValue.h"
#include "framework/core/Time.h"
#include "project/Bin.h"
#include "project/CaptionStyle.h"
#include "project/InvariantRule.h"
#include "project/MediaItem.h"
#include "project/ProjectFileState.h"
#include "project/Sequence.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

// The largest id an arriving object may carry.
inline constexpr uint64_t kMaxProjectId = uint64_t{1} << 48;

struct ProjectItemRemovalImpact;  // project/ItemRemoval.h

// Whether a clip that refers to a sequence is in step with it.
enum class NestSyncState : int32_t {
  NotNested = 0,  // the clip does not refer to another sequence
  Current = 1,
  OutOfDate = 2,  // the nested sequence changed length since the clip was made or updated
  Missing = 3,    // the nested sequence no longer exists
};

class Project {
 public:
  // Font files of the media, built lazily and published with atomic shared-pointer
  // operations so that reader threads sharing the cache may build it concurrently.
  struct FontFilesCache {
    std::shared_ptr<const std::vector<std::filesystem::path>> files;  // null = not built yet

    // Derived from the media and filled lazily, so never part of a project's value:
    // any two caches compare equal.
    friend bool operator==(const FontFilesCache&, const FontFilesCache&) noexcept { return true; }
  };
  using FontFiles = std::shared_ptr<const std::vector<std::filesystem::path>>;
  using MediaList = std::vector<std::shared_ptr<MediaItem>>;
  using MediaIdIndex = std::unordered_map<uint64_t, size_t>;
  using MediaPathIndex = std::unordered_map<std::wstring, size_t>;

  struct Data {
    std::wstring name = L"Untitled Project";
    std::filesystem::path path;  // empty until saved or opened
    ProjectFileState fileState;
    uint64_t idCounter = 0;   // every id handed out is at most this, and this at most kMaxProjectId
    uint64_t idRefusals = 0;  // AllocateId calls refused because the counter was at kMaxProjectId
    uint64_t activeSequenceId = 0;
    bool modified = false;  // changes the project file does not hold
    zk::SharedValue<FontFilesCache> fontFiles = std::make_shared<FontFilesCache>();
    zk::SharedValue<MediaList> media = std::make_shared<MediaList>();
    zk::SharedValue<MediaIdIndex> mediaIdIndex = NewIdIndex();
    zk::SharedValue<MediaPathIndex> mediaPathIndex = NewPathIndex();
    zk::SharedValue<std::vector<Sequence>> sequences = std::make_shared<std::vector<Sequence>>();
    zk::SharedValue<std::vector<GraphicDefinition>> graphicDefinitions =
        std::make_shared<std::vector<GraphicDefinition>>();
    zk::SharedValue<std::vector<CaptionStyle>> captionStyles = std::make_shared<std::vector<CaptionStyle>>();
    zk::SharedValue<std::vector<Bin>> bins = std::make_shared<std::vector<Bin>>();  // first = root bin

    static std::shared_ptr<MediaIdIndex> NewIdIndex();
    static std::shared_ptr<MediaPathIndex> NewPathIndex();

    // Field by field; the shared parts by value, media item by media item.
    friend bool operator==(const Data&, const Data&) = default;
  };

  // A sequence that nests another, with the number of its clips that refer to it.
  struct NestingHost {
    uint64_t sequenceId = 0;
    std::wstring name;
    int32_t clipCount = 0;
  };

  // "Not found" position of MediaIndexByPath.
  static constexpr size_t kNoPosition = std::numeric_limits<size_t>::max();

  // A new document: "Untitled Project", id counter 1, one root bin "Project" with id 1.
  Project();
  // Copies share the record. There are no move operations: a moved-from project would
  // hold no record, so a move is a copy (one reference-count increment).
  Project(const Project&) = default;
  Project& operator=(const Project&) = default;
  ~Project() = default;

  // Equal projects hold equal records: the same name, file, id counter, active sequence
  // and modified mark, and parts equal by value (shared or not). The font-file cache,
  // derived from the media, is left out.
  friend bool operator==(const Project&, const Project&) = default;

  // ---- Copy-on-write ---------------------------------------------------------------
  void EnsureUnique();
  void EnsureUniqueMedia();  // also gives the record a fresh font cache when needed
  void EnsureUniqueMediaIndices();
  void EnsureUniqueSequences();
  void EnsureUniqueGraphicDefinitions();
  void EnsureUniqueCaptionStyles();
  void EnsureUniqueBins();

  // ---- Ids -------------------------------------------------------------------------
  // Increments the counter and returns the new value (1 for the first id of a project).
  // At kMaxProjectId there is no id left: the answer is 0, the counter stays and
  // IdRefusals rises. Callers refuse what needed the id; the generic edits refuse any
  // edit during which IdRefusals rose.
  uint64_t AllocateId();
  // How many AllocateId calls found no id left (kept by copies, like the counter).
  uint64_t IdRefusals() const noexcept { return data_->idRefusals; }
  // Raises the counter to an id an object already carries, never above kMaxProjectId.
  void NoteId(uint64_t id);

  // ---- Record ----------------------------------------------------------------------
  const std::wstring& Name() const noexcept { return data_->name; }
  const std::filesystem::path& Path() const noexcept { return data_->path; }
  const ProjectFileState& FileState() const noexcept { return data_->fileState; }
  uint64_t IdCounter() const noexcept { return data_->idCounter; }
  // Identity of the shared record: every change detaches a record that a copy shares,
  // so a copy whose identity still matches has seen no change since it was taken.
  const void* DataIdentity() const noexcept { return data_.get(); }
  uint64_t ActiveSequenceId() const noexcept { return data_->activeSequenceId; }
  bool Modified() const noexcept { return data_->modified; }
  const MediaList& Media() const noexcept { return *data_->media; }
  // The two media indices (id -> position, path key -> position), for checks and readers.
  const MediaIdIndex& MediaIdPositions() const noexcept { return *data_->mediaIdIndex; }
  const MediaPathIndex& MediaPathPositions() const noexcept { return *data_->mediaPathIndex; }
  const std::vector<Sequence>& Sequences() const noexcept { return *data_->sequences; }
  const std::vector<GraphicDefinition>& GraphicDefinitions() const noexcept { return *data_->graphicDefinitions; }
  const std::vector<CaptionStyle>& CaptionStyles() const noexcept { return *data_->captionStyles; }
  const std::vector<Bin>& Bins() const noexcept { return *data_->bins; }
  // The first bin, or null for a project without bins (which fails its invariants).
  const Bin* RootBin() const noexcept;

  // None of these set the modified mark.
  void SetName(std::wstring name);
  void SetPath(std::filesystem::path path);
  void SetFileState(ProjectFileState state);
  void SetActiveSequenceId(uint64_t id);
  // Written by the project file code: cleared after saving, set after a repairing load.
  void SetModified(bool modified);

  // Whole lists for the project reader and for whole-project operations (removal,
  // import, undo merges). Each detaches its list first. The caller keeps the
  // invariants; after changing the media list it calls RebuildMediaIndices.
  std::vector<Sequence>& MutableSequences();
  std::vector<GraphicDefinition>& MutableGraphicDefinitions();
  std::vector<CaptionStyle>& MutableCaptionStyles();
  std::vector<Bin>& MutableBins();
  MediaList& MutableMediaList();

  // ---- Sequences -------------------------------------------------------------------
  // Stores the sequence (drawing an id for id 0) in the bin (root when 0 or unknown);
  // makes it active when none is. Null, with nothing changed, for an id above
  // kMaxProjectId or when no id is left to draw.
  Sequence* AddSequence(Sequence sequence, uint64_t binId);
  // False for the last sequence or an unknown id. Clips nesting it are not touched.
  bool RemoveSequence(uint64_t id);
  // Linear scan; id 0 gives null. The const form changes nothing and may run on any
  // thread holding this value; the pointer is valid until a mutating member is called.
  const Sequence* FindSequence(uint64_t id) const noexcept;
  // Detaches the sequence list (also when the id is absent) and scans.
  Sequence* FindSequence(uint64_t id);

  // ---- Graphic definitions ---------------------------------------------------------
  // Returns the stored definition with the same preset id, version and source hash when
  // there is one (nothing added); otherwise stores it. Null for an id above kMaxProjectId
  // or when no id is left to draw.
  GraphicDefinition* AddGraphicDefinition(GraphicDefinition definition);
  // False when a graphic clip uses it or the id is unknown.
  bool RemoveGraphicDefinition(uint64_t id);
  const GraphicDefinition* FindGraphicDefinition(uint64_t id) const noexcept;
  GraphicDefinition* FindGraphicDefinition(uint64_t id);
  GraphicDefinition* AppendGraphicDefinitionForProjectIO(GraphicDefinition definition);

  // ---- Caption styles --------------------------------------------------------------
  // Stores the style (drawing an id for id 0) with its preset mark cleared. Null for an
  // id above kMaxProjectId or when no id is left to draw.
  CaptionStyle* AddCaptionStyle(CaptionStyle style);
  // False when a sequence's captions use it or the id is unknown.
  bool RemoveCaptionStyle(uint64_t id);
  const CaptionStyle* FindCaptionStyle(uint64_t id) const noexcept;
  CaptionStyle* FindCaptionStyle(uint64_t id);
  CaptionStyle* AppendCaptionStyleForProjectIO(CaptionStyle style);

  // ---- Fonts -----------------------------------------------------------------------
  // Paths of the online font media that have a path, in media order; never null. Built
  // at most once per media version and shared by the copies sharing that version.
  FontFiles FontFilesSnapshot() const;

  // ---- Media -----------------------------------------------------------------------
  // Stores the item (drawing an id for id 0, filling fileName and name from the path)
  // in the bin (root when 0 or unknown). A path another item has is not refused. Null,
  // with nothing changed, for an id above kMaxProjectId or when no id is left to draw.
  MediaItem* AddMedia(MediaItem item, uint64_t binId);
  // Appends the item as read, indexing it; no id drawn or noted, no bin touched.
  void AppendMediaForProjectIO(MediaItem item);
  // Removes the item from the list and every bin; clips using it are not touched.
  bool RemoveMedia(uint64_t id);
  // False for an empty name, an unknown id or the current name.
  bool RenameMedia(uint64_t id, std::wstring name);
  const MediaItem* FindMedia(uint64_t id) const noexcept;
  // Detaches the media list and the item only when the id is found.
  MediaItem* FindMedia(uint64_t id);
  const MediaItem* FindMediaByPath(const std::filesystem::path& path) const;
  MediaItem* FindMediaByPath(const std::filesystem::path& path);
  // Position of the item whose path key equals the path's, or kNoPosition. When several
  // share it, the last one indexed.
  size_t MediaIndexByPath(const std::filesystem::path& path) const;
  // The lexically normal path as wide text; no case folding, no link resolution.
  static std::wstring MediaPathKey(const std::filesystem::path& path);
  void RebuildMediaIndices();
  // Detaches the media list and the item at the position (which must be in the list).
  MediaItem* MutableMediaAt(size_t position);

  // Stores probed geometry (normalized); the size only when the item has video and no
  // known size. False for an unknown id or nothing new.
  bool SetMediaGeometry(uint64_t id, zk::Rational pixelAspect, MediaFieldOrder fieldOrder, MediaAlphaMode alphaMode,
                        int32_t rotation, int32_t width, int32_t height);
  // The stored reason is `reason` when offline and None when online.
  bool SetMediaOffline(uint64_t id, bool offline, MediaOfflineReason reason);
  // Stores the verified identity and marks the item online; a sample rate or channel
  // count below 1 keeps the stored one.
  bool SetMediaIdentity(uint64_t id, uint64_t identityHigh, uint64_t identityLow, uint64_t fileSize, int64_t writeStamp,
                        int64_t changeStamp, int64_t duration, int32_t sampleRate, int32_t channelCount);
  // Points the item at another file keeping name, label colour, poster frame,
  // interpretation and colour override; clears the optimized copy; clears mask
  // tracking of its clips when the file identity changed. False for an unknown id, an
  // offline replacement, one without path, or a path another item has.
  bool RelinkMedia(uint64_t id, MediaItem replacement);
  // kMediaPosterFrameUnset clears it; other times need video and a duration and are
  // clamped into 0 .. duration - 1.
  bool SetMediaPosterFrame(uint64_t id, int64_t time);
  // Colour 0..9 on every listed item; all ids are checked before anything is stored.
  bool SetMediaLabelColor(const std::vector<uint64_t>& ids, int32_t color);

  // ---- Bins and freeform canvas ----------------------------------------------------
  // A new bin (id always drawn) under the parent (root when 0 or unknown). Null, with
  // nothing changed, when no id is left to draw.
  Bin* AddBin(std::wstring name, uint64_t parentId);
  bool RenameBin(uint64_t id, const std::wstring& name);
  const Bin* FindBin(uint64_t id) const noexcept;
  Bin* FindBin(uint64_t id);
  bool MoveMediaToBin(uint64_t mediaId, uint64_t binId);
  bool MoveSequenceToBin(uint64_t sequenceId, uint64_t binId);
  // False for the root, the bin itself, a descendant or the current parent as target.
  bool MoveBinToBin(uint64_t binId, uint64_t targetId);
  // Moves the items, as one block in their icon order, before the anchor (0 = the end);
  // makes the icon order manual.
  bool ReorderBinItems(uint64_t binId, const std::vector<uint64_t>& ids, uint64_t anchorId);
  // Moves placements by (dx, dy), clamped; the moved placements end up last.
  bool MoveFreeformItems(uint64_t binId, const std::vector<uint64_t>& ids, int32_t dx, int32_t dy);
  bool SetFreeformItemSize(uint64_t binId, const std::vector<uint64_t>& ids, FreeformItemSize size);
  // Snaps the placements (empty ids = all) to the 16-unit grid.
  bool AlignFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids);
  // Lays the placements (empty ids = all, from 0,0) out again in a near-square grid.
  bool ResetFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids);
  // Saves the canvas under the trimmed name and makes it the active layout.
  bool SaveFreeformLayout(uint64_t binId, const std::wstring& name);
  // Restores a layout by exact name; items added since keep their place after it.
  bool RestoreFreeformLayout(uint64_t binId, const std::wstring& name);
  bool DeleteFreeformLayout(uint64_t binId, const std::wstring& name);

  // ---- Sequence creation and nesting -----------------------------------------------
  // A new sequence with tracks "V1" and "A1", both targeted and active. A rate with a
  // zero term becomes 25/1, a size below 1 becomes 1, a sample rate of 0 or less 48000
  // and one of 1..8000 becomes 8000. Null, with nothing changed, when the three ids
  // cannot be drawn or AddSequence refuses.
  Sequence* CreateSequence(std::wstring name, zk::Rational frameRate, int32_t width, int32_t height, int32_t sampleRate,
                           SequenceKind kind, uint64_t binId);
  SequenceSettings SequenceSettingsFromMedia(const MediaItem& item) const;
  Sequence* CreateSequenceFrom(const MediaItem& item, std::wstring name);
  // Whether the nesting graph, with the extra edge host -> nested when both ids are
  // given, has no cycle, no broken edge and no sequence deeper than 8. Both ids 0 tests
  // the current graph; exactly one 0 is false.
  bool CheckNestingGraph(uint64_t hostId, uint64_t nestedId) const;
  // The test every placement of a sequence into another asks first.
  bool CanNestSequence(uint64_t hostId, uint64_t nestedId) const;
  std::vector<NestingHost> NestingHosts(uint64_t id) const;
  NestSyncState NestSyncStateOf(const Sequence& host, const Clip& clip) const;
  // Callers pass depth 0; nested clips are followed at most eight levels.
  bool SequenceHasAudioContent(uint64_t id, int32_t depth) const;
  bool SequenceHasVideoContent(uint64_t id) const;
  // Ticks; 0 when not determinable.
  int64_t KnownSourceDurationFor(const Clip& clip) const;
  bool ClipReferencesSequence(const Clip& clip) const;
  bool ClipPlaysNestedSound(const Clip& clip) const;

  // ---- Whole-project checks and removal --------------------------------------------
  // Whether the project is a consistent document (ids, bins, media index, sequences,
  // clip sources, nesting, active sequence). Read-only. BrokenInvariant names the first
  // rule found broken (a sequence's own rules included), None when all hold.
  bool CheckInvariants() const;
  InvariantRule BrokenInvariant() const;
  // What removing these items would take with it, and whether it is refused; changes
  // nothing. Unknown ids and the root bin are ignored.
  ProjectItemRemovalImpact PreviewProjectItemRemoval(const std::vector<uint64_t>& mediaIds,
                                                     const std::vector<uint64_t>& sequenceIds,
                                                     const std::vector<uint64_t>& binIds) const;
  // Removes them with everything the preview lists; all or nothing: false, with the
  // project unchanged, when refused or when nothing is removable.
  bool RemoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                          std::vector<uint64_t> binIds);

 private:
  Bin* RootBinMutable();
  Bin* BinOrRoot(uint64_t binId);
  void SetModifiedMark() { data_->modified = true; }

  zk::SharedValue<Data> data_;
};

}  // namespace mt::project
