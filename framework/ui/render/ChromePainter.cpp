#include "framework/ui/render/ChromePainter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "framework/ui/motion/Motion.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/SurfaceLighting.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {

const ChromePainter* gChromePainter = nullptr;

namespace {

// 24-unit stroke icons: no fill, stroke width 2, round caps and joins.
#define ZK_STROKE_ICON(body) "<svg viewBox=\"0 0 24 24\" fill=\"none\">" body "</svg>"
constexpr const char* kCheckIcon = ZK_STROKE_ICON("<path d=\"M20 6 9 17l-5-5\"/>");
constexpr const char* kChevronUpIcon = ZK_STROKE_ICON("<path d=\"m18 15-6-6-6 6\"/>");
constexpr const char* kChevronDownIcon = ZK_STROKE_ICON("<path d=\"m6 9 6 6 6-6\"/>");
constexpr const char* kChevronLeftIcon = ZK_STROKE_ICON("<path d=\"m15 18-6-6 6-6\"/>");
constexpr const char* kChevronRightIcon = ZK_STROKE_ICON("<path d=\"m9 18 6-6-6-6\"/>");
constexpr const char* kCloseIcon = ZK_STROKE_ICON("<path d=\"M18 6 6 18\"/><path d=\"m6 6 12 12\"/>");
constexpr const char* kMinimizeIcon = ZK_STROKE_ICON("<path d=\"M5 12h14\"/>");
constexpr const char* kMaximizeIcon = ZK_STROKE_ICON("<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" rx=\"2\"/>");
constexpr const char* kRestoreIcon = ZK_STROKE_ICON(
    "<rect x=\"8\" y=\"8\" width=\"14\" height=\"14\" rx=\"2\"/>"
    "<path d=\"M4 16c-1.1 0-2-.9-2-2V4c0-1.1.9-2 2-2h10c1.1 0 2 .9 2 2\"/>");
constexpr const char* kMenuIcon = ZK_STROKE_ICON("<path d=\"M4 6h16\"/><path d=\"M4 12h16\"/><path d=\"M4 18h16\"/>");
constexpr const char* kFolderIcon = ZK_STROKE_ICON(
    "<path d=\"M20 20a2 2 0 0 0 2-2V8a2 2 0 0 0-2-2h-7.9a2 2 0 0 1-1.69-.9L9.6 3.9A2 2 0 0 0 7.93 3H4a2 2 0 0 0-2 "
    "2v13a2 "
    "2 0 0 0 2 2Z\"/>");
#undef ZK_STROKE_ICON

bool Visible(const zk::Color& c) {
  return c.a > 0.001f;
}

zk::Color WithAlpha(zk::Color c, float a) {
  c.a = a;
  return c;
}

void Fill(Renderer& r, const ChromeOptions& o) {
  if (!Visible(o.fill)) return;
  if (o.radius > 0.5f) {
    r.FillRoundedRect(o.rect, o.radius, o.fill);
  } else {
    r.FillRect(o.rect, o.fill);
  }
}

void Border(Renderer& r, const ChromeOptions& o) {
  if (!(o.borderWidth > 0.0f) || !Visible(o.border)) return;
  if (o.radius > 0.5f) {
    r.DrawRoundedRect(o.rect, o.radius, o.border, o.borderWidth);
  } else {
    r.DrawRect(o.rect, o.border, o.borderWidth);
  }
}

void DrawSurface(Renderer& r, ChromePrimitive p, const ChromeOptions& o) {
  if (o.elevation != SurfaceElevation::Flat && Visible(o.fill)) {
    if (p == ChromePrimitive::Surface) render::PaintSurfaceShadow(r, o.rect, o.radius, o.elevation, GetTheme().shadow);
    Fill(r, o);
    render::PaintSurfaceShading(r, o.rect, o.radius, o.fill, o.elevation);
    render::PaintSurfaceRim(r, o.rect, o.radius, o.border, o.borderWidth, o.elevation);
    return;
  }
  Fill(r, o);
  Border(r, o);
}

zk::Rect Deflate(const zk::Rect& r, float by) {
  return {r.x + by, r.y + by, std::max(r.width - 2 * by, 0.0f), std::max(r.height - 2 * by, 0.0f)};
}

zk::Rect CentredSquare(const zk::Rect& r, float side) {
  return {r.x + (r.width - side) / 2.0f, r.y + (r.height - side) / 2.0f, side, side};
}

const char* ChevronFor(ChromePrimitive p) {
  switch (p) {
    case ChromePrimitive::ChevronUp:
      return kChevronUpIcon;
    case ChromePrimitive::ChevronDown:
      return kChevronDownIcon;
    case ChromePrimitive::ChevronLeft:
      return kChevronLeftIcon;
    default:
      return kChevronRightIcon;
  }
}

void DrawCaptionButton(Renderer& r, ChromePrimitive p, const ChromeOptions& o) {
  const Theme& t = GetTheme();
  const zk::Rect inner = Deflate(o.rect, t.spaceXS);
  const bool pressed = (o.state & ChromeState::Pressed) != 0;
  const bool hovered = (o.state & ChromeState::Hovered) != 0;
  const bool close = p == ChromePrimitive::CaptionClose;
  if (pressed || hovered) {
    const zk::Color plate =
        close ? WithAlpha(t.danger, pressed ? 0.86f : 0.68f) : (pressed ? t.controlPressed : t.controlHover);
    r.FillRoundedRect(inner, t.radiusSmall, plate);
  }
  const float side = std::min({inner.width, inner.height, t.controlHeight * 0.42f});
  const zk::Color ink = pressed && !close ? ReadableInkOn(t.controlPressed, t.textOnAccent, o.border) : o.border;
  const char* icon = close                                   ? kCloseIcon
                     : p == ChromePrimitive::CaptionMinimize ? kMinimizeIcon
                     : p == ChromePrimitive::CaptionMaximize ? kMaximizeIcon
                     : p == ChromePrimitive::CaptionRestore  ? kRestoreIcon
                                                             : kMenuIcon;
  r.DrawSvgIcon(icon, CentredSquare(inner, side), ink);
}

class DefaultChromePainter final : public ChromePainter {
 public:
  zk::Rect DrawPrimitive(Renderer& r, ChromePrimitive p, const ChromeOptions& o) const override {
    using P = ChromePrimitive;
    switch (p) {
      case P::WindowFrame:
      case P::Surface:
      case P::ButtonFace:
      case P::ButtonFaceDown:
      case P::Frame:
      case P::Popup:
      case P::Tooltip:
        DrawSurface(r, p, o);
        return Deflate(o.rect, o.borderWidth);
      case P::FocusRing: {
        // The ring of an element that just took focus fades in while it shrinks onto it.
        const FocusArrival arrival = CurrentFocusArrival();
        if (arrival.progress >= 1.0f && arrival.outset <= 0.0f) {
          DrawSurface(r, p, o);
          return o.rect;
        }
        ChromeOptions grown = o;
        const float d = arrival.outset;
        grown.rect = {o.rect.x - d, o.rect.y - d, o.rect.width + 2 * d, o.rect.height + 2 * d};
        if (o.radius > 0.5f) grown.radius += d;
        grown.fill.a *= arrival.progress;
        grown.border.a *= arrival.progress;
        DrawSurface(r, p, grown);
        return grown.rect;
      }
      case P::SeparatorLine:
        if (o.borderWidth > 0.0f && Visible(o.border) && o.lineDirection != 0) {
          const zk::Point end = o.lineDirection == 1 ? zk::Point{o.rect.x + o.rect.width, o.rect.y}
                                                     : zk::Point{o.rect.x, o.rect.y + o.rect.height};
          r.DrawLine({o.rect.x, o.rect.y}, end, o.border, o.borderWidth);
        } else {
          Fill(r, o);
          Border(r, o);
        }
        return o.rect;
      case P::CheckMark:
      case P::MenuCheck:
        r.DrawSvgIcon(kCheckIcon, o.rect, o.border);
        return o.rect;
      case P::Dot:
        if (Visible(o.fill)) r.FillRoundedRect(o.rect, std::min(o.rect.width, o.rect.height) * 0.5f, o.fill);
        Border(r, o);
        return o.rect;
      case P::ChevronUp:
      case P::ChevronDown:
      case P::ChevronLeft:
      case P::ChevronRight:
        r.DrawSvgIcon(ChevronFor(p), o.rect, o.border);
        return o.rect;
      case P::Tab:
        Fill(r, o);
        if ((o.state & ChromeState::Checked) != 0 && o.borderWidth > 0.0f && Visible(o.border)) {
          const float i = std::max(o.inset, 0.0f);
          const float y = o.lineDirection == 3 ? o.rect.y : o.rect.y + o.rect.height - o.borderWidth;
          r.FillRect({o.rect.x + i, y, std::max(o.rect.width - 2 * i, 0.0f), o.borderWidth}, o.border);
        }
        return o.rect;
      case P::Caret:
        r.DrawLine({o.rect.x, o.rect.y}, {o.rect.x, o.rect.y + o.rect.height}, o.fill, std::max(o.rect.width, 1.0f));
        return o.rect;
      case P::DisclosureArrow:
      case P::SubmenuArrow: {
        const P chevron = o.lineDirection == 3   ? P::ChevronUp
                          : o.lineDirection == 4 ? P::ChevronDown
                          : o.lineDirection == 5 ? P::ChevronLeft
                                                 : P::ChevronRight;
        return DrawPrimitive(r, chevron, o);
      }
      case P::CloseGlyph:
        r.DrawSvgIcon(kCloseIcon, CentredSquare(o.rect, std::min(o.rect.width, o.rect.height)), o.border);
        return o.rect;
      case P::CaptionBar: {
        const Theme& t = GetTheme();
        Fill(r, o);
        if ((o.state & ChromeState::Active) != 0) {
          r.FillRect({o.rect.x, o.rect.y, o.rect.width, std::max(2.0f * t.hairline, 1.0f)}, t.accent);
        }
        const float line = std::max(t.hairline, 1.0f);
        r.FillRect({o.rect.x, o.rect.y + o.rect.height - line, o.rect.width, line}, t.divider);
        return Deflate(o.rect, o.borderWidth);
      }
      case P::CaptionClose:
      case P::CaptionMinimize:
      case P::CaptionMaximize:
      case P::CaptionRestore:
      case P::CaptionMenu:
        DrawCaptionButton(r, p, o);
        return o.rect;
      case P::CaptionTitle:
      case P::DisabledOverlay:
        return o.rect;
      default:  // plain: scroll and slider parts, progress, selection, menu rows
        Fill(r, o);
        Border(r, o);
        return o.rect;
    }
  }

  CaptionLayout GetCaptionLayout() const override {
    CaptionLayout l;
    const Theme& t = GetTheme();
    l.titlePadding = t.spaceM;
    const float h = std::max(t.hairline, 0.0f);
    l.insets = {h, h, h, h};
    return l;
  }
};

struct Registry {
  std::vector<std::pair<std::string, std::shared_ptr<const ChromePainter>>> painters;
  std::shared_ptr<const ChromePainter> current;
  std::string selectedId = "default";
  std::map<std::string, std::string, std::less<>> themePainters;
  std::uint32_t observer = 0;

  void Reselect() {
    std::string wanted = "default";
    if (auto it = themePainters.find(SelectedThemeId()); it != themePainters.end() && !it->second.empty()) {
      wanted = it->second;
    }
    auto entry = std::find_if(painters.begin(), painters.end(), [&](const auto& e) { return e.first == wanted; });
    if (entry == painters.end()) entry = painters.begin();
    current = entry->second;
    gChromePainter = current.get();
    selectedId = entry->first;
  }
};

Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* r = new Registry();  // lives to the end of the process
    r->painters.emplace_back("default", std::shared_ptr<const ChromePainter>(CreateDefaultChromePainter()));
    r->observer = AddThemeObserver([r] { r->Reselect(); });
    r->Reselect();
    return r;
  }();
  return *registry;
}

double Luminance(const zk::Color& c) {
  auto lin = [](float v) {
    const double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(const zk::Color& a, const zk::Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

std::unique_ptr<ChromePainter> CreateDefaultChromePainter() {
  return std::make_unique<DefaultChromePainter>();
}

void InitializeChromePainters() {
  TheRegistry();
}

bool RegisterChromePainter(std::string id, std::shared_ptr<const ChromePainter> painter) {
  if (id.empty() || painter == nullptr) return false;
  Registry& r = TheRegistry();
  auto entry = std::find_if(r.painters.begin(), r.painters.end(), [&](const auto& e) { return e.first == id; });
  if (entry != r.painters.end()) {
    entry->second = std::move(painter);
  } else {
    r.painters.emplace_back(std::move(id), std::move(painter));
  }
  r.Reselect();
  return true;
}

std::string SelectedChromePainterId() {
  return TheRegistry().selectedId;
}

void SetThemeChromePainter(std::string_view themeId, std::string_view painterId) {
  Registry& r = TheRegistry();
  r.themePainters[std::string(themeId)] = std::string(painterId);
  r.Reselect();
}

zk::Color ReadableInkOn(const zk::Color& background, const zk::Color& first, const zk::Color& second) {
  const double a = Contrast(background, first), b = Contrast(background, second);
  const zk::Color& best = b > a ? second : first;
  if (std::max(a, b) >= 4.5) return best;
  return Luminance(background) > 0.18 ? zk::Color{0, 0, 0, 1} : zk::Color{1, 1, 1, 1};
}

void PaintChromeRim(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& colour, float width,
                    SurfaceElevation elevation) {
  InitializeChromePainters();
  if (!gChromePainter->UsesDialogWindowChrome()) {
    render::PaintSurfaceRim(renderer, rect, radius, colour, width, elevation);
    return;
  }
  if (!(width > 0.0f) || !Visible(colour)) return;
  if (radius > 0.5f) {
    renderer.DrawRoundedRect(rect, radius, colour, width);
  } else {
    renderer.DrawRect(rect, colour, width);
  }
}

zk::Rect PrepareFolderThumbnail(Renderer& renderer, const zk::Rect& r) {
  const Theme& t = GetTheme();
  const float o = 3.0f * UiScale();
  auto card = [&](const zk::Rect& c) {
    renderer.FillRoundedRect(c, t.radiusSmall, t.surfaceRaised);
    renderer.DrawRoundedRect(c, t.radiusSmall, t.border, t.hairline);
  };
  if (r.width >= 4 * o && r.height >= 4 * o) {
    card({r.x + o, r.y + o, r.width - o, r.height - o});
    const zk::Rect front{r.x, r.y, r.width - o, r.height - o};
    card(front);
    return front;
  }
  card(r);
  return r;
}

void PaintFolderThumbnailCue(Renderer& renderer, const zk::Rect& r) {
  if (r.width < 8.0f || r.height < 8.0f) return;
  const Theme& t = GetTheme();
  const float s = UiScale();
  const float b = std::min(std::min(r.width, r.height) * 0.42f, 18.0f * s);
  const zk::Rect badge{r.x + 4 * s, r.y + 4 * s, b, b};
  renderer.FillRoundedRect(badge, t.radiusSmall, WithAlpha(t.scrim, 0.72f));
  renderer.DrawRoundedRect(badge, t.radiusSmall, t.border, t.hairline);
  renderer.DrawSvgIcon(kFolderIcon, CentredSquare(badge, std::max(b - 6 * s, 8.0f)), t.warning);
}

}  // namespace zk::ui
