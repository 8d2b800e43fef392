#pragma once
// The one layout of every title, caption and motion-graphic text: a title render
// request becomes lines of shaped glyphs placed in output pixels (the text engine
// shapes each line with bidirectional runs and per-character fallback, and wraps at word
// boundaries within the box), with the title's box hugged to the text or fixed. The
// rasterizer draws the lines; MeasureTitleLayout reports them as plain numbers for the
// title editor, the frame description, the hug box of program frames, the motion-graphic
// text plates and the background plates.
//
// Geometry: output pixels, origin top left, y down. Lines always sit at a uniform pitch
// of fontSize × lineHeight; a line's baseline is 0.8 × fontSize below its top. Text
// positions are indices of wide characters of the request text (the engine shapes wide
// text, so no second index space exists).
//
// Threads: pure functions of their arguments (the font faces they share are safe on
// any thread); a TitleLayout belongs to its caller.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/text/TextShaping.h"
#include "gfx/raster/titles/TitleFonts.h"
#include "gfx/raster/titles/TitleRenderRequest.h"

namespace mt::gfx {

// Edges, not a size; empty when right is not above left or bottom not above top.
struct TitleRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool Empty() const { return !(right > left) || !(bottom > top); }
  friend bool operator==(const TitleRect&, const TitleRect&) = default;
};

// An asked range of the request text, end exclusive.
struct TitleTextRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

struct TitleLineMetrics {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;  // after the last character; trailing line breaks excluded, spaces kept
  TitleRect rect;         // horizontal: the line without trailing white space; vertical: its slot
  float baseline = 0.0f;
};

struct TitleRangeMetrics {
  std::uint32_t begin = 0;  // as asked
  std::uint32_t end = 0;
  bool found = false;  // at least one visible glyph extent
  TitleRect rect;      // union over the lines it touches; zeros when not found
  std::uint32_t firstLine = 0;
  std::uint32_t lastLine = 0;
};

struct TitleLayoutMetrics {
  TitleRect paragraph;  // union of the line rects; zero-size at textBox's top left without lines
  TitleRect textBox;    // inside the box padding, where text is laid out
  TitleRect plate;      // the box after hugging
  std::vector<TitleLineMetrics> lines;
  std::vector<TitleRangeMetrics> ranges;  // one per asked range, in order
  std::int32_t lastLineFitting = -1;      // last line from the first whose bottom fits textBox (+0.01)
  bool overflows = false;                 // paragraph passes an edge of textBox by more than 0.01
  float boxWidth = 0.0f;
  float boxHeight = 0.0f;
};

// One laid-out line.
struct TitleFrameLine {
  std::uint32_t begin = 0;      // first character
  std::uint32_t end = 0;        // after the last character, line breaks excluded
  std::uint32_t rangeEnd = 0;   // after the line's breaks (the next line's begin)
  zk::text::ShapedLine shaped;  // glyph clusters count from `begin`; tracking applied
  bool rightToLeft = false;     // some glyphs run right to left
  bool justify = false;         // justified: a wrapped line that does not end its paragraph
  double x = 0.0;               // the line's origin
  double baseline = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

struct TitleLayout {
  TitleFontResolution font;
  TitleFace face;
  std::wstring text;
  double boxWidth = 0.0;  // the wrap width
  double layoutWidth = 0.0;
  double layoutHeight = 0.0;
  double contentHeight = 0.0;
  double widestLine = 0.0;
  double textX = 0.0;
  double textY = 0.0;
  double textWidth = 0.0;
  double textHeight = 0.0;
  double boxX = 0.0;
  double boxY = 0.0;
  double boxHeight = 0.0;
  std::vector<TitleFrameLine> lines;
};

// Lays the request out; false when no font face can be had. The output size is not
// checked (callers do).
bool BuildTitleLayout(const TitleRenderRequest& request, TitleLayout& layout);

// The union box of [begin, end) over the lines it touches, as left, top, right, bottom;
// true only for a box of positive width and height. Right-to-left lines measure from
// their glyphs, so a logical range that splits visually still gets one box.
bool RangeBoxInFrame(const std::vector<TitleFrameLine>& lines, std::uint32_t begin, std::uint32_t end, TitleRect& rect,
                     std::uint32_t* firstLine = nullptr, std::uint32_t* lastLine = nullptr);

// The request measured. Empty on failure with the sentence in `error`:
// "The title raster request is empty or invalid." for a size not above 0,
// "Core Text could not lay out the title text." when no layout could be made.
std::optional<TitleLayoutMetrics> MeasureTitleLayout(const TitleRenderRequest& request,
                                                     const std::vector<TitleTextRange>& ranges, std::string& error);
// As above over a layout already built.
TitleLayoutMetrics MeasureBuiltTitleLayout(const TitleRenderRequest& request, const TitleLayout& layout,
                                           const std::vector<TitleTextRange>& ranges);

namespace detail {
// Fills paragraph, lastLineFitting and overflows from lines and textBox.
void FinishTitleLayoutMetrics(TitleLayoutMetrics& metrics);
// The rounded background plates to fill: none for the box fit (the caller fills the
// box), one around all visible lines, or one per visible line.
std::vector<TitleRect> TitleBackgroundPlates(const TitleRenderRequest& request, const TitleLayoutMetrics& metrics);
}  // namespace detail

inline constexpr const char* kTitleRequestInvalid = "The title raster request is empty or invalid.";
inline constexpr const char* kTitleLayoutFailed = "Core Text could not lay out the title text.";

}  // namespace mt::gfx
