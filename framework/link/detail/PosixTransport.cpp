#include "framework/core/Hash.h"
#include "framework/link/Endpoint.h"
#include "framework/link/detail/Transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zk::link::detail {
namespace {

constexpr std::size_t kMaxPathBytes = 103;
constexpr int kStepMs = 50;

std::string PosixError(const char* operation) {
  return std::string(operation) + " failed: " + std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool Stopped(const std::atomic<bool>& stop) {
  return stop.load(std::memory_order_acquire);
}

bool MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The peer must run as this user: the nonce only finds the editor, the user id is the gate.
bool PeerIsThisUser(int fd, std::string* error) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    SetError(error, PosixError("getsockopt"));
    return false;
  }
  if (credentials.uid != ::getuid()) {
    SetError(error, "link peer belongs to another user");
    return false;
  }
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* address, std::string* error) {
  if (path.size() > kMaxPathBytes) {
    SetError(error, "Unix socket path is too long");
    return false;
  }
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

class PosixTransport final : public NativeTransport {
 public:
  ~PosixTransport() override { Close(); }

  bool Connect(const Config& config, const std::atomic<bool>& stop, std::string* error) override {
    Close();
    listening_ = config.listen;
    path_ = NativeEndpointName(config.sessionNonce);
    return listening_ ? Listen(stop, error) : ConnectToPeer(stop, error);
  }

  ReadStatus Read(std::string* out, int timeoutMs, const std::atomic<bool>& stop, std::string* error) override {
    if (out == nullptr || socket_ < 0) return ReadStatus::Closed;
    out->clear();
    pollfd entry{socket_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs < 1 ? 1 : timeoutMs);
    if (Stopped(stop)) return ReadStatus::Closed;
    if (ready == 0) return ReadStatus::Idle;
    if (ready < 0) {
      if (errno == EINTR) return ReadStatus::Idle;
      SetError(error, PosixError("poll"));
      return ReadStatus::Failed;
    }
    if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (entry.revents & POLLIN) == 0) {
      return ReadStatus::Closed;
    }
    char buffer[4096];
    const ssize_t count = ::recv(socket_, buffer, sizeof(buffer), 0);
    if (count > 0) {
      out->assign(buffer, static_cast<std::size_t>(count));
      return ReadStatus::Data;
    }
    if (count == 0) return ReadStatus::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return ReadStatus::Idle;
    SetError(error, PosixError("recv"));
    return ReadStatus::Failed;
  }

  bool Write(std::string_view bytes, const std::atomic<bool>& stop, std::string* error) override {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      if (Stopped(stop)) return false;
      pollfd entry{socket_, POLLOUT, 0};
      const int ready = ::poll(&entry, 1, kStepMs);
      if (ready == 0) continue;
      if (ready < 0) {
        if (errno == EINTR) continue;
        SetError(error, PosixError("poll"));
        return false;
      }
      if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        SetError(error, PosixError("poll"));
        return false;
      }
      const ssize_t count = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count > 0) {
        sent += static_cast<std::size_t>(count);
        continue;
      }
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      SetError(error, PosixError("send"));
      return false;
    }
    return true;
  }

  void Close() override {
    if (socket_ >= 0) ::close(socket_);
    if (listener_ >= 0) ::close(listener_);
    socket_ = -1;
    listener_ = -1;
    if (listening_ && !path_.empty()) ::unlink(path_.c_str());
  }

  std::string EndpointName() const override { return path_; }

 private:
  bool Listen(const std::atomic<bool>& stop, std::string* error) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
      SetError(error, PosixError("socket"));
      return false;
    }
    if (!MakeNonBlocking(listener_)) {
      SetError(error, PosixError("fcntl"));
      return false;
    }
    ::unlink(path_.c_str());
    sockaddr_un address{};
    if (!FillAddress(path_, &address, error)) return false;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      SetError(error, PosixError("bind"));
      return false;
    }
    // Until the file is private nobody may connect: verify rather than trust the chmod.
    struct stat status {};
    if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        (status.st_mode & 0777) != 0600 || status.st_uid != ::getuid()) {
      SetError(error, "link socket could not be made private to this user");
      return false;
    }
    if (::listen(listener_, 1) != 0) {
      SetError(error, PosixError("listen"));
      return false;
    }
    while (!Stopped(stop)) {
      pollfd entry{listener_, POLLIN, 0};
      const int ready = ::poll(&entry, 1, kStepMs);
      if (ready < 0) {
        if (errno == EINTR) continue;
        SetError(error, PosixError("poll"));
        return false;
      }
      if (ready == 0) continue;
      const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        SetError(error, PosixError("accept"));
        return false;
      }
      ::close(listener_);  // one peer per connection
      listener_ = -1;
      socket_ = accepted;
      if (!PeerIsThisUser(socket_, error)) {
        ::close(socket_);
        socket_ = -1;
        return false;
      }
      return ConfigureConnectedSocket(error);
    }
    return false;
  }

  // A socket file someone else could have made, or left open to others, is never connected to.
  static bool SocketFileIsPrivate(const std::string& path, bool* exists) {
    struct stat status {};
    *exists = ::lstat(path.c_str(), &status) == 0;
    return *exists && S_ISSOCK(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
  }

  bool ConnectToPeer(const std::atomic<bool>& stop, std::string* error) {
    if (Stopped(stop)) return false;
    for (;;) {
      socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (socket_ < 0) {
        SetError(error, PosixError("socket"));
        return false;
      }
      if (!MakeNonBlocking(socket_)) {
        SetError(error, PosixError("fcntl"));
        return false;
      }
      if (path_.empty()) return false;
      sockaddr_un address{};
      if (!FillAddress(path_, &address, error)) return false;
      bool exists = false;
      bool retry = false;
      if (!SocketFileIsPrivate(path_, &exists)) {
        if (exists) {
          SetError(error, "link socket is not private to this user");
          return false;
        }
        retry = true;  // the listening side is not there yet
      } else if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return PeerIsThisUser(socket_, error) && ConfigureConnectedSocket(error);
      } else if (errno == EINPROGRESS) {
        pollfd entry{socket_, POLLOUT, 0};
        int pending = 0;
        socklen_t size = sizeof(pending);
        if (::poll(&entry, 1, kStepMs) == 1 && ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 &&
            pending == 0) {
          return PeerIsThisUser(socket_, error) && ConfigureConnectedSocket(error);
        }
        retry = true;
      } else if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) {
        retry = true;
      } else {
        SetError(error, PosixError("connect"));
        return false;
      }
      if (retry) {
        ::close(socket_);
        socket_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        if (Stopped(stop)) return false;
      }
    }
  }

  bool ConfigureConnectedSocket(std::string* error) {
    if (!MakeNonBlocking(socket_)) {
      SetError(error, PosixError("fcntl"));
      return false;
    }
    return true;
  }

  int socket_ = -1;
  int listener_ = -1;
  bool listening_ = false;
  std::string path_;
};

}  // namespace

std::unique_ptr<NativeTransport> CreateNativeTransport() {
  return std::make_unique<PosixTransport>();
}

std::string EndpointPath(std::string_view home, unsigned userId, std::string_view nonce) {
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016" PRIx64, zk::Fnv1a64(nonce));
  std::string trimmed(home);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed.size() >= 20 && trimmed.find("/Library/Containers/") != std::string::npos) {
    return trimmed + "/tmp/zk" + std::string(digits, 8);
  }
  return "/tmp/zk-link-" + std::to_string(userId) + "-" + digits + ".sock";
}

std::string NativeEndpointName(std::string_view nonce) {
  const char* home = std::getenv("HOME");
  return EndpointPath(home ? home : "", static_cast<unsigned>(::getuid()), nonce);
}

}  // namespace zk::link::detail
