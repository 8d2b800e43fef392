#include "project/MediaDescription.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "project/MediaItem.h"
#include "project/Project.h"

namespace mt::project {
namespace {

using zk::platform::Json;

// Appends one formatted piece, printed into a buffer of 64 characters.
template <class... Args>
void AppendPiece(std::wstring& text, const wchar_t* format, Args... args) {
  wchar_t buffer[64];
  const int n = std::swprintf(buffer, 64, format, args...);
  if (n > 0) text.append(buffer, static_cast<size_t>(n < 64 ? n : 63));
}

void AppendWord(std::wstring& text, const std::wstring& word) {
  if (word.empty()) return;
  text += L' ';
  text += word;
}

double FrameRateOf(const MediaItem& item) {
  return item.frameRate.den < 1 ? 0.0
                                : static_cast<double>(item.frameRate.num) / static_cast<double>(item.frameRate.den);
}

}  // namespace

std::wstring_view MediaKind(const MediaItem& item) {
  if (!item.fontFamilies.empty()) return L"font";
  if (item.animatedImage) return L"animation";
  if (item.stillImage) return L"image";
  if (item.videoStreams >= 1) return L"video";
  if (item.audioStreams >= 1) return L"audio";
  return L"unknown";
}

std::wstring DescribeMediaFormat(const MediaItem& item) {
  if (!item.fontFamilies.empty()) {
    std::wstring text = L"font";
    for (const std::wstring& family : item.fontFamilies) {
      text += L' ';
      text += family;
    }
    return text;
  }
  std::wstring text;
  if (item.videoStreams >= 1 || item.stillImage || item.animatedImage) {
    text += item.animatedImage ? L"animation" : item.stillImage ? L"image" : L"video";
    AppendWord(text, item.codec);
    if (item.width >= 1 && item.height >= 1) AppendPiece(text, L" %dx%d", item.width, item.height);
    if (!item.stillImage && item.frameRate.num >= 1 && item.frameRate.den >= 1) {
      const double rate = static_cast<double>(item.frameRate.num) / static_cast<double>(item.frameRate.den);
      // Rates within half a hundredth of a whole number read as that number.
      if (std::fabs(rate - std::round(rate)) < 0.005) {
        AppendPiece(text, L" %.0f fps", rate);
      } else {
        AppendPiece(text, L" %.2f fps", rate);
      }
    }
    AppendWord(text, item.pixelFormat);
    if (item.videoBitDepth >= 1) AppendPiece(text, L" %d-bit", item.videoBitDepth);
  }
  if (item.audioStreams >= 1) {
    if (!text.empty()) text += L", ";
    text += L"audio";
    if (item.sampleRate >= 1) AppendPiece(text, L" %d Hz", item.sampleRate);
    if (item.channelCount >= 1) AppendPiece(text, L" %d ch", item.channelCount);
  }
  if (text.empty()) text = L"unknown";
  return text;
}

Json DescribeProjectMedia(const Project& project) {
  Json projectInfo = Json::MakeObject();
  projectInfo.Set("name", zk::ToUtf8(project.Name()));
  projectInfo.Set("path", project.Path().string());
  projectInfo.Set("mediaCount", static_cast<int64_t>(project.Media().size()));

  Json media = Json::MakeArray();
  for (const std::shared_ptr<MediaItem>& entry : project.Media()) {
    const MediaItem& item = *entry;
    Json m = Json::MakeObject();
    m.Set("id", static_cast<int64_t>(item.id));
    m.Set("name", zk::ToUtf8(item.name));
    m.Set("file", item.fileName.empty() ? item.path.filename().string() : zk::ToUtf8(item.fileName));
    m.Set("path", item.path.string());
    m.Set("kind", zk::ToUtf8(MediaKind(item)));
    m.Set("format", zk::ToUtf8(DescribeMediaFormat(item)));
    m.Set("codec", zk::ToUtf8(item.codec));
    m.Set("pixelFormat", zk::ToUtf8(item.pixelFormat));
    m.Set("width", static_cast<int64_t>(item.width));
    m.Set("height", static_cast<int64_t>(item.height));
    m.Set("frameRate", FrameRateOf(item));
    m.Set("sampleRate", static_cast<int64_t>(item.sampleRate));
    m.Set("channels", static_cast<int64_t>(item.channelCount));
    m.Set("videoStreams", static_cast<int64_t>(item.videoStreams));
    m.Set("audioStreams", static_cast<int64_t>(item.audioStreams));
    m.Set("durationSeconds", static_cast<double>(item.duration) / static_cast<double>(zk::kTicksPerSecond));
    m.Set("durationTicks", item.duration);
    m.Set("fileSize", item.fileSize);
    media.Push(std::move(m));
  }

  Json document = Json::MakeObject();
  document.Set("project", std::move(projectInfo));
  document.Set("media", std::move(media));
  return document;
}

}  // namespace mt::project
