#include "project/TitleText.h"

namespace mt::project {

TitleAnimation::TitleAnimation(const TitleAnimation& other)
    : enabled(other.enabled),
      preset(other.preset),
      unit(other.unit),
      entranceDuration(other.entranceDuration),
      begin(other.begin),
      end(other.end),
      timing(other.timing),
      marks(other.marks),
      motion(other.motion),
      marquee(other.marquee),
      program(other.program ? std::make_unique<std::vector<TitleUnitGroup>>(*other.program) : nullptr) {}

TitleAnimation& TitleAnimation::operator=(const TitleAnimation& other) {
  if (this != &other) {
    TitleAnimation copy(other);
    *this = std::move(copy);
  }
  return *this;
}

bool operator==(const TitleAnimation& a, const TitleAnimation& b) {
  if (a.enabled != b.enabled || a.preset != b.preset || a.unit != b.unit || a.entranceDuration != b.entranceDuration ||
      a.begin != b.begin || a.end != b.end || a.timing != b.timing || a.marks != b.marks || !(a.motion == b.motion) ||
      !(a.marquee == b.marquee)) {
    return false;
  }
  if (!a.program || !b.program) return !a.program && !b.program;
  return *a.program == *b.program;
}

}  // namespace mt::project
