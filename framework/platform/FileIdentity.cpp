#include "framework/platform/FileIdentity.h"

#include <sys/stat.h>
#include <cstdio>

namespace zk::platform {

FileIdentity ReadFileIdentity(const std::filesystem::path& path) {
  FileIdentity identity;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || st.st_size < 0) return identity;
  char serial[32];
  std::snprintf(serial, sizeof serial, "%llx", static_cast<unsigned long long>(st.st_ino));
  identity.device = static_cast<std::int64_t>(st.st_dev);
  identity.size = static_cast<std::int64_t>(st.st_size);
  for (const char* c = serial; *c != '\0'; ++c) identity.fileId.push_back(static_cast<wchar_t>(*c));
  identity.modifiedNs =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  identity.changedNs =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000LL + static_cast<std::int64_t>(st.st_ctim.tv_nsec);
  identity.valid = !identity.fileId.empty();
  return identity;
}

}  // namespace zk::platform
