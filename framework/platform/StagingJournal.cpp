#include "framework/platform/StagingJournal.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "framework/platform/PathUtil.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

bool IsAbsent(const fs::file_status& status)
{
    return status.type() == fs::file_type::none || status.type() == fs::file_type::not_found;
}

void RemoveRecordFiles(const fs::path& record)
{
    std::error_code ec;
    fs::remove(record, ec);
    fs::remove(BackupPathFor(record), ec);
}

} // namespace

std::uint64_t CurrentProcessId()
{
    return static_cast<std::uint64_t>(::getpid());
}

bool StagingJournalAvailable()
{
    return !AppSandboxActive();
}

fs::path StagingJournal::RecordPathFor(const fs::path& output, std::uint64_t processId) const
{
    if (processId == 0 || directory.empty() || output.empty())
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "%llu-%016llx.json", static_cast<unsigned long long>(processId),
                  static_cast<unsigned long long>(PathTextKey(NormalizePathLexically(output))));
    return directory / name;
}

bool StagingJournal::Record(const fs::path& output, const fs::path& staging, std::uint64_t processId) const
{
    if (AppSandboxActive() || processId == 0 || directory.empty() || !output.has_root_directory() ||
        staging.empty()) {
        return false;
    }
    const fs::path normalOutput = NormalizePathLexically(output);
    const fs::path normalStaging = NormalizePathLexically(staging);
    if (normalOutput == normalStaging || !IsStagingPathFor(normalStaging, normalOutput))
        return false;

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        std::error_code statusError;
        if (!fs::is_directory(directory, statusError))
            return false;
    }
    Json record = Json::MakeObject();
    record.Set("version", Json(std::int64_t{1}));
    record.Set("owner_process_id", Json(processId));
    record.Set("output_path", Json(normalOutput.native()));
    record.Set("staging_path", Json(normalStaging.native()));
    return Json::WriteFile(RecordPathFor(normalOutput, processId), record, 2);
}

void StagingJournal::Clear(const fs::path& output, std::uint64_t processId) const
{
    const fs::path record = RecordPathFor(NormalizePathLexically(output), processId);
    if (!record.empty())
        RemoveRecordFiles(record);
}

std::optional<StagingRecord> StagingJournal::ReadRecord(const fs::path& recordFile)
{
    if (AppSandboxActive())
        return std::nullopt;
    Json json;
    if (!Json::ReadFile(recordFile, &json, nullptr) || !json.IsObject())
        return std::nullopt;
    if (json["version"].AsInt(0) != 1)
        return std::nullopt;
    const fs::path output(zk::ToUtf8(json["output_path"].AsWide()));
    const fs::path staging(zk::ToUtf8(json["staging_path"].AsWide()));
    StagingRecord record;
    record.ownerProcessId = json["owner_process_id"].AsUint(0);
    record.outputPath = NormalizePathLexically(output);
    record.stagingPath = NormalizePathLexically(staging);
    // The absolute test is made on the stored text: normalising would anchor a
    // relative path at whatever the current folder happens to be, and the
    // sweep would then remove files there.
    if (record.ownerProcessId == 0 || !output.has_root_directory() || !staging.has_root_directory() ||
        !IsStagingPathFor(record.stagingPath, record.outputPath)) {
        return std::nullopt;
    }
    return record;
}

StagingSweepResult StagingJournal::Sweep(const std::function<bool(std::uint64_t)>& processIsRunning) const
{
    StagingSweepResult result;
    if (AppSandboxActive() || directory.empty())
        return result;
    std::error_code ec;
    if (!fs::is_directory(directory, ec) || ec)
        return result;

    std::vector<fs::path> records;
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        if (it->is_regular_file(statusError) && !statusError && it->path().extension() == ".json")
            records.push_back(it->path());
    }
    std::sort(records.begin(), records.end());

    for (const fs::path& recordFile : records) {
        const std::optional<StagingRecord> record = ReadRecord(recordFile);
        if (!record) {
            RemoveRecordFiles(recordFile);
            ++result.discardedRecords;
            continue;
        }
        if (processIsRunning && processIsRunning(record->ownerProcessId))
            continue;

        std::error_code statusError;
        const fs::file_status status = fs::status(record->stagingPath, statusError);
        if (!IsAbsent(status)) {
            if (statusError || status.type() != fs::file_type::regular)
                continue;
            std::error_code sizeError;
            const std::uintmax_t size = fs::file_size(record->stagingPath, sizeError);
            if (sizeError || !RemoveFile(record->stagingPath))
                continue;
            ++result.removedFiles;
            result.removedBytes += size;
            result.removedNames.push_back(zk::ToWide(record->stagingPath.filename().native()));
        }
        RemoveRecordFiles(recordFile);
    }
    std::sort(result.removedNames.begin(), result.removedNames.end());
    return result;
}

} // namespace zk::platform
