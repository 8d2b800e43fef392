#include "framework/platform/FileChooserPortal.h"

#include "framework/platform/PercentDecoding.h"

#include <optional>
#include <string_view>
#include <utility>

namespace zk::platform {

std::string PathFromFileUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return {};
  }
  std::string_view rest = std::string_view(uri).substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  rest = rest.substr(slash);
  // A query or fragment is not part of a file path; an escaped '?' or '#' is.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::optional<std::string> path = detail::PercentDecode(rest);
  if (!path || path->find('\0') != std::string::npos) return {};
  return std::move(*path);
}

}  // namespace zk::platform
