#include "framework/platform/FolderWatcher.h"

#include "framework/core/Unicode.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

// ---- Path rules ---------------------------------------------------------------

fs::path ToPath(const std::wstring& text) {
  return PathFromUtf8(ToUtf8(text));
}

std::wstring ToText(const fs::path& path) {
  return ToWide(path.native());
}

// A trailing separator names the same folder; drop it so that texts compare.
fs::path WithoutTrailingSeparator(fs::path path) {
  while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return path;
}

fs::path NormalPath(const fs::path& path) {
  return WithoutTrailingSeparator(path.lexically_normal());
}

std::wstring CanonicalPath(const std::wstring& text) {
  const fs::path path = ToPath(text);
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec || canonical.empty()) return ToText(NormalPath(path));
  return ToText(WithoutTrailingSeparator(canonical));
}

std::vector<std::string> Elements(const fs::path& path) {
  std::vector<std::string> out;
  for (const fs::path& element : NormalPath(path)) out.push_back(element.native());
  return out;
}

bool ComponentEquals(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool SameElements(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!ComponentEquals(a[i], b[i])) return false;
  return true;
}

// `path` equals `root` or lies under it.
bool ElementsWithin(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  if (root.size() > path.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (!ComponentEquals(path[i], root[i])) return false;
  return true;
}

bool SamePath(const fs::path& a, const fs::path& b) {
  return SameElements(Elements(a), Elements(b));
}

fs::path CommonAncestor(const std::vector<fs::path>& paths) {
  if (paths.empty()) return {};
  fs::path ancestor = NormalPath(paths.front());
  for (std::size_t i = 1; i < paths.size(); ++i) {
    const std::vector<std::string> elements = Elements(paths[i]);
    while (!ancestor.empty() && !ElementsWithin(elements, Elements(ancestor))) {
      fs::path parent = ancestor.parent_path();
      ancestor = parent == ancestor ? fs::path() : parent;
    }
  }
  return ancestor;
}

// ---- inotify --------------------------------------------------------------------

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                     IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;

// One stream group: an inotify instance and the folders it watches.
struct Group {
  int fd = -1;
  std::unordered_map<int, std::string> folderOf;  // watch descriptor -> folder (native)
  std::unordered_map<std::string, int> watchOf;   // folder (native) -> watch descriptor

  void AddWatch(const std::string& folder) {
    const int wd = ::inotify_add_watch(fd, folder.c_str(), kWatchMask);
    if (wd < 0) return;
    auto old = folderOf.find(wd);
    if (old != folderOf.end() && old->second != folder) watchOf.erase(old->second);
    folderOf[wd] = folder;
    watchOf[folder] = wd;
  }

  // Watches `folder`, and every folder below it when `recursive` (links are
  // not followed, unreadable folders skipped).
  void AddTree(const fs::path& folder, bool recursive) {
    AddWatch(folder.native());
    if (!recursive) return;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError) && !it->is_symlink(typeError)) AddWatch(it->path().native());
    }
  }

  void ForgetWatch(int wd) {
    auto it = folderOf.find(wd);
    if (it == folderOf.end()) return;
    auto back = watchOf.find(it->second);
    if (back != watchOf.end() && back->second == wd) watchOf.erase(back);
    folderOf.erase(it);
  }

  // Stops watching `folder` and everything below it (a folder moved away).
  void RemoveTree(const fs::path& folder) {
    const std::vector<std::string> root = Elements(folder);
    std::vector<int> gone;
    for (const auto& [wd, path] : folderOf)
      if (ElementsWithin(Elements(path), root)) gone.push_back(wd);
    for (int wd : gone) {
      ::inotify_rm_watch(fd, wd);
      ForgetWatch(wd);
    }
  }
};

}  // namespace

// ---- Coalescing ----------------------------------------------------------------

namespace {

std::wstring FoldKey(const std::wstring& text) {
  std::wstring key = text;
  for (wchar_t& c : key) {
    if (c == L'/')
      c = L'\\';
    else if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
    else if (c > 0x7f)
      c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }
  return key;
}

bool IsBarrier(const WatchEvent& event) {
  const auto kind = static_cast<std::int32_t>(event.kind);
  return kind == 3 || kind == 4 || event.kind == WatchEventKind::Rescan || !event.secondPath.empty();
}

}  // namespace

std::vector<WatchEvent> CoalesceWatchEvents(std::vector<WatchEvent> events) {
  std::vector<WatchEvent> out;
  out.reserve(events.size());
  std::unordered_map<std::wstring, std::size_t> positionOf;
  for (WatchEvent& event : events) {
    if (IsBarrier(event)) {
      positionOf.clear();
      out.push_back(std::move(event));
      continue;
    }
    std::wstring key = FoldKey(event.path);
    auto found = positionOf.find(key);
    if (found != positionOf.end()) {
      WatchEvent& earlier = out[found->second];
      if (earlier.generation == event.generation && FoldKey(earlier.root) == FoldKey(event.root)) {
        if (event.kind == WatchEventKind::Created || event.kind == WatchEventKind::Removed) {
          earlier.kind = event.kind;
          earlier.path = std::move(event.path);
        } else if (event.kind == WatchEventKind::Modified && earlier.kind == WatchEventKind::Removed) {
          earlier.kind = WatchEventKind::Created;
        }
        continue;
      }
    }
    positionOf[std::move(key)] = out.size();
    out.push_back(std::move(event));
  }
  return out;
}

// ---- The watcher ------------------------------------------------------------------

struct FolderWatcher::State {
  struct WatchEntry {
    std::wstring canonicalPath;
    std::wstring requestedPath;
    bool recursive = false;
    std::uint64_t generation = 0;
    bool connected = false;
    std::size_t group = 0;
    // Cached forms of canonicalPath.
    fs::path canonicalNative;
    std::vector<std::string> canonicalElements;
  };

  mutable std::mutex stateMutex;  // entries, events, groups
  std::mutex controlMutex;        // Watch / Unwatch / UnwatchAll; taken before stateMutex
  std::vector<std::unique_ptr<WatchEntry>> entries;
  std::deque<WatchEvent> events;
  std::vector<Group> groups;

  ~State() {
    for (Group& group : groups)
      if (group.fd >= 0) ::close(group.fd);
  }

  const WatchEntry* FindEntry(const std::wstring& canonical) const {
    const fs::path path = ToPath(canonical);
    for (const auto& entry : entries)
      if (SamePath(entry->canonicalNative, path)) return entry.get();
    return nullptr;
  }

  // Caller holds stateMutex.
  void QueueEvent(WatchEventKind kind, const std::string& eventPath) {
    const std::vector<std::string> elements = Elements(eventPath);
    const WatchEntry* chosen = nullptr;
    for (const auto& entry : entries) {
      if (!entry->connected || !ElementsWithin(elements, entry->canonicalElements)) continue;
      if (!chosen || entry->canonicalPath.size() >= chosen->canonicalPath.size()) chosen = entry.get();
    }
    if (!chosen) return;
    if (!chosen->recursive) {
      const bool self = SameElements(elements, chosen->canonicalElements);
      const bool child = elements.size() == chosen->canonicalElements.size() + 1;
      if (!self && !child) return;
    }
    const std::wstring eventText = ToWide(eventPath);
    std::wstring reported = eventText;
    if (chosen->canonicalPath != chosen->requestedPath) {
      const fs::path relative = fs::path(eventPath).lexically_relative(chosen->canonicalNative);
      if (relative.empty() || *relative.begin() == "..")
        reported = eventText;
      else if (relative == ".")
        reported = chosen->requestedPath;
      else
        reported = ToText(ToPath(chosen->requestedPath) / relative);
    }
    events.push_back({kind, std::move(reported), std::wstring(), chosen->requestedPath, chosen->generation});
  }

  // Caller holds stateMutex. Queues a Rescan of an entry's own folder unless
  // the event just before is that very Rescan.
  void QueueRescanOf(const WatchEntry& entry) {
    if (!events.empty()) {
      const WatchEvent& last = events.back();
      if (last.kind == WatchEventKind::Rescan && last.path == entry.requestedPath && last.root == entry.requestedPath &&
          last.generation == entry.generation)
        return;
    }
    events.push_back(
        {WatchEventKind::Rescan, entry.requestedPath, std::wstring(), entry.requestedPath, entry.generation});
  }

  // Caller holds stateMutex. Entries of the group whose folder has no watch
  // yet: watch them when they exist now (and report a Rescan), else watch the
  // nearest existing ancestor so that their appearance is noticed.
  void WatchMissingFolders(std::size_t index, bool reportAppearance) {
    Group& group = groups[index];
    for (const auto& entry : entries) {
      if (entry->group != index || group.watchOf.count(entry->canonicalNative.native())) continue;
      std::error_code ec;
      if (fs::is_directory(entry->canonicalNative, ec)) {
        group.AddTree(entry->canonicalNative, entry->recursive);
        if (reportAppearance && entry->connected && group.watchOf.count(entry->canonicalNative.native()))
          QueueRescanOf(*entry);
        continue;
      }
      fs::path ancestor = entry->canonicalNative.parent_path();
      while (!ancestor.empty()) {
        std::error_code statusError;
        if (fs::is_directory(ancestor, statusError)) {
          group.AddWatch(ancestor.native());
          break;
        }
        fs::path parent = ancestor.parent_path();
        if (parent == ancestor) break;
        ancestor = parent;
      }
    }
  }

  bool IsEntryFolder(std::size_t index, const std::string& folder) const {
    for (const auto& entry : entries)
      if (entry->group == index && entry->canonicalNative.native() == folder) return true;
    return false;
  }

  bool UnderRecursiveEntry(std::size_t index, const std::string& folder) const {
    const std::vector<std::string> elements = Elements(folder);
    for (const auto& entry : entries)
      if (entry->group == index && entry->recursive && ElementsWithin(elements, entry->canonicalElements)) return true;
    return false;
  }

  // Caller holds stateMutex. Turns what the group's instance queued into events.
  void ReadGroup(std::size_t index) {
    Group& group = groups[index];
    if (group.fd < 0) return;
    bool overflowed = false;
    bool foldersChanged = false;
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t got = ::read(group.fd, buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      for (ssize_t offset = 0; offset < got;) {
        const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
        foldersChanged |= HandleEvent(index, *raw, overflowed);
      }
    }
    if (overflowed) {
      // Creations of folders may be among the lost events: watch the trees again.
      for (const auto& entry : entries)
        if (entry->group == index) {
          std::error_code ec;
          if (fs::is_directory(entry->canonicalNative, ec))
            groups[index].AddTree(entry->canonicalNative, entry->recursive);
        }
    }
    if (foldersChanged || overflowed) WatchMissingFolders(index, true);
  }

  // Returns true when folders appeared or went, so missing entries are looked at again.
  bool HandleEvent(std::size_t index, const inotify_event& raw, bool& overflowed) {
    Group& group = groups[index];
    if (raw.mask & IN_Q_OVERFLOW) {
      overflowed = true;
      for (const auto& entry : entries)
        if (entry->group == index && entry->connected) QueueRescanOf(*entry);
      return false;
    }
    auto found = group.folderOf.find(raw.wd);
    if (found == group.folderOf.end()) return false;
    const std::string folder = found->second;
    if (raw.mask & IN_IGNORED) {
      group.ForgetWatch(raw.wd);
      return IsEntryFolder(index, folder);
    }
    const std::string_view name(raw.len ? raw.name : "");
    const std::string eventPath = name.empty() ? folder : folder + "/" + std::string(name.substr(0, name.find('\0')));

    if (raw.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      const bool root = IsEntryFolder(index, folder);
      if (raw.mask & IN_MOVE_SELF) {
        // The descriptor follows the folder to its new place; stop using it.
        ::inotify_rm_watch(group.fd, raw.wd);
        group.ForgetWatch(raw.wd);
      }
      if (root || (raw.mask & IN_UNMOUNT)) QueueEvent(WatchEventKind::Rescan, eventPath);
      return root;
    }
    if (raw.mask & IN_ISDIR) {
      if (raw.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (UnderRecursiveEntry(index, eventPath)) group.AddTree(eventPath, true);
        QueueEvent(WatchEventKind::Rescan, eventPath);
        return true;
      }
      if (raw.mask & (IN_DELETE | IN_MOVED_FROM)) {
        if (raw.mask & IN_MOVED_FROM) group.RemoveTree(eventPath);
        QueueEvent(WatchEventKind::Rescan, eventPath);
        return true;
      }
      return false;
    }
    if (raw.mask & (IN_DELETE | IN_MOVED_FROM))
      QueueEvent(WatchEventKind::Removed, eventPath);
    else if (raw.mask & (IN_CREATE | IN_MOVED_TO))
      QueueEvent(WatchEventKind::Created, eventPath);
    else if (raw.mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE))
      QueueEvent(WatchEventKind::Modified, eventPath);
    return false;
  }

  // Replaces the group's instance by one that watches the group's folders as
  // they are now. Caller holds controlMutex only. False when the group has
  // folders and no new instance could be made; the old one then stays, so
  // the folders it watched stay watched.
  bool RebuildGroup(std::size_t index) {
    std::vector<std::pair<fs::path, bool>> folders;
    {
      std::lock_guard lock(stateMutex);
      if (index >= groups.size()) return false;
      for (const auto& entry : entries)
        if (entry->group == index) folders.emplace_back(entry->canonicalNative, entry->recursive);
    }
    Group fresh;
    if (!folders.empty()) {
      fresh.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fresh.fd < 0) {
        std::lock_guard lock(stateMutex);
        const bool live = groups[index].fd >= 0;
        // Entries that the old instance watched stay connected; a new one is not.
        for (const auto& entry : entries)
          if (entry->group == index && !live) entry->connected = false;
        return false;
      }
      for (const auto& [folder, recursive] : folders) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) fresh.AddTree(folder, recursive);
      }
    }
    int old = -1;
    {
      std::lock_guard lock(stateMutex);
      // What the old instance still holds is delivered before it goes.
      ReadGroup(index);
      old = groups[index].fd;
      groups[index] = std::move(fresh);
      for (const auto& entry : entries)
        if (entry->group == index) entry->connected = groups[index].fd >= 0;
      if (groups[index].fd >= 0) WatchMissingFolders(index, false);
    }
    if (old >= 0) ::close(old);
    return true;
  }
};

FolderWatcher::FolderWatcher() : state_(std::make_unique<State>()) {}

FolderWatcher::~FolderWatcher() {
  UnwatchAll();
}

bool FolderWatcher::Watch(const std::wstring& path, bool recursive, std::uint64_t generation) {
  const fs::path native = ToPath(path);
  std::error_code ec;
  const fs::file_status status = fs::status(native, ec);
  if (!ec && fs::exists(status) && !fs::is_directory(status)) return false;

  const std::wstring canonical = CanonicalPath(path);
  const std::wstring requested = ToText(NormalPath(native));
  auto isDirectory = [&] {
    std::error_code statusError;
    return fs::is_directory(ToPath(canonical), statusError);
  };

  State& s = *state_;
  std::lock_guard control(s.controlMutex);
  std::size_t chosen = 0;
  State::WatchEntry* added = nullptr;
  {
    std::lock_guard lock(s.stateMutex);
    const fs::path canonicalNative = ToPath(canonical);
    for (auto& entry : s.entries) {
      if (SamePath(entry->canonicalNative, canonicalNative)) {
        if (recursive && !entry->recursive && entry->group < s.groups.size() && s.groups[entry->group].fd >= 0) {
          // One watch per folder: the folders below need theirs now.
          std::error_code treeError;
          if (fs::is_directory(entry->canonicalNative, treeError))
            s.groups[entry->group].AddTree(entry->canonicalNative, true);
        }
        entry->recursive = entry->recursive || recursive;
        entry->generation = generation;
        entry->requestedPath = requested;
        return isDirectory();
      }
    }

    std::size_t bestCount = 0;
    std::size_t bestEntries = 0;
    bool haveBest = false;
    for (std::size_t i = 0; i < s.groups.size(); ++i) {
      std::vector<fs::path> paths;
      for (const auto& entry : s.entries)
        if (entry->group == i) paths.push_back(entry->canonicalNative);
      const std::size_t members = paths.size();
      paths.push_back(canonicalNative);
      const std::size_t count = Elements(CommonAncestor(paths)).size();
      if (!haveBest || count > bestCount || (count == bestCount && members < bestEntries)) {
        haveBest = true;
        bestCount = count;
        bestEntries = members;
        chosen = i;
      }
    }
    if (!haveBest || (s.groups.size() < kMaxStreamGroups && bestCount < 2)) {
      s.groups.emplace_back();
      chosen = s.groups.size() - 1;
    }

    auto entry = std::make_unique<State::WatchEntry>();
    entry->canonicalPath = canonical;
    entry->requestedPath = requested;
    entry->recursive = recursive;
    entry->generation = generation;
    entry->group = chosen;
    entry->canonicalNative = canonicalNative;
    entry->canonicalElements = Elements(canonicalNative);
    added = entry.get();
    s.entries.push_back(std::move(entry));
  }

  if (!s.RebuildGroup(chosen)) {
    std::lock_guard lock(s.stateMutex);
    std::erase_if(s.entries, [&](const auto& entry) { return entry.get() == added; });
    return false;
  }
  return isDirectory();
}

void FolderWatcher::Unwatch(const std::wstring& path) {
  const std::wstring canonical = CanonicalPath(path);
  State& s = *state_;
  std::lock_guard control(s.controlMutex);
  std::vector<std::size_t> touched;
  {
    std::lock_guard lock(s.stateMutex);
    for (const auto& entry : s.entries)
      if (entry->canonicalPath == canonical) touched.push_back(entry->group);
    std::erase_if(s.entries, [&](const auto& entry) { return entry->canonicalPath == canonical; });
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (std::size_t index : touched) s.RebuildGroup(index);
}

void FolderWatcher::UnwatchAll() {
  State& s = *state_;
  std::lock_guard control(s.controlMutex);
  std::vector<int> closing;
  {
    std::lock_guard lock(s.stateMutex);
    s.entries.clear();
    for (Group& group : s.groups)
      if (group.fd >= 0) closing.push_back(group.fd);
    s.groups.clear();
  }
  for (int fd : closing) ::close(fd);
}

bool FolderWatcher::SetGeneration(const std::wstring& path, std::uint64_t generation) {
  const fs::path canonical = ToPath(CanonicalPath(path));
  std::lock_guard lock(state_->stateMutex);
  for (auto& entry : state_->entries) {
    if (SamePath(entry->canonicalNative, canonical)) {
      entry->generation = generation;
      return true;
    }
  }
  return false;
}

std::vector<std::wstring> FolderWatcher::Watched() const {
  std::lock_guard lock(state_->stateMutex);
  std::vector<std::wstring> out;
  for (const auto& entry : state_->entries) out.push_back(entry->canonicalPath);
  return out;
}

bool FolderWatcher::IsConnected(const std::wstring& path) const {
  const fs::path canonical = ToPath(CanonicalPath(path));
  const fs::path requested = ToPath(path);
  std::lock_guard lock(state_->stateMutex);
  for (const auto& entry : state_->entries) {
    if (!SamePath(entry->canonicalNative, canonical) && !SamePath(ToPath(entry->requestedPath), requested)) continue;
    if (entry->group >= state_->groups.size() || state_->groups[entry->group].fd < 0 || !entry->connected) return false;
    std::error_code ec;
    return fs::is_directory(entry->canonicalNative, ec);
  }
  return false;
}

std::vector<WatchEvent> FolderWatcher::Poll() {
  std::vector<WatchEvent> taken;
  {
    std::lock_guard lock(state_->stateMutex);
    for (std::size_t i = 0; i < state_->groups.size(); ++i) state_->ReadGroup(i);
    taken.assign(std::make_move_iterator(state_->events.begin()), std::make_move_iterator(state_->events.end()));
    state_->events.clear();
  }
  return CoalesceWatchEvents(std::move(taken));
}

std::size_t FolderWatcher::StreamGroupCount() const {
  std::lock_guard lock(state_->stateMutex);
  return state_->groups.size();
}

std::optional<std::size_t> FolderWatcher::GroupOf(const std::wstring& path) const {
  const std::wstring canonical = CanonicalPath(path);
  std::lock_guard lock(state_->stateMutex);
  if (const auto* entry = state_->FindEntry(canonical)) return entry->group;
  return std::nullopt;
}

}  // namespace zk::platform
