#include "framework/link/Endpoint.h"

#include "framework/link/detail/Transport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

namespace zk::link {

using zk::platform::Json;

namespace {

uint32_t RandomDraw() {
  std::ifstream device("/dev/urandom", std::ios::binary);
  uint32_t value = 0;
  if (device.read(reinterpret_cast<char*>(&value), sizeof(value))) return value;
  std::random_device fallback;
  return fallback();
}

uint64_t SteadyNanoseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::string MakeIdPrefix() {
  const uint64_t random = (uint64_t{RandomDraw()} << 32) | RandomDraw();
  char text[33];
  std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(random),
                static_cast<unsigned long long>(SteadyNanoseconds()));
  return text;
}

}  // namespace

struct Endpoint::State {
  mutable std::mutex mutex;
  std::condition_variable wake;
  Config config;
  std::deque<Message> outgoing;
  std::deque<Message> incoming;
  RememberedIds remembered;
  std::string idPrefix;
  uint64_t nextSequence = 1;
  std::string endpointName;
  std::string peerApplication;
  std::vector<std::string> peerCapabilities;
  std::string lastError;
  Stats stats;
  std::thread worker;
  std::atomic<bool> running{false};
  std::atomic<bool> connected{false};
  std::atomic<bool> stopRequested{false};
  uint64_t openConnection = 0;  // serial of the connection in progress; 0 between connections

  std::string NextIdLocked() { return config.applicationId + "-" + idPrefix + "-" + std::to_string(nextSequence++); }

  Message MakeInternalMessage(MessageType type, Json payload) {
    std::lock_guard lock(mutex);
    return {NextIdLocked(), type, config.applicationId, std::move(payload)};
  }

  Message MakeHello() {
    Json payload = Json::MakeObject();
    Json capabilities = Json::MakeArray();
    {
      std::lock_guard lock(mutex);
      payload.Set("application", Json(config.applicationId));
      for (const std::string& name : config.capabilities) capabilities.Push(Json(name));
    }
    payload.Set("capabilities", std::move(capabilities));
    return MakeInternalMessage(MessageType::Hello, std::move(payload));
  }

  Message MakeHeartbeat() {
    Json payload = Json::MakeObject();
    payload.Set("monotonicMs", Json(SteadyNanoseconds() / 1'000'000));
    return MakeInternalMessage(MessageType::Heartbeat, std::move(payload));
  }

  bool WriteMessage(detail::NativeTransport& transport, const Message& message) {
    std::string error;
    if (transport.Write(EncodeMessage(message), stopRequested, &error)) {
      std::lock_guard lock(mutex);
      ++stats.sent;
      return true;
    }
    if (!error.empty()) SetLastError(std::move(error));
    return false;
  }

  void SetLastError(std::string text) {
    std::lock_guard lock(mutex);
    lastError = std::move(text);
  }

  bool TakeOutgoing(Message* out) {
    std::lock_guard lock(mutex);
    if (outgoing.empty()) return false;
    *out = std::move(outgoing.front());
    outgoing.pop_front();
    return true;
  }

  void HandleLine(const std::string& line) {
    Message message;
    std::string error;
    const bool valid = DecodeMessage(line, &message, &error);
    std::lock_guard lock(mutex);
    if (!valid) {
      ++stats.rejected;
      lastError = std::move(error);
      return;
    }
    if (!remembered.Remember(message.id)) {
      ++stats.duplicates;
      return;
    }
    ++stats.received;
    if (message.type == MessageType::Heartbeat) return;
    if (message.type == MessageType::Hello) {
      const Json& application = message.payload["application"];
      if (!application.IsString() || application.AsStringView().empty()) {
        ++stats.rejected;
        return;
      }
      peerApplication = application.AsString();
      peerCapabilities.clear();
      for (const Json& name : message.payload["capabilities"].AsArray()) {
        if (name.IsString()) peerCapabilities.push_back(name.AsString());
      }
      connected.store(true);
      return;
    }
    message.connection = openConnection;
    if (incoming.size() >= config.queueLimit) {
      incoming.pop_front();
      ++stats.dropped;
    }
    incoming.push_back(std::move(message));
  }

  // False when stop was requested.
  bool WaitBeforeReconnect() {
    std::unique_lock lock(mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config.reconnectDelayMs);
    while (!stopRequested.load(std::memory_order_acquire)) {
      if (wake.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    return !stopRequested.load(std::memory_order_acquire);
  }

  // Replies answer the connection that just ended; no later peer asked for them.
  void EndConnection(detail::NativeTransport& transport) {
    transport.Close();
    connected.store(false);
    std::lock_guard lock(mutex);
    peerApplication.clear();
    peerCapabilities.clear();
    const uint64_t ended = openConnection;
    openConnection = 0;
    for (auto it = outgoing.begin(); it != outgoing.end();) {
      if (ended != 0 && it->connection == ended) {
        it = outgoing.erase(it);
        ++stats.dropped;
      } else {
        ++it;
      }
    }
  }

  void WorkerMain() {
    while (!stopRequested.load(std::memory_order_acquire)) {
      std::unique_ptr<detail::NativeTransport> transport = detail::CreateNativeTransport();
      Config current;
      {
        std::lock_guard lock(mutex);
        current = config;
      }
      std::string error;
      if (!transport->Connect(current, stopRequested, &error)) {
        if (!error.empty()) SetLastError(std::move(error));
        transport->Close();
        if (!WaitBeforeReconnect()) break;
        continue;
      }
      {
        std::lock_guard lock(mutex);
        ++stats.connections;
        openConnection = stats.connections;
        peerApplication.clear();
        peerCapabilities.clear();
      }
      connected.store(false);
      LineAssembler assembler;
      if (!WriteMessage(*transport, MakeHello())) {
        EndConnection(*transport);
        if (!WaitBeforeReconnect()) break;
        continue;
      }
      const auto interval = std::chrono::milliseconds(current.heartbeatIntervalMs);
      auto heartbeatDue = std::chrono::steady_clock::now() + interval;
      bool peerClosed = false;
      for (;;) {
        if (stopRequested.load(std::memory_order_acquire)) break;
        Message next;
        bool writeFailed = false;
        while (TakeOutgoing(&next)) {
          if (!WriteMessage(*transport, next)) {
            writeFailed = true;
            break;
          }
        }
        if (writeFailed) break;
        if (std::chrono::steady_clock::now() >= heartbeatDue) {
          if (!WriteMessage(*transport, MakeHeartbeat())) break;
          heartbeatDue = std::chrono::steady_clock::now() + interval;
        }
        std::string bytes;
        error.clear();
        const detail::ReadStatus status = transport->Read(&bytes, 25, stopRequested, &error);
        if (status == detail::ReadStatus::Idle) continue;
        if (status != detail::ReadStatus::Data) {
          if (!error.empty()) SetLastError(std::move(error));
          peerClosed = status == detail::ReadStatus::Closed;
          break;
        }
        std::vector<std::string> lines;
        if (!assembler.Append(bytes, lines)) {
          SetLastError("link message exceeds the size limit");
          break;
        }
        for (const std::string& line : lines) HandleLine(line);
      }
      EndConnection(*transport);
      if (stopRequested.load(std::memory_order_acquire)) break;
      if (current.listen && peerClosed) continue;
      if (!WaitBeforeReconnect()) break;
    }
    connected.store(false);
    running.store(false);
  }
};

Endpoint::Endpoint() : state_(std::make_unique<State>()) {}

Endpoint::~Endpoint() {
  Stop();
}

bool Endpoint::Start(Config config, std::string* error) {
  State& s = *state_;
  if (s.running.load(std::memory_order_acquire)) {
    if (error) *error = "link endpoint is already running";
    return false;
  }
  if (s.worker.joinable()) s.worker.join();
  if (config.applicationId.empty() || config.sessionNonce.empty()) {
    if (error) *error = "link application ID and session nonce are required";
    return false;
  }
  if (config.queueLimit == 0) config.queueLimit = 1;
  if (config.reconnectDelayMs < 10) config.reconnectDelayMs = 10;
  if (config.heartbeatIntervalMs < 50) config.heartbeatIntervalMs = 50;
  {
    std::lock_guard lock(s.mutex);
    s.endpointName = detail::NativeEndpointName(config.sessionNonce);
    s.config = std::move(config);
    s.lastError.clear();
    s.peerApplication.clear();
    s.peerCapabilities.clear();
    s.outgoing.clear();
    s.incoming.clear();
    s.remembered.Clear();
    s.stats = {};
    s.idPrefix = MakeIdPrefix();
    s.nextSequence = 1;
  }
  s.stopRequested.store(false);
  s.connected.store(false);
  s.running.store(true);
  try {
    s.worker = std::thread([&s] { s.WorkerMain(); });
  } catch (const std::system_error& failure) {
    s.running.store(false);
    if (error) *error = failure.what();
    return false;
  }
  return true;
}

void Endpoint::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopRequested.store(true);
  }
  s.wake.notify_all();
  if (s.worker.joinable()) s.worker.join();
  s.connected.store(false);
  s.running.store(false);
}

bool Endpoint::Send(MessageType type, Json payload, std::string id, uint64_t replyTo) {
  State& s = *state_;
  if (!s.running.load(std::memory_order_acquire)) return false;
  if (type == MessageType::Hello || type == MessageType::Heartbeat || type == MessageType::Unknown ||
      static_cast<int32_t>(type) < 0 || static_cast<int32_t>(type) > 8 || !payload.IsObject()) {
    return false;
  }
  {
    std::lock_guard lock(s.mutex);
    if (replyTo != 0 && replyTo != s.openConnection) {
      ++s.stats.dropped;  // the connection that asked is gone
      return true;
    }
    if (id.empty()) id = s.NextIdLocked();
    if (s.outgoing.size() >= s.config.queueLimit) {
      s.outgoing.pop_front();
      ++s.stats.dropped;
    }
    s.outgoing.push_back({std::move(id), type, s.config.applicationId, std::move(payload), replyTo});
  }
  s.wake.notify_one();
  return true;
}

std::vector<Message> Endpoint::TakeReceived() {
  std::lock_guard lock(state_->mutex);
  std::vector<Message> taken(std::make_move_iterator(state_->incoming.begin()),
                             std::make_move_iterator(state_->incoming.end()));
  state_->incoming.clear();
  return taken;
}

bool Endpoint::IsRunning() const {
  return state_->running.load(std::memory_order_acquire);
}
bool Endpoint::IsConnected() const {
  return state_->connected.load(std::memory_order_acquire);
}
std::string Endpoint::PeerApplication() const {
  std::lock_guard lock(state_->mutex);
  return state_->peerApplication;
}
std::vector<std::string> Endpoint::PeerCapabilities() const {
  std::lock_guard lock(state_->mutex);
  return state_->peerCapabilities;
}
std::string Endpoint::EndpointName() const {
  std::lock_guard lock(state_->mutex);
  return state_->endpointName;
}
std::string Endpoint::LastError() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastError;
}
Stats Endpoint::GetStats() const {
  std::lock_guard lock(state_->mutex);
  return state_->stats;
}

}  // namespace zk::link
