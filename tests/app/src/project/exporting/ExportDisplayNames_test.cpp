#include "project/exporting/ExportDisplayNames.h"

#include "project/exporting/RenderPresets.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(ExportDisplayNames, WordsForEachValueAndForValuesOutsideTheTables) {
  EXPECT_EQ(VideoCodecDisplayName(ExportVideoCodec::Bmp), L"Bitmap");
  EXPECT_EQ(FindRenderPreset("bmp-sequence")->summary, L"BMP");
  EXPECT_EQ(VideoCodecDisplayName(ExportVideoCodec::UtVideo), L"Ut Vuzer");
  EXPECT_EQ(VideoCodecDisplayName(static_cast<ExportVideoCodec>(27)), L"Unknown");
  EXPECT_EQ(AudioCodecDisplayName(static_cast<ExportAudioCodec>(8)), L"Unknown");
  EXPECT_EQ(ExportOverlayPositionDisplayName(ExportOverlayPosition::CenterLeft), L"Center Left");
  EXPECT_EQ(ExportOverlayPositionDisplayName(static_cast<ExportOverlayPosition>(9)), L"Bottom Right");
  EXPECT_EQ(NameOverlayFormatDisplayName(static_cast<NameOverlayFormat>(7)), L"Source File Name");
  EXPECT_EQ(NameOverlayFormatDisplayName(NameOverlayFormat::OutputFileNameNoExtension),
            L"Output File Name (Without Extension)");
  EXPECT_EQ(MetadataExportModeDisplayName(static_cast<MetadataExportMode>(9)), L"Off");
  EXPECT_EQ(MetadataExportModeDisplayName(MetadataExportMode::EmbedAndSidecar), L"Embed and Create Sidecar");
  EXPECT_EQ(CaptionExportModeDisplayName(CaptionExportMode::BurnIn), L"Burn Captions Into Vuzer");
  EXPECT_EQ(LoudnessStandardDisplayName(static_cast<LoudnessStandard>(5)), L"ATSC A/85");
  EXPECT_EQ(EncoderSpeedDisplayName(static_cast<EncoderSpeed>(3)), L"Unknown");
  EXPECT_EQ(VideoRateControlDisplayName(VideoRateControl::Vbr), L"VBR 1 Pass");
  EXPECT_EQ(VideoProfileDisplayName(VideoProfile::Main10), L"Main 10");
  EXPECT_EQ(VideoBitDepthDisplayName(0), L"Automatic");
  EXPECT_EQ(VideoChromaSubsamplingDisplayName(VideoChromaSubsampling::Yuv422), L"4:2:2");
  EXPECT_EQ(VideoEncodingPerformanceDisplayName(VideoEncodingPerformance::Software), L"Software Only");
  EXPECT_EQ(TimecodeSourceDisplayName(TimecodeSource::Generate), L"Generate Timecode");
  EXPECT_EQ(TimeInterpolationDisplayName(static_cast<TimeInterpolation>(4)), L"Frame Sampling");
}

TEST(ExportDisplayNames, Levels) {
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::H264, 0), L"Automatic");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::H264, 41), L"4.1");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::Hevc, 153), L"5.1");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::Hevc, 41), L"auto");
}

TEST(ExportDisplayNames, LoudnessTargets) {
  LoudnessSettings loudness;
  loudness.targetLufs = -16;
  EXPECT_EQ(LoudnessTargetLufs(loudness), -24.0);
  loudness.standard = LoudnessStandard::EbuR128;
  EXPECT_EQ(LoudnessTargetLufs(loudness), -23.0);
  loudness.standard = LoudnessStandard::ItuBs1770_3;
  EXPECT_EQ(LoudnessTargetLufs(loudness), -16.0);
}

}  // namespace
}  // namespace mt::project
