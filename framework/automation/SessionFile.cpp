#include "framework/automation/SessionFile.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/Json.h"

#include <cstdlib>
#include <system_error>

namespace zk::automation {

using zk::platform::Json;

namespace {

constexpr const char* kFileName = "automation-session.json";

bool IsHexNonce(std::string_view nonce) {
  if (nonce.size() != 64) return false;
  for (const char c : nonce) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::optional<std::filesystem::path> EnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> AutomationSessionPath() {
  const std::optional<zk::platform::AppPaths> paths = zk::platform::ResolveAppPaths();
  if (!paths) return std::nullopt;
  return paths->dataDirectory / kFileName;
}

std::optional<std::filesystem::path> AutomationSessionPathFor(std::wstring_view applicationName) {
  if (applicationName.empty()) return AutomationSessionPath();
  std::optional<std::filesystem::path> dataHome = EnvPath("XDG_DATA_HOME");
  if (!dataHome) {
    const std::optional<std::filesystem::path> home = EnvPath("HOME");
    if (!home) return std::nullopt;
    dataHome = *home / ".local" / "share";
  }
  return *dataHome / zk::PathFromWide(applicationName) / kFileName;
}

namespace {

// The file, its staging copy and its backup are only ever inside a folder no
// other user can enter: the staging copy is created before its mode can be set.
bool MakePrivateFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return false;
  const fs::file_status status = fs::status(folder, ec);
  return !ec && fs::is_directory(status) && status.permissions() == fs::perms::owner_all;
}

bool MakeOwnerOnly(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  return !ec;
}

}  // namespace

bool WriteSessionInfo(const std::filesystem::path& path, const SessionInfo& info) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!MakePrivateFolder(folder)) return false;
  Json object = Json::MakeObject();
  object.Set("schema_version", Json(std::int64_t{info.schema_version}));
  object.Set("process_id", Json(info.process_id));
  object.Set("nonce", Json(info.nonce));
  object.Set("endpoint", Json(info.endpoint));
  object.Set("transport", Json("zk-link-local-user"));
  if (!Json::WriteFile(path, object, 2)) return false;
  std::error_code ec;
  if (!MakeOwnerOnly(path)) {
    std::filesystem::remove(path, ec);
    return false;
  }
  const std::filesystem::path backup = std::filesystem::path(path.native() + ".bak");
  if (std::filesystem::exists(backup, ec) && !MakeOwnerOnly(backup)) std::filesystem::remove(backup, ec);
  return true;
}

bool ReadSessionInfo(const std::filesystem::path& path, SessionInfo& info, std::string* error) {
  constexpr const char* kNotObject = "automation session file is not a JSON object";
  Json document;
  std::string readError;
  if (!Json::ReadFile(path, &document, &readError)) {
    if (error) *error = readError.empty() ? kNotObject : readError;
    return false;
  }
  if (!document.IsObject()) {
    if (error) *error = kNotObject;
    return false;
  }
  SessionInfo read;
  read.schema_version = static_cast<std::int32_t>(document["schema_version"].AsInt(0));
  read.process_id = document["process_id"].AsUint(0);
  read.nonce = document["nonce"].AsString();
  read.endpoint = document["endpoint"].AsString();
  if (document["schema_version"].AsInt(0) != 1 || read.process_id == 0 || !IsHexNonce(read.nonce) ||
      read.endpoint.empty()) {
    if (error) *error = "automation session file has invalid required fields";
    return false;
  }
  info = std::move(read);
  return true;
}

void RemoveOwnedSessionInfo(const std::filesystem::path& path, std::string_view nonce) {
  SessionInfo info;
  if (!ReadSessionInfo(path, info, nullptr) || info.nonce != nonce) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace zk::automation
