#include "engine/frames/CompositeLayerAssembly.h"

#include <gtest/gtest.h>

#include <cmath>

#include "project/effects/MakeEffect.h"

namespace mt::engine {
namespace {

using project::Effect;
using project::EffectType;
constexpr int64_t kSecond = zk::kTicksPerSecond;

void Set(Effect& effect, const wchar_t* name, double value) {
  project::EffectParam* p = effect.Find(name);
  ASSERT_NE(p, nullptr);
  p->value = zk::ConstantCurve(value);
}

media::VideoFrame Frame(int32_t w, int32_t h) {
  media::VideoFrame f;
  f.width = w;
  f.height = h;
  return f;
}

// A video layer of a 1920 x 1080 picture, centred on a 1920 x 1080 canvas.
struct VideoLayer {
  std::shared_ptr<project::Clip> clip = std::make_shared<project::Clip>();
  std::shared_ptr<project::MediaItem> media = std::make_shared<project::MediaItem>();
  ProgramVideoLayerPlan plan;

  VideoLayer() {
    clip->id = 11;
    clip->timelineDuration = 10 * kSecond;
    clip->motion.CenterIn(1920, 1080);
    media->id = 21;
    media->width = 1920;
    media->height = 1080;
    Sync();
  }
  // The plan holds copies: take them at build time.
  void Sync() {
    plan.clip = *clip;
    plan.media = media ? *media : project::MediaItem{};
  }
  gfx::CompositeLayer Build(const media::VideoFrame& frame, int32_t ow = 1920, int32_t oh = 1080, int64_t time = 0) {
    Sync();
    return BuildCompositeLayer(plan, frame, 1920, 1080, ow, oh, time, nullptr);
  }
};

// Where a source point lands in the output.
std::array<float, 2> Screen(const gfx::CompositeLayer& l, float x, float y) {
  const float r = l.rotationDegrees * 0.01745329f;
  const float dx = (x - l.anchor[0]) * l.scale[0];
  const float dy = (y - l.anchor[1]) * l.scale[1];
  return {l.position[0] + std::cos(r) * dx - std::sin(r) * dy, l.position[1] + std::sin(r) * dx + std::cos(r) * dy};
}

TEST(BuildCompositeLayer, ALayerWithoutAClipFailsTheFrame) {
  const auto out = BuildCompositeLayer(ProgramVideoLayerPlan{}, Frame(4, 4), 4, 4, 4, 4, 0, nullptr);
  EXPECT_FALSE(out.error.empty());
}

TEST(BuildCompositeLayer, TakesTheDrawableSurfaceAndItsColour) {
  VideoLayer v;
  media::VideoFrame frame = Frame(1920, 1080);
  int surface = 0;
  auto keep = std::make_shared<int>(1);
  frame.hardware = true;
  frame.nativeBuffer = &surface;
  frame.retained = keep;
  frame.color.transfer = project::color_code::kTransferPq;
  frame.color.primaries = project::color_code::kPrimariesBt2020;
  auto out = v.Build(frame);
  EXPECT_EQ(static_cast<void*>(out.source.texture), static_cast<void*>(&surface));
  EXPECT_EQ(out.source.owner, keep);
  EXPECT_EQ(out.sourceTransfer, gfx::CompositeTransfer::Pq);
  EXPECT_EQ(out.sourcePrimaries, gfx::CompositePrimaries::Bt2020);
  frame.format = media::VideoSurfaceFormat::kBiPlanarYuv;  // not drawable as it is
  EXPECT_EQ(v.Build(frame).source.texture, nullptr);
}

TEST(CompositeColour, TransferAndPrimariesCodes) {
  namespace cc = project::color_code;
  const std::pair<uint8_t, gfx::CompositeTransfer> transfers[] = {
      {0, gfx::CompositeTransfer::Srgb},
      {cc::kTransferSrgb, gfx::CompositeTransfer::Srgb},
      {cc::kTransferBt1886, gfx::CompositeTransfer::Bt1886},
      {cc::kTransferGamma22, gfx::CompositeTransfer::Gamma22},
      {cc::kTransferLinear, gfx::CompositeTransfer::Linear},
      {cc::kTransferPq, gfx::CompositeTransfer::Pq},
      {cc::kTransferHlg, gfx::CompositeTransfer::Hlg},
      {99, gfx::CompositeTransfer::Srgb},
  };
  for (const auto& [code, expected] : transfers) EXPECT_EQ(CompositeTransferOf(code), expected) << int(code);
  const std::pair<uint8_t, gfx::CompositePrimaries> primaries[] = {
      {0, gfx::CompositePrimaries::Bt709},
      {cc::kPrimariesBt601, gfx::CompositePrimaries::Bt601},
      {cc::kPrimariesBt709, gfx::CompositePrimaries::Bt709},
      {cc::kPrimariesBt2020, gfx::CompositePrimaries::Bt2020},
      {cc::kPrimariesDciP3, gfx::CompositePrimaries::DisplayP3},
      {77, gfx::CompositePrimaries::Bt709},
  };
  for (const auto& [code, expected] : primaries) EXPECT_EQ(CompositePrimariesOf(code), expected) << int(code);
}

TEST(BuildCompositeLayer, AReducedDecodeIsPlacedAsTheSourceItStandsFor) {
  VideoLayer v;
  v.media->width = 3840;
  v.media->height = 2160;
  v.clip->motion.positionX = zk::ConstantCurve(700);
  v.clip->motion.positionY = zk::ConstantCurve(400);
  v.clip->motion.anchorX = zk::ConstantCurve(1000);
  v.clip->motion.anchorY = zk::ConstantCurve(800);
  media::VideoFrame frame = Frame(1920, 1080);
  frame.displayWidth = 3840;
  frame.displayHeight = 2160;
  const auto out = v.Build(frame);
  const LayerPlacement placed =
      PlaceVideoLayer(v.clip->motion, *v.media, 3840, 2160, 1920, 1080, 1920, 1080, 0, PlacementSource{false, true});
  EXPECT_FLOAT_EQ(out.anchor[0], placed.anchorX / 2);
  EXPECT_FLOAT_EQ(out.anchor[1], placed.anchorY / 2);
  EXPECT_FLOAT_EQ(out.scale[0], placed.scaleX * 2);
  EXPECT_FLOAT_EQ(out.scale[1], placed.scaleY * 2);
  EXPECT_FLOAT_EQ(out.position[0], 700.0f);
  EXPECT_EQ(out.sourceWidth, 1920);
}

TEST(BuildCompositeLayer, AFlattenedLayerIsPlacedInItsNestedCanvasThenByItsHost) {
  VideoLayer v;
  v.clip->motion.positionX = zk::ConstantCurve(1200);  // 240 right of the nested centre
  v.plan.nestingClipId = 5;
  v.plan.nestedCanvasWidth = 1920;
  v.plan.nestedCanvasHeight = 1080;
  v.plan.nestedPlacement = LayerPlacement{960, 540, 960, 540, 0.5f, 0.5f, 0.0f};  // 50 percent in the host
  auto out = v.Build(Frame(1920, 1080), 960, 540);                                // a half-size preview
  EXPECT_FLOAT_EQ(out.scale[0], 0.25f);                                           // inner 1 x host 0.5 x output 0.5
  EXPECT_FLOAT_EQ(out.position[0], 480.0f + 60.0f);
  EXPECT_FLOAT_EQ(out.position[1], 270.0f);
  EXPECT_FALSE(out.sourcePremultiplied);  // flattened media keeps its own alpha

  v.plan.nestedPlacement.rotation = 90.0f;
  out = v.Build(Frame(1920, 1080), 960, 540);
  EXPECT_NEAR(out.position[0], 480.0f, 1e-3f);
  EXPECT_NEAR(out.position[1], 270.0f + 60.0f, 1e-3f);
  EXPECT_FLOAT_EQ(out.rotationDegrees, 90.0f);
}

void AddTarget(project::MediaItem& media, uint64_t id, float x, float y) {
  project::MediaTrackedTarget target;
  target.id = id;
  target.frameRate = {25, 1};
  target.frameCount = 50;
  target.samples =
      std::make_shared<const std::vector<project::TrackedTargetSample>>(50, project::TrackedTargetSample{x, y, 1, 0});
  media.trackedTargets.push_back(target);
}

TEST(BuildCompositeLayer, FollowReframesOnTheNamedTargetOrTheFirstForId0) {
  VideoLayer v;
  AddTarget(*v.media, 3, 0.3f, 0.6f);
  AddTarget(*v.media, 4, 0.7f, 0.4f);
  v.plan.sourceTime = kSecond;
  const auto still = v.Build(Frame(1000, 500));
  v.clip->effects.push_back(project::MakeEffect(EffectType::Follow, 1));
  Effect& follow = v.clip->effects.back();
  Set(follow, L"Zoom", 200);
  Set(follow, L"Offset X", 0);
  Set(follow, L"Offset Y", 0);

  Set(follow, L"Target", 7);  // no such target: nothing changes
  auto out = v.Build(Frame(1000, 500));
  EXPECT_EQ(out.anchor, still.anchor);
  EXPECT_EQ(out.scale, still.scale);

  Set(follow, L"Target", 0);  // the first target
  out = v.Build(Frame(1000, 500));
  EXPECT_NEAR(out.anchor[0], 300.0f, 1e-3f);
  EXPECT_NEAR(out.anchor[1], 300.0f, 1e-3f);
  EXPECT_FLOAT_EQ(out.scale[0], still.scale[0] * 2);

  Set(follow, L"Target", 4);
  out = v.Build(Frame(1000, 500));
  EXPECT_NEAR(out.anchor[0], 700.0f, 1e-3f);
  EXPECT_NEAR(out.anchor[1], 200.0f, 1e-3f);

  v.plan.sourceTime = 3 * kSecond;  // past the 50 analysed frames
  EXPECT_EQ(v.Build(Frame(1000, 500)).anchor, still.anchor);
  v.plan.sourceTime = kSecond;
  v.media->identityHigh = 1;  // analysed on another file
  v.media->trackedTargets[1].identityHigh = 2;
  EXPECT_EQ(v.Build(Frame(1000, 500)).anchor, still.anchor);
}

TEST(BuildCompositeLayer, TheLastEnabledBorderIsDrawnInOutputPixels) {
  VideoLayer v;
  v.clip->effects.push_back(project::MakeEffect(EffectType::Border, 1));
  Set(v.clip->effects.back(), L"Thickness", 8);
  v.clip->effects.push_back(project::MakeEffect(EffectType::Border, 2));
  Set(v.clip->effects.back(), L"Thickness", 20);
  Set(v.clip->effects.back(), L"Offset", -250);
  Set(v.clip->effects.back(), L"Opacity", 140);
  v.clip->effects.push_back(project::MakeEffect(EffectType::Border, 3));
  v.clip->effects.back().enabled = false;
  auto out = v.Build(Frame(1920, 1080), 960, 540);
  EXPECT_TRUE(out.borderEnabled);
  EXPECT_FLOAT_EQ(out.borderThickness, 10.0f);
  EXPECT_FLOAT_EQ(out.borderOffset, -5.0f);
  EXPECT_FLOAT_EQ(out.borderOpacity, 1.0f);
  EXPECT_TRUE(out.effects.empty());  // a border is no pixel effect
  Set(v.clip->effects[1], L"Offset", 250);
  out = v.Build(Frame(1920, 1080), 960, 540);
  EXPECT_FLOAT_EQ(out.borderOffset, 5.0f);
}

TEST(BuildCompositeLayer, CropOpacityBlendRevealAndUv) {
  VideoLayer v;
  v.clip->crop.left = zk::ConstantCurve(10);
  v.clip->crop.bottom = zk::ConstantCurve(25);
  v.clip->opacity = zk::ConstantCurve(80);
  v.clip->blendMode = project::BlendMode::Screen;
  v.clip->motion.uv.enabled = true;
  v.clip->motion.uv.tileU = zk::ConstantCurve(2);
  v.clip->motion.uv.wrap = project::UvWrap::Mirror;
  v.plan.transitionOpacity = 0.5f;
  v.plan.nestedOpacity = 0.5f;
  v.plan.revealMode = 3;
  v.plan.revealAmount = 0.25f;
  const auto out = v.Build(Frame(1920, 1080));
  EXPECT_FLOAT_EQ(out.crop[0], 0.1f);
  EXPECT_FLOAT_EQ(out.crop[3], 0.25f);
  EXPECT_FLOAT_EQ(out.opacity, 0.2f);
  EXPECT_EQ(out.blendMode, 2u);
  EXPECT_EQ(out.revealMode, 3u);
  EXPECT_EQ(out.revealProgress, 0.25f);
  EXPECT_TRUE(out.uvEnabled);
  EXPECT_EQ(out.uvOffsetTile[2], 2.0f);
  EXPECT_EQ(out.uvWrap, 1u);
}

TEST(BuildCompositeLayer, AlphaAndFieldHandling) {
  struct Case {
    const char* name;
    project::MediaAlphaMode probed, chosen;
    bool cutout, premultiplied, ignore;
  };
  using A = project::MediaAlphaMode;
  const Case cases[] = {
      {"straight", A::Straight, A::Source, false, false, false},
      {"probed premultiplied", A::Premultiplied, A::Source, false, true, false},
      {"chosen premultiplied", A::Straight, A::Premultiplied, false, true, false},
      {"ignored", A::Straight, A::Ignore, false, false, true},
      {"ignored but keyed", A::Straight, A::Ignore, true, false, false},
      {"probed ignore", A::Ignore, A::Source, false, false, true},
  };
  for (const Case& c : cases) {
    VideoLayer v;
    v.media->alphaMode = c.probed;
    v.media->interpretation.alpha = c.chosen;
    if (c.cutout) v.clip->effects.push_back(project::MakeEffect(EffectType::Cutout, 1));
    const auto out = v.Build(Frame(1920, 1080));
    EXPECT_EQ(out.sourcePremultiplied, c.premultiplied) << c.name;
    EXPECT_EQ(out.ignoreSourceAlpha, c.ignore) << c.name;
  }
  using F = project::MediaFieldOrder;
  const std::tuple<F, F, uint32_t> fields[] = {{F::UpperFirst, F::Source, 1},
                                               {F::LowerFirst, F::Source, 2},
                                               {F::UpperFirst, F::Progressive, 0},
                                               {F::Progressive, F::LowerFirst, 2},
                                               {F::Source, F::Source, 0}};
  for (const auto& [probed, chosen, expected] : fields) {
    VideoLayer v;
    v.media->fieldOrder = probed;
    v.media->interpretation.fieldOrder = chosen;
    EXPECT_EQ(v.Build(Frame(1920, 1080)).sourceFieldOrder, expected);
  }
}

TEST(BuildCompositeLayer, GeneratedLayersArePremultipliedAndTitlesGetNoBackground) {
  VideoLayer v;
  v.clip->motion.background = {0.2f, 0.3f, 0.4f, 1.0f};
  EXPECT_EQ(v.Build(Frame(1920, 1080)).background, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f}));
  v.plan.title = true;
  v.media->alphaMode = project::MediaAlphaMode::Straight;
  auto out = v.Build(Frame(1920, 1080));
  EXPECT_TRUE(out.sourcePremultiplied);
  EXPECT_EQ(out.background, (std::array<float, 4>{}));
  v.plan.title = false;
  v.plan.solid = true;
  out = v.Build(Frame(1920, 1080));
  EXPECT_TRUE(out.sourcePremultiplied);
  EXPECT_EQ(out.background[3], 1.0f);
}

// A title layer whose picture is drawn at the 1920 x 1080 output.
VideoLayer TitleLayer(project::TitleAnimationPreset preset) {
  VideoLayer v;
  v.clip->kind = project::ClipKind::Title;
  v.plan.title = true;
  v.media = nullptr;
  project::TitleText& title = v.clip->MutableExtras().title;
  title.boxX = 200;
  title.boxY = 300;
  title.boxWidth = 800;
  title.boxHeight = 0;
  title.animation.enabled = preset != project::TitleAnimationPreset::None;
  title.animation.preset = preset;
  title.animation.begin = 0;
  title.animation.end = kSecond;
  v.Sync();
  return v;
}

TEST(BuildCompositeLayer, APopEntranceScalesAboutTheTextBoxCentre) {
  VideoLayer still = TitleLayer(project::TitleAnimationPreset::None);
  const auto base = BuildCompositeLayer(still.plan, Frame(1920, 1080), 1920, 1080, 1920, 1080, kSecond / 4, nullptr);
  VideoLayer pop = TitleLayer(project::TitleAnimationPreset::Pop);
  const auto out = BuildCompositeLayer(pop.plan, Frame(1920, 1080), 1920, 1080, 1920, 1080, kSecond / 4, nullptr);
  // The box centre (200 + 400, 300 + 1080 / 2) stays where the still title draws it.
  EXPECT_FLOAT_EQ(out.anchor[0], 600.0f);
  EXPECT_FLOAT_EQ(out.anchor[1], 840.0f);
  const auto centre = Screen(base, 600.0f, 840.0f);
  EXPECT_NEAR(out.position[0], centre[0], 1e-3f);
  EXPECT_NEAR(out.position[1], centre[1], 1e-3f);
  EXPECT_NE(out.scale[0], base.scale[0]);
  EXPECT_LT(out.opacity, 1.0f + 1e-6f);
  // The still title keeps the clip motion's anchor.
  const LayerPlacement placed = PlaceVideoLayer(still.clip->motion, project::MediaItem{}, 1920, 1080, 1920, 1080, 1920,
                                                1080, kSecond / 4, PlacementSource{true, false});
  EXPECT_EQ(base.anchor, (std::array<float, 2>{placed.anchorX, placed.anchorY}));
  // After the entrance the pop is at rest: the clip motion's anchor again.
  const auto done = BuildCompositeLayer(pop.plan, Frame(1920, 1080), 1920, 1080, 1920, 1080, 2 * kSecond, nullptr);
  EXPECT_EQ(done.anchor, base.anchor);
}

TEST(BuildCompositeLayer, AnEndAlignedLeftMarqueeSitsOnTheFramesBottom) {
  VideoLayer v = TitleLayer(project::TitleAnimationPreset::Marquee);
  project::TitleText& title = v.clip->MutableExtras().title;
  title.animation.marquee.direction = project::TitleMarqueeDirection::Left;
  title.animation.marquee.alignment = project::TitleMarqueeAlignment::End;
  title.text = L"one\ntwo";
  v.Sync();
  const auto out = BuildCompositeLayer(v.plan, Frame(1920, 1080), 1920, 1080, 1920, 1080, kSecond / 2, nullptr);
  const float height = static_cast<float>(72.0 * 1.2 * 2 + 12 + 12);  // two lines and the margins
  EXPECT_NEAR(Screen(out, 600.0f, 300.0f + height)[1], 1080.0f, 1e-2f);
  title.animation.marquee.alignment = project::TitleMarqueeAlignment::Start;
  v.Sync();
  const auto top = BuildCompositeLayer(v.plan, Frame(1920, 1080), 1920, 1080, 1920, 1080, kSecond / 2, nullptr);
  EXPECT_NEAR(Screen(top, 600.0f, 300.0f)[1], 0.0f, 1e-2f);
}

TEST(BuildCompositeLayer, AGeneratorEffectComesFirst) {
  VideoLayer v;
  v.clip->effects.push_back(project::MakeEffect(EffectType::Sharpen, 1));
  v.clip->MutableExtras().backdrop.type = EffectType::BackdropAurora;
  v.clip->MutableExtras().backdrop.params = project::MakeEffect(EffectType::BackdropAurora, 0).params;
  v.plan.backdrop = true;
  v.plan.particle = true;  // both: a backdrop
  auto out = v.Build(Frame(1920, 1080));
  ASSERT_EQ(out.effects.size(), 2u);
  EXPECT_EQ(out.effects[0].kind, gfx::kEffectBackdrop);
  EXPECT_EQ(out.effects[1].kind, gfx::kEffectSharpen);
  EXPECT_TRUE(out.sourcePremultiplied);
  v.plan.backdrop = false;
  out = v.Build(Frame(1920, 1080));
  EXPECT_EQ(out.effects[0].kind, gfx::kEffectParticleSystem);
}

TEST(BuildCompositeLayer, TheLocalTimeIsClampedToTheClip) {
  VideoLayer v;
  v.clip->timelineStart = 10 * kSecond;
  v.clip->timelineDuration = 2 * kSecond;
  v.clip->opacity.SetKey(0, 0, zk::Interpolation::Linear);
  v.clip->opacity.SetKey(2 * kSecond, 100, zk::Interpolation::Linear);
  EXPECT_EQ(v.Build(Frame(16, 16), 1920, 1080, 0).opacity, 0.0f);
  EXPECT_FLOAT_EQ(v.Build(Frame(16, 16), 1920, 1080, 11 * kSecond).opacity, 0.5f);
  EXPECT_EQ(v.Build(Frame(16, 16), 1920, 1080, 50 * kSecond).opacity, 1.0f);
}

TEST(BuildCompositeLayer, HugeAndNaNParametersNeverOverflowAnInteger) {
  // Values far outside int32 (or NaN) that end up as an index, a position
  // preset or an id are limited in double first; UBSan fails the test otherwise.
  for (double huge : {1e12, -1e12, 1e300, std::nan("")}) {
    VideoLayer v;
    AddTarget(*v.media, 3, 0.3f, 0.6f);
    v.clip->effects.push_back(project::MakeEffect(EffectType::Follow, 1));
    Set(v.clip->effects.back(), L"Target", huge);
    v.clip->effects.push_back(project::MakeEffect(EffectType::Timecode, 2));
    Set(v.clip->effects.back(), L"Position", huge);
    v.clip->effects.push_back(project::MakeEffect(EffectType::Aperture, 3));
    Set(v.clip->effects.back(), L"Shape", huge);
    v.clip->effects.push_back(project::MakeEffect(EffectType::AnalogFinish, 4));
    Set(v.clip->effects.back(), L"Process", huge);
    v.clip->effects.push_back(project::MakeEffect(EffectType::LightLeak, 5));
    Set(v.clip->effects.back(), L"Shape", huge);
    v.clip->motion.scale = zk::ConstantCurve(huge);
    const auto out = v.Build(Frame(1920, 1080));
    ASSERT_EQ(out.effects.size(), 4u) << huge;
    const float shape = out.effects[1].parameters[0];
    EXPECT_TRUE(shape >= 0.0f && shape <= 7.0f) << huge;
    const float process = out.effects[2].parameters[0];
    EXPECT_TRUE(process >= 0.0f && process <= 2.0f) << huge;
  }
}

}  // namespace
}  // namespace mt::engine
