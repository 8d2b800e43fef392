// The effect object: every effect type through the writer and the reader, the noise
// profile limits, the parameter entries of every kind (former names included), the
// generated parameter arrays and the typed values automation reads and sets.

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/Unicode.h"
#include "project/effects/MakeEffect.h"
#include "project/file/EffectJson.h"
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

std::shared_ptr<const zk::audio::DenoiseProfile> Profile() {
  auto profile = std::make_shared<zk::audio::DenoiseProfile>();
  profile->sampleRate = 44100;
  for (int i = 0; i < 257; ++i) profile->noiseSpectrum.push_back(static_cast<float>(i) * 0.25f);
  return profile;
}

EffectParam Param(std::wstring name, EffectParamKind kind) {
  EffectParamDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.kind = kind;
  return EffectParam(std::move(descriptor));
}

Json DenoiseJson(const std::string& magnitude, int64_t sampleRate = 48000) {
  return J(R"({"id": 3, "type": "denoise", "params": [], "denoiseProfile": {"sampleRate": )" +
           std::to_string(sampleRate) + R"(, "magnitude": )" + magnitude + "}}");
}

std::string Bins(int count, const std::string& last = "0.5") {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += i + 1 == count ? last : "1,";
  return text + "]";
}

// Every type the catalogue makes, with its full parameter list at the defaults and a few
// values changed, reads back equal and writes the same text again.
TEST(EffectJsonTest, EveryEffectTypeRoundTripsWithItsParameters) {
  for (int32_t value = 0; value < kEffectTypeCount; ++value) {
    const auto type = static_cast<EffectType>(value);
    Effect effect = MakeEffect(type, 40 + static_cast<uint64_t>(value));
    effect.enabled = value % 2 == 0;
    if (value % 3 == 0) {
      effect.maskId = 9;
      effect.maskInverted = true;
    }
    for (EffectParam& param : effect.params) {
      param.value.keys.push_back(zk::Keyframe{.time = 100, .value = 0.25});
      if (param.Kind() == EffectParamKind::Gradient) param.gradient.Write().angle.constant = 33.0;
    }
    if (type == EffectType::Denoise) effect.denoiseProfile = Profile();
    const std::string text = WrittenText(WriteEffect, effect);
    Effect read;
    std::string error;
    ASSERT_TRUE(ReadEffect(J(text), &read, &error)) << EffectTypeKey(type) << ": " << error;
    EXPECT_EQ(read.type, type);
    EXPECT_EQ(read.params, effect.params) << EffectTypeKey(type);
    EXPECT_EQ(read.maskId, effect.maskId);
    EXPECT_EQ(read.maskInverted, effect.maskInverted);
    EXPECT_EQ(read.enabled, effect.enabled);
    if (effect.denoiseProfile) {
      ASSERT_NE(read.denoiseProfile, nullptr);
      EXPECT_EQ(*read.denoiseProfile, *effect.denoiseProfile);
    }
    EXPECT_EQ(WrittenText(WriteEffect, read), text) << EffectTypeKey(type);
  }
}

TEST(EffectJsonTest, KeysOfEveryTypeRoundTripAndLegacyNamesReadAsTodaysTypes) {
  for (int32_t value = 0; value < kEffectTypeCount; ++value) {
    EffectType type{};
    ASSERT_TRUE(EffectTypeFromKey(EffectTypeKey(static_cast<EffectType>(value)), type)) << value;
    EXPECT_EQ(static_cast<int32_t>(type), value);
  }
  EXPECT_EQ(EffectTypeKey(static_cast<EffectType>(177)), "transform");
  struct Legacy {
    const char* key;
    EffectType type;
  };
  for (const Legacy& c : {Legacy{"filmEmulation", EffectType::AnalogFinish},
                          {"toonImpact", EffectType::CelShade},
                          {"beatBeast", EffectType::ThermalScan},
                          {"reverseDebris", EffectType::XRayPulse}}) {
    Effect effect;
    ASSERT_TRUE(ReadEffect(J(std::string(R"({"id": 1, "type": ")") + c.key + "\"}"), &effect, nullptr)) << c.key;
    EXPECT_EQ(effect.type, c.type) << c.key;
    EXPECT_EQ(Written(WriteEffect, effect)["type"].AsStringRef(), EffectTypeKey(c.type));
  }
  EffectType type = EffectType::Gain;
  EXPECT_FALSE(EffectTypeFromKey("CelShade", type));
  EXPECT_FALSE(EffectTypeFromKey("celShade ", type));
  EXPECT_EQ(type, EffectType::Gain);

  EXPECT_TRUE(ReadBackdropType("backdrop_drift", &type));
  EXPECT_EQ(type, EffectType::BackdropDrift);
  EXPECT_FALSE(ReadBackdropType("celShade", &type));
  EXPECT_FALSE(ReadBackdropType("toonImpact", &type));
  EXPECT_FALSE(ReadBackdropType("backdrop_nothing", &type));
  EXPECT_EQ(type, EffectType::BackdropDrift);
}

TEST(EffectJsonTest, EveryRefusalHasItsMessageAndLeavesTheEffect) {
  const Json base = J(R"({"id": 2, "type": "gaussianBlur", "params": [{"name": "Radius", "value": {}}]})");
  const BadCase cases[] = {
      {"", "[]", "Expected an effect object."},
      {"id", "-1", "A effect has a negative id, which is not an id."},
      {"id", "0", "An effect has an invalid id or type."},
      {"id", kAbsent.data(), "An effect has an invalid id or type."},
      {"type", R"("sparkle")", "An effect has an invalid id or type."},
      {"type", R"("GaussianBlur")", "An effect has an invalid id or type."},
      {"params", "{}", "Effect parameters must be an array."},
      {"params", R"([{"name": "Radius"}])", "Expected a curve object."},
      {"params", R"([{"name": "Blurriness", "value": 3}])", "Expected a curve object."},
  };
  for (const BadCase& c : cases) {
    Effect effect = MakeEffect(EffectType::Gain, 77);
    std::string error;
    EXPECT_FALSE(ReadEffect(Patched(base, c.path, c.text), &effect, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(effect, MakeEffect(EffectType::Gain, 77)) << c;
  }
}

TEST(EffectJsonTest, DenoiseProfileLimits) {
  struct Case {
    Json value;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {DenoiseJson(Bins(257), 8000), nullptr},
      {DenoiseJson(Bins(257), 384000), nullptr},
      {DenoiseJson(Bins(257, "1000000")), nullptr},
      {DenoiseJson(Bins(257), 7999), "The Denoise noise profile is invalid."},
      {DenoiseJson(Bins(257), 384001), "The Denoise noise profile is invalid."},
      {DenoiseJson(Bins(256)), "The Denoise noise profile is invalid."},
      {DenoiseJson("{}"), "The Denoise noise profile is invalid."},
      {DenoiseJson(Bins(257, "1000000.5")), "The Denoise noise profile contains an invalid value."},
      {DenoiseJson(Bins(257, "-0.001")), "The Denoise noise profile contains an invalid value."},
      {DenoiseJson(Bins(257, "null")), "The Denoise noise profile contains an invalid value."},
  };
  for (const Case& c : cases) {
    Effect effect;
    std::string error;
    EXPECT_EQ(ReadEffect(c.value, &effect, &error), c.message == nullptr) << c.value.Write();
    if (c.message) {
      EXPECT_EQ(error, c.message) << c.value.Write();
    } else {
      EXPECT_EQ(effect.denoiseProfile->noiseSpectrum.size(), 257u);
    }
  }
  // Only a Denoise effect reads a profile; one without it writes none.
  Effect gain;
  ASSERT_TRUE(ReadEffect(Patched(DenoiseJson(Bins(3)), "type", R"("gain")"), &gain, nullptr));
  EXPECT_EQ(gain.denoiseProfile, nullptr);
  Effect plain;
  ASSERT_TRUE(ReadEffect(J(R"({"id": 3, "type": "denoise"})"), &plain, nullptr));
  EXPECT_EQ(plain.denoiseProfile, nullptr);
  EXPECT_FALSE(Written(WriteEffect, plain).Has("denoiseProfile"));
}

TEST(EffectJsonTest, MaskBindingIsWrittenOnlyWithAMask) {
  Effect effect = MakeEffect(EffectType::GaussianBlur, 5);
  effect.maskInverted = true;
  const Json written = Written(WriteEffect, effect);
  EXPECT_FALSE(written.Has("maskId"));
  EXPECT_FALSE(written.Has("maskInverted"));
  Effect read;
  ASSERT_TRUE(ReadEffect(J(R"({"id": 5, "type": "gaussianBlur", "maskInverted": true})"), &read, nullptr));
  EXPECT_EQ(read.maskId, 0u);
  EXPECT_TRUE(read.maskInverted);
}

TEST(EffectJsonTest, ParametersAreFoundByNameAndFormerNames) {
  Effect blur;
  ASSERT_TRUE(ReadEffect(J(R"({"id": 1, "type": "gaussianBlur", "params": [
      {"name": "Blurriness", "value": {"constant": 12}},
      {"name": "Nothing Like It", "value": 5}, 7]})"),
                         &blur, nullptr));
  EXPECT_EQ(blur.Find(L"Radius")->value.constant, 12.0);

  Effect finish;
  ASSERT_TRUE(ReadEffect(J(R"({"id": 1, "type": "analogFinish", "params": [
      {"name": "Film Type", "value": {"constant": 2}}, {"name": "Look", "value": {"constant": 4}}]})"),
                         &finish, nullptr));
  EXPECT_EQ(finish.Find(L"Process")->value.constant, 2.0);
  EXPECT_EQ(finish.Find(L"Tone")->value.constant, 4.0);

  // In a generated array only the exact name matches.
  std::vector<EffectParam> params{Param(L"Radius", EffectParamKind::Number),
                                  Param(L"Blurriness", EffectParamKind::Number)};
  ASSERT_TRUE(ReadGeneratedParams(J(R"([{"name": "Blurriness", "value": {"constant": 3}}])"), params, nullptr));
  EXPECT_EQ(params[0].value.constant, 0.0);
  EXPECT_EQ(params[1].value.constant, 3.0);
  std::string error;
  EXPECT_FALSE(ReadGeneratedParams(J("{}"), params, &error));
  EXPECT_EQ(error, "Generated visual parameters must be an array.");
  EXPECT_FALSE(ReadGeneratedParams(Json(), params, &error));
  EXPECT_EQ(error, "Generated visual parameters must be an array.");

  Effect none;
  ASSERT_TRUE(ReadEffect(J(R"({"id": 1, "type": "gaussianBlur", "params": null})"), &none, nullptr));
  EXPECT_EQ(none, MakeEffect(EffectType::GaussianBlur, 1));
}

TEST(EffectJsonTest, TextParameterLimitCountsUtf8Bytes) {
  const std::string accent = "\xC3\xA9";  // two bytes, one character
  struct Case {
    std::string text;  // JSON of "text"
    bool accepted;
  };
  const Case cases[] = {
      {"\"" + std::string(4096, 'a') + "\"", true},
      {"\"" + std::string(4094, 'a') + accent + "\"", true},
      {"\"" + std::string(4095, 'a') + accent + "\"", false},
      {"\"" + std::string(4097, 'a') + "\"", false},
      {"12", false},
      {"null", false},
  };
  for (const Case& c : cases) {
    EffectParam param = Param(L"Caption", EffectParamKind::Text);
    param.text = L"before";
    std::string error;
    EXPECT_EQ(ReadTypedEffectParameter(J(R"({"text": )" + c.text + "}"), param, &error), c.accepted) << c.text.size();
    if (!c.accepted) {
      EXPECT_EQ(error, "Effect text must be a string of at most 4096 bytes.");
      EXPECT_EQ(param.text, L"before");
    }
  }
  EffectParam kept = Param(L"Caption", EffectParamKind::Text);
  kept.text = L"default";
  ASSERT_TRUE(ReadTypedEffectParameter(J("{}"), kept, nullptr));
  EXPECT_EQ(kept.text, L"default");
}

TEST(EffectJsonTest, TypedValuesOfEveryKind) {
  EffectParam reference = Param(L"Target", EffectParamKind::Reference);
  reference.reference = 12;
  reference.referenceScope = 13;
  reference.text = L"Clip \u00e9";
  EffectParam text = Param(L"Words", EffectParamKind::Text);
  text.text = L"Hello";
  EffectParam animation = Param(L"Entrance", EffectParamKind::Animation);
  auto held = std::make_shared<TitleAnimation>();
  held->enabled = true;
  held->preset = TitleAnimationPreset::Pop;
  held->begin = 10;
  held->end = 500;
  held->entranceDuration = 490;
  animation.animation = EffectAnimationValue(std::shared_ptr<const TitleAnimation>(held));
  EXPECT_EQ(SerializeEffectDiscreteValue(reference).Write(),
            R"({"reference":12,"referenceName":"Clip é","referenceScope":13})");
  EXPECT_EQ(SerializeEffectDiscreteValue(text).Write(), R"({"text":"Hello"})");
  EXPECT_TRUE(SerializeEffectDiscreteValue(animation).Has("animation"));
  for (EffectParamKind kind :
       {EffectParamKind::Number, EffectParamKind::Choice, EffectParamKind::Gradient, EffectParamKind::Animation}) {
    EXPECT_EQ(SerializeEffectDiscreteValue(Param(L"P", kind)).Write(), "{}");
  }

  for (const EffectParam& param : {reference, text, animation}) {
    EffectParam read = Param(param.Name(), param.Kind());
    ASSERT_TRUE(DeserializeEffectDiscreteValue(SerializeEffectDiscreteValue(param), &read, nullptr));
    EXPECT_EQ(read, param);
    // The whole parameter object reads back too.
    EffectParam fromObject = Param(param.Name(), param.Kind());
    std::vector<EffectParam> list{fromObject};
    const Json array = J("[" + WrittenText(WriteEffectParam, param) + "]");
    ASSERT_TRUE(ReadGeneratedParams(array, list, nullptr));
    EXPECT_EQ(list[0], param);
  }

  // Without "reference" nothing is read; without "referenceName" the name is cleared.
  EffectParam named = reference;
  ASSERT_TRUE(DeserializeEffectDiscreteValue(J(R"({"referenceName": "other"})"), &named, nullptr));
  EXPECT_EQ(named.text, L"Clip \u00e9");
  ASSERT_TRUE(DeserializeEffectDiscreteValue(J(R"({"reference": 4})"), &named, nullptr));
  EXPECT_EQ(named.reference, 4u);
  EXPECT_EQ(named.referenceScope, 13u);
  EXPECT_EQ(named.text, L"");

  std::string error = "untouched";
  EXPECT_FALSE(DeserializeEffectDiscreteValue(J("[]"), &named, &error));
  EXPECT_FALSE(DeserializeEffectDiscreteValue(J("{}"), nullptr, &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(DeserializeEffectDiscreteValue(J(R"({"reference": -2})"), &named, &error));
  EXPECT_EQ(error, "A effect reference has a negative id, which is not an id.");
  EXPECT_FALSE(DeserializeEffectDiscreteValue(J(R"({"animation": 5})"), &animation, &error));
  EXPECT_EQ(error, "Expected a title animation object.");
  EXPECT_EQ(animation.animation.get()->preset, TitleAnimationPreset::Pop);
}

}  // namespace
}  // namespace mt::project
