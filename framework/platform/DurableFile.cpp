#include "framework/platform/DurableFile.h"

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DestinationLock.h"
#include "framework/platform/PathUtil.h"
#include "framework/platform/UserRuntimeDir.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdio.h> // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<CommitStepHook> gCommitStepHook{nullptr};
std::atomic<std::uint64_t> gSiblingCounter{0};

void ReachStep(CommitStep step)
{
    if (CommitStepHook hook = gCommitStepHook.load(std::memory_order_acquire))
        hook(step);
}

bool IsAbsent(const fs::file_status& status)
{
    return status.type() == fs::file_type::none || status.type() == fs::file_type::not_found;
}

// fsync of an open descriptor. Linux has no stronger "full" flush than fsync,
// which already asks the device to write its cache out.
bool FlushDescriptor(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool FlushFolderOf(const fs::path& path)
{
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = FlushDescriptor(fd);
    ::close(fd);
    return flushed;
}

void RemoveQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

std::string HexToken()
{
    // Distinct per process and run, not secret: the process id and two clocks, each
    // folded in whole.
    const std::uint64_t values[] = {
        static_cast<std::uint64_t>(static_cast<std::int64_t>(::getpid())),
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
    };
    std::uint64_t h = zk::kFnv1a64OffsetBasis;
    for (std::uint64_t v : values)
        h = zk::Fnv1a64Step(h, v);
    h ^= h >> 32;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h & 0xffffffffULL));
    return text;
}

bool IsLowerHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

void SetCommitStepHookForTesting(CommitStepHook hook)
{
    gCommitStepHook.store(hook, std::memory_order_release);
}

// ---- Names ------------------------------------------------------------------------

const std::wstring& StagingFileToken()
{
    static const std::wstring token = zk::ToWide(HexToken());
    return token;
}

fs::path PathWithSuffix(const fs::path& path, std::wstring_view suffix)
{
    return fs::path(path.native() + zk::ToUtf8(suffix));
}

fs::path PathWithStemSuffix(const fs::path& path, std::wstring_view suffix)
{
    if (!path.has_extension())
        return PathWithSuffix(path, suffix);
    const std::string name = path.stem().native() + zk::ToUtf8(suffix) + path.extension().native();
    return path.has_parent_path() ? path.parent_path() / name : fs::path(name);
}

fs::path StagingPathFor(const fs::path& destination)
{
    if (destination.empty())
        return {};
    return PathWithStemSuffix(destination, L".tmp-" + StagingFileToken());
}

fs::path BackupPathFor(const fs::path& destination)
{
    return PathWithSuffix(destination, L".bak");
}

bool IsStagingPathFor(const fs::path& candidate, const fs::path& destination)
{
    if (candidate.empty() || destination.empty())
        return false;
    if (NormalizePathLexically(candidate.parent_path()) != NormalizePathLexically(destination.parent_path()))
        return false;
    const std::string name = candidate.filename().native();
    const std::string prefix = destination.stem().native() + ".tmp-";
    const std::string extension = destination.extension().native();
    if (name.size() <= prefix.size() + extension.size())
        return false;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (!extension.empty() && name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - extension.size(); ++i) {
        if (!IsLowerHexDigit(name[i]))
            return false;
    }
    return true;
}

std::size_t RemoveStagingFilesFor(const fs::path& destination)
{
    if (destination.empty() || destination.parent_path().empty())
        return 0;
    std::size_t gone = 0;
    std::error_code ec;
    fs::directory_iterator it(destination.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path candidate = it->path();
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || statusError || !IsStagingPathFor(candidate, destination))
            continue;
        std::error_code removeError;
        const bool removed = fs::remove(candidate, removeError);
        std::error_code afterError;
        if (removed || (!removeError && IsAbsent(fs::status(candidate, afterError))))
            ++gone;
    }
    return gone;
}

fs::path ProcessUniqueSiblingPath(const fs::path& path, std::wstring_view label, std::wstring_view extension)
{
    std::wstring cleaned(label);
    for (wchar_t& c : cleaned) {
        if (c < 32 || c == L'"' || c == L'*' || c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'?' ||
            c == L'\\' || c == L'|') {
            c = L'_';
        }
    }
    while (!cleaned.empty() && (cleaned.back() == L' ' || cleaned.back() == L'.'))
        cleaned.pop_back();
    if (cleaned.empty())
        cleaned = L"media";
    if (cleaned.size() > 160)
        cleaned.resize(160);
    std::wstring ext(extension);
    if (!ext.empty() && ext.front() != L'.')
        ext.insert(ext.begin(), L'.');
    const std::uint64_t n = gSiblingCounter.fetch_add(1) + 1;
    const std::wstring name = cleaned + L"-" + StagingFileToken() + L"-" + std::to_wstring(n) + ext;
    return path.parent_path() / zk::ToUtf8(name);
}

fs::path ProcessUniqueTempDirectory(std::wstring_view name)
{
    fs::path base = UserRuntimeDirectory();
    if (base.empty())
        return {};
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(base, ec);
    if (!ec && !canonical.empty())
        base = std::move(canonical);
    std::wstring cleaned(name);
    for (wchar_t& c : cleaned) {
        if (c < 32 || c == L'/' || c == L':' || c == L'\\')
            c = L'-';
    }
    if (cleaned.empty())
        cleaned = L"zk";
    return base / zk::ToUtf8(cleaned + L"-" + StagingFileToken());
}

// ---- File operations ----------------------------------------------------------------

bool RemoveFile(const fs::path& path)
{
    std::error_code ec;
    if (fs::remove(path, ec))
        return true;
    if (ec)
        return false;
    std::error_code statusError;
    return IsAbsent(fs::status(path, statusError));
}

bool FlushFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = FlushDescriptor(fd);
    ::close(fd);
    return flushed;
}

bool FlushDirectoryChanges(const fs::path& directory)
{
    std::error_code ec;
    if (!fs::is_directory(directory, ec) || ec)
        return false;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = FlushDescriptor(fd);
    ::close(fd);
    return flushed;
}

bool WriteNewFileDurable(const fs::path& path, std::string_view bytes, std::error_code* error)
{
    if (error != nullptr)
        error->clear();
    const auto fail = [&](int err) {
        if (error != nullptr)
            *error = std::error_code(err, std::generic_category());
        return false;
    };
    if (path.empty())
        return fail(EINVAL);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(errno);
    int err = 0;
    for (std::size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (err == 0 && !FlushDescriptor(fd))
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        RemoveQuietly(path);
        return fail(err);
    }
    return true;
}

bool FilesEqual(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (IsAbsent(fs::status(a, ec)) || IsAbsent(fs::status(b, ec)))
        return false;
    const std::uintmax_t sizeA = fs::file_size(a, ec);
    if (ec)
        return false;
    const std::uintmax_t sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB)
        return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    if (!inA || !inB)
        return false;
    std::vector<char> blockA(8192);
    std::vector<char> blockB(8192);
    while (true) {
        inA.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        inB.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        const std::streamsize countA = inA.gcount();
        const std::streamsize countB = inB.gcount();
        if (countA != countB || std::memcmp(blockA.data(), blockB.data(), static_cast<std::size_t>(countA)) != 0)
            return false;
        if (!inA || !inB)
            return true;
    }
}

bool CopyFileDurable(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), ec);
    ec.clear();
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    if (!FlushFile(destination))
        return false;
    return FlushFolderOf(destination);
}

bool KeepUnreadableCopy(const fs::path& path)
{
    constexpr int kMaxCopies = 1000;
    for (int n = 0; n < kMaxCopies; ++n) {
        const std::wstring suffix = n == 0 ? std::wstring(L".unreadable") : L".unreadable." + std::to_wstring(n);
        const fs::path candidate = PathWithSuffix(path, suffix);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(candidate, ec);
        if (!ec && status.type() != fs::file_type::not_found) {
            if (FilesEqual(path, candidate))
                return true;
            continue;
        }
        return CopyFileDurable(path, candidate);
    }
    return false;
}

bool NativeReplaceFile(const fs::path& staging, const fs::path& destination)
{
    // A plain rename fails across file systems (a staging file that was put
    // elsewhere); bring the bytes beside the destination first, then rename.
    if (staging.empty() || destination.empty())
        return false;
    const fs::path nearby = PathWithSuffix(destination, L".replace-" + StagingFileToken() + L".tmp");
    if (!CopyFileDurable(staging, nearby)) {
        RemoveQuietly(nearby);
        return false;
    }
    if (::rename(nearby.c_str(), destination.c_str()) != 0) {
        RemoveQuietly(nearby);
        return false;
    }
    RemoveQuietly(staging);
    return true;
}

bool ReplaceFileDurable(const fs::path& staging, const fs::path& destination)
{
    const int fd = ::open(staging.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = FlushDescriptor(fd);
    if (!flushed) {
        ::close(fd);
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(destination, ec) && !ec) {
        ::close(fd);
        return false;
    }
    // The new file is a new inode; keep the permission bits the user gave the
    // old one (a private file must not become readable by others).
    struct stat old {};
    if (::stat(destination.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    ::close(fd);

    if (::rename(staging.c_str(), destination.c_str()) != 0 && !NativeReplaceFile(staging, destination))
        return false;
    ReachStep(CommitStep::Renamed);
    FlushFolderOf(destination);
    ReachStep(CommitStep::DirectoryFlushed);
    return true;
}

bool MoveFileNoReplace(const fs::path& from, const fs::path& to, std::error_code* error)
{
    if (error != nullptr)
        error->clear();
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the flag: a hard link is created only when
        // nothing exists at `to`, which gives the same guarantee.
        result = ::link(from.c_str(), to.c_str());
        if (result == 0 && ::unlink(from.c_str()) != 0) {
            const int err = errno;
            ::unlink(to.c_str());
            errno = err;
            result = -1;
        }
    }
    if (result != 0) {
        if (error != nullptr)
            *error = std::error_code(errno, std::generic_category());
        return false;
    }
    return true;
}

namespace {

// CommitFile's work; the caller holds the destination's local write lock.
bool CommitFileLocked(const fs::path& staging, const fs::path& destination, const fs::path& backup)
{
    if (!FlushFile(staging)) {
        RemoveQuietly(staging);
        return false;
    }
    ReachStep(CommitStep::StagingFlushed);
    if (FilesEqual(staging, destination)) {
        RemoveQuietly(staging);
        return true;
    }
    std::error_code ec;
    if (!IsAbsent(fs::status(destination, ec))) {
        if (!CopyFileDurable(destination, backup)) {
            RemoveQuietly(staging);
            return false;
        }
        ReachStep(CommitStep::BackupCopied);
    }
    if (!ReplaceFileDurable(staging, destination)) {
        RemoveQuietly(staging);
        return false;
    }
    return true;
}

} // namespace

bool CommitFile(const fs::path& staging, const fs::path& destination, const fs::path& backup)
{
    detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
    return CommitFileLocked(staging, destination, backup);
}

bool CommitTextFile(const fs::path& destination, std::string_view bytes)
{
    const fs::path staging = StagingPathFor(destination);
    if (staging.empty())
        return false;
    // The staging name is the same for every commit of this destination in
    // the run: a second writer would remove or rewrite it under the first.
    detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
    RemoveQuietly(staging);
    std::FILE* file = std::fopen(staging.c_str(), "wbe");
    if (file == nullptr)
        return false;
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !flushed || !closed) {
        RemoveQuietly(staging);
        return false;
    }
    ReachStep(CommitStep::StagingWritten);
    return CommitFileLocked(staging, destination, BackupPathFor(destination));
}

bool RestoreFile(const fs::path& source, const fs::path& destination)
{
    const fs::path temporary = PathWithSuffix(destination, L".recovery-" + StagingFileToken() + L".tmp");
    detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
    RemoveQuietly(temporary);
    if (!CopyFileDurable(source, temporary)) {
        RemoveQuietly(temporary);
        return false;
    }
    if (!ReplaceFileDurable(temporary, destination)) {
        RemoveQuietly(temporary);
        return false;
    }
    return true;
}

// ---- Atomic creation ------------------------------------------------------------------

AtomicFileWriteResult CreateFileAtomicallyDetailed(const fs::path& destination, const StagingProducer& producer)
{
    if (destination.empty() || !producer)
        return AtomicFileWriteResult::InvalidDestination;

    detail::DestinationLocalWriteLock localLock(destination);
    if (!localLock.held())
        return AtomicFileWriteResult::DestinationBusy;

    const detail::DestinationRevision before = detail::ReadDestinationRevision(destination);
    if (!before.valid)
        return AtomicFileWriteResult::DestinationUnavailable;

    const fs::path staging = StagingPathFor(destination);
    if (staging.empty() || staging == destination)
        return AtomicFileWriteResult::InvalidDestination;

    RemoveQuietly(staging);
    bool produced = false;
    try {
        produced = producer(staging);
    } catch (...) {
        produced = false;
    }
    if (!produced) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::ProducerFailed;
    }

    detail::DestinationPublishLock publishLock(destination, /*strict=*/false);
    if (!publishLock.held()) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::DestinationBusy;
    }
    const detail::DestinationRevision after = detail::ReadDestinationRevision(destination);
    if (!detail::SameDestinationRevision(before, after)) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::DestinationChanged;
    }
    if (!ReplaceFileDurable(staging, destination)) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::ReplaceFailed;
    }
    return AtomicFileWriteResult::Committed;
}

bool CreateFileAtomically(const fs::path& destination, const StagingProducer& producer)
{
    return CreateFileAtomicallyDetailed(destination, producer) == AtomicFileWriteResult::Committed;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& destination)
{
    return CreateFileAtomically(destination,
                                [&source](const fs::path& staging) { return CopyFileDurable(source, staging); });
}

} // namespace zk::platform
