#include "project/captions/TranscriptCueEdits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/core/Time.h"
#include "project/captions/TranscriptFlowText.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::project {
namespace {

constexpr int64_t kEarliestMove = -(int64_t{1} << 62);
constexpr int64_t kLatestMove = (int64_t{1} << 62) - 1;

TranscriptRules RulesFor(const Transcript& transcript, const std::optional<TranscriptRules>& rules) {
  return rules ? *rules : RulesForWords(transcript.words);
}

int64_t MinimumOrDefault(int64_t minimum) {
  return minimum < 1 ? kDefaultMinWordTicks : minimum;
}

void SortUniqueBreaks(std::vector<int64_t>& breaks) {
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
}

void NormalizeCueStyles(std::vector<TranscriptCueStyleOverride>& overrides) {
  overrides.erase(std::remove_if(overrides.begin(), overrides.end(), IsEmptyCueStyleOverride), overrides.end());
  std::stable_sort(overrides.begin(), overrides.end(),
                   [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                     return a.sourceStart < b.sourceStart;
                   });
  overrides.erase(std::unique(overrides.begin(), overrides.end(),
                              [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                                return a.sourceStart == b.sourceStart;
                              }),
                  overrides.end());
}

bool CueWordsValid(const TranscriptSegmentation& segmentation, uint64_t cue) {
  if (cue >= segmentation.cues.size()) return false;
  const TranscriptCueView& view = segmentation.cues[cue];
  return view.firstWord < view.endWord && view.endWord <= segmentation.words.size();
}

// Old word starts in start order (word order among equal starts), for finding the first
// word that began at a given tick.
struct OldStarts {
  std::vector<std::pair<int64_t, size_t>> entries;

  explicit OldStarts(const std::vector<TranscriptWord>& words) {
    for (size_t k = 0; k < words.size(); ++k) entries.emplace_back(words[k].sourceStart, k);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The first word (in word order) that started at t, or none.
  std::optional<size_t> WordStartingAt(int64_t t) const {
    const auto it = std::lower_bound(entries.begin(), entries.end(), t,
                                     [](const auto& entry, int64_t value) { return entry.first < value; });
    if (it == entries.end() || it->first != t) return std::nullopt;
    return it->second;
  }
};

}  // namespace

bool SetTranscriptCueTimes(Transcript& transcript, uint64_t cue, int64_t start, int64_t end, int64_t minWordDuration,
                           const std::optional<TranscriptRules>& rules) {
  if (start >= end) return false;
  const TranscriptRules inForce = RulesFor(transcript, rules);
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, inForce);
  if (!CueWordsValid(segmentation, cue)) return false;
  const size_t f = segmentation.cues[cue].firstWord;
  const size_t g = segmentation.cues[cue].endWord;
  const int64_t minimum = MinimumOrDefault(minWordDuration);
  const OldStarts oldStarts(segmentation.words);

  std::vector<TranscriptWord> words = segmentation.words;
  words[f].sourceStart = start;
  words[g - 1].sourceEnd = end;
  if (g - f > 1) {
    words[f].sourceEnd = std::max(words[f].sourceEnd, zk::SaturatingAdd(start, minimum));
    const int64_t latestStart = zk::SaturatingSub(end, minimum);
    if (words[g - 1].sourceStart > latestStart) words[g - 1].sourceStart = std::max(start, latestStart);
  }
  if (f > 0 && words[f - 1].sourceEnd > start) words[f - 1].sourceEnd = start;
  if (g < words.size() && words[g].sourceStart < end) words[g].sourceStart = end;
  MakeTranscriptWordsMonotonic(words);

  std::vector<int64_t> breaks = transcript.breakTicks;
  for (int64_t& tick : breaks)
    if (const auto k = oldStarts.WordStartingAt(tick)) tick = words[*k].sourceStart;
  SortUniqueBreaks(breaks);

  if (!transcript.cueStyleOverrides.empty()) {
    const std::vector<TranscriptCueView> newCues = SegmentExpandedWords(words, breaks, inForce);
    for (TranscriptCueStyleOverride& entry : transcript.cueStyleOverrides) {
      const auto oldCue = std::find_if(segmentation.cues.begin(), segmentation.cues.end(),
                                       [&](const TranscriptCueView& c) { return c.start == entry.sourceStart; });
      if (oldCue != segmentation.cues.end()) {
        const auto newCue = std::find_if(newCues.begin(), newCues.end(),
                                         [&](const TranscriptCueView& c) { return c.firstWord == oldCue->firstWord; });
        if (newCue != newCues.end()) entry.sourceStart = newCue->start;
      } else if (const auto k = oldStarts.WordStartingAt(entry.sourceStart)) {
        entry.sourceStart = words[*k].sourceStart;
      }
    }
    NormalizeCueStyles(transcript.cueStyleOverrides);
  }
  transcript.breakTicks = std::move(breaks);
  if (!(words == transcript.words)) transcript.words = std::move(words);
  return true;
}

bool MoveTranscriptCue(Transcript& transcript, uint64_t cue, int64_t start, int64_t /*end*/,
                       const std::optional<TranscriptRules>& rules) {
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, RulesFor(transcript, rules));
  if (!CueWordsValid(segmentation, cue)) return false;
  const TranscriptCueView& view = segmentation.cues[cue];
  const int64_t length = view.end - view.start;
  if (length <= 0) return false;
  const int64_t lo = cue == 0 ? kEarliestMove : segmentation.cues[cue - 1].end;
  int64_t hi =
      cue + 1 == segmentation.cues.size() ? kLatestMove : zk::SaturatingSub(segmentation.cues[cue + 1].start, length);
  hi = std::max(hi, lo);
  const int64_t newStart = std::clamp(start, lo, hi);
  std::vector<TranscriptWord> words = segmentation.words;
  const int64_t firstStart = words[view.firstWord].sourceStart;
  const int64_t delta = zk::SaturatingSub(newStart, firstStart);
  if (delta == 0) return true;

  for (uint64_t k = view.firstWord; k < view.endWord; ++k) {
    words[k].sourceStart = zk::SaturatingAdd(words[k].sourceStart, delta);
    words[k].sourceEnd = zk::SaturatingAdd(words[k].sourceEnd, delta);
  }
  const auto anchored = [&](int64_t t) { return t == firstStart || t == view.start; };
  for (int64_t& tick : transcript.breakTicks)
    if (anchored(tick)) tick = zk::SaturatingAdd(tick, delta);
  for (TranscriptCueStyleOverride& entry : transcript.cueStyleOverrides)
    if (anchored(entry.sourceStart)) entry.sourceStart = zk::SaturatingAdd(entry.sourceStart, delta);
  SortUniqueBreaks(transcript.breakTicks);
  NormalizeCueStyles(transcript.cueStyleOverrides);
  MakeTranscriptWordsMonotonic(words);
  transcript.words = std::move(words);
  return true;
}

bool SetSegmentedTranscriptCueText(Transcript& transcript, const TranscriptSegmentation& segmentation, uint64_t cue,
                                   const std::wstring& text, int64_t minWordDuration, int64_t emptyStart,
                                   int64_t emptyEnd) {
  if (segmentation.cues.empty()) {
    if (cue != 0) return false;
    std::vector<TranscriptWord> words =
        ReconcileTranscriptWords({}, TokenizeTranscriptFlowText(text), minWordDuration, emptyStart, emptyEnd);
    if (!(words == transcript.words)) transcript.words = std::move(words);
    return true;
  }
  if (cue >= segmentation.cues.size()) return false;
  const TranscriptCueView& view = segmentation.cues[cue];
  const auto begin = segmentation.words.begin();
  const size_t first = std::min<size_t>(view.firstWord, segmentation.words.size());
  const size_t last = std::clamp<size_t>(view.endWord, first, segmentation.words.size());
  const std::vector<TranscriptWord> cueWords(begin + static_cast<ptrdiff_t>(first),
                                             begin + static_cast<ptrdiff_t>(last));
  const std::vector<TranscriptWord> reconciled = ReconcileTranscriptWords(
      cueWords, TokenizeTranscriptFlowText(text, cueWords), minWordDuration, view.start, view.end);

  std::vector<TranscriptWord> words(begin, begin + static_cast<ptrdiff_t>(first));
  words.insert(words.end(), reconciled.begin(), reconciled.end());
  words.insert(words.end(), begin + static_cast<ptrdiff_t>(last), segmentation.words.end());
  MakeTranscriptWordsMonotonic(words);
  if (!(words == transcript.words)) transcript.words = std::move(words);
  return true;
}

bool SetTranscriptCueText(Transcript& transcript, uint64_t cue, const std::wstring& text,
                          const std::optional<TranscriptRules>& rules, int64_t minWordDuration, int64_t emptyStart,
                          int64_t emptyEnd) {
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, RulesFor(transcript, rules));
  return SetSegmentedTranscriptCueText(transcript, segmentation, cue, text, minWordDuration, emptyStart, emptyEnd);
}

bool InsertTranscriptCue(Transcript& transcript, int64_t start, int64_t end, const std::wstring& text,
                         int64_t minWordDuration) {
  std::vector<TranscriptWord> words = ExpandPhraseWords(transcript.words);
  const int64_t minimum = MinimumOrDefault(minWordDuration);
  const TranscriptWord inserted{start, std::max(end, zk::SaturatingAdd(start, minimum)), text, 1.0f, false};
  const auto at =
      std::find_if(words.begin(), words.end(), [&](const TranscriptWord& w) { return w.sourceStart >= start; });
  const bool wordsBefore = at != words.begin();
  const auto position = words.insert(at, inserted);
  if (wordsBefore) transcript.breakTicks.push_back(start);
  if (position + 1 != words.end()) transcript.breakTicks.push_back((position + 1)->sourceStart);
  SortUniqueBreaks(transcript.breakTicks);
  MakeTranscriptWordsMonotonic(words);
  transcript.words = std::move(words);
  return true;
}

bool DeleteTranscriptCue(Transcript& transcript, uint64_t cue, const std::optional<TranscriptRules>& rules) {
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, RulesFor(transcript, rules));
  if (!CueWordsValid(segmentation, cue)) return false;
  const TranscriptCueView view = segmentation.cues[cue];
  std::vector<TranscriptWord> words = segmentation.words;
  const int64_t firstStart = words[view.firstWord].sourceStart;
  words.erase(words.begin() + static_cast<ptrdiff_t>(view.firstWord),
              words.begin() + static_cast<ptrdiff_t>(view.endWord));
  const int64_t from = std::min(view.start, firstStart);
  std::erase_if(transcript.breakTicks, [&](int64_t tick) { return tick >= from && tick < view.end; });
  std::erase_if(transcript.cueStyleOverrides, [&](const TranscriptCueStyleOverride& entry) {
    return entry.sourceStart == view.start || entry.sourceStart == firstStart;
  });
  SortUniqueBreaks(transcript.breakTicks);
  NormalizeCueStyles(transcript.cueStyleOverrides);
  MakeTranscriptWordsMonotonic(words);
  transcript.words = std::move(words);
  return true;
}

const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript, int64_t t) {
  const auto& list = transcript.cueStyleOverrides;
  const auto it = std::lower_bound(list.begin(), list.end(), t, [](const TranscriptCueStyleOverride& entry, int64_t v) {
    return entry.sourceStart < v;
  });
  return it != list.end() && it->sourceStart == t ? &*it : nullptr;
}

void SetTranscriptCueStyleOverride(Transcript& transcript, TranscriptCueStyleOverride entry) {
  auto& list = transcript.cueStyleOverrides;
  const auto it = std::lower_bound(list.begin(), list.end(), entry.sourceStart,
                                   [](const TranscriptCueStyleOverride& e, int64_t v) { return e.sourceStart < v; });
  const bool empty = IsEmptyCueStyleOverride(entry);
  if (it != list.end() && it->sourceStart == entry.sourceStart) {
    if (empty) {
      list.erase(it);
    } else {
      *it = std::move(entry);
    }
  } else if (!empty) {
    list.insert(it, std::move(entry));
  }
}

}  // namespace mt::project
