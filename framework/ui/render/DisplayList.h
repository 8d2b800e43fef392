#pragma once
// The recorded drawing of one interface frame: a flat vector of fixed-size
// commands plus side tables for whatever does not fit in a command (clip
// rectangles, transforms, text, icon markup, triangles, image references,
// colour matrices), and three state stacks whose tops are stamped into every
// command as it is added. Nothing in a list points into memory that may
// change: text and markup are copied in, and records refer to each other by
// index, so a sealed list can be copied and replayed later.
//
// Colours are packed 0xAARRGGBB, straight (not premultiplied) and
// sRGB-encoded; a command's alpha already carries the opacity in force when it
// was added. Geometry is in points before transformation; clip rectangles are
// stored in screen points, already transformed and intersected.
//
// Indices into the clip and transform tables are 32-bit. A table that reaches
// its limit (0xFFFFFFFE entries unless a smaller one is given) never lets
// content escape its panel: a push that cannot be stored stamps the hidden
// index (kHiddenIndex) on everything drawn under it, which no back end draws,
// and counts one unsupported request.
//
// Threads: a list is written by one thread while recorded and read by another
// after sealing; the frame scheduler hands it over. The list has no lock.

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"

namespace zk::ui::render {

enum class CommandKind : std::uint8_t {
  Rect = 0,         // filled or outlined rectangle
  Pattern = 1,      // two-state 8 by 8 pattern fill
  RoundedRect = 2,  // filled or outlined rounded rectangle
  Line = 3,         // line segment
  Circle = 4,       // filled circle
  TextRun = 5,      // text run
  Image = 6,        // image
  Icon = 7,         // icon
  Triangle = 8,     // triangle
};

// "rect", "pattern", "rounded rect", "line", "circle", "text run", "image",
// "icon", "triangle"; "unknown" for any other value.
const char* ToString(CommandKind kind) noexcept;

// The class that decides batching: 1 plain geometry (rect, pattern, line,
// circle, triangle), 2 rounded rect, 3 text run, 4 image, 5 icon; 0 for values
// above 8 (a class no back end draws).
std::uint8_t ClassOf(CommandKind kind) noexcept;

// Packs a colour: each channel clamped to 0..1, times 255, rounded (+0.5 and
// truncated); alpha in the top byte.
std::uint32_t PackColor(const zk::Color& color) noexcept;
zk::Color UnpackColor(std::uint32_t packed) noexcept;

// 32-bit FNV-1a of the bytes, with 0 and 1 both answered as 1 so a key never
// hashes to 0.
std::uint32_t HashResourceKey(std::string_view key) noexcept;

// Index stamped into commands drawn under a clip or transform the list could
// not store: it lies outside every table, so the command is hidden.
inline constexpr std::uint32_t kHiddenIndex = 0xFFFFFFFFu;
// Index of the identity transform and of the unclipped clip rectangle.
inline constexpr std::uint32_t kIdentityIndex = 0;
// Image index meaning "no image".
inline constexpr std::uint32_t kNoImage = 0xFFFFFFFFu;

inline constexpr std::uint16_t kCommandOutline = 1;  // flags bit 0: stroke instead of fill

struct Command {
  CommandKind kind = CommandKind::Rect;
  std::uint8_t commandClass = 0;  // ClassOf(kind), set by Push
  std::uint16_t flags = 0;        // kCommandOutline or 0
  std::uint32_t clip = 0;         // index into clipRects, stamped by Push
  std::uint32_t transform = 0;    // index into transforms, stamped by Push
  zk::Rect rect;                  // points before transformation; a line's end points as (x0, y0, x1, y1)
  std::uint32_t color = 0;        // packed, alpha times the current opacity
  std::uint32_t param = 0;        // per kind: pattern id, side-table index or 8.8 fixed-point width
  float value = 0.0f;             // per kind: stroke width, radius, scale or opacity
};

// A run of consecutive commands of one class.
struct Batch {
  std::uint8_t commandClass = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;

  friend bool operator==(const Batch&, const Batch&) = default;
};

// textFlags bits: 0 bold, 1 italic, 2 trimmed with an ellipsis, 3-4 the
// horizontal zk::TextAlignment (0 left, 1 centre, 2 right), 5-6 the vertical
// paragraph alignment (0 top, 1 centre, 2 bottom).
struct TextRunRef {
  std::uint32_t first = 0;   // into chars
  std::uint32_t length = 0;  // characters
  float size = 0.0f;         // points
  std::uint16_t family = 0;  // font family handle
  std::uint16_t textFlags = 0;
};

struct IconRef {
  std::uint32_t offset = 0;  // into markup
  std::uint32_t length = 0;  // bytes
};

// edgeMask bits: 0 the edge opposite a (b to c), 1 opposite b (c to a), 2
// opposite c (a to b); edges without their bit are drawn hard so that
// triangles of one tessellated polygon show no seam.
struct TriangleRef {
  zk::Point a;
  zk::Point b;
  zk::Point c;
  std::uint32_t edgeMask = 0;
};

struct ImageRef {
  std::uint32_t image = kNoImage;  // image-table index
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 1.0f;
  float vMax = 1.0f;
  std::uint32_t colorMatrix = 0;  // into colorMatrices; 0 none
  bool linearSource = false;      // pixels hold linear light rather than sRGB
  bool nearest = false;           // sampling snaps to the nearest texel
};

// graded = r·rows[0] + g·rows[1] + b·rows[2] + a·rows[3] + rows[4], in linear light.
struct ColorMatrixRef {
  float rows[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
};

class DisplayList {
 public:
  static constexpr std::uint32_t kDefaultTableLimit = 0xFFFFFFFEu;

  // An empty list in its reset state. `tableLimit` caps the clip and
  // transform tables (at least 1: the base entries).
  explicit DisplayList(std::uint32_t tableLimit = kDefaultTableLimit);

  // ---- adding -------------------------------------------------------------
  void AddRect(const zk::Rect& rect, std::uint32_t color);
  void AddRectOutline(const zk::Rect& rect, std::uint32_t color, float width);
  void AddPattern(const zk::Rect& rect, std::uint32_t color, std::uint32_t patternId, float scale);
  void AddRoundedRect(const zk::Rect& rect, float radius, std::uint32_t color);
  // The width is stored in 8.8 fixed point: 0 for width ≤ 0, else
  // trunc(min(width, 255.99) × 256 + 0.5).
  void AddRoundedRectOutline(const zk::Rect& rect, float radius, std::uint32_t color, float width);
  void AddLine(zk::Point p0, zk::Point p1, std::uint32_t color, float width);
  void AddCircle(zk::Point centre, float radius, std::uint32_t color);
  void AddText(const zk::Rect& rect, std::uint32_t color, std::wstring_view text, float size, std::uint16_t family,
               std::uint16_t textFlags);
  void AddTextRun(const zk::Rect& rect, std::uint32_t color, std::uint32_t run);
  void AddImage(const zk::Rect& rect, std::uint32_t image, float opacity);
  void AddImageRegion(const zk::Rect& rect, std::uint32_t image, float opacity, float uMin, float vMin, float uMax,
                      float vMax, bool nearest);
  // `matrix` points at 20 floats, row 0 first; null adds no grade.
  void AddImageGraded(const zk::Rect& rect, std::uint32_t image, float opacity, float uMin, float vMin, float uMax,
                      float vMax, const float* matrix, bool linearSource, bool nearest);
  void AddIconMarkup(const zk::Rect& rect, std::uint32_t color, std::string_view markup);
  void AddIcon(const zk::Rect& rect, std::uint32_t color, std::uint32_t icon);
  // Degenerate triangles (twice the area ≤ 0.000001) are dropped.
  void AddTriangle(zk::Point a, zk::Point b, zk::Point c, std::uint32_t color, std::uint32_t edgeMask);

  // Appends a prepared command, stamping its class, clip, transform and opacity.
  void Push(const Command& command);

  // ---- state --------------------------------------------------------------
  // The clip is mapped to screen points, intersected with the current clip
  // and stored unless equal to it. The transform and opacity come composed.
  void PushClip(const zk::Rect& rect);
  void PopClip();
  void PushTransform(const zk::Matrix3x2& transform);
  void PopTransform();
  void PushOpacity(float opacity);  // clamped to 0..1
  void PopOpacity();

  zk::Rect TransformToScreen(const zk::Rect& rect) const;
  std::uint32_t ApplyOpacity(std::uint32_t color) const;
  void Stamp(Command& command) const;
  float CurrentOpacity() const { return opacityStack.back(); }
  // The current clip rectangle; an empty one under a hidden clip.
  zk::Rect CurrentClip() const;

  // The stored text or markup; empty when the reference reaches beyond it.
  std::wstring_view TextOf(const TextRunRef& run) const;
  std::string_view MarkupOf(const IconRef& icon) const;

  void Seal();
  void Clear();
  void ResetState();

  std::vector<Command> commands;
  std::vector<Batch> batches;
  std::vector<zk::Rect> clipRects;
  std::vector<zk::Matrix3x2> transforms;
  std::vector<TextRunRef> textRuns;
  std::vector<wchar_t> chars;
  std::vector<IconRef> iconRefs;
  std::vector<TriangleRef> triangles;
  std::vector<ImageRef> images;
  std::vector<ColorMatrixRef> colorMatrices;
  std::uint32_t unsupportedCount = 0;
  std::vector<std::uint8_t> markup;
  std::vector<std::uint32_t> clipStack;
  std::vector<std::uint32_t> transformStack;
  std::vector<float> opacityStack;
  bool sealed = false;

 private:
  void AddImageCommand(const zk::Rect& rect, float opacity, const ImageRef& ref);

  std::uint32_t tableLimit_;
};

static_assert(sizeof(wchar_t) == 4, "text runs hold 32-bit characters");

}  // namespace zk::ui::render
