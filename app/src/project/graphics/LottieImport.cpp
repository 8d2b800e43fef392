#include "project/graphics/LottieImport.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace mt::project {
namespace {

// The whole file, or empty with `error` set to the sentence the user sees.
std::string ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) {
    *error = "The Lottie file was not found or is not a regular file.";
    return {};
  }
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0) {
    *error = "The Lottie file is empty or could not be read.";
    return {};
  }
  if (size > kMaxLottieFileBytes) {
    *error = "This Lottie is larger than 16 MB. Export a simpler file and import that.";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)) ||
      in.gcount() != static_cast<std::streamsize>(size)) {
    *error = "The Lottie file could not be read.";
    return {};
  }
  return bytes;
}

}  // namespace

bool LooksLikeLottieJson(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == '\x03' && bytes[3] == '\x04') return true;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const size_t first = bytes.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos || bytes[first] != '{') return false;
  const std::string_view rest = bytes.substr(first);
  const auto has = [&](std::string_view key) { return rest.find(key) != std::string_view::npos; };
  return has("\"layers\"") && has("\"fr\"") && (has("\"ip\"") || has("\"op\"") || has("\"w\""));
}

bool LooksLikeLottieFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".lottie") return true;
  if (extension != ".json") return false;
  std::string error;
  const std::string bytes = ReadWholeFile(path, &error);
  return error.empty() && LooksLikeLottieJson(bytes);
}

LottieImport ImportLottieFile(const std::filesystem::path& path) {
  LottieImport result;
  const std::string bytes = ReadWholeFile(path, &result.error);
  if (!result.error.empty()) return result;
  if (!LooksLikeLottieJson(bytes)) {
    result.error = "The file is not a Lottie animation. Choose a Lottie JSON or dotLottie file.";
    return result;
  }
  result.error =
      "This version cannot convert Lottie animations into graphics. Export the animation as a video file and "
      "import that instead.";
  return result;
}

}  // namespace mt::project
