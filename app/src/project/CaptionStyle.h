#pragma once
// A caption style: the look of the captions drawn from a transcript. A title look (font,
// type, fill, outline, shadow, plate, entrance animation), a type size that scales with
// the frame height, an opacity, where the caption box sits, how the spoken word is
// highlighted, which words of a cue are on screen and how the text is cased. The project
// keeps a table of styles; a sequence names the one its captions use, and one cue may
// override parts of it. Geometry is stored as fractions of the frame and turned into
// pixels for one frame size when a caption title is made. Plain values; the functions are
// pure and callable from any thread holding the project snapshot.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/Color.h"
#include "project/TitleText.h"
#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

class Project;
class Sequence;

// Which edge the caption box hangs from. Lower Third is the bottom box with the lines
// centred in it (not raised to a third of the frame). Other values place as Bottom.
enum class CaptionAnchor : int32_t { Bottom = 0, Top = 1, LowerThird = 2, Custom = 3 };
// Which words of the cue are on screen: the whole cue, the speaking word only, or the last
// runWords words ending on the speaking word.
enum class CaptionWindow : int32_t { Line = 0, Word = 1, Run = 2 };
enum class CaptionTextCase : uint8_t { AsWritten = 0, Uppercase = 1, TitleCase = 2, Lowercase = 3 };

struct CaptionPlacement {
  CaptionAnchor anchor = CaptionAnchor::Bottom;
  double marginFraction = 0.1;       // of the height from the edge; the side inset too while
  double sideMarginFraction = -1.0;  // ... this is negative; else of the width
  double widthFraction = 0.0;        // of the width; 0 or less: between the side insets
  double heightFraction = 0.12;      // of the height; 0 or less: height 0
  double customX = 0.0;              // top left corner for Custom, fractions of the frame
  double customY = 0.0;

  friend bool operator==(const CaptionPlacement&, const CaptionPlacement&) = default;
};

// The spoken-word highlight.
struct CaptionHighlight {
  bool enabled = false;
  zk::Color spokenFill{53.0f / 255.0f, 212.0f / 255.0f, 1.0f, 1.0f};  // the speaking word blends to it
  zk::Color saidFill{1.0f, 1.0f, 1.0f, 1.0f};                         // words already said, drawn when unlike the fill
  double comingOpacity = 1.0;                                         // words to come, 0..1
  double spokenScale = 1.0;                                           // 0.01..10; 1 is colour only
  int64_t attack = 21168000000;                                       // ticks to the full highlight (1/12 s)

  friend bool operator==(const CaptionHighlight&, const CaptionHighlight&) = default;
};

// The built-in looks; a preset is built on demand and never stored as such.
enum class CaptionStylePreset : int32_t {
  Broadcast = 0,
  OpenCaption = 1,
  Newsroom = 2,
  BoldSocial = 3,
  Minimal = 4,
  Spoken = 5,
  SpokenPop = 6,
  LinePulse = 7,
  UpperRun = 8,
  Clear = 9,
  QuietPanel = 10,
  Editorial = 11,
  Signal = 12,
  WordFocus = 13,
  SoftPulse = 14,
  InkLabel = 15,
  Studio = 16,
  VioletLine = 17,
  WordStep = 18,
  RunningLine = 19,
  WarmVoice = 20,
};
inline constexpr int32_t kCaptionStylePresetCount = 21;

struct CaptionStyle {
  uint64_t id = 0;  // in the project's table; 0 for a style not in a project (every preset)
  std::wstring name;
  // True on a style made from a preset; a style stored in a project never is.
  bool builtIn = false;
  // The title look; its text is not used, and its box, vertical alignment, type size,
  // multiline, word wrap and hug are replaced when a caption title is made.
  TitleText look;
  double fontSizeFraction = 0.042;  // of the frame height
  double opacity = 100.0;           // percent
  CaptionPlacement placement;
  CaptionHighlight highlight;
  CaptionWindow window = CaptionWindow::Line;
  int32_t runWords = 4;  // 2..8
  CaptionTextCase textCase = CaptionTextCase::AsWritten;

  friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

// ---- Names and tokens ("Bottom", "line", "Line", ...); unknown values read as the first.
const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor) noexcept;
const wchar_t* CaptionWindowDisplayName(CaptionWindow window) noexcept;
const char* CaptionWindowToken(CaptionWindow window) noexcept;
// Exactly "line", "word", "run" or the empty text (Line); false leaves *out alone.
bool ReadCaptionWindowToken(std::string_view text, CaptionWindow* out);
const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase) noexcept;
const char* CaptionTextCaseToken(CaptionTextCase textCase) noexcept;
// Exactly "asWritten", "uppercase", "titleCase", "lowercase" or the empty text (AsWritten).
bool ReadCaptionTextCaseToken(std::string_view text, CaptionTextCase* out);

// ---- Rules every stored style keeps.
int32_t NormalizeCaptionRunWords(int32_t n) noexcept;  // within 2..8
// Run words within 2..8 and no Marquee animation in the look (a caption never scrolls).
void SanitizeCaptionStyle(CaptionStyle* style);
// Whether the style changes word by word (highlight, a word or run window, or a unit
// motion), which a sidecar caption file cannot carry.
bool CaptionStyleNeedsBurnIn(const CaptionStyle& style);

// ---- Geometry for a frame of width x height pixels.
struct CaptionArea {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};
CaptionArea CaptionUsableArea(int32_t width, int32_t height, double marginFraction, double sideMarginFraction);
// Fills the title's box and vertical alignment from the placement.
void ApplyCaptionPlacement(const CaptionPlacement& placement, int32_t width, int32_t height, TitleText* title);
// Mean character advance in ems: 0.58 bold, 0.54 regular, times a spoken scale above 1.
double CaptionMeanAdvance(const CaptionStyle& style);
// The shortest line a caption must hold: 8 characters in a Word window, else 12.
int32_t CaptionMinLineCharactersFor(const CaptionStyle& style);
// The type size in pixels: fontSizeFraction x height, shrunk (after widening the box to
// 10% side insets where that helps) only as far as the shortest line must fit.
double CaptionFontSizeFor(const CaptionStyle& style, int32_t width, int32_t height);
// The caption title: the look with the text, placed and sized; multiline, word wrap, no hug.
TitleText CaptionTitleFor(const CaptionStyle& style, std::wstring text, int32_t width, int32_t height);
// A plain caption title without a style: the Subtitle layout, no hug.
TitleText CaptionTitleFor(std::wstring text, int32_t width, int32_t height);
// As CaptionTitleFor with a style, but word wrap keeps the look's value.
TitleText CaptionEffectTitleFor(const CaptionStyle& style, std::wstring text, int32_t width, int32_t height);
// Characters a caption line of the style holds at this frame size; 0 for an empty frame.
int32_t CaptionLineCapacity(const CaptionStyle& style, int32_t width, int32_t height);
// charsPerLine never above what the look shows, nor below 8 (unchanged for capacity 0).
TranscriptRules FitReadingRulesToLook(TranscriptRules rules, const CaptionStyle& style, int32_t width, int32_t height);

// ---- Presets and the style in force.
// "Broadcast" for 0 and any value outside 1..20.
const wchar_t* CaptionStylePresetName(CaptionStylePreset preset) noexcept;
// The one-line summary; empty outside 0..20.
const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset) noexcept;
// A new style of the preset: built in, id 0, named for the preset.
CaptionStyle MakeCaptionStyle(CaptionStylePreset preset);
// The process-wide Broadcast style, built once on first use.
const CaptionStyle& BroadcastCaptionStyle();
// The sequence's style when its id names one in the project, else Broadcast.
const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence);
// The style with one cue's override applied: a preset 1..5 (Broadcast, Open Caption,
// Newsroom, Bold Social, Minimal) replaces it whole, then bold, italic and alignment.
CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* override);

}  // namespace mt::project
