#pragma once
// Making and breaking the two bonds between clips: a link group (`linkGroupId`: picture
// and its sound move, trim and delete together) and a group (`groupId`: clips the user
// chose to handle as one). Both are SequenceEdits marked as affecting derived output.

#include <cstdint>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// Link: the listed clips that exist get one fresh link group, leaving their old
// partners linked among themselves; nothing to do when the list is exactly one existing
// link group; fails when a listed clip lies on a locked track. Unlink: every clip of the
// sequence sharing a link group with a listed clip (locked ones and unlinked ones
// skipped) is unlinked; fails when one of them lies on a locked track. Label "Link" or
// "Unlink". Null for fewer than two ids when linking, none when unlinking (saying why in
// `why` when given).
ProjectCommandPtr LinkClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool link, Refusal* why = nullptr);

// Group: the listed clips that exist get one fresh group. Ungroup: only the listed clips
// leave their groups. Fails when a listed clip lies on a locked track; nothing to do
// when no group changes. Label "Group" or "Ungroup". Null for fewer than two ids when
// grouping, none when ungrouping.
ProjectCommandPtr GroupClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool group, Refusal* why = nullptr);

}  // namespace mt::project::commands
