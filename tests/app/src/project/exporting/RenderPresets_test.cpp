#include "project/exporting/RenderPresets.h"

#include "project/exporting/RenderSettingsJson.h"
#include "project/exporting/RenderSettingsValidation.h"

#include <gtest/gtest.h>

#include <set>

namespace mt::project {
namespace {

TEST(RenderPresets, TheCatalogInItsOrderAndGroups) {
  const std::vector<RenderPreset>& presets = BuiltInRenderPresets();
  ASSERT_EQ(presets.size(), 34u);
  EXPECT_EQ(presets.front().id, "match-source-h264");
  EXPECT_EQ(presets[7].id, "prores-422-hq");
  EXPECT_EQ(presets.back().id, "audio-vorbis");
  std::set<std::string> ids;
  int stills = 0;
  for (const RenderPreset& preset : presets) {
    EXPECT_TRUE(ids.insert(preset.id).second) << preset.id;
    EXPECT_EQ(preset.includeAudio, preset.group != RenderPresetGroup::StillImageSequence) << preset.id;
    stills += preset.group == RenderPresetGroup::StillImageSequence;
    // Every preset resolves to settings that pass validation and round-trip through JSON.
    const RenderSettings settings = ResolveRenderPreset(preset);
    EXPECT_EQ(ValidateRenderSettings(settings).Summary(), "") << preset.id;
    EXPECT_TRUE(RenderSettingsMatchPresetFormat(settings, preset)) << preset.id;
  }
  EXPECT_EQ(stills, 8);
  EXPECT_EQ(presets[0].summary, presets[2].summary);
  EXPECT_EQ(presets[2].summary, L"H.264 / AAC");
}

TEST(RenderPresets, ResolvedSettingsOfNamedPresets) {
  const RenderSettings match = *ResolveRenderPreset("match-source-h264");
  EXPECT_EQ(match.outputWidth, 0);
  EXPECT_EQ(match.outputHeight, 0);
  EXPECT_EQ(match.frameRateNumerator, 0);
  EXPECT_EQ(match.frameRateDenominator, 1);
  EXPECT_EQ(match.videoBitRate, 20'000'000);
  EXPECT_EQ(match.videoMaximumBitRate, 30'000'000);
  EXPECT_EQ(match.encoderSpeed, EncoderSpeed::Fastest);

  RenderSettings hd;
  hd.version = 25;
  hd.outputWidth = 1920;
  hd.outputHeight = 1080;
  hd.videoBitRate = 12'000'000;
  hd.videoMaximumBitRate = 18'000'000;
  hd.encoderSpeed = EncoderSpeed::Balanced;
  EXPECT_EQ(*ResolveRenderPreset("1080p-h264"), hd);  // every other member at its default

  const RenderSettings prores = *ResolveRenderPreset("prores-422-hq");
  EXPECT_EQ(prores.videoBitRate, 0);
  EXPECT_EQ(prores.videoMaximumBitRate, 0);
  EXPECT_EQ(prores.videoEncodingPerformance, VideoEncodingPerformance::Software);
  EXPECT_EQ(prores.audioCodec, ExportAudioCodec::Pcm);
  EXPECT_EQ(prores.audioBitRate, 1'536'000);

  const RenderSettings png = *ResolveRenderPreset("png-sequence");
  EXPECT_TRUE(png.exportVideo);
  EXPECT_FALSE(png.exportAudio);
  EXPECT_TRUE(png.exportAsSequence);

  const RenderSettings mp3 = *ResolveRenderPreset("audio-mp3");
  EXPECT_FALSE(mp3.exportVideo);
  EXPECT_TRUE(mp3.exportAudio);
  EXPECT_EQ(mp3.videoEncodingPerformance, VideoEncodingPerformance::Software);

  const RenderSettings mpeg2 = *ResolveRenderPreset("mpeg2-mp2");
  EXPECT_EQ(mpeg2.audioBitRate, 192'000);
  EXPECT_EQ(mpeg2.videoMaximumBitRate, 18'000'000);

  const std::optional<ResolvedRenderPreset> resolved = ResolveBuiltInRenderPreset("vp9-opus");
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->name, L"WebM - VP9 / Opus");
  EXPECT_EQ(resolved->extension, L".webm");
  EXPECT_EQ(resolved->settings.container, ExportContainer::WebM);
}

TEST(RenderPresets, LookupsMatchTheIdentifierExactly) {
  for (const char* other : {"1080P-H264", "1080p - H.264", "H.264 / AAC", "", "1080p-h264 "}) {
    EXPECT_EQ(FindRenderPreset(other), nullptr) << other;
    EXPECT_FALSE(ResolveRenderPreset(std::string_view(other)).has_value()) << other;
    EXPECT_FALSE(ResolveBuiltInRenderPreset(other).has_value()) << other;
  }
  ASSERT_NE(FindRenderPreset("1080p-h264"), nullptr);
}

TEST(RenderPresets, GroupNames) {
  EXPECT_EQ(RenderPresetGroupName(RenderPresetGroup::FfmpegSoftware), L"FFmpeg Software Transcode");
  EXPECT_EQ(RenderPresetGroupId(RenderPresetGroup::StillImageSequence), "still-image-sequence");
  EXPECT_TRUE(RenderPresetGroupName(static_cast<RenderPresetGroup>(3)).empty());
  EXPECT_TRUE(RenderPresetGroupId(static_cast<RenderPresetGroup>(3)).empty());
}

TEST(RenderPresets, EqualityAndFormat) {
  RenderSettings a = *ResolveRenderPreset("1080p-h264");
  RenderSettings b = a;
  b.frameRateNumerator = 60;
  b.frameRateDenominator = 2;
  a.frameRateNumerator = 30;
  EXPECT_FALSE(RenderSettingsEqual(a, b));  // the frame rate compares term by term
  b = a;
  a.timecodeOverlay.rateNumerator = 30;
  b.timecodeOverlay.rateNumerator = 60;
  b.timecodeOverlay.rateDenominator = 2;
  EXPECT_TRUE(RenderSettingsEqual(a, b));  // the timecode rate compares as a fraction
  b = a;
  a.outputLook.lutPath = "/looks//film.cube";
  b.outputLook.lutPath = "/looks/film.cube";
  EXPECT_TRUE(RenderSettingsEqual(a, b));  // paths compare as paths
  b.outputLook.presetName = L"Bleach Bypass";
  EXPECT_FALSE(RenderSettingsEqual(a, b));  // a disabled Look still counts
  EXPECT_TRUE(RenderSettingsHaveSameFormat(a, b));
  b.exportAudio = false;
  EXPECT_FALSE(RenderSettingsHaveSameFormat(a, b));
}

}  // namespace
}  // namespace mt::project
