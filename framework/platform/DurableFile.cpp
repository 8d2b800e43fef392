#include "framework/platform/DurableFile.h"

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DestinationLock.h"
#include "framework/platform/PathUtil.h"
#include "framework/platform/UserRuntimeDir.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<CommitStepHook> gCommitStepHook{nullptr};
std::atomic<BackupCopyHook> gBackupCopyHook{nullptr};
std::atomic<std::uint64_t> gSiblingCounter{0};
constexpr int kMaxUnreadableCopies = 1000;

void ReachStep(CommitStep step) {
  if (CommitStepHook hook = gCommitStepHook.load(std::memory_order_acquire)) hook(step);
}

bool IsAbsent(const fs::file_status& status) {
  return status.type() == fs::file_type::none || status.type() == fs::file_type::not_found;
}

// fsync of an open descriptor. Linux has no stronger "full" flush than fsync,
// which already asks the device to write its cache out.
bool FlushDescriptor(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool FlushFolderOf(const fs::path& path) {
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = FlushDescriptor(fd);
  ::close(fd);
  return flushed;
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string HexToken() {
  // Distinct per process and run, not secret: the process id and two clocks, each
  // folded in whole.
  const std::uint64_t values[] = {
      static_cast<std::uint64_t>(static_cast<std::int64_t>(::getpid())),
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
  };
  std::uint64_t h = zk::kFnv1a64OffsetBasis;
  for (std::uint64_t v : values) h = zk::Fnv1a64Step(h, v);
  h ^= h >> 32;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h & 0xffffffffULL));
  return text;
}

bool IsLowerHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// One or more digits of a staging token.
bool IsTokenText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsLowerHexDigit(c)) return false;
  }
  return true;
}

// The label of a ProcessUniqueSiblingPath as it appears in the name.
std::wstring SiblingLabel(std::wstring_view label) {
  std::wstring cleaned(label);
  for (wchar_t& c : cleaned) {
    if (c < 32 || c == L'"' || c == L'*' || c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'?' ||
        c == L'\\' || c == L'|') {
      c = L'_';
    }
  }
  while (!cleaned.empty() && (cleaned.back() == L' ' || cleaned.back() == L'.')) cleaned.pop_back();
  if (cleaned.empty()) cleaned = L"media";
  if (cleaned.size() > 160) cleaned.resize(160);
  return cleaned;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the regular file `source` into a file created at `destination`
// (nothing may be there: a link planted under the name is never followed) with
// the source's permission bits, and flushes it to the device. `hook` (may be
// null) sees the byte count after each block and may fail the write there.
// The caller removes `destination` after a failure.
bool CopyBytes(const fs::path& source, const fs::path& destination, BackupCopyHook hook) {
  // Without blocking: a FIFO at the source would wait for a writer forever.
  // Only a regular file is copied.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return false;
  struct stat status {};
  if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(in);
    return false;
  }
  const mode_t mode = status.st_mode & 0777;
  const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> block(64 * 1024);
  std::uint64_t written = 0;
  bool ok = true;
  while (ok) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, block.data(), static_cast<std::size_t>(n));
    written += static_cast<std::uint64_t>(n);
    if (ok && hook != nullptr && !hook(written)) {
      errno = ENOSPC;
      ok = false;
    }
  }
  // The umask narrowed the bits at creation; the copy keeps the source's.
  ok = ok && ::fchmod(out, mode) == 0 && FlushDescriptor(out);
  ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

fs::path UnreadableCopyPath(const fs::path& path, int n) {
  return PathWithSuffix(path, n == 0 ? std::wstring(L".unreadable") : L".unreadable." + std::to_wstring(n));
}

// The previous destination, whole, under the backup's staging name: its own
// inode when a hard link can be made (no bytes move, no space is needed, and
// the old file's permission bits do not matter), else a copy.
bool StageBackup(const fs::path& destination, const fs::path& staging) {
  struct stat status {};
  if (::stat(destination.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const BackupCopyHook hook = gBackupCopyHook.load(std::memory_order_acquire);
  if (hook == nullptr && ::linkat(AT_FDCWD, destination.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    // The old destination was normally committed (and flushed) here; when
    // someone else wrote it, flush it now. A file this user may not read
    // cannot be flushed, but is no less whole for that.
    FlushFile(staging);
    return true;
  }
  return CopyBytes(destination, staging, hook);
}

// Makes the current destination the backup. The backup is replaced by one
// rename and never written in place, so any failure leaves it as it was.
bool RefreshBackup(const fs::path& destination, const fs::path& backup) {
  const fs::path staging = StagingPathFor(backup);
  if (staging.empty()) return false;
  std::error_code ec;
  if (backup.has_parent_path()) fs::create_directories(backup.parent_path(), ec);
  RemoveQuietly(staging);
  if (!StageBackup(destination, staging)) {
    RemoveQuietly(staging);
    return false;
  }
  ReachStep(CommitStep::BackupStaged);
  if (::rename(staging.c_str(), backup.c_str()) != 0) {
    RemoveQuietly(staging);
    return false;
  }
  // A rename between two names of one inode (a backup that already was a
  // link of the destination) does nothing and leaves the staging name.
  RemoveQuietly(staging);
  // Best effort, as for the destination's own rename: whether or not the
  // entry reaches the device, the backup is one whole file.
  FlushFolderOf(backup);
  return true;
}

}  // namespace

void SetCommitStepHookForTesting(CommitStepHook hook) {
  gCommitStepHook.store(hook, std::memory_order_release);
}

void SetBackupCopyHookForTesting(BackupCopyHook hook) {
  gBackupCopyHook.store(hook, std::memory_order_release);
}

// ---- Names ------------------------------------------------------------------------

const std::wstring& StagingFileToken() {
  static const std::wstring token = zk::ToWide(HexToken());
  return token;
}

fs::path PathWithSuffix(const fs::path& path, std::wstring_view suffix) {
  return fs::path(path.native() + zk::ToUtf8(suffix));
}

fs::path PathWithStemSuffix(const fs::path& path, std::wstring_view suffix) {
  if (!path.has_extension()) return PathWithSuffix(path, suffix);
  const std::string name = path.stem().native() + zk::ToUtf8(suffix) + path.extension().native();
  return path.has_parent_path() ? path.parent_path() / name : fs::path(name);
}

fs::path StagingPathFor(const fs::path& destination) {
  if (destination.empty()) return {};
  return PathWithSuffix(destination, L".tmp-" + StagingFileToken());
}

fs::path BackupPathFor(const fs::path& destination) {
  return PathWithSuffix(destination, L".bak");
}

bool IsStagingPathFor(const fs::path& candidate, const fs::path& destination) {
  if (candidate.empty() || destination.empty()) return false;
  if (NormalizePathLexically(candidate.parent_path()) != NormalizePathLexically(destination.parent_path()))
    return false;
  const std::string name = candidate.filename().native();
  const std::string_view nameView(name);
  const std::string current = destination.filename().native() + ".tmp-";
  if (nameView.size() > current.size() && nameView.substr(0, current.size()) == current &&
      IsTokenText(nameView.substr(current.size()))) {
    return true;
  }
  // The form of earlier versions: the token before the extension.
  const std::string prefix = destination.stem().native() + ".tmp-";
  const std::string extension = destination.extension().native();
  if (nameView.size() <= prefix.size() + extension.size()) return false;
  if (nameView.substr(0, prefix.size()) != prefix) return false;
  if (!extension.empty() && nameView.substr(nameView.size() - extension.size()) != extension) return false;
  return IsTokenText(nameView.substr(prefix.size(), nameView.size() - prefix.size() - extension.size()));
}

fs::path StagingFolderFor(const fs::path& destination) {
  if (destination.empty() || destination.filename().empty()) return {};
  return ProcessUniqueSiblingPath(destination, L"." + zk::ToWide(destination.filename().native()) + L".zul-stage", L"");
}

bool IsStagingFolderFor(const fs::path& candidate, const fs::path& destination) {
  if (candidate.empty() || destination.empty() || destination.filename().empty()) return false;
  if (NormalizePathLexically(candidate.parent_path()) != NormalizePathLexically(destination.parent_path()))
    return false;
  const std::string name = candidate.filename().native();
  const std::string prefix =
      zk::ToUtf8(SiblingLabel(L"." + zk::ToWide(destination.filename().native()) + L".zul-stage")) + "-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !IsTokenText(rest.substr(0, dash))) return false;
  const std::string_view counter = rest.substr(dash + 1);
  if (counter.empty()) return false;
  for (char c : counter) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::size_t RemoveStagingFilesFor(const fs::path& destination) {
  if (destination.empty() || destination.parent_path().empty()) return 0;
  std::size_t gone = 0;
  std::error_code ec;
  fs::directory_iterator it(destination.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path candidate = it->path();
    std::error_code statusError;
    if (!it->is_regular_file(statusError) || statusError || !IsStagingPathFor(candidate, destination)) continue;
    std::error_code removeError;
    const bool removed = fs::remove(candidate, removeError);
    std::error_code afterError;
    if (removed || (!removeError && IsAbsent(fs::status(candidate, afterError)))) ++gone;
  }
  return gone;
}

fs::path ProcessUniqueSiblingPath(const fs::path& path, std::wstring_view label, std::wstring_view extension) {
  const std::wstring cleaned = SiblingLabel(label);
  std::wstring ext(extension);
  if (!ext.empty() && ext.front() != L'.') ext.insert(ext.begin(), L'.');
  const std::uint64_t n = gSiblingCounter.fetch_add(1) + 1;
  const std::wstring name = cleaned + L"-" + StagingFileToken() + L"-" + std::to_wstring(n) + ext;
  return path.parent_path() / zk::ToUtf8(name);
}

fs::path ProcessUniqueTempDirectory(std::wstring_view name) {
  fs::path base = UserRuntimeDirectory();
  if (base.empty()) return {};
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(base, ec);
  if (!ec && !canonical.empty()) base = std::move(canonical);
  std::wstring cleaned(name);
  for (wchar_t& c : cleaned) {
    if (c < 32 || c == L'/' || c == L':' || c == L'\\') c = L'-';
  }
  if (cleaned.empty()) cleaned = L"zk";
  return base / zk::ToUtf8(cleaned + L"-" + StagingFileToken());
}

// ---- File operations ----------------------------------------------------------------

bool RemoveFile(const fs::path& path) {
  std::error_code ec;
  if (fs::remove(path, ec)) return true;
  if (ec) return false;
  std::error_code statusError;
  return IsAbsent(fs::status(path, statusError));
}

bool FlushFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = FlushDescriptor(fd);
  ::close(fd);
  return flushed;
}

bool FlushDirectoryChanges(const fs::path& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec) || ec) return false;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = FlushDescriptor(fd);
  ::close(fd);
  return flushed;
}

bool WriteNewFileDurable(const fs::path& path, std::string_view bytes, std::error_code* error) {
  if (error != nullptr) error->clear();
  const auto fail = [&](int err) {
    if (error != nullptr) *error = std::error_code(err, std::generic_category());
    return false;
  };
  if (path.empty()) return fail(EINVAL);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  if (err == 0 && !FlushDescriptor(fd)) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    RemoveQuietly(path);
    return fail(err);
  }
  return true;
}

bool FilesEqual(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (IsAbsent(fs::status(a, ec)) || IsAbsent(fs::status(b, ec))) return false;
  const std::uintmax_t sizeA = fs::file_size(a, ec);
  if (ec) return false;
  const std::uintmax_t sizeB = fs::file_size(b, ec);
  if (ec || sizeA != sizeB) return false;
  std::ifstream inA(a, std::ios::binary);
  std::ifstream inB(b, std::ios::binary);
  if (!inA || !inB) return false;
  std::vector<char> blockA(8192);
  std::vector<char> blockB(8192);
  while (true) {
    inA.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
    inB.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
    const std::streamsize countA = inA.gcount();
    const std::streamsize countB = inB.gcount();
    if (countA != countB || std::memcmp(blockA.data(), blockB.data(), static_cast<std::size_t>(countA)) != 0)
      return false;
    if (!inA || !inB) return true;
  }
}

bool CopyFileDurable(const fs::path& source, const fs::path& destination) {
  const fs::path staging = StagingPathFor(destination);
  if (staging.empty()) return false;
  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
  RemoveQuietly(staging);
  if (!CopyBytes(source, staging, nullptr) || ::rename(staging.c_str(), destination.c_str()) != 0) {
    RemoveQuietly(staging);
    return false;
  }
  return FlushFolderOf(destination);
}

bool MatchesUnreadableCopy(const fs::path& path) {
  for (int n = 0; n < kMaxUnreadableCopies; ++n) {
    const fs::path candidate = UnreadableCopyPath(path, n);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(candidate, ec);
    if (ec || status.type() == fs::file_type::not_found) return false;
    if (FilesEqual(path, candidate)) return true;
  }
  return false;
}

bool KeepUnreadableCopy(const fs::path& path) {
  for (int n = 0; n < kMaxUnreadableCopies; ++n) {
    const fs::path candidate = UnreadableCopyPath(path, n);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(candidate, ec);
    if (!ec && status.type() != fs::file_type::not_found) {
      if (FilesEqual(path, candidate)) return true;
      continue;
    }
    return CopyFileDurable(path, candidate);
  }
  return false;
}

bool NativeReplaceFile(const fs::path& staging, const fs::path& destination) {
  // A plain rename fails across file systems (a staging file that was put
  // elsewhere); bring the bytes beside the destination first, then rename.
  if (staging.empty() || destination.empty()) return false;
  const fs::path nearby = PathWithSuffix(destination, L".replace-" + StagingFileToken() + L".tmp");
  RemoveQuietly(nearby);
  if (!CopyBytes(staging, nearby, nullptr)) {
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

bool ReplaceFileDurable(const fs::path& staging, const fs::path& destination) {
  const int fd = ::open(staging.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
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
  if (::stat(destination.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  ::close(fd);

  if (::rename(staging.c_str(), destination.c_str()) != 0 && !NativeReplaceFile(staging, destination)) return false;
  ReachStep(CommitStep::Renamed);
  FlushFolderOf(destination);
  ReachStep(CommitStep::DirectoryFlushed);
  return true;
}

bool MoveFileNoReplace(const fs::path& from, const fs::path& to, std::error_code* error) {
  if (error != nullptr) error->clear();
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
    if (error != nullptr) *error = std::error_code(errno, std::generic_category());
    return false;
  }
  return true;
}

namespace {

// CommitFile's work; the caller holds the destination's local write lock.
CommitOutcome CommitFileLocked(const fs::path& staging, const fs::path& destination, const fs::path& backup,
                               BackupRule rule) {
  if (!FlushFile(staging)) {
    RemoveQuietly(staging);
    return CommitOutcome::Failed;
  }
  ReachStep(CommitStep::StagingFlushed);
  if (FilesEqual(staging, destination)) {
    RemoveQuietly(staging);
    return CommitOutcome::Committed;
  }
  bool backupKept = true;
  std::error_code ec;
  if (!IsAbsent(fs::status(destination, ec)) && !MatchesUnreadableCopy(destination)) {
    backupKept = RefreshBackup(destination, backup);
    if (!backupKept && rule == BackupRule::Required) {
      RemoveQuietly(staging);
      return CommitOutcome::Failed;
    }
    if (backupKept) ReachStep(CommitStep::BackupCopied);
  }
  if (!ReplaceFileDurable(staging, destination)) {
    RemoveQuietly(staging);
    return CommitOutcome::Failed;
  }
  return backupKept ? CommitOutcome::Committed : CommitOutcome::CommittedWithoutBackup;
}

}  // namespace

CommitOutcome CommitFileDetailed(const fs::path& staging, const fs::path& destination, const fs::path& backup,
                                 BackupRule rule) {
  detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
  return CommitFileLocked(staging, destination, backup, rule);
}

bool CommitFile(const fs::path& staging, const fs::path& destination, const fs::path& backup) {
  return CommitFileDetailed(staging, destination, backup, BackupRule::Required) == CommitOutcome::Committed;
}

bool CommitTextFile(const fs::path& destination, std::string_view bytes) {
  return CommitTextFileDetailed(destination, bytes, BackupRule::Required) == CommitOutcome::Committed;
}

CommitOutcome CommitTextFileDetailed(const fs::path& destination, std::string_view bytes, BackupRule rule) {
  const fs::path staging = StagingPathFor(destination);
  if (staging.empty()) return CommitOutcome::Failed;
  // The staging name is the same for every commit of this destination in
  // the run: a second writer would remove or rewrite it under the first.
  detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
  RemoveQuietly(staging);
  std::FILE* file = std::fopen(staging.c_str(), "wbe");
  if (file == nullptr) return CommitOutcome::Failed;
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written != bytes.size() || !flushed || !closed) {
    RemoveQuietly(staging);
    return CommitOutcome::Failed;
  }
  ReachStep(CommitStep::StagingWritten);
  return CommitFileLocked(staging, destination, BackupPathFor(destination), rule);
}

bool RestoreFile(const fs::path& source, const fs::path& destination) {
  const fs::path temporary = PathWithSuffix(destination, L".recovery-" + StagingFileToken() + L".tmp");
  detail::DestinationLocalWriteLock localLock(destination, /*wait=*/true);
  RemoveQuietly(temporary);
  if (!CopyBytes(source, temporary, nullptr)) {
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

AtomicFileWriteResult CreateFileAtomicallyDetailed(const fs::path& destination, const StagingProducer& producer) {
  if (destination.empty() || !producer) return AtomicFileWriteResult::InvalidDestination;

  detail::DestinationLocalWriteLock localLock(destination);
  if (!localLock.held()) return AtomicFileWriteResult::DestinationBusy;

  const detail::DestinationRevision before = detail::ReadDestinationRevision(destination);
  if (!before.valid) return AtomicFileWriteResult::DestinationUnavailable;

  const fs::path staging = StagingPathFor(destination);
  if (staging.empty() || staging == destination) return AtomicFileWriteResult::InvalidDestination;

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

bool CreateFileAtomically(const fs::path& destination, const StagingProducer& producer) {
  return CreateFileAtomicallyDetailed(destination, producer) == AtomicFileWriteResult::Committed;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& destination) {
  // The staging file is private to this write and renamed into place after
  // the checks, so the bytes go straight into it.
  return CreateFileAtomically(destination,
                              [&source](const fs::path& staging) { return CopyBytes(source, staging, nullptr); });
}

}  // namespace zk::platform
