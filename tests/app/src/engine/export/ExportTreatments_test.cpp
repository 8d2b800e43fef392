#include "engine/export/ExportTreatments.h"

#include "engine/export/ExportQueue.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include "support/SequenceBuilder.h"

#include <memory>
#include <optional>

namespace mt::engine {
namespace {

using project::ExportContainer;
using project::ExportOverlayPosition;
using project::ExportVideoCodec;
using project::testing::F;

TEST(ExportTreatments, TextOverlayGeometry) {
  struct Case {
    const char* name;
    int32_t width, height;
    ExportOverlayPosition position;
    double size;
    const wchar_t* text;
    double font, padX, padY, margin, boxX, boxY, boxWidth, boxHeight;
  };
  const Case cases[] = {
      {"bottom right at 1080 lines", 1920, 1080, ExportOverlayPosition::BottomRight, 5, L"00:00:00:00", 54, 18.9, 9.72,
       37.8, 1920 - (0.68 * 54 * 11 + 37.8) - 37.8, 944.46, 0.68 * 54 * 11 + 37.8, 97.74},
      {"a tiny size is raised to 8 pixels", 640, 480, ExportOverlayPosition::TopLeft, 1, L"ab", 8, 4, 2, 16.8, 16.8,
       16.8, 0.68 * 8 * 2 + 8, 1.45 * 8 + 4},
      {"centred", 200, 100, ExportOverlayPosition::Center, 10, L"x", 10, 4, 2, 4, (200 - (6.8 + 8)) / 2.0,
       (100 - (14.5 + 4)) / 2.0, 6.8 + 8, 14.5 + 4},
      {"a position past the table counts as top left", 200, 100, static_cast<ExportOverlayPosition>(12), 10, L"x", 10,
       4, 2, 4, 4, 4, 6.8 + 8, 14.5 + 4},
      {"a font larger than the picture is cut to its height", 100, 20, ExportOverlayPosition::TopLeft, 500, L"x", 20, 7,
       3.6, 4, 4, 4, 0.68 * 20 + 14, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TextOverlayBox> box =
        LayOutTextOverlay(ResolveOverlayFrame(c.width, c.height, c.width, c.height), c.text, c.position, 0, 0, c.size);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->fontSize, c.font, 1e-9);
    EXPECT_NEAR(box->padX, c.padX, 1e-9);
    EXPECT_NEAR(box->padY, c.padY, 1e-9);
    EXPECT_NEAR(box->margin, c.margin, 1e-9);
    EXPECT_NEAR(box->boxWidth, c.boxWidth, 1e-9);
    EXPECT_NEAR(box->boxHeight, c.boxHeight, 1e-9);
    EXPECT_NEAR(box->boxX, c.boxX, 1e-9);
    EXPECT_NEAR(box->boxY, c.boxY, 1e-9);
  }
  // Offsets move the box; empty text or an invalid frame gives none.
  const OverlayFrame hd = ResolveOverlayFrame(1920, 1080, 0, 0);
  EXPECT_EQ(hd.outputWidth, 1920);
  const auto moved = LayOutTextOverlay(hd, L"a", ExportOverlayPosition::TopLeft, 10, -5, 5);
  ASSERT_TRUE(moved.has_value());
  EXPECT_NEAR(moved->boxX, 37.8 + 10, 1e-9);
  EXPECT_NEAR(moved->boxY, 37.8 - 5, 1e-9);
  EXPECT_FALSE(LayOutTextOverlay(hd, L"", ExportOverlayPosition::TopLeft, 0, 0, 5).has_value());
  EXPECT_FALSE(LayOutTextOverlay(ResolveOverlayFrame(0, 0, 0, 0), L"a", ExportOverlayPosition::TopLeft, 0, 0, 5));
}

TEST(ExportTreatments, NameOverlayTextAndWrapping) {
  const OverlayFrame frame = ResolveOverlayFrame(1920, 1080, 1920, 1080);
  project::NameOverlaySettings name;
  name.enabled = true;
  name.prefix = L"[";
  name.suffix = L"]";
  struct Case {
    project::NameOverlayFormat format;
    const wchar_t* text;
  };
  const Case cases[] = {
      {project::NameOverlayFormat::SourceFileName, L"[take.mov]"},
      {project::NameOverlayFormat::SourceFileNameNoExtension, L"[take]"},
      {project::NameOverlayFormat::OutputFileName, L"[film.mp4]"},
      {project::NameOverlayFormat::OutputFileNameNoExtension, L"[film]"},
      {project::NameOverlayFormat::PrefixSuffixOnly, L"[]"},
  };
  for (const Case& c : cases) {
    name.format = c.format;
    const auto layout = LayOutNameOverlay(frame, name, "/m/take.mov", "/o/film.mp4");
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->text, c.text);
    EXPECT_FALSE(layout->box.wraps);
  }
  name.prefix.clear();
  name.suffix.clear();
  name.format = project::NameOverlayFormat::PrefixSuffixOnly;
  EXPECT_FALSE(LayOutNameOverlay(frame, name, "/m/take.mov", "/o/film.mp4").has_value());
  name.enabled = false;
  name.prefix = L"x";
  EXPECT_FALSE(LayOutNameOverlay(frame, name, {}, {}).has_value());

  // A line feed always wraps; a name wider than the picture wraps into lines.
  name.enabled = true;
  name.prefix = L"a\nb";
  auto layout = LayOutNameOverlay(frame, name, {}, {});
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->box.wraps);
  EXPECT_EQ(layout->box.lineCount, 2);
  EXPECT_NEAR(layout->box.boxWidth, 1920 - 2 * 37.8, 1e-9);
  EXPECT_NEAR(layout->box.boxHeight, 9.72 * 2 + 1.35 * 54 * 2, 1e-9);
  EXPECT_NEAR(layout->box.boxY, 1080 - layout->box.boxHeight - 37.8, 1e-9);  // bottom left
  name.prefix = std::wstring(60, L'w') + L" " + std::wstring(30, L'v');
  layout = LayOutNameOverlay(frame, name, {}, {});
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->box.wraps);
  EXPECT_EQ(layout->box.lineCount, 2);  // 49 characters a line: 49, then 11 and the 30 after a space
}

TEST(ExportTreatments, WrappedLineCounts) {
  struct Case {
    const wchar_t* text;
    int64_t perLine;
    int64_t lines;
  };
  const Case cases[] = {
      {L"", 10, 1},    {L"one two", 10, 1}, {L"one two", 5, 2},         {L"abcdefghijk", 5, 3},  {L"abcde fg", 5, 2},
      {L"a\n", 10, 2}, {L"a\n\nb", 10, 3},  {L"  spaced\tout  ", 6, 2}, {L"abcdefghij x", 5, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(WrappedLineCount(c.text, c.perLine), c.lines) << zk::ToUtf8(c.text);
}

TEST(ExportTreatments, TimecodeText) {
  project::TimecodeOverlaySettings tc;
  EXPECT_EQ(TimecodeOverlayText(tc, 0, 0, {25, 1}, {25, 1}), L"");
  tc.enabled = true;
  const int64_t second = zk::kTicksPerSecond;
  EXPECT_EQ(TimecodeOverlayText(tc, 61 * second + F(3), 0, {25, 1}, {25, 1}), L"00:01:01:03");
  tc.source = project::TimecodeSource::Generate;
  tc.rateNumerator = 0;
  tc.rateDenominator = 1;
  EXPECT_EQ(TimecodeOverlayText(tc, 10 * second, 10 * second, {25, 1}, {30, 1}), L"00:00:00:00");
  tc.generatedStart = 3600 * second;
  tc.offsetFrames = 2;
  EXPECT_EQ(TimecodeOverlayText(tc, 11 * second, 10 * second, {25, 1}, {30, 1}), L"01:00:01:02");
  tc.rateNumerator = 30000;
  tc.rateDenominator = 1001;
  tc.generatedStart = 0;
  tc.offsetFrames = 0;
  EXPECT_EQ(TimecodeOverlayText(tc, zk::FrameToTicks(1800, {30000, 1001}), 0, {25, 1}, {25, 1}), L"00:01:00;02");
  // No valid rate anywhere: 24 frames a second.
  tc.rateNumerator = 0;
  EXPECT_EQ(TimecodeOverlayText(tc, second / 2, 0, {0, 1}, {0, 0}), L"00:00:00:12");
}

TEST(ExportTreatments, ImageOverlayPlacement) {
  project::ImageOverlaySettings image;
  image.enabled = true;
  image.size = 50;
  image.position = ExportOverlayPosition::BottomRight;
  image.offsetX = -10;
  const OverlayFrame half = ResolveOverlayFrame(1920, 1080, 960, 540);
  auto placement = PlaceImageOverlay(half, image, 400, 200, 1);
  ASSERT_TRUE(placement.has_value());
  // Displayed 100 x 50 output pixels, centred 50 and 25 from the bottom-right corner.
  EXPECT_DOUBLE_EQ(placement->positionX, (960 - 50 - 10) / 0.5);
  EXPECT_DOUBLE_EQ(placement->positionY, (540 - 25) / 0.5);
  EXPECT_DOUBLE_EQ(placement->anchorX, 200);
  EXPECT_DOUBLE_EQ(placement->anchorY, 100);
  EXPECT_TRUE(placement->uniformScale);
  EXPECT_DOUBLE_EQ(placement->scale, 50);
  image.absoluteSizing = true;
  image.position = ExportOverlayPosition::TopLeft;
  image.offsetX = 0;
  placement = PlaceImageOverlay(half, image, 400, 200, 1);
  ASSERT_TRUE(placement.has_value());
  EXPECT_DOUBLE_EQ(placement->positionX, 100 / 0.5);  // 200 x 100 output pixels at absolute size
  EXPECT_DOUBLE_EQ(placement->positionY, 50 / 0.5);
  EXPECT_FALSE(placement->uniformScale);
  EXPECT_DOUBLE_EQ(placement->scale, 100);
  EXPECT_DOUBLE_EQ(placement->scaleWidth, 100);
  image.size = 0.5;  // below 1 counts as 1 %
  placement = PlaceImageOverlay(half, image, 400, 200, 1);
  EXPECT_DOUBLE_EQ(placement->positionX, 2 / 0.5);
  EXPECT_FALSE(PlaceImageOverlay(half, image, 400, 200, 0).has_value());
  EXPECT_FALSE(PlaceImageOverlay(half, image, 0, 200, 1).has_value());
  image.enabled = false;
  EXPECT_FALSE(PlaceImageOverlay(half, image, 400, 200, 1).has_value());
}

TEST(ExportTreatments, CaptionSpans) {
  const project::CaptionTrack track{{0, 100, L"a"}, {50, 200, L"b"}, {300, 400, L"c"}};
  struct Case {
    int64_t time, start, end;
  };
  const Case cases[] = {{60, 50, 100}, {10, 0, 100}, {150, 50, 200}, {250, 250, 251}, {400, 400, 401}};
  for (const Case& c : cases) {
    const CueSpan span = CaptionCueSpanAt(track, c.time);
    EXPECT_EQ(span.start, c.start) << c.time;
    EXPECT_EQ(span.end, c.end) << c.time;
  }
}

TEST(ExportTreatments, KeyframesAtCuts) {
  project::testing::SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10)).Clip(F(10), F(10)).Clip(F(20), F(10));
  b.Video(L"V2").Clip(F(10), F(5)).Clip(F(25), F(2)).With([](project::Clip& c) { c.kind = project::ClipKind::Title; });
  b.Video(L"V3").Clip(F(12), F(5)).With([](project::Clip& c) { c.enabled = false; });
  const project::Sequence s = b.Build();
  EXPECT_EQ(ForcedKeyframeFramesAtCuts(s, 0, 0, {25, 1}), (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(ForcedKeyframeFramesAtCuts(s, F(10), F(30), {25, 1}), (std::vector<int64_t>{10}));
  EXPECT_EQ(ForcedKeyframeFramesAtCuts(s, 0, F(30), {50, 1}), (std::vector<int64_t>{20, 40}));
  EXPECT_TRUE(ForcedKeyframeFramesAtCuts(s, 0, F(30), {0, 1}).empty());
}

TEST(ExportTreatments, PictureCountsAndKeyframeIntervals) {
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, false, 100, 10), 1);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, true, 100, 30), 4);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Gif, ExportContainer::Gif, false, 100, 30), 4);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Gif, ExportContainer::ImageSequence, false, 100, 30), 1);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::H264, ExportContainer::Mp4, false, 90, 30), 3);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::H264, ExportContainer::Mp4, false, 0, 30), 0);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::H264, ExportContainer::Mp4, false, 90, 0), 0);

  EXPECT_EQ(KeyframeIntervalFrames(2.0, 7, {30000, 1001}), 60);
  EXPECT_EQ(KeyframeIntervalFrames(0.00001, 7, {30, 1}), 1);
  EXPECT_EQ(KeyframeIntervalFrames(1000.0, 7, {30, 1}), 10'000);
  EXPECT_EQ(KeyframeIntervalFrames(2.0, 7, {30, 0}), 0);
  EXPECT_EQ(KeyframeIntervalFrames(0.0, 7, {30, 1}), 7);
}

TEST(ExportTreatments, TheSnapshotIsPrivate) {
  project::Project project;
  project::testing::SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10));
  const uint64_t id = project.AddSequence(b.Build(), 0)->Id();
  const project::Project snapshot = CaptureProjectSnapshotForExport(project);
  EXPECT_NE(snapshot.DataIdentity(), project.DataIdentity());
  project.SetName(L"changed");
  EXPECT_NE(snapshot.Name(), L"changed");
  EXPECT_NE(snapshot.FindSequence(id), nullptr);
}

// The plans the Apply functions are tried on: the canvas and output sizes
// given, `layers` plain layers.
ProgramFramePlan PlanOf(int32_t width, int32_t height, size_t layers, int32_t outputWidth = 0,
                        int32_t outputHeight = 0) {
  ProgramFramePlan plan;
  plan.canvasWidth = width;
  plan.canvasHeight = height;
  plan.outputWidth = outputWidth > 0 ? outputWidth : width;
  plan.outputHeight = outputHeight > 0 ? outputHeight : height;
  plan.frameRate = {25, 1};
  plan.time = F(10);
  for (size_t i = 0; i < layers; ++i) {
    ProgramVideoLayerPlan layer;
    layer.clip.id = 100 + i;
    plan.layers.push_back(layer);
  }
  return plan;
}

const project::TitleText& TitleOf(const ProgramVideoLayerPlan& layer) {
  return layer.clip.Extras().title;
}

TEST(ExportTreatments, OutputTreatmentsFinishOnlyTheLayersBelowThem) {
  ProgramFramePlan plan = PlanOf(1920, 1080, 3);
  project::ToneMappingSettings tone;
  tone.enabled = true;
  tone.method = project::ToneMappingMethod::MaxRgb;
  tone.exposure = 0.5;
  tone.highlightSaturation = 40;
  tone.knee = 80;
  ApplyToneMapping(plan, tone);
  EXPECT_TRUE(plan.toneMappingEnabled);
  EXPECT_EQ(plan.toneMappingMode, 2);
  EXPECT_EQ(plan.toneMappingValues, (std::array<float, 3>{0.5f, 40.0f, 80.0f}));
  EXPECT_EQ(plan.outputProcessingLayerCount, 3u);

  project::MediaItem logo;
  logo.width = 200;
  logo.height = 100;
  logo.videoStreams = 1;
  project::ImageOverlaySettings image;
  image.enabled = true;
  ApplyImageOverlay(plan, image, logo);
  ASSERT_EQ(plan.layers.size(), 4u);
  EXPECT_EQ(plan.layers[3].clip.id, kImageOverlayClipId);
  EXPECT_EQ(plan.outputProcessingLayerCount, 3u) << "the overlay above is not tone mapped";

  // A later treatment takes in every layer present when it is applied.
  project::SdrConformSettings conform;
  conform.enabled = true;
  conform.brightness = 10;
  conform.contrast = -20;
  conform.softKnee = 30;
  ApplySdrConform(plan, conform);
  EXPECT_TRUE(plan.sdrConformEnabled);
  EXPECT_EQ(plan.sdrConformValues, (std::array<float, 3>{10.0f, -20.0f, 30.0f}));
  EXPECT_EQ(plan.outputProcessingLayerCount, 4u);
}

TEST(ExportTreatments, ToneMappingMethodsAndDisabledTreatments) {
  struct Case {
    int32_t method;
    int32_t stored;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{-1, 0}}) {
    ProgramFramePlan plan = PlanOf(64, 64, 1);
    project::ToneMappingSettings tone;
    tone.enabled = true;
    tone.method = static_cast<project::ToneMappingMethod>(c.method);
    ApplyToneMapping(plan, tone);
    EXPECT_EQ(plan.toneMappingMode, c.stored) << "method " << c.method;
  }
  ProgramFramePlan plan = PlanOf(64, 64, 2);
  ApplyToneMapping(plan, project::ToneMappingSettings{});
  project::OutputLookSettings look;
  look.source = project::OutputLookSource::CubeFile;
  ApplyOutputLook(plan, look, std::make_shared<zk::look::CubeLut>());
  ApplySdrConform(plan, project::SdrConformSettings{});
  EXPECT_FALSE(plan.toneMappingEnabled);
  EXPECT_FALSE(plan.outputLut);
  EXPECT_FALSE(plan.sdrConformEnabled);
  EXPECT_EQ(plan.outputProcessingLayerCount, 0u) << "disabled treatments record nothing";
}

TEST(ExportTreatments, OutputLookSources) {
  const auto lut = std::make_shared<zk::look::CubeLut>();
  struct Case {
    const char* name;
    project::OutputLookSource source;
    const wchar_t* preset;
    std::shared_ptr<const zk::look::CubeLut> lut;
    bool lutStored, effectStored;
  };
  const Case cases[] = {
      {"a cube file stores the table", project::OutputLookSource::CubeFile, L"Teal and Orange", lut, true, false},
      {"a cube file without a table still stores its empty pointer", project::OutputLookSource::CubeFile,
       L"Teal and Orange", nullptr, false, false},
      {"a built-in preset becomes a Look effect", project::OutputLookSource::BuiltIn, L"Teal and Orange", lut, false,
       true},
      {"a name no Look has leaves no effect", project::OutputLookSource::BuiltIn, L"No Such Look", lut, false, false},
  };
  for (const Case& c : cases) {
    ProgramFramePlan plan = PlanOf(64, 64, 2);
    plan.outputLut = std::make_shared<zk::look::CubeLut>();  // replaced by what the settings give
    if (c.source == project::OutputLookSource::BuiltIn) plan.outputLut.reset();
    project::OutputLookSettings look;
    look.enabled = true;
    look.source = c.source;
    look.presetName = c.preset;
    ApplyOutputLook(plan, look, c.lut);
    EXPECT_EQ(plan.outputProcessingLayerCount, 2u) << c.name;
    EXPECT_EQ(plan.outputLut != nullptr, c.lutStored) << c.name;
    if (c.lutStored) {
      EXPECT_EQ(plan.outputLut, c.lut) << c.name;
    }
    EXPECT_EQ(plan.outputLook.has_value(), c.effectStored) << c.name;
  }
}

TEST(ExportTreatments, ImageOverlayLayer) {
  project::MediaItem logo;
  logo.id = 7;
  logo.path = "/logos/logo.png";
  logo.width = 400;
  logo.height = 200;
  logo.videoStreams = 1;
  project::ImageOverlaySettings image;
  image.enabled = true;
  image.position = ExportOverlayPosition::BottomRight;
  image.offsetX = -10;
  image.offsetY = 4;
  image.size = 50;
  image.opacity = 60;
  // Canvas 1920 x 1080 rendered at 960 x 540: sx = sy = 0.5; the picture is
  // 0.5 x 400 x 0.5 = 100 wide, 50 high, its centre at (910, 515) output pixels.
  ProgramFramePlan plan = PlanOf(1920, 1080, 1, 960, 540);
  std::optional<ProgramVideoLayerPlan> layer = BuildImageOverlayLayer(plan, image, logo);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->media.id, kImageOverlayClipId);
  EXPECT_EQ(layer->media.path, logo.path);
  EXPECT_EQ(layer->clip.id, kImageOverlayClipId);
  EXPECT_EQ(layer->clip.sourceId, kImageOverlayClipId);
  EXPECT_EQ(layer->clip.kind, project::ClipKind::Vuzer);
  EXPECT_EQ(layer->clip.name, L"Image Overlay");
  const project::Motion& m = layer->clip.motion;
  EXPECT_DOUBLE_EQ(m.positionX.Evaluate(0), (910.0 - 10) / 0.5);
  EXPECT_DOUBLE_EQ(m.positionY.Evaluate(0), (515.0 + 4) / 0.5);
  EXPECT_DOUBLE_EQ(m.anchorX.Evaluate(0), 200);
  EXPECT_DOUBLE_EQ(m.anchorY.Evaluate(0), 100);
  EXPECT_TRUE(m.uniformScale);
  EXPECT_DOUBLE_EQ(m.scale.Evaluate(0), 50);
  EXPECT_TRUE(m.positionX.keys.empty() && m.scale.keys.empty());
  EXPECT_DOUBLE_EQ(layer->clip.opacity.Evaluate(0), 60);

  image.absoluteSizing = true;
  layer = BuildImageOverlayLayer(plan, image, logo);
  ASSERT_TRUE(layer);
  EXPECT_FALSE(layer->clip.motion.uniformScale);
  EXPECT_DOUBLE_EQ(layer->clip.motion.scale.Evaluate(0), 100);
  EXPECT_DOUBLE_EQ(layer->clip.motion.scaleWidth.Evaluate(0), 100);

  struct Refusal {
    const char* name;
    int32_t width, height, streams;
  };
  for (const Refusal r : {Refusal{"no video stream", 400, 200, 0}, Refusal{"zero width", 0, 200, 1}}) {
    project::MediaItem bad = logo;
    bad.width = r.width;
    bad.height = r.height;
    bad.videoStreams = r.streams;
    ProgramFramePlan unchanged = PlanOf(1920, 1080, 1);
    ApplyImageOverlay(unchanged, image, bad);
    EXPECT_EQ(unchanged.layers.size(), 1u) << r.name;
  }
  ProgramFramePlan withoutMedia = PlanOf(1920, 1080, 1);
  ApplyImageOverlay(withoutMedia, image, std::nullopt);
  EXPECT_EQ(withoutMedia.layers.size(), 1u);
}

TEST(ExportTreatments, TimecodeOverlayLayer) {
  project::TimecodeOverlaySettings timecode;
  timecode.enabled = true;
  timecode.source = project::TimecodeSource::Generate;
  timecode.rateNumerator = 0;
  timecode.rateDenominator = 1;
  timecode.generatedStart = 0;
  timecode.opacity = 40;
  timecode.offsetY = -6;
  ProgramFramePlan plan = PlanOf(1920, 1080, 1);
  ApplyTimecodeOverlay(plan, timecode, F(10), F(10), {25, 1}, {30, 1});
  ASSERT_EQ(plan.layers.size(), 2u);
  const ProgramVideoLayerPlan& layer = plan.layers[1];
  const project::TitleText& title = TitleOf(layer);
  EXPECT_EQ(title.text, L"00:00:00:00") << "the first exported frame starts the generated timecode";
  EXPECT_EQ(layer.clip.id, kTimecodeOverlayClipId);
  EXPECT_EQ(layer.clip.kind, project::ClipKind::Title);
  EXPECT_TRUE(layer.title);
  EXPECT_DOUBLE_EQ(layer.clip.opacity.Evaluate(0), 40) << "the layer takes the settings' opacity";
  EXPECT_FLOAT_EQ(title.backgroundColor.a, 0.75f) << "the box is always at 75 %";
  EXPECT_DOUBLE_EQ(title.fontSize, 54);
  EXPECT_DOUBLE_EQ(title.paddingLeft, 18.9);
  EXPECT_DOUBLE_EQ(title.paddingTop, 9.72);
  EXPECT_DOUBLE_EQ(title.boxHeight, 97.74);
  EXPECT_NEAR(title.boxY, 944.46 - 6, 1e-9);
  EXPECT_DOUBLE_EQ(title.boxX + title.boxWidth, 1920 - 37.8);
  EXPECT_FALSE(title.multiline);
  EXPECT_FALSE(title.wordWrap);
  EXPECT_TRUE(title.backgroundEnabled);
  EXPECT_DOUBLE_EQ(title.backgroundRadius, 0.12 * 54);
  EXPECT_EQ(title.align, project::TextAlign::Center);
  EXPECT_EQ(title.verticalAlign, project::TextVerticalAlign::Middle);
  EXPECT_EQ(title.fontFamily, project::TitleText{}.fontFamily) << "the rest keeps a new clip's defaults";
  EXPECT_DOUBLE_EQ(layer.clip.motion.positionX.Evaluate(0), 960);
  EXPECT_DOUBLE_EQ(layer.clip.motion.anchorY.Evaluate(0), 540);

  // A size of 1 on a 480-line output: font raised to 8, padding 4 x 2, margin 16.8.
  timecode.size = 1;
  timecode.position = ExportOverlayPosition::TopLeft;
  timecode.offsetY = 0;
  std::optional<ProgramVideoLayerPlan> small =
      BuildTimecodeOverlayLayer(PlanOf(640, 480, 0), timecode, 0, 0, {25, 1}, {25, 1});
  ASSERT_TRUE(small);
  EXPECT_DOUBLE_EQ(TitleOf(*small).fontSize, 8);
  EXPECT_DOUBLE_EQ(TitleOf(*small).paddingLeft, 4);
  EXPECT_DOUBLE_EQ(TitleOf(*small).paddingBottom, 2);
  EXPECT_DOUBLE_EQ(TitleOf(*small).boxX, 16.8);

  timecode.enabled = false;
  EXPECT_FALSE(BuildTimecodeOverlayLayer(PlanOf(640, 480, 0), timecode, 0, 0, {25, 1}, {25, 1}));
}

TEST(ExportTreatments, NameOverlayLayer) {
  project::NameOverlaySettings name;
  name.enabled = true;
  name.format = project::NameOverlayFormat::OutputFileNameNoExtension;
  name.prefix = L"[";
  name.suffix = L"]";
  name.opacity = 30;
  ProgramFramePlan plan = PlanOf(1920, 1080, 0);
  std::optional<ProgramVideoLayerPlan> layer = BuildNameOverlayLayer(plan, name, "/in/source.mov", "/out/final.mp4");
  ASSERT_TRUE(layer);
  EXPECT_EQ(TitleOf(*layer).text, L"[final]");
  EXPECT_EQ(layer->clip.id, kNameOverlayClipId);
  EXPECT_FLOAT_EQ(TitleOf(*layer).backgroundColor.a, 0.30f) << "the name overlay's opacity is its box's";
  EXPECT_DOUBLE_EQ(layer->clip.opacity.Evaluate(0), 100) << "its text is always opaque";
  EXPECT_FALSE(TitleOf(*layer).multiline);

  name.opacity = 250;
  layer = BuildNameOverlayLayer(plan, name, "/in/source.mov", "/out/final.mp4");
  ASSERT_TRUE(layer);
  EXPECT_FLOAT_EQ(TitleOf(*layer).backgroundColor.a, 1.0f) << "the box opacity is held to 100 %";

  struct Wrap {
    const char* name;
    std::wstring prefix;
    bool wraps;
  };
  const Wrap wraps[] = {
      {"a short name stays on one line", L"", false},
      {"a line feed always wraps", L"a\n", true},
      {"a name wider than the picture wraps", std::wstring(80, L'w') + L" ", true},
  };
  for (const Wrap& w : wraps) {
    name.prefix = w.prefix;
    name.suffix.clear();
    layer = BuildNameOverlayLayer(plan, name, "/in/source.mov", "/out/final.mp4");
    ASSERT_TRUE(layer) << w.name;
    EXPECT_EQ(TitleOf(*layer).multiline, w.wraps) << w.name;
    EXPECT_EQ(TitleOf(*layer).wordWrap, w.wraps) << w.name;
    if (w.wraps) {
      EXPECT_DOUBLE_EQ(TitleOf(*layer).boxWidth, 1920 - 2 * 37.8) << w.name;
    }
  }

  name.format = project::NameOverlayFormat::PrefixSuffixOnly;
  name.prefix.clear();
  name.suffix.clear();
  ProgramFramePlan unchanged = PlanOf(1920, 1080, 1);
  ApplyNameOverlay(unchanged, name, "/in/source.mov", "/out/final.mp4");
  EXPECT_EQ(unchanged.layers.size(), 1u) << "no name, no layer";
}

TEST(ExportTreatments, CaptionBurnInLayer) {
  const auto track = std::make_shared<project::CaptionTrack>(project::CaptionTrack{
      {0, 100, L"first"},
      {50, 200, L"second"},
      {300, 400, L"third"},
  });
  project::CaptionSettings caption;
  caption.exportMode = project::CaptionExportMode::BurnIn;
  ProgramFramePlan plan = PlanOf(1920, 1080, 1);
  ApplyCaptionBurnIn(plan, caption, track, 60);
  ASSERT_EQ(plan.layers.size(), 2u);
  const ProgramVideoLayerPlan& layer = plan.layers[1];
  EXPECT_EQ(layer.clip.timelineStart, 50);
  EXPECT_EQ(layer.clip.timelineDuration, 50) << "the span of two overlapping cues is their overlap";
  EXPECT_EQ(TitleOf(layer).text, L"first\nsecond");
  EXPECT_TRUE(layer.title);

  struct Nothing {
    const char* name;
    project::CaptionExportMode mode;
    int64_t time;
    bool withTrack;
  };
  const Nothing nothing[] = {
      {"no cue shows", project::CaptionExportMode::BurnIn, 250, true},
      {"embedded captions are not drawn", project::CaptionExportMode::Embed, 60, true},
      {"no caption track", project::CaptionExportMode::BurnIn, 60, false},
  };
  for (const Nothing& n : nothing) {
    ProgramFramePlan unchanged = PlanOf(1920, 1080, 1);
    caption.exportMode = n.mode;
    ApplyCaptionBurnIn(unchanged, caption, n.withTrack ? track : nullptr, n.time);
    EXPECT_EQ(unchanged.layers.size(), 1u) << n.name;
  }
}

TEST(ExportTreatments, OverlaysStackImageNameTimecodeCaptions) {
  ProgramFramePlan plan = PlanOf(1280, 720, 2);
  project::MediaItem logo;
  logo.width = logo.height = 32;
  logo.videoStreams = 1;
  project::ImageOverlaySettings image;
  image.enabled = true;
  project::NameOverlaySettings name;
  name.enabled = true;
  project::TimecodeOverlaySettings timecode;
  timecode.enabled = true;
  project::CaptionSettings caption;
  caption.exportMode = project::CaptionExportMode::BurnIn;
  const auto track = std::make_shared<project::CaptionTrack>(project::CaptionTrack{{0, F(100), L"hello"}});
  ApplyImageOverlay(plan, image, logo);
  ApplyNameOverlay(plan, name, "/a/source.mov", "/b/out.mp4");
  ApplyTimecodeOverlay(plan, timecode, F(10), 0, {25, 1}, {25, 1});
  ApplyCaptionBurnIn(plan, caption, track, F(10));
  ASSERT_EQ(plan.layers.size(), 6u);
  EXPECT_EQ(plan.layers[2].clip.id, kImageOverlayClipId);
  EXPECT_EQ(plan.layers[3].clip.id, kNameOverlayClipId);
  EXPECT_EQ(plan.layers[4].clip.id, kTimecodeOverlayClipId);
  EXPECT_EQ(plan.layers[5].clip.id, static_cast<uint64_t>(-9));
  EXPECT_EQ(TitleOf(plan.layers[4]).text, L"00:00:00:10");
}

TEST(ExportTreatments, CaptionTextAtJoinsTheCuesShowing) {
  const project::CaptionTrack track{{0, 100, L"a"}, {50, 200, L"b"}, {200, 300, L"c"}};
  struct Case {
    int64_t time;
    const wchar_t* text;
  };
  for (const Case c :
       {Case{-1, L""}, Case{0, L"a"}, Case{60, L"a\nb"}, Case{100, L"b"}, Case{200, L"c"}, Case{300, L""}}) {
    EXPECT_EQ(project::CaptionTextAt(track, c.time), c.text) << "time " << c.time;
  }
}

TEST(ExportTreatments, EncoderThreadsLeaveRoomForTheFrames) {
  struct Case {
    uint32_t hardware;
    int32_t threads;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{4, 3}, Case{15, 12}, Case{16, 12}, Case{64, 12}})
    EXPECT_EQ(ExportEncoderThreads(c.hardware), c.threads) << c.hardware << " hardware threads";
}

}  // namespace
}  // namespace mt::engine
