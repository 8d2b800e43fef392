#pragma once
// One end of the peer link: a worker thread that keeps one connection to one
// peer alive, greets it (Hello), sends queued messages and heartbeats, reads
// and checks incoming lines, and hands received messages to the owner, who
// polls from its own thread (TakeReceived).
//
// Messages queued while no peer is connected wait (oldest dropped past the
// queue limit) and leave after the next connection's Hello, except replies:
// a message sent in answer to one received on a connection belongs to that
// connection and is dropped when it ends, never handed to a later peer.
// Remembered ids and counters last until the next Start.
//
// Threads: Start, Stop, Send, TakeReceived and the getters from any thread but
// the worker; Stop and the destructor join the worker.

#include "framework/link/Message.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk::link {

struct Config {
  std::string applicationId;  // required; sender of every message, first part of every id
  std::string sessionNonce;   // required; the socket path is derived from it
  std::vector<std::string> capabilities;
  bool listen = false;                 // wait for the peer, or connect to it
  uint64_t queueLimit = 256;           // each queue; 0 counts as 1
  int64_t reconnectDelayMs = 100;      // at least 10
  int64_t heartbeatIntervalMs = 1000;  // at least 50
};

struct Stats {
  uint64_t sent = 0;
  uint64_t received = 0;
  uint64_t dropped = 0;
  uint64_t rejected = 0;
  uint64_t duplicates = 0;
  uint64_t connections = 0;
};

class Endpoint {
 public:
  Endpoint();
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // False with *error: "link endpoint is already running", "link application
  // ID and session nonce are required", or the thread library's text.
  bool Start(Config config, std::string* error);
  void Stop();

  // Queues a message (not Hello, Heartbeat or Unknown; the payload an object);
  // an empty id gets a generated one. `replyTo` is the `connection` of the
  // message answered (0: none): a reply to a connection that has ended is
  // dropped (counted in `dropped`). False when stopped or refused.
  bool Send(MessageType type, zk::platform::Json payload, std::string id = {}, uint64_t replyTo = 0);
  // Every received message other than Hello and Heartbeat, in arrival order.
  std::vector<Message> TakeReceived();

  bool IsRunning() const;
  // True from the peer's valid Hello until that connection ends.
  bool IsConnected() const;
  std::string PeerApplication() const;
  std::vector<std::string> PeerCapabilities() const;
  std::string EndpointName() const;  // the socket path, known from Start on
  std::string LastError() const;
  Stats GetStats() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::link
