#pragma once
// Turning a Captions effect into independent title clips: one title per caption cue the
// effect would show over its host, on the video track directly above the host (a new
// track "Caption Titles" there, or a given free track at that place); the effect stays on
// the host, disabled. The conversion is refused whenever titles could not reproduce what
// the effect draws; the first reason found, in a fixed order, is a sentence for the user:
//
//   "Select a Captions effect."  "Unlock the host track before converting."
//   "Enable the Captions effect before converting."  a mask, a placement effect, an
//   effect after Captions, host geometry or compositing, a host that is not Vuzer or
//   Blank, source geometry, a transition, keyed parameters, partial opacity, word
//   emphasis or moving text, no enabled transcript source, no video track, a wrong
//   destination, more than 4096 titles, no visible cue, titles over existing content.
//
// Callers ask for the issue first; the command plans again when it applies and fails
// without a sentence when an issue appeared meanwhile. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

inline constexpr size_t kMaxConvertedCaptionTitles = 4096;

// Why the effect cannot be converted into titles on `destinationTrackId` (0 = a new
// track); empty when it can.
std::wstring CaptionEffectTitleConversionIssue(const Project& project, const Sequence& sequence, uint64_t hostClipId,
                                               uint64_t effectId, uint64_t destinationTrackId);

// "Convert Captions Effect to Titles". `newTitleIds` (may be null) receives the titles'
// ids in time order.
ProjectCommandPtr ConvertCaptionEffectToTitles(uint64_t sequenceId, uint64_t hostClipId, uint64_t effectId,
                                               uint64_t destinationTrackId,
                                               std::shared_ptr<std::vector<uint64_t>> newTitleIds = {});

}  // namespace mt::project::commands
