#include "framework/platform/StagingJournal.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "framework/platform/PathUtil.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

bool IsAbsent(const fs::file_status& status) {
  return status.type() == fs::file_type::none || status.type() == fs::file_type::not_found;
}

std::mutex gProcessJournalMutex;
fs::path gProcessJournalDirectory;

void RemoveRecordFiles(const fs::path& record) {
  std::error_code ec;
  fs::remove(record, ec);
  fs::remove(BackupPathFor(record), ec);
}

// The 16 hex digits naming the records of an output.
std::string OutputKeyText(const fs::path& output) {
  char key[24];
  std::snprintf(key, sizeof key, "%016llx",
                static_cast<unsigned long long>(PathTextKey(NormalizePathLexically(output))));
  return key;
}

// The owner of the record no longer writes: its process has ended, or its id
// now belongs to this process in another run.
bool OwnerGone(const StagingRecord& record, const std::function<bool(std::uint64_t)>& processIsRunning) {
  if (!record.ownerRun.empty() && record.ownerProcessId == CurrentProcessId() &&
      record.ownerRun != StagingFileToken()) {
    return true;
  }
  return !(processIsRunning && processIsRunning(record.ownerProcessId));
}

// The backup's staging file that the record's run made while keeping the
// previous output as backup (same run token), or empty for a staging name
// that carries no token in the current form.
fs::path BackupStagingOf(const StagingRecord& record) {
  const std::string name = record.stagingPath.filename().native();
  const std::string prefix = record.outputPath.filename().native() + ".tmp-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
  return PathWithSuffix(BackupPathFor(record.outputPath), L".tmp-" + zk::ToWide(name.substr(prefix.size())));
}

// The record's staging path has the form of a staging file (or folder) of its
// destination, beside it. Checked when a record is read and again just before
// anything is deleted.
bool StagingBelongsTo(const fs::path& staging, const fs::path& output, bool folder) {
  if (staging.empty() || output.empty() || staging == output) return false;
  return folder ? IsStagingFolderFor(staging, output) : IsStagingPathFor(staging, output);
}

// Removes a staging folder named by a record: the files and links directly
// inside (links are not followed), then the folder. False when something in
// it cannot be removed (a sub-folder included): the record then stays.
bool RemoveStagingFolder(const fs::path& folder, StagingSweepResult& result) {
  std::error_code statusError;
  const fs::file_status status = fs::symlink_status(folder, statusError);
  if (IsAbsent(status)) return true;
  if (statusError || status.type() != fs::file_type::directory) return false;
  std::vector<fs::path> entries;
  std::uint64_t bytes = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    const fs::file_status entryStatus = it->symlink_status(entryError);
    if (entryError) return false;
    if (entryStatus.type() == fs::file_type::regular) {
      std::error_code sizeError;
      const std::uintmax_t size = fs::file_size(it->path(), sizeError);
      if (!sizeError) bytes += size;
    } else if (entryStatus.type() != fs::file_type::symlink) {
      return false;
    }
    entries.push_back(it->path());
  }
  if (ec) return false;
  for (const fs::path& entry : entries) {
    if (!RemoveFile(entry)) return false;
  }
  std::error_code removeError;
  fs::remove(folder, removeError);
  if (removeError) return false;
  ++result.removedFiles;
  result.removedBytes += bytes;
  result.removedNames.push_back(zk::ToWide(folder.filename().native()));
  return true;
}

bool RemoveStagingFile(const fs::path& staging, StagingSweepResult& result);

// Removes the files a writer made beside its staging file under the staging
// file's own name and a further extension ("film.mov.tmp-T.pass1"): the token
// in the name ties them to the same run. False when one cannot be removed.
bool RemoveStagingCompanions(const fs::path& staging, StagingSweepResult& result) {
  const std::string prefix = staging.filename().native() + ".";
  std::vector<fs::path> companions;
  std::error_code ec;
  fs::directory_iterator it(staging.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().native();
    std::error_code statusError;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        it->symlink_status(statusError).type() == fs::file_type::regular && !statusError) {
      companions.push_back(it->path());
    }
  }
  for (const fs::path& companion : companions) {
    if (!RemoveStagingFile(companion, result)) return false;
  }
  return true;
}

// Removes one staging file named by a record. False when it is there but could
// not be removed (or is not a regular file): the record then stays.
bool RemoveStagingFile(const fs::path& staging, StagingSweepResult& result) {
  std::error_code statusError;
  const fs::file_status status = fs::status(staging, statusError);
  if (IsAbsent(status)) return true;
  if (statusError || status.type() != fs::file_type::regular) return false;
  std::error_code sizeError;
  const std::uintmax_t size = fs::file_size(staging, sizeError);
  if (sizeError || !RemoveFile(staging)) return false;
  ++result.removedFiles;
  result.removedBytes += size;
  result.removedNames.push_back(zk::ToWide(staging.filename().native()));
  return true;
}

// The staging file of a record that its writer was making when it died
// ("<owner>-<key>.json.tmp-T"): it names no write of its own, so it goes once
// the owner in its name has ended.
bool RecordWriteOfEndedOwner(const fs::path& file, const std::function<bool(std::uint64_t)>& processIsRunning) {
  const std::string name = file.filename().native();
  const std::size_t json = name.find(".json.tmp-");
  if (json == std::string::npos) return false;
  const fs::path recordFile = file.parent_path() / name.substr(0, json + 5);
  if (!IsStagingPathFor(file, recordFile) && !IsStagingPathFor(file, BackupPathFor(recordFile))) return false;
  std::uint64_t owner = 0;
  std::size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && owner < (std::uint64_t{1} << 40); ++i)
    owner = owner * 10 + static_cast<std::uint64_t>(name[i] - '0');
  if (i == 0 || i >= name.size() || name[i] != '-') return false;
  return !(processIsRunning && processIsRunning(owner));
}

// Sweeps the record files of `directory`; with a non-empty `output` only the
// valid records of that output.
StagingSweepResult SweepRecords(const fs::path& directory, const fs::path& output,
                                const std::function<bool(std::uint64_t)>& processIsRunning) {
  StagingSweepResult result;
  if (AppSandboxActive() || directory.empty()) return result;
  std::error_code ec;
  if (!fs::is_directory(directory, ec) || ec) return result;
  const fs::path normalOutput = output.empty() ? fs::path() : NormalizePathLexically(output);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "-" + text + ".json".
  std::string nameEnd;
  if (!output.empty()) {
    nameEnd += '-';
    nameEnd += OutputKeyText(normalOutput);
  }
  nameEnd += ".json";

  std::vector<fs::path> records;
  std::vector<fs::path> abandonedRecordWrites;
  fs::directory_iterator it(directory, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code statusError;
    const std::string name = it->path().filename().native();
    if (!it->is_regular_file(statusError) || statusError) continue;
    if (it->path().extension() == ".json" && name.size() > nameEnd.size() &&
        name.compare(name.size() - nameEnd.size(), nameEnd.size(), nameEnd) == 0) {
      records.push_back(it->path());
    } else if (output.empty() && RecordWriteOfEndedOwner(it->path(), processIsRunning)) {
      abandonedRecordWrites.push_back(it->path());
    }
  }
  std::sort(records.begin(), records.end());
  for (const fs::path& file : abandonedRecordWrites) RemoveFile(file);

  for (const fs::path& recordFile : records) {
    const std::optional<StagingRecord> record = StagingJournal::ReadRecord(recordFile);
    if (!output.empty() && (!record || record->outputPath != normalOutput))
      continue;  // another output's record, or one the start-up sweep judges
    if (!record) {
      RemoveRecordFiles(recordFile);
      ++result.discardedRecords;
      continue;
    }
    if (!OwnerGone(*record, processIsRunning)) continue;
    if (!StagingBelongsTo(record->stagingPath, record->outputPath, record->stagingIsFolder)) {
      RemoveRecordFiles(recordFile);
      ++result.discardedRecords;
      continue;
    }
    const std::uint32_t removedBefore = result.removedFiles;
    if (record->stagingIsFolder) {
      if (!RemoveStagingFolder(record->stagingPath, result)) continue;
    } else {
      if (!RemoveStagingCompanions(record->stagingPath, result)) continue;
      if (!RemoveStagingFile(record->stagingPath, result)) continue;
      const fs::path backupStaging = BackupStagingOf(*record);
      if (!backupStaging.empty() && !RemoveStagingFile(backupStaging, result)) continue;
    }
    if (result.removedFiles != removedBefore)
      result.removedOutputNames.push_back(zk::ToWide(record->outputPath.filename().native()));
    RemoveRecordFiles(recordFile);
  }
  std::sort(result.removedNames.begin(), result.removedNames.end());
  std::sort(result.removedOutputNames.begin(), result.removedOutputNames.end());
  result.removedOutputNames.erase(std::unique(result.removedOutputNames.begin(), result.removedOutputNames.end()),
                                  result.removedOutputNames.end());
  return result;
}

}  // namespace

std::uint64_t CurrentProcessId() {
  return static_cast<std::uint64_t>(::getpid());
}

bool StagingJournalAvailable() {
  return !AppSandboxActive();
}

bool ProcessIsRunning(std::uint64_t processId) {
  if (processId == 0 || processId > static_cast<std::uint64_t>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

fs::path StagingJournal::RecordPathFor(const fs::path& output, std::uint64_t processId) const {
  if (processId == 0 || directory.empty() || output.empty()) return {};
  return directory / (std::to_string(processId) + "-" + OutputKeyText(output) + ".json");
}

bool StagingJournal::Record(const fs::path& output, const fs::path& staging, std::uint64_t processId) const {
  return WriteRecord(output, staging, processId, false);
}

bool StagingJournal::RecordFolder(const fs::path& output, const fs::path& stagingFolder,
                                  std::uint64_t processId) const {
  return WriteRecord(output, stagingFolder, processId, true);
}

bool StagingJournal::WriteRecord(const fs::path& output, const fs::path& staging, std::uint64_t processId,
                                 bool folder) const {
  if (AppSandboxActive() || processId == 0 || directory.empty() || !output.has_root_directory() || staging.empty()) {
    return false;
  }
  const fs::path normalOutput = NormalizePathLexically(output);
  const fs::path normalStaging = NormalizePathLexically(staging);
  if (!StagingBelongsTo(normalStaging, normalOutput, folder)) return false;

  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    std::error_code statusError;
    if (!fs::is_directory(directory, statusError)) return false;
  }
  Json record = Json::MakeObject();
  record.Set("version", Json(std::int64_t{1}));
  record.Set("owner_process_id", Json(processId));
  // The run, so that a later run given the same process id tells itself apart.
  if (processId == CurrentProcessId()) record.Set("owner_run", Json(zk::ToUtf8(StagingFileToken())));
  record.Set("output_path", Json(normalOutput.native()));
  record.Set("staging_path", Json(normalStaging.native()));
  if (folder) record.Set("staging_kind", Json("folder"));
  return Json::WriteFile(RecordPathFor(normalOutput, processId), record, 2);
}

void StagingJournal::Clear(const fs::path& output, std::uint64_t processId) const {
  const fs::path record = RecordPathFor(NormalizePathLexically(output), processId);
  if (!record.empty()) RemoveRecordFiles(record);
}

std::optional<StagingRecord> StagingJournal::ReadRecord(const fs::path& recordFile) {
  if (AppSandboxActive()) return std::nullopt;
  Json json;
  if (!Json::ReadFile(recordFile, &json, nullptr) || !json.IsObject()) return std::nullopt;
  if (json["version"].AsInt(0) != 1) return std::nullopt;
  const fs::path output(zk::ToUtf8(json["output_path"].AsWide()));
  const fs::path staging(zk::ToUtf8(json["staging_path"].AsWide()));
  StagingRecord record;
  record.ownerProcessId = json["owner_process_id"].AsUint(0);
  record.ownerRun = json["owner_run"].AsWide();
  record.outputPath = NormalizePathLexically(output);
  record.stagingPath = NormalizePathLexically(staging);
  const std::string kind = json["staging_kind"].AsString("file");
  if (kind != "file" && kind != "folder") return std::nullopt;
  record.stagingIsFolder = kind == "folder";
  // The absolute test is made on the stored text: normalising would anchor a
  // relative path at whatever the current folder happens to be, and the
  // sweep would then remove files there.
  if (record.ownerProcessId == 0 || !output.has_root_directory() || !staging.has_root_directory() ||
      !StagingBelongsTo(record.stagingPath, record.outputPath, record.stagingIsFolder)) {
    return std::nullopt;
  }
  return record;
}

StagingSweepResult StagingJournal::Sweep(const std::function<bool(std::uint64_t)>& processIsRunning) const {
  return SweepRecords(directory, {}, processIsRunning);
}

StagingSweepResult StagingJournal::SweepOutput(const fs::path& output,
                                               const std::function<bool(std::uint64_t)>& processIsRunning) const {
  if (output.empty()) return {};
  return SweepRecords(directory, output, processIsRunning);
}

void SetProcessStagingJournal(const fs::path& directory) {
  std::lock_guard<std::mutex> lock(gProcessJournalMutex);
  gProcessJournalDirectory = directory;
}

StagingJournal ProcessStagingJournal() {
  std::lock_guard<std::mutex> lock(gProcessJournalMutex);
  return StagingJournal{gProcessJournalDirectory};
}

StagingSweepResult StartProcessStagingJournal(const fs::path& directory) {
  SetProcessStagingJournal(directory);
  return StagingJournal{directory}.Sweep(ProcessIsRunning);
}

StagingRecordScope::StagingRecordScope(const StagingJournal& journal, const fs::path& output) : journal_(journal) {
  if (journal_.directory.empty() || output.empty() || !StagingJournalAvailable()) return;
  output_ = NormalizePathLexically(output);
  journal_.SweepOutput(output_, ProcessIsRunning);
  recorded_ = journal_.Record(output_, StagingPathFor(output_), CurrentProcessId());
}

StagingRecordScope::~StagingRecordScope() {
  if (recorded_) journal_.Clear(output_, CurrentProcessId());
}

}  // namespace zk::platform
