#include "framework/platform/FolderAccessRegistry.h"

#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

fs::path CanonicalOrNormal(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec || canonical.empty()) return path.lexically_normal();
  return canonical;
}

}  // namespace

bool FolderAccessRegistry::SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  if (!ec) return same;
  return a.lexically_normal() == b.lexically_normal();
}

bool FolderAccessRegistry::Load(const fs::path& file) {
  scopes.clear();
  lapsed.clear();
  if (!store.Load(file)) return false;
  std::vector<FolderGrant> updates;
  for (const FolderGrant& grant : store.grants) {
    auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
    if (!scope) {
      lapsed.push_back(grant.path);
      continue;
    }
    if (scope->stale && !scope->refreshedBookmark.empty())
      updates.push_back(FolderGrant{grant.path, scope->refreshedBookmark, grant.mode});
    scopes.push_back(std::move(*scope));
  }
  bool ok = true;
  for (const FolderGrant& update : updates) ok = store.Upsert(update) && ok;
  return ok;
}

bool FolderAccessRegistry::Add(FolderGrant grant) {
  auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
  if (!scope) return false;
  if (scope->stale && !scope->refreshedBookmark.empty()) {
    grant.path = scope->path;
    grant.bookmark = scope->refreshedBookmark;
  }
  if (!store.Upsert(grant)) return false;
  std::erase_if(scopes, [&](const FolderAccessScope& held) { return SamePath(held.path, scope->path); });
  scopes.push_back(std::move(*scope));
  std::erase_if(lapsed, [&](const fs::path& path) { return SamePath(path, grant.path); });
  return true;
}

bool FolderAccessRegistry::Remove(const fs::path& grantPath) {
  if (!store.Remove(grantPath)) return false;
  std::erase_if(scopes, [&](const FolderAccessScope& held) { return SamePath(held.path, grantPath); });
  const fs::path normal = grantPath.lexically_normal();
  std::erase_if(lapsed, [&](const fs::path& path) { return path.lexically_normal() == normal; });
  return true;
}

bool FolderAccessRegistry::HasAccess(const fs::path& target) const {
  for (const FolderAccessScope& scope : scopes) {
    if (SamePath(scope.path, target)) return true;
    std::error_code ec;
    if (!fs::is_directory(scope.path, ec) || ec) continue;
    const fs::path root = CanonicalOrNormal(scope.path);
    const fs::path inner = CanonicalOrNormal(target);
    auto r = root.begin();
    auto t = inner.begin();
    for (; r != root.end(); ++r, ++t) {
      // A trailing separator leaves an empty last element; it matches anything below.
      if (r->empty() && std::next(r) == root.end()) break;
      if (t == inner.end() || fs::path(*r) != fs::path(*t)) break;
    }
    if (r == root.end() || (r->empty() && std::next(r) == root.end())) return true;
  }
  return false;
}

}  // namespace zk::platform
