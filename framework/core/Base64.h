#pragma once
// Standard Base64 (RFC 4648 alphabet A-Z a-z 0-9 + /, "=" fill, no line
// breaks): sample arrays inside project JSON, automation payloads such as
// images, and the folder-grant file. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// 4 x ceil(size / 3) characters. A null pointer or size 0 gives "".
std::string EncodeBase64(const void* data, std::size_t size);

// Strict decoding: "" gives no bytes; the length must be a multiple of 4;
// only the last group may hold fill ("xx==" or "xxx="); whitespace, line
// breaks and the URL-safe "-" and "_" are refused. Low bits of the last
// character beyond the decoded bytes are ignored. `out` is emptied first and
// stays empty on failure (false).
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace zk
