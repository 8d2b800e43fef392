#pragma once

// Small services around paths that users type, folders a media scan must not
// enter, free space and quick write probes. Free functions without shared
// state (except an atomic probe counter); safe from any thread; nothing throws.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zk::platform {

// ---- Media scan exclusions ------------------------------------------------------

// True for folders a media scan never enters: photo/video libraries and
// application bundles (by extension, e.g. ".photoslibrary", ".app") and trash
// or system folders (by name, e.g. ".Trashes", "$RECYCLE.BIN", "lost+found"),
// compared without regard to ASCII letter case. "." and ".." are never excluded.
bool IsMediaScanExcludedDirectory(const std::filesystem::path& folder);

// True when some folder between `item` (not included) and `root` (not
// included, compared with ASCII case folded) is excluded.
bool MediaScanExcludesPath(const std::filesystem::path& root, const std::filesystem::path& item);

// ---- Paths ---------------------------------------------------------------------

// Absolute and lexically normal ("." / ".." / repeated separators resolved by
// text; no link is resolved). A relative path is made absolute against the
// current folder first. Empty stays empty.
std::filesystem::path NormalizePathLexically(const std::filesystem::path& path);

// A 64-bit key of the path's text as it stands (FNV-1a over its code points), the
// same in every run and process: lock and record files are named after it. Two
// spellings of one file key apart; normalise or resolve the path first where
// they must meet.
std::uint64_t PathTextKey(const std::filesystem::path& path);

// $HOME when set and not empty, else the home folder of the user's account; else empty.
std::filesystem::path UserHomeDirectory();

// "~" and "~/rest" become the home folder (joined with rest); any other text,
// including "~name/...", is returned unchanged, as is everything when the home
// folder is unknown.
std::filesystem::path ExpandUserPath(const std::filesystem::path& path);

// A path that a user typed: trimmed, one pair of matching surrounding quotes
// dropped, "~" expanded, joined to `base` when relative (and base is not
// empty), and lexically normalised. Empty for empty text.
std::filesystem::path ResolveTypedPath(std::wstring_view text, const std::filesystem::path& base);

// Always false: every path is treated as local.
bool IsNetworkPath(const std::filesystem::path& path);

// ---- Volumes and probes ------------------------------------------------------------

struct VolumeSpace {
  bool known = false;
  std::uint64_t availableBytes = 0;  // bytes an unprivileged writer may still use
  std::uint64_t totalBytes = 0;      // 0 when the system did not tell it
};

// Free space of the volume holding `path`; a path that does not exist yet is
// answered for its nearest existing folder.
VolumeSpace AvailableSpace(const std::filesystem::path& path);

// True when a new file can be created in `folder` (probed by creating and
// removing a hidden file ".zk-write-probe-...").
bool DirectoryAcceptsNewFiles(const std::filesystem::path& folder);

// True when `path` can be written: a missing file (it can be created) or an
// existing file that opens for appending (nothing is written). A folder is false.
bool FileAcceptsWrites(const std::filesystem::path& path);

}  // namespace zk::platform
