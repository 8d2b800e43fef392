#pragma once

// Text placed inside XML elements and attributes that we write (reports, metadata
// sidecars): the five special characters as entities, and the control bytes XML 1.0
// cannot carry at all (all below 0x20 except tab, line feed and carriage return) as
// U+FFFD, so a stray byte in a title or file name never makes the whole file
// unreadable. Every other byte, UTF-8 sequences included, passes unchanged.

#include <string>
#include <string_view>

namespace zk {

std::string EscapeXml(std::string_view utf8);

}  // namespace zk
