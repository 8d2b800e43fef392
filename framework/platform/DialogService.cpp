#include "framework/platform/DialogService.h"

#include "framework/core/Unicode.h"

#include <algorithm>

namespace zk::platform {

OpenFileResult DialogService::OpenFileWithAccess(const std::wstring& title,
                                                 const std::vector<FileDialogFilter>& filters) {
  OpenFileResult result;
  result.path = OpenFile(title, filters);
  if (result.path) result.grant = CreateFolderGrant(*result.path, FolderAccessMode::ReadOnly);
  return result;
}

OpenFilesResult DialogService::OpenFilesWithAccess(const std::wstring& title,
                                                   const std::vector<FileDialogFilter>& filters) {
  OpenFilesResult result;
  result.paths = OpenFiles(title, filters);
  for (const std::filesystem::path& path : result.paths)
    if (auto grant = CreateFolderGrant(path, FolderAccessMode::ReadOnly)) result.grants.push_back(std::move(*grant));
  return result;
}

std::vector<std::string> FileDialogPatterns(const std::vector<FileDialogFilter>& filters) {
  std::vector<std::string> patterns;
  for (const FileDialogFilter& filter : filters) {
    for (const std::wstring& extension : filter.extensions) {
      const std::size_t start = extension.find_first_not_of(L".*");
      if (start == std::wstring::npos) continue;
      std::string pattern = "*.";
      for (char c : ToUtf8(std::wstring_view(extension).substr(start))) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (upper || lower) {
          const char low = upper ? static_cast<char>(c - 'A' + 'a') : c;
          pattern += '[';
          pattern += low;
          pattern += static_cast<char>(low - 'a' + 'A');
          pattern += ']';
        } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
          // Glob characters stand for themselves.
          pattern += '[';
          pattern += c;
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
        patterns.push_back(std::move(pattern));
    }
  }
  return patterns;
}

}  // namespace zk::platform
