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

void WriteTrack(JsonStreamWriter& out, const Track& track) {
  const Track::Data& d = track.Read();
  out.BeginObject();
  out.BeginArray("clips");
  for (const Track::ClipPtr& clip : *d.clips) WriteClip(out, *clip);
  out.EndArray();
  out.Member("enabled", d.enabled);
  out.Member("height", static_cast<double>(d.height));
  out.Member("id", d.id);
  out.Member("kind", TrackKindKey(d.kind));
  out.Member("locked", d.locked);
  out.Member("muted", d.muted);
  out.Member("name", zk::ToUtf8(d.name));
  if (d.showSceneColors && d.kind == TrackKind::Vuzer) out.Member("showSceneColors", true);
  out.Member("soloed", d.soloed);
  out.Member("syncLocked", d.syncLocked);
  out.Member("targeted", d.targeted);
  out.BeginArray("transitions");
  for (const Transition& transition : *d.transitions) WriteTransition(out, transition);
  out.EndArray();
  out.EndObject();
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

void WriteTrackList(JsonStreamWriter& out, const std::vector<Track>& tracks) {
  out.BeginArray();
  for (const Track& track : tracks) WriteTrack(out, track);
  out.EndArray();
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

void WriteTransition(JsonStreamWriter& out, const Transition& t) {
  const bool freezeStored = t.freeze || t.freezePhase != 0.5;
  out.BeginObject();
  out.Member("alignment", TransitionAlignmentKey(t.alignment));
  out.Member("cutPoint", t.cutPoint);
  out.Member("duration", t.duration);
  if (freezeStored) {
    out.Member("freeze", t.freeze);
    out.Member("freezePhase", t.freezePhase);
  }
  out.Member("id", t.id);
  out.Member("incomingClipId", t.incomingClipId);
  out.Member("outgoingClipId", t.outgoingClipId);
  if (!t.package.empty()) {
    out.Member("package", t.package);
    out.Member("packageSeed", t.packageSeed);
    out.Member("packageVersion", static_cast<int64_t>(static_cast<int32_t>(t.packageVersion)));
  }
  if (!t.params.empty()) {
    out.BeginArray("params");
    for (const EffectParam& param : t.params) {
      out.BeginObject();
      out.Member("name", zk::ToUtf8(param.Name()));
      out.Key("value");
      WriteCurve(out, param.value);
      out.EndObject();
    }
    out.EndArray();
  }
  out.Member("soundId", t.soundId);
  out.Member("soundMediaId", t.soundMediaId);
  out.Member("type", TransitionTypeKey(t.type));
  out.EndObject();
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
