#pragma once
// One-click arrangements of a clip's picture in the sequence frame, written as constants
// into its transform and crop: overlay layouts (a corner inset, a split-screen half, or
// back to filling the frame) and frame layouts (fit, cover, actual size, centring along
// one axis).
//
//   Corner Lower Right, size 33.3 %, margin 4 %, 1920 x 1080:
//   +--------------------------------+
//   |                                |
//   |                      +-------+ |     inset 639.36 x 359.64, centred at
//   |                      | inset | |     (1523.52, 823.38), 76.8 px from the edges
//   |                      +-------+ |
//   +--------------------------------+
//
// Positions are pixels of the sequence frame (y grows downwards), pivots pixels of the
// source picture, scales and crops percent. The catalogs are built once and may be read
// from any thread; the commands run on the UI thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/Clip.h"
#include "project/Motion.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

enum class OverlayLayout : int32_t {
  CornerLowerRight = 0,
  CornerLowerLeft = 1,
  CornerUpperRight = 2,
  CornerUpperLeft = 3,
  SplitLeft = 4,
  SplitRight = 5,
  SplitTop = 6,
  SplitBottom = 7,
  FillFrame = 8,
};

enum class FrameLayout : int32_t {
  FitToFrame = 0,
  CoverFrame = 1,
  ActualSize = 2,
  CenterHorizontally = 3,
  CenterVertically = 4,
};

struct OverlayLayoutEntry {
  OverlayLayout layout;
  const char* key;
  const wchar_t* name;
  const wchar_t* description;
};

struct FrameLayoutEntry {
  FrameLayout layout;
  const char* key;
  const wchar_t* name;
  const wchar_t* description;
};

std::span<const OverlayLayoutEntry> OverlayLayoutCatalog();
std::span<const FrameLayoutEntry> FrameLayoutCatalog();

// Outside the catalog: the name "Place as Overlay" (or "Layout in Frame"), an empty key
// and description.
std::wstring OverlayLayoutName(OverlayLayout layout);
std::wstring OverlayLayoutDescription(OverlayLayout layout);
std::string OverlayLayoutKey(OverlayLayout layout);
std::wstring FrameLayoutName(FrameLayout layout);
std::wstring FrameLayoutDescription(FrameLayout layout);
std::string FrameLayoutKey(FrameLayout layout);

// The layout whose key is exactly `key` (case matters), written to `out` when given.
bool OverlayLayoutFromKey(std::string_view key, OverlayLayout* out);
bool FrameLayoutFromKey(std::string_view key, FrameLayout* out);

// The picture as shown (after pixel aspect and rotation) and as stored; each at least 1.
struct OverlaySource {
  int32_t displayWidth = 1;
  int32_t displayHeight = 1;
  int32_t sourceWidth = 1;
  int32_t sourceHeight = 1;
};

// The clip's picture size: its media's (false while the media has no known size), its
// nested sequence's frame (false when that sequence is missing), or for every other
// kind the sequence frame. False without `out`.
bool OverlaySourceSize(const Project& project, const Sequence& sequence, const Clip& clip, OverlaySource* out);

struct OverlayPlacement {
  double positionX = 0.0;
  double positionY = 0.0;
  double pivotX = 0.0;
  double pivotY = 0.0;
  double scale = 100.0;
  double cropLeft = 0.0;
  double cropTop = 0.0;
  double cropRight = 0.0;
  double cropBottom = 0.0;
};

// Where the layout puts a source in the frame, the source first fitted by the scale mode;
// `sizePercent` is a corner inset's width as a share of the frame width and
// `marginPercent` its distance from the edges, both measured on the frame width.
OverlayPlacement ComputeOverlayPlacement(OverlayLayout layout, int32_t frameWidth, int32_t frameHeight,
                                         const OverlaySource& source, ScaleMode scaleMode, double sizePercent,
                                         double marginPercent);

// "Place as " + the layout's name ("Fill Frame" for Fill Frame): writes the placement into
// every eligible clip (not audio or transcript, a known picture size, on an unlocked
// track) with keys, the spatial path and rotation-free fields cleared. The size is clamped
// into 5 ... 100 and the margin into 0 ... 40. Changed when a clip was written; fails when
// none was and a clip was missing or locked; else nothing to do. None for no clips.
ProjectCommandPtr PlaceAsOverlay(uint64_t sequenceId, std::vector<uint64_t> clipIds, OverlayLayout layout,
                                 double sizePercent, double marginPercent);

// The layout's name: fit or cover (aspect fit or fill, centred, scale 100, no crop), actual
// size (scale mode none, position kept) or centring along one axis (the other axis and its
// keys kept). Results as PlaceAsOverlay's. None for no clips.
ProjectCommandPtr LayoutInFrame(uint64_t sequenceId, std::vector<uint64_t> clipIds, FrameLayout layout);

}  // namespace mt::project::commands
