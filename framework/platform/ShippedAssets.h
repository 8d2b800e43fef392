#pragma once
// Files that ship with the application and are looked up by a relative path such as
// "graphic-fonts/Anton/Anton-Regular.ttf". Normally they lie under the resource folder;
// the executable also carries a compiled-in copy of some of them, written out when the
// resource folder lacks any expected file into an extraction root under the per-user
// data folder, with a stamp file that records which set was written so later starts
// skip the work. Nothing here throws; failures only skip a file or fail a pass.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

// One file of a compiled-in blob: its relative path and where its bytes lie.
struct CompiledAssetEntry {
  const char* name;
  uint32_t offset;
  uint32_t size;
};

struct CompiledAssets {
  std::span<const std::byte> blob;
  std::span<const CompiledAssetEntry> index;
};

// A copy of the named file's bytes; empty when no entry has exactly that name, the entry
// does not fit the blob or its size is 0.
std::vector<std::byte> LoadCompiledAsset(const CompiledAssets& assets, std::string_view name);

// `base` extended by a relative path, or nothing when the path is empty, holds ".."
// anywhere, starts with "/" or "\", or has an empty part (one trailing "/" is accepted).
std::optional<std::filesystem::path> JoinRelativePath(const std::filesystem::path& base, std::string_view relative);

// Writes the whole file through a staging file beside it (parents created); false when
// anything fails, the destination then untouched.
bool WriteShippedFile(const std::filesystem::path& path, std::span<const std::byte> bytes);

struct ShippedAssetSet {
  std::filesystem::path resourceDirectory;
  std::filesystem::path extractionRoot;  // the stamp file ".stamp" lies inside
  std::vector<std::string> expected;     // a missing one starts extraction
  std::vector<std::string> extras;       // written along with them, never starting it
  std::string stamp;                     // compared byte for byte with the stamp file
  CompiledAssets compiled;
};

enum class ShippedExtraction {
  NothingMissing,  // the resource folder holds every expected file
  Current,         // the stamp matches and every file the executable carries is in place
  Written,         // files were written (and the stamp, when the stamp did not match)
  Failed,          // a write failed: no stamp, the next start tries again
};

// One extraction pass. With a stamp that matches, only files the executable carries that
// are missing from both folders are written again (a user may have deleted one); with
// any other stamp every carried file the resource folder lacks is written, then the
// stamp.
ShippedExtraction ExtractShippedAssets(const ShippedAssetSet& set);

// Where a shipped file can be read: the resource folder's copy when it is a regular file,
// else the extracted copy when it is one, else the resource-folder path (nothing there;
// callers test it). Empty when the relative path is rejected.
std::filesystem::path FindShippedAsset(const std::filesystem::path& resourceDirectory,
                                       const std::filesystem::path& extractionRoot, std::string_view relative);

}  // namespace zk::platform
