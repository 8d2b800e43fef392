#pragma once
// The automation session file, "automation-session.json" in the data folder:
// it tells a client run by the same user which process answers, where its
// link endpoint listens and the session nonce both ends derive the link from.
// The host writes it when it starts and removes it (only its own) when it
// stops; clients read it to find the live application.
//
//   { "endpoint": "...", "nonce": "<64 hex digits>", "process_id": N,
//     "schema_version": 1, "transport": "zk-link-local-user" }
//
// Written durably, then made owner read-write only (0600) whatever the
// process's file-creation mask; a file others could read is never left.
// No state; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zk::automation {

struct SessionInfo {
  std::int32_t schema_version = 0;  // 1
  std::uint64_t process_id = 0;     // 0: none
  std::string nonce;                // 64 hexadecimal digits, new at every start of the host
  std::string endpoint;             // the socket path the host's link endpoint listens on
};

// The data folder of the running application joined with the file name;
// nothing when the folders cannot be resolved.
std::optional<std::filesystem::path> AutomationSessionPath();
// The file of the application whose product code is `applicationName` (the
// running one's for an empty name): its data folder under $XDG_DATA_HOME, else
// ~/.local/share; nothing when neither that nor HOME is set.
std::optional<std::filesystem::path> AutomationSessionPathFor(std::wstring_view applicationName);

bool WriteSessionInfo(const std::filesystem::path& path, const SessionInfo& info);
// True with `info` filled when the file holds a valid session (version 1, a
// process id, a 64-digit hexadecimal nonce, an endpoint); otherwise false,
// `info` unchanged, and *error (when given) says why.
bool ReadSessionInfo(const std::filesystem::path& path, SessionInfo& info, std::string* error = nullptr);
// Removes the file only while it still carries `nonce`, so a host that stops
// never deletes the file of a newer run.
void RemoveOwnedSessionInfo(const std::filesystem::path& path, std::string_view nonce);

}  // namespace zk::automation
