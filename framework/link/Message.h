#pragma once
// What travels on the peer link: one JSON object per line,
//   {"id":..., "payload":{...}, "protocol":"zk-link", "sender":..., "type":..., "version":1}
// the message types with their wire names, the payloads the framework builds,
// and the rules by which a receiver takes, refuses or drops a line. Pure
// functions and plain values; any thread.

#include "framework/platform/Json.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zk::link {

enum class MessageType : int32_t {
  Hello = 0,
  Heartbeat = 1,
  TransportSync = 2,
  ClipSaved = 3,
  MixdownReady = 4,
  MarkersChanged = 5,
  AutomationRequest = 6,
  AutomationResponse = 7,
  Unknown = 8,  // never sent: what an unrecognised name reads as
};

enum class TransportAction : int32_t { Play = 0, Stop = 1, Seek = 2 };

struct Message {
  std::string id;  // unique per sender
  MessageType type = MessageType::Unknown;
  std::string sender;  // the sending endpoint's application id
  zk::platform::Json payload = zk::platform::Json::MakeObject();
  // Not on the wire. Received: the endpoint's connection serial it arrived on.
  // Outgoing: the connection it answers (0: none); it is dropped once that
  // connection has ended.
  uint64_t connection = 0;
};

// Lines longer than this, still unterminated, end the connection.
inline constexpr std::size_t kMaxBufferedBytes = 8'388'608;
// Ids a receiver remembers to drop duplicates (oldest forgotten first).
inline constexpr std::size_t kRememberedIds = 4'096;

const char* MessageTypeName(MessageType type);
MessageType ParseMessageType(std::string_view name);
const char* TransportActionName(TransportAction action);
TransportAction ParseTransportAction(std::string_view name);

zk::platform::Json MakeTransportSyncPayload(TransportAction action, int64_t positionTicks, double rate);
zk::platform::Json MakeFilePayload(const std::filesystem::path& path, uint64_t identityHigh, uint64_t identityLow);

// The envelope line, with its final line feed.
std::string EncodeMessage(const Message& message);

// Reads one line (without its line feed). True with *out filled for a valid
// message; false with the reason in *error ("link message is not an object",
// "link protocol or version does not match", "link message has invalid
// required fields", or the JSON parser's text).
bool DecodeMessage(std::string_view line, Message* out, std::string* error);

// Cuts a byte stream into lines. Append returns false (and keeps nothing) once
// more than kMaxBufferedBytes wait without a line feed; lines come out without
// their line feed and one trailing carriage return; empty lines are skipped.
class LineAssembler {
 public:
  bool Append(std::string_view bytes, std::vector<std::string>& lines);
  void Clear() { buffer_.clear(); }
  std::size_t Buffered() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

// The ids seen lately: Remember is false for an id already remembered.
class RememberedIds {
 public:
  bool Remember(const std::string& id);
  void Clear();

 private:
  std::unordered_set<std::string> set_;
  std::deque<std::string> order_;
};

}  // namespace zk::link
