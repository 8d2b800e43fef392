#pragma once

// In-memory stand-ins for the platform services, for tests: install one with
// the matching Set... function, drive it, and look at what it recorded. They
// never touch the desktop. Not for use by the program itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/Clipboard.h"
#include "framework/platform/DesktopNotifier.h"
#include "framework/platform/Secrets.h"
#include "framework/platform/SystemServices.h"
#include "framework/platform/SystemSleepBlocker.h"

namespace zk::platform {

// A clipboard of items, each offering MIME types with their bytes.
class FakeClipboardBackend : public ClipboardBackend {
 public:
  // One format of an item: its bytes, or (when `size` is set) that many
  // bytes of 'x' made when read, so that huge data costs nothing until then.
  struct Offer {
    std::string mimeType;
    std::string bytes;
    std::optional<std::size_t> size;
  };
  using Item = std::vector<Offer>;

  std::vector<Item> items;
  std::int64_t changeCount = 1;
  std::vector<std::vector<ClipboardOffer>> writes;  // every Write, in order
  std::function<void()> onRead;                     // runs before each ReadData (another writer)
  std::size_t reads = 0;

  void SetItems(std::vector<Item> newItems) {
    items = std::move(newItems);
    ++changeCount;
  }

  std::int64_t ChangeCount() override { return changeCount; }

  std::vector<std::vector<std::string>> ItemMimeTypes() override {
    std::vector<std::vector<std::string>> types;
    for (const Item& item : items) {
      std::vector<std::string> mimes;
      for (const Offer& offer : item) mimes.push_back(offer.mimeType);
      types.push_back(std::move(mimes));
    }
    return types;
  }

  std::optional<std::vector<std::uint8_t>> ReadData(std::size_t item, std::string_view mimeType,
                                                    std::size_t maxBytes) override {
    ++reads;
    if (onRead) onRead();
    if (item >= items.size()) return std::nullopt;
    for (const Offer& offer : items[item]) {
      if (offer.mimeType != mimeType) continue;
      const std::size_t size = offer.size ? *offer.size : offer.bytes.size();
      const std::size_t kept = size > maxBytes ? maxBytes + 1 : size;
      if (offer.size) return std::vector<std::uint8_t>(kept, static_cast<std::uint8_t>('x'));
      return std::vector<std::uint8_t>(offer.bytes.begin(), offer.bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    return std::nullopt;
  }

  bool Write(std::vector<ClipboardOffer> offers) override {
    writes.push_back(offers);
    items.clear();
    if (!offers.empty()) {
      Item item;
      for (ClipboardOffer& offer : offers) item.push_back({std::move(offer.mimeType), std::move(offer.bytes), {}});
      items.push_back(std::move(item));
    }
    ++changeCount;
    return true;
  }
};

// A notification service that records what it was asked to show.
class FakeNotificationService : public NotificationService {
 public:
  bool available = true;
  bool accept = true;
  std::vector<std::pair<std::string, std::string>> shown;  // title, body (UTF-8)

  bool Available(std::wstring* error) override {
    if (!available && error) *error = L"The notification service is not running.";
    return available;
  }
  bool Notify(const std::string& title, const std::string& body, std::wstring* error) override {
    if (!accept) {
      if (error) *error = L"The notification service refused the notification.";
      return false;
    }
    shown.emplace_back(title, body);
    return true;
  }
};

// A keyring in memory, keyed by (service, account).
class FakeSecretStore : public SecretStore {
 public:
  bool available = true;
  std::map<std::pair<std::string, std::string>, std::string> items;
  int calls = 0;

  bool Store(const std::string& service, const std::string& account, std::string_view value,
             std::wstring* error) override {
    ++calls;
    if (!available) {
      *error = kNoKeyringMessage;
      return false;
    }
    items[{service, account}] = std::string(value);
    return true;
  }
  std::optional<std::string> Lookup(const std::string& service, const std::string& account) override {
    ++calls;
    if (!available) return std::nullopt;
    const auto it = items.find({service, account});
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(const std::string& service, const std::string& account) override {
    ++calls;
    if (!available) return false;
    items.erase({service, account});
    return true;
  }
};

// Idle holds as a set of live handles with their reasons.
class FakeIdleInhibitService : public IdleInhibitService {
 public:
  bool grant = true;
  bool releaseSucceeds = true;
  std::map<std::int64_t, std::string> holds;  // live holds
  int acquired = 0;                           // holds ever taken
  std::int64_t next = 1;

  std::optional<std::int64_t> Acquire(const std::string& reason) override {
    if (!grant) return std::nullopt;
    ++acquired;
    holds[next] = reason;
    return next++;
  }
  bool Release(std::int64_t handle) override {
    if (!releaseSucceeds) return false;
    return holds.erase(handle) == 1;
  }
};

// Answers every alert by pressing one button (or none, -1).
class FakeAlertPresenter : public AlertPresenter {
 public:
  int press = 0;
  std::vector<AlertLayout> shown;
  int Present(void*, const AlertLayout& layout) override {
    shown.push_back(layout);
    return press;
  }
};

class FakeFileRevealer : public FileRevealer {
 public:
  bool reachable = true;
  std::vector<std::vector<std::string>> requests;
  bool ShowItems(const std::vector<std::string>& fileUris) override {
    if (!reachable) return false;
    requests.push_back(fileUris);
    return true;
  }
};

class FakeRecentDocumentList : public RecentDocumentList {
 public:
  std::vector<std::filesystem::path> added;
  int clears = 0;
  void Add(const std::filesystem::path& path) override { added.push_back(path); }
  void Clear() override {
    added.clear();
    ++clears;
  }
};

}  // namespace zk::platform
