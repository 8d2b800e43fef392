// The sequence object: format and timing, caption settings and reading rules, active
// tracks, markers, transcript groups and the clip selection, read in an order that lets
// later steps check what earlier ones read.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

int32_t ClampInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Older files wrote "easy" for a timeline, or no kind at all.
constexpr zk::EnumKey<SequenceKind> kSequenceKindKeys[] = {
    {SequenceKind::Timeline, "timeline"},
    {SequenceKind::ImageSequence, "image_sequence"},
    {SequenceKind::TranscriptCut, "transcript_cut"},
    {SequenceKind::Timeline, "easy"},
    {SequenceKind::Timeline, ""},
};

const char* SequenceKindKey(SequenceKind kind) {
  return zk::KeyOf(kSequenceKindKeys, kind, "timeline");
}

void WriteMarker(JsonStreamWriter& out, const Marker& marker) {
  out.BeginObject();
  out.Member("color", static_cast<int64_t>(marker.color));
  out.Member("comment", zk::ToUtf8(marker.comment));
  out.Member("duration", marker.duration);
  out.Member("id", marker.id);
  if (marker.kind == MarkerKind::Beat) out.Member("kind", "beat");
  out.Member("name", zk::ToUtf8(marker.name));
  out.Member("time", marker.time);
  out.EndObject();
}

void WriteReadingRules(JsonStreamWriter& out, const TranscriptRules& rules) {
  const TranscriptRules defaults;
  out.BeginObject();
  if (rules.charsPerLine != defaults.charsPerLine) {
    out.Member("charsPerLine", static_cast<int64_t>(rules.charsPerLine));
  }
  if (rules.charsPerSecond != defaults.charsPerSecond) out.Member("charsPerSecond", rules.charsPerSecond);
  if (rules.maxDuration != defaults.maxDuration) out.Member("maxDuration", rules.maxDuration);
  if (rules.maxLines != defaults.maxLines) out.Member("maxLines", static_cast<int64_t>(rules.maxLines));
  if (rules.minDuration != defaults.minDuration) out.Member("minDuration", rules.minDuration);
  if (rules.minGap != defaults.minGap) out.Member("minGap", rules.minGap);
  out.EndObject();
}

void WriteTranscriptGroup(JsonStreamWriter& out, const TranscriptGroup& group) {
  out.BeginObject();
  if (group.collapsed) out.Member("collapsed", true);
  if (group.color != 0) out.Member("color", static_cast<int64_t>(group.color));
  out.Member("end", group.end);
  out.Member("id", group.id);
  out.Member("name", zk::ToUtf8(group.name));
  out.Member("start", group.start);
  out.EndObject();
}

TranscriptRules ReadReadingRules(const Json& value) {
  const TranscriptRules defaults;
  TranscriptRules rules;
  rules.charsPerLine = std::max(ClampInt32(value["charsPerLine"].AsInt(defaults.charsPerLine)), 1);
  rules.maxLines = std::max(ClampInt32(value["maxLines"].AsInt(defaults.maxLines)), 1);
  rules.minDuration = std::max<int64_t>(value["minDuration"].AsInt(defaults.minDuration), 1);
  rules.maxDuration = std::max(value["maxDuration"].AsInt(defaults.maxDuration), rules.minDuration);
  rules.minGap = std::max<int64_t>(value["minGap"].AsInt(defaults.minGap), 0);
  rules.charsPerSecond = value["charsPerSecond"].AsDouble(defaults.charsPerSecond);
  if (!(rules.charsPerSecond > 0.0)) rules.charsPerSecond = defaults.charsPerSecond;
  return rules;
}

// Every id the list carries raises the counter. Entries without one keep 0 until the
// whole document is read (GiveMissingDocumentIds): an id drawn now could be one that an
// object later in the file carries.
template <class Entry>
void NoteIds(const std::vector<Entry>& list, Project& project) {
  for (const Entry& entry : list) {
    if (entry.id != 0) NoteDocumentId(project, entry.id);
  }
}

// Gives each entry without an id the next one, in list order. False when none is left.
template <class Entry>
bool GiveMissingIds(std::vector<Entry>& list, Project& project) {
  for (Entry& entry : list) {
    if (entry.id == 0) entry.id = project.AllocateId();
    if (entry.id == 0) return false;
  }
  return true;
}

template <class Entry>
bool AnyWithoutId(const std::vector<Entry>& list) {
  return std::any_of(list.begin(), list.end(), [](const Entry& entry) { return entry.id == 0; });
}

// "V" and the decimal number, formatted without the C library's locale.
std::wstring PositionalVideoName(size_t number) {
  char digits[24];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
  return L"V" + zk::ToWide(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

bool ReadTranscriptGroup(const Json& value, TranscriptGroup* out) {
  TranscriptGroup group;
  group.id = static_cast<uint64_t>(value["id"].AsInt(0));
  group.name = value["name"].AsWide();
  group.start = value["start"].AsInt(0);
  group.end = value["end"].AsInt(0);
  group.color = static_cast<int32_t>(value["color"].AsInt(0));
  group.collapsed = value["collapsed"].AsBool(false);
  if (group.start < 0 || group.start >= group.end) return false;
  *out = std::move(group);
  return true;
}

}  // namespace

bool GiveMissingDocumentIds(Project& project, std::string* error) {
  for (Sequence& sequence : project.MutableSequences()) {
    const Sequence& read = sequence;
    if (AnyWithoutId(read.Markers()) && !GiveMissingIds(sequence.MutableMarkers(), project)) {
      return Fail(error, "A marker has no id, and the project has no id left to give it.");
    }
    if (AnyWithoutId(read.TranscriptGroups()) && !GiveMissingIds(sequence.MutableTranscriptGroups(), project)) {
      return Fail(error, "A transcript group has no id, and the project has no id left to give it.");
    }
  }
  return true;
}

bool IsPositionalTitleName(std::wstring_view name) {
  if (name.size() < 2 || name[0] != L'T') return false;
  return std::all_of(name.begin() + 1, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

int32_t ReadPreviewDivisor(const Json& sequenceValue, std::string_view key) {
  const auto divisor = static_cast<int32_t>(static_cast<uint32_t>(sequenceValue[key].AsInt(0)));
  switch (divisor) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
      return divisor;
    default:
      return 0;
  }
}

bool ReadMarker(const Json& value, Marker* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a marker object.");
    return false;
  }
  Marker marker;
  if (const Json& id = value["id"]; !id.IsNull()) {
    if (!ReadDocumentId(id, "marker", &marker.id, error)) return false;
  }
  marker.time = value["time"].AsInt(0);
  marker.duration = value["duration"].AsInt(0);
  marker.name = value["name"].AsWide();
  marker.comment = value["comment"].AsWide();
  marker.color = static_cast<int32_t>(value["color"].AsInt(0));
  marker.kind = value["kind"].AsStringRef() == "beat" ? MarkerKind::Beat : MarkerKind::Ordinary;
  if (marker.time < 0 || marker.duration < 0) {
    Fail(error, "A marker contains an invalid time range.");
    return false;
  }
  if (out) *out = std::move(marker);
  return true;
}

void WriteSequence(JsonStreamWriter& out, const Sequence& sequence) {
  const Sequence::Data& d = sequence.Read();
  out.BeginObject();
  out.BeginObject("activeTracks");
  out.Member("audio", d.activeAudioTrack);
  if (d.activeTranscriptTrack != 0) out.Member("transcript", d.activeTranscriptTrack);
  out.Member("video", d.activeVideoTrack);
  out.EndObject();
  out.Key("audioTracks");
  WriteTrackList(out, d.audioTracks);
  out.Member("blendSpace", BlendSpaceToken(d.settings.blendSpace));
  if (d.captions.enabled || d.captions.sourceTrack != 0 || d.captions.style != 0) {
    out.BeginObject("captions");
    out.Member("enabled", d.captions.enabled);
    if (d.captions.sourceTrack != 0) out.Member("sourceTrack", d.captions.sourceTrack);
    if (d.captions.style != 0) out.Member("style", d.captions.style);
    out.EndObject();
  }
  out.Member("channelCount", static_cast<int64_t>(d.settings.channelCount));
  out.Key("frameRate");
  WriteRational(out, d.settings.frameRate);
  out.Member("height", static_cast<int64_t>(d.settings.height));
  out.Member("id", d.id);
  out.Member("inPoint", d.inPoint);
  out.Member("kind", SequenceKindKey(d.kind));
  out.BeginArray("markers");
  for (const Marker& marker : *d.markers) WriteMarker(out, marker);
  out.EndArray();
  out.Member("name", zk::ToUtf8(d.settings.name));
  out.Member("outPoint", d.outPoint);
  if (d.settings.pausedDivisor > 0) out.Member("pausedDivisor", static_cast<int64_t>(d.settings.pausedDivisor));
  out.Key("pixelAspect");
  WriteRational(out, d.settings.pixelAspect);
  out.Member("playhead", d.playhead);
  if (d.settings.previewDivisor > 0) out.Member("previewDivisor", static_cast<int64_t>(d.settings.previewDivisor));
  if (d.readingRules) {
    out.Key("readingRules");
    WriteReadingRules(out, *d.readingRules);
  }
  out.Member("sampleRate", static_cast<int64_t>(d.settings.sampleRate));
  out.BeginArray("selection");
  for (uint64_t id : d.selection) out.Value(id);
  out.EndArray();
  if (!d.transcriptGroups->empty()) {
    out.BeginArray("transcriptGroups");
    for (const TranscriptGroup& group : *d.transcriptGroups) WriteTranscriptGroup(out, group);
    out.EndArray();
  }
  if (!d.transcriptLocale.empty()) out.Member("transcriptLocale", zk::ToUtf8(d.transcriptLocale));
  if (!d.transcriptTracks.empty()) {
    out.Key("transcriptTracks");
    WriteTrackList(out, d.transcriptTracks);
  }
  out.Key("videoTracks");
  WriteTrackList(out, d.videoTracks);
  out.Member("width", static_cast<int64_t>(d.settings.width));
  out.Member("workAreaIn", d.workAreaIn);
  out.Member("workAreaOut", d.workAreaOut);
  out.EndObject();
}

bool ReadSequence(const Json& value, Sequence* out, Project& project, ReadBudget& budget, std::string* error,
                  bool* legacyTitleTracksPresent) {
  if (!value.IsObject()) {
    Fail(error, "Expected a sequence object.");
    return false;
  }
  Sequence sequence;
  uint64_t id = 0;
  if (!ReadDocumentId(value["id"], "sequence", &id, error)) return false;
  if (id == 0) {
    Fail(error, "A sequence has an invalid id.");
    return false;
  }
  {
    Sequence::Data& d = sequence.Write();
    d.id = id;
    d.settings.name = value["name"].AsWide(L"Sequence");
    if (!zk::FromKey(kSequenceKindKeys, value["kind"].AsStringRef(), &d.kind)) {
      Fail(error, "A sequence has an unsupported kind.");
      return false;
    }
    if (!ReadRational(value["frameRate"], &d.settings.frameRate, nullptr) || d.settings.frameRate.num == 0 ||
        !ReadRational(value["pixelAspect"], &d.settings.pixelAspect, nullptr) || d.settings.pixelAspect.num == 0) {
      Fail(error, "A sequence has invalid rate data.");
      return false;
    }
    d.settings.width = std::max(ClampInt32(value["width"].AsInt(1920)), 1);
    d.settings.height = std::max(ClampInt32(value["height"].AsInt(1080)), 1);
    d.settings.sampleRate = std::max(ClampInt32(value["sampleRate"].AsInt(48000)), 8000);
    d.settings.blendSpace = BlendSpace::Linear;
    ParseBlendSpace(value["blendSpace"].AsString("linear").c_str(), d.settings.blendSpace);
    d.settings.channelCount = std::clamp(ClampInt32(value["channelCount"].AsInt(2)), 1, 8);
    d.settings.previewDivisor = ReadPreviewDivisor(value, "previewDivisor");
    d.settings.pausedDivisor = ReadPreviewDivisor(value, "pausedDivisor");
  }
  sequence.SetPlayhead(value["playhead"].AsInt(0));
  {
    Sequence::Data& d = sequence.Write();
    d.inPoint = value["inPoint"].AsInt(kUnsetMark);
    d.outPoint = value["outPoint"].AsInt(kUnsetMark);
    d.workAreaIn = std::max<int64_t>(value["workAreaIn"].AsInt(0), 0);
    d.workAreaOut = std::max(value["workAreaOut"].AsInt(0), d.workAreaIn);

    if (!ReadTrackList(value, "videoTracks", StoredTrackKind::Video, &d.videoTracks, project, budget, error) ||
        !ReadTrackList(value, "audioTracks", StoredTrackKind::Audio, &d.audioTracks, project, budget, error)) {
      return false;
    }
    if (!value["titleTracks"].IsNull()) {
      std::vector<Track> titleTracks;
      if (!ReadTrackList(value, "titleTracks", StoredTrackKind::Title, &titleTracks, project, budget, error)) {
        return false;
      }
      for (Track& track : titleTracks) {
        if (track.ClipCount() == 0 && track.Transitions().empty()) continue;
        if (IsPositionalTitleName(track.Read().name)) {
          track.Write().name = PositionalVideoName(d.videoTracks.size() + 1);
        }
        d.videoTracks.push_back(std::move(track));
      }
      if (legacyTitleTracksPresent) *legacyTitleTracksPresent = true;
    }
    if (!value["transcriptTracks"].IsNull() && !ReadTrackList(value, "transcriptTracks", StoredTrackKind::Transcript,
                                                              &d.transcriptTracks, project, budget, error)) {
      return false;
    }
  }
  if (const Json& locale = value["transcriptLocale"]; !locale.IsNull()) {
    sequence.SetTranscriptLocale(locale.AsWide());
  }

  if (const Json& captions = value["captions"]; !captions.IsNull()) {
    if (!captions.IsObject()) {
      Fail(error, "Sequence captions must be an object.");
      return false;
    }
    SequenceCaptions settings;
    settings.enabled = captions["enabled"].AsBool(false);
    const auto sourceTrack = static_cast<uint64_t>(captions["sourceTrack"].AsInt(0));
    const Track* source = std::as_const(sequence).FindTrack(sourceTrack);
    if (source != nullptr && source->Kind() == TrackKind::Transcript) settings.sourceTrack = sourceTrack;
    const auto style = static_cast<uint64_t>(captions["style"].AsInt(0));
    if (style != 0 && std::as_const(project).FindCaptionStyle(style) != nullptr) settings.style = style;
    sequence.Write().captions = settings;
  }

  if (const Json& rules = value["readingRules"]; !rules.IsNull()) {
    if (!rules.IsObject()) {
      Fail(error, "Sequence reading rules must be an object.");
      return false;
    }
    sequence.Write().readingRules = ReadReadingRules(rules);
  }

  if (const Json& active = value["activeTracks"]; !active.IsNull()) {
    if (!active.IsObject()) {
      Fail(error, "Sequence active tracks must be an object.");
      return false;
    }
    Sequence::Data& d = sequence.Write();
    d.activeVideoTrack = static_cast<uint64_t>(active["video"].AsInt(0));
    d.activeTranscriptTrack = static_cast<uint64_t>(active["transcript"].AsInt(0));
    d.activeAudioTrack = static_cast<uint64_t>(active["audio"].AsInt(0));
  }
  sequence.NormalizeActiveTracks();

  if (const Json& markers = value["markers"]; !markers.IsNull()) {
    if (!markers.IsArray()) {
      Fail(error, "Sequence markers must be an array.");
      return false;
    }
    std::vector<Marker> list;
    list.reserve(markers.Size());
    for (const Json& element : markers.AsArray()) {
      Marker marker;
      if (!ReadMarker(element, &marker, error)) return false;
      list.push_back(std::move(marker));
    }
    NoteIds(list, project);
    sequence.MutableMarkers() = std::move(list);
  }

  if (const Json& groups = value["transcriptGroups"]; !groups.IsNull()) {
    if (!groups.IsArray()) {
      Fail(error, "Sequence transcript groups must be an array.");
      return false;
    }
    std::vector<TranscriptGroup> list;
    for (const Json& element : groups.AsArray()) {
      if (!element.IsObject()) {
        Fail(error, "A transcript group must be an object.");
        return false;
      }
      TranscriptGroup group;
      if (ReadTranscriptGroup(element, &group)) list.push_back(std::move(group));
    }
    NoteIds(list, project);
    sequence.MutableTranscriptGroups() = std::move(list);
  }

  if (const Json& selection = value["selection"]; !selection.IsNull()) {
    if (!selection.IsArray()) {
      Fail(error, "Sequence selection must be an array.");
      return false;
    }
    std::vector<uint64_t> ids;
    std::unordered_set<uint64_t> kept;  // a long selection must not cost a scan per id
    for (const Json& element : selection.AsArray()) {
      const auto clipId = static_cast<uint64_t>(element.AsInt(0));
      if (clipId == 0 || std::as_const(sequence).FindClip(clipId) == nullptr) continue;
      if (!kept.insert(clipId).second) continue;
      ids.push_back(clipId);
    }
    sequence.SetSelection(ids);
  }

  NoteDocumentId(project, id);
  if (out) *out = std::move(sequence);
  return true;
}

}  // namespace mt::project
