#include "project/exporting/StillImageExtensions.h"

#include "framework/core/Unicode.h"

#include <algorithm>

namespace mt::project {

const std::vector<std::wstring>& SupportedStillImageExtensions() {
  static const std::vector<std::wstring> extensions = {
      L".png",  L".jpg",  L".jpeg", L".jfif", L".jpe", L".jfi",   L".tif", L".tiff", L".exr", L".bmp",
      L".heic", L".heif", L".svg",  L".webp", L".tga", L".targa", L".dpx", L".jp2",  L".j2k", L".ppm",
      L".pgm",  L".pnm",  L".pam",  L".pbm",  L".qoi", L".pcx",   L".sgi", L".dds"};
  return extensions;
}

std::wstring LowerExtension(const std::filesystem::path& path) {
  std::wstring extension = zk::PathToWide(path.extension());
  for (wchar_t& c : extension) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return extension;
}

bool IsStillImagePath(const std::filesystem::path& path) {
  const std::wstring extension = LowerExtension(path);
  const std::vector<std::wstring>& known = SupportedStillImageExtensions();
  return !extension.empty() && std::find(known.begin(), known.end(), extension) != known.end();
}

}  // namespace mt::project
