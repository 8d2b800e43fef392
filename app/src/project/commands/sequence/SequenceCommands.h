#pragma once
// Creating, naming and deleting sequences, and the two rules every sequence-settings
// command shares: settings are cleaned and checked against the limits below, and a new
// sequence's name can be made unique.
//
// Limits (both ends included): a name that is not blank; a frame rate of 1 ... 240
// frames a second with numerator >= 1; width and height 16 ... 16384; a pixel aspect with
// numerator >= 1; a sample rate of 8000 ... 384000 Hz; 1 ... 8 channels.
//
// Factories answer null for settings outside the limits, an empty name or an id of 0;
// the commands are project edits, all or nothing. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// What deleting a sequence that other sequences nest does. Any value other than
// RefuseIfNested removes the nesting clips.
enum class NestedClipPolicy : int32_t { RefuseIfNested = 0, RemoveNestedClips = 1 };

// Trims the name and reduces the frame rate and pixel aspect to lowest terms with a
// positive denominator (a zero denominator stays), in place; answers whether the
// settings are within the limits. The settings keep their cleaned form either way.
bool NormalizeSequenceSettings(SequenceSettings& settings);

// The trimmed name ("Sequence" when blank) when no sequence has it exactly (case
// counts); else the first of "name 2", "name 3", ... that none has.
std::wstring UniqueSequenceName(const Project& project, std::wstring_view name);

// "New Sequence" of the kind in bin `binId` (0 = the root bin); it becomes the active
// sequence. The name is not made unique. Fails for a bin the project does not have.
ProjectCommandPtr CreateSequence(SequenceSettings settings, SequenceKind kind, uint64_t binId);
// The same with pixel aspect 1:1, 2 channels, linear blending and no preview divisors.
ProjectCommandPtr CreateSequence(std::wstring name, zk::Rational frameRate, int32_t width, int32_t height,
                                 int32_t sampleRate, SequenceKind kind, uint64_t binId);

// "New Sequence" matching the media item (its rate, size, aspect and sound format, under
// a unique form of its name) and holding all of it from 0: picture on V1, sound on A1
// when it has any, linked. Fails for missing, offline or sound-only media and for a bin
// the project does not have. When it applies and `createdId` is given, the new
// sequence's id is written there.
ProjectCommandPtr CreateSequenceFromMedia(uint64_t mediaId, uint64_t binId,
                                          std::shared_ptr<uint64_t> createdId = nullptr);

// "Rename Sequence" to the trimmed name; nothing to do for the current name. Names are
// not made unique.
ProjectCommandPtr RenameSequence(uint64_t sequenceId, std::wstring name);

// "Delete Sequence". Fails for the project's only sequence, for a nested sequence under
// RefuseIfNested, and when a clip nesting it lies on a locked track; otherwise the clips
// nesting it go (leaving gaps) and, when it was active, the first remaining sequence
// becomes active.
ProjectCommandPtr DeleteSequence(uint64_t sequenceId, NestedClipPolicy policy);

}  // namespace mt::project::commands
