// The clip object: every refusal, the tolerated and clamped values, id noting, the
// records not stored yet (refused, never dropped) and write -> read -> write stability
// for each kind this version stores.

#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"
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

Clip MinimalClip(ClipKind kind = ClipKind::Vuzer) {
  Clip clip;
  clip.id = 1;
  clip.kind = kind;
  clip.sourceOut = 10;
  clip.timelineDuration = 10;
  return clip;
}

Json MinimalClipJson(ClipKind kind = ClipKind::Vuzer) {
  return Written(WriteClip, MinimalClip(kind));
}

bool Read(const Json& value, Clip* clip, Project& project, std::string* error) {
  ReadBudget budget;
  return ReadClip(value, clip, project, budget, error);
}

std::string MaskArray(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += i == 0 ? "{}" : ",{}";
  return text + "]";
}

TEST(ClipJsonTest, EveryRefusalHasItsMessageAndLeavesTheDestination) {
  const std::string masks33 = MaskArray(33);
  const BadCase cases[] = {
      {"", "5", "Expected a clip object."},
      {"id", kAbsent.data(), "A clip has an invalid id or kind."},
      {"id", "0", "A clip has an invalid id or kind."},
      {"id", "-1", "A clip has a negative id, which is not an id."},
      {"id", "281474976710661", "A clip has an id outside the range a project can hold."},
      {"kind", R"("Vuzer")", "A clip has an invalid id or kind."},
      {"kind", R"("Video")", "A clip has an invalid id or kind."},
      {"kind", kAbsent.data(), "A clip has an invalid id or kind."},
      {"kind", R"("title")", "Expected a title object."},
      {"kind", R"("graphic")", "Expected a Graphic instance object."},
      {"kind", R"("backdrop")", "A Backdrop clip has invalid source data."},
      {"kind", R"("particle")", "A Particle clip has invalid source data."},
      {"sourceId", "-4", "A clip source has a negative id, which is not an id."},
      {"linkGroupId", "281474976710657", "A clip link group has an id outside the range a project can hold."},
      {"groupId", "-3", "A clip group has a negative id, which is not an id."},
      {"speed", kAbsent.data(), "A clip has invalid speed data."},
      {"speed", R"({"rate": {"den": 0}})", "A clip has invalid speed data."},
      {"speed", R"({"reverse": true})", "A clip has invalid speed data."},
      {"animatedImage", R"({"cycleStart": 9223372036854775000, "cycleDuration": 1000})",
       "An animated image cycle is outside the supported time range."},
      {"motion", kAbsent.data(), "Expected a motion object."},
      {"motion", R"({"positionX": {}})", "Expected a curve object."},
      {"opacity", kAbsent.data(), "A clip has invalid opacity data."},
      {"opacity", R"({"opacity": {"keys": [{"interpolation": "ease"}]}})", "A clip has invalid opacity data."},
      {"crop", R"({"left": {}, "top": {}, "right": {}})", "A clip has invalid crop data."},
      {"crop", "[]", "A clip has invalid crop data."},
      {"audio", R"({"gainDb": {}})", "A clip has invalid audio data."},
      {"audio", R"({"gainDb": {}, "pan": {}, "channelLevels": [2]})", "An audio channel level is outside 0 to 1."},
      {"audio", R"({"gainDb": {}, "pan": {}, "channelLevels": 1})",
       "Audio channel levels must be an array of no more than 64 values."},
      {"effects", "{}", "Clip effects must be an array."},
      {"effects", R"([{"id": 0, "type": "gaussianBlur"}])", "An effect has an invalid id or type."},
      {"effects", R"([{"id": 2, "type": "gaussianBlur", "params": [{"name": "Radius"}]}])", "Expected a curve object."},
      {"effects", R"([{"id": 2, "type": "gaussianBlur", "maskId": 9}])", "An effect's mask is missing."},
      {"masks", "{}", "Clip masks must be an array."},
      {"masks", masks33.c_str(), "A clip exceeds the 32-mask limit."},
      {"masks", "[{}]", "The mask version or contour list is invalid."},
      {"alphaMaskId", "4", "The clip's alpha mask is missing."},
      {"timelineDuration", "0", "A clip contains an invalid time range."},
      {"sourceIn", "-1", "A clip contains an invalid time range."},
      {"sourceOut", "-1", "A clip contains an invalid time range."},
      {"timelineStart", "-1", "A clip contains an invalid time range."},
      {"fadeIn", "-1", "A clip contains an invalid time range."},
      {"fadeOut", "-1", "A clip contains an invalid time range."},
  };
  for (const BadCase& c : cases) {
    Project project;
    Clip clip;
    clip.name = L"untouched";
    std::string error;
    EXPECT_FALSE(Read(Patched(MinimalClipJson(), c.path, c.text), &clip, project, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(clip.name, L"untouched") << c;
  }

  // A kind's own record passes its reader's message on.
  Project project;
  std::string error;
  EXPECT_FALSE(Read(Patched(MinimalClipJson(ClipKind::Transcript), "transcript", "7"), nullptr, project, &error));
  EXPECT_EQ(error, "Expected a transcript object.");
}

struct ToleratedCase {
  ClipKind kind;
  const char* path;
  const char* text;
  const char* key;      // key of the written-back clip object to look at
  const char* written;  // its value, or nullptr for absent
};

TEST(ClipJsonTest, ToleratedValuesAreClampedOrLeftOut) {
  const ToleratedCase cases[] = {
      {ClipKind::Blank, "blankColor", R"("red")", "blankColor", R"({"a":1,"b":0,"g":0,"r":0})"},
      {ClipKind::Vuzer, "fadeInOffset", "-10", "fadeInOffset", nullptr},
      {ClipKind::Vuzer, "fadeOutBeyond", "25", "fadeOutBeyond", "25"},
      {ClipKind::Vuzer, "nestedSourceDuration", "-7", "nestedSourceDuration", nullptr},
      {ClipKind::Vuzer, "animatedImage", R"({"cycleDuration": 10, "playCount": 5000})", "animatedImage",
       R"({"cycleDuration":10,"cycleStart":0,"pingPong":false,"playCount":1000})"},
      {ClipKind::Vuzer, "animatedImage", R"({"cycleDuration": 10, "playCount": -3, "cycleStart": -9})", "animatedImage",
       R"({"cycleDuration":10,"cycleStart":0,"pingPong":false,"playCount":0})"},
      {ClipKind::Vuzer, "animatedImage", R"({"cycleStart": 9223372036854775000, "cycleDuration": 0})", "animatedImage",
       nullptr},
      {ClipKind::Vuzer, "freezeSourceTick", "500", "freezeSourceTick", nullptr},
      {ClipKind::Vuzer, "labelColor", "4294967297", "labelColor", "1"},
      {ClipKind::Vuzer, "streamIndex", "4294967298", "streamIndex", "2"},
      {ClipKind::Vuzer, "title", "5", "title", nullptr},  // another kind's record is ignored
      {ClipKind::Vuzer, "blankColor", "5", "blankColor", nullptr},
      {ClipKind::Vuzer, "effects", "null", "effects", "[]"},
      {ClipKind::Vuzer, "effects", kAbsent.data(), "effects", "[]"},
      {ClipKind::Vuzer, "masks", "[]", "masks", nullptr},
      {ClipKind::Vuzer, "alphaMaskId", "0", "alphaMaskId", nullptr},
      {ClipKind::Vuzer, "opacity", R"({"opacity": {}, "blendMode": "color dodge"})", "opacity",
       R"({"blendMode":"Normal","opacity":{"constant":0,"keys":[]}})"},
      {ClipKind::Caption, "caption", "[]", "caption", R"({"style":0,"transcriptClip":0})"},
      {ClipKind::Transcript, "transcript", "null", "transcript", R"({"words":[]})"},
  };
  for (const ToleratedCase& c : cases) {
    Project project;
    Clip clip;
    std::string error;
    ASSERT_TRUE(Read(Patched(MinimalClipJson(c.kind), c.path, c.text), &clip, project, &error))
        << c.path << " " << c.text << ": " << error;
    const Json written = Written(WriteClip, clip);
    const Json& value = written[c.key];
    if (c.written == nullptr) {
      EXPECT_TRUE(value.IsNull()) << c.path << " " << c.text << " wrote " << value.Write();
    } else {
      EXPECT_EQ(value.Write(), c.written) << c.path << " " << c.text;
    }
  }
}

TEST(ClipJsonTest, FreezeTickIsReadWithoutTheFreezeFlag) {
  Project project;
  Clip clip;
  ASSERT_TRUE(Read(Patched(MinimalClipJson(), "freezeSourceTick", "500"), &clip, project, nullptr));
  EXPECT_FALSE(clip.freezeFrame);
  EXPECT_EQ(clip.freezeSourceTick, 500);
}

TEST(ClipJsonTest, AVideoClipCarriesNoKindRecord) {
  const Json o = Written(WriteClip, MinimalClip());
  for (const char* key : {"title", "transcript", "graphic", "backdrop", "particle", "caption", "blankColor", "masks",
                          "alphaMaskId", "animatedImage", "freezeFrame", "graphicHostId", "graphicCueId"}) {
    EXPECT_FALSE(o.Has(key)) << key;
  }
  EXPECT_EQ(o["effects"].Write(), "[]");
}

TEST(ClipJsonTest, IdsRaiseTheProjectCounter) {
  Project project;
  Clip clip;
  Json value = Patched(MinimalClipJson(), "id", "1000");
  value = Patched(value, "linkGroupId", "1500");
  value = Patched(value, "sourceId", "99999");  // a source is not an id of this document's objects
  ASSERT_TRUE(Read(value, &clip, project, nullptr));
  EXPECT_EQ(project.IdCounter(), 1500u);
  EXPECT_EQ(project.AllocateId(), 1501u);
}

Clip FullClip(ClipKind kind) {
  Clip clip;
  clip.id = 300 + static_cast<uint64_t>(kind);
  clip.kind = kind;
  clip.sourceId = 12;
  clip.streamIndex = 2;
  clip.MutableExtras().nestedSourceDuration = kind == ClipKind::Nested ? 5000 : 0;
  clip.sourceIn = 100;
  clip.sourceOut = 900;
  clip.timelineStart = 2000;
  clip.timelineDuration = 400;
  clip.speed = {{2, 1}, true, false};
  clip.animatedImage = {5, 50, 3, true};
  clip.freezeFrame = true;
  clip.freezeSourceTick = 450;
  clip.linkGroupId = 7000;
  clip.groupId = 7001;
  clip.MutableExtras().nestedAudioOnTrack = kind == ClipKind::Nested;
  clip.MutableExtras().graphicAudioOnTrack = true;
  clip.MutableExtras().graphicCueId = "cue-1";
  clip.MutableExtras().graphicHostId = 88;
  clip.enabled = false;
  clip.MutableExtras().showBeats = true;
  clip.name = L"Naïve “clip”";
  clip.labelColor = 9;
  clip.motion.scaleMode = ScaleMode::Stretch;
  clip.motion.positionX.SetKey(0, 1.0, zk::Interpolation::Bezier);
  clip.opacity.SetKey(10, 50.0, zk::Interpolation::Hold);
  clip.blendMode = BlendMode::SoftLight;
  clip.crop.left.constant = 0.1;
  clip.crop.bottom.SetKey(3, 0.2, zk::Interpolation::Linear);
  clip.audio.gainDb.constant = -6.0;
  clip.audio.pan.constant = 0.25;
  clip.audio.channelLevels = {0.0, 1.0, 0.5};
  clip.fadeIn = 40;
  clip.fadeOut = 60;
  clip.fadeInOffset = 4;
  clip.fadeOutBeyond = 6;
  clip.MutableExtras().transcript.locale = L"en";
  clip.MutableExtras().transcript.words = {{100, 200, L"hi", 0.5f, false}};
  clip.MutableExtras().caption = {301, 42};
  clip.MutableExtras().blankColor = {0.2f, 0.4f, 0.6f, 0.8f};
  return clip;
}

TEST(ClipJsonTest, EveryStoredKindUsingEveryFieldReadsBackToTheSameObject) {
  for (ClipKind kind : {ClipKind::Vuzer, ClipKind::Audio, ClipKind::Nested, ClipKind::Adjustment, ClipKind::Transcript,
                        ClipKind::Blank, ClipKind::Visualization, ClipKind::Caption}) {
    const Clip clip = FullClip(kind);
    const std::string written = WrittenText(WriteClip, clip);
    Project project;
    Clip read;
    std::string error;
    ASSERT_TRUE(Read(J(written), &read, project, &error)) << ClipKindKey(kind) << ": " << error;
    EXPECT_EQ(WrittenText(WriteClip, read), written) << ClipKindKey(kind);
    EXPECT_EQ(read.kind, kind);
    EXPECT_EQ(project.IdCounter(), 7001u);
  }
}

// Most clips carry nothing of the kind-specific record; the reader leaves them without
// one, so loaded clips share and allocate nothing for it.
TEST(ClipJsonTest, ReadClipMakesAnExtrasRecordOnlyForValuesAwayFromTheDefaults) {
  struct Case {
    const char* name;
    Clip clip;
    bool record;
  };
  Clip atDefaults = MinimalClip();
  atDefaults.MutableExtras();
  Clip beats = MinimalClip(ClipKind::Audio);
  beats.MutableExtras().showBeats = true;
  Clip red = MinimalClip(ClipKind::Blank);
  red.MutableExtras().blankColor = {1.0f, 0.0f, 0.0f, 1.0f};
  Clip words = MinimalClip(ClipKind::Transcript);
  words.MutableExtras().transcript.words = {{0, 10, L"hi", 1.0f, false}};
  Clip nested = MinimalClip(ClipKind::Nested);
  nested.MutableExtras().nestedSourceDuration = 10;
  const Case cases[] = {
      {"video", MinimalClip(), false},
      {"audio without beats", MinimalClip(ClipKind::Audio), false},
      {"blank in the default colour", MinimalClip(ClipKind::Blank), false},
      {"transcript without words", MinimalClip(ClipKind::Transcript), false},
      {"a record at the defaults", atDefaults, false},
      {"beats shown", beats, true},
      {"blank in red", red, true},
      {"transcript with words", words, true},
      {"nested with its source duration", nested, true},
  };
  for (const Case& c : cases) {
    Project project;
    Clip read;
    std::string error;
    ASSERT_TRUE(Read(Written(WriteClip, c.clip), &read, project, &error)) << c.name << ": " << error;
    EXPECT_EQ(read.ExtrasIdentity() != nullptr, c.record) << c.name;
    EXPECT_TRUE(read == c.clip) << c.name;
  }
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

Mask ClipMask(uint64_t id) {
  Mask mask;
  mask.id = id;
  mask.name = L"m";
  MaskContour contour;
  contour.id = id + 1;
  contour.shape = MaskShape::Path;
  for (uint64_t p = 0; p < 3; ++p) {
    MaskPoint point;
    point.id = id + 2 + p;
    contour.points.push_back(point);
  }
  mask.contours.push_back(contour);
  return mask;
}

TEST(ClipJsonTest, MasksAndEffectsBoundToThemRoundTripAndTheirIdsAreUniqueInTheClip) {
  Clip clip = MinimalClip();
  clip.masks = {ClipMask(100), ClipMask(200)};
  clip.alphaMaskId = 200;
  Effect effect = MakeEffect(EffectType::GaussianBlur, 300);
  effect.maskId = 100;
  effect.maskInverted = true;
  clip.effects.push_back(effect);
  const std::string text = WrittenText(WriteClip, clip);
  Project project;
  Clip read;
  std::string error;
  ASSERT_TRUE(Read(J(text), &read, project, &error)) << error;
  EXPECT_EQ(read.masks, clip.masks);
  EXPECT_EQ(read.alphaMaskId, 200u);
  EXPECT_EQ(read.effects[0].maskId, 100u);
  EXPECT_EQ(WrittenText(WriteClip, read), text);
  EXPECT_EQ(project.IdCounter(), 300u);

  struct Repeat {
    uint64_t secondMask;  // the second mask's id; its contour and points follow it
    const char* message;
  };
  for (const Repeat& c : {Repeat{100, "Mask ids must be unique within a clip."},
                          Repeat{99, "Mask contour ids must be unique within a clip."},
                          Repeat{98, "Mask point ids must be unique within a clip."}}) {
    Clip twice = MinimalClip();
    twice.masks = {ClipMask(100), ClipMask(c.secondMask)};
    Project other;
    EXPECT_FALSE(Read(Written(WriteClip, twice), &read, other, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

// The clip's masks charge the document's budget, so many masks of small packed text
// cannot add up to gigabytes across a file.
TEST(ClipJsonTest, MaskScoresAreChargedToTheDocumentsBudget) {
  Clip clip = MinimalClip();
  Mask mask = ClipMask(100);
  MaskContour& contour = mask.contours[0];
  contour.points.clear();
  contour.shape = MaskShape::Object;
  contour.scoreWidth = 1024;
  contour.scoreHeight = 1024;
  contour.scores.assign(1024 * 1024, 3);
  clip.masks = {mask};
  const Json value = Written(WriteClip, clip);
  Project project;
  ReadBudget budget;
  budget.limit = 1u << 20;
  std::string error;
  EXPECT_FALSE(ReadClip(value, nullptr, project, budget, &error));
  EXPECT_EQ(error, ReadBudget::Message());
  ReadBudget enough;
  EXPECT_TRUE(ReadClip(value, nullptr, project, enough, &error)) << error;
  EXPECT_GT(enough.used, 1u << 20);
}

}  // namespace
}  // namespace mt::project
