#include "project/graphics/TitleUnitProgram.h"

namespace mt::project {

bool UnitMotion::Animates() const noexcept {
  return offsetX != 0.0 || offsetY != 0.0 || rotation != 0.0 || skewX != 0.0 || skewY != 0.0 || scaleX != 1.0 ||
         scaleY != 1.0 || opacity != 1.0 || colorMix != 0.0;
}

}  // namespace mt::project
