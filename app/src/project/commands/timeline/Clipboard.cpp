#include "project/commands/timeline/Clipboard.h"

#include <algorithm>
#include <utility>

#include "framework/core/Time.h"
#include "project/TranscriptClips.h"

namespace mt::project::commands {
namespace {

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Cuts the clip strictly containing `time` on a private track copy.
void CutAt(Track& track, int64_t time, zk::Rational rate, uint64_t* nextProvisional) {
  const Clip* clip = std::as_const(track).ClipAt(time);
  if (clip == nullptr || clip->timelineStart >= time) return;
  const uint64_t leftId = clip->id;
  const uint64_t rightId = *nextProvisional;
  if (track.SplitAt(time, rightId, rate) == 0) return;
  --*nextProvisional;
  Clip* left = track.FindClip(leftId);
  Clip* right = track.FindClip(rightId);
  if (left != nullptr && right != nullptr) PartitionTranscriptAcrossSplit(*left, *right);
}

bool IsMediaClip(ClipKind kind) {
  return kind == ClipKind::Vuzer || kind == ClipKind::Audio || kind == ClipKind::Visualization;
}

}  // namespace

ClipboardContents CopyRange(const Sequence& sequence, int64_t in, int64_t out, const std::vector<uint64_t>& trackIds) {
  ClipboardContents contents;
  contents.sourceSequenceId = sequence.Id();
  const zk::Rational rate = sequence.FrameRate();
  if (rate.num == 0 || rate.den == 0) return contents;
  in = std::max<int64_t>(zk::SnapToFrame(in, rate), 0);
  out = zk::SnapToFrame(out, rate);
  if (in >= out) return contents;

  uint64_t nextProvisional = kFirstProvisionalClipId;
  for (TrackKind kind : {TrackKind::Vuzer, TrackKind::Audio, TrackKind::Transcript}) {
    const std::vector<Track>& tracks = sequence.TracksOfKind(kind);
    for (size_t index = 0; index < tracks.size(); ++index) {
      if (!Contains(trackIds, tracks[index].Id())) continue;
      Track copy = tracks[index];  // shares until the cut detaches it
      CutAt(copy, in, rate, &nextProvisional);
      CutAt(copy, out, rate, &nextProvisional);
      for (const Track::ClipPtr& clip : copy.Clips()) {
        int64_t end = 0;
        if (!zk::CheckedAdd(clip->timelineStart, clip->timelineDuration, &end)) continue;
        if (clip->timelineStart < in || end > out) continue;
        contents.entries.push_back({*clip, kind, static_cast<int32_t>(index), copy.Id()});
      }
    }
  }
  contents.rangeStart = in;
  return contents;
}

ClipboardContents CarryClipboardToAnotherProject(const Project& source, ClipboardContents contents) {
  if (contents.carried) return contents;
  contents.carried = true;
  std::vector<uint64_t> sourceTrackIds;
  for (const ClipboardContents::Entry& entry : contents.entries) sourceTrackIds.push_back(entry.sourceTrackId);

  std::vector<ClipboardContents::Entry> kept;
  for (ClipboardContents::Entry& entry : contents.entries) {
    Clip& clip = entry.clip;
    const auto drop = [&] { ++contents.droppedCount; };
    if (clip.kind == ClipKind::Nested || source.FindSequence(clip.sourceId) != nullptr) {
      drop();
      continue;
    }
    const GraphicDefinition* definition = nullptr;
    if (clip.kind == ClipKind::Graphic) {
      definition = source.FindGraphicDefinition(clip.Extras().graphic.definitionId);
      if (definition == nullptr) {
        drop();
        continue;
      }
    }

    // Media references: carry the item, keep a reference to a copied track, clear the rest.
    std::vector<const MediaItem*> carriedMedia;
    bool dropped = false;
    const auto carry = [&](uint64_t& reference, bool ownSource) {
      if (reference == 0) return;
      if (const MediaItem* item = source.FindMedia(reference)) {
        carriedMedia.push_back(item);
      } else if (ownSource) {
        dropped = true;
      } else if (!Contains(sourceTrackIds, reference)) {
        reference = 0;
      }
    };
    if (IsMediaClip(clip.kind)) carry(clip.sourceId, true);
    if (dropped) {
      drop();
      continue;
    }
    // The kind's record is detached only when it holds a reference.
    if (clip.Extras().title.fontMediaId != 0) carry(clip.MutableExtras().title.fontMediaId, false);
    for (Effect& effect : clip.effects) {
      for (EffectParam& param : effect.params) {
        if (param.Kind() == EffectParamKind::Reference) carry(param.reference, false);
      }
    }
    if (!clip.Extras().graphic.overrides.empty()) {
      for (GraphicParameterOverride& override : clip.MutableExtras().graphic.overrides)
        carry(override.value.mediaId, false);
    }

    for (Effect& effect : clip.effects) {
      for (EffectParam& param : effect.params) {
        if (param.Kind() != EffectParamKind::Reference) continue;
        if (param.reference == 0 || (param.referenceScope != 0 && param.referenceScope != contents.sourceSequenceId)) {
          param.reference = 0;
          param.referenceScope = 0;
        }
      }
    }
    if (clip.Extras().caption != ClipCaption{}) clip.MutableExtras().caption = ClipCaption{};

    for (const MediaItem* item : carriedMedia) {
      const bool known = std::any_of(contents.media.begin(), contents.media.end(),
                                     [&](const MediaItem& m) { return m.id == item->id; });
      if (!known) contents.media.push_back(*item);
    }
    if (definition != nullptr) {
      const bool known = std::any_of(contents.graphicDefinitions.begin(), contents.graphicDefinitions.end(),
                                     [&](const GraphicDefinition& d) { return d.id == definition->id; });
      if (!known) contents.graphicDefinitions.push_back(*definition);
    }
    kept.push_back(std::move(entry));
  }
  contents.entries = std::move(kept);
  return contents;
}

}  // namespace mt::project::commands
