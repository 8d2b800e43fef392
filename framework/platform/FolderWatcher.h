#pragma once

// Reports changes in folders that a caller names (the media explorer keeps the
// folder it shows fresh with it).
//
// The caller registers folders with Watch, polls from its own timer with Poll
// and asks IsConnected whether a folder is really being watched. Changes are
// read from the kernel's inotify queues: one watch per folder (a recursive
// entry watches every folder below it too, and new sub-folders as they
// appear). Watched folders are packed into at most 16 stream groups, each one
// inotify instance; a folder joins the group whose folders share the deepest
// ancestor with it. Events wait until the next Poll, which hands them out in
// one batch merged by CoalesceWatchEvents, so a burst of writes to one file
// reaches the caller as one event.
//
// A folder that does not exist yet may be watched: its nearest existing
// ancestor is watched until it appears, and its appearance is reported as a
// Rescan. When the kernel drops events (its queue overflowed) every folder of
// the group gets a Rescan.
//
// Threads: Watch, Unwatch, UnwatchAll and SetGeneration may be called from any
// thread (the explorer registers from a worker); Poll, Watched and IsConnected
// too. One mutex guards the state; structural changes are serialised by a
// second one taken first. Nothing throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk::platform {

enum class WatchEventKind : std::int32_t {
  Created = 0,   // a file appeared (created, or moved in)
  Removed = 1,   // a file went away (removed, or moved out)
  Modified = 2,  // any other change of a file
  // 3 and 4 are never produced here; the coalescer passes them through unmerged.
  Rescan = 5,  // list the folder again: events were dropped, the root changed,
               // or a folder inside was created, removed or moved
};

struct WatchEvent {
  WatchEventKind kind = WatchEventKind::Modified;
  std::wstring path;             // the changed path, under the folder as the caller named it
  std::wstring secondPath;       // always empty here; a non-empty one is never merged
  std::wstring root;             // the watched folder as the caller named it (lexically normal)
  std::uint64_t generation = 0;  // the folder's generation when the event was queued
};

// Merges one poll's events, keeping the order of first appearance. Events for
// the same path (compared with "/" and "\" alike and case folded), root and
// generation merge: a later Created or Removed gives its kind and path to the
// earlier event; a later Modified turns an earlier Removed into Created and
// leaves Created or Modified as they are. A Rescan, a kind 3 or 4 event or one
// with a second path is a barrier: nothing before it merges with anything after.
std::vector<WatchEvent> CoalesceWatchEvents(std::vector<WatchEvent> events);

class FolderWatcher {
 public:
  FolderWatcher();
  ~FolderWatcher();  // UnwatchAll
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Registers a folder. A regular file, link or other non-folder is refused
  // (false, nothing kept). A missing folder is kept (false is returned).
  // Watching a folder already registered makes it recursive when either call
  // was, sets its generation and requested name, and touches no stream.
  // True when the path is a folder now (and, for a new entry, its group's
  // stream could be made).
  bool Watch(const std::wstring& path, bool recursive, std::uint64_t generation);

  // Forgets every entry whose canonical path equals that of `path`.
  void Unwatch(const std::wstring& path);

  // Forgets everything and closes every stream.
  void UnwatchAll();

  // Sets the generation of the first entry of the same folder; false when none.
  bool SetGeneration(const std::wstring& path, std::uint64_t generation);

  // The canonical paths of all entries in registration order.
  std::vector<std::wstring> Watched() const;

  // True when an entry of that folder exists, its group has a stream and the
  // folder is a directory now.
  bool IsConnected(const std::wstring& path) const;

  // Reads what the kernel queued, takes every waiting event (oldest first)
  // and returns them merged.
  std::vector<WatchEvent> Poll();

  // Diagnostics: the number of stream groups in use (at most 16), and the
  // group that holds a folder.
  std::size_t StreamGroupCount() const;
  std::optional<std::size_t> GroupOf(const std::wstring& path) const;

  static constexpr std::size_t kMaxStreamGroups = 16;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::platform
