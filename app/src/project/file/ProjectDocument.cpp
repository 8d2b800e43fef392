// The root of the project document: writer and reader.

#include "project/file/ProjectDocument.h"

#include <unordered_set>
#include <utility>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "project/file/ProjectFile.h"
#include "project/file/ProjectMigrations.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {}  // namespace

Json ProjectToJson(const Project& project) {
  Json root = Json::MakeObject();
  root.Set("version", kProjectFormatVersion);
  WriteEditorStamp(root);
  root.Set("name", zk::ToUtf8(project.Name()));
  root.Set("activeSequenceId", project.ActiveSequenceId());

  Json media = Json::MakeArray();
  for (const auto& item : project.Media()) media.Push(MediaJson(*item, project.Path()));
  root.Set("media", std::move(media));

  Json sequences = Json::MakeArray();
  std::unordered_set<uint64_t> namedDefinitions;
  for (const Sequence& sequence : project.Sequences()) {
    sequences.Push(SequenceJson(sequence));
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic) namedDefinitions.insert(clip->Extras().graphic.definitionId);
      }
    }
  }
  root.Set("sequences", std::move(sequences));

  // Graphic clips cannot be stored by this version (a save refuses them first, see
  // CanStoreProject), so no definition is ever named and the list stays empty. A
  // definition no clip names is never written.
  Json definitions = Json::MakeArray();
  root.Set("graphicDefinitions", std::move(definitions));

  if (!project.CaptionStyles().empty()) {
    Json styles = Json::MakeArray();
    for (const CaptionStyle& style : project.CaptionStyles()) styles.Push(CaptionStyleJson(style));
    root.Set("captionStyles", std::move(styles));
  }

  Json bins = Json::MakeArray();
  for (const Bin& bin : project.Bins()) bins.Push(BinJson(bin));
  root.Set("bins", std::move(bins));
  return root;
}

bool ReadProjectJson(const Json& document, const std::filesystem::path& file, Project* out, std::string* error,
                     ProjectReadOutcome* outcome, uint64_t decodedByteLimit) {
  if (!document.IsObject()) return Fail(error, "The project root is not an object.");
  const Json& versionValue = document["version"];
  if (!versionValue.IsInteger()) return Fail(error, "The project does not declare a version.");
  const int64_t version = versionValue.AsInt(0);
  // An unsigned value above the signed range is a (very) newer version, not version 0.
  if (version > kProjectFormatVersion || versionValue.AsUint(0) > static_cast<uint64_t>(kProjectFormatVersion)) {
    return Fail(error, "This project was saved by a newer version of Vedir Udedez. Update " +
                           zk::ToUtf8(zk::GetAppInfo().displayName) + " to open it.");
  }
  if (version < 1)
    return Fail(error, "This project was saved by a version of Vedir Udedez that is too old to open here.");
  ProjectReadOutcome local;
  ProjectReadOutcome& result = outcome ? *outcome : local;
  result.fileVersion = static_cast<int32_t>(version);
  result.stamp = EditorStampFromDocument(document);

  if (!document["media"].IsArray() || !document["sequences"].IsArray() || !document["bins"].IsArray()) {
    return Fail(error, "The project is missing a required collection.");
  }

  Project project;
  project.MutableSequences().clear();
  project.MutableGraphicDefinitions().clear();
  project.MutableCaptionStyles().clear();
  project.MutableBins().clear();
  project.SetName(document["name"].AsWide(L"Untitled Project"));
  project.SetPath(file);

  ReadBudget budget;
  budget.limit = decodedByteLimit;

  for (const Json& element : document["media"].AsArray()) {
    MediaItem item;
    if (!ReadMedia(element, &item, project, budget, error)) return false;
    project.AppendMediaForProjectIO(std::move(item));
  }

  if (document.Has("graphicDefinitions")) {
    const Json& definitions = document["graphicDefinitions"];
    if (!definitions.IsArray()) return Fail(error, "Graphic definitions must be an array.");
    // Graphic clips and their definitions are not stored by this version; refusing
    // them keeps a later save from dropping them.
    if (definitions.Size() > 0) {
      return Fail(error,
                  "Graphic definitions cannot be opened by this version of Vedir Udedez yet; open the project in a "
                  "newer version.");
    }
  }

  if (document.Has("captionStyles")) {
    const Json& styles = document["captionStyles"];
    if (!styles.IsArray()) return Fail(error, "Caption styles must be an array.");
    for (const Json& element : styles.AsArray()) {
      CaptionStyle style;
      if (!ReadCaptionStyle(element, &style, &project, error)) return false;
      project.AppendCaptionStyleForProjectIO(std::move(style));
    }
  }

  bool legacyTitleTracksPresent = false;
  for (const Json& element : document["sequences"].AsArray()) {
    Sequence sequence;
    bool titleTracks = false;
    if (!ReadSequence(element, &sequence, project, budget, error, &titleTracks)) return false;
    legacyTitleTracksPresent = legacyTitleTracksPresent || titleTracks;
    MigrateNestedAudioOwnership(sequence, project);
    project.MutableSequences().push_back(std::move(sequence));
  }

  for (const Json& element : document["bins"].AsArray()) {
    Bin bin;
    if (!ReadBin(element, &bin, &project, error)) return false;
    NoteDocumentId(project, bin.id);
    project.MutableBins().push_back(std::move(bin));
  }
  if (project.Bins().empty()) return Fail(error, "The project has no root bin.");
  if (!GiveMissingDocumentIds(project, error)) return false;

  uint64_t activeSequenceId = 0;
  if (!ReadDocumentId(document["activeSequenceId"], "sequence", &activeSequenceId, error)) return false;
  project.SetActiveSequenceId(activeSequenceId);

  result.migrated =
      ApplyProjectMigrations(result.fileVersion, project, legacyTitleTracksPresent, &result.removedSmartTitleAudio);
  result.trimmedClipCount = 0;
  result.untrimmableClipCount = 0;
  result.correctedClipCount = RepairLoadedProject(project, &result.trimmedClipCount, &result.untrimmableClipCount);

  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind != ClipKind::Graphic) continue;
        const GraphicDefinition* definition = project.FindGraphicDefinition(clip->Extras().graphic.definitionId);
        if (!definition) return Fail(error, "A Graphic clip names a package snapshot this project does not carry.");
        std::string message;
        if (!ValidateGraphicInstance(*definition, clip->Extras().graphic, &message)) return Fail(error, message);
      }
    }
  }

  if (!project.CheckInvariants()) return Fail(error, "The project violates model invariants.");

  project.SetModified(false);
  if (out) *out = std::move(project);
  return true;
}

}  // namespace mt::project
