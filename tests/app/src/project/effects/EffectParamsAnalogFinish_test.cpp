// The film table that the renderer and the inspector read must agree with the
// list an Analog Finish effect carries. The list itself is checked against the
// fixture (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include "project/effects/FilmParams.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

// Other areas read the table directly (slots, sections, clamping), so it must
// agree with the list the effect carries.
TEST(AnalogFinishParams, FilmTableMatchesTheListRowForRow) {
  const Effect e = MakeEffect(EffectType::AnalogFinish, 1);
  ASSERT_EQ(e.params.size(), static_cast<std::size_t>(kFilmParamCount));
  for (int i = 0; i < kFilmParamCount; ++i) {
    const FilmParamSpec& spec = kFilmParams[i];
    SCOPED_TRACE(i);
    const EffectParamDescriptor& d = e.params[i].Descriptor();
    EXPECT_EQ(d.name, spec.name);
    EXPECT_EQ(d.defaultValue, spec.defaultValue);
    EXPECT_EQ(d.minimum, spec.minimum);
    EXPECT_EQ(d.maximum, spec.maximum);
    EXPECT_EQ(d.step, spec.step);
    EXPECT_EQ(spec.id, i < 23 ? i : 94);
    const int group = i <= 3 ? 0 : i <= 11 ? 1 : i <= 22 ? 2 : 3;
    EXPECT_EQ(spec.group, group);
  }
}

}  // namespace
}  // namespace mt::project
