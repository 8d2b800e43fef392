#include "framework/platform/linux/NativeDialogPublication.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "framework/text/Localization.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zk::platform {

NativeDialogPublication::NativeDialogPublication(const std::wstring& title) {
  const auto paths = ResolveAppPaths();
  if (!paths) return;
  const std::filesystem::path file = paths->dataDirectory / kFileName;
  Json document = Json::MakeObject();
  document.Set("process_id", static_cast<std::uint64_t>(::getpid()));
  document.Set("title", ToUtf8(text::TranslateUiText(title)));
  if (!Json::WriteFile(file, document, 2)) return;
  if (::chmod(file.c_str(), S_IRUSR | S_IWUSR) != 0) {
    RemoveFile(file);
    return;
  }
  path_ = file;
}

NativeDialogPublication::~NativeDialogPublication() {
  End();
}

void NativeDialogPublication::End() {
  if (path_.empty()) return;
  Json document;
  std::string error;
  if (Json::ReadFile(path_, &document, &error) && document["process_id"].IsInteger() &&
      document["process_id"].AsUint(0) == static_cast<std::uint64_t>(::getpid()))
    RemoveFile(path_);
  path_.clear();
}

}  // namespace zk::platform
