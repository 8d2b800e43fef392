#include "project/exporting/RenderSettingsFile.h"

#include "framework/platform/Json.h"
#include "project/exporting/RenderSettingsJson.h"
#include "project/exporting/RenderSettingsValidation.h"

namespace mt::project {

using zk::platform::Json;
using zk::platform::JsonFileRead;
using zk::platform::JsonFileStatus;

bool SaveRenderSettingsFile(const std::filesystem::path& path, const RenderSettings& settings) {
  if (path.empty()) return false;
  if (!ValidateRenderSettings(settings).errors.empty()) return false;
  Json document = Json::MakeObject();
  document.Set("kind", Json(kRenderSettingsFileKind));
  WriteRenderSettings(document, "settings", settings);
  return Json::WriteFile(path, document, 2);
}

bool LoadRenderSettingsFile(const std::filesystem::path& path, RenderSettings* out, std::string* error,
                            RenderSettingsLoadReport* report) {
  if (error) error->clear();
  if (report) report->usedBackup = false;
  if (out == nullptr) {
    if (error) *error = "No render settings destination was provided.";
    return false;
  }
  RenderSettings candidate;
  std::string check;
  const auto accept = [&](const Json& document) {
    check.clear();
    if (document["kind"].AsStringView() != kRenderSettingsFileKind) {
      check = "The file is not a render settings file.";
      return false;
    }
    RenderSettings read;
    if (!ReadRenderSettings(document, "settings", &read, &check)) return false;
    candidate = std::move(read);
    return true;
  };
  Json document;
  const JsonFileRead read = Json::ReadFileWithBackup(path, &document, accept);
  if (read.status == JsonFileStatus::Loaded || read.status == JsonFileStatus::LoadedFromBackup) {
    *out = std::move(candidate);
    if (report) report->usedBackup = read.status == JsonFileStatus::LoadedFromBackup;
    return true;
  }
  if (error) {
    if (!check.empty()) {
      *error = check;
    } else if (!read.primaryError.empty()) {
      *error = read.primaryError;
    } else if (!read.backupError.empty()) {
      *error = read.backupError;
    } else {
      *error = "The render settings file and its backup could not be loaded.";
    }
  }
  return false;
}

}  // namespace mt::project
