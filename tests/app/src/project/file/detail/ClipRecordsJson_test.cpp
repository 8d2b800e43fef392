// Clip records: motion with its spatial path and UV transform, blend mode names, audio
// channel levels and transcripts. Every refusal, the tolerated values, and write -> read
// -> write stability.

#include <gtest/gtest.h>

#include <limits>

#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;
using testing::Written;
using testing::WrittenText;

Json DefaultMotionJson() {
  return Written(WriteMotion, Motion{});
}

TEST(MotionJsonTest, EveryRefusalHasItsMessage) {
  const BadCase cases[] = {
      {"", "[]", "Expected a motion object."},
      {"positionSpatialAspect", "0", "Motion spatial coordinate aspect must be positive and finite."},
      {"positionSpatialAspect", "-2", "Motion spatial coordinate aspect must be positive and finite."},
      {"positionX", kAbsent.data(), "Expected a curve object."},
      {"anchorY", R"({"keys": 3})", "Curve keys must be an array."},
      {"positionSpatial", "null", "Motion positionSpatial must be an array."},
      {"positionSpatial", "[1]", "A spatial Position key is not an object."},
      {"positionSpatial", R"([{"interpolation": "Bezier"}])", "A spatial Position key has an unknown interpolation."},
      {"positionSpatial", R"([{"time": 5}, {"time": 5}])", "Spatial Position keys must have unique increasing times."},
      {"positionSpatial", R"([{"time": 5}, {"time": 4}])", "Spatial Position keys must have unique increasing times."},
      {"uv", "\"x\"", "Expected a UV transform object."},
      {"uv", R"({"tileU": null})", "Expected a curve object."},
  };
  for (const BadCase& c : cases) {
    Motion motion;
    motion.positionSpatialAspect = 3.0;
    std::string error;
    EXPECT_FALSE(ReadMotion(Patched(DefaultMotionJson(), c.path, c.text), &motion, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(motion.positionSpatialAspect, 3.0) << c;
  }

  Json key = Json::MakeObject();
  key.Set("inTangentY", std::numeric_limits<double>::infinity());
  Json keys = Json::MakeArray();
  keys.Push(key);
  Json motion = DefaultMotionJson();
  motion.Set("positionSpatial", keys);
  std::string error;
  EXPECT_FALSE(ReadMotion(motion, nullptr, &error));
  EXPECT_EQ(error, "A spatial Position tangent is not finite.");
}

TEST(MotionJsonTest, ToleratedValuesAndOmittedDefaults) {
  struct Case {
    const char* path;
    const char* text;
    const char* key;      // key looked at in the written-back object
    const char* written;  // its written value, or nullptr when absent
  };
  const Case cases[] = {
      {"scaleMode", R"("none")", "scaleMode", nullptr},
      {"scaleMode", R"("Stretch")", "scaleMode", nullptr},
      {"scaleMode", R"("zoom")", "scaleMode", nullptr},
      {"scaleMode", R"("aspectFill")", "scaleMode", "\"aspectFill\""},
      {"scaleFilter", R"("sharp")", "scaleFilter", "\"sharp\""},
      {"scaleFilter", R"("Sharp")", "scaleFilter", nullptr},
      {"positionSpatialAspect", kAbsent.data(), "positionSpatialAspect", nullptr},
      {"positionSpatialAspect", "5e-324", "positionSpatialAspect", "4.9406564584124654e-324"},
      {"positionSpatial", "[]", "positionSpatial", nullptr},
      {"background", "\"blue\"", "background", nullptr},
      {"background", R"({"r": 1, "a": 0})", "background", nullptr},
      {"uv", R"({"wrap": "Mirror"})", "uv", nullptr},
      {"uv", R"({"wrap": "mirror"})", "uv/wrap", "\"mirror\""},
  };
  for (const Case& c : cases) {
    Motion motion;
    std::string error;
    ASSERT_TRUE(ReadMotion(Patched(DefaultMotionJson(), c.path, c.text), &motion, &error)) << c.path << error;
    const Json written = Written(WriteMotion, motion);
    const std::string_view key(c.key);
    const Json& value = key.starts_with("uv/") ? written["uv"][key.substr(3)] : written[key];
    if (c.written == nullptr) {
      EXPECT_TRUE(value.IsNull()) << c.path << " " << c.text << " wrote " << value.Write();
    } else {
      EXPECT_EQ(value.Write(), c.written) << c.path << " " << c.text;
    }
  }
}

TEST(MotionJsonTest, EnabledUvTransformWritesAllNineKeysWithDefaults) {
  UvTransform uv;
  ASSERT_TRUE(ReadUvTransform(J(R"({"enabled": true})"), &uv, nullptr));
  EXPECT_EQ(Written(WriteUvTransform, uv).Size(), 9u);
  EXPECT_EQ(uv.tileU.constant, 1.0);
  EXPECT_EQ(uv.wrap, UvWrap::Repeat);
  EXPECT_FALSE(IsDefaultUvTransform(uv));
  EXPECT_TRUE(IsDefaultUvTransform(UvTransform{}));
}

TEST(MotionJsonTest, MotionUsingEveryFieldReadsBackToTheSameObject) {
  Motion motion;
  motion.scaleMode = ScaleMode::AspectFit;
  motion.scaleFilter = ScaleFilter::Smooth;
  motion.background = {0.25f, 0.5f, 0.75f, 1.0f};
  motion.positionX.SetKey(0, 10.0, zk::Interpolation::Bezier);
  motion.positionX.SetKey(100, 20.0, zk::Interpolation::Linear);
  motion.positionY.constant = -5.5;
  motion.positionSpatial = {{0, SpatialInterpolation::ContinuousBezier, 1.0, -1.0, 0.5, 0.25},
                            {100, SpatialInterpolation::AutoBezier, 0.0, 0.0, 2.0, 3.0}};
  motion.positionSpatialAspect = 1.7777777777777777;
  motion.scale.constant = 150.0;
  motion.scaleWidth.SetKey(50, 80.0, zk::Interpolation::Hold);
  motion.uniformScale = false;
  motion.rotation.constant = 45.0;
  motion.anchorX.constant = 960.0;
  motion.anchorY.constant = 540.0;
  motion.uv.enabled = true;
  motion.uv.wrap = UvWrap::Transparent;
  motion.uv.offsetU.constant = 0.1;
  motion.uv.velocityV.SetKey(10, 0.5, zk::Interpolation::Linear);
  motion.uv.tileV.constant = 3.0;
  motion.uv.rotation.constant = 90.0;
  const std::string written = WrittenText(WriteMotion, motion);
  Motion read;
  std::string error;
  ASSERT_TRUE(ReadMotion(J(written), &read, &error)) << error;
  EXPECT_EQ(WrittenText(WriteMotion, read), written);
  EXPECT_EQ(read.positionSpatial, motion.positionSpatial);
}

TEST(BlendModeNameTest, ExactDisplayNamesOnly) {
  EXPECT_EQ(BlendModeFromName(L"Color Dodge"), BlendMode::ColorDodge);
  EXPECT_EQ(BlendModeFromName(L"color dodge"), BlendMode::Normal);
  EXPECT_EQ(BlendModeFromName(L"Subtract"), BlendMode::Subtract);
  EXPECT_STREQ(BlendModeName(static_cast<BlendMode>(14)), L"Normal");
  const Json opacity = Written(WriteOpacity, zk::ConstantCurve(100.0), static_cast<BlendMode>(99));
  EXPECT_EQ(opacity["blendMode"].AsString(), "Normal");
}

struct LevelCase {
  const char* audio;
  bool ok;
  std::vector<double> levels;
  const char* message;
};

TEST(AudioLevelsJsonTest, ChannelLevelsAndLegacyMutes) {
  const LevelCase cases[] = {
      {R"({"channelLevels": [1, 1]})", true, {}, ""},
      {R"({"channelLevels": [0.5, 1]})", true, {0.5}, ""},
      {R"({"channelLevels": [1, 0.5]})", true, {1, 0.5}, ""},
      {R"({"channelLevels": null, "muteRight": true})", true, {1, 0}, ""},
      {R"({"channelLevels": [], "muteLeft": true})", true, {}, ""},
      {R"({"muteLeft": true, "muteRight": true})", true, {0, 0}, ""},
      {R"({"channelLevels": {}})", false, {}, "Audio channel levels must be an array of no more than 64 values."},
      {R"({"channelLevels": [1.5]})", false, {}, "An audio channel level is outside 0 to 1."},
      {R"({"channelLevels": [-0.1]})", false, {}, "An audio channel level is outside 0 to 1."},
      {R"({"channelLevels": ["1"]})", false, {}, "An audio channel level is outside 0 to 1."},
      {R"({"channelLevels": [true]})", false, {}, "An audio channel level is outside 0 to 1."},
  };
  for (const LevelCase& c : cases) {
    AudioLevels audio;
    audio.channelLevels = {0.25};
    std::string error;
    EXPECT_EQ(ReadChannelLevels(J(c.audio), &audio, &error), c.ok) << c.audio;
    EXPECT_EQ(error, c.message) << c.audio;
    EXPECT_EQ(audio.channelLevels, c.ok ? c.levels : std::vector<double>{0.25}) << c.audio;
  }
  Json many = Json::MakeObject();
  Json levels = Json::MakeArray();
  for (int i = 0; i < 65; ++i) levels.Push(0.5);
  many.Set("channelLevels", levels);
  std::string error;
  EXPECT_FALSE(ReadChannelLevels(many, nullptr, &error));
  EXPECT_EQ(error, "Audio channel levels must be an array of no more than 64 values.");
}

TEST(AudioLevelsJsonTest, SetChannelLevelKeepsTheListShort) {
  AudioLevels audio;
  EXPECT_FALSE(SetChannelLevel(audio, 64, 0.5));
  EXPECT_FALSE(SetChannelLevel(audio, 2, 1.0));
  EXPECT_FALSE(SetChannelLevel(audio, 0, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(audio.channelLevels.empty());
  EXPECT_TRUE(SetChannelLevel(audio, 63, -3.0));
  EXPECT_EQ(audio.channelLevels.size(), 64u);
  EXPECT_EQ(audio.channelLevels[63], 0.0);
  EXPECT_FALSE(SetChannelLevel(audio, 63, 0.0));
  EXPECT_TRUE(SetChannelLevel(audio, 63, 7.0));  // clamped to 1: the list shrinks to nothing
  EXPECT_TRUE(audio.channelLevels.empty());
}

Json DefaultTranscriptJson() {
  return J(R"({"words": []})");
}

TEST(TranscriptJsonTest, EveryRefusalHasItsMessage) {
  const BadCase cases[] = {
      {"", "7", "Expected a transcript object."},
      {"origin", R"("Whisper")", "A transcript has an invalid origin."},
      {"words", "{}", "Transcript words must be an array."},
      {"words", "[[]]", "A transcript word must be an object."},
      {"breakTicks", "5", "Transcript break ticks must be an array."},
      {"cueStyleOverrides", "{}", "Transcript cue style overrides must be an array."},
      {"cueStyleOverrides", "[1]", "A transcript cue style override must be an object."},
      {"cueStyleOverrides", R"([{"preset": "Broadcast"}])", "A transcript cue style has an invalid preset."},
      {"cueStyleOverrides", R"([{"preset": "minimal", "align": "justify"}])",
       "A transcript cue style has an invalid alignment."},
  };
  for (const BadCase& c : cases) {
    Transcript transcript;
    transcript.locale = L"keep";
    std::string error;
    EXPECT_FALSE(ReadTranscript(Patched(DefaultTranscriptJson(), c.path, c.text), &transcript, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(transcript.locale, L"keep") << c;
  }
}

TEST(TranscriptJsonTest, ReadingOrdersOverridesAndMakesWordsMonotonic) {
  Transcript t;
  ASSERT_TRUE(ReadTranscript(J(R"({"origin": "", "words": [
            {"sourceStart": 0, "sourceEnd": 100, "text": "a"},
            {"sourceStart": 50, "sourceEnd": 40, "text": "b", "confidence": 0.5}],
        "breakTicks": [500, 100, 100],
        "cueStyleOverrides": [
            {"sourceStart": 300, "align": "right"},
            {"sourceStart": 100, "bold": false},
            {"sourceStart": 150},
            {"sourceStart": 200, "preset": "inherit", "italic": true, "align": "inherit"},
            {"sourceStart": 100, "preset": "newsroom"}]})"),
                             &t, nullptr));
  EXPECT_EQ(t.origin, TranscriptOrigin::None);
  ASSERT_EQ(t.words.size(), 2u);
  EXPECT_EQ(t.words[1].sourceStart, 100);
  EXPECT_EQ(t.words[1].sourceEnd, 100);
  EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{500, 100, 100}));
  ASSERT_EQ(t.cueStyleOverrides.size(), 4u);
  EXPECT_EQ(t.cueStyleOverrides[0].bold, std::optional<bool>(false));
  EXPECT_EQ(t.cueStyleOverrides[1].preset, std::optional<int32_t>(3));  // equal starts keep file order
  EXPECT_EQ(t.cueStyleOverrides[2].sourceStart, 200);
  EXPECT_EQ(t.cueStyleOverrides[3].sourceStart, 300);

  const Json written = Written(WriteTranscript, t);
  EXPECT_FALSE(written.Has("origin"));
  EXPECT_FALSE(written["words"][0].Has("confidence"));
  EXPECT_EQ(written["words"][1]["confidence"].AsDouble(0), 0.5);
  EXPECT_EQ(written["cueStyleOverrides"][0].Write(), R"({"bold":false,"sourceStart":100})");
}

// No origin is its own value and is not written; typed-in words are "manual", and files
// that spelled either way read back.
TEST(TranscriptJsonTest, OriginNoneIsNotWrittenAndManualIsItsOwnValue) {
  struct Case {
    const char* file;
    TranscriptOrigin read;
    bool written;
  };
  const Case cases[] = {{R"({"words": []})", TranscriptOrigin::None, false},
                        {R"({"origin": "", "words": []})", TranscriptOrigin::None, false},
                        {R"({"origin": "manual", "words": []})", TranscriptOrigin::Manual, true},
                        {R"({"origin": "whisper", "words": []})", TranscriptOrigin::Whisper, true}};
  for (const Case& c : cases) {
    Transcript t;
    ASSERT_TRUE(ReadTranscript(J(c.file), &t, nullptr)) << c.file;
    EXPECT_EQ(t.origin, c.read) << c.file;
    const Json written = Written(WriteTranscript, t);
    EXPECT_EQ(written.Has("origin"), c.written) << c.file;
    Transcript again;
    ASSERT_TRUE(ReadTranscript(J(WrittenText(WriteTranscript, t)), &again, nullptr));
    EXPECT_EQ(again.origin, c.read) << c.file;
  }
  EXPECT_EQ(Transcript{}.origin, TranscriptOrigin::None);
}

TEST(TranscriptJsonTest, TranscriptUsingEveryFieldReadsBackToTheSameObject) {
  Transcript t;
  t.locale = L"de-DE";
  t.origin = TranscriptOrigin::Whisper;
  t.userEdited = true;
  t.words = {{0, 10, L"Grüße", 0.25f, true}, {10, 30, L"", 1.0f, false}};
  t.breakTicks = {30, 10};
  TranscriptCueStyleOverride a;
  a.sourceStart = 5;
  a.preset = 5;
  a.bold = true;
  a.italic = false;
  a.align = 2;
  TranscriptCueStyleOverride b;
  b.sourceStart = 9;
  b.align = 3;
  t.cueStyleOverrides = {a, b};
  const std::string written = WrittenText(WriteTranscript, t);
  Transcript read;
  ASSERT_TRUE(ReadTranscript(J(written), &read, nullptr));
  EXPECT_EQ(read, t);
  EXPECT_EQ(WrittenText(WriteTranscript, read), written);
}

}  // namespace
}  // namespace mt::project
