#include "project/InvariantRule.h"

#include <iterator>

namespace mt::project {

namespace {

struct RuleRow {
  InvariantRule rule;
  const char* name;
};

constexpr RuleRow kRules[] = {
    {InvariantRule::None, "none"},
    {InvariantRule::TrackClipIndex, "track.clip_index"},
    {InvariantRule::ClipTimelineRange, "clip.timeline_range"},
    {InvariantRule::ClipSourceRange, "clip.source_range"},
    {InvariantRule::ClipFades, "clip.fades"},
    {InvariantRule::ClipSpeed, "clip.speed"},
    {InvariantRule::ClipDurationFromSource, "clip.duration_from_source"},
    {InvariantRule::TrackClipsOverlap, "track.clips_overlap"},
    {InvariantRule::SequenceMarks, "sequence.marks"},
    {InvariantRule::SequenceIdsUnique, "sequence.ids_unique"},
    {InvariantRule::ClipKindKnown, "clip.kind_known"},
    {InvariantRule::ClipTrackKind, "clip.track_kind"},
    {InvariantRule::TranscriptClipEffects, "clip.transcript_effects"},
    {InvariantRule::EffectDomain, "effect.domain"},
    {InvariantRule::TransitionTrackKind, "transition.track_kind"},
    {InvariantRule::TransitionDuration, "transition.duration"},
    {InvariantRule::TransitionClips, "transition.clips"},
    {InvariantRule::TransitionRoom, "transition.room"},
    {InvariantRule::RootBin, "bin.root"},
    {InvariantRule::MediaIds, "media.ids"},
    {InvariantRule::MediaPosterFrame, "media.poster_frame"},
    {InvariantRule::MediaIndex, "media.index"},
    {InvariantRule::IdCounter, "project.id_counter"},
    {InvariantRule::BinIds, "bin.ids"},
    {InvariantRule::GraphicDefinitionIds, "graphic_definition.ids"},
    {InvariantRule::GraphicDefinitionValid, "graphic_definition.valid"},
    {InvariantRule::GraphicDefinitionUnique, "graphic_definition.unique"},
    {InvariantRule::SequenceIds, "sequence.ids"},
    {InvariantRule::GraphicClipDefinition, "clip.graphic_definition"},
    {InvariantRule::BinParent, "bin.parent"},
    {InvariantRule::BinMediaList, "bin.media"},
    {InvariantRule::BinSequenceList, "bin.sequences"},
    {InvariantRule::BinChildList, "bin.children"},
    {InvariantRule::BinLayout, "bin.layout"},
    {InvariantRule::MediaInOneBin, "media.one_bin"},
    {InvariantRule::SequenceInOneBin, "sequence.one_bin"},
    {InvariantRule::BinTree, "bin.tree"},
    {InvariantRule::ClipSource, "clip.source"},
    {InvariantRule::NestingGraph, "sequence.nesting"},
    {InvariantRule::ActiveSequence, "project.active_sequence"},
};

}  // namespace

const char* InvariantRuleName(InvariantRule rule) noexcept {
  for (const RuleRow& row : kRules) {
    if (row.rule == rule) return row.name;
  }
  return "unknown";
}

}  // namespace mt::project
