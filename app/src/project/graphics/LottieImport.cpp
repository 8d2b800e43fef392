#include "project/graphics/LottieImport.h"

#include "framework/core/Unicode.h"
#include "framework/platform/Json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <numeric>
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

constexpr std::string_view kNotLottie = "The file is not a Lottie animation. Choose a Lottie JSON or dotLottie file.";

// Features the player leaves out, found anywhere in the document.
void CollectFeatures(const zk::platform::Json& value, std::vector<std::string>* features, int depth) {
  if (depth > 100) return;
  auto add = [&](std::string_view feature) {
    if (std::find(features->begin(), features->end(), feature) == features->end()) features->emplace_back(feature);
  };
  if (value.IsArray()) {
    for (const zk::platform::Json& element : value.AsArray()) CollectFeatures(element, features, depth + 1);
    return;
  }
  if (!value.IsObject()) return;
  for (const auto& [key, member] : value.AsObject()) {
    if (key == "layers" && member.IsArray()) {
      for (const zk::platform::Json& layer : member.AsArray()) {
        if (layer["ty"].IsNumber() && layer["ty"].AsInt() == 5) add("Lottie text layers");
        if (layer["ef"].IsArray() && layer["ef"].Size() > 0) add("Lottie layer effects");
      }
    }
    if (key == "x" && member.IsString() && !member.AsStringView().empty()) add("Lottie expressions");
    CollectFeatures(member, features, depth + 1);
  }
}

// A frame rate as a reduced ratio: whole rates exactly, others to a thousandth.
zk::Rational RateOf(double fr) {
  if (fr == std::floor(fr) && fr <= 1000000) return {static_cast<int64_t>(fr), 1};
  int64_t num = std::llround(fr * 1000);
  int64_t den = 1000;
  const int64_t divisor = std::gcd(num, den);
  return {num / divisor, den / divisor};
}

}  // namespace

LottieProbe ProbeLottieBytes(std::string bytes, std::wstring name) {
  LottieProbe probe;
  probe.name = std::move(name);
  if (bytes.size() > kMaxLottieFileBytes) {
    probe.error = "This Lottie is larger than 16 MB. Export a simpler file and import that.";
    return probe;
  }
  if (bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0) {
    probe.error =
        "Vedir Udedez cannot play dotLottie packages yet. Export the animation as Lottie JSON and import that.";
    return probe;
  }
  zk::platform::Json document;
  if (!LooksLikeLottieJson(bytes) || !zk::platform::Json::Parse(bytes, &document) || !document.IsObject()) {
    probe.error = std::string(kNotLottie);
    return probe;
  }
  const double fr = document["fr"].AsDouble(0);
  const double ip = document["ip"].AsDouble(0);
  const double op = document["op"].AsDouble(0);
  const double w = document["w"].AsDouble(0);
  const double h = document["h"].AsDouble(0);
  if (!(fr > 0 && fr <= 1000) || !(op > ip) || !(w >= 1 && w <= 1e6) || !(h >= 1 && h <= 1e6) || !(op - ip <= 1e9)) {
    probe.error = std::string(kNotLottie);
    return probe;
  }
  probe.width = static_cast<int32_t>(std::lround(w));
  probe.height = static_cast<int32_t>(std::lround(h));
  probe.frameRate = RateOf(fr);
  int64_t duration = 0;
  if (!zk::CheckedRoundToInt64((op - ip) / fr * static_cast<double>(zk::kTicksPerSecond), &duration)) {
    probe.error = std::string(kNotLottie);
    return probe;
  }
  probe.duration = duration;
  if (document["nm"].IsString() && !document["nm"].AsStringView().empty()) probe.name = document["nm"].AsWide();
  CollectFeatures(document, &probe.featuresNotDrawn, 0);
  return probe;
}

LottieProbe ProbeLottieFile(const std::filesystem::path& path) {
  LottieProbe probe;
  std::string bytes = ReadWholeFile(path, &probe.error);
  if (!probe.error.empty()) return probe;
  return ProbeLottieBytes(std::move(bytes), zk::PathToWide(path.filename()));
}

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
