#pragma once
// Window chrome painters. Elements do not draw their own chrome (surfaces, control
// faces, focus rings, dividers, glyphs, scroll bar and slider parts, tabs, carets, menu
// rows, tooltips, caption bars and caption buttons): they describe a primitive with
// options and hand it to the current painter, so a theme can change the look of every
// control at once. A registry holds named painters and makes current the one the
// selected theme asks for; only the default painter is built in.
//
// Threads: the registry is created once, thread-safely, on first use; after that
// registering, selecting and drawing belong to the interface thread (no locks).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/Color.h"
#include "framework/core/Geometry.h"
#include "framework/ui/motion/SurfaceLight.h"

namespace zk::ui {

class Renderer;

enum class ChromePrimitive : std::int32_t {
  WindowFrame = 0,
  Surface = 1,
  ButtonFace = 2,
  ButtonFaceDown = 3,
  Frame = 4,
  Popup = 5,
  FocusRing = 6,
  SeparatorLine = 7,
  CheckMark = 8,
  Dot = 9,
  ChevronUp = 10,
  ChevronDown = 11,
  ChevronLeft = 12,
  ChevronRight = 13,
  ScrollThumb = 14,
  ScrollTrack = 15,
  SliderTrack = 16,
  SliderThumb = 17,
  ProgressTrack = 18,
  ProgressFill = 19,
  Tab = 20,
  TextSelection = 21,
  Caret = 22,
  DisclosureArrow = 23,
  CloseGlyph = 24,
  MenuBarItem = 25,
  MenuItem = 26,
  MenuCheck = 27,
  SubmenuArrow = 28,
  Tooltip = 29,
  CaptionBar = 30,
  CaptionClose = 31,
  CaptionMinimize = 32,
  CaptionMaximize = 33,
  CaptionRestore = 34,
  CaptionMenu = 35,
  CaptionTitle = 36,
  DisabledOverlay = 37,
};

// Bits of a primitive's state.
namespace ChromeState {
inline constexpr std::uint16_t Hovered = 1;
inline constexpr std::uint16_t Pressed = 2;
inline constexpr std::uint16_t Focused = 4;
inline constexpr std::uint16_t Disabled = 8;
inline constexpr std::uint16_t Checked = 16;
inline constexpr std::uint16_t Accent = 32;
inline constexpr std::uint16_t Active = 64;  // the window is active
inline constexpr std::uint16_t Indeterminate = 128;
}  // namespace ChromeState

// What a primitive is drawn with. Callers start from all-zero options. The line
// direction's meaning is per primitive (0: none); `inset` is used by Tab.
struct ChromeOptions {
  zk::Rect rect;
  std::uint16_t state = 0;
  std::uint8_t lineDirection = 0;
  zk::Color fill{0, 0, 0, 0};
  zk::Color border{0, 0, 0, 0};
  float borderWidth = 0.0f;
  float radius = 0.0f;
  float inset = 0.0f;
  SurfaceElevation elevation = SurfaceElevation::Flat;
};

// What a painter says about painted captions.
struct CaptionLayout {
  bool windowMenu = true;
  bool closeLeading = false;
  bool minimize = true;
  bool maximize = true;
  bool closeTrailing = true;
  bool centerTitle = false;
  bool neutralColors = false;
  float titlePadding = 12.0f;  // points
  zk::Thickness insets{1, 1, 1, 1};
};

class ChromePainter {
 public:
  virtual ~ChromePainter() = default;
  // Draws; answers the content rectangle (surfaces and the caption bar: moved in by the
  // border width) or the rectangle drawn.
  virtual zk::Rect DrawPrimitive(Renderer& renderer, ChromePrimitive primitive, const ChromeOptions& options) const = 0;
  virtual int ScrollbarThumbStyle() const { return 0; }  // 1: fixed-length thumbs
  virtual int EmptyScrollbarStyle() const { return 0; }  // 1: nothing to scroll draws nothing
  virtual zk::Point PressedContentOffset() const { return {}; }
  virtual zk::Thickness OverlayShadowInsets() const { return {}; }
  virtual zk::Thickness WindowFrameInsets() const { return {}; }
  virtual CaptionLayout GetCaptionLayout() const = 0;
  virtual bool UsesFilledDefaultAction() const { return true; }
  virtual bool UsesStructuralFrames() const { return false; }
  virtual bool InvertsPressedChrome() const { return false; }
  virtual bool UsesDialogWindowChrome() const { return false; }
};

// The current painter; everything draws through it. Never null once the registry
// exists (InitializeChromePainters, called by every renderer's constructor).
extern const ChromePainter* gChromePainter;

void InitializeChromePainters();
// False for an empty id or a null painter; else replaces the entry with that id or
// appends one, re-selects and answers true.
bool RegisterChromePainter(std::string id, std::shared_ptr<const ChromePainter> painter);
std::string SelectedChromePainterId();
std::unique_ptr<ChromePainter> CreateDefaultChromePainter();
// Which painter a registered theme asks for (an empty painter id: the default); the
// choice is re-applied at once when that theme is selected.
void SetThemeChromePainter(std::string_view themeId, std::string_view painterId);

// The rim of a chrome surface: lit (PaintSurfaceRim) unless the painter uses dialog
// window chrome, then a plain outline.
void PaintChromeRim(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& colour, float width,
                    SurfaceElevation elevation);
// The browsers' folder cells: a stacked card look (answering where the thumbnail goes)
// and the folder badge over it.
zk::Rect PrepareFolderThumbnail(Renderer& renderer, const zk::Rect& rect);
void PaintFolderThumbnailCue(Renderer& renderer, const zk::Rect& rect);

// Of two ink colours, the one with the higher contrast against the background (the
// first on a tie) when that contrast is at least 4.5; else black on light and white on
// dark backgrounds (relative luminance above 0.18 is light).
zk::Color ReadableInkOn(const zk::Color& background, const zk::Color& first, const zk::Color& second);

}  // namespace zk::ui
