#include "project/CaptionStyle.h"

#include <algorithm>
#include <cmath>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/TitleLayout.h"

namespace mt::project {
namespace {

zk::Color Hex(uint32_t rgba) {
  const auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
  return {channel(24), channel(16), channel(8), channel(0)};
}

double SideFraction(const CaptionPlacement& placement) {
  return placement.sideMarginFraction >= 0.0 ? placement.sideMarginFraction : placement.marginFraction;
}

// Writes the box for side inset `side` (pixels): steps 2 and 3 of the placement.
void PlaceBox(const CaptionPlacement& placement, double W, double H, double side, TitleText& title) {
  title.boxWidth = placement.widthFraction > 0.0 ? placement.widthFraction * W : W - 2.0 * side;
  title.boxHeight = placement.heightFraction > 0.0 ? placement.heightFraction * H : 0.0;
  switch (placement.anchor) {
    case CaptionAnchor::Custom:
      title.boxX = placement.customX * W;
      title.boxY = placement.customY * H;
      title.verticalAlign = TextVerticalAlign::Top;
      break;
    case CaptionAnchor::Top:
      title.boxX = side;
      title.boxY = placement.marginFraction * H;
      title.verticalAlign = TextVerticalAlign::Top;
      break;
    case CaptionAnchor::LowerThird:
      title.boxX = side;
      title.boxY = H - placement.marginFraction * H - title.boxHeight;
      title.verticalAlign = TextVerticalAlign::Middle;
      break;
    case CaptionAnchor::Bottom:
    default:
      title.boxX = side;
      title.boxY = H - placement.marginFraction * H - title.boxHeight;
      title.verticalAlign = TextVerticalAlign::Bottom;
      break;
  }
}

// Places and sizes a title made for the style.
void PlaceAndSize(const CaptionStyle& style, int32_t width, int32_t height, TitleText& title) {
  const double W = width;
  const double H = height;
  const CaptionPlacement& placement = style.placement;
  PlaceBox(placement, W, H, SideFraction(placement) * W, title);
  double size = style.fontSizeFraction * H;
  const double need = CaptionMeanAdvance(style) * CaptionMinLineCharactersFor(style);
  if (W >= 1.0 && size > 0.0 && need > 0.0) {
    const double pad = title.paddingLeft + title.paddingRight;
    double inner = title.boxWidth - pad;
    if (inner < size * need) {
      if (placement.anchor != CaptionAnchor::Custom && placement.widthFraction <= 0.0) {
        const double s = SideFraction(placement);
        const double u = (W - size * need - pad) * 0.5 / W;
        const double lower = std::min(s, 0.1);
        const double s2 = u < lower ? lower : (u > s ? s : u);
        if (s2 < s) {
          PlaceBox(placement, W, H, s2 >= 0.0 ? s2 * W : placement.marginFraction * W, title);
          inner = title.boxWidth - pad;
        }
      }
      if (inner > 0.0) size = std::min(inner / need, size);
    }
  }
  title.fontSize = size;
}

CaptionStyle StartStyle(CaptionStylePreset preset) {
  CaptionStyle style;
  style.builtIn = true;
  style.name = CaptionStylePresetName(preset);
  style.look = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"");
  return style;
}

void Plate(CaptionStyle& s, bool on, uint32_t color = 0, double radius = 0.0) {
  s.look.backgroundEnabled = on;
  if (!on) return;
  s.look.backgroundColor = Hex(color);
  s.look.backgroundRadius = radius;
}

void Outline(CaptionStyle& s, double width) {
  s.look.strokeEnabled = true;
  s.look.strokeWidth = width;
}

void Shadow(CaptionStyle& s, double x, double y, double blur, double opacity) {
  s.look.shadowEnabled = true;
  s.look.shadowOffsetX = x;
  s.look.shadowOffsetY = y;
  s.look.shadowBlur = blur;
  s.look.shadowOpacity = opacity;
  s.look.shadowColor = Hex(0x000000FF);
}

void Animate(CaptionStyle& s, TitleAnimationPreset preset, TitleAnimationUnit unit) {
  s.look.animation.enabled = true;
  s.look.animation.preset = preset;
  s.look.animation.unit = unit;
}

// The style of `preset`, built on its base preset; `name` is the name the result keeps.
CaptionStyle Build(CaptionStylePreset preset) {
  using P = CaptionStylePreset;
  const auto on = [](P base, P self) {
    CaptionStyle s = Build(base);
    s.name = CaptionStylePresetName(self);
    return s;
  };
  CaptionStyle s = StartStyle(preset);
  switch (preset) {
    case P::Broadcast:
      break;
    case P::OpenCaption:
      Plate(s, false);
      Outline(s, 5.0);
      s.look.strokeColor = Hex(0x000000FF);
      Shadow(s, 0.0, 3.0, 2.0, 80.0);
      break;
    case P::Newsroom:
      s.look.align = TextAlign::Left;
      Plate(s, true, 0x101010D9, 0.0);
      s.look.paddingLeft = s.look.paddingRight = 32.0;
      s.look.paddingTop = s.look.paddingBottom = 16.0;
      s.fontSizeFraction = 0.04;
      s.placement.heightFraction = 0.14;
      break;
    case P::BoldSocial:
      s.look.bold = true;
      Plate(s, true, 0x000000E6, 16.0);
      s.look.paddingLeft = s.look.paddingRight = 28.0;
      s.look.paddingTop = s.look.paddingBottom = 16.0;
      s.fontSizeFraction = 0.062;
      s.placement.marginFraction = 0.3;
      s.placement.heightFraction = 0.16;
      break;
    case P::Minimal:
      Plate(s, false);
      Shadow(s, 0.0, 2.0, 10.0, 70.0);
      s.fontSizeFraction = 0.034;
      break;
    case P::Spoken:
      s = on(P::BoldSocial, preset);
      s.highlight.enabled = true;
      break;
    case P::SpokenPop:
      s = on(P::BoldSocial, preset);
      s.window = CaptionWindow::Word;
      s.highlight.enabled = true;
      s.highlight.spokenScale = 1.12;
      Animate(s, TitleAnimationPreset::WordPop, TitleAnimationUnit::Word);
      s.look.animation.motion.unitDuration = 30481920000;
      s.placement.marginFraction = 0.36;
      s.placement.heightFraction = 0.18;
      break;
    case P::LinePulse:
      s.look.bold = true;
      s.highlight.enabled = true;
      s.highlight.comingOpacity = 0.55;
      s.highlight.spokenScale = 1.08;
      break;
    case P::UpperRun:
      s = on(P::OpenCaption, preset);
      s.window = CaptionWindow::Run;
      s.runWords = 4;
      s.textCase = CaptionTextCase::Uppercase;
      s.highlight.enabled = true;
      s.highlight.comingOpacity = 0.35;
      s.highlight.spokenScale = 1.0;
      s.look.bold = true;
      Animate(s, TitleAnimationPreset::FadeUnits, TitleAnimationUnit::Word);
      s.look.animation.motion.unitDuration = 20321280000;
      break;
    case P::Clear:
      s = on(P::OpenCaption, preset);
      s.look.bold = true;
      s.fontSizeFraction = 0.045;
      break;
    case P::QuietPanel:
      Plate(s, true, 0x1C222BD9, 18.0);
      Animate(s, TitleAnimationPreset::FadeUnits, TitleAnimationUnit::Line);
      s.look.animation.entranceDuration = 40642560000;
      break;
    case P::Editorial:
      s = on(P::OpenCaption, preset);
      s.look.fontFamily = L"Georgia";
      s.look.fill = Hex(0xFFF4DEFF);
      s.look.tracking = 1.2;
      s.look.strokeWidth = 2.0;
      break;
    case P::Signal:
      s = on(P::OpenCaption, preset);
      s.look.bold = true;
      s.look.fill = Hex(0xFFE66DFF);
      s.fontSizeFraction = 0.054;
      break;
    case P::WordFocus:
      s = on(P::OpenCaption, preset);
      s.highlight.enabled = true;
      s.look.bold = true;
      s.highlight.spokenFill = Hex(0x66E6FFFF);
      s.highlight.spokenScale = 1.0;
      break;
    case P::SoftPulse:
      s = on(P::OpenCaption, preset);
      s.highlight.enabled = true;
      s.look.bold = true;
      s.highlight.spokenFill = Hex(0xABEFAFFF);
      s.highlight.spokenScale = 1.06;
      break;
    case P::InkLabel:
      s.look.fill = Hex(0x14202BFF);
      Plate(s, true, 0xF6EFD8FF, 4.0);
      s.look.shadowEnabled = false;
      s.look.strokeEnabled = false;
      s.look.bold = true;
      s.look.animation.enabled = true;
      s.look.animation.unit = TitleAnimationUnit::Line;
      s.look.animation.entranceDuration = 40642560000;
      s.look.animation.motion.ease = TitleUnitEase::OutCubic;
      s.look.animation.motion.offsetY = 0.012;
      break;
    case P::Studio:
      s = on(P::Newsroom, preset);
      s.look.backgroundColor = Hex(0x182532EB);
      s.placement.anchor = CaptionAnchor::LowerThird;
      break;
    case P::VioletLine:
      s = on(P::OpenCaption, preset);
      s.highlight.enabled = true;
      s.look.bold = true;
      s.highlight.spokenFill = Hex(0xD8B6FFFF);
      s.highlight.spokenScale = 1.0;
      break;
    case P::WordStep:
      s = on(P::SpokenPop, preset);
      Plate(s, false);
      Outline(s, 5.0);
      s.highlight.spokenScale = 1.0;
      s.highlight.spokenFill = Hex(0xFFE66DFF);
      break;
    case P::RunningLine:
      s = on(P::UpperRun, preset);
      s.highlight.spokenFill = Hex(0x7EE8E2FF);
      s.runWords = 3;
      break;
    case P::WarmVoice:
      s.highlight.enabled = true;
      s.look.bold = true;
      s.highlight.spokenFill = Hex(0xFFD090FF);
      s.highlight.spokenScale = 1.0;
      Plate(s, true, 0x201D24ED, 18.0);
      break;
  }
  return s;
}

}  // namespace

const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor) noexcept {
  switch (anchor) {
    case CaptionAnchor::Top:
      return L"Top";
    case CaptionAnchor::LowerThird:
      return L"Lower Third";
    case CaptionAnchor::Custom:
      return L"Custom";
    case CaptionAnchor::Bottom:
    default:
      return L"Bottom";
  }
}

const wchar_t* CaptionWindowDisplayName(CaptionWindow window) noexcept {
  switch (window) {
    case CaptionWindow::Word:
      return L"Word";
    case CaptionWindow::Run:
      return L"Run";
    case CaptionWindow::Line:
    default:
      return L"Line";
  }
}

const char* CaptionWindowToken(CaptionWindow window) noexcept {
  switch (window) {
    case CaptionWindow::Word:
      return "word";
    case CaptionWindow::Run:
      return "run";
    case CaptionWindow::Line:
    default:
      return "line";
  }
}

bool ReadCaptionWindowToken(std::string_view text, CaptionWindow* out) {
  CaptionWindow value;
  if (text.empty() || text == "line") {
    value = CaptionWindow::Line;
  } else if (text == "word") {
    value = CaptionWindow::Word;
  } else if (text == "run") {
    value = CaptionWindow::Run;
  } else {
    return false;
  }
  if (out != nullptr) *out = value;
  return true;
}

const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase) noexcept {
  switch (textCase) {
    case CaptionTextCase::Uppercase:
      return L"Uppercase";
    case CaptionTextCase::TitleCase:
      return L"Title Case";
    case CaptionTextCase::Lowercase:
      return L"Lowercase";
    case CaptionTextCase::AsWritten:
    default:
      return L"As Written";
  }
}

const char* CaptionTextCaseToken(CaptionTextCase textCase) noexcept {
  switch (textCase) {
    case CaptionTextCase::Uppercase:
      return "uppercase";
    case CaptionTextCase::TitleCase:
      return "titleCase";
    case CaptionTextCase::Lowercase:
      return "lowercase";
    case CaptionTextCase::AsWritten:
    default:
      return "asWritten";
  }
}

bool ReadCaptionTextCaseToken(std::string_view text, CaptionTextCase* out) {
  CaptionTextCase value;
  if (text.empty() || text == "asWritten") {
    value = CaptionTextCase::AsWritten;
  } else if (text == "uppercase") {
    value = CaptionTextCase::Uppercase;
  } else if (text == "titleCase") {
    value = CaptionTextCase::TitleCase;
  } else if (text == "lowercase") {
    value = CaptionTextCase::Lowercase;
  } else {
    return false;
  }
  if (out != nullptr) *out = value;
  return true;
}

int32_t NormalizeCaptionRunWords(int32_t n) noexcept {
  return std::clamp(n, 2, 8);
}

void SanitizeCaptionStyle(CaptionStyle* style) {
  if (style == nullptr) return;
  style->runWords = NormalizeCaptionRunWords(style->runWords);
  if (TitleAnimationUsesMarquee(style->look.animation.preset)) {
    style->look.animation.preset = TitleAnimationPreset::None;
    style->look.animation.enabled = false;
  }
}

bool CaptionStyleNeedsBurnIn(const CaptionStyle& style) {
  return style.highlight.enabled || style.window != CaptionWindow::Line ||
         TitleAnimationHasUnitMotion(style.look.animation);
}

CaptionArea CaptionUsableArea(int32_t width, int32_t height, double marginFraction, double sideMarginFraction) {
  CaptionArea area;
  area.x = (sideMarginFraction >= 0.0 ? sideMarginFraction : marginFraction) * width;
  area.y = marginFraction * height;
  area.width = width - 2.0 * area.x;
  area.height = height - 2.0 * area.y;
  return area;
}

void ApplyCaptionPlacement(const CaptionPlacement& placement, int32_t width, int32_t height, TitleText* title) {
  if (title == nullptr) return;
  PlaceBox(placement, width, height, SideFraction(placement) * width, *title);
}

double CaptionMeanAdvance(const CaptionStyle& style) {
  double advance = style.look.bold ? 0.58 : 0.54;
  if (style.highlight.enabled && style.highlight.spokenScale > 1.0) advance *= style.highlight.spokenScale;
  return advance;
}

int32_t CaptionMinLineCharactersFor(const CaptionStyle& style) {
  return style.window == CaptionWindow::Word ? 8 : 12;
}

double CaptionFontSizeFor(const CaptionStyle& style, int32_t width, int32_t height) {
  return CaptionTitleFor(style, L"", width, height).fontSize;
}

TitleText CaptionTitleFor(const CaptionStyle& style, std::wstring text, int32_t width, int32_t height) {
  TitleText title = CaptionEffectTitleFor(style, std::move(text), width, height);
  title.wordWrap = true;
  return title;
}

TitleText CaptionTitleFor(std::wstring text, int32_t width, int32_t height) {
  TitleText title = MakeTitle(TitlePreset::Subtitle, width, height, std::move(text));
  title.hugText = false;
  title.multiline = true;
  title.wordWrap = true;
  return title;
}

TitleText CaptionEffectTitleFor(const CaptionStyle& style, std::wstring text, int32_t width, int32_t height) {
  TitleText title = style.look;
  title.text = std::move(text);
  PlaceAndSize(style, width, height, title);
  title.multiline = true;
  title.hugText = false;
  return title;
}

int32_t CaptionLineCapacity(const CaptionStyle& style, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return 0;
  TitleText title = CaptionTitleFor(style, L"Sample", width, height);
  title.wordWrap = style.look.wordWrap;
  const double inner = title.boxWidth - title.paddingLeft - title.paddingRight;
  if (!(inner > 0.0) || !(title.fontSize > 0.0)) return 0;
  const double capacity = std::floor(inner / (title.fontSize * CaptionMeanAdvance(style)) + 0.000001);
  return std::max(1, static_cast<int32_t>(std::min(capacity, 2147483647.0)));
}

TranscriptRules FitReadingRulesToLook(TranscriptRules rules, const CaptionStyle& style, int32_t width, int32_t height) {
  const int32_t capacity = CaptionLineCapacity(style, width, height);
  if (capacity != 0) rules.charsPerLine = std::min(std::max(capacity, 8), rules.charsPerLine);
  return rules;
}

const wchar_t* CaptionStylePresetName(CaptionStylePreset preset) noexcept {
  static constexpr const wchar_t* kNames[kCaptionStylePresetCount] = {
      L"Broadcast",  L"Open Caption", L"Newsroom", L"Bold Social", L"Minimal",   L"Spoken",       L"Spoken Pop",
      L"Line Pulse", L"Upper Run",    L"Clear",    L"Quiet Panel", L"Editorial", L"Signal",       L"Word Focus",
      L"Soft Pulse", L"Ink Label",    L"Studio",   L"Violet Line", L"Word Step", L"Running Line", L"Warm Voice"};
  const auto index = static_cast<int32_t>(preset);
  return index >= 1 && index < kCaptionStylePresetCount ? kNames[index] : kNames[0];
}

const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset) noexcept {
  static constexpr const wchar_t* kSummaries[kCaptionStylePresetCount] = {
      L"White on a plate, bottom center inside title safe.",
      L"No plate. An outline and a shadow carry the contrast.",
      L"Left aligned on one square plate, in the lower third.",
      L"Large and heavy, high on the frame, on an opaque plate.",
      L"Small, no plate, one soft shadow.",
      L"Spoken Word on, in the Bold Social placement.",
      L"Window Word, Word Pop motion.",
      L"The spoken word grows a little. Words to come sit dimmed.",
      L"A run of four words in uppercase, each fading in.",
      L"White type with a firm outline, bottom centered.",
      L"A soft dark plate with a brief entrance.",
      L"Warm serif lettering with generous spacing.",
      L"Bold yellow type with a dark outline.",
      L"A stable line with a cyan speaking word.",
      L"A stable line with restrained spoken-word emphasis.",
      L"Dark lettering on a pale plate.",
      L"Left-aligned white lettering on a dark panel.",
      L"A stable line with violet spoken-word emphasis.",
      L"One outlined word at a time.",
      L"A short uppercase running phrase.",
      L"Warm spoken-word emphasis on a dark plate.",
  };
  const auto index = static_cast<int32_t>(preset);
  return index >= 0 && index < kCaptionStylePresetCount ? kSummaries[index] : L"";
}

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset) {
  const auto index = static_cast<int32_t>(preset);
  return Build(index >= 0 && index < kCaptionStylePresetCount ? preset : CaptionStylePreset::Broadcast);
}

const CaptionStyle& BroadcastCaptionStyle() {
  static const CaptionStyle broadcast = MakeCaptionStyle(CaptionStylePreset::Broadcast);
  return broadcast;
}

const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence) {
  const uint64_t id = sequence.Read().captions.style;
  if (id != 0) {
    if (const CaptionStyle* style = project.FindCaptionStyle(id)) return *style;
  }
  return BroadcastCaptionStyle();
}

CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* override) {
  CaptionStyle result = style;
  if (override == nullptr) return result;
  const int32_t preset = override->preset.value_or(0);
  if (preset >= 1 && preset <= 5) result = MakeCaptionStyle(static_cast<CaptionStylePreset>(preset - 1));
  if (override->bold) result.look.bold = *override->bold;
  if (override->italic) result.look.italic = *override->italic;
  switch (override->align.value_or(0)) {
    case 1:
      result.look.align = TextAlign::Left;
      break;
    case 2:
      result.look.align = TextAlign::Center;
      break;
    case 3:
      result.look.align = TextAlign::Right;
      break;
    default:
      break;
  }
  return result;
}

}  // namespace mt::project
