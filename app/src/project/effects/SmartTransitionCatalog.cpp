// The built-in smart transition packages, in catalog order.
#include "project/effects/SmartTransition.h"

namespace mt::project {

std::vector<TransitionPackage> BuildSmartTransitionCatalog() {
  std::vector<TransitionPackage> packages;
  return packages;
}

}  // namespace mt::project
