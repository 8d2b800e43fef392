#include "project/effects/EffectIdentity.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using T = EffectType;

Effect With(T type, std::vector<std::pair<const wchar_t*, double>> values) {
  Effect effect = MakeEffect(type, 1);
  for (const auto& [name, value] : values) {
    EffectParam* p = effect.Find(name);
    EXPECT_NE(p, nullptr) << "no parameter";
    if (p) p->value.constant = value;
  }
  return effect;
}

struct Case {
  const char* name;
  std::function<Effect()> make;
  bool identity;
  bool timeDependent;
  double cost;
};

TEST(EffectIdentity, IdentityTimeDependenceAndCost) {
  const std::vector<Case> cases = {
      {"a disabled blur whatever its values",
       [] {
         Effect e = With(T::GaussianBlur, {{L"Mix", 100}});
         e.enabled = false;
         return e;
       },
       true, false, 0},
      {"an audio effect", [] { return MakeEffect(T::Compressor, 1); }, true, false, 0},
      {"Bloom without amount, whatever its mix",
       [] {
         return With(T::Bloom, {{L"Amount", 0}, {L"Mix", 100}});
       },
       true, false, 0},
      {"Bloom at work",
       [] {
         return With(T::Bloom, {{L"Amount", 50}, {L"Mix", 100}});
       },
       false, false, 0.111},
      {"a Transform at its defaults", [] { return MakeEffect(T::Transform, 1); }, true, false, 0},
      {"a moved Transform",
       [] {
         return With(T::Transform, {{L"Position X", 3}});
       },
       false, false, 0.014},
      {"Slow Shutter 2.5 uses 8 frames",
       [] {
         return With(T::SlowShutter, {{L"Shutter", 2.5}});
       },
       false, false, 38.508},
      {"Slow Shutter -1 uses 1 frame",
       [] {
         return With(T::SlowShutter, {{L"Shutter", -1}});
       },
       false, false, 0.008},
      {"Slow Shutter 9 uses 16 frames",
       [] {
         return With(T::SlowShutter, {{L"Shutter", 9}});
       },
       false, false, 82.508},
      {"440 particles",
       [] {
         return With(T::ParticleSystem, {{L"Particles", 440}});
       },
       false, false, 0.04},
      {"an overlay depends on the time", [] { return MakeEffect(T::FilmGrain, 1); }, false, true, 0.018},
      {"a backdrop never does", [] { return MakeEffect(T::BackdropNebula, 1); }, false, false, 0.033},
      {"a transparent backdrop is identity",
       [] {
         return With(T::BackdropNebula, {{L"Opacity", 0}});
       },
       true, false, 0},
      {"captions without a source track", [] { return MakeEffect(T::Captions, 1); }, true, true, 0},
      {"a lens without amount",
       [] {
         return With(T::LensMist, {{L"Amount", 0}});
       },
       true, false, 0},
      {"a mist lens",
       [] {
         return With(T::LensMist, {{L"Amount", 50}, {L"Mix", 100}});
       },
       false, false, 0.486},
      {"step rate is never identity and costs nothing", [] { return MakeEffect(T::StepRate, 1); }, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Effect effect = c.make();
    EXPECT_EQ(IsVideoEffectIdentityAt(effect, 0), c.identity);
    EXPECT_EQ(VideoEffectRendersFromTimelineTime(effect, 0), c.timeDependent);
    EXPECT_NEAR(VideoEffectCompositeCost(effect, 0), c.cost, 1e-9);
  }
}

TEST(EffectIdentity, KeyedTransformIsIdentityOnlyWhereItSitsAtItsDefaults) {
  Effect transform = MakeEffect(T::Transform, 1);
  EffectParam& x = *transform.Find(L"Position X");
  x.value.SetKey(0, 0, zk::Interpolation::Hold);
  x.value.SetKey(1000, 50, zk::Interpolation::Hold);
  EXPECT_TRUE(IsVideoEffectIdentityAt(transform, 10));
  EXPECT_FALSE(IsVideoEffectIdentityAt(transform, 2000));
}

TEST(EffectIdentity, LookAndReceiverRules) {
  Effect look = MakeEffect(T::Look, 1);
  EXPECT_TRUE(IsVideoEffectIdentityAt(look, 0));
  // A look that reads no blurred pyramid costs about half of one that does.
  Effect graded = MakeEffect(T::Look, 2);
  graded.Find(L"Contrast")->value.constant = 20;
  for (const wchar_t* name :
       {L"Diffusion", L"Clarity", L"Soften", L"Halation Amount", L"Bloom", L"Streak Amount", L"Focus Amount"}) {
    graded.Find(name)->value.constant = 0;
  }
  ASSERT_FALSE(IsVideoEffectIdentityAt(graded, 0));
  EXPECT_NEAR(VideoEffectCompositeCost(graded, 0), 0.121, 1e-9);
  graded.Find(L"Bloom")->value.constant = 30;
  EXPECT_NEAR(VideoEffectCompositeCost(graded, 0), 0.226, 1e-9);
  graded.Find(L"Halation")->value.constant = 0;  // bloom belongs to halation: off, no pyramid
  EXPECT_NEAR(VideoEffectCompositeCost(graded, 0), 0.121, 1e-9);
  look.params.pop_back();
  EXPECT_FALSE(IsVideoEffectIdentityAt(look, 0)) << "not the full list of 121";

  Effect receiver = MakeEffect(T::Receiver, 1);
  for (EffectParam& p : receiver.params) {
    if (p.Name() != L"Mix" && p.Name() != L"Signal" && p.Name() != L"Search" && p.Kind() == EffectParamKind::Number) {
      p.value.constant = 0;
    }
  }
  receiver.Find(L"Signal")->value.constant = 100;
  receiver.Find(L"Search")->value.constant = 1.4;
  EXPECT_TRUE(IsVideoEffectIdentityAt(receiver, 0));
  receiver.Find(L"Search")->value.constant = 1.6;
  EXPECT_FALSE(IsVideoEffectIdentityAt(receiver, 0));
  EXPECT_TRUE(VideoEffectRendersFromTimelineTime(receiver, 0)) << "a receiver at work depends on the time";
}

}  // namespace
}  // namespace mt::project
