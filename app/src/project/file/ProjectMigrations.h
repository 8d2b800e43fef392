#pragma once
// Corrections a project read from a document passes through before it is handed out.
// Internal to the project file code (the root reader calls them). None fails; each
// reports what it changed.

#include <cstdint>

#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::project {

// Brings content of an older format version (1..14) up to the current one, one version
// at a time. Two steps have work: from version 5 to 6, legacy title tracks are reported
// (the sequence reader already merged them into the video tracks); from version 8 to 9
// (files before version 9), the audio of graphic clips is removed: sound parameters of
// the definitions, audio clips hosted by a graphic clip, sound overrides and the
// graphics' own-audio flags, then link groups left with one member are dissolved.
// Returns true when any step changed the project. *removedSmartTitleAudio (may be null)
// is set by the step from version 8 to 9 only.
bool ApplyProjectMigrations(int32_t version, Project& project, bool legacyTitleTracksPresent,
                            bool* removedSmartTitleAudio);

// Mends clip rates, durations and fades that disagree with the clips' sources: a negative
// rate term becomes positive (toggling reverse where the sign meant reverse play), a
// duration is refitted to the source when there is room up to the next clip or the source
// can be trimmed to fit, and fades are clamped. A clip that can neither grow nor be
// trimmed keeps its stored duration (a file that opened before must keep opening) and
// counts in *trimFailedCount. Returns the number of corrected clips; *trimmedClipCount
// grows by the clips whose source was trimmed. Both pointers must not be null.
int32_t RepairLoadedProject(Project& project, int32_t* trimmedClipCount, int32_t* trimFailedCount);

// Marks nested clips of `sequence` whose source sequence's audio already lies on one of
// its audio tracks (same source, and the same link group or overlapping in time).
// `project` is the project under construction: only sequences read earlier are found.
void MigrateNestedAudioOwnership(Sequence& sequence, const Project& project);

}  // namespace mt::project
