#include "project/exporting/RenderSettingsJson.h"

#include "project/exporting/ColorInfoJson.h"

#include <gtest/gtest.h>

#include <string>

namespace mt::project {
namespace {

using zk::platform::Json;

RenderSettings Valid() {
  RenderSettings s;
  s.version = kCurrentRenderSettingsVersion;
  return s;
}

// A record that sets a member of every kind away from its default.
RenderSettings Rich() {
  RenderSettings s = Valid();
  s.videoCodec = ExportVideoCodec::Hevc;
  s.videoProfile = VideoProfile::Main10;
  s.videoLevel = 153;
  s.outputWidth = 3840;
  s.outputHeight = 2160;
  s.frameRateNumerator = 60000;
  s.frameRateDenominator = 1001;
  s.videoBitRate = 35'000'000;
  s.videoMaximumBitRate = 40'000'000;
  s.keyFrameDistance = 120;
  s.encoderSpeed = EncoderSpeed::HighestQuality;
  s.container = ExportContainer::QuickTime;
  s.audioCodec = ExportAudioCodec::Pcm;
  s.audioSampleRate = 96'000;
  s.audioChannelCount = 6;
  s.audioBitRate = 1'536'000;
  s.timeInterpolation = TimeInterpolation::FrameBlending;
  s.useMaximumRenderQuality = true;
  s.toneMapping = {true, ToneMappingMethod::MaxRgb, -1.5, 40.0, 80.0};
  s.outputLook = {true, OutputLookSource::CubeFile, L"Teal and Orange", "/looks/Fïlm.cube"};
  s.sdrConform = {true, 10.0, -20.0, 30.0};
  s.imageOverlay = {true, "/logos/mark.png", ExportOverlayPosition::TopRight, -12, 34, 25.0, true, 60.0};
  s.nameOverlay = {
      true, L"Cut «", NameOverlayFormat::OutputFileNameNoExtension, L"» v2", ExportOverlayPosition::TopLeft, 5, 6,
      4.0,  90.0};
  s.timecodeOverlay = {true, ExportOverlayPosition::BottomCenter, 1,  2, 6.0, 80.0, TimecodeSource::Generate, 25,
                       1,    3'600 * 254'016'000'000LL,           -12};
  s.loudness = {true, LoudnessStandard::ItuBs1770_3, -16.0, true, -1.0, 5.0, 50.0, true, "/reports"};
  s.color = {4, 2, 6, 3, 10};
  s.metadataExportMode = MetadataExportMode::EmbedAndSidecar;
  s.metadata = {L"Title ✓", L"Creator", L"Line one\nline two", L"Rights", L"2026-12-18", L"a, b", true, 5};
  s.caption.exportMode = CaptionExportMode::Sidecar;
  s.caption.sidecarFormat = CaptionSidecarFormat::WebVtt;
  s.caption.sourcePath = "/captions/cues.srt";
  s.caption.useProjectTranscript = true;
  s.caption.projectTranscriptTrackId = 77;
  s.caption.projectTranscriptReadingRules = TranscriptRules{32, 3, 100, 200, 5, 17.5};
  s.caption.burnInCaptions = true;
  s.gifLoop = -1;
  s.gifColors = 64;
  s.gifDither = GifDither::Bayer;
  return s;
}

Json Written(const RenderSettings& s) {
  Json parent = Json::MakeObject();
  WriteRenderSettings(parent, "settings", s);
  return parent;
}

// Reads `object` as the settings member; the error text when it fails.
std::string ReadError(const Json& object, RenderSettings* out = nullptr) {
  Json parent = Json::MakeObject();
  parent.Set("settings", object);
  RenderSettings sink;
  std::string error;
  EXPECT_FALSE(ReadRenderSettings(parent, "settings", out ? out : &sink, &error));
  return error;
}

RenderSettings ReadOk(const Json& object) {
  Json parent = Json::MakeObject();
  parent.Set("settings", object);
  RenderSettings out;
  std::string error;
  EXPECT_TRUE(ReadRenderSettings(parent, "settings", &out, &error)) << error;
  return out;
}

TEST(RenderSettingsJson, RoundTripsEveryMember) {
  for (const RenderSettings& s : {Valid(), Rich()}) {
    const Json written = Written(s);
    EXPECT_EQ(ReadOk(written["settings"]), s);
  }
}

TEST(RenderSettingsJson, WritesTheVersionOlderReadersCanRead) {
  RenderSettings s = Valid();
  EXPECT_EQ(Written(s)["settings"]["version"].AsInt(), 24);
  s.keyframesAtCuts = true;
  EXPECT_EQ(Written(s)["settings"]["version"].AsInt(), 25);
  s.keyframesAtCuts = false;
  s.keyFrameIntervalSeconds = 2.0;
  EXPECT_EQ(Written(s)["settings"]["version"].AsInt(), 25);
}

TEST(RenderSettingsJson, WritesTokensAndFallbacks) {
  RenderSettings s = Rich();
  const Json o = Written(s)["settings"];
  EXPECT_EQ(o["videoCodec"].AsString(), "hevc");
  EXPECT_EQ(o["videoLevel"].AsString(), "5.1");
  EXPECT_EQ(o["videoChromaSubsampling"].AsString(), "auto");
  EXPECT_EQ(o["captionSidecarFormat"].AsString(), "webvtt");
  EXPECT_EQ(o["colorMatrix"].AsString(), "bt2020");
  EXPECT_EQ(o["colorBitDepth"].AsUint(), 10u);
  EXPECT_EQ(o["captionProjectTranscriptReadingRules"]["charsPerSecond"].AsDouble(), 17.5);
  EXPECT_FALSE(Written(Valid())["settings"].Has("captionProjectTranscriptReadingRules"));

  EXPECT_STREQ(VideoCodecToken(static_cast<ExportVideoCodec>(99)), "none");
  EXPECT_STREQ(ContainerToken(static_cast<ExportContainer>(-1)), "mp4");
  EXPECT_STREQ(ExportOverlayPositionToken(static_cast<ExportOverlayPosition>(9)), "bottom-right");
  EXPECT_STREQ(NameOverlayFormatToken(static_cast<NameOverlayFormat>(5)), "source-file-name");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::H264, 123), "auto");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::Vp9, 30), "auto");
  EXPECT_STREQ(VideoBitDepthToken(12), "auto");
  EXPECT_STREQ(GifDitherToken(static_cast<GifDither>(7)), "floyd_steinberg");
  EXPECT_STREQ(VideoEncodingPerformanceToken(static_cast<VideoEncodingPerformance>(5)), "hardware");
}

TEST(RenderSettingsJson, RefusesWhatItCannotRead) {
  struct Row {
    const char* name;
    const char* key;
    Json value;
    const char* message;
  };
  const Row rows[] = {
      {"version 26", "version", Json(26), "The render settings version is not supported."},
      {"version 0", "version", Json(0), "The render settings version is not supported."},
      {"negative version", "version", Json(-1), "The render settings version is not supported."},
      {"unknown codec", "videoCodec", Json("H264"),
       "The render settings contain an unknown codec, container, or encoder speed."},
      {"absent speed", "encoderSpeed", Json(),
       "The render settings contain an unknown codec, container, or encoder speed."},
      {"rate control", "videoRateControl", Json("vbr2"), "The render settings contain an unknown video rate control."},
      {"level of another codec", "videoLevel", Json("5.1.1"),
       "The render settings contain an unknown video profile or level."},
      {"bit depth", "videoBitDepth", Json("12"), "The render settings contain an unknown video bit depth."},
      {"performance", "videoEncodingPerformance", Json(1),
       "The render settings contain an unknown video encoding performance."},
      {"metadata mode", "metadataExportMode", Json("both"),
       "The render settings contain an unknown metadata export mode."},
      {"interpolation", "timeInterpolation", Json("optical-flow"),
       "The render settings contain an unknown time interpolation mode."},
      {"chroma", "videoChromaSubsampling", Json("4:1:1"),
       "The render settings contain an unknown video chroma subsampling."},
      {"timecode source", "timecodeOverlaySource", Json("clock"),
       "The render settings contain an unknown timecode overlay option."},
      {"name format", "nameOverlayFormat", Json(""), "The render settings contain an unknown name overlay option."},
      {"image position", "imageOverlayPosition", Json("middle"),
       "The render settings contain an unknown image overlay position."},
      {"look source", "outputLookSource", Json("file"), "The render settings contain an unknown Look source."},
      {"tone method", "toneMappingMethod", Json("reinhard"),
       "The render settings contain an unknown Tone Mapping method."},
      {"caption mode", "captionExportMode", Json("open"),
       "The render settings contain an unknown caption export mode."},
      {"sidecar in capitals", "captionSidecarFormat", Json("SRT"),
       "The render settings contain an unknown caption sidecar format."},
      {"loudness standard", "loudnessStandard", Json("r128"),
       "The render settings contain an unknown loudness standard."},
      {"dither", "gifDither", Json("ordered"), "The render settings contain an unknown GIF dither."},
      {"a read that fails validation", "outputWidth", Json(1921),
       "Vuzer dimensions must be even values from 16 through 16384, or both zero for Match Source."},
  };
  for (const Row& row : rows) {
    Json o = Written(Valid())["settings"];
    o.Set(row.key, row.value);
    EXPECT_EQ(ReadError(o), row.message) << row.name;
  }
  EXPECT_EQ(ReadError(Json("not an object")), "The render settings value is not an object.");
  std::string error;
  EXPECT_FALSE(ReadRenderSettings(Written(Valid()), "settings", nullptr, &error));
  EXPECT_EQ(error, "No render settings destination was provided.");
  EXPECT_FALSE(ReadRenderSettings(Json::MakeObject(), "settings", nullptr, nullptr));
}

TEST(RenderSettingsJson, AFailedReadLeavesTheRecordAlone) {
  RenderSettings out = Rich();
  Json o = Written(Valid())["settings"];
  o.Set("version", Json(99));
  ReadError(o, &out);
  EXPECT_EQ(out, Rich());
}

TEST(RenderSettingsJson, OlderVersionsReadWhatTheyCarried) {
  // Version 3 has no profile and level: they stay automatic, and later members keep their defaults.
  Json v3 = Json::MakeObject();
  v3.Set("version", Json(3));
  v3.Set("videoCodec", Json("h264"));
  v3.Set("audioCodec", Json("aac"));
  v3.Set("container", Json("mp4"));
  v3.Set("encoderSpeed", Json("balanced"));
  v3.Set("videoRateControl", Json("cbr"));
  v3.Set("videoBitRate", Json(8'000'000));
  v3.Set("audioSampleRate", Json(44'100));
  v3.Set("audioChannelCount", Json(2));
  v3.Set("audioBitRate", Json(192'000));
  v3.Set("nameOverlayEnabled", Json(true));  // not looked at before version 15
  const RenderSettings read = ReadOk(v3);
  EXPECT_EQ(read.version, kCurrentRenderSettingsVersion);
  EXPECT_EQ(read.videoProfile, VideoProfile::Auto);
  EXPECT_EQ(read.videoLevel, 0);
  EXPECT_EQ(read.videoRateControl, VideoRateControl::Cbr);
  EXPECT_EQ(read.videoEncodingPerformance, VideoEncodingPerformance::Hardware);
  EXPECT_FALSE(read.nameOverlay.enabled);
  EXPECT_EQ(read.frameRateDenominator, 0);  // absent reads 0, not the record's default
  EXPECT_EQ(read.color.matrix, 0);          // an absent colour token reads as automatic

  // Version 4 with bt2020 primaries: HEVC Main becomes 10-bit Main10; ProRes keeps automatic depth, in software.
  Json v4 = v3;
  v4.Set("version", Json(4));
  v4.Set("videoRateControl", Json("vbr"));
  v4.Set("videoProfile", Json("main"));
  v4.Set("videoLevel", Json("auto"));
  v4.Set("videoCodec", Json("hevc"));
  v4.Set("colorPrimaries", Json("bt2020"));
  const RenderSettings hevc = ReadOk(v4);
  EXPECT_EQ(hevc.videoBitDepth, 10);
  EXPECT_EQ(hevc.videoProfile, VideoProfile::Main10);
  EXPECT_EQ(hevc.videoEncodingPerformance, VideoEncodingPerformance::Hardware);
  v4.Set("videoCodec", Json("prores"));
  v4.Set("videoProfile", Json("auto"));
  v4.Set("container", Json("quicktime"));
  const RenderSettings prores = ReadOk(v4);
  EXPECT_EQ(prores.videoBitDepth, 0);
  EXPECT_EQ(prores.videoEncodingPerformance, VideoEncodingPerformance::Software);
}

TEST(RenderSettingsJson, AliasesAndClampsOnRead) {
  Json o = Written(Valid())["settings"];
  o.Set("captionSidecarFormat", Json("vtt"));
  o.Set("gifDither", Json("floyd-steinberg"));
  o.Set("colorMatrix", Json("BT709?"));  // not accepted: the matrix stays bt709
  o.Set("colorTransfer", Json("smpte2084"));
  o.Set("colorBitDepth", Json(40));
  Json rules = Json::MakeObject();
  rules.Set("minDuration", Json(500));
  rules.Set("maxDuration", Json(100));
  rules.Set("charsPerSecond", Json(-3));
  rules.Set("charsPerLine", Json(0));
  o.Set("captionProjectTranscriptReadingRules", rules);
  const RenderSettings read = ReadOk(o);
  EXPECT_EQ(read.caption.sidecarFormat, CaptionSidecarFormat::WebVtt);
  EXPECT_EQ(read.gifDither, GifDither::FloydSteinberg);
  EXPECT_EQ(Written(read)["settings"]["gifDither"].AsString(), "floyd_steinberg");
  EXPECT_EQ(read.color.matrix, color_code::kMatrixBt709);
  EXPECT_EQ(read.color.transfer, 5);
  EXPECT_EQ(read.color.bitDepth, 16);
  ASSERT_TRUE(read.caption.projectTranscriptReadingRules.has_value());
  EXPECT_EQ(read.caption.projectTranscriptReadingRules->maxDuration, 500);
  EXPECT_EQ(read.caption.projectTranscriptReadingRules->charsPerSecond, 20.0);
  EXPECT_EQ(read.caption.projectTranscriptReadingRules->charsPerLine, 1);

  Json zeroDepth = Json::MakeObject();
  zeroDepth.Set("colorBitDepth", Json(0));
  ColorInfo info;
  ReadColorInfo(zeroDepth, "color", info);
  EXPECT_EQ(info.bitDepth, 1);
}

TEST(RenderSettingsJson, OriginTokens) {
  EXPECT_STREQ(RenderSettingsOriginToken(RenderSettingsOrigin::Handoff), "handoff");
  EXPECT_STREQ(RenderSettingsOriginToken(static_cast<RenderSettingsOrigin>(3)), "preset");
  EXPECT_EQ(ParseRenderSettingsOrigin("handoff"), RenderSettingsOrigin::Handoff);
  EXPECT_EQ(ParseRenderSettingsOrigin("Handoff"), RenderSettingsOrigin::Preset);
  EXPECT_EQ(ParseRenderSettingsOrigin(""), RenderSettingsOrigin::Preset);
}

}  // namespace
}  // namespace mt::project
