#pragma once
// SHA-256 (FIPS 180-4) of an in-memory buffer, written as 64 lower-case hexadecimal
// digits: the content digests of shipped font and sound files and of the sources that
// graphic definitions are made from. Unlike the fingerprints of Hash.h this is a
// cryptographic digest, fit to tell that a file is the one that was shipped.
//
// Pure: any thread; nothing allocated but the result; never throws. There is no
// streaming form: callers hash a whole buffer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zk {

std::string Sha256Hex(std::span<const std::byte> bytes);
// The digest of the string's bytes as they are (no encoding change, no terminator).
std::string Sha256Hex(std::string_view bytes);

}  // namespace zk
