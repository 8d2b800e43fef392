#include "project/file/ProjectFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "framework/core/Unicode.h"
#include "framework/platform/PathUtil.h"

namespace mt::project {
namespace {

// A byte count for a message: whole GiB or MiB where it is one, else bytes.
std::string SizeText(uint64_t bytes) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes) noexcept {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::filesystem::path NormalizedProjectFilePath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec || canonical.empty()) return zk::platform::NormalizePathLexically(path);
    return canonical.lexically_normal();
}

bool ReadProjectFileBytes(const std::filesystem::path& path, std::string* bytes, uint64_t maxBytes,
                          FileReadFailure* failure) {
    const auto fail = [&](FileReadFailure why) {
        if (failure) *failure = why;
        return false;
    };
    // Open without blocking (a FIFO named by automation must not hang the worker), then
    // look at what was opened rather than at the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno == ENOENT ? FileReadFailure::Missing : FileReadFailure::Unreadable);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return fail(FileReadFailure::Unreadable);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(FileReadFailure::NotRegular);
    }
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > maxBytes) {
        ::close(fd);
        return fail(FileReadFailure::TooLarge);
    }
    std::string content;
    content.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail(FileReadFailure::Unreadable);
        }
        if (n == 0) break;
        if (content.size() + static_cast<uint64_t>(n) > maxBytes) {
            ::close(fd);
            return fail(FileReadFailure::TooLarge);
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (bytes) *bytes = std::move(content);
    if (failure) *failure = FileReadFailure::None;
    return true;
}

ProjectFileState FileStateOf(const std::filesystem::path& path, std::string_view bytes) {
    ProjectFileState state;
    state.path = NormalizedProjectFilePath(path).string();
    state.size = bytes.size();
    state.hash = Fnv1a64(bytes);
    state.observed = true;
    return state;
}

ProjectFileState ObserveProjectFile(const std::filesystem::path& path, uint64_t maxBytes) {
    std::string bytes;
    if (path.empty() || !ReadProjectFileBytes(path, &bytes, maxBytes)) return {};
    return FileStateOf(path, bytes);
}

std::string ProjectFileReadMessage(FileReadFailure failure, uint64_t maxBytes) {
    switch (failure) {
        case FileReadFailure::NotRegular:
            return "The project path does not name a regular file. Choose a project file.";
        case FileReadFailure::Missing:
            return "The project file could not be found. If it was moved or renamed, open it from where it is now.";
        case FileReadFailure::TooLarge:
            return "The project file is larger than the " + SizeText(maxBytes) +
                   " this editor opens. Raise the project size limit in the settings or choose another file.";
        default:
            return "The project file could not be read.";
    }
}

}  // namespace mt::project
