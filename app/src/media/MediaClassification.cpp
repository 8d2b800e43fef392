#include "media/MediaClassification.h"

#include "project/exporting/StillImageExtensions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>
#include <system_error>

namespace mt::media {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kVideoExtensions[] = {L".mp4",  L".mov", L".mxf",  L".mkv", L".avi", L".webm",  L".mts",
                                                  L".m2ts", L".mpg", L".mpeg", L".m4v", L".gif", L".lottie"};
constexpr std::wstring_view kAudioExtensions[] = {L".wav", L".mp3",  L".m4a", L".aac",  L".flac",
                                                  L".ogg", L".opus", L".aif", L".aiff", L".caf"};
constexpr std::wstring_view kFontExtensions[] = {L".ttf", L".otf", L".ttc", L".otc"};

template <size_t N>
bool In(const std::wstring_view (&set)[N], std::wstring_view ext) {
  return std::find(std::begin(set), std::end(set), ext) != std::end(set);
}

// One spelling of the lowered extension for every classifier; it never throws on
// names the process locale cannot convert.
using project::LowerExtension;

const std::vector<std::wstring_view>& StillImageViews() {
  static const std::vector<std::wstring_view> views = [] {
    std::vector<std::wstring_view> out;
    for (const std::wstring& ext : SupportedStillImageExtensions()) out.emplace_back(ext);
    return out;
  }();
  return views;
}

}  // namespace

const std::vector<std::wstring>& SupportedStillImageExtensions() {
  return project::SupportedStillImageExtensions();
}

const std::vector<std::wstring>& SupportedMediaExtensions() {
  static const std::vector<std::wstring> list = [] {
    std::vector<std::wstring> out = {L".mp4",  L".mov", L".mxf",  L".mkv", L".avi",  L".webm",   L".mts",
                                     L".m2ts", L".mpg", L".mpeg", L".wav", L".mp3",  L".m4a",    L".aac",
                                     L".flac", L".ogg", L".opus", L".aif", L".aiff", L".m4v",    L".caf",
                                     L".ttf",  L".otf", L".ttc",  L".otc", L".json", L".lottie", L".gif"};
    const auto& stills = SupportedStillImageExtensions();
    out.insert(out.end(), stills.begin(), stills.end());
    return out;
  }();
  return list;
}

bool IsLottiePath(const fs::path& path) {
  const std::wstring ext = LowerExtension(path);
  if (ext == L".lottie") return true;
  if (ext != L".json" || path.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ec) return false;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const size_t want = static_cast<size_t>(std::min<uintmax_t>(size, 8192));
  std::string bytes(want, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(want));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (want >= 4 && bytes.size() >= 4 && bytes.compare(0, 4, std::string_view("PK\x03\x04", 4)) == 0) return true;
  return bytes.find("\"layers\"") != std::string::npos && bytes.find("\"fr\"") != std::string::npos;
}

MediaFileKind ClassifyMediaFile(const fs::path& path) {
  const std::wstring ext = LowerExtension(path);
  if (In(kVideoExtensions, ext)) return MediaFileKind::kVideo;
  if (ext == L".json" && IsLottiePath(path)) return MediaFileKind::kVideo;
  if (In(kAudioExtensions, ext)) return MediaFileKind::kAudio;
  const auto& stills = StillImageViews();
  if (std::find(stills.begin(), stills.end(), std::wstring_view(ext)) != stills.end())
    return MediaFileKind::kStillImage;
  if (In(kFontExtensions, ext)) return MediaFileKind::kFont;
  return MediaFileKind::kUnsupported;
}

bool IsSvgPath(const fs::path& path) {
  return LowerExtension(path) == L".svg";
}
bool IsAnimatedGifPath(const fs::path& path) {
  return LowerExtension(path) == L".gif";
}
bool IsFontPath(const fs::path& path) {
  return ClassifyMediaFile(path) == MediaFileKind::kFont;
}
bool IsStillImagePath(const fs::path& path) {
  return ClassifyMediaFile(path) == MediaFileKind::kStillImage;
}

int RotationForExifOrientation(int orientation) {
  switch (orientation) {
    case 3:
    case 4:
      return 180;
    case 5:
    case 8:
      return 270;
    case 6:
    case 7:
      return 90;
    default:
      return 0;
  }
}

MediaFolderExpansion ExpandMediaFolders(const std::vector<fs::path>& paths, uint64_t limit) {
  MediaFolderExpansion result;
  for (const fs::path& input : paths) {
    std::error_code ec;
    if (!fs::is_directory(fs::status(input, ec))) {
      result.files.push_back(input);
      continue;
    }
    ++result.folderCount;
    const size_t before = result.files.size();
    fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (result.files.size() >= limit) {
        result.truncated = true;
        break;
      }
      std::error_code fileEc;
      if (fs::is_regular_file(it->path(), fileEc) && ClassifyMediaFile(it->path()) != MediaFileKind::kUnsupported) {
        result.files.push_back(it->path());
      }
    }
    std::sort(result.files.begin() + static_cast<std::ptrdiff_t>(before), result.files.end());
    if (result.files.size() == before && !result.truncated) result.emptyFolders.push_back(input);
    if (result.truncated) break;
  }
  return result;
}

}  // namespace mt::media
