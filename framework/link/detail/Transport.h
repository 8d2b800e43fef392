#pragma once
// The peer link's byte transport: a Unix-domain stream socket whose path both
// ends compute from the shared session nonce. One transport serves one
// connection; the endpoint makes a new one for every attempt. Used only by the
// endpoint's worker thread; every blocking step waits at most 50 ms before it
// looks at the stop flag again.
//
// The socket is private to the user: the listening side makes its socket file
// 0600 and checks it (failing closed), the connecting side checks the file's
// owner, type and mode before connecting, and both ends check the peer's user
// id once connected. Sockets are close-on-exec; writes never raise SIGPIPE.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace zk::link {
struct Config;
}

namespace zk::link::detail {

enum class ReadStatus { Data = 0, Idle = 1, Closed = 2, Failed = 3 };

class NativeTransport {
 public:
  virtual ~NativeTransport() = default;
  // A connected socket, or false with *error (none when stopped).
  virtual bool Connect(const Config& config, const std::atomic<bool>& stop, std::string* error) = 0;
  // At most one receive of up to 4,096 bytes into *out (cleared first).
  virtual ReadStatus Read(std::string* out, int timeoutMs, const std::atomic<bool>& stop, std::string* error) = 0;
  // All of `bytes`, or false.
  virtual bool Write(std::string_view bytes, const std::atomic<bool>& stop, std::string* error) = 0;
  // Closes both sockets; a listening transport also removes its socket file.
  virtual void Close() = 0;
  virtual std::string EndpointName() const = 0;
};

std::unique_ptr<NativeTransport> CreateNativeTransport();

// "/tmp/zk-link-<uid>-<16 hex digits of FNV-1a 64 of the nonce>.sock"; inside
// an App Sandbox container home, "<home>/tmp/zk<first 8 digits>".
std::string EndpointPath(std::string_view home, unsigned userId, std::string_view nonce);
// EndpointPath with $HOME and the real user id.
std::string NativeEndpointName(std::string_view nonce);

}  // namespace zk::link::detail
