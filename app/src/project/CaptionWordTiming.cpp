#include "project/CaptionWordTiming.h"

#include <locale.h>
#include <algorithm>

#include <cwctype>

#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/CaptionLines.h"
#include "project/captions/TranscriptCueEdits.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::project {
namespace {

// Words of a caption text as the title renderer splits them (each unit carries the blanks
// after it), so a schedule and the drawn text agree on what a word is.
size_t WordUnitCount(std::wstring_view text) {
  return TitleAnimationUnitSpans(text, TitleAnimationUnit::Word).size();
}

bool IsCaseSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// Case mapping of all of Unicode, whatever locale the process runs in (the "C" locale
// maps only ASCII letters): the built-in UTF-8 character classes, made once.
locale_t UnicodeCase() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

wchar_t Upper(wchar_t c) {
  const locale_t locale = UnicodeCase();
  return static_cast<wchar_t>(locale != nullptr ? towupper_l(static_cast<wint_t>(c), locale)
                                                : std::towupper(static_cast<wint_t>(c)));
}

wchar_t Lower(wchar_t c) {
  const locale_t locale = UnicodeCase();
  return static_cast<wchar_t>(locale != nullptr ? towlower_l(static_cast<wint_t>(c), locale)
                                                : std::towlower(static_cast<wint_t>(c)));
}

std::wstring JoinUnits(const std::vector<CaptionWordUnit>& units, size_t first, size_t last) {
  std::wstring text;
  for (size_t k = first; k <= last && k < units.size(); ++k) {
    if (!text.empty()) text.push_back(L' ');
    text += units[k].text;
  }
  return text;
}

}  // namespace

std::wstring CaptionWordSchedule::Text() const {
  return units.empty() ? std::wstring() : JoinUnits(units, 0, units.size() - 1);
}

TitleUnitSchedule CaptionWordSchedule::UnitSchedule() const {
  TitleUnitSchedule schedule;
  if (!timed) return schedule;
  for (const CaptionWordUnit& unit : units) schedule.emplace_back(unit.start, unit.end);
  return schedule;
}

CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation, int64_t t) {
  CaptionClipCue result;
  if (clip.kind != ClipKind::Transcript || !clip.enabled) return result;
  const int64_t clipEnd = ClipTimelineEnd(clip);
  for (const TranscriptCueView& cue : segmentation.cues) {
    const auto span = clip.TimelineSpanForSource(cue.start, cue.end);
    const int64_t s = std::max(span.first, clip.timelineStart);
    const int64_t e = std::min(span.second, clipEnd);
    if (s >= e || t < s || t >= e) continue;
    std::wstring text = CueText(segmentation.words, cue);
    if (text.empty()) continue;
    result.found = true;
    result.firstWord = cue.firstWord;
    result.endWord = std::min<uint64_t>(cue.endWord, segmentation.words.size());
    result.sourceStart = cue.start;
    result.sourceEnd = cue.end;
    result.timelineStart = s;
    result.timelineEnd = e;
    result.text = std::move(text);
    return result;
  }
  return result;
}

CaptionShownCue CaptionCueAt(const Sequence& sequence, int64_t t) {
  CaptionShownCue shown;
  const Clip* clip = CaptionClipAt(sequence, t);
  if (clip == nullptr) return shown;
  const Transcript& transcript = clip->Extras().transcript;
  const TranscriptRules rules = ResolveTranscriptRules(sequence, transcript);
  const CaptionClipCue cue = CaptionCueInClip(*clip, SegmentTranscriptDocument(transcript, rules), t);
  if (!cue.found) return shown;
  shown.timelineStart = cue.timelineStart;
  shown.timelineEnd = cue.timelineEnd;
  shown.text = CaptionLineText(cue.text, rules);
  if (const TranscriptCueStyleOverride* entry = TranscriptCueStyleAt(transcript, cue.sourceStart))
    shown.override = *entry;
  return shown;
}

CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation, int64_t t) {
  CaptionWordSchedule schedule;
  const CaptionClipCue cue = CaptionCueInClip(clip, segmentation, t);
  if (!cue.found) return schedule;
  schedule.clipId = clip.id;
  schedule.sourceStart = cue.sourceStart;
  schedule.sourceEnd = cue.sourceEnd;
  schedule.timelineStart = cue.timelineStart;
  schedule.timelineEnd = cue.timelineEnd;
  const int64_t length = cue.timelineEnd - cue.timelineStart;
  for (uint64_t i = cue.firstWord; i < cue.endWord; ++i) {
    const TranscriptWord& word = segmentation.words[i];
    const auto span = clip.TimelineSpanForSource(word.sourceStart, word.sourceEnd);
    CaptionWordUnit unit;
    unit.text = word.text;
    unit.sourceStart = word.sourceStart;
    unit.sourceEnd = word.sourceEnd;
    unit.start = std::clamp<int64_t>(span.first - cue.timelineStart, 0, length);
    unit.end = std::clamp<int64_t>(span.second - cue.timelineStart, unit.start, length);
    unit.timeInterpolated = word.timeInterpolated;
    schedule.interpolated |= word.timeInterpolated;
    schedule.units.push_back(std::move(unit));
  }
  auto& units = schedule.units;
  if (!clip.speed.reverse && !units.empty()) {
    for (size_t k = 1; k < units.size(); ++k) units[k].start = std::max(units[k].start, units[k - 1].start);
    for (size_t k = 0; k + 1 < units.size(); ++k)
      units[k].end = std::max(units[k].start, std::min(units[k].end, units[k + 1].start));
    units.back().end = std::max(units.back().start, units.back().end);
  }
  bool distinct = false;
  if (units.size() == 1) {
    distinct = units[0].sourceEnd > units[0].sourceStart;
  } else if (units.size() > 1) {
    distinct = std::any_of(units.begin(), units.end(),
                           [&](const CaptionWordUnit& u) { return u.sourceStart != units[0].sourceStart; });
  }
  schedule.timed = !clip.speed.reverse && !units.empty() && WordUnitCount(schedule.Text()) == units.size() && distinct;
  return schedule;
}

CaptionWordSchedule CaptionWordsAt(const Sequence& sequence, int64_t t) {
  const Clip* clip = CaptionClipAt(sequence, t);
  if (clip == nullptr) return {};
  const Transcript& transcript = clip->Extras().transcript;
  return CaptionWordsInClip(*clip, SegmentTranscriptDocument(transcript, ResolveTranscriptRules(sequence, transcript)),
                            t);
}

CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, int64_t t) {
  CaptionWordCursor cursor;
  if (!schedule.timed || schedule.units.empty()) return cursor;
  const auto it = std::upper_bound(schedule.units.begin(), schedule.units.end(), t,
                                   [](int64_t value, const CaptionWordUnit& unit) { return value < unit.start; });
  const auto k = static_cast<uint64_t>(it - schedule.units.begin());
  if (k == 0) return cursor;
  if (t < schedule.units[k - 1].end) {
    cursor.speaking = k - 1;
    cursor.said = k - 1;
  } else {
    cursor.said = k;
  }
  return cursor;
}

CaptionWordCursor CaptionWordCursorAtFrame(const CaptionWordSchedule& schedule, int64_t frameStart,
                                           int64_t frameDuration) {
  return CaptionWordCursorAt(schedule, frameStart + std::max<int64_t>(frameDuration, 0) / 2 - schedule.timelineStart);
}

CaptionWordState CaptionWordStateFor(const CaptionWordCursor& cursor, uint64_t word) {
  if (word < cursor.said) return CaptionWordState::Said;
  if (word == cursor.speaking) return CaptionWordState::Speaking;
  return CaptionWordState::Coming;
}

std::vector<CaptionWordState> CaptionWordStatesAt(const CaptionWordSchedule& schedule, int64_t t) {
  std::vector<CaptionWordState> states;
  if (!schedule.timed || schedule.units.empty()) return states;
  const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, t);
  for (uint64_t k = 0; k < schedule.units.size(); ++k) states.push_back(CaptionWordStateFor(cursor, k));
  return states;
}

bool FitCaptionWordsToFrameGrid(CaptionWordSchedule* schedule, int64_t frame) {
  if (schedule == nullptr || frame < 1 || schedule->units.empty()) return true;
  const int64_t length = schedule->timelineEnd - schedule->timelineStart;
  if (length < 1) return false;
  auto& units = schedule->units;
  const auto n = static_cast<int64_t>(units.size());
  if (n <= length / frame) {
    int64_t previousEnd = 0;
    for (int64_t i = 0; i < n; ++i) {
      CaptionWordUnit& unit = units[static_cast<size_t>(i)];
      unit.start = std::min(std::max(unit.start, previousEnd), length - (n - i) * frame);
      unit.end = std::min(std::max(unit.end, unit.start + frame), length - (n - 1 - i) * frame);
      previousEnd = unit.end;
    }
    return true;
  }
  for (int64_t i = 0; i < n; ++i) {
    units[static_cast<size_t>(i)].start = i * length / n;
    units[static_cast<size_t>(i)].end = (i + 1) * length / n;
  }
  return false;
}

const wchar_t* CaptionWordStateDisplayName(CaptionWordState state) noexcept {
  switch (state) {
    case CaptionWordState::Said:
      return L"Said";
    case CaptionWordState::Speaking:
      return L"Speaking";
    case CaptionWordState::Coming:
    default:
      return L"Coming";
  }
}

VisibleCaptionText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, int64_t t, const CaptionStyle& style) {
  VisibleCaptionText visible;
  if (!cue.found) return visible;
  if (style.window != CaptionWindow::Line && schedule.timed && !schedule.units.empty()) {
    const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, t);
    uint64_t last = 0;
    if (cursor.speaking == kNoSpeakingWord) {
      if (style.window != CaptionWindow::Run || cursor.said == 0) return visible;
      last = cursor.said - 1;
    } else {
      last = cursor.speaking;
    }
    uint64_t first = last;
    if (style.window == CaptionWindow::Run) {
      const auto n = static_cast<uint64_t>(NormalizeCaptionRunWords(style.runWords));
      first = last + 1 < n ? 0 : last - n + 1;
    }
    visible.text = ApplyCaptionTextCase(JoinUnits(schedule.units, first, last), style.textCase);
    for (uint64_t k = first; k <= last; ++k) visible.words.push_back(k);
    return visible;
  }
  visible.text = ApplyCaptionTextCase(CaptionLineText(cue.text, rules), style.textCase);
  if (WordUnitCount(visible.text) == schedule.units.size()) {
    for (uint64_t k = 0; k < schedule.units.size(); ++k) visible.words.push_back(k);
  }
  return visible;
}

std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase) {
  std::wstring out(text);
  switch (textCase) {
    case CaptionTextCase::Uppercase:
      for (wchar_t& c : out)
        if (!IsCaseSpace(c)) c = Upper(c);
      break;
    case CaptionTextCase::Lowercase:
      for (wchar_t& c : out)
        if (!IsCaseSpace(c)) c = Lower(c);
      break;
    case CaptionTextCase::TitleCase: {
      bool wordStart = true;
      for (wchar_t& c : out) {
        if (IsCaseSpace(c)) {
          wordStart = true;
          continue;
        }
        c = wordStart ? Upper(c) : Lower(c);
        wordStart = false;
      }
      break;
    }
    case CaptionTextCase::AsWritten:
    default:
      break;
  }
  return out;
}

CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule, const std::vector<uint64_t>& words) {
  if (words.empty()) return {};
  bool identity = words.size() == schedule.units.size();
  for (size_t k = 0; identity && k < words.size(); ++k) identity = words[k] == k;
  if (identity) return schedule;
  CaptionWordSchedule out = schedule;
  out.units.clear();
  for (uint64_t index : words)
    if (index < schedule.units.size()) out.units.push_back(schedule.units[index]);
  return out;
}

int64_t WordsMotionDuration(const UnitMotion& motion, TitleAnimationPreset preset, int64_t wordDuration) {
  int64_t unit = motion.unitDuration;
  if (unit <= 0) unit = preset == TitleAnimationPreset::FadeUnits ? 20321280000 : 30481920000;
  return wordDuration <= 0 || unit < wordDuration ? unit : wordDuration;
}

std::vector<SpokenWordDraw> BuildSpokenCaptionDraws(const std::wstring& text, const CaptionSpokenState& state,
                                                    int64_t t) {
  std::vector<SpokenWordDraw> draws;
  if (text.empty()) return draws;
  CaptionWordSchedule schedule = state.schedule;
  if (state.frameDuration >= 1) FitCaptionWordsToFrameGrid(&schedule, state.frameDuration);
  const bool words = schedule.timed && !schedule.units.empty();
  const bool highlighting = state.highlight.enabled && words;
  if (!words || !(state.unitMotion || highlighting)) return draws;
  const std::vector<TitleUnitSpan> spans = TitleAnimationUnitSpans(text, TitleAnimationUnit::Word);
  if (spans.size() != schedule.units.size()) return draws;
  const int64_t middle = t + std::max<int64_t>(state.frameDuration, 0) / 2;
  const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, middle);
  const bool saidDiffers = !(state.highlight.saidFill == state.fill);
  // The look's own word motion, each word animating over at most its own duration.
  std::vector<TitleUnitFrame> frames;
  if (state.unitMotion) {
    UnitMotion motion = state.motion;
    if (state.animationPreset != TitleAnimationPreset::None) motion.preset = state.animationPreset;
    TitleUnitSchedule units = schedule.UnitSchedule();
    for (auto& [start, end] : units) end = start + WordsMotionDuration(motion, motion.preset, end - start);
    frames = EvaluateTitleUnitFrames(text, TitleAnimationUnit::Word, units, motion, t);
  }
  if (frames.size() != spans.size()) frames.assign(spans.size(), TitleUnitFrame{});
  for (size_t i = 0; i < spans.size(); ++i) {
    TitleUnitFrame frame = frames[i];
    if (highlighting) {
      TitleUnitFrame overlay;
      switch (CaptionWordStateFor(cursor, i)) {
        case CaptionWordState::Speaking: {
          double p = 1.0;
          if (state.highlight.attack >= 1) {
            const int64_t since = std::max<int64_t>(middle - schedule.units[i].start, 0);
            p = std::min(static_cast<double>(since) / static_cast<double>(state.highlight.attack), 1.0);
          }
          overlay.color = state.highlight.spokenFill;
          overlay.colorWeight = p;
          overlay.scaleX = overlay.scaleY = 1.0 + (state.highlight.spokenScale - 1.0) * p;
          break;
        }
        case CaptionWordState::Coming:
          overlay.opacity = state.highlight.comingOpacity;
          break;
        case CaptionWordState::Said:
          if (saidDiffers) {
            overlay.color = state.highlight.saidFill;
            overlay.colorWeight = 1.0;
          }
          break;
      }
      frame = ComposeUnitFrame(frame, overlay);
    }
    draws.push_back({{static_cast<size_t>(spans[i].begin), static_cast<size_t>(spans[i].end - spans[i].begin)}, frame});
  }
  return draws;
}

std::vector<std::pair<size_t, size_t>> CaptionWordSpans(std::wstring_view text) {
  std::vector<std::pair<size_t, size_t>> spans;
  for (const TitleUnitSpan& unit : TitleAnimationUnitSpans(text, TitleAnimationUnit::Word)) {
    size_t end = static_cast<size_t>(unit.end);
    const auto begin = static_cast<size_t>(unit.begin);
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])) != 0) --end;
    if (end > begin) spans.emplace_back(begin, end - begin);
  }
  return spans;
}

}  // namespace mt::project
