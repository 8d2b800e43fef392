// The effect object of a clip's "effects" array, the parameter objects of effects and of
// generated sources (backdrops, particle systems), and the typed values some parameters
// hold besides their curve.

#include <cmath>
#include <memory>

#include "framework/core/Unicode.h"
#include "project/effects/GradientJson.h"
#include "project/effects/MakeEffect.h"
#include "project/file/EffectJson.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

constexpr size_t kDenoiseProfileBins = 257;
constexpr size_t kMaxEffectTextBytes = 4096;

// Former parameter names of the Analog Finish effect, read as today's.
std::wstring_view CurrentAnalogFinishName(std::wstring_view name) {
  if (name == L"Film Type") return L"Process";
  if (name == L"Stock") return L"Response";
  if (name == L"Look") return L"Tone";
  if (name == L"Camera Profile") return L"Input Encoding";
  if (name == L"Print Brightness") return L"Output Brightness";
  return name;
}

bool ReadDenoiseProfile(const Json& value, std::shared_ptr<const zk::audio::DenoiseProfile>* out, std::string* error) {
  const int64_t sampleRate = value["sampleRate"].AsInt(0);
  const Json& magnitude = value["magnitude"];
  if (sampleRate < 8000 || sampleRate > 384000 || !magnitude.IsArray() || magnitude.Size() != kDenoiseProfileBins) {
    return Fail(error, "The Denoise noise profile is invalid.");
  }
  auto profile = std::make_shared<zk::audio::DenoiseProfile>();
  profile->sampleRate = static_cast<uint32_t>(sampleRate);
  profile->noiseSpectrum.reserve(kDenoiseProfileBins);
  for (const Json& entry : magnitude.AsArray()) {
    const double bin = entry.AsDouble(-1.0);
    if (!std::isfinite(bin) || bin < 0.0 || bin > 1000000.0) {
      return Fail(error, "The Denoise noise profile contains an invalid value.");
    }
    profile->noiseSpectrum.push_back(static_cast<float>(bin));
  }
  *out = std::move(profile);
  return true;
}

// "value", the typed keys and, for a gradient parameter, "gradient" of one parameter
// object, onto the parameter.
bool ReadParamValues(const Json& element, EffectParam& param, std::string* error) {
  if (!ReadCurve(element["value"], &param.value, error)) return false;
  if (!ReadTypedEffectParameter(element, param, error)) return false;
  if (param.Kind() == EffectParamKind::Gradient && element.Has("gradient")) {
    Gradient gradient;
    if (!GradientFromJson(element["gradient"], &gradient, error)) return false;
    param.gradient = std::move(gradient);
  }
  return true;
}

}  // namespace

void WriteJsonValue(JsonStreamWriter& out, const Json& value) {
  switch (value.GetKind()) {
    case Json::Kind::Null:
      out.Null();
      break;
    case Json::Kind::Bool:
      out.Value(value.AsBool());
      break;
    case Json::Kind::Int:
      out.Value(value.AsInt());
      break;
    case Json::Kind::Uint:
      out.Value(value.AsUint());
      break;
    case Json::Kind::Double:
      out.Value(value.AsDouble());
      break;
    case Json::Kind::String:
      out.Value(value.AsStringView());
      break;
    case Json::Kind::Array:
      out.BeginArray();
      for (const Json& element : value.AsArray()) WriteJsonValue(out, element);
      out.EndArray();
      break;
    case Json::Kind::Object:
      out.BeginObject();
      for (const auto& [key, member] : value.AsObject()) {
        out.Key(key);
        WriteJsonValue(out, member);
      }
      out.EndObject();
      break;
  }
}

bool ReadBackdropType(std::string_view key, EffectType* out) {
  EffectType type{};
  // Legacy names never name a backdrop, and every backdrop key begins so.
  if (!key.starts_with("backdrop_") || !EffectTypeFromKey(key, type) || !IsBackdropEffect(type)) return false;
  if (EffectTypeKey(type) != key) return false;
  if (out) *out = type;
  return out != nullptr;
}

void WriteTypedEffectParameter(JsonStreamWriter& out, const EffectParam& param) {
  switch (param.Kind()) {
    case EffectParamKind::Reference:
      out.Member("reference", param.reference);
      out.Member("referenceName", zk::ToUtf8(param.text));
      out.Member("referenceScope", param.referenceScope);
      break;
    case EffectParamKind::Text:
      out.Member("text", zk::ToUtf8(param.text));
      break;
    case EffectParamKind::Animation:
      if (const TitleAnimation* animation = param.animation.get()) {
        out.Key("animation");
        WriteTitleAnimation(out, *animation);
      }
      break;
    default:
      break;
  }
}

bool ReadTypedEffectParameter(const Json& value, EffectParam& param, std::string* error) {
  switch (param.Kind()) {
    case EffectParamKind::Text:
      if (value.Has("text")) {
        const Json& text = value["text"];
        if (!text.IsString() || text.AsStringView().size() > kMaxEffectTextBytes) {
          return Fail(error, "Effect text must be a string of at most 4096 bytes.");
        }
        param.text = text.AsWide();
      }
      return true;
    case EffectParamKind::Reference: {
      if (!value.Has("reference")) return true;
      uint64_t reference = 0;
      uint64_t scope = param.referenceScope;
      if (!ReadDocumentId(value["reference"], "effect reference", &reference, error)) return false;
      if (value.Has("referenceScope") &&
          !ReadDocumentId(value["referenceScope"], "effect reference scope", &scope, error)) {
        return false;
      }
      param.reference = reference;
      param.referenceScope = scope;
      param.text = value["referenceName"].AsWide();
      return true;
    }
    case EffectParamKind::Animation: {
      if (!value.Has("animation")) return true;
      auto animation = std::make_shared<TitleAnimation>();
      if (!ReadTitleAnimation(value["animation"], animation.get(), error)) return false;
      param.animation = EffectAnimationValue(std::shared_ptr<const TitleAnimation>(std::move(animation)));
      return true;
    }
    default:
      return true;
  }
}

void WriteEffectParam(JsonStreamWriter& out, const EffectParam& param) {
  out.BeginObject();
  // Key order: "animation", "gradient", "name", "reference...", "text", "value".
  if (param.Kind() == EffectParamKind::Animation) WriteTypedEffectParameter(out, param);
  if (param.Kind() == EffectParamKind::Gradient) {
    out.Key("gradient");
    WriteJsonValue(out, GradientToJson(param.gradient.get()));
  }
  out.Member("name", zk::ToUtf8(param.Name()));
  if (param.Kind() == EffectParamKind::Reference || param.Kind() == EffectParamKind::Text) {
    WriteTypedEffectParameter(out, param);
  }
  out.Key("value");
  WriteCurve(out, param.value);
  out.EndObject();
}

void WriteEffect(JsonStreamWriter& out, const Effect& effect) {
  out.BeginObject();
  if (effect.denoiseProfile) {
    const zk::audio::DenoiseProfile& profile = *effect.denoiseProfile;
    out.BeginObject("denoiseProfile");
    // Always the full set of bins, so that what is written reads back.
    out.BeginArray("magnitude");
    for (size_t i = 0; i < kDenoiseProfileBins; ++i) {
      out.Value(i < profile.noiseSpectrum.size() ? static_cast<double>(profile.noiseSpectrum[i]) : 0.0);
    }
    out.EndArray();
    out.Member("sampleRate", static_cast<int64_t>(profile.sampleRate));
    out.EndObject();
  }
  out.Member("enabled", effect.enabled);
  out.Member("id", effect.id);
  if (effect.maskId != 0) {
    out.Member("maskId", effect.maskId);
    out.Member("maskInverted", effect.maskInverted);
  }
  out.BeginArray("params");
  for (const EffectParam& param : effect.params) WriteEffectParam(out, param);
  out.EndArray();
  out.Member("type", EffectTypeKey(effect.type));
  out.EndObject();
}

bool ReadEffect(const Json& value, Effect* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected an effect object.");
  uint64_t id = 0;
  if (!ReadDocumentId(value["id"], "effect", &id, error)) return false;
  EffectType type{};
  if (id == 0 || !EffectTypeFromKey(value["type"].AsStringView(), type)) {
    return Fail(error, "An effect has an invalid id or type.");
  }
  Effect effect = MakeEffect(type, id);
  effect.enabled = value["enabled"].AsBool(true);
  effect.maskId = static_cast<uint64_t>(value["maskId"].AsInt(0));
  effect.maskInverted = value["maskInverted"].AsBool(false);
  if (type == EffectType::Denoise && value.Has("denoiseProfile") &&
      !ReadDenoiseProfile(value["denoiseProfile"], &effect.denoiseProfile, error)) {
    return false;
  }
  const Json& params = value["params"];
  if (!params.IsNull() && !params.IsArray()) return Fail(error, "Effect parameters must be an array.");
  for (const Json& element : params.AsArray()) {
    std::wstring name = element["name"].AsWide();
    if (type == EffectType::AnalogFinish) name = std::wstring(CurrentAnalogFinishName(name));
    EffectParam* param = effect.Find(name);
    if (param == nullptr) continue;
    if (!ReadParamValues(element, *param, error)) return false;
  }
  if (out) *out = std::move(effect);
  return true;
}

void WriteGeneratedParams(JsonStreamWriter& out, const std::vector<EffectParam>& params) {
  out.BeginArray();
  for (const EffectParam& param : params) WriteEffectParam(out, param);
  out.EndArray();
}

bool ReadGeneratedParams(const Json& value, std::vector<EffectParam>& params, std::string* error) {
  if (!value.IsArray()) return Fail(error, "Generated visual parameters must be an array.");
  for (const Json& element : value.AsArray()) {
    const std::wstring name = element["name"].AsWide();
    for (EffectParam& param : params) {
      if (param.Name() != name) continue;
      if (!ReadParamValues(element, param, error)) return false;
      break;
    }
  }
  return true;
}

Json SerializeEffectDiscreteValue(const EffectParam& param) {
  std::string text;
  JsonStreamWriter out(&text);
  out.BeginObject();
  WriteTypedEffectParameter(out, param);
  out.EndObject();
  Json value;
  // The text was just written by the writer, so it parses.
  if (!Json::Parse(text, &value, nullptr)) return Json::MakeObject();
  return value;
}

bool DeserializeEffectDiscreteValue(const Json& value, EffectParam* param, std::string* error) {
  if (param == nullptr || !value.IsObject()) return false;
  return ReadTypedEffectParameter(value, *param, error);
}

}  // namespace mt::project
