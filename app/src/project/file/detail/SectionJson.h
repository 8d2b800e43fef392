#pragma once
// Section writers and readers of the project document, internal to the project file
// code (the root writer/reader, save/load and recovery call them; nothing else should).
//
// Conventions shared by every function here:
//  - Writers are named Write plus the section. They write the section's value (one
//    object or array) as the next value of a JsonStreamWriter, members in ascending
//    byte order of their keys, so that the text is the one Json::Write gives for the
//    same document (the project file is compared byte for byte). They never fail and
//    never change their input.
//  - Readers are named Read plus the section. They take the JSON value, the output
//    (pointer), where needed the project under construction, and an error text (may be
//    null). A reader builds into a fresh value and replaces the output only on success;
//    its first failure ends it with false and one English sentence in the error text
//    (replaced, never appended); a reader it calls passes its message through unchanged
//    unless the caller's step names a replacement. Bad input never throws.
//  - Readers that meet ids raise the project's id counter (NoteDocumentId); ids noted
//    before a failure stay noted.
//  - Readers that unpack packed data charge one ReadBudget per document; a refusal of
//    the budget ends the read with ReadBudget::Message().
//  - Numbers pass through zk::platform::Json and its stream writer only (to_chars /
//    from_chars); nothing here depends on the C locale.
//

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/Time.h"
#include "framework/platform/Json.h"
#include "framework/platform/JsonStreamWriter.h"
#include "project/BlendTokens.h"
#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/TitleText.h"
#include "project/Track.h"
#include "project/effects/Effect.h"
#include "project/effects/Transition.h"
#include "project/file/PackedSamples.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

// The one failure step of every reader here: the message goes to `error` (when asked
// for), replacing what was there, and the answer is false, so `return Fail(error, ...);`.
inline bool Fail(std::string* error, std::string_view message) {
  if (error) error->assign(message);
  return false;
}

using zk::platform::Json;
using zk::platform::JsonStreamWriter;

// ---- Document ids ----------------------------------------------------------------------
// Reads one id (AsInt / AsUint rules): negative -> "A <label> has a negative id, which is
// not an id."; above 2^48 -> "A <label> has an id outside the range a project can hold.".
// 0 (also a missing value) is a valid result; callers needing nonzero test it. The
// counter is not raised here.
bool ReadDocumentId(const Json& value, const char* label, uint64_t* out, std::string* error);
// Detaches the project record and raises its id counter to `id` (ids above 2^48 count as
// 2^48); never lowers it.
void NoteDocumentId(Project& project, uint64_t id);

// ---- Values: rationals {"num","den"}, colours {"r","g","b","a"}, curves ------------------
void WriteRational(JsonStreamWriter& out, const zk::Rational& rational);
// Reduced to lowest terms with a positive denominator.
bool ReadRational(const Json& value, zk::Rational* out, std::string* error);
void WriteColor(JsonStreamWriter& out, const zk::Color& color);
// Components clamped into 0..1.
bool ReadColor(const Json& value, zk::Color* out, std::string* error);
void WriteCurve(JsonStreamWriter& out, const zk::Curve& curve);
// The curve form of project/effects/GradientJson.h (CurveFromJson); a null `out`
// fails with "Expected a curve object.".
bool ReadCurve(const Json& value, zk::Curve* out, std::string* error);

// ---- Media items and their paths ---------------------------------------------------------
// `projectFile` is the project's own file path, the base of the relative path.
void WriteMedia(JsonStreamWriter& out, const MediaItem& item, const std::filesystem::path& projectFile);
// Locates the file against project.Path() (set before media are read), derives offline
// state, and on success raises the id counter.
bool ReadMedia(const Json& value, MediaItem* out, Project& project, ReadBudget& budget, std::string* error);
// The path to store relative to the project file's folder, or empty when none is to be
// stored (different roots, the folder itself, five or more levels up). No file access.
std::filesystem::path RelativeMediaPath(const std::filesystem::path& mediaPath,
                                        const std::filesystem::path& projectFile);
// The first existing regular file among the stored path, the relative path under the
// project folder, and the item's file name in the project folder, its "media",
// "footage", "sources", "video", "audio" subfolders and those folders beside it; empty
// when none. Names taken from the document are cut to their final component, and a
// relative path may not be absolute nor climb more than four folders, so a document
// cannot steer the search elsewhere.
std::filesystem::path LocateProjectMedia(const MediaItem& item, const std::filesystem::path& projectFile);
// True (out = lexically normal candidate) when the candidate is a regular file (links
// followed); false, out untouched, for a directory, a missing file or a status error.
bool TryMediaCandidate(const std::filesystem::path& candidate, std::filesystem::path* out);

// ---- Sequences --------------------------------------------------------------------------
void WriteSequence(JsonStreamWriter& out, const Sequence& sequence);
// `out` should be a freshly constructed sequence. The project must already hold its
// caption styles. Sets *legacyTitleTracksPresent (may be null) when the object carries
// "titleTracks". Raises the id counter to the sequence, marker, group, track, transition
// and clip ids. Markers and transcript groups stored without an id keep id 0: the root
// reader gives them ids with GiveMissingDocumentIds once the whole document is read.
// Does NOT run MigrateNestedAudioOwnership: the root reader runs it on the sequence right
// after a successful read, before appending it. Of the project it reads only the caption
// styles and changes only the id counter: the root reader reads sequences side by side,
// each against a copy of the project, and then raises the project's counter to theirs.
bool ReadSequence(const Json& value, Sequence* out, Project& project, ReadBudget& budget, std::string* error,
                  bool* legacyTitleTracksPresent);
// Gives every marker and transcript group of the project's sequences that has id 0 a
// fresh id, in sequence and list order. Called after every id of the document was
// noted, so no fresh id can meet an id read later. Fails with "A marker has no id, and
// the project has no id left to give it." (or the same for a transcript group) when the
// counter is at 2^48.
bool GiveMissingDocumentIds(Project& project, std::string* error);
// 1, 2, 4, 8 or 16, else 0.
int32_t ReadPreviewDivisor(const Json& sequenceValue, std::string_view key);
bool ReadMarker(const Json& value, Marker* out, std::string* error);
// "T" followed by one or more digits.
bool IsPositionalTitleName(std::wstring_view name);

// ---- Tracks and transitions --------------------------------------------------------------
// The kinds a track object may declare; title is the legacy kind, read as video.
enum class StoredTrackKind : int32_t { Video = 0, Audio = 1, Title = 2, Transcript = 3 };

void WriteTrackList(JsonStreamWriter& out, const std::vector<Track>& tracks);
// Reads sequenceValue[key] (must be an array) and appends its tracks to *out.
bool ReadTrackList(const Json& sequenceValue, std::string_view key, StoredTrackKind kind, std::vector<Track>* out,
                   Project& project, ReadBudget& budget, std::string* error);
void WriteTransition(JsonStreamWriter& out, const Transition& transition);
bool ReadTransition(const Json& value, Transition* out, Project& project, std::string* error);

// ---- Clips ------------------------------------------------------------------------------
void WriteClip(JsonStreamWriter& out, const Clip& clip);
bool ReadClip(const Json& value, Clip* out, Project& project, ReadBudget& budget, std::string* error);

// ---- Clip records: motion, opacity, crop, audio, transcript --------------------------------
void WriteMotion(JsonStreamWriter& out, const Motion& motion);
bool ReadMotion(const Json& value, Motion* out, std::string* error);
void WriteUvTransform(JsonStreamWriter& out, const UvTransform& uv);
bool ReadUvTransform(const Json& value, UvTransform* out, std::string* error);
// Exact names; anything else is None / Auto.
ScaleMode ScaleModeFromName(std::string_view name) noexcept;
ScaleFilter ScaleFilterFromName(std::string_view name) noexcept;
// Whether the transform is off, repeats and has only default constant curves.
bool IsDefaultUvTransform(const UvTransform& uv);
// Writes the blend mode under its display name (BlendTokens.h).
void WriteOpacity(JsonStreamWriter& out, const zk::Curve& opacity, BlendMode blendMode);
void WriteCrop(JsonStreamWriter& out, const Crop& crop);
void WriteAudioLevels(JsonStreamWriter& out, const AudioLevels& audio);
// Reads "channelLevels" (or the legacy "muteLeft"/"muteRight") of an "audio" object.
bool ReadChannelLevels(const Json& audioValue, AudioLevels* out, std::string* error);
// Channel 0..63, level clamped to 0..1; the list never ends with 1. True when changed.
bool SetChannelLevel(AudioLevels& audio, size_t channel, double level);
void WriteTranscript(JsonStreamWriter& out, const Transcript& transcript);
bool ReadTranscript(const Json& value, Transcript* out, std::string* error);

// ---- Effects and generated parameters ---------------------------------------------------
// Any Json tree, through the stream writer (objects come out in their key order).
void WriteJsonValue(JsonStreamWriter& out, const Json& value);
// The effect object: "id", "type" (key), "enabled", "maskId"/"maskInverted" (mask id not
// 0), "denoiseProfile" (a profile held), "params".
void WriteEffect(JsonStreamWriter& out, const Effect& effect);
// Builds the effect with MakeEffect and reads the stored parameters onto it by name
// (former names mapped). Does not raise the id counter and does not check the mask id.
bool ReadEffect(const Json& value, Effect* out, std::string* error);
// One parameter object: "name", "value" and the keys of its kind.
void WriteEffectParam(JsonStreamWriter& out, const EffectParam& param);
// Reference: "reference", "referenceName", "referenceScope"; text: "text"; animation:
// "animation" when one is held; other kinds nothing. Members only (inside an object).
void WriteTypedEffectParameter(JsonStreamWriter& out, const EffectParam& param);
bool ReadTypedEffectParameter(const Json& value, EffectParam& param, std::string* error);
// The parameter array of a backdrop or particle clip.
void WriteGeneratedParams(JsonStreamWriter& out, const std::vector<EffectParam>& params);
// Reads onto `params` (already the type's defaults) by exact name; unknown names are
// skipped. On failure the elements read before keep their new values.
bool ReadGeneratedParams(const Json& value, std::vector<EffectParam>& params, std::string* error);
// Exactly the key of one of the backdrop types; legacy names never match.
bool ReadBackdropType(std::string_view key, EffectType* out);

// ---- Masks ------------------------------------------------------------------------------
// The full form (score images and tracked frames) or the summary form (without them).
void WriteMask(JsonStreamWriter& out, const Mask& mask, bool full);
// Score images, packed or as arrays, are charged to `budget` (may be null) before they
// are unpacked; a refusal ends the read with ReadBudget::Message(). Does not raise the
// id counter; the clip reader notes the ids and checks them across the clip's masks.
bool ReadMask(const Json& value, Mask* out, ReadBudget* budget, std::string* error);

// ---- Graphic definitions, their parameter values, nodes and value objects ---------------
void WriteGraphicDefinition(JsonStreamWriter& out, const GraphicDefinition& definition);
// Reads and validates one definition (ValidateGraphicDefinition).
bool ReadGraphicDefinitionFields(const Json& value, GraphicDefinition* out, std::string* error);
// The same, then raises the project's id counter to the definition's id.
bool ReadGraphicDefinition(const Json& value, GraphicDefinition* out, Project& project, std::string* error);
// Exact keys; other text leaves *out as it was.
void ReadGraphicFitMode(std::string_view key, GraphicFitMode* out);
void ReadGraphicFitAnchor(std::string_view key, GraphicFitAnchor* out);
bool ReadGraphicParameterType(std::string_view key, GraphicParameterType* out);
// {"type"} and the payload keys of that type only.
void WriteGraphicParameterValue(JsonStreamWriter& out, const GraphicParameterValue& value);
bool ReadGraphicParameterValue(const Json& value, GraphicParameterValue* out, std::string* error);
bool ReadGraphicAuthoring(const Json& value, GraphicAuthoring* out, std::string* error);
void WriteGraphicNode(JsonStreamWriter& out, const GraphicNode& node);
bool ReadGraphicNode(const Json& value, GraphicNode* out, std::string* error);
void WriteGraphicColor(JsonStreamWriter& out, const GraphicColor& color);
bool ReadGraphicColor(const Json& value, GraphicColor* out, std::string* error);
void WriteGraphicPaint(JsonStreamWriter& out, const GraphicPaint& paint);
bool ReadGraphicPaint(const Json& value, GraphicPaint* out, std::string* error);
bool ReadGraphicStroke(const Json& value, GraphicStroke* out, std::string* error);
bool ReadGraphicOperators(const Json& value, GraphicOutlineOperators* out, std::string* error);
bool ReadGraphicRepeater(const Json& value, GraphicRepeater* out, std::string* error);
bool ReadGraphicPathContour(const Json& value, GraphicPathContour* out, std::string* error);

// ---- Titles, unit motion, marquee, unit programs ------------------------------------------
void WriteTitle(JsonStreamWriter& out, const TitleText& title);
bool ReadTitle(const Json& value, TitleText* out, std::string* error);
// The title's "animation" object (also a title-animation parameter's).
void WriteTitleAnimation(JsonStreamWriter& out, const TitleAnimation& animation);
bool ReadTitleAnimation(const Json& value, TitleAnimation* out, std::string* error);
bool ReadTextAlign(std::string_view key, TextAlign* out);
bool ReadVerticalAlign(std::string_view key, TextVerticalAlign* out);
// "left", "center", "right", "justify" ("center" for other values); "top", "middle",
// "bottom" ("middle" for other values).
const char* TextAlignKey(TextAlign align);
const char* TextVerticalAlignKey(TextVerticalAlign align);
// "word" and "line"; anything else is a character.
TitleAnimationUnit ReadUnitKindKey(std::string_view key);
const char* TitleAnimationUnitKey(TitleAnimationUnit unit);
// A tick count within 100 days either way; otherwise "A title animation <label> is
// outside the range a project can hold.".
bool ReadAnimationTicks(const Json& value, const char* label, int64_t* out, std::string* error);
void WriteUnitMotion(JsonStreamWriter& out, const UnitMotion& motion);
// The preset of the read motion is always None: the motion object carries none.
bool ReadUnitMotion(const Json& value, UnitMotion* out, std::string* error);
bool ReadMarquee(const Json& value, TitleMarquee* out, std::string* error);
void WriteUnitProgram(JsonStreamWriter& out, const std::vector<TitleUnitGroup>& groups);
// An empty group list leaves *out as it was.
bool ReadUnitProgram(const Json& value, std::unique_ptr<std::vector<TitleUnitGroup>>* out, std::string* error);

}  // namespace mt::project
