#include "project/exporting/OutputPaths.h"

#include "framework/core/Unicode.h"
#include "project/exporting/StillImageExtensions.h"

#include <algorithm>

namespace mt::project {
namespace {

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

std::filesystem::path Joined(const std::filesystem::path& folder, const std::wstring& name) {
  return folder / zk::PathFromWide(name);
}

}  // namespace

std::wstring DefaultExtensionForRenderSettings(const RenderSettings& s) {
  switch (s.container) {
    case ExportContainer::Mp4:
      return L".mp4";
    case ExportContainer::QuickTime:
      return L".mov";
    case ExportContainer::Mxf:
      return L".mxf";
    case ExportContainer::Matroska:
      return L".mkv";
    case ExportContainer::Wave:
      return L".wav";
    case ExportContainer::Adts:
      return L".aac";
    case ExportContainer::WebM:
      return L".webm";
    case ExportContainer::Ogg:
      return s.exportVideo ? L".ogv" : L".ogg";
    case ExportContainer::Avi:
      return L".avi";
    case ExportContainer::MpegProgram:
      return L".mpg";
    case ExportContainer::Mp3:
      return L".mp3";
    case ExportContainer::Flac:
      return L".flac";
    case ExportContainer::Opus:
      return L".opus";
    case ExportContainer::Gif:
      return L".gif";
    case ExportContainer::ImageSequence:
      switch (s.videoCodec) {
        case ExportVideoCodec::Bmp:
          return L".bmp";
        case ExportVideoCodec::Dpx:
          return L".dpx";
        case ExportVideoCodec::Gif:
          return L".gif";
        case ExportVideoCodec::Jpeg:
          return L".jpg";
        case ExportVideoCodec::OpenExr:
          return L".exr";
        case ExportVideoCodec::Png:
          return L".png";
        case ExportVideoCodec::Targa:
          return L".tga";
        case ExportVideoCodec::Tiff:
          return L".tif";
        default:
          return {};
      }
  }
  return {};
}

bool OutputExtensionMatches(const std::filesystem::path& path, const std::wstring& expected) {
  const std::wstring actual = LowerExtension(path);
  std::wstring wanted = expected;
  for (wchar_t& c : wanted) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return !actual.empty() && actual == wanted;
}

bool OutputPathMatchesRenderSettings(const std::filesystem::path& path, const RenderSettings& settings) {
  return OutputExtensionMatches(path, DefaultExtensionForRenderSettings(settings));
}

ImageSequenceOutputName ResolveImageSequenceOutputName(const std::filesystem::path& path) {
  ImageSequenceOutputName name;
  if (path.empty()) return name;
  const std::wstring stem = zk::PathToWide(path.stem());
  const std::wstring extension = zk::PathToWide(path.extension());
  std::size_t runStart = stem.size();
  while (runStart > 0 && IsDigit(stem[runStart - 1])) --runStart;
  const std::size_t runLength = stem.size() - runStart;
  std::wstring prefix;
  std::wstring digits;
  if (runLength >= 1 && runLength <= 9) {
    prefix = stem.substr(0, runStart);
    digits = stem.substr(runStart);
  } else {
    prefix = stem + L"_";
    digits = L"000000";
  }
  int32_t number = 0;
  for (const wchar_t c : digits) number = number * 10 + (c - L'0');
  name.startNumber = number;
  name.digitCount = static_cast<int32_t>(digits.size());
  const std::filesystem::path folder = path.parent_path();
  name.firstFramePath = Joined(folder, prefix + digits + extension);
  name.pattern = Joined(folder, prefix + L"%0" + std::to_wstring(name.digitCount) + L"d" + extension);
  return name;
}

std::filesystem::path ImageSequenceFramePath(const ImageSequenceOutputName& name, int64_t frameIndex) {
  if (frameIndex < 0 || name.firstFramePath.empty()) return {};
  std::wstring number = std::to_wstring(int64_t{name.startNumber} + frameIndex);
  if (number.size() < static_cast<std::size_t>(std::max(name.digitCount, 0))) {
    number.insert(0, static_cast<std::size_t>(name.digitCount) - number.size(), L'0');
  }
  std::wstring prefix = zk::PathToWide(name.firstFramePath.stem());
  while (!prefix.empty() && IsDigit(prefix.back())) prefix.pop_back();
  return Joined(name.firstFramePath.parent_path(), prefix + number + zk::PathToWide(name.firstFramePath.extension()));
}

std::filesystem::path MetadataSidecarPath(const std::filesystem::path& outputPath) {
  std::filesystem::path sidecar = outputPath;
  sidecar.replace_extension(".xmp");
  return sidecar;
}

std::filesystem::path LoudnessReportPath(const std::filesystem::path& outputPath, const LoudnessSettings& loudness) {
  const std::filesystem::path folder =
      loudness.reportDirectory.empty() ? outputPath.parent_path() : loudness.reportDirectory;
  return Joined(folder, zk::PathToWide(outputPath.stem()) + L"_LoudnessLog.xml");
}

}  // namespace mt::project
