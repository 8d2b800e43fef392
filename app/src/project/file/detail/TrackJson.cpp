// Track lists of a sequence object: track objects with their flags, clip arrays and the
// transitions at their cuts.

#include <algorithm>
#include <cmath>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/effects/SmartTransition.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

// Title tracks are read from older files only; the model has no title track kind.
constexpr zk::EnumKey<StoredTrackKind> kStoredKindKeys[] = {
    {StoredTrackKind::Video, "video"},
    {StoredTrackKind::Audio, "audio"},
    {StoredTrackKind::Title, "title"},
    {StoredTrackKind::Transcript, "transcript"},
};

TrackKind ModelKind(StoredTrackKind kind) {
  switch (kind) {
    case StoredTrackKind::Audio:
      return TrackKind::Audio;
    case StoredTrackKind::Transcript:
      return TrackKind::Transcript;
    default:
      return TrackKind::Vuzer;
  }
}

Json TrackJson(const Track& track) {
  const Track::Data& d = track.Read();
  Json o = Json::MakeObject();
  o.Set("id", d.id);
  o.Set("kind", TrackKindKey(d.kind));
  o.Set("name", zk::ToUtf8(d.name));
  o.Set("enabled", d.enabled);
  o.Set("locked", d.locked);
  o.Set("syncLocked", d.syncLocked);
  o.Set("muted", d.muted);
  o.Set("soloed", d.soloed);
  o.Set("targeted", d.targeted);
  if (d.showSceneColors && d.kind == TrackKind::Vuzer) o.Set("showSceneColors", true);
  o.Set("height", static_cast<double>(d.height));
  Json clips = Json::MakeArray();
  for (const Track::ClipPtr& clip : *d.clips) clips.Push(ClipJson(*clip));
  o.Set("clips", std::move(clips));
  Json transitions = Json::MakeArray();
  for (const Transition& transition : *d.transitions) transitions.Push(TransitionJson(transition));
  o.Set("transitions", std::move(transitions));
  return o;
}

bool ReadTrack(const Json& value, StoredTrackKind listKind, Track* out, Project& project, ReadBudget& budget,
               std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a track object.");
    return false;
  }
  uint64_t id = 0;
  if (!ReadDocumentId(value["id"], "track", &id, error)) return false;
  StoredTrackKind stored = StoredTrackKind::Video;
  if (id == 0 || !zk::FromKey(kStoredKindKeys, value["kind"].AsStringRef(), &stored) || stored != listKind) {
    Fail(error, "A track has an invalid id or kind.");
    return false;
  }
  Track track(id, ModelKind(stored), value["name"].AsWide());
  {
    Track::Data& d = track.Write();
    d.enabled = value["enabled"].AsBool(true);
    d.locked = value["locked"].AsBool(false);
    d.syncLocked = value["syncLocked"].AsBool(true);
    d.muted = value["muted"].AsBool(false);
    d.soloed = value["soloed"].AsBool(false);
    d.targeted = value["targeted"].AsBool(false);
    d.showSceneColors = value["showSceneColors"].AsBool(false);
    d.height = static_cast<float>(value["height"].AsDouble(0.0));
  }

  const Json& clips = value["clips"];
  if (!clips.IsArray()) {
    Fail(error, "Track clips must be an array.");
    return false;
  }
  for (const Json& element : clips.AsArray()) {
    Clip clip;
    if (!ReadClip(element, &clip, project, budget, error)) return false;
    track.AppendClipForProjectIO(std::move(clip));
  }
  track.SortClips();

  const Json& transitions = value["transitions"];
  if (!transitions.IsNull()) {
    if (!transitions.IsArray()) {
      Fail(error, "Track transitions must be an array.");
      return false;
    }
    for (const Json& element : transitions.AsArray()) {
      Transition transition;
      if (!ReadTransition(element, &transition, project, error)) return false;
      track.EnsureUniqueTransitions();
      track.Write().transitions->push_back(std::move(transition));
    }
  }

  NoteDocumentId(project, id);
  *out = std::move(track);
  return true;
}

}  // namespace

Json TrackListJson(const std::vector<Track>& tracks) {
  Json list = Json::MakeArray();
  for (const Track& track : tracks) list.Push(TrackJson(track));
  return list;
}

bool ReadTrackList(const Json& sequenceValue, std::string_view key, StoredTrackKind kind, std::vector<Track>* out,
                   Project& project, ReadBudget& budget, std::string* error) {
  const Json& list = sequenceValue[key];
  if (!list.IsArray()) {
    Fail(error, "Sequence tracks must be arrays.");
    return false;
  }
  for (const Json& element : list.AsArray()) {
    Track track;
    if (!ReadTrack(element, kind, &track, project, budget, error)) return false;
    if (out) out->push_back(std::move(track));
  }
  return true;
}

Json TransitionJson(const Transition& t) {
  Json o = Json::MakeObject();
  o.Set("id", t.id);
  o.Set("type", std::string(TransitionTypeKey(t.type)));
  o.Set("cutPoint", t.cutPoint);
  o.Set("duration", t.duration);
  o.Set("alignment", std::string(TransitionAlignmentKey(t.alignment)));
  o.Set("outgoingClipId", t.outgoingClipId);
  o.Set("incomingClipId", t.incomingClipId);
  o.Set("soundId", t.soundId);
  o.Set("soundMediaId", t.soundMediaId);
  if (t.freeze || t.freezePhase != 0.5) {
    o.Set("freeze", t.freeze);
    o.Set("freezePhase", t.freezePhase);
  }
  if (!t.package.empty()) {
    o.Set("package", t.package);
    o.Set("packageVersion", static_cast<int64_t>(static_cast<int32_t>(t.packageVersion)));
    o.Set("packageSeed", t.packageSeed);
  }
  if (!t.params.empty()) {
    Json params = Json::MakeArray();
    for (const EffectParam& param : t.params) {
      Json p = Json::MakeObject();
      p.Set("name", zk::ToUtf8(param.Name()));
      p.Set("value", CurveJson(param.value));
      params.Push(std::move(p));
    }
    o.Set("params", std::move(params));
  }
  return o;
}

bool ReadTransition(const Json& value, Transition* out, Project& project, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a transition object.");
    return false;
  }
  Transition t;
  t.freezePhase = 0.5;
  if (!ReadDocumentId(value["id"], "transition", &t.id, error)) return false;
  constexpr const char* kBadIdentity = "A transition has an invalid id, type, or alignment.";
  if (t.id == 0 || !TransitionTypeFromKey(value["type"].AsStringRef(), t.type) ||
      !TransitionAlignmentFromKey(value["alignment"].AsString("centered"), t.alignment)) {
    Fail(error, kBadIdentity);
    return false;
  }
  if ((value.Has("freeze") && !value["freeze"].IsBool()) ||
      (value.Has("freezePhase") && !value["freezePhase"].IsNumber())) {
    Fail(error, "Transition freeze settings have invalid types.");
    return false;
  }
  t.freeze = value["freeze"].AsBool(false);
  t.freezePhase = value["freezePhase"].AsDouble(0.5);
  if (!std::isfinite(t.freezePhase) || t.freezePhase < 0.0 || t.freezePhase > 1.0 ||
      (t.freeze && IsAudioTransition(t.type))) {
    Fail(error, "A frozen transition needs a video transition and a phase from 0 to 1.");
    return false;
  }
  t.cutPoint = value["cutPoint"].AsInt(0);
  t.duration = value["duration"].AsInt(0);
  t.outgoingClipId = static_cast<uint64_t>(value["outgoingClipId"].AsInt(0));
  t.incomingClipId = static_cast<uint64_t>(value["incomingClipId"].AsInt(0));
  if (t.cutPoint < 0 || t.duration < 1) {
    Fail(error, "A transition contains an invalid time range.");
    return false;
  }
  t.package = value["package"].AsString();
  t.packageVersion = static_cast<uint32_t>(t.package.empty() ? 0 : value["packageVersion"].AsInt(1));
  t.packageSeed = value["packageSeed"].AsUint(0);
  t.soundId = value["soundId"].AsString();
  t.soundMediaId = value["soundMediaId"].AsUint(0);
  const bool smart = t.type == TransitionType::smartTransition;
  if (smart && t.packageSeed == 0) t.packageSeed = MakeSmartTransitionSeed(t.package, t.id, t.cutPoint);

  t.params = TransitionParams(t.type, t.package);
  const Json& params = value["params"];
  if (smart && FindSmartTransition(t.package) == nullptr) {
    // The package is not in this build's catalog: keep every named value as it was
    // stored so that a build that has the package sees them again.
    for (const Json& element : params.AsArray()) {
      std::wstring name = element["name"].AsWide();
      if (name.empty()) continue;
      zk::Curve value;
      if (!ReadCurve(element["value"], &value, error)) return false;
      const double atZero = value.Evaluate(0);
      EffectParamDescriptor descriptor;
      descriptor.name = std::move(name);
      descriptor.defaultValue = atZero;
      descriptor.minimum = std::min(0.0, atZero);
      descriptor.maximum = std::max(1.0, atZero);
      EffectParam param(std::move(descriptor));
      param.value = std::move(value);
      t.params.push_back(std::move(param));
    }
  } else if (!params.IsNull()) {
    if (!params.IsArray()) {
      Fail(error, "Transition parameters must be an array.");
      return false;
    }
    for (const Json& element : params.AsArray()) {
      EffectParam* param = t.Find(element["name"].AsWide());
      if (param != nullptr && !ReadCurve(element["value"], &param->value, error)) return false;
    }
  }

  NoteDocumentId(project, t.id);
  if (out) *out = std::move(t);
  return true;
}

}  // namespace mt::project
