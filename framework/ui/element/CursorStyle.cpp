#include "framework/ui/element/CursorStyle.h"

#include <algorithm>

#include "framework/ui/element/Element.h"
#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

#define ZK_CURSOR_SVG(body)                                                                           \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#FFFFFF\" " \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

constexpr const char* kDiagonalDown = ZK_CURSOR_SVG("<path d=\"M3 9V3h6M21 15v6h-6M4 4l16 16\"/>");
constexpr const char* kDiagonalUp = ZK_CURSOR_SVG("<path d=\"M15 3h6v6M9 21H3v-6M20 4L4 20\"/>");
constexpr const char* kChevronRight = ZK_CURSOR_SVG("<path d=\"M9 5l7 7-7 7\"/>");
constexpr const char* kChevronLeft = ZK_CURSOR_SVG("<path d=\"M15 5l-7 7 7 7\"/>");
constexpr const char* kDoubleRight = ZK_CURSOR_SVG("<path d=\"M5 5l7 7-7 7M12 5l7 7-7 7\"/>");
constexpr const char* kDoubleLeft = ZK_CURSOR_SVG("<path d=\"M19 5l-7 7 7 7M12 5l-7 7 7 7\"/>");
constexpr const char* kSwap = ZK_CURSOR_SVG("<path d=\"M4 8h16M16 4l4 4-4 4M20 16H4M8 12l-4 4 4 4\"/>");
constexpr const char* kInward = ZK_CURSOR_SVG("<path d=\"M3 6l6 6-6 6M21 6l-6 6 6 6\"/>");
constexpr const char* kOutward = ZK_CURSOR_SVG("<path d=\"M9 6l-6 6 6 6M15 6l6 6-6 6\"/>");
constexpr const char* kGauge = ZK_CURSOR_SVG("<path d=\"M4 17a8 8 0 1 1 16 0M12 17l4-6\"/>");
constexpr const char* kScissors = ZK_CURSOR_SVG(
    "<circle cx=\"6\" cy=\"6\" r=\"3\"/><circle cx=\"6\" cy=\"18\" r=\"3\"/>"
    "<path d=\"M20 4L8.1 15.9M14.5 14.5L20 20M8.1 8.1L12 12\"/>");
constexpr const char* kSelectForward = ZK_CURSOR_SVG("<path d=\"M12 6h9M12 18h9M2 12h8M7 9l3 3-3 3\"/>");
constexpr const char* kSelectBackward = ZK_CURSOR_SVG("<path d=\"M3 6h9M3 18h9M22 12h-8M17 9l-3 3 3 3\"/>");
constexpr const char* kPen = ZK_CURSOR_SVG("<path d=\"M3 3l7 18 3-8 8-3z\"/><circle cx=\"11\" cy=\"11\" r=\"1.5\"/>");
constexpr const char* kPlus = ZK_CURSOR_SVG("<path d=\"M12 4v16M4 12h16\"/>");
constexpr const char* kHand = ZK_CURSOR_SVG(
    "<path d=\"M8 13V5a1.5 1.5 0 0 1 3 0v6M11 11V4a1.5 1.5 0 0 1 3 0v7M14 11V5a1.5 1.5 0 0 1 3 0v7"
    "M17 12V8a1.5 1.5 0 0 1 3 0v7a7 7 0 0 1-7 7h-1a7 7 0 0 1-6-3l-3-5a1.5 1.5 0 0 1 2.5-1.5L8 15\"/>");
constexpr const char* kHandGrab = ZK_CURSOR_SVG(
    "<path d=\"M7 11V9a1.5 1.5 0 0 1 3 0v2M10 10V8a1.5 1.5 0 0 1 3 0v2M13 10V9a1.5 1.5 0 0 1 3 0v2"
    "M16 11a1.5 1.5 0 0 1 3 0v3a7 7 0 0 1-7 7h-1a6 6 0 0 1-6-6v-3a1.5 1.5 0 0 1 3 0\"/>");
constexpr const char* kZoomIn =
    ZK_CURSOR_SVG("<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6M10 7v6M7 10h6\"/>");
constexpr const char* kZoomOut = ZK_CURSOR_SVG("<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6M7 10h6\"/>");
constexpr const char* kEyedropper =
    ZK_CURSOR_SVG("<path d=\"M2 22l1-4 10-10 3 3-10 10zM14 7l3-3a2.1 2.1 0 0 1 3 3l-3 3\"/>");
constexpr const char* kMove =
    ZK_CURSOR_SVG("<path d=\"M12 2v20M2 12h20M9 5l3-3 3 3M9 19l3 3 3-3M5 9l-3 3 3 3M19 9l3 3-3 3\"/>");
constexpr const char* kNotAllowed =
    ZK_CURSOR_SVG("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M5.6 5.6l12.8 12.8\"/>");

// The overlay pointer's own glyphs.
constexpr const char* kOverlayArrow = ZK_CURSOR_SVG("<path d=\"M4 3l15 6.5-6.5 2L10 19z\"/>");
constexpr const char* kOverlayHand = ZK_CURSOR_SVG(
    "<path d=\"M8 13V3.5a1.5 1.5 0 0 1 3 0V11M11 10.5V9a1.5 1.5 0 0 1 3 0v2M14 10.5a1.5 1.5 0 0 1 3 0V12"
    "M17 11.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7h-1a7 7 0 0 1-6-3l-2.5-4.5a1.5 1.5 0 0 1 2.6-1.5L8 15\"/>");
constexpr const char* kOverlayIBeam = ZK_CURSOR_SVG("<path d=\"M5 4h14M12 4v16M9 20h6M5 4v2M19 4v2\"/>");
constexpr const char* kOverlayLeftRight = ZK_CURSOR_SVG("<path d=\"M3 12h18M7 8l-4 4 4 4M17 8l4 4-4 4\"/>");
constexpr const char* kOverlayUpDown = ZK_CURSOR_SVG("<path d=\"M12 3v18M8 7l4-4 4 4M8 17l4 4 4-4\"/>");
constexpr const char* kOverlayCrosshair =
    ZK_CURSOR_SVG("<circle cx=\"12\" cy=\"12\" r=\"6\"/><path d=\"M12 2v4M12 18v4M2 12h4M18 12h4\"/>");

#undef ZK_CURSOR_SVG

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFE5484Du;
constexpr std::uint32_t kAmber = 0xFFF5C518u;

CursorSvg One(const char* svg, std::uint32_t argb, Point hotspot = {16.0f, 16.0f}) {
  CursorSvg c;
  c.layers[0].svg = svg;
  c.layers[0].argb = argb;
  c.layerCount = 1;
  c.hotspot = hotspot;
  return c;
}

CursorSvg FullCanvas(const char* svg, Point hotspot) {
  CursorSvg c = One(svg, kWhite, hotspot);
  c.layers[0].rect = {0.0f, 0.0f, 32.0f, 32.0f};
  return c;
}

Color FromArgb(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  if (a == 0) a = 255;
  return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(a) / 255.0f};
}

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// The deepest visible, hit-testable element under the point, enabled or not.
Element* DeepestAt(Element* e, Point p) {
  if (e == nullptr || !e->visible || !e->hitTestVisible || !Contains(e->bounds, p)) return nullptr;
  for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
    if (Element* hit = DeepestAt(it->get(), p)) return hit;
  return e;
}

bool DisabledInTree(const Element* e) {
  return !e->IsEnabledInTree();
}

bool TooltipWalk(Element* from, Point point, TooltipQuery& out) {
  for (Element* e = from; e != nullptr; e = e->parent) {
    const std::wstring_view text = e->OnQueryTooltip(point);
    if (!text.empty()) {
      out.text = std::wstring(text);
      out.image = e->OnQueryTooltipImage(point);
      return true;
    }
  }
  return false;
}

}  // namespace

CursorSvg CursorSvgForStyle(CursorStyle style) {
  switch (style) {
    case CursorStyle::ResizeDiagonalDown:
      return One(kDiagonalDown, kWhite);
    case CursorStyle::ResizeDiagonalUp:
      return One(kDiagonalUp, kWhite);
    case CursorStyle::ChevronRight:
      return One(kChevronRight, kRed);
    case CursorStyle::ChevronLeft:
      return One(kChevronLeft, kRed);
    case CursorStyle::DoubleChevronRight:
      return One(kDoubleRight, kAmber);
    case CursorStyle::DoubleChevronLeft:
      return One(kDoubleLeft, kAmber);
    case CursorStyle::SwapArrows:
      return One(kSwap, kWhite);
    case CursorStyle::ChevronsInward:
      return One(kInward, kWhite);
    case CursorStyle::ChevronsOutward:
      return One(kOutward, kWhite);
    case CursorStyle::Gauge:
      return One(kGauge, kWhite);
    case CursorStyle::Scissors:
      return One(kScissors, kWhite);
    case CursorStyle::SelectForward:
      return One(kSelectForward, kWhite, {7.0f, 16.0f});
    case CursorStyle::SelectBackward:
      return One(kSelectBackward, kWhite, {25.0f, 16.0f});
    case CursorStyle::Pen:
      return One(kPen, kWhite, {5.0f, 5.0f});
    case CursorStyle::PenAdd: {
      CursorSvg c = One(kPen, kWhite, {5.0f, 5.0f});
      c.layers[0].rect = {2.0f, 2.0f, 24.0f, 24.0f};
      c.layers[1].svg = kPlus;
      c.layers[1].rect = {19.0f, 19.0f, 11.0f, 11.0f};
      c.layers[1].argb = kWhite;
      c.layerCount = 2;
      return c;
    }
    case CursorStyle::Hand:
      return One(kHand, kWhite);
    case CursorStyle::HandGrab:
      return One(kHandGrab, kWhite);
    case CursorStyle::ZoomIn:
      return One(kZoomIn, kWhite, {14.0f, 14.0f});
    case CursorStyle::ZoomOut:
      return One(kZoomOut, kWhite, {14.0f, 14.0f});
    case CursorStyle::Eyedropper:
      return One(kEyedropper, kWhite, {4.0f, 28.0f});
    case CursorStyle::Move:
      return One(kMove, kWhite);
    case CursorStyle::NotAllowed:
      return One(kNotAllowed, kRed);
    default:
      return {};
  }
}

CursorSvg OverlayCursorSvgForStyle(CursorStyle style) {
  switch (style) {
    case CursorStyle::Inherit:
    case CursorStyle::Hidden:
      return {};
    case CursorStyle::Arrow:
      return FullCanvas(kOverlayArrow, {5.38f, 6.25f});
    case CursorStyle::PointingHand:
      return FullCanvas(kOverlayHand, {10.67f, 2.67f});
    case CursorStyle::IBeam:
      return One(kOverlayIBeam, kWhite);
    case CursorStyle::ResizeLeftRight:
      return One(kOverlayLeftRight, kWhite);
    case CursorStyle::ResizeUpDown:
      return One(kOverlayUpDown, kWhite);
    case CursorStyle::Crosshair:
      return One(kOverlayCrosshair, kWhite);
    default:
      return CursorSvgForStyle(style);
  }
}

void PaintOverlayCursor(Renderer& renderer, CursorStyle style, Point position, float size) {
  if (style == CursorStyle::Inherit || style == CursorStyle::Hidden) return;
  CursorSvg art = OverlayCursorSvgForStyle(style);
  if (art.layerCount == 0) art = OverlayCursorSvgForStyle(CursorStyle::Arrow);
  const float s = std::max(size, 16.0f) / 32.0f;
  const Point origin{position.x - art.hotspot.x * s, position.y - art.hotspot.y * s};
  const float o = std::max(2.0f * s, 2.0f);
  const Point offsets[8] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-o, -o}, {o, -o}, {-o, o}, {o, o}};
  const Color halo{16.0f / 255.0f, 16.0f / 255.0f, 18.0f / 255.0f, 1.0f};
  const auto place = [&](const CursorSvg::Layer& layer, Point shift) {
    return Rect{origin.x + layer.rect.x * s + shift.x, origin.y + layer.rect.y * s + shift.y, layer.rect.width * s,
                layer.rect.height * s};
  };
  for (const Point& shift : offsets)
    for (int i = 0; i < art.layerCount; ++i)
      if (art.layers[i].svg) renderer.DrawSvgIcon(art.layers[i].svg, place(art.layers[i], shift), halo);
  for (int i = 0; i < art.layerCount; ++i)
    if (art.layers[i].svg)
      renderer.DrawSvgIcon(art.layers[i].svg, place(art.layers[i], {0, 0}), FromArgb(art.layers[i].argb));
}

TooltipQuery ResolveTooltipQuery(Element* root, Element* fallback, Point point) {
  TooltipQuery out;
  if (Element* deepest = DeepestAt(root, point)) {
    for (Element* e = deepest; e != nullptr; e = e->parent) {
      if (DisabledInTree(e) && !e->disabledReason.empty()) {
        out.text = e->disabledReason;
        return out;
      }
    }
    if (TooltipWalk(deepest, point, out)) return out;
  }
  if (TooltipWalk(fallback, point, out)) return out;
  return {};
}

std::wstring ResolveTooltip(Element* root, Element* fallback, Point point) {
  return ResolveTooltipQuery(root, fallback, point).text;
}

}  // namespace zk::ui
