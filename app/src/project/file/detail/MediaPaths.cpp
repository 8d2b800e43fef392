// Where a media item's file is stored relative to the project, and where to look for
// it when its stored path no longer leads to a file.

#include <array>
#include <system_error>

#include "framework/core/Unicode.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;

// Folders searched beside a project, in this order.
constexpr std::array<const char*, 5> kNearbyMediaFolders = {"media", "footage", "sources", "video", "audio"};

// Relative paths above this many parent steps are neither stored nor followed.
constexpr int kMaxParentSteps = 4;

int CountParentSteps(const fs::path& path) {
  int count = 0;
  for (const fs::path& part : path) {
    if (part == "..") ++count;
  }
  return count;
}

// The final component of a name taken from the document, or empty when it has none
// usable ("", ".", ".."), so that a file name can never climb out of a folder.
fs::path FinalComponent(const fs::path& name) {
  const fs::path last = name.filename();
  if (last.empty() || last == "." || last == "..") return {};
  return last;
}

// A relative path from the document may be followed only when it is relative, and its
// parent steps all lead (no more than four of them) before any named folder, exactly
// the shape RelativeMediaPath stores.
bool IsFollowableRelativePath(const fs::path& relative) {
  if (relative.empty() || relative.has_root_name() || relative.has_root_directory()) return false;
  const fs::path normal = relative.lexically_normal();
  bool named = false;
  int steps = 0;
  for (const fs::path& part : normal) {
    if (part == "..") {
      if (named) return false;
      if (++steps > kMaxParentSteps) return false;
    } else if (part != ".") {
      named = true;
    }
  }
  return named;
}

}  // namespace

fs::path RelativeMediaPath(const fs::path& mediaPath, const fs::path& projectFile) {
  if (mediaPath.empty() || projectFile.empty()) return {};
  const fs::path base = projectFile.parent_path();
  if (base.empty()) return {};
  fs::path relative = mediaPath.lexically_relative(base);
  if (relative.empty() || relative.has_root_directory()) return {};
  if (relative == ".") return {};
  if (CountParentSteps(relative) > kMaxParentSteps) return {};
  return relative;
}

bool TryMediaCandidate(const fs::path& candidate, fs::path* out) {
  if (candidate.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(candidate, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  if (out) *out = candidate.lexically_normal();
  return true;
}

fs::path LocateProjectMedia(const MediaItem& item, const fs::path& projectFile) {
  fs::path found;
  if (TryMediaCandidate(item.path, &found)) return found;

  const fs::path folder = projectFile.parent_path();
  if (!folder.empty() && IsFollowableRelativePath(item.relativePath)) {
    if (TryMediaCandidate((folder / item.relativePath).lexically_normal(), &found)) return found;
  }

  // Sounds shipped with the application are found through the built-in sound table,
  // which this build does not carry yet; such items fall through to the name search.

  fs::path name;
  if (!item.fileName.empty()) {
    name = FinalComponent(zk::PathFromWide(item.fileName));
  } else if (!item.path.empty()) {
    name = FinalComponent(item.path);
  } else if (!item.relativePath.empty()) {
    name = FinalComponent(item.relativePath);
  }
  if (name.empty() || folder.empty()) return {};

  if (TryMediaCandidate(folder / name, &found)) return found;
  for (const char* sub : kNearbyMediaFolders) {
    if (TryMediaCandidate(folder / sub / name, &found)) return found;
  }
  const fs::path grandparent = folder.parent_path();
  if (!grandparent.empty() && grandparent != folder) {
    for (const char* sub : kNearbyMediaFolders) {
      if (TryMediaCandidate(grandparent / sub / name, &found)) return found;
    }
  }
  return {};
}

}  // namespace mt::project
