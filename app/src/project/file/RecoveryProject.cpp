// Recovery copies: writing, reading, removing and discovering them.

#include "project/file/RecoveryProject.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <system_error>

#include "framework/core/CharClass.h"
#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "project/file/ProjectDocument.h"
#include "project/file/ProjectFile.h"
#include "project/file/ProjectFileIO.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

constexpr size_t kMaxFileNameBytes = 255;  // what every common file system accepts per component
// Room left for the names the durable writer derives from the copy's name: its staging
// file (".tmp-" and a token after the name), its backup (".bak") and the backup's
// staging file (both).
constexpr size_t kWriterSuffixBytes = 24;
constexpr std::string_view kExtension = ".montra";
constexpr std::string_view kOverflowSuffix = "-overflow";

std::atomic<RecoveryNameHook> gNameHook{nullptr};

// Which fingerprint of its source a copy holds.
enum class SourceFingerprint {
  None,     // none: the project had no file state, or the copy is too old to hold one
  Current,  // the fingerprint of a file state (kFileFingerprintName)
  Fnv1a,    // FNV-1a 64 of the bytes, written by earlier versions
  Unknown,  // a kind this version does not know (a newer version wrote the copy)
};

// The "recovery" object as read, with the source fingerprint when the copy carries one.
struct RecoveryMetadata {
  ProjectRecoveryInfo info;
  SourceFingerprint fingerprint = SourceFingerprint::None;
  uint64_t sourceSize = 0;
  uint64_t sourceHash = 0;
};

// Reads the fingerprint of a "recovery" object: "sourceFingerprint" {"hash", "kind",
// "size"}, or the "sourceSize" and "sourceHash" (FNV-1a) of earlier versions.
void ReadSourceFingerprint(const Json& recovery, RecoveryMetadata* metadata) {
  if (const Json& fingerprint = recovery["sourceFingerprint"]; !fingerprint.IsNull()) {
    const bool known = fingerprint["kind"].AsStringRef() == kFileFingerprintName && fingerprint["size"].IsInteger() &&
                       fingerprint["hash"].IsInteger();
    metadata->fingerprint = known ? SourceFingerprint::Current : SourceFingerprint::Unknown;
    metadata->sourceSize = fingerprint["size"].AsUint(0);
    metadata->sourceHash = fingerprint["hash"].AsUint(0);
  } else if (recovery["sourceSize"].IsInteger() && recovery["sourceHash"].IsInteger()) {
    metadata->fingerprint = SourceFingerprint::Fnv1a;
    metadata->sourceSize = recovery["sourceSize"].AsUint(0);
    metadata->sourceHash = recovery["sourceHash"].AsUint(0);
  }
}

bool ReadRecoveryCopy(const std::filesystem::path& path, Project* project, RecoveryMetadata* metadata,
                      std::string* error, ProjectLoadReport* report) {
  if (!project || path.empty()) return Fail(error, "A recovery path and destination are required.");
  const ProjectLoadOptions options;
  std::string bytes;
  FileReadFailure failure = FileReadFailure::None;
  if (!ReadProjectFileBytes(path, &bytes, options.maxFileBytes, &failure)) {
    const bool unreadable = failure == FileReadFailure::Unreadable || failure == FileReadFailure::Missing;
    return Fail(error, unreadable ? std::string("The recovery copy could not be read.")
                                  : ProjectFileReadMessage(failure, options.maxFileBytes));
  }
  Json document;
  std::string parseError;
  if (!Json::Parse(bytes, &document, &parseError)) {
    return Fail(error, parseError.empty() ? "The recovery copy could not be read." : parseError);
  }
  const Json& recovery = document["recovery"];
  if (!recovery.IsObject() || recovery["version"].AsInt(0) != 1) {
    return Fail(error, "The file is not a Vedir Udedez recovery copy.");
  }
  const int64_t savedAt = recovery["savedAtUtcMilliseconds"].AsInt(0);
  const int64_t revision = recovery["documentRevision"].AsInt(-1);
  if (savedAt < 1 || revision < 0) return Fail(error, "The recovery metadata is invalid.");
  const std::filesystem::path sourcePath = zk::PathFromUtf8(recovery["sourcePath"].AsStringRef());

  Project loaded;
  if (!ReadProjectJson(document, sourcePath, &loaded, error, nullptr, options.maxDecodedBytes)) return false;
  loaded.SetFileState(ObserveProjectFile(sourcePath, options.maxFileBytes));
  loaded.SetModified(true);

  if (metadata) {
    metadata->info.path = path;
    metadata->info.sourcePath = sourcePath;
    metadata->info.projectName = loaded.Name();
    metadata->info.savedAtUtcMilliseconds = savedAt;
    metadata->info.documentRevision = static_cast<uint64_t>(revision);
    ReadSourceFingerprint(recovery, metadata);
  }
  if (report) {
    RecordEditorStamp(EditorStampFromDocument(document), report);
    report->loadedPath = path;
  }
  if (error) error->clear();
  *project = std::move(loaded);
  return true;
}

// Whether a later save of the source replaced what the copy was made from. Judged by
// content, not by file times: touching or copying the project file must not throw away
// the only record of unsaved work. A copy that cannot be judged is kept.
bool IsStale(const RecoveryMetadata& copy, const std::filesystem::file_time_type& copyTime) {
  const std::filesystem::path& source = copy.info.sourcePath;
  if (source.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec) || ec) return false;
  switch (copy.fingerprint) {
    case SourceFingerprint::Current: {
      const ProjectFileState now = ObserveProjectFile(source, ProjectLoadOptions{}.maxFileBytes);
      if (!now.observed) return false;
      return now.size != copy.sourceSize || now.hash != copy.sourceHash;
    }
    case SourceFingerprint::Fnv1a: {
      std::string bytes;
      if (!ReadProjectFileBytes(source, &bytes, ProjectLoadOptions{}.maxFileBytes)) return false;
      return bytes.size() != copy.sourceSize || zk::Fnv1a64(bytes) != copy.sourceHash;
    }
    case SourceFingerprint::Unknown:
      return false;
    case SourceFingerprint::None:
      break;
  }
  // A copy without a fingerprint (never saved project at the time, or an older writer):
  // the source written at or after the copy makes it stale.
  const auto sourceTime = std::filesystem::last_write_time(source, ec);
  if (ec) return false;
  return sourceTime >= copyTime;
}

enum class CreateResult { Created, Taken, Failed };

// Writes `bytes` as a new file at `path`: a staging file flushed to the device, renamed
// into place only when nothing is there yet, then the folder flushed. Taken when the
// name was taken meanwhile (nothing of ours is left behind).
CreateResult CreateNewFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path staging = zk::platform::StagingPathFor(path);
  if (staging.empty() || !zk::platform::RemoveFile(staging)) return CreateResult::Failed;
  if (!zk::platform::WriteNewFileDurable(staging, bytes)) return CreateResult::Failed;
  std::error_code moveError;
  if (!zk::platform::MoveFileNoReplace(staging, path, &moveError)) {
    zk::platform::RemoveFile(staging);
    return moveError == std::errc::file_exists ? CreateResult::Taken : CreateResult::Failed;
  }
  return zk::platform::FlushDirectoryChanges(path.parent_path()) ? CreateResult::Created : CreateResult::Failed;
}

template <class Integer>
void AppendDecimal(std::string& text, Integer value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

size_t Utf8CutPoint(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void TrimTrailingSpace(std::wstring& text) {
  while (!text.empty() && zk::IsSpace(static_cast<char32_t>(text.back()))) text.pop_back();
}

}  // namespace

void SetRecoveryNameHookForTesting(RecoveryNameHook hook) {
  gNameHook.store(hook, std::memory_order_release);
}

std::string RecoveryNameBase(const std::wstring& projectName, size_t maxBytes) {
  std::wstring mapped;
  mapped.reserve(projectName.size());
  for (wchar_t c : projectName) {
    const bool keep = zk::IsAlnum(static_cast<char32_t>(c)) || c == L' ' || c == L'-' || c == L'_';
    mapped.push_back(keep ? c : L'_');
  }
  TrimTrailingSpace(mapped);
  if (mapped.empty()) mapped = L"Untitled Project";
  std::string base = zk::ToUtf8(mapped);
  if (base.size() > maxBytes) {
    base.resize(Utf8CutPoint(base, maxBytes));
    std::wstring cut = zk::ToWide(base);
    TrimTrailingSpace(cut);
    base = cut.empty() ? std::string("Untitled Project").substr(0, maxBytes) : zk::ToUtf8(cut);
  }
  return base;
}

bool SaveRecoveryProject(const Project& project, const std::filesystem::path& folder, uint64_t documentRevision,
                         ProjectRecoveryInfo* info, std::string* error) {
  if (folder.empty()) return Fail(error, "A recovery directory is required.");
  if (!project.CheckInvariants()) return Fail(error, "The project violates model invariants.");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    return Fail(error, "The recovery directory could not be created.");
  }

  const int64_t savedAt =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::string tail = "-";
  AppendDecimal(tail, savedAt);
  tail += "-r";
  AppendDecimal(tail, documentRevision);
  const size_t reserved = tail.size() + kOverflowSuffix.size() + kExtension.size() + kWriterSuffixBytes;
  const std::string base = RecoveryNameBase(project.Name(), kMaxFileNameBytes - reserved) + tail;

  const auto writeRecovery = [&](JsonStreamWriter& out) {
    out.BeginObject();
    out.Member("documentRevision", static_cast<int64_t>(documentRevision));
    out.Member("savedAtUtcMilliseconds", savedAt);
    if (project.FileState().observed) {
      out.BeginObject("sourceFingerprint");
      out.Member("hash", project.FileState().hash);
      out.Member("kind", kFileFingerprintName);
      out.Member("size", project.FileState().size);
      out.EndObject();
    }
    out.Member("sourcePath", project.Path().string());
    out.Member("version", int64_t{1});
    out.EndObject();
  };
  std::string text;
  JsonStreamWriter out(&text);
  WriteProjectDocument(out, project, writeRecovery);

  // Another running instance may save into the same folder: a name is taken only by a
  // rename that never replaces, so its copy is never overwritten by ours.
  std::filesystem::path target;
  for (int attempt = 0; attempt <= 1000 && target.empty(); ++attempt) {
    std::string name = base;
    if (attempt == 1000) {
      name += kOverflowSuffix;
    } else if (attempt > 0) {
      name += '-';
      AppendDecimal(name, attempt);
    }
    name += kExtension;
    const std::filesystem::path candidate = folder / zk::PathFromUtf8(name);
    std::error_code statusError;
    const auto status = std::filesystem::symlink_status(candidate, statusError);
    if (status.type() != std::filesystem::file_type::not_found) continue;
    if (RecoveryNameHook hook = gNameHook.load(std::memory_order_acquire)) hook(candidate);
    switch (CreateNewFile(candidate, text)) {
      case CreateResult::Created:
        target = candidate;
        break;
      case CreateResult::Taken:
        break;
      case CreateResult::Failed:
        return Fail(error, "The recovery copy could not be written.");
    }
  }
  if (target.empty()) return Fail(error, "The recovery copy could not be written.");

  if (info) {
    info->path = target;
    info->sourcePath = project.Path();
    info->projectName = project.Name();
    info->savedAtUtcMilliseconds = savedAt;
    info->documentRevision = documentRevision;
  }
  if (error) error->clear();
  return true;
}

bool LoadRecoveryProject(const std::filesystem::path& path, Project* project, ProjectRecoveryInfo* info,
                         std::string* error, ProjectLoadReport* report) {
  RecoveryMetadata metadata;
  if (!ReadRecoveryCopy(path, project, &metadata, error, report)) return false;
  if (info) *info = metadata.info;
  return true;
}

void RemoveRecoveryProject(const std::filesystem::path& path) {
  if (path.empty()) return;
  zk::platform::RemoveFile(path);
  zk::platform::RemoveStagingFilesFor(path);
  zk::platform::RemoveFile(zk::platform::BackupPathFor(path));
}

std::vector<ProjectRecoveryInfo> DiscoverRecoveryProjects(const std::filesystem::path& folder, uint64_t limit,
                                                          std::string* error) {
  std::error_code ec;
  const auto folderStatus = std::filesystem::status(folder, ec);
  if (folderStatus.type() == std::filesystem::file_type::not_found) {
    if (error) error->clear();
    return {};
  }
  if (ec) {
    Fail(error, "The recovery directory could not be inspected.");
    return {};
  }

  struct Candidate {
    std::filesystem::file_time_type time;
    ProjectRecoveryInfo info;
  };
  std::vector<Candidate> candidates;
  std::filesystem::directory_iterator it(folder, ec);
  const std::filesystem::directory_iterator end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path path = it->path();
    std::error_code entryError;
    if (!std::filesystem::is_regular_file(path, entryError) || entryError) continue;
    if (!IsProjectPath(path)) continue;
    const std::string name = path.filename().string();
    const size_t staging = name.find(".tmp-");
    if (staging != std::string::npos && staging > 0) {
      const std::filesystem::path owner = path.parent_path() / (name.substr(0, staging) + path.extension().string());
      if (zk::platform::IsStagingPathFor(path, owner)) continue;
    }
    const auto time = std::filesystem::last_write_time(path, entryError);
    if (entryError) continue;
    Project project;
    RecoveryMetadata metadata;
    if (!ReadRecoveryCopy(path, &project, &metadata, nullptr, nullptr)) continue;
    if (IsStale(metadata, time)) {
      RemoveRecoveryProject(path);
      continue;
    }
    candidates.push_back({time, metadata.info});
  }
  if (ec) {
    Fail(error, "The recovery directory could not be inspected.");
    return {};
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.time > b.time; });
  std::vector<ProjectRecoveryInfo> kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i < limit) {
      kept.push_back(std::move(candidates[i].info));
    } else {
      RemoveRecoveryProject(candidates[i].info.path);
    }
  }
  if (error) error->clear();
  return kept;
}

}  // namespace mt::project
