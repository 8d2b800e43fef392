#pragma once

// Durable replacement of files.
//
// New content is written to a staging file beside its destination, named
//   file name + ".tmp-" + T      (T = StagingFileToken(), 8 lower-case hex digits)
// flushed to the device, the current destination becomes its backup
// (destination + ".bak"), the staging file takes the destination's place by
// one rename and the folder is flushed. A reader therefore sees either the old
// file or the new one, never a torn file, and the backup survives a crash in
// the middle. Content equal to the destination is not committed at all.
//
// The staging name keeps the destination's whole name in front, so it never
// ends in the destination's extension: a file chooser filtering by type never
// offers a staging file as a document.
//
// The backup is never written in place either: the old destination's inode
// itself becomes the backup (a hard link under the backup's staging name,
// renamed over the backup), or, where a hard link cannot be made, a copy under
// that staging name renamed over it. A full disk, a killed process or a backup
// without write permission leaves the previous backup whole.
//
// Paths are native (UTF-8) std::filesystem paths; suffixes and labels are wide
// text and are converted to UTF-8 when joined. Nothing here throws: failures
// come back as false, an empty path or a result code.
//
// Every function may be called from any thread. CommitTextFile, CommitFile,
// CopyFileDurable and RestoreFile wait for the destination's local write lock
// (DestinationLock.h), so writes of one destination by threads of one process
// take turns (and CreateFileAtomically* meanwhile answers DestinationBusy); a
// caller that writes StagingPathFor itself for CommitFile keeps its writers of
// one destination apart while the staging file is written.
// CreateFileAtomically* takes the destination's local lock without waiting and
// the cross-process lock. None of them may be called for a destination whose
// lock the calling thread already holds (for instance from a producer of the
// same destination).
//
// Which call to use:
//   - a document:                CommitTextFile(destination, bytes)
//   - a document that must be saved even when its backup cannot be kept:
//                                CommitTextFileDetailed(destination, bytes, BackupRule::BestEffort)
//   - a large streamed output:   write StagingPathFor(destination) yourself, then
//                                CommitFile(staging, destination, BackupPathFor(destination))
//   - must not overwrite a destination changed by someone else meanwhile:
//                                CreateFileAtomically(destination, producer)

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::platform {

// ---- Names ------------------------------------------------------------------

// 8 lower-case hexadecimal digits made once per process run from the process
// id and the clocks; the same reference for the whole run.
const std::wstring& StagingFileToken();

// The path's whole text with `suffix` appended (no separator):
// "settings.json" + ".bak" -> "settings.json.bak".
std::filesystem::path PathWithSuffix(const std::filesystem::path& path, std::wstring_view suffix);

// `suffix` inserted between the file name's stem and its extension:
// "movie.mp4" -> "movie<suffix>.mp4", "archive.tar.gz" -> "archive.tar<suffix>.gz";
// without an extension the same as PathWithSuffix (".profile" -> ".profile<suffix>").
std::filesystem::path PathWithStemSuffix(const std::filesystem::path& path, std::wstring_view suffix);

// The staging file of `destination` (empty for an empty destination):
// "dir/settings.json" -> "dir/settings.json.tmp-T".
std::filesystem::path StagingPathFor(const std::filesystem::path& destination);

// The backup kept for `destination`: destination + ".bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& destination);

// True when `candidate` is a staging file of `destination`: same (lexically
// normalised) folder, and the name is the destination's name + ".tmp-" + one or
// more digits of "0123456789abcdef", or (the form earlier versions wrote, so
// that their leftovers are still found) stem + ".tmp-" + digits + extension.
bool IsStagingPathFor(const std::filesystem::path& candidate, const std::filesystem::path& destination);

// The private folder beside `destination` in which a many-file output (an
// image sequence named after its first frame) is written before its files are
// moved into place: "." + file name + ".zul-stage-" + T + "-" + n, made with
// ProcessUniqueSiblingPath (so each call names a new folder). Empty for an
// empty destination. Not created.
std::filesystem::path StagingFolderFor(const std::filesystem::path& destination);

// True when `candidate` is a staging folder of `destination` by name: same
// (lexically normalised) folder, named "." + destination's file name +
// ".zul-stage-" + token digits + "-" + decimal digits.
bool IsStagingFolderFor(const std::filesystem::path& candidate, const std::filesystem::path& destination);

// Removes the staging files of `destination` that a crash left in its folder.
// Returns how many staging files are gone afterwards (removed here or by someone else).
std::size_t RemoveStagingFilesFor(const std::filesystem::path& destination);

// A path in the folder of `path` named label + "-" + T + "-" + n + extension,
// n counting 1, 2, ... within the run. Characters that file systems refuse in
// the label become "_"; trailing spaces and full stops go; an empty label
// becomes "media"; at most 160 characters. A "." is put before a non-empty
// extension that lacks one.
std::filesystem::path ProcessUniqueSiblingPath(const std::filesystem::path& path, std::wstring_view label,
                                               std::wstring_view extension);

// A folder path name + "-" + T inside the per-user temporary folder
// (UserRuntimeDir.h), unique to the run; not created. "/", ":", "\" and control
// characters in the name become "-", an empty name becomes "zk". Empty when no
// private per-user temporary folder can be had.
std::filesystem::path ProcessUniqueTempDirectory(std::wstring_view name);

// ---- File operations ---------------------------------------------------------

// True when the file is gone afterwards (also when it never existed); false
// when the removal failed (e.g. a folder that is not empty).
bool RemoveFile(const std::filesystem::path& path);

// Flushes a file's data to the device. False when it cannot be opened or flushed.
bool FlushFile(const std::filesystem::path& path);

// Flushes a folder's entries (renames, creations) to the device.
bool FlushDirectoryChanges(const std::filesystem::path& directory);

// Creates `path` as a new file holding `bytes`, flushed to the device. Refused
// (false, nothing changed) when anything is at `path` already, a link included,
// which is never followed; `error` (may be null) then receives
// std::errc::file_exists. A file left part written is removed again. The
// folder's entry is not flushed: the caller renames or flushes as it needs.
bool WriteNewFileDurable(const std::filesystem::path& path, std::string_view bytes, std::error_code* error = nullptr);

// True when both files exist and hold identical bytes.
bool FilesEqual(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies `source` to `destination` (parents created): the bytes go to
// StagingPathFor(destination), are flushed, and the staging file is renamed
// over `destination`, whose folder is then flushed. An existing destination
// is replaced whole or not at all (never written in place, so its permission
// bits do not matter); a folder there is never replaced. False on any
// failure, with the staging file removed.
bool CopyFileDurable(const std::filesystem::path& source, const std::filesystem::path& destination);

// Keeps a durable copy of a file that could not be used beside it, as
// path + ".unreadable" (then ".unreadable.1", ".unreadable.2", ... when earlier
// copies hold other bytes), so that nothing the user had is lost when the file
// is later replaced. True when a copy with the same bytes exists afterwards
// (made now or by an earlier call); false when none could be made.
bool KeepUnreadableCopy(const std::filesystem::path& path);

// True when a copy kept by KeepUnreadableCopy holds the bytes `path` holds now.
bool MatchesUnreadableCopy(const std::filesystem::path& path);

// Flushes `staging`, renames it over `destination` and flushes the folder.
// A folder at `destination` is never replaced (false, staging left in place).
bool ReplaceFileDurable(const std::filesystem::path& staging, const std::filesystem::path& destination);

// The fallback replacement used when a plain rename fails: moves `staging` to
// `destination` replacing any file there.
bool NativeReplaceFile(const std::filesystem::path& staging, const std::filesystem::path& destination);

// Renames `from` to `to` only when nothing exists at `to` (never replaces).
// `error` (may be null) is cleared, and on failure receives the system error.
bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code* error);

// What a commit does when the previous content cannot become the backup
// (a folder or another user's file under the backup's name, a full disk).
enum class BackupRule : std::uint8_t {
  Required = 0,    // nothing is committed without the backup
  BestEffort = 1,  // the destination is replaced all the same; the old backup stays
};

enum class CommitOutcome : std::uint8_t {
  Committed = 0,               // the destination holds the new content (or already held it)
  CommittedWithoutBackup = 1,  // ... but the previous content could not be kept as the backup,
                               // which is as it was (BackupRule::BestEffort only)
  Failed = 2,                  // the destination is as it was; so is the backup, unless only
                               // the final rename failed (it then holds the unchanged destination)
};

// Commits a written staging file: flush it; when its bytes equal the
// destination's, drop it (destination and backup untouched); else make the
// current destination (when there is one) the backup and rename the staging
// file over the destination.
//
// A destination whose bytes equal a copy kept aside as unreadable
// (KeepUnreadableCopy) does not become the backup: a reader refused it, so
// the backup keeps the last content that could be used.
//
// On failure the staging file is removed and the destination is as it was.
// A failure before or in the backup step leaves the backup as it was; only a
// rename of the staging file that fails after it leaves the backup holding the
// (unchanged) destination.
CommitOutcome CommitFileDetailed(const std::filesystem::path& staging, const std::filesystem::path& destination,
                                 const std::filesystem::path& backup, BackupRule rule);

// CommitFileDetailed with BackupRule::Required; true when Committed.
bool CommitFile(const std::filesystem::path& staging, const std::filesystem::path& destination,
                const std::filesystem::path& backup);

// Writes `bytes` to StagingPathFor(destination) and commits it with the
// backup BackupPathFor(destination) as CommitFileDetailed does.
CommitOutcome CommitTextFileDetailed(const std::filesystem::path& destination, std::string_view bytes, BackupRule rule);

// CommitTextFileDetailed with BackupRule::Required; true when Committed. The
// usual way to save a document.
bool CommitTextFile(const std::filesystem::path& destination, std::string_view bytes);

// Puts a copy of `source` (usually a backup) in place of `destination` through
// a recovery file destination + ".recovery-T.tmp". `source` stays.
bool RestoreFile(const std::filesystem::path& source, const std::filesystem::path& destination);

// ---- Atomic creation under destination locks ------------------------------------

enum class AtomicFileWriteResult : std::uint8_t {
  Committed = 0,               // the new content replaced the destination
  InvalidDestination = 1,      // empty destination, no producer, or no usable staging path
  DestinationUnavailable = 2,  // the destination's state could not be read
  ProducerFailed = 3,          // the producer returned false or threw
  DestinationBusy = 4,         // another writer (this process or another) holds the destination
  DestinationChanged = 5,      // the destination changed while the staging file was written
  ReplaceFailed = 6,           // the staging file was written but could not replace the destination
};

// Writes the staging file through `producer` (which receives the staging path)
// and publishes it only when nobody changed the destination meanwhile. No
// backup is made. A producer exception is caught and reported as ProducerFailed.
using StagingProducer = std::function<bool(const std::filesystem::path& staging)>;
AtomicFileWriteResult CreateFileAtomicallyDetailed(const std::filesystem::path& destination,
                                                   const StagingProducer& producer);

// True exactly when CreateFileAtomicallyDetailed answers Committed.
bool CreateFileAtomically(const std::filesystem::path& destination, const StagingProducer& producer);

// CreateFileAtomically with a producer that copies `source` to the staging file.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination);

// ---- Test hooks -----------------------------------------------------------------

// The moments of a commit at which a test may stop the process to prove that a
// crash leaves either the old or the new content. Production code never sets
// the hooks; when unset each costs one atomic load per step.
enum class CommitStep : std::uint8_t {
  StagingWritten = 0,    // CommitTextFile: staging bytes written, not yet flushed
  StagingFlushed = 1,    // staging file on the device
  BackupStaged = 2,      // the previous destination sits whole under the backup's staging name
  BackupCopied = 3,      // backup holds the previous destination
  Renamed = 4,           // staging file renamed over the destination
  DirectoryFlushed = 5,  // folder entries on the device
};
using CommitStepHook = void (*)(CommitStep step);
void SetCommitStepHookForTesting(CommitStepHook hook);

// While set, a commit's backup is always copied (never linked), and after each
// block of the copy the hook receives the bytes written so far; answering
// false fails the write there as a full disk would. Null turns it off.
using BackupCopyHook = bool (*)(std::uint64_t bytesWritten);
void SetBackupCopyHookForTesting(BackupCopyHook hook);

}  // namespace zk::platform
