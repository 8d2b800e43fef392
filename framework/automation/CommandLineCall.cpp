#include "framework/automation/CommandLineCall.h"

#include "framework/automation/AutomationClient.h"
#include "framework/automation/ToolFlags.h"
#include "framework/platform/DurableFile.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace zk::automation {

using zk::platform::Json;
namespace fs = std::filesystem;

namespace {

void PrintEnvelope(const Json& envelope) {
  std::fputs(envelope.Write(2).c_str(), stdout);  // ends with its line feed
  std::fflush(stdout);
}

std::string ImageStem(const std::string& tool) {
  if (tool.empty()) return "tool-image";
  std::string stem = tool;
  for (char& c : stem) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return stem;
}

std::string ImageExtension(const std::string& mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg") return "jpg";
  return "bin";
}

}  // namespace

Json ToolCallEnvelope(bool ok, Json result, const std::string& code, const std::string& message) {
  Json envelope = Json::MakeObject();
  envelope.Set("ok", Json(ok));
  if (ok) {
    envelope.Set("result", std::move(result));
  } else {
    Json error = Json::MakeObject();
    error.Set("code", Json(code));
    error.Set("message", Json(message));
    envelope.Set("error", std::move(error));
  }
  return envelope;
}

bool SaveToolImageFiles(const std::string& tool, const std::vector<ToolImage>& images, const fs::path& folder,
                        Json* paths, std::string* error) {
  if (paths == nullptr) return false;
  *paths = Json::MakeArray();
  if (images.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec && !fs::is_directory(folder)) {
    if (error) *error = "the image output directory could not be created";
    return false;
  }
  const std::string stem = ImageStem(tool);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string extension = ImageExtension(images[i].mime_type);
    fs::path path = folder / (stem + "-" + n + "." + extension);
    for (int k = 2;; ++k) {
      std::error_code statusError;
      const fs::file_status status = fs::symlink_status(path, statusError);
      if (statusError && statusError != std::errc::no_such_file_or_directory) {
        if (error) *error = "an image output path could not be inspected";
        return false;
      }
      if (!fs::exists(status)) break;
      path = folder / (stem + "-" + n + "-" + std::to_string(k) + "." + extension);
    }
    const std::vector<uint8_t>& bytes = images[i].data;
    const bool written = zk::platform::CreateFileAtomically(path, [&bytes](const fs::path& staging) {
      std::ofstream out(staging, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      return static_cast<bool>(out);
    });
    if (!written) {
      if (error) *error = "an image result could not be written";
      return false;
    }
    paths->Push(Json(path.string()));
  }
  return true;
}

int CallRunningApplication(std::string_view program, const std::string& tool, const std::vector<std::string>& words,
                           const ToolDefinition* definition) {
  std::vector<std::string> kept;
  std::optional<fs::path> folder;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--save-images") {
      if (i + 1 >= words.size()) {
        PrintEnvelope(ToolCallEnvelope(false, {}, "invalid_argument", "--save-images requires a directory"));
        return 2;
      }
      folder = fs::path(words[++i]);
    } else if (word.rfind("--save-images=", 0) == 0) {
      folder = fs::path(word.substr(std::string("--save-images=").size()));
    } else {
      kept.push_back(word);
    }
  }
  std::string error;
  const Json arguments = ParseToolArguments(kept, &error, definition);
  if (!error.empty()) {
    PrintEnvelope(ToolCallEnvelope(false, {}, "invalid_argument", error));
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), error.c_str());
    if (definition) {
      const std::vector<std::string> lines = DescribeToolArguments(*definition);
      if (!lines.empty()) {
        std::fprintf(stderr, "\n%.*s takes:\n", static_cast<int>(tool.size()), tool.data());
        for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
      }
    }
    return 2;
  }
  const AutomationClient client(AutomationClientOptions{{}, {}, 5000, 30000});
  ToolCallResult result = client.Call(tool, arguments);
  if (!result.ok) {
    PrintEnvelope(ToolCallEnvelope(false, {}, result.error_code, result.message));
    return result.error_code == "app_unavailable" ? 4 : 3;
  }
  if (!result.images.empty()) {
    const fs::path where = folder && !folder->empty() ? *folder : fs::current_path();
    Json paths;
    std::string saveError;
    if (!SaveToolImageFiles(tool, result.images, where, &paths, &saveError)) {
      PrintEnvelope(ToolCallEnvelope(false, {}, "image_save_failed", saveError));
      return 3;
    }
    result.json.Set("saved_images", std::move(paths));
  }
  PrintEnvelope(ToolCallEnvelope(true, std::move(result.json), {}, {}));
  return 0;
}

}  // namespace zk::automation
