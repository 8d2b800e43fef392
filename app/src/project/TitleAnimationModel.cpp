#include "project/TitleAnimationModel.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "project/TitleAnimationWindow.h"

namespace mt::project {

namespace {

constexpr double kTicksPerSecond = 254016000000.0;

int32_t Value(auto e) {
  return static_cast<int32_t>(e);
}

template <std::size_t N>
std::string_view SlugOf(const std::string_view (&table)[N], int32_t v, std::size_t fallback = 0) {
  return v >= 0 && static_cast<std::size_t>(v) < N ? table[v] : table[fallback];
}

bool IsSpace(wchar_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

}  // namespace

const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset) {
  static const wchar_t* const kNames[] = {
      L"Still",     L"Type On",       L"Reveal by Unit", L"Pop",           L"Bounce",     L"Slide Up",    L"Marquee",
      L"Word Pop",  L"Word Wave",     L"Word Tumble",    L"Skew Slide",    L"Shear Snap", L"Jelly Morph", L"Cute Hop",
      L"Heartbeat", L"Rainbow Morph", L"Candy Pop",      L"Confetti Toss", L"Neon Pulse"};
  const int32_t v = Value(preset);
  return v >= 1 && v <= 18 ? kNames[v] : kNames[0];
}

const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit) {
  switch (unit) {
    case TitleAnimationUnit::Word:
      return L"Word";
    case TitleAnimationUnit::Line:
      return L"Line";
    default:
      return L"Character";
  }
}

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset) {
  return Value(preset) == 1;
}

bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset) {
  const int32_t v = Value(preset);
  return v == 2 || (v >= 7 && v <= 18);
}

bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset) {
  const int32_t v = Value(preset);
  return v >= 3 && v <= 6;
}

bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) {
  return Value(preset) == 6;
}

std::string_view TitleUnitTimingSlug(TitleUnitTiming value) {
  static constexpr std::string_view kSlugs[] = {"stagger", "marks"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleUnitOrderSlug(TitleUnitOrder value) {
  static constexpr std::string_view kSlugs[] = {"forward", "reverse", "center_out", "edges_in", "shuffled"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleUnitEaseSlug(TitleUnitEase value) {
  static constexpr std::string_view kSlugs[] = {"linear", "out_cubic", "out_back", "in_out_cubic"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleUnitPreStateSlug(TitleUnitPreState value) {
  static constexpr std::string_view kSlugs[] = {"entrance", "neutral"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleMarqueeDirectionSlug(TitleMarqueeDirection value) {
  static constexpr std::string_view kSlugs[] = {"left", "right", "up", "down"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleMarqueeCadenceSlug(TitleMarqueeCadence value) {
  static constexpr std::string_view kSlugs[] = {"pixel", "character", "word", "sentence"};
  return SlugOf(kSlugs, Value(value));
}
std::string_view TitleMarqueeAlignmentSlug(TitleMarqueeAlignment value) {
  static constexpr std::string_view kSlugs[] = {"start", "center", "end"};
  return SlugOf(kSlugs, Value(value), 1);
}

void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset next, TitleAnimation& animation) {
  if (next != TitleAnimationPreset::Marquee && animation.preset == TitleAnimationPreset::Marquee) {
    animation.entranceDuration = 0;
    animation.begin = 0;
    animation.end = 0;
  }
}

std::vector<TitleUnitSpan> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit) {
  std::vector<TitleUnitSpan> spans;
  const std::size_t n = text.size();
  if (n == 0) return spans;
  if (unit == TitleAnimationUnit::Line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] == L'\n') {
        spans.push_back({start, i + 1});
        start = i + 1;
      }
    }
    if (start < n) spans.push_back({start, n});
    return spans;
  }
  if (unit == TitleAnimationUnit::Word) {
    std::size_t i = 0;
    while (i < n) {
      const std::size_t start = i;
      while (i < n && !IsSpace(text[i])) ++i;
      // The whitespace after the word, through the first line feed met.
      while (i < n && IsSpace(text[i])) {
        const bool lineFeed = text[i] == L'\n';
        ++i;
        if (lineFeed) break;
      }
      spans.push_back({start, i});
    }
    return spans;
  }
  for (std::size_t i = 0; i < n; ++i) spans.push_back({i, i + 1});
  return spans;
}

std::wstring EvaluateTitleAnimationText(std::wstring_view text, const TitleAnimation& animation, int64_t time,
                                        int64_t duration) {
  if (!animation.enabled || text.empty() || animation.preset != TitleAnimationPreset::Typewriter)
    return std::wstring(text);
  const auto [b, e] = ResolveTitleAnimationWindow(animation, duration);
  if (time >= e) return std::wstring(text);
  if (time <= b) return {};
  const std::vector<TitleUnitSpan> spans = TitleAnimationUnitSpans(text, animation.unit);
  const auto count = static_cast<double>(spans.size());
  const double progress = static_cast<double>(time - b) / static_cast<double>(e - b);
  const auto k = static_cast<std::size_t>(std::clamp(std::ceil(progress * count), 1.0, count));
  return std::wstring(text.substr(0, static_cast<std::size_t>(spans[k - 1].end)));
}

std::wstring TitleText::VisibleTextAt(int64_t time, int64_t duration) const {
  return EvaluateTitleAnimationText(text, animation, time, duration);
}

TitleLayerMotion EvaluateTitleEntrance(const TitleAnimation& animation, int64_t time, int64_t duration) {
  TitleLayerMotion m;
  if (!animation.enabled) return m;
  switch (animation.preset) {
    case TitleAnimationPreset::Marquee:
      return EvaluateTitleMarquee({}, animation, time, duration, 0, 0, 0.0);
    case TitleAnimationPreset::Pop:
    case TitleAnimationPreset::Bounce:
    case TitleAnimationPreset::SlideUp:
      break;
    default:
      return m;
  }
  const auto [b, e] = ResolveTitleAnimationWindow(animation, duration);
  const double p = std::clamp(static_cast<double>(time - b) / static_cast<double>(e - b), 0.0, 1.0);
  if (p >= 1.0) return m;
  if (animation.preset == TitleAnimationPreset::SlideUp) {
    const double g = 1.0 - std::pow(1.0 - p, 3.0);
    m.opacity = g;
    m.offsetY = 0.14 * (1.0 - g);
  } else if (animation.preset == TitleAnimationPreset::Bounce) {
    double b2;
    if (p < 1.0 / 2.75) {
      b2 = 7.5625 * p * p;
    } else if (p < 2.0 / 2.75) {
      const double q = p - 1.5 / 2.75;
      b2 = 7.5625 * q * q + 0.75;
    } else if (p < 2.5 / 2.75) {
      const double q = p - 2.25 / 2.75;
      b2 = 7.5625 * q * q + 0.9375;
    } else {
      const double q = p - 2.625 / 2.75;
      b2 = 7.5625 * q * q + 0.984375;
    }
    m.opacity = std::min(3.0 * p, 1.0);
    m.scale = 0.92 + 0.08 * b2;
    m.offsetY = 0.14 * (1.0 - b2);
  } else {
    const double q = p - 1.0;
    const double back = 1.0 + 2.70158 * q * q * q + 1.70158 * q * q;
    m.opacity = std::min(4.0 * p, 1.0);
    m.scale = 0.55 + 0.45 * back;
    m.offsetY = 0.0;
  }
  return m;
}

TitleLayerMotion EvaluateTitleMarquee(std::wstring_view text, const TitleAnimation& animation, int64_t time,
                                      int64_t duration, int32_t width, int32_t height, double step) {
  TitleLayerMotion m;
  if (!animation.enabled || animation.preset != TitleAnimationPreset::Marquee) return m;
  const TitleMarquee& q = animation.marquee;
  m.rotation = std::isfinite(q.rotation) ? q.rotation : 0.0;
  double travel = 5.0;
  if (std::isfinite(q.speed)) travel = q.speed >= 0.01 ? 1.0 / std::min(q.speed, 4.0) : 100.0;
  const double pause = std::isfinite(q.pauseSeconds) && q.pauseSeconds >= 0.0 ? std::min(q.pauseSeconds, 60.0) : 0.0;
  const double cycle = travel + pause;
  const auto [b, e] = ResolveTitleAnimationWindow(animation, duration);
  const int64_t elapsed = time < b ? 0 : std::min(time, e - 1) - b;
  double phase = std::fmod(static_cast<double>(elapsed) / kTicksPerSecond, cycle);
  if (phase < 0.0) phase += cycle;
  double u = phase < travel ? phase / travel : 1.0;

  const bool horizontal = q.direction == TitleMarqueeDirection::Left || q.direction == TitleMarqueeDirection::Right;
  const double extent = horizontal ? width : height;
  double s = 0.0;
  const bool stepOk = std::isfinite(step) && step > 0.0 && extent >= 1.0;
  if (q.cadence == TitleMarqueeCadence::Pixel && extent >= 2.0) {
    s = 1.0 / extent;
  } else if (q.cadence == TitleMarqueeCadence::Character && stepOk) {
    s = step / extent;
  } else if (q.cadence == TitleMarqueeCadence::Word && stepOk) {
    const std::vector<TitleUnitSpan> words = TitleAnimationUnitSpans(text, TitleAnimationUnit::Word);
    double average = 1.0;
    if (!words.empty()) {
      uint64_t characters = 0;
      for (const TitleUnitSpan& w : words) characters += w.end - w.begin;
      average = std::max(1.0, static_cast<double>(characters) / static_cast<double>(words.size()));
    }
    s = step * average / extent;
  }
  if (s > 0.0 && u < 1.0) {
    s = std::clamp(s, 1e-6, 1.0);
    u = s * std::floor(u / s + 1e-9);
  }
  switch (q.direction) {
    case TitleMarqueeDirection::Right:
      m.offsetX = u;
      break;
    case TitleMarqueeDirection::Up:
      m.offsetY = -u;
      break;
    case TitleMarqueeDirection::Down:
      m.offsetY = u;
      break;
    default:
      m.offsetX = -u;
      break;
  }
  return m;
}

}  // namespace mt::project
