// Json::ReadFile, Json::ReadFileWithBackup and Json::WriteFile.
//
// A file the program cannot use is never lost: before its backup takes its
// place, a durable copy of it is kept beside it as name + ".unreadable" (then
// ".unreadable.1", ".unreadable.2", ... for later, different bad copies), so
// every bad version stays available for recovery by hand.

#include "framework/platform/Json.h"

#include "framework/platform/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zk::platform {
namespace {

constexpr const char* kNotUsable = "not usable by this version";

bool PathExists(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return false;
  return status.type() != std::filesystem::file_type::not_found;
}

bool StartsWithCanceled(const std::string& message) {
  return message.rfind("canceled", 0) == 0;
}

struct Attempt {
  bool ok = false;
  bool refusedByValidator = false;  // parsed, but this version cannot use it
};

Attempt ReadAndValidate(const std::filesystem::path& path, Json& scratch, std::string& error,
                        const Json::Validator& validate, const Json::CancelTest& cancelled, std::size_t maxBytes) {
  Attempt attempt;
  error.clear();
  if (!Json::ReadFile(path, &scratch, &error, cancelled, maxBytes)) return attempt;
  if (validate && !validate(scratch)) {
    if (error.empty()) error = kNotUsable;
    attempt.refusedByValidator = true;
    return attempt;
  }
  attempt.ok = true;
  return attempt;
}

}  // namespace

bool Json::ReadFile(const std::filesystem::path& path, Json* out, std::string* error, const CancelTest& cancelled,
                    std::size_t maxBytes) {
  auto fail = [error](const char* message) {
    if (error) *error = message;
    return false;
  };
  if (cancelled && cancelled()) return fail("canceled");
  if (!PathExists(path)) return fail("file not found");

  // Without O_NONBLOCK opening a FIFO waits for a writer forever; only a
  // regular file is read, so a FIFO or a device (/dev/zero never ends) is
  // refused before the first byte.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail("cannot open file");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("cannot open file");
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return fail("file exceeds the read size limit");

  try {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
    char chunk[8192];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        return fail("cannot read complete file");
      }
      if (got == 0) break;
      const auto count = static_cast<std::size_t>(got);
      if (count > maxBytes - bytes.size()) return fail("file exceeds the read size limit");
      bytes.append(chunk, count);
      if (cancelled && cancelled()) return fail("canceled");
    }
    return Parse(bytes, out, error, cancelled, {}, false);
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to read the file");
  } catch (const std::length_error&) {
    return fail("not enough memory to read the file");
  }
}

JsonFileRead Json::ReadFileWithBackup(const std::filesystem::path& path, Json* out, const Validator& validate,
                                      const CancelTest& cancelled, std::size_t maxBytes) {
  JsonFileRead result;
  if (out == nullptr) return result;  // Missing
  if (cancelled && cancelled()) {
    result.status = JsonFileStatus::Canceled;
    return result;
  }
  const std::filesystem::path backup = BackupPathFor(path);
  const bool fileExists = PathExists(path);
  const bool backupExists = PathExists(backup);
  if (!fileExists && !backupExists) return result;  // Missing

  Attempt primary;
  if (fileExists) {
    Json scratch;
    primary = ReadAndValidate(path, scratch, result.primaryError, validate, cancelled, maxBytes);
    if (primary.ok) {
      *out = std::move(scratch);
      result.primaryError.clear();
      result.status = JsonFileStatus::Loaded;
      return result;
    }
    if (StartsWithCanceled(result.primaryError) || (cancelled && cancelled())) {
      result.status = JsonFileStatus::Canceled;
      return result;
    }
    if (!backupExists) {
      KeepUnreadableCopy(path);
      result.status = JsonFileStatus::Unreadable;
      return result;
    }
  }

  Json scratch;
  const Attempt second = ReadAndValidate(backup, scratch, result.backupError, validate, cancelled, maxBytes);
  if (second.ok) {
    *out = std::move(scratch);
    result.backupError.clear();
    result.status = JsonFileStatus::LoadedFromBackup;
    if (!fileExists) {
      RestoreFile(backup, path);
    } else if (!primary.refusedByValidator) {
      // The bad file is replaced only once a copy of it is safe aside.
      if (KeepUnreadableCopy(path)) RestoreFile(backup, path);
    } else {
      // The file parsed but this version cannot use it (typically a newer
      // version wrote it): keep a copy aside and leave the file as it is.
      KeepUnreadableCopy(path);
    }
    return result;
  }
  if (StartsWithCanceled(result.backupError) || (cancelled && cancelled())) {
    result.status = JsonFileStatus::Canceled;
    return result;
  }
  if (fileExists) KeepUnreadableCopy(path);
  KeepUnreadableCopy(backup);
  result.status = JsonFileStatus::Unreadable;
  return result;
}

bool Json::WriteFile(const std::filesystem::path& path, const Json& value, int indent) {
  try {
    return CommitTextFile(path, value.Write(indent));
  } catch (const std::bad_alloc&) {
    return false;  // the text did not fit in memory; the old file stays
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace zk::platform
