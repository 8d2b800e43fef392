#include "framework/ui/element/UiText.h"

#include <cmath>
#include <map>

#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

constexpr float kAdvance = 0.6f;
constexpr float kLineHeight = 1.25f;

UiTextEngine*& Installed() {
  thread_local UiTextEngine* engine = nullptr;
  return engine;
}

std::map<const Renderer*, TextFitDiagnostics>& FitTable() {
  thread_local std::map<const Renderer*, TextFitDiagnostics> table;
  return table;
}

}  // namespace

Size FixedUiTextEngine::MeasureText(std::wstring_view text, float fontSize, bool) {
  return {static_cast<float>(text.size()) * fontSize * kAdvance, fontSize * kLineHeight};
}

void FixedUiTextEngine::DrawText(Renderer& renderer, std::wstring_view text, const Rect& rect, const Color& color,
                                 float fontSize, bool bold, TextAlignment align, ParagraphAlignment paragraph) {
  const Size size = MeasureText(text, fontSize, bold);
  float x = rect.x;
  if (align == TextAlignment::Center) x = rect.x + (rect.width - size.width) / 2.0f;
  if (align == TextAlignment::Trailing) x = rect.x + rect.width - size.width;
  float y = rect.y;
  if (paragraph == ParagraphAlignment::Center) y = rect.y + (rect.height - size.height) / 2.0f;
  if (paragraph == ParagraphAlignment::Far) y = rect.y + rect.height - size.height;
  const float advance = fontSize * kAdvance;
  renderer.PushClip(rect);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L' ' || text[i] == L'\t') continue;
    renderer.FillRect({x + advance * static_cast<float>(i) + advance * 0.1f, y + size.height * 0.25f, advance * 0.8f,
                       size.height * 0.5f},
                      color);
  }
  renderer.PopClip();
}

void FixedUiTextEngine::DrawSvgIcon(Renderer&, std::string_view, const Rect&, const Color&) {}

UiTextEngine& CurrentUiTextEngine() {
  static thread_local FixedUiTextEngine fixed;
  UiTextEngine* engine = Installed();
  return engine != nullptr ? *engine : fixed;
}

void SetUiTextEngine(UiTextEngine* engine) {
  Installed() = engine;
}

TextFitDiagnostics& TextFitDiagnosticsFor(const Renderer& renderer) {
  return FitTable()[&renderer];
}

void ForgetTextFitDiagnostics(const Renderer& renderer) {
  FitTable().erase(&renderer);
}

void NoteTextFit(Renderer& renderer, std::wstring_view text, const Rect& rect, float fontSize, bool bold) {
  auto& table = FitTable();
  auto it = table.find(&renderer);
  if (it == table.end() || !it->second.enabled || rect.width <= 0.0f) return;
  TextFitDiagnostics& fit = it->second;
  if (fit.region.width > 0.0f) {
    const float cx = rect.x + rect.width / 2.0f;
    const float cy = rect.y + rect.height / 2.0f;
    if (cx < fit.region.x || cx >= fit.region.x + fit.region.width || cy < fit.region.y ||
        cy >= fit.region.y + fit.region.height)
      return;
  }
  const float measured = CurrentUiTextEngine().MeasureText(text, fontSize, bold).width;
  if (measured <= rect.width + 0.5f) return;
  const auto rounded = [](float v) { return std::to_wstring(static_cast<long long>(std::floor(v + 0.5f))); };
  fit.notes.push_back(std::wstring(text) + L" needs " + rounded(measured) + L" dip in " + rounded(rect.width));
}

void DrawUiText(Renderer& renderer, std::wstring_view text, const Rect& rect, const Color& color, float fontSize,
                bool bold, TextAlignment align, ParagraphAlignment paragraph) {
  NoteTextFit(renderer, text, rect, fontSize, bold);
  CurrentUiTextEngine().DrawText(renderer, text, rect, color, fontSize, bold, align, paragraph);
}

}  // namespace zk::ui
