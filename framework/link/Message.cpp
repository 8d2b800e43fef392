#include "framework/link/Message.h"

#include <array>

namespace zk::link {

using zk::platform::Json;

namespace {

constexpr std::array<const char*, 8> kTypeNames = {
    "Hello",        "Heartbeat",      "TransportSync",     "ClipSaved",
    "MixdownReady", "MarkersChanged", "AutomationRequest", "AutomationResponse"};

}  // namespace

const char* MessageTypeName(MessageType type) {
  const auto index = static_cast<int32_t>(type);
  return index >= 0 && index < static_cast<int32_t>(kTypeNames.size()) ? kTypeNames[static_cast<std::size_t>(index)]
                                                                       : "Unknown";
}

MessageType ParseMessageType(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (name == kTypeNames[i]) return static_cast<MessageType>(i);
  }
  return MessageType::Unknown;
}

const char* TransportActionName(TransportAction action) {
  if (action == TransportAction::Play) return "play";
  if (action == TransportAction::Seek) return "seek";
  return "stop";
}

TransportAction ParseTransportAction(std::string_view name) {
  if (name == "play") return TransportAction::Play;
  if (name == "seek") return TransportAction::Seek;
  return TransportAction::Stop;
}

Json MakeTransportSyncPayload(TransportAction action, int64_t positionTicks, double rate) {
  Json payload = Json::MakeObject();
  payload.Set("action", Json(TransportActionName(action)));
  payload.Set("positionTicks", Json(positionTicks));
  payload.Set("rate", Json(rate));
  return payload;
}

Json MakeFilePayload(const std::filesystem::path& path, uint64_t identityHigh, uint64_t identityLow) {
  Json payload = Json::MakeObject();
  payload.Set("path", Json(path.native()));
  payload.Set("identityHigh", Json(identityHigh));
  payload.Set("identityLow", Json(identityLow));
  return payload;
}

std::string EncodeMessage(const Message& message) {
  Json envelope = Json::MakeObject();
  envelope.Set("protocol", Json("zk-link"));
  envelope.Set("version", Json(int64_t{1}));
  envelope.Set("id", Json(message.id));
  envelope.Set("type", Json(MessageTypeName(message.type)));
  envelope.Set("sender", Json(message.sender));
  envelope.Set("payload", message.payload);
  std::string line = envelope.Write(0);
  line += '\n';
  return line;
}

bool DecodeMessage(std::string_view line, Message* out, std::string* error) {
  Json value;
  std::string parseError;
  if (!Json::Parse(line, &value, &parseError)) {
    if (error) *error = parseError;
    return false;
  }
  if (!value.IsObject()) {
    if (error) *error = "link message is not an object";
    return false;
  }
  if (!value["protocol"].IsString() || value["protocol"].AsStringView() != "zk-link" ||
      value["version"].AsInt(0) != 1) {
    if (error) *error = "link protocol or version does not match";
    return false;
  }
  Message message;
  message.id = value["id"].AsString();
  message.sender = value["sender"].AsString();
  message.type = ParseMessageType(value["type"].AsStringView());
  message.payload = value["payload"];
  if (message.id.empty() || message.sender.empty() || message.type == MessageType::Unknown ||
      !message.payload.IsObject()) {
    if (error) *error = "link message has invalid required fields";
    return false;
  }
  *out = std::move(message);
  return true;
}

bool LineAssembler::Append(std::string_view bytes, std::vector<std::string>& lines) {
  buffer_.append(bytes);
  if (buffer_.size() > kMaxBufferedBytes) {
    buffer_.clear();
    return false;
  }
  std::size_t start = 0;
  for (std::size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n', start)) {
    std::size_t length = end - start;
    if (length > 0 && buffer_[start + length - 1] == '\r') --length;
    if (length > 0) lines.emplace_back(buffer_, start, length);
    start = end + 1;
  }
  buffer_.erase(0, start);
  return true;
}

bool RememberedIds::Remember(const std::string& id) {
  if (!set_.insert(id).second) return false;
  order_.push_back(id);
  if (order_.size() > kRememberedIds) {
    set_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

void RememberedIds::Clear() {
  set_.clear();
  order_.clear();
}

}  // namespace zk::link
