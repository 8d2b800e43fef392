#include "framework/core/AppInfo.h"

#include <utility>

namespace zk {
namespace {

AppInfo& Record() {
  // Function-local static: built once with the defaults, thread-safely.
  static AppInfo record;
  return record;
}

}  // namespace

const AppInfo& GetAppInfo() {
  return Record();
}

void InstallAppInfo(AppInfo info) {
  Record() = std::move(info);
}

std::wstring BundleImageName(int resource) {
  const auto& names = GetAppInfo().bundleImageNames;
  const auto found = names.find(resource);
  return found == names.end() ? std::wstring() : found->second;
}

}  // namespace zk
