// The root of the project document: writer and reader.

#include "project/file/ProjectDocument.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/WorkerPool.h"
#include "project/file/ProjectFile.h"
#include "project/file/ProjectMigrations.h"
#include "project/file/detail/SectionJson.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::project {
namespace {

// One sequence as read on its own, before it joins the project.
struct SequenceRead {
  Sequence sequence;
  bool ok = false;
  std::string error;  // when not ok
  bool legacyTitleTracks = false;
  uint64_t idCounter = 0;  // the project's id counter after the sequence's ids
  ReadBudget budget;       // the document's budget, charged by this sequence alone
};

// Reads the sequences side by side on the interactive worker pool: reading them is most
// of what a load does after parsing, and each depends only on what the document holds
// before the sequences (media, caption styles). Each is read against a copy of the
// project and the budget, so the reads share nothing they change; the caller takes
// them in document order, and so gives the message of the first that failed, as a
// read one after another would. False only when the pool could not run them all.
bool ReadSequences(const Json::ArrayType& elements, const Project& project, const ReadBudget& budget,
                   std::vector<SequenceRead>* reads) {
  reads->resize(elements.size());
  return zk::platform::WorkerPool::Interactive().ForRange(elements.size(), 1, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      SequenceRead& read = (*reads)[i];
      Project scratch = project;
      read.budget = budget;
      read.ok = ReadSequence(elements[i], &read.sequence, scratch, read.budget, &read.error, &read.legacyTitleTracks);
      read.idCounter = scratch.IdCounter();
    }
  });
}

}  // namespace

void WriteProjectDocument(JsonStreamWriter& out, const Project& project, const RecoveryMemberWriter& recovery) {
  out.BeginObject();
  out.Member("activeSequenceId", project.ActiveSequenceId());
  out.BeginArray("bins");
  for (const Bin& bin : project.Bins()) WriteBin(out, bin);
  out.EndArray();
  if (!project.CaptionStyles().empty()) {
    out.BeginArray("captionStyles");
    for (const CaptionStyle& style : project.CaptionStyles()) WriteCaptionStyle(out, style);
    out.EndArray();
  }
  WriteEditorStamp(out);
  // Only the definitions graphic clips name: one no clip uses is left out of the file.
  std::unordered_set<uint64_t> named;
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const Track::ClipPtr& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic) named.insert(clip->Extras().graphic.definitionId);
      }
    }
  }
  out.BeginArray("graphicDefinitions");
  for (const GraphicDefinition& definition : project.GraphicDefinitions()) {
    if (named.contains(definition.id)) WriteGraphicDefinition(out, definition);
  }
  out.EndArray();
  out.BeginArray("media");
  for (const auto& item : project.Media()) WriteMedia(out, *item, project.Path());
  out.EndArray();
  out.Member("name", zk::ToUtf8(project.Name()));
  if (recovery) {
    out.Key("recovery");
    recovery(out);
  }
  out.BeginArray("sequences");
  for (const Sequence& sequence : project.Sequences()) WriteSequence(out, sequence);
  out.EndArray();
  out.Member("version", kProjectFormatVersion);
  out.EndObject();
}

std::string ProjectDocumentText(const Project& project) {
  std::string text;
  // The file last read or written is the best guess at the size: the text then grows
  // in place instead of being copied to ever larger buffers.
  if (project.FileState().observed) text.reserve(project.FileState().size + project.FileState().size / 8);
  JsonStreamWriter out(&text);
  WriteProjectDocument(out, project);
  return text;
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
    for (const Json& element : definitions.AsArray()) {
      GraphicDefinition definition;
      if (!ReadGraphicDefinition(element, &definition, project, error)) return false;
      project.AppendGraphicDefinitionForProjectIO(std::move(definition));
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

  // Each sequence charged a copy of the budget that started here; only its own
  // charges are taken over.
  const uint64_t usedBeforeSequences = budget.used;
  std::vector<SequenceRead> sequences;
  if (!ReadSequences(document["sequences"].AsArray(), project, budget, &sequences)) {
    return Fail(error, "The project file could not be read.");
  }
  bool legacyTitleTracksPresent = false;
  for (SequenceRead& read : sequences) {
    if (!read.ok) return Fail(error, read.error);
    if (!budget.Take(read.budget.used - usedBeforeSequences)) return Fail(error, ReadBudget::Message());
    NoteDocumentId(project, read.idCounter);
    legacyTitleTracksPresent = legacyTitleTracksPresent || read.legacyTitleTracks;
    MigrateNestedAudioOwnership(read.sequence, project);
    project.MutableSequences().push_back(std::move(read.sequence));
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
