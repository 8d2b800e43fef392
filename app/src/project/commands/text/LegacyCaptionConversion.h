#pragma once
// Turning a legacy Caption clip, in place, into a transparent Blank clip carrying a
// Captions effect that reads the same transcript track, but only when the result draws
// exactly as before. The first reason it would not, in a fixed order, is a sentence for
// the user; the command fails without one when a reason appeared since it was asked.
// UI thread only.

#include <cstdint>
#include <string>

#include "project/CaptionStyle.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The style the caption clip draws with: its project style, else the sequence's.
CaptionStyle LegacyStyle(const Project& project, const Sequence& sequence, const Clip& clip);
// The same with the look's word wrap on, as the Captions effect lays text out.
CaptionStyle LegacyEffectStyle(const Project& project, const Sequence& sequence, const Clip& clip);
// Whether two styles draw the same captions in the sequence's frame: equal opacity,
// highlight, window, run length and case, and equal caption titles of a sample word by
// the legacy and the effect paths.
bool SameRenderedStyle(const CaptionStyle& legacy, const CaptionStyle& effect, const Sequence& sequence);

// Why the clip cannot be converted; empty when it can.
std::wstring LegacyCaptionConversionIssue(const Project& project, const Sequence& sequence, uint64_t clipId);

// "Convert to Captions Effect". No command for either id 0.
ProjectCommandPtr ConvertLegacyCaptionToEffect(uint64_t sequenceId, uint64_t clipId);

}  // namespace mt::project::commands
