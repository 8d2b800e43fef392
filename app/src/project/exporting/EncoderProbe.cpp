#include "project/exporting/EncoderProbe.h"

namespace mt::project {

std::wstring HardwareBackendForEncoderName(std::string_view name) {
  auto endsWith = [name](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  if (endsWith("_vaapi")) return L"VA-API";
  if (endsWith("_nvenc")) return L"NVIDIA NVENC";
  if (endsWith("_qsv")) return L"Intel Quick Sync Video";
  if (endsWith("_amf")) return L"AMD AMF";
  if (endsWith("_videotoolbox")) return L"Apple VideoToolbox";
  if (endsWith("_mf")) return L"Media Foundation";
  return std::wstring();
}

}  // namespace mt::project
