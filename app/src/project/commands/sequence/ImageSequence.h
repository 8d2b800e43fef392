#pragma once
// A run of stills imported together (the numbered frames of a render, a time-lapse) made
// into a sequence of its own that shows each still for one frame: an image sequence.
//
//   stills s0 s1 s2 at 24 fps  ->  V1 |s0|s1|s2|   (one frame each, from 0)
//
// UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The image sequence already made of exactly these stills, in this order, at this rate
// (rates compare as ratios); 0 when there is none, for fewer than two ids, and for a
// rate without a positive frame.
uint64_t FindImageSequence(const Project& project, std::span<const uint64_t> mediaIds, zk::Rational frameRate);

// "Import Image Sequence" (a project edit that does not affect derived output): a new
// image sequence named `name` (trimmed) in bin `binId` (0 = the root bin) at the reduced
// rate, sized as the first still is displayed (pixel aspect and rotation applied), one
// still per frame. Nothing to do when the sequence exists already; fails for a missing
// bin, and for an id that is not an online still or is displayed at another size than
// the first. None for fewer than two ids, a blank name, or a rate outside 1 ... 240
// frames a second.
ProjectCommandPtr CreateImageSequence(std::vector<uint64_t> mediaIds, zk::Rational frameRate, std::wstring name,
                                      uint64_t binId);

}  // namespace mt::project::commands
