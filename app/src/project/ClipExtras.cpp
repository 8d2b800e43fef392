#include "project/ClipExtras.h"

namespace mt::project {

const ClipExtras& SharedClipExtras::Defaults() noexcept {
  static const ClipExtras defaults;
  return defaults;
}

ClipExtras& SharedClipExtras::Write() {
  if (record_ == nullptr) {
    record_ = std::make_shared<ClipExtras>();
  } else if (record_.use_count() != 1) {
    record_ = std::make_shared<ClipExtras>(*record_);
  }
  return *record_;
}

}  // namespace mt::project
