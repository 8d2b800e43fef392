#pragma once
// Test helpers: a whole file's bytes as a string, and a file replaced by given bytes
// (binary, no newline translation). A file that cannot be read reads as "".

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zk::test {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace zk::test
