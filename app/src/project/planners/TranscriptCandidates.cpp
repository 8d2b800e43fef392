#include "project/planners/TranscriptCandidates.h"

#include <algorithm>
#include <cmath>

#include "framework/audio/SilenceFinding.h"
#include "framework/core/SpeechPhrases.h"

namespace mt::project {
namespace {

using commands::AutoEditReason;

constexpr double kWideRadius = 0.25;    // seconds: recogniser timing is loose
constexpr double kNarrowRadius = 0.06;  // seconds

// The quietest point of the track within `radius` of source tick `near`, in ticks,
// clamped to [low, high].
int64_t QuietestTick(const zk::audio::FeatureTrack& features, int64_t near, double radius, int64_t low, int64_t high) {
  const double seconds =
      zk::audio::QuietestNear(features, static_cast<double>(near) / static_cast<double>(zk::kTicksPerSecond), radius);
  int64_t tick = 0;
  if (!zk::CheckedSecondsToTicks(seconds, &tick)) tick = 0;
  return std::clamp(tick, low, std::max(low, high));
}

// For each index i: the latest end of the words before i (source in when none), and the
// earliest start of the words from i on (source out when none).
struct SpeechBounds {
  std::vector<int64_t> previousEnd;
  std::vector<int64_t> nextStart;
};
SpeechBounds BoundsOf(const std::vector<TranscriptWord>& words, int64_t sourceIn, int64_t sourceOut) {
  SpeechBounds b;
  b.previousEnd.resize(words.size() + 1);
  b.nextStart.resize(words.size() + 1);
  b.previousEnd[0] = sourceIn;
  for (size_t i = 0; i < words.size(); ++i) {
    b.previousEnd[i + 1] = i == 0 ? words[i].sourceEnd : std::max(b.previousEnd[i], words[i].sourceEnd);
  }
  b.nextStart[words.size()] = sourceOut;
  for (size_t i = words.size(); i-- > 0;) {
    b.nextStart[i] = i + 1 == words.size() ? words[i].sourceStart : std::min(b.nextStart[i + 1], words[i].sourceStart);
  }
  return b;
}

double RadiusFor(const Transcript& transcript, const std::vector<TranscriptWord>& words, size_t from, size_t to) {
  if (transcript.origin == TranscriptOrigin::Whisper) return kWideRadius;
  for (size_t i = from; i < to; ++i) {
    if (words[i].timeInterpolated) return kWideRadius;
  }
  return kNarrowRadius;
}

}  // namespace

std::wstring JoinWords(std::span<const TranscriptWord> words, size_t from, size_t to) {
  std::wstring joined;
  for (size_t i = from; i < to && i < words.size(); ++i) {
    if (i > from) joined += L' ';
    joined += words[i].text;
  }
  return joined;
}

void AppendTranscriptCandidates(const Clip& audioClip, const Clip& transcriptClip,
                                const zk::audio::FeatureTrack& features, const commands::AutoEditSettings& settings,
                                AutoEditPlan& plan, std::vector<commands::AutoEditRange>& candidates,
                                zk::Rational frameRate) {
  const Transcript& transcript = transcriptClip.Extras().transcript;
  const std::vector<TranscriptWord>& words = transcript.words;
  const SpeechBounds bounds = BoundsOf(words, transcriptClip.sourceIn, transcriptClip.sourceOut);
  const double rowSeconds = features.SecondsPerRow();
  int64_t rowTicks = 0;
  if (!zk::CheckedSecondsToTicks(rowSeconds, &rowTicks)) rowTicks = 0;

  if (settings.removeFillers) {
    std::vector<std::wstring> texts;
    texts.reserve(words.size());
    for (const TranscriptWord& w : words) texts.push_back(w.text);
    const bool recognised =
        transcript.origin != TranscriptOrigin::Manual && transcript.origin != TranscriptOrigin::Imported;
    for (const zk::SpeechPhraseMatch& match : zk::FindSpeechPhraseMatches(texts, settings.fillerWords)) {
      const size_t d = match.firstWord;
      const size_t e = match.firstWord + match.wordCount;
      if (recognised && std::any_of(words.begin() + d, words.begin() + e,
                                    [](const TranscriptWord& w) { return w.confidence < kMinCutConfidence; })) {
        ++plan.lowConfidenceWords;
        continue;
      }
      const bool tightBefore = d > 0 && words[d].sourceStart - words[d - 1].sourceEnd <= rowTicks;
      const bool tightAfter = e < words.size() && words[e].sourceStart - words[e - 1].sourceEnd <= rowTicks;
      if (tightBefore || tightAfter) ++plan.tightWords;
      const double radius = RadiusFor(transcript, words, d, e);
      const int64_t g = bounds.previousEnd[d];
      const int64_t h = bounds.nextStart[e];
      const int64_t f = words[e - 1].sourceEnd;
      const int64_t m = std::min(h, f);
      if (g >= h || m < g) continue;
      const int64_t start = QuietestTick(features, words[d].sourceStart, radius, g, m);
      const int64_t end = QuietestTick(features, f, radius, start, h);
      if (start < end) {
        AddCandidate(candidates, audioClip, start, end, AutoEditReason::Filler, JoinWords(words, d, e), frameRate);
      }
    }
  }

  if (settings.removeRepeats && words.size() >= 2) {
    size_t e = 0;
    while (e < words.size()) {
      const std::wstring first = zk::NormalizeSpeechWord(words[e].text);
      size_t i = e + 1;
      if (!first.empty()) {
        while (i < words.size() && zk::NormalizeSpeechWord(words[i].text) == first &&
               words[i].sourceStart - words[i - 1].sourceEnd < kRepeatGapTicks) {
          ++i;
        }
      }
      if (i - e >= 2) {
        const bool doubtful = static_cast<int32_t>(transcript.origin) >= 2 &&
                              std::any_of(words.begin() + e, words.begin() + (i - 1),
                                          [](const TranscriptWord& w) { return w.confidence < kMinCutConfidence; });
        if (doubtful) {
          ++plan.lowConfidenceWords;
        } else {
          const double radius = RadiusFor(transcript, words, e, i);
          const int64_t h = bounds.previousEnd[e];
          const int64_t g = words[i - 2].sourceEnd;
          const int64_t l = bounds.nextStart[i - 1];
          const int64_t m = std::min(l, g);
          if (h < l && m >= h) {
            const int64_t start = QuietestTick(features, words[e].sourceStart, radius, h, m);
            const int64_t end = QuietestTick(features, g, radius, start, l);
            if (start < end) {
              AddCandidate(candidates, audioClip, start, end, AutoEditReason::Repeat, JoinWords(words, e, i - 1),
                           frameRate);
            }
          }
        }
      }
      e = i;
    }
  }
}

}  // namespace mt::project
