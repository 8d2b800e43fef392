#pragma once
// What a caption shows at a time: the cue of a transcript clip under a timeline time, the
// word schedule of that cue (each word's time measured from the cue's start on the
// timeline), the cursor that tells the speaking word and how many are said, and the
// fitting of word times to whole frames; then, for the frame builder, the visible text
// under the style's reading window and text case, and the per-word draws of spoken-word
// looks. Source times are ticks of the clip's media, timeline times ticks of the sequence.
// Pure functions of one project snapshot; returned pointers point into it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/CaptionStyle.h"
#include "project/Clip.h"
#include "project/Sequence.h"
#include "project/TitleAnimationModel.h"
#include "project/TitleLayout.h"
#include "project/TitleUnitFrames.h"
#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

// The cue showing in a clip.
struct CaptionClipCue {
  bool found = false;  // a cue with text is showing; else everything is zero or empty
  uint64_t firstWord = 0;
  uint64_t endWord = 0;  // at most the number of words
  int64_t sourceStart = 0;
  int64_t sourceEnd = 0;
  int64_t timelineStart = 0;  // inside the clip
  int64_t timelineEnd = 0;
  std::wstring text;  // CueText
};

struct CaptionWordUnit {
  std::wstring text;
  int64_t sourceStart = 0;
  int64_t sourceEnd = 0;
  int64_t start = 0;  // from the cue's timelineStart; 0 <= start <= end <= the cue's length
  int64_t end = 0;
  bool timeInterpolated = false;

  friend bool operator==(const CaptionWordUnit&, const CaptionWordUnit&) = default;
};

struct CaptionWordSchedule {
  uint64_t clipId = 0;
  int64_t sourceStart = 0;
  int64_t sourceEnd = 0;
  int64_t timelineStart = 0;
  int64_t timelineEnd = 0;
  std::vector<CaptionWordUnit> units;
  bool timed = false;         // the times can drive a word-by-word display
  bool interpolated = false;  // some word's times were computed

  // The units' texts joined with single spaces.
  std::wstring Text() const;
  // One (start, end) per unit when timed, else empty.
  TitleUnitSchedule UnitSchedule() const;

  friend bool operator==(const CaptionWordSchedule&, const CaptionWordSchedule&) = default;
};

inline constexpr uint64_t kNoSpeakingWord = UINT64_MAX;

struct CaptionWordCursor {
  uint64_t speaking = kNoSpeakingWord;
  uint64_t said = 0;  // words before the cursor that count as said

  friend bool operator==(const CaptionWordCursor&, const CaptionWordCursor&) = default;
};

enum class CaptionWordState : int32_t { Said = 0, Speaking = 1, Coming = 2 };

// What CaptionCueAt returns.
struct CaptionShownCue {
  int64_t timelineStart = 0;
  int64_t timelineEnd = 0;
  std::wstring text;  // broken into lines
  std::optional<TranscriptCueStyleOverride> override;
};

CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation, int64_t t);
CaptionShownCue CaptionCueAt(const Sequence& sequence, int64_t t);
CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation, int64_t t);
CaptionWordSchedule CaptionWordsAt(const Sequence& sequence, int64_t t);
// t from the cue's start.
CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, int64_t t);
// The cursor at the middle of the frame.
CaptionWordCursor CaptionWordCursorAtFrame(const CaptionWordSchedule& schedule, int64_t frameStart,
                                           int64_t frameDuration);
CaptionWordState CaptionWordStateFor(const CaptionWordCursor& cursor, uint64_t word);
std::vector<CaptionWordState> CaptionWordStatesAt(const CaptionWordSchedule& schedule, int64_t t);
// Moves word times onto whole frames of `frameDuration`: true when every word got a frame,
// false (words spread evenly) when the cue is too short, or for a cue shorter than a tick.
bool FitCaptionWordsToFrameGrid(CaptionWordSchedule* schedule, int64_t frameDuration);
// "Said", "Speaking", "Coming" ("Coming" for other values).
const wchar_t* CaptionWordStateDisplayName(CaptionWordState state) noexcept;

// ---- Spoken caption text and draws.
struct VisibleCaptionText {
  std::wstring text;            // cased
  std::vector<uint64_t> words;  // schedule indices of the words shown; empty when unmatched
};

struct CaptionSpokenState {
  CaptionWordSchedule schedule;
  CaptionHighlight highlight;
  zk::Color fill{1.0f, 1.0f, 1.0f, 1.0f};
  bool unitMotion = false;
  TitleAnimationPreset animationPreset = TitleAnimationPreset::None;
  UnitMotion motion;
  int64_t frameDuration = 0;  // 0 without a frame rate
};

// The words of a caption's text without their blanks: one (position, length) span per
// word unit of the text (TitleAnimationUnitSpans) that holds more than blanks, in order.
std::vector<std::pair<size_t, size_t>> CaptionWordSpans(std::wstring_view text);

struct SpokenWordDraw {
  std::pair<size_t, size_t> span;  // the word's unit (position, length) in the text, blanks after it included
  TitleUnitFrame frame;
};

// The words on screen at t (from the cue's start) under the style's window and case.
VisibleCaptionText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, int64_t t, const CaptionStyle& style);
// Upper, lower or title case (the first character of the text and after white space
// upper-cased, the rest lower-cased); the same length as the text.
std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase);
// The schedule of just the words shown.
CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule, const std::vector<uint64_t>& words);
// How long a word animates: the motion's unit duration (0.08 s for Reveal by Unit, else
// 0.12 s when unset), never longer than the word.
int64_t WordsMotionDuration(const UnitMotion& motion, TitleAnimationPreset preset, int64_t wordDuration);
// One draw per word of the visible text at t for spoken-word highlights: the speaking word
// blends to the spoken colour and grows over the attack, said words take the said colour,
// words to come are dimmed, all laid over the look's own word motion (each word moving
// for at most its own duration). No draws when neither the highlight nor a word motion
// applies, when the schedule is not timed, or when the text's word units do not match
// the schedule's words.
std::vector<SpokenWordDraw> BuildSpokenCaptionDraws(const std::wstring& text, const CaptionSpokenState& state,
                                                    int64_t t);

}  // namespace mt::project
