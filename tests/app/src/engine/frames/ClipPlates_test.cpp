// Clip plates: which layers may be drawn from a plate, the key that says
// when a plate no longer shows its layer, and how a layer is switched over to
// draw one.

#include "engine/frames/ClipPlates.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::engine {
namespace {

using project::EffectType;
constexpr int64_t kSecond = 254016000000;

project::Effect Blur(double radius, uint64_t id = 11) {
  project::Effect blur = project::MakeEffect(EffectType::GaussianBlur, id);
  blur.Find(L"Radius")->value = zk::ConstantCurve(radius);
  return blur;
}

project::Effect KeyedBlur() {
  project::Effect blur = Blur(0.0);
  blur.Find(L"Radius")->value.SetKey(0, 2.0, zk::Interpolation::Linear);
  blur.Find(L"Radius")->value.SetKey(kSecond, 9.0, zk::Interpolation::Linear);
  return blur;
}

// A video clip of a 64 x 48 file on [1 s, 11 s) with a constant blur; the plan
// stands at 3 s.
struct Scene {
  ProgramVideoLayerPlan layer;
  ProgramFramePlan plan;
  Scene() {
    layer.media.id = 7;
    layer.media.path = "/media/clip.mov";
    layer.media.width = 64;
    layer.media.height = 48;
    layer.clip.id = 21;
    layer.clip.sourceId = 7;
    layer.clip.kind = project::ClipKind::Vuzer;
    layer.clip.timelineStart = kSecond;
    layer.clip.timelineDuration = 10 * kSecond;
    layer.clip.sourceOut = 10 * kSecond;
    layer.clip.effects.push_back(Blur(4.0));
    layer.sourceTime = 2 * kSecond;
    plan.time = 3 * kSecond;
    plan.canvasWidth = plan.outputWidth = 64;
    plan.canvasHeight = plan.outputHeight = 48;
  }
};

TEST(ClipPlateEligible, FollowsTheRulesInOrder) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    bool noPlates;
    bool playing;
    bool eligible;
  };
  const Case cases[] = {
      {"a paused video clip with a constant blur", [](Scene&) {}, false, false, true},
      {"a playing video clip", [](Scene&) {}, false, true, false},
      {"a playing still image with a constant blur", [](Scene& s) { s.layer.media.stillImage = true; }, false, true,
       true},
      {"a playing freeze frame", [](Scene& s) { s.layer.clip.freezeFrame = true; }, false, true, true},
      {"plates forbidden for the frame", [](Scene&) {}, true, false, false},
      {"a paused video clip with a keyframed blur", [](Scene& s) { s.layer.clip.effects = {KeyedBlur()}; }, false,
       false, true},
      {"a playing still with a keyframed blur",
       [](Scene& s) {
         s.layer.media.stillImage = true;
         s.layer.clip.effects = {KeyedBlur()};
       },
       false, true, false},
      {"a playing still with film grain, drawn from the timeline time",
       [](Scene& s) {
         s.layer.media.stillImage = true;
         s.layer.clip.effects = {project::MakeEffect(EffectType::FilmGrain, 3)};
       },
       false, true, false},
      {"a paused clip with film grain",
       [](Scene& s) { s.layer.clip.effects = {project::MakeEffect(EffectType::FilmGrain, 3)}; }, false, false, true},
      {"only a border and a follow camera",
       [](Scene& s) {
         s.layer.clip.effects = {project::MakeEffect(EffectType::Border, 1),
                                 project::MakeEffect(EffectType::Follow, 2)};
       },
       false, false, false},
      {"no effects", [](Scene& s) { s.layer.clip.effects.clear(); }, false, false, false},
      {"a disabled blur", [](Scene& s) { s.layer.clip.effects[0].enabled = false; }, false, false, false},
      {"a blur of radius 0 does nothing", [](Scene& s) { s.layer.clip.effects = {Blur(0.0)}; }, false, false, false},
      {"a blur of radius 0 here but keyed to grow later",
       [](Scene& s) {
         project::Effect blur = Blur(0.0);
         blur.Find(L"Radius")->value.SetKey(2 * kSecond, 0.0, zk::Interpolation::Linear);
         blur.Find(L"Radius")->value.SetKey(4 * kSecond, 8.0, zk::Interpolation::Linear);
         s.layer.clip.effects = {blur};
         s.plan.time = 2 * kSecond;  // local 1 s: still 0
       },
       false, false, false},
      {"a plan with a preview effect", [](Scene& s) { s.plan.previewEffect = Blur(2.0, 99); }, false, false, false},
      {"a title layer", [](Scene& s) { s.layer.title = true; }, false, false, false},
      {"a graphic layer", [](Scene& s) { s.layer.graphic = true; }, false, false, false},
      {"a backdrop layer", [](Scene& s) { s.layer.backdrop = true; }, false, false, false},
      {"a particle layer", [](Scene& s) { s.layer.particle = true; }, false, false, false},
      {"an adjustment layer", [](Scene& s) { s.layer.adjustment = true; }, false, false, false},
      {"a slate", [](Scene& s) { s.layer.issue = ProgramFrameIssue{}; }, false, false, false},
      {"a solid", [](Scene& s) { s.layer.solid = true; }, false, false, false},
      {"a blank", [](Scene& s) { s.layer.blank = true; }, false, false, false},
      {"a visualization", [](Scene& s) { s.layer.visualization = true; }, false, false, false},
      {"a nested plan", [](Scene& s) { s.layer.nestedPlan = std::make_shared<ProgramFramePlan>(); }, false, false,
       false},
      {"a generated role", [](Scene& s) { s.layer.role = ProgramLayerRole::Generated; }, false, false, false},
      {"a clip that is not a video clip", [](Scene& s) { s.layer.clip.kind = project::ClipKind::Nested; }, false, false,
       false},
  };
  for (const Case& c : cases) {
    Scene s;
    c.change(s);
    EXPECT_EQ(ClipPlateEligible(s.layer, s.plan, c.noPlates, c.playing), c.eligible) << c.name;
  }
}

TEST(MakeClipPlateKey, ChangesWithWhatShapesThePlate) {
  const Scene base;
  const ClipPlateKey key = MakeClipPlateKey(base.layer, base.plan, 64, 48);
  EXPECT_NE(key.first, key.second);
  EXPECT_EQ(MakeClipPlateKey(base.layer, base.plan, 64, 48), key);
  struct Case {
    const char* name;
    std::function<void(Scene&, int32_t&, int32_t&)> change;
    bool processing = false;  // changes both halves
  };
  using S = Scene;
  using I = int32_t;
  const Case cases[] = {
      {"another clip", [](S& s, I&, I&) { s.layer.clip.id = 22; }, true},
      {"another media item", [](S& s, I&, I&) { s.layer.media.id = 8; }},
      {"a new file identity", [](S& s, I&, I&) { s.layer.media.identityLow = 1; }},
      {"a new file identity, high word", [](S& s, I&, I&) { s.layer.media.identityHigh = 1; }},
      {"a new file size", [](S& s, I&, I&) { s.layer.media.fileSize = 1000; }},
      {"a new write stamp", [](S& s, I&, I&) { s.layer.media.sourceWriteStamp = 5; }},
      {"a new change stamp", [](S& s, I&, I&) { s.layer.media.sourceChangeStamp = 5; }},
      {"another path", [](S& s, I&, I&) { s.layer.media.path = "/media/clip2.mov"; }},
      {"a non-ASCII path", [](S& s, I&, I&) { s.layer.media.path = "/media/cl\xc3\xadp.mov"; }},
      {"an optimized copy ready",
       [](S& s, I&, I&) { s.layer.media.optimizedState = project::OptimizedMediaState::Ready; }},
      {"another source in", [](S& s, I&, I&) { s.layer.clip.sourceIn = 1; }},
      {"another source out", [](S& s, I&, I&) { s.layer.clip.sourceOut += 1; }},
      {"another rate",
       [](S& s, I&, I&) {
         s.layer.clip.speed.rate = {2, 1};
       }},
      {"another rate denominator",
       [](S& s, I&, I&) {
         s.layer.clip.speed.rate = {1, 2};
       }},
      {"reversed", [](S& s, I&, I&) { s.layer.clip.speed.reverse = true; }},
      {"frozen", [](S& s, I&, I&) { s.layer.clip.freezeFrame = true; }},
      {"another freeze tick", [](S& s, I&, I&) { s.layer.clip.freezeSourceTick = 9; }},
      {"another width", [](S&, I& w, I&) { w = 32; }},
      {"another height", [](S&, I&, I& h) { h = 24; }},
      {"another output transfer", [](S& s, I&, I&) { s.plan.outputTransfer = 1; }},
      {"other output primaries", [](S& s, I&, I&) { s.plan.outputPrimaries = 3; }},
      {"another blend space", [](S& s, I&, I&) { s.plan.blendSpace = 1; }},
      {"another media transfer", [](S& s, I&, I&) { s.layer.media.color.transfer = 4; }},
      {"other media primaries", [](S& s, I&, I&) { s.layer.media.color.primaries = 3; }},
      {"a colour override", [](S& s, I&, I&) { s.layer.media.colorOverride.matrix = 3; }},
      {"probed premultiplied alpha",
       [](S& s, I&, I&) { s.layer.media.alphaMode = project::MediaAlphaMode::Premultiplied; }},
      {"alpha ignored by the user",
       [](S& s, I&, I&) { s.layer.media.interpretation.alpha = project::MediaAlphaMode::Ignore; }},
      {"a turned picture",
       [](S& s, I&, I&) { s.layer.media.interpretation.rotation = project::MediaRotation::Clockwise180; }},
      {"another field order",
       [](S& s, I&, I&) { s.layer.media.interpretation.fieldOrder = project::MediaFieldOrder::UpperFirst; }},
      {"a stronger blur", [](S& s, I&, I&) { s.layer.clip.effects[0].Find(L"Radius")->value = zk::ConstantCurve(5.0); },
       true},
      {"a second blur", [](S& s, I&, I&) { s.layer.clip.effects.push_back(Blur(3.0, 12)); }, true},
      {"a blur with another id", [](S& s, I&, I&) { s.layer.clip.effects[0].id = 12; }, true},
      {"a slow shutter",
       [](S& s, I&, I&) { s.layer.clip.effects.push_back(project::MakeEffect(EffectType::SlowShutter, 5)); }, true},
      {"a frame hold",
       [](S& s, I&, I&) { s.layer.clip.effects.push_back(project::MakeEffect(EffectType::FrameHold, 5)); }, true},
      {"frame blending", [](S& s, I&, I&) { s.plan.frameBlending = true; }, true},
      {"an effect hidden by a preview", [](S& s, I&, I&) { s.layer.bypassEffectId = 11; }, true},
      {"a keyer's matte shown", [](S& s, I&, I&) { s.layer.cutoutView = true; }, true},
      {"a caption without text", [](S& s, I&, I&) { s.layer.captionEffects.push_back({}); }},
  };
  for (const Case& c : cases) {
    Scene s;
    int32_t w = 64;
    int32_t h = 48;
    c.change(s, w, h);
    const ClipPlateKey changed = MakeClipPlateKey(s.layer, s.plan, w, h);
    EXPECT_NE(changed.first, key.first) << c.name;
    EXPECT_EQ(changed.second != key.second, c.processing) << c.name;
  }
}

TEST(MakeClipPlateKey, IgnoresWhatThePlatedLayerAppliesItself) {
  const Scene base;
  const ClipPlateKey key = MakeClipPlateKey(base.layer, base.plan, 64, 48);
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"the playhead moves within a freeze frame",
       [](Scene& s) {
         s.plan.time += kSecond;
         s.layer.clip.freezeFrame = true;
       }},
      {"the clip moves", [](Scene& s) { s.layer.clip.motion.positionX = zk::ConstantCurve(10.0); }},
      {"the clip fades", [](Scene& s) { s.layer.clip.opacity = zk::ConstantCurve(40.0); }},
      {"the clip is cropped", [](Scene& s) { s.layer.clip.crop.left = zk::ConstantCurve(10.0); }},
      {"the clip blends differently", [](Scene& s) { s.layer.clip.blendMode = project::BlendMode::Screen; }},
      {"a border is added",
       [](Scene& s) { s.layer.clip.effects.push_back(project::MakeEffect(EffectType::Border, 4)); }},
      {"a disabled blur is added",
       [](Scene& s) {
         s.layer.clip.effects.push_back(Blur(9.0, 13));
         s.layer.clip.effects.back().enabled = false;
       }},
      {"a transition fades it", [](Scene& s) { s.layer.transitionOpacity = 0.5f; }},
  };
  Scene frozen;
  frozen.layer.clip.freezeFrame = true;
  const ClipPlateKey frozenKey = MakeClipPlateKey(frozen.layer, frozen.plan, 64, 48);
  for (const Case& c : cases) {
    Scene s;
    c.change(s);
    EXPECT_EQ(MakeClipPlateKey(s.layer, s.plan, 64, 48), s.layer.clip.freezeFrame ? frozenKey : key) << c.name;
  }
}

TEST(MakeClipPlateKey, TakesThePlanTimeOnlyForEffectsThatDrawFromIt) {
  Scene blur;
  Scene grain;
  grain.layer.clip.effects = {project::MakeEffect(EffectType::FilmGrain, 3)};
  // A constant blur looks the same at every time; grain moves.
  for (Scene* s : {&blur, &grain}) {
    const ClipPlateKey before = MakeClipPlateKey(s->layer, s->plan, 64, 48);
    s->plan.time += kSecond / 25;
    const ClipPlateKey after = MakeClipPlateKey(s->layer, s->plan, 64, 48);
    EXPECT_EQ(before == after, s == &blur);
  }
}

TEST(MakeClipPlateKey, ReadsAKeyframedEffectAtTheLocalTime) {
  Scene s;
  s.layer.clip.effects = {KeyedBlur()};
  s.plan.time = s.layer.clip.timelineStart;  // local 0: radius 2
  const ClipPlateKey atStart = MakeClipPlateKey(s.layer, s.plan, 64, 48);
  s.plan.time = s.layer.clip.timelineStart + kSecond / 2;
  const ClipPlateKey halfway = MakeClipPlateKey(s.layer, s.plan, 64, 48);
  EXPECT_NE(atStart, halfway);
  // Past the last key the value holds, and so does the key.
  s.plan.time = s.layer.clip.timelineStart + 2 * kSecond;
  const ClipPlateKey late = MakeClipPlateKey(s.layer, s.plan, 64, 48);
  s.plan.time = s.layer.clip.timelineStart + 3 * kSecond;
  EXPECT_EQ(MakeClipPlateKey(s.layer, s.plan, 64, 48), late);
}

TEST(MakeClipPlateKey, FollowsTheCaptionsDrawnIntoTheLayer) {
  Scene s;
  CaptionEffectFrame caption;
  caption.effectId = 40;
  caption.title = project::TitleText{};
  caption.title->text = L"Hello there";
  caption.time = s.plan.time;
  caption.cueStart = s.plan.time - kSecond;
  caption.cueDuration = 3 * kSecond;
  s.layer.captionEffects = {caption};
  const ClipPlateKey key = MakeClipPlateKey(s.layer, s.plan, 64, 48);
  struct Case {
    const char* name;
    std::function<void(CaptionEffectFrame&)> change;
  };
  const Case cases[] = {
      {"another effect", [](CaptionEffectFrame& c) { c.effectId = 41; }},
      {"no text now", [](CaptionEffectFrame& c) { c.title.reset(); }},
      {"other words", [](CaptionEffectFrame& c) { c.title->text = L"Hello th\u00e9re"; }},
      {"a larger font", [](CaptionEffectFrame& c) { c.title->fontSize = 80.0; }},
      {"bold", [](CaptionEffectFrame& c) { c.title->bold = true; }},
      {"another fill", [](CaptionEffectFrame& c) { c.title->fill.g = 0.5f; }},
      {"a background", [](CaptionEffectFrame& c) { c.title->backgroundEnabled = true; }},
      {"another family", [](CaptionEffectFrame& c) { c.title->fontFamily = L"Serif"; }},
      {"fainter", [](CaptionEffectFrame& c) { c.opacityPercent = 50.0; }},
      {"later in the cue", [](CaptionEffectFrame& c) { c.time += kSecond / 10; }},
      {"another layout size", [](CaptionEffectFrame& c) { c.sourceWidth = 1920; }},
  };
  for (const Case& c : cases) {
    Scene changed = s;
    c.change(changed.layer.captionEffects[0]);
    EXPECT_NE(MakeClipPlateKey(changed.layer, changed.plan, 64, 48), key) << c.name;
  }
}

TEST(MixEffectAt, ChangesWithEveryPartOfTheEffect) {
  const project::Effect border = project::MakeEffect(EffectType::Border, 4);
  uint64_t base = 17;
  MixEffectAt(base, border, kSecond);
  struct Case {
    const char* name;
    std::function<void(project::Effect&)> change;
  };
  const Case cases[] = {
      {"id", [](project::Effect& e) { e.id = 5; }},
      {"type", [](project::Effect& e) { e.type = EffectType::Follow; }},
      {"disabled", [](project::Effect& e) { e.enabled = false; }},
      {"one parameter fewer", [](project::Effect& e) { e.params.pop_back(); }},
      {"a number", [](project::Effect& e) { e.Find(L"Thickness")->value = zk::ConstantCurve(7.0); }},
      {"a choice", [](project::Effect& e) { e.Find(L"Mode")->value = zk::ConstantCurve(1.0); }},
      {"a key at the time",
       [](project::Effect& e) { e.Find(L"Thickness")->value.SetKey(kSecond, 9.0, zk::Interpolation::Linear); }},
      {"a reference", [](project::Effect& e) { e.params[0].reference = 3; }},
      {"a reference scope", [](project::Effect& e) { e.params[0].referenceScope = 3; }},
      {"a text", [](project::Effect& e) { e.params[0].text = L"x"; }},
      {"a gradient stop's colour",
       [](project::Effect& e) {
         project::Gradient& g = e.Find(L"Color")->gradient.Write();
         ASSERT_FALSE(g.colorStops.empty());
         g.colorStops[0].red = zk::ConstantCurve(0.25);
       }},
      {"a gradient's angle",
       [](project::Effect& e) { e.Find(L"Color")->gradient.Write().angle = zk::ConstantCurve(30.0); }},
      {"a gradient's shape",
       [](project::Effect& e) { e.Find(L"Color")->gradient.Write().shape = zk::look::GradientShape::Radial; }},
  };
  for (const Case& c : cases) {
    project::Effect changed = border;
    c.change(changed);
    uint64_t h = 17;
    MixEffectAt(h, changed, kSecond);
    EXPECT_NE(h, base) << c.name;
  }
  // A key away from the time that leaves the value there alone changes nothing.
  project::Effect keyed = border;
  keyed.Find(L"Thickness")->value.SetKey(0, 6.0, zk::Interpolation::Hold);
  uint64_t h = 17;
  MixEffectAt(h, keyed, kSecond);
  EXPECT_EQ(h, base);
}

TEST(ClipPlateCacheKey, SeparatesSizesTimesAndBothHalves) {
  const ClipPlateKey key{0x1234, 0x5678};
  const uint64_t base = ClipPlateCacheKey(key, 100, 64, 48);
  EXPECT_EQ(ClipPlateCacheKey(key, 100, 64, 48), base);
  EXPECT_NE(ClipPlateCacheKey(key, 100, 32, 24), base);  // a preview divisor's plate
  EXPECT_NE(ClipPlateCacheKey(key, 100, 48, 64), base);
  EXPECT_NE(ClipPlateCacheKey(key, 101, 64, 48), base);
  EXPECT_NE(ClipPlateCacheKey({0x1235, 0x5678}, 100, 64, 48), base);
  EXPECT_NE(ClipPlateCacheKey({0x1234, 0x5679}, 100, 64, 48), base);
  EXPECT_NE(ClipPlateCacheKey({0x5678, 0x1234}, 100, 64, 48), base);  // the halves in order
  EXPECT_NE(ClipPlateCacheKey(key, -100, 64, 48), base);
}

TEST(ClipPlateBytes, EightBytesAPixel) {
  EXPECT_EQ(ClipPlateBytes(64, 48), 64u * 48u * 8u);
  EXPECT_EQ(ClipPlateBytes(8192, 8192), 8192ull * 8192ull * 8ull);
  EXPECT_EQ(ClipPlateBytes(0, 48), 0u);
  EXPECT_EQ(ClipPlateBytes(64, -1), 0u);
}

gfx::CompositeLayer ProcessedLayer(const std::shared_ptr<int>& owner) {
  gfx::CompositeLayer layer;
  layer.source = {nullptr, owner};
  layer.sourceWidth = 64;
  layer.sourceHeight = 48;
  layer.sourceTransfer = gfx::CompositeTransfer::Pq;
  layer.sourcePrimaries = gfx::CompositePrimaries::Bt2020;
  layer.ignoreSourceAlpha = true;
  layer.sourceFieldOrder = 1;
  layer.effects.resize(3);
  layer.temporalSampleCount = 2;
  layer.temporalSamples[0].owner = owner;
  layer.frameBlendSource.owner = owner;
  layer.frameBlendWeight = 0.4f;
  layer.position = {10.0f, 20.0f};
  layer.anchor = {3.0f, 4.0f};
  layer.scale = {0.5f, 0.25f};
  layer.rotationDegrees = 30.0f;
  layer.opacity = 0.6f;
  layer.crop = {0.1f, 0.2f, 0.0f, 0.0f};
  layer.borderEnabled = true;
  layer.uvEnabled = true;
  layer.alphaMask.owner = owner;
  layer.blendMode = 2;
  layer.revealMode = 1;
  layer.revealProgress = 0.3f;
  layer.background = {1.0f, 0.0f, 0.0f, 1.0f};
  return layer;
}

TEST(ApplyPlatedSurface, TheLayerDrawsThePlateAsItsFinishedPicture) {
  auto owner = std::make_shared<int>(1);
  gfx::CompositeLayer layer = ProcessedLayer(owner);
  auto plateOwner = std::make_shared<int>(2);
  gfx::CompositeSurface plate;
  plate.owner = plateOwner;
  plate.width = 64;
  plate.height = 48;
  ApplyPlatedSurface(layer, plate, gfx::CompositeTransfer::Linear, gfx::CompositePrimaries::Bt709);
  EXPECT_EQ(layer.source.owner, plateOwner);
  EXPECT_EQ(layer.sourceWidth, 64);
  EXPECT_EQ(layer.sourceHeight, 48);
  EXPECT_TRUE(layer.sourcePremultiplied);
  EXPECT_EQ(layer.sourceTransfer, gfx::CompositeTransfer::Linear);
  EXPECT_EQ(layer.sourcePrimaries, gfx::CompositePrimaries::Bt709);
  EXPECT_FALSE(layer.ignoreSourceAlpha);
  EXPECT_EQ(layer.sourceFieldOrder, 0u);
  EXPECT_TRUE(layer.effects.empty());
  EXPECT_EQ(layer.temporalSampleCount, 0);
  EXPECT_EQ(layer.temporalSamples[0].owner, nullptr);
  EXPECT_EQ(layer.frameBlendSource.owner, nullptr);
  EXPECT_EQ(layer.frameBlendWeight, 0.0f);
  // Only the mask still holds the first picture's owner: the rest let go.
  EXPECT_EQ(owner.use_count(), 2);
  // Drawn like the frame it replaces.
  const gfx::CompositeLayer before = ProcessedLayer(owner);
  EXPECT_EQ(layer.position, before.position);
  EXPECT_EQ(layer.anchor, before.anchor);
  EXPECT_EQ(layer.scale, before.scale);
  EXPECT_EQ(layer.rotationDegrees, before.rotationDegrees);
  EXPECT_EQ(layer.opacity, before.opacity);
  EXPECT_EQ(layer.crop, before.crop);
  EXPECT_TRUE(layer.borderEnabled);
  EXPECT_TRUE(layer.uvEnabled);
  EXPECT_EQ(layer.alphaMask.owner, owner);
  EXPECT_EQ(layer.blendMode, 2u);
  EXPECT_EQ(layer.revealMode, 1u);
}

TEST(ClipPlateCompositeLayer, KeepsTheProcessingAndDropsThePlacement) {
  auto owner = std::make_shared<int>(1);
  const gfx::CompositeLayer layer = ProcessedLayer(owner);
  const gfx::CompositeLayer plate = ClipPlateCompositeLayer(layer, 64, 48);
  // The picture and its own processing.
  EXPECT_EQ(plate.source.owner, owner);
  EXPECT_EQ(plate.effects.size(), 3u);
  EXPECT_EQ(plate.temporalSampleCount, 2);
  EXPECT_EQ(plate.frameBlendWeight, 0.4f);
  EXPECT_EQ(plate.sourceTransfer, gfx::CompositeTransfer::Pq);
  EXPECT_TRUE(plate.ignoreSourceAlpha);
  // Centred, unscaled, unturned, opaque.
  EXPECT_EQ(plate.position, (std::array<float, 2>{32.0f, 24.0f}));
  EXPECT_EQ(plate.anchor, (std::array<float, 2>{32.0f, 24.0f}));
  EXPECT_EQ(plate.scale, (std::array<float, 2>{1.0f, 1.0f}));
  EXPECT_EQ(plate.rotationDegrees, 0.0f);
  EXPECT_EQ(plate.opacity, 1.0f);
  // Nothing the plated layer applies again.
  EXPECT_EQ(plate.crop, (std::array<float, 4>{}));
  EXPECT_FALSE(plate.borderEnabled);
  EXPECT_FALSE(plate.uvEnabled);
  EXPECT_EQ(plate.alphaMask.owner, nullptr);
  EXPECT_EQ(plate.blendMode, 0u);
  EXPECT_EQ(plate.revealMode, 0u);
  EXPECT_EQ(plate.background[3], 0.0f);
}

}  // namespace
}  // namespace mt::engine
