#include "engine/export/ExportTreatments.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include "support/SequenceBuilder.h"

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

}  // namespace
}  // namespace mt::engine
