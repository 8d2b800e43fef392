#include "project/captions/TranscriptSegmentation.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <mutex>

#include "framework/core/Time.h"
#include "project/captions/CaptionLines.h"

namespace mt::project {
namespace {

constexpr double kSpeedSlack = 1e-9;

struct Walk {
  const std::vector<TranscriptWord>& words;
  const TranscriptRules& rules;
  std::vector<size_t> prefix;  // prefix[k]: summed text lengths of words 0..k-1
  size_t limit = 1;            // characters a line holds
  int64_t lineLimit = 1;

  size_t Length(size_t from, size_t to) const {
    if (to <= from) return 0;
    return prefix[to] - prefix[from] + (to - from - 1);
  }
  // First-fit line count of words [from, to).
  int64_t Lines(size_t from, size_t to) const {
    int64_t lines = 0;
    size_t current = 0;
    for (size_t k = from; k < to; ++k) {
      const size_t length = words[k].text.size();
      if (k == from) {
        lines = 1;
        current = length;
      } else if (current + 1 + length <= limit) {
        current += 1 + length;
      } else {
        ++lines;
        current = length;
      }
    }
    return lines;
  }
  bool SentenceEnd(size_t k) const { return !IsArticleText(words[k].text) && BreakCostAfter(words[k].text) == -9; }
  bool ClauseEnd(size_t k) const { return BreakCostAfter(words[k].text) == -4; }
  bool PauseAfter(size_t k) const {
    if (k + 1 >= words.size()) return false;
    const TranscriptWord& a = words[k];
    const TranscriptWord& b = words[k + 1];
    if (a.timeInterpolated || b.timeInterpolated) return false;
    return zk::SaturatingSub(b.sourceStart, a.sourceEnd) >= kCuePauseTicks;
  }
};

double PerSecond(double characters, int64_t ticks) {
  return characters / (static_cast<double>(ticks) / static_cast<double>(zk::kTicksPerSecond));
}

// Where a cue that overflows at word j ends.
size_t OverflowEnd(const Walk& walk, size_t i, size_t E, size_t L, size_t hardEnd, size_t softEnd, size_t softChars,
                   int64_t maxChars) {
  if (hardEnd > i) return hardEnd;
  if (softEnd > i && static_cast<int64_t>(softChars) * 2 >= maxChars) return softEnd;
  size_t naturalEnd = 0;
  for (size_t m = E; m < L; ++m) {
    if (walk.Lines(E, m + 1) > walk.lineLimit) return E;
    if (walk.SentenceEnd(m) || walk.PauseAfter(m) || m + 1 == L) {
      naturalEnd = m + 1;
      break;
    }
  }
  if (naturalEnd == 0) return E;
  size_t bestK = 0;
  size_t bestDifference = 0;
  for (size_t k = i + 1; k <= E; ++k) {
    if (IsArticleText(walk.words[k - 1].text)) continue;
    if (walk.Lines(k, naturalEnd) > walk.lineLimit) continue;
    const size_t left = walk.Length(i, k);
    const size_t right = walk.Length(k, naturalEnd);
    const size_t difference = left > right ? left - right : right - left;
    if (bestK == 0 || difference <= bestDifference) {
      bestK = k;
      bestDifference = difference;
    }
  }
  return bestK == 0 ? E : bestK;
}

}  // namespace

std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<int64_t>& breakTicks,
                                                    const TranscriptRules& rules) {
  std::vector<TranscriptCueView> cues;
  const size_t n = words.size();
  if (n == 0) return cues;
  std::vector<int64_t> breaks = breakTicks;
  std::sort(breaks.begin(), breaks.end());

  // nextBoundary[i]: the first word after i that a break makes begin a cue, or n.
  std::vector<size_t> nextBoundary(n, n);
  for (size_t k = n - 1; k > 0; --k) {
    const auto first = std::upper_bound(breaks.begin(), breaks.end(), words[k - 1].sourceStart);
    const bool boundary = first != breaks.end() && *first <= words[k].sourceStart;
    nextBoundary[k - 1] = boundary ? k : (k < n ? nextBoundary[k] : n);
  }
  nextBoundary[n - 1] = n;

  Walk walk{words, rules, std::vector<size_t>(n + 1, 0)};
  for (size_t k = 0; k < n; ++k) walk.prefix[k + 1] = walk.prefix[k] + words[k].text.size();
  walk.limit = static_cast<size_t>(std::max(rules.charsPerLine, 1));
  walk.lineLimit = std::max(1, rules.maxLines);
  const int64_t maxChars = std::max<int64_t>(1, static_cast<int64_t>(rules.charsPerLine) * walk.lineLimit);

  bool keepWhole = !breaks.empty() && breaks.front() <= words[0].sourceStart;
  size_t i = 0;
  while (i < n) {
    const size_t L = nextBoundary[i];
    if (keepWhole && std::all_of(words.begin() + static_cast<ptrdiff_t>(i), words.begin() + static_cast<ptrdiff_t>(L),
                                 [](const TranscriptWord& w) { return w.timeInterpolated; })) {
      cues.push_back({i, L, words[i].sourceStart, std::max(words[i].sourceStart, words[L - 1].sourceEnd)});
      i = L;
      continue;
    }

    size_t length = 0;
    int64_t lines = 0;
    size_t lineLength = 0;
    size_t hardEnd = 0;
    size_t softEnd = 0;
    size_t softChars = 0;
    size_t E = i + 1;
    size_t charsE = words[i].text.size();
    size_t end = 0;
    for (size_t j = i; end == 0; ++j) {
      const size_t wordLength = words[j].text.size();
      if (j == i) {
        length = wordLength;
        lines = 1;
        lineLength = wordLength;
      } else {
        length += 1 + wordLength;
        if (lineLength + 1 + wordLength <= walk.limit) {
          lineLength += 1 + wordLength;
        } else {
          ++lines;
          lineLength = wordLength;
        }
      }
      const int64_t D = zk::SaturatingSub(words[j].sourceEnd, words[i].sourceStart);
      if (j > i) {
        if (lines > walk.lineLimit || D > rules.maxDuration) {
          end = OverflowEnd(walk, i, E, L, hardEnd, softEnd, softChars, maxChars);
          break;
        }
        if (PerSecond(static_cast<double>(length), std::max<int64_t>(1, D)) > rules.charsPerSecond + kSpeedSlack) {
          const int64_t DE = zk::SaturatingSub(words[E - 1].sourceEnd, words[i].sourceStart);
          if (DE >= rules.minDuration && (charsE == 0 || (DE >= 1 && PerSecond(static_cast<double>(charsE), DE) <=
                                                                         rules.charsPerSecond + kSpeedSlack))) {
            end = E;
            break;
          }
        }
      }
      if (j + 1 == L) {
        end = L;
        break;
      }
      if (!IsArticleText(words[j].text)) {
        E = j + 1;
        charsE = length;
      }
      if (walk.SentenceEnd(j)) {
        hardEnd = j + 1;
      } else if (walk.ClauseEnd(j)) {
        softEnd = j + 1;
        softChars = length;
      }
      if (walk.PauseAfter(j)) end = j + 1;
    }
    end = std::max(end, i + 1);
    cues.push_back({i, end, words[i].sourceStart, std::max(words[i].sourceStart, words[end - 1].sourceEnd)});
    keepWhole = false;
    i = end;
  }

  // Lengthen short cues, last first, never past the room the next cue leaves.
  for (size_t k = cues.size(); k-- > 0;) {
    TranscriptCueView& cue = cues[k];
    if (zk::SaturatingSub(cue.end, cue.start) >= rules.minDuration) continue;
    int64_t wanted = zk::SaturatingAdd(cue.start, rules.minDuration);
    if (k + 1 < cues.size()) {
      const TranscriptCueView& next = cues[k + 1];
      wanted = std::min(wanted, std::max(next.start, zk::SaturatingSub(next.end, rules.minDuration)));
    }
    cue.end = std::max(cue.end, wanted);
  }
  // The earlier cue keeps contested time unless it swallows the later one.
  for (size_t k = 1; k < cues.size(); ++k) {
    TranscriptCueView& previous = cues[k - 1];
    TranscriptCueView& cue = cues[k];
    if (cue.start >= previous.end) continue;
    if (previous.end < cue.end) {
      cue.start = previous.end;
    } else {
      previous.end = std::max(previous.start, cue.start);
    }
    // A cue can still start before the previous one ends when that one was itself pushed
    // past this cue's start (words that end before earlier words end). Such a cue is
    // swallowed: it becomes empty at the previous end, so cues stay in order of start and
    // end and never overlap.
    if (cue.start < previous.end) {
      cue.start = previous.end;
      cue.end = std::max(cue.end, cue.start);
    }
  }
  return cues;
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules) {
  return SegmentExpandedWords(ExpandPhraseWords(transcript.words), transcript.breakTicks, rules);
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript) {
  return SegmentTranscript(transcript, RulesForWords(transcript.words));
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules) {
  TranscriptSegmentation segmentation;
  segmentation.words = ExpandPhraseWords(transcript.words);
  segmentation.cues = SegmentExpandedWords(segmentation.words, transcript.breakTicks, rules);
  return segmentation;
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript) {
  return SegmentTranscriptDocument(transcript, RulesForWords(transcript.words));
}

std::pair<uint64_t, uint64_t> VisibleCues(const std::vector<TranscriptCueView>& cues, int64_t from, int64_t to) {
  if (from >= to || cues.empty()) return {0, 0};
  const auto first = std::upper_bound(cues.begin(), cues.end(), from,
                                      [](int64_t t, const TranscriptCueView& cue) { return t < cue.end; });
  const auto last = std::lower_bound(cues.begin(), cues.end(), to,
                                     [](const TranscriptCueView& cue, int64_t t) { return cue.start < t; });
  const auto a = static_cast<uint64_t>(first - cues.begin());
  const auto b = static_cast<uint64_t>(last - cues.begin());
  return {a, std::max(a, b)};
}

// ---- SegmentationCache ----

struct SegmentationCache::State {
  struct Entry {
    std::shared_ptr<const void> record;  // kept: it cannot change while held
    TranscriptRules rules;
    std::shared_ptr<const TranscriptSegmentation> segmentation;
  };
  size_t capacity = 8;
  mutable std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  uint64_t misses = 0;
};

SegmentationCache::SegmentationCache(size_t capacity) : state_(std::make_unique<State>()) {
  state_->capacity = std::max<size_t>(capacity, 1);
}

SegmentationCache::~SegmentationCache() = default;

std::shared_ptr<const TranscriptSegmentation> SegmentationCache::Get(const std::shared_ptr<const void>& record,
                                                                     const Transcript& transcript,
                                                                     const TranscriptRules& rules) {
  if (record != nullptr) {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->entries.begin(); it != state_->entries.end(); ++it) {
      if (it->record != record || !(it->rules == rules)) continue;
      state_->entries.splice(state_->entries.begin(), state_->entries, it);
      return state_->entries.front().segmentation;
    }
  }
  auto segmentation = std::make_shared<const TranscriptSegmentation>(SegmentTranscriptDocument(transcript, rules));
  std::lock_guard lock(state_->mutex);
  ++state_->misses;
  if (record == nullptr) return segmentation;
  state_->entries.push_front({record, rules, segmentation});
  while (state_->entries.size() > state_->capacity) state_->entries.pop_back();
  return segmentation;
}

uint64_t SegmentationCache::Misses() const {
  std::lock_guard lock(state_->mutex);
  return state_->misses;
}

}  // namespace mt::project
