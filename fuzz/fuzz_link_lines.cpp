// Feeds arbitrary bytes to the peer link's receiving side in chunks, as a peer
// would send them: the line assembly, the message checks and the duplicate
// memory. Properties: no crash; a decoded message has an id, a sender, a known
// type and an object payload, and encodes back to a line that decodes again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/link/Message.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  zk::link::LineAssembler assembler;
  zk::link::RememberedIds remembered;
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    std::vector<std::string> lines;
    if (!assembler.Append(text.substr(at, chunk), lines)) return 0;
    for (const std::string& line : lines) {
      Check(!line.empty() && line.find('\n') == std::string::npos, "lines are whole and not empty");
      zk::link::Message message;
      std::string error;
      if (!zk::link::DecodeMessage(line, &message, &error)) {
        Check(!error.empty(), "a refused line says why");
        continue;
      }
      Check(!message.id.empty() && !message.sender.empty() && message.payload.IsObject() &&
                message.type != zk::link::MessageType::Unknown,
            "a decoded message has its required fields");
      remembered.Remember(message.id);
      std::string encoded = zk::link::EncodeMessage(message);
      encoded.pop_back();
      zk::link::Message again;
      Check(zk::link::DecodeMessage(encoded, &again, &error), "an encoded message decodes again");
      Check(again.id == message.id && again.type == message.type, "and keeps its id and type");
    }
  }
  return 0;
}
