#include "framework/ui/render/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/Hash.h"

namespace zk::ui::render {
namespace {

constexpr zk::Rect kUnclipped{-10000000.0f, -10000000.0f, 20000000.0f, 20000000.0f};

std::uint32_t PackChannel(float c) {
  if (!(c > 0.0f)) return 0;  // negative, zero and not-a-number
  if (c > 1.0f) c = 1.0f;
  return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

const char* ToString(CommandKind kind) noexcept {
  switch (kind) {
    case CommandKind::Rect:
      return "rect";
    case CommandKind::Pattern:
      return "pattern";
    case CommandKind::RoundedRect:
      return "rounded rect";
    case CommandKind::Line:
      return "line";
    case CommandKind::Circle:
      return "circle";
    case CommandKind::TextRun:
      return "text run";
    case CommandKind::Image:
      return "image";
    case CommandKind::Icon:
      return "icon";
    case CommandKind::Triangle:
      return "triangle";
  }
  return "unknown";
}

std::uint8_t ClassOf(CommandKind kind) noexcept {
  switch (kind) {
    case CommandKind::Rect:
    case CommandKind::Pattern:
    case CommandKind::Line:
    case CommandKind::Circle:
    case CommandKind::Triangle:
      return 1;
    case CommandKind::RoundedRect:
      return 2;
    case CommandKind::TextRun:
      return 3;
    case CommandKind::Image:
      return 4;
    case CommandKind::Icon:
      return 5;
  }
  return 0;
}

std::uint32_t PackColor(const zk::Color& color) noexcept {
  return (PackChannel(color.a) << 24) | (PackChannel(color.r) << 16) | (PackChannel(color.g) << 8) |
         PackChannel(color.b);
}

zk::Color UnpackColor(std::uint32_t v) noexcept {
  return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
          static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>(v >> 24) / 255.0f};
}

std::uint32_t HashResourceKey(std::string_view key) noexcept {
  const std::uint32_t hash = zk::Fnv1a32(key);
  return hash <= 1 ? 1 : hash;
}

DisplayList::DisplayList(std::uint32_t tableLimit) : tableLimit_(std::max<std::uint32_t>(tableLimit, 1)) {
  ResetState();
}

void DisplayList::ResetState() {
  clipRects.clear();
  transforms.clear();
  clipStack.clear();
  transformStack.clear();
  opacityStack.clear();
  clipRects.push_back(kUnclipped);
  transforms.push_back(zk::Matrix3x2{});
  clipStack.push_back(0);
  transformStack.push_back(kIdentityIndex);
  opacityStack.push_back(1.0f);
}

void DisplayList::Clear() {
  commands.clear();
  batches.clear();
  textRuns.clear();
  chars.clear();
  iconRefs.clear();
  markup.clear();
  triangles.clear();
  images.clear();
  colorMatrices.clear();
  unsupportedCount = 0;
  sealed = false;
  ResetState();
}

std::uint32_t DisplayList::ApplyOpacity(std::uint32_t color) const {
  const float o = opacityStack.back();
  if (o >= 1.0f) return color;
  const float alpha = static_cast<float>(color >> 24) * o + 0.5f;
  const std::uint32_t a = std::min<std::uint32_t>(255, static_cast<std::uint32_t>(alpha));
  return (a << 24) | (color & 0x00FFFFFFu);
}

void DisplayList::Stamp(Command& command) const {
  command.commandClass = ClassOf(command.kind);
  command.transform = transformStack.back();
  // A transform the list could not store hides what is drawn under it rather
  // than drawing it in the wrong place.
  command.clip = command.transform == kHiddenIndex ? kHiddenIndex : clipStack.back();
  command.color = ApplyOpacity(command.color);
}

void DisplayList::Push(const Command& command) {
  sealed = false;
  commands.push_back(command);
  Stamp(commands.back());
}

zk::Rect DisplayList::TransformToScreen(const zk::Rect& rect) const {
  const std::uint32_t top = transformStack.back();
  if (top >= transforms.size()) return rect;
  const zk::Matrix3x2& t = transforms[top];
  if (t.IsIdentity()) return rect;
  return t.TransformBounds(rect);
}

zk::Rect DisplayList::CurrentClip() const {
  const std::uint32_t top = clipStack.back();
  if (top >= clipRects.size()) return {};
  return clipRects[top];
}

void DisplayList::PushClip(const zk::Rect& rect) {
  const std::uint32_t top = clipStack.back();
  if (top >= clipRects.size()) {
    clipStack.push_back(kHiddenIndex);  // inside a hidden clip everything stays hidden
    return;
  }
  const zk::Rect s = TransformToScreen(rect);
  const zk::Rect c = clipRects[top];
  zk::Rect candidate;
  candidate.x = std::max(c.x, s.x);
  candidate.y = std::max(c.y, s.y);
  candidate.width = std::max(std::min(s.x + s.width, c.x + c.width) - candidate.x, 0.0f);
  candidate.height = std::max(std::min(s.y + s.height, c.y + c.height) - candidate.y, 0.0f);
  if (candidate == c) {
    clipStack.push_back(top);
    return;
  }
  if (clipRects.size() >= tableLimit_) {
    clipStack.push_back(kHiddenIndex);
    ++unsupportedCount;
    return;
  }
  clipRects.push_back(candidate);
  clipStack.push_back(static_cast<std::uint32_t>(clipRects.size() - 1));
}

void DisplayList::PopClip() {
  if (clipStack.size() > 1) clipStack.pop_back();
}

void DisplayList::PushTransform(const zk::Matrix3x2& transform) {
  if (transformStack.back() == kHiddenIndex) {
    transformStack.push_back(kHiddenIndex);
    return;
  }
  if (transforms.size() >= tableLimit_) {
    transformStack.push_back(kHiddenIndex);
    ++unsupportedCount;
    return;
  }
  transforms.push_back(transform);
  transformStack.push_back(static_cast<std::uint32_t>(transforms.size() - 1));
}

void DisplayList::PopTransform() {
  if (transformStack.size() > 1) transformStack.pop_back();
}

void DisplayList::PushOpacity(float opacity) {
  if (!(opacity > 0.0f)) opacity = 0.0f;
  if (opacity > 1.0f) opacity = 1.0f;
  opacityStack.push_back(opacity);
}

void DisplayList::PopOpacity() {
  if (opacityStack.size() > 1) opacityStack.pop_back();
}

void DisplayList::AddRect(const zk::Rect& rect, std::uint32_t color) {
  Push({.kind = CommandKind::Rect, .rect = rect, .color = color});
}

void DisplayList::AddRectOutline(const zk::Rect& rect, std::uint32_t color, float width) {
  Push({.kind = CommandKind::Rect, .flags = kCommandOutline, .rect = rect, .color = color, .value = width});
}

void DisplayList::AddPattern(const zk::Rect& rect, std::uint32_t color, std::uint32_t patternId, float scale) {
  Push({.kind = CommandKind::Pattern,
        .rect = rect,
        .color = color,
        .param = patternId,
        .value = scale > 0.0f ? scale : 1.0f});
}

void DisplayList::AddRoundedRect(const zk::Rect& rect, float radius, std::uint32_t color) {
  Push({.kind = CommandKind::RoundedRect, .rect = rect, .color = color, .value = radius});
}

void DisplayList::AddRoundedRectOutline(const zk::Rect& rect, float radius, std::uint32_t color, float width) {
  const std::uint32_t fixed = width > 0.0f ? static_cast<std::uint32_t>(std::min(width, 255.99f) * 256.0f + 0.5f) : 0;
  Push({.kind = CommandKind::RoundedRect,
        .flags = kCommandOutline,
        .rect = rect,
        .color = color,
        .param = fixed,
        .value = radius});
}

void DisplayList::AddLine(zk::Point p0, zk::Point p1, std::uint32_t color, float width) {
  Push({.kind = CommandKind::Line,
        .flags = kCommandOutline,
        .rect = {p0.x, p0.y, p1.x, p1.y},
        .color = color,
        .value = width});
}

void DisplayList::AddCircle(zk::Point centre, float radius, std::uint32_t color) {
  Push({.kind = CommandKind::Circle,
        .rect = {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius},
        .color = color,
        .value = radius});
}

void DisplayList::AddText(const zk::Rect& rect, std::uint32_t color, std::wstring_view text, float size,
                          std::uint16_t family, std::uint16_t textFlags) {
  TextRunRef run;
  run.first = static_cast<std::uint32_t>(chars.size());
  run.length = static_cast<std::uint32_t>(text.size());
  run.size = size;
  run.family = family;
  run.textFlags = textFlags;
  chars.insert(chars.end(), text.begin(), text.end());
  textRuns.push_back(run);
  AddTextRun(rect, color, static_cast<std::uint32_t>(textRuns.size() - 1));
}

void DisplayList::AddTextRun(const zk::Rect& rect, std::uint32_t color, std::uint32_t run) {
  Push({.kind = CommandKind::TextRun, .rect = rect, .color = color, .param = run});
}

void DisplayList::AddImageCommand(const zk::Rect& rect, float opacity, const ImageRef& ref) {
  images.push_back(ref);
  Command command{.kind = CommandKind::Image,
                  .rect = rect,
                  .color = 0,
                  .param = static_cast<std::uint32_t>(images.size() - 1),
                  .value = opacity * opacityStack.back()};
  Push(command);
}

void DisplayList::AddImage(const zk::Rect& rect, std::uint32_t image, float opacity) {
  AddImageRegion(rect, image, opacity, 0.0f, 0.0f, 1.0f, 1.0f, false);
}

void DisplayList::AddImageRegion(const zk::Rect& rect, std::uint32_t image, float opacity, float uMin, float vMin,
                                 float uMax, float vMax, bool nearest) {
  AddImageGraded(rect, image, opacity, uMin, vMin, uMax, vMax, nullptr, false, nearest);
}

void DisplayList::AddImageGraded(const zk::Rect& rect, std::uint32_t image, float opacity, float uMin, float vMin,
                                 float uMax, float vMax, const float* matrix, bool linearSource, bool nearest) {
  ImageRef ref{image, uMin, vMin, uMax, vMax, 0, linearSource, nearest};
  if (matrix != nullptr) {
    if (colorMatrices.empty()) colorMatrices.push_back(ColorMatrixRef{});
    ColorMatrixRef grade;
    std::memcpy(grade.rows, matrix, sizeof(grade.rows));
    colorMatrices.push_back(grade);
    ref.colorMatrix = static_cast<std::uint32_t>(colorMatrices.size() - 1);
  }
  AddImageCommand(rect, opacity, ref);
}

void DisplayList::AddIconMarkup(const zk::Rect& rect, std::uint32_t color, std::string_view text) {
  IconRef icon{static_cast<std::uint32_t>(markup.size()), static_cast<std::uint32_t>(text.size())};
  markup.insert(markup.end(), text.begin(), text.end());
  iconRefs.push_back(icon);
  AddIcon(rect, color, static_cast<std::uint32_t>(iconRefs.size() - 1));
}

void DisplayList::AddIcon(const zk::Rect& rect, std::uint32_t color, std::uint32_t icon) {
  Push({.kind = CommandKind::Icon, .rect = rect, .color = color, .param = icon});
}

void DisplayList::AddTriangle(zk::Point a, zk::Point b, zk::Point c, std::uint32_t color, std::uint32_t edgeMask) {
  const float twiceArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (std::fabs(twiceArea) <= 0.000001f) return;
  triangles.push_back({a, b, c, edgeMask});
  const float left = std::min({a.x, b.x, c.x});
  const float top = std::min({a.y, b.y, c.y});
  const float right = std::max({a.x, b.x, c.x});
  const float bottom = std::max({a.y, b.y, c.y});
  Push({.kind = CommandKind::Triangle,
        .rect = {left, top, right - left, bottom - top},
        .color = color,
        .param = static_cast<std::uint32_t>(triangles.size() - 1)});
}

std::wstring_view DisplayList::TextOf(const TextRunRef& run) const {
  const std::uint64_t end = std::uint64_t{run.first} + run.length;
  if (end > chars.size()) return {};
  return {chars.data() + run.first, run.length};
}

std::string_view DisplayList::MarkupOf(const IconRef& icon) const {
  const std::uint64_t end = std::uint64_t{icon.offset} + icon.length;
  if (end > markup.size()) return {};
  return {reinterpret_cast<const char*>(markup.data()) + icon.offset, icon.length};
}

void DisplayList::Seal() {
  batches.clear();
  sealed = true;
  for (std::uint32_t i = 0; i < commands.size(); ++i) {
    const std::uint8_t cls = commands[i].commandClass;
    if (batches.empty() || batches.back().commandClass != cls) {
      batches.push_back({cls, i, 1});
    } else {
      ++batches.back().count;
    }
  }
}

}  // namespace zk::ui::render
