#include "project/TitleLayout.h"

#include <algorithm>

namespace mt::project {
namespace {

bool IsUnitSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

}  // namespace

const wchar_t* TitlePresetName(TitlePreset preset) noexcept {
  switch (preset) {
    case TitlePreset::LowerThird:
      return L"Lower Third";
    case TitlePreset::CenteredCard:
      return L"Centered Card";
    case TitlePreset::Subtitle:
      return L"Subtitle";
    case TitlePreset::Credits:
      return L"Credits";
    case TitlePreset::Plain:
    default:
      return L"Plain";
  }
}

void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int32_t width, int32_t height) {
  const double W = width;
  const double H = height;
  const double m = 0.1 * W;
  const bool plateWasOn = title.backgroundEnabled;
  const double radius = title.backgroundRadius;
  title.lineHeight = 1.2;
  title.boxX = m;
  title.boxWidth = W - 2 * m;
  title.hugText = true;
  title.verticalAlign = TextVerticalAlign::Middle;
  title.align = TextAlign::Center;
  switch (preset) {
    case TitlePreset::LowerThird:
      title.boxY = H - 0.1 * H - 0.14 * H;
      title.boxHeight = 0.14 * H;
      title.align = TextAlign::Left;
      title.fontSize = 0.055 * H;
      title.shadowEnabled = true;
      break;
    case TitlePreset::CenteredCard:
      title.boxY = (H - 0.3 * H) * 0.5;
      title.boxHeight = 0.3 * H;
      title.fontSize = 0.09 * H;
      break;
    case TitlePreset::Subtitle:
      title.boxY = H - 0.1 * H - 0.12 * H;
      title.boxHeight = 0.12 * H;
      title.verticalAlign = TextVerticalAlign::Bottom;
      title.fontSize = 0.042 * H;
      title.backgroundEnabled = true;
      title.backgroundRadius = 4.0;
      break;
    case TitlePreset::Credits:
      title.boxY = 0.1 * H;
      title.boxHeight = H - 2 * (0.1 * H);
      title.fontSize = 0.045 * H;
      title.lineHeight = 1.35;
      title.hugText = false;
      break;
    case TitlePreset::Plain:
    default:
      title.boxY = (H - 0.3 * H) * 0.5;
      title.boxHeight = 0.3 * H;
      title.fontSize = 0.06 * H;
      break;
  }
  if (plateWasOn) title.backgroundRadius = radius;
}

TitleText MakeTitle(TitlePreset preset, int32_t width, int32_t height, std::wstring text) {
  TitleText title;
  title.text = std::move(text);
  ApplyTitleLayoutPreset(title, preset, width, height);
  return title;
}

bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) noexcept {
  return preset == TitleAnimationPreset::Marquee;
}

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept {
  if (!animation.enabled) return false;
  const auto preset = static_cast<int32_t>(animation.preset);
  if (preset == 2 || (preset >= 7 && preset <= 18)) return true;
  return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

std::vector<std::pair<size_t, size_t>> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit) {
  std::vector<std::pair<size_t, size_t>> spans;
  switch (unit) {
    case TitleAnimationUnit::Character:
      for (size_t i = 0; i < text.size(); ++i)
        if (!IsUnitSpace(text[i])) spans.emplace_back(i, 1);
      break;
    case TitleAnimationUnit::Word: {
      size_t i = 0;
      while (i < text.size()) {
        while (i < text.size() && IsUnitSpace(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !IsUnitSpace(text[end])) ++end;
        if (end > i) spans.emplace_back(i, end - i);
        i = end;
      }
      break;
    }
    case TitleAnimationUnit::Line: {
      size_t start = 0;
      while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        if (end > start) spans.emplace_back(start, end - start);
        start = end + 1;
      }
      break;
    }
  }
  return spans;
}

TitleUnitFrame ComposeUnitFrame(const TitleUnitFrame& frame, const TitleUnitFrame& overlay) {
  TitleUnitFrame out = frame;
  out.offsetX += overlay.offsetX;
  out.offsetY += overlay.offsetY;
  out.rotation += overlay.rotation;
  out.skewX += overlay.skewX;
  out.skewY += overlay.skewY;
  out.scaleX *= overlay.scaleX;
  out.scaleY *= overlay.scaleY;
  out.opacity *= overlay.opacity;
  const double d = std::clamp(overlay.colorWeight, 0.0, 1.0);
  const double e = std::clamp(frame.colorWeight, 0.0, 1.0);
  const double f = 1.0 - (1.0 - e) * (1.0 - d);
  if (d > 0.0 && f > 0.0) {
    const auto mix = [&](float over, float under) {
      return static_cast<float>((over * d + under * e * (1.0 - d)) / f);
    };
    out.color = {mix(overlay.color.r, frame.color.r), mix(overlay.color.g, frame.color.g),
                 mix(overlay.color.b, frame.color.b), mix(overlay.color.a, frame.color.a)};
    out.colorWeight = f;
  }
  return out;
}

}  // namespace mt::project
