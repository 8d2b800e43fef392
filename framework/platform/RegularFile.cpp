#include "framework/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace zk::platform {
namespace {

// Closes the descriptor when the read ends, however it ends.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* bytes,
                     FileReadFailure* failure) {
  const auto fail = [&](FileReadFailure why) {
    if (failure != nullptr) *failure = why;
    return false;
  };
  Descriptor file;
  do {
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0)
    return fail(errno == ENOENT || errno == ENOTDIR ? FileReadFailure::Missing : FileReadFailure::Unreadable);
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return fail(FileReadFailure::Unreadable);
  if (!S_ISREG(status.st_mode)) return fail(FileReadFailure::NotRegular);
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes)
    return fail(FileReadFailure::TooLarge);
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(FileReadFailure::Unreadable);
    }
    if (n == 0) break;
    if (content.size() + static_cast<std::uint64_t>(n) > maxBytes) return fail(FileReadFailure::TooLarge);
    content.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes != nullptr) *bytes = std::move(content);
  if (failure != nullptr) *failure = FileReadFailure::None;
  return true;
}

}  // namespace zk::platform
