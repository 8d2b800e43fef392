#include "project/TitleLayout.h"

#include <algorithm>
#include <cmath>

namespace mt::project {

namespace {

struct PresetRow {
  double boxX, boxY, boxWidth, boxHeight;
  TextAlign align;
  TextVerticalAlign verticalAlign;
  double fontSize, lineHeight;
  bool hugText;
};

PresetRow RowOf(TitlePreset preset, int32_t width, int32_t height) {
  const double w = width;
  const double h = height;
  const double m = 0.1 * w;
  switch (preset) {
    case TitlePreset::LowerThird:
      return {
          m,   h - 0.1 * h - 0.14 * h, w - 2 * m, 0.14 * h, TextAlign::Left, TextVerticalAlign::Middle, 0.055 * h, 1.2,
          true};
    case TitlePreset::CenteredCard:
      return {m,   (h - 0.3 * h) * 0.5, w - 2 * m, 0.3 * h, TextAlign::Center, TextVerticalAlign::Middle, 0.09 * h, 1.2,
              true};
    case TitlePreset::Subtitle:
      return {m,
              h - 0.1 * h - 0.12 * h,
              w - 2 * m,
              0.12 * h,
              TextAlign::Center,
              TextVerticalAlign::Bottom,
              0.042 * h,
              1.2,
              true};
    case TitlePreset::Credits:
      return {m,         0.1 * h, w - 2 * m, h - 2 * (0.1 * h), TextAlign::Center, TextVerticalAlign::Middle,
              0.045 * h, 1.35,    false};
    default:
      return {m,   (h - 0.3 * h) * 0.5, w - 2 * m, 0.3 * h, TextAlign::Center, TextVerticalAlign::Middle, 0.06 * h, 1.2,
              true};
  }
}

TitlePreset Known(TitlePreset preset) {
  const auto v = static_cast<int32_t>(preset);
  return v >= 1 && v <= 4 ? preset : TitlePreset::Plain;
}

// Writes a row; the line height only when asked to.
void WriteRow(TitleText& t, TitlePreset preset, int32_t width, int32_t height, bool lineHeight) {
  const PresetRow r = RowOf(preset, width, height);
  t.boxX = r.boxX;
  t.boxY = r.boxY;
  t.boxWidth = r.boxWidth;
  t.boxHeight = r.boxHeight;
  t.align = r.align;
  t.verticalAlign = r.verticalAlign;
  t.fontSize = r.fontSize;
  if (lineHeight) t.lineHeight = r.lineHeight;
  t.hugText = r.hugText;
  if (preset == TitlePreset::LowerThird) t.shadowEnabled = true;
  if (preset == TitlePreset::Subtitle) {
    t.backgroundEnabled = true;
    t.backgroundRadius = 4.0;
  }
}

}  // namespace

const wchar_t* TextAlignDisplayName(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return L"Left";
    case TextAlign::Right:
      return L"Right";
    case TextAlign::Justify:
      return L"Justify";
    default:
      return L"Center";
  }
}

const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align) {
  switch (align) {
    case TextVerticalAlign::Top:
      return L"Top";
    case TextVerticalAlign::Bottom:
      return L"Bottom";
    default:
      return L"Middle";
  }
}

const wchar_t* TitlePresetName(TitlePreset preset) {
  switch (Known(preset)) {
    case TitlePreset::LowerThird:
      return L"Lower Third";
    case TitlePreset::CenteredCard:
      return L"Centered Card";
    case TitlePreset::Subtitle:
      return L"Subtitle";
    case TitlePreset::Credits:
      return L"Credits";
    default:
      return L"Plain";
  }
}

const wchar_t* TitlePresetDescription(TitlePreset preset) {
  switch (Known(preset)) {
    case TitlePreset::LowerThird:
      return L"Left-aligned text low in the frame with a shadow, for a name and role.";
    case TitlePreset::CenteredCard:
      return L"Text centered on the frame, for a card between shots.";
    case TitlePreset::Subtitle:
      return L"Text low in the safe area on a dark plate that fits the words.";
    case TitlePreset::Credits:
      return L"Centered lines with loose spacing, for names and roles.";
    default:
      return L"Large text in the middle of the frame with no treatment.";
  }
}

void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int32_t width, int32_t height) {
  title.lineHeight = 1.2;
  const bool plateWasOn = title.backgroundEnabled;
  const double radius = title.backgroundRadius;
  WriteRow(title, Known(preset), width, height, true);
  // A plate the user already had keeps the radius they chose.
  if (plateWasOn) title.backgroundRadius = radius;
}

void TitleText::LayoutAsLowerThird(int32_t width, int32_t height) {
  WriteRow(*this, TitlePreset::LowerThird, width, height, false);
}

void TitleText::LayoutAsCentered(int32_t width, int32_t height) {
  WriteRow(*this, TitlePreset::CenteredCard, width, height, false);
}

void TitleText::LayoutAsSubtitle(int32_t width, int32_t height) {
  WriteRow(*this, TitlePreset::Subtitle, width, height, false);
}

void TitleText::LayoutAsCredits(int32_t width, int32_t height) {
  WriteRow(*this, TitlePreset::Credits, width, height, true);
}

void TitleText::ResolveBox(int32_t width, int32_t /*height*/, double* x, double* y, double* w, double* h) const {
  if (x) *x = boxX;
  if (y) *y = boxY;
  if (w) *w = boxWidth > 0.0 ? boxWidth : width - 2.0 * (0.1 * width);
  if (h) *h = boxHeight;
}

TitleText MakeTitle(TitlePreset preset, int32_t width, int32_t height, std::wstring text) {
  TitleText title;
  title.text = std::move(text);
  ApplyTitleLayoutPreset(title, preset, width, height);
  return title;
}

std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& t, int32_t width, int32_t height) {
  for (int32_t v = 0; v <= 4; ++v) {
    const auto preset = static_cast<TitlePreset>(v);
    const PresetRow r = RowOf(preset, width, height);
    const bool matches = std::fabs(t.boxX - r.boxX) <= 0.1 && std::fabs(t.boxY - r.boxY) <= 0.1 &&
                         std::fabs(t.boxWidth - r.boxWidth) <= 0.1 && std::fabs(t.boxHeight - r.boxHeight) <= 0.1 &&
                         std::fabs(t.fontSize - r.fontSize) <= 0.05 &&
                         std::fabs(t.lineHeight - r.lineHeight) <= 0.001 && t.align == r.align &&
                         t.verticalAlign == r.verticalAlign && t.hugText == r.hugText;
    if (matches) return preset;
  }
  return std::nullopt;
}

TitlePreset PresetOf(const TitleText& title) {
  if (title.backgroundEnabled) return TitlePreset::Subtitle;
  if (title.align == TextAlign::Left) return TitlePreset::LowerThird;
  if (title.align == TextAlign::Center && title.lineHeight >= 1.3) return TitlePreset::Credits;
  return TitlePreset::CenteredCard;
}

void EnableTitleSizeToText(TitleText& title, int32_t width, int32_t /*height*/) {
  if (title.hugText) return;
  title.hugText = true;
  if (width < 1 || !(title.boxWidth > 0.0)) return;
  const double m = 0.1 * width;
  const double r = width - m;
  const double right = title.boxX + title.boxWidth;
  switch (title.align) {
    case TextAlign::Center: {
      const double c = title.boxX + title.boxWidth / 2.0;
      const double half = std::max(title.boxWidth / 2.0, std::min(r - c, c - m));
      title.boxX = c - half;
      title.boxWidth = 2.0 * half;
      break;
    }
    case TextAlign::Right:
      title.boxX = std::min(m, title.boxX);
      title.boxWidth = right - title.boxX;
      break;
    default:
      title.boxWidth = std::max(right, r) - title.boxX;
      break;
  }
}

}  // namespace mt::project
