#pragma once

// Internal to the Linux platform layer: a lazily opened GDBus connection.

#include <mutex>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace zk::platform::linux_detail {

enum class BusKind { Session, System };

// Opens the bus on first use (a private connection when an address is given)
// and keeps it; a failed attempt is retried on the next call.
class LazyBus {
 public:
  LazyBus(BusKind kind, std::string address);
  ~LazyBus();
  LazyBus(const LazyBus&) = delete;
  LazyBus& operator=(const LazyBus&) = delete;

  // A new reference to the connection (unref it), or null with the system's
  // reason in `error` (may be null).
  GDBusConnection* Get(std::string* error);

 private:
  BusKind kind_;
  std::string address_;
  std::mutex mutex_;
  GDBusConnection* connection_ = nullptr;
};

// Whether `name` has an owner on the bus or can be started by it.
bool BusNameReachable(GDBusConnection* connection, const char* name);

}  // namespace zk::platform::linux_detail
