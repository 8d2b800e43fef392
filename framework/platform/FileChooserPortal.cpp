#include "platform/FileChooserPortal.h"

#include <string_view>

namespace zk::platform {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PathFromFileUri(const std::string& uri)
{
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size())
        return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i])
            return {};
    }
    std::string_view rest = std::string_view(uri).substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    rest = rest.substr(slash);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#')
            break;
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= rest.size())
            return {};
        const int high = HexValue(rest[i + 1]);
        const int low = HexValue(rest[i + 2]);
        if (high < 0 || low < 0)
            return {};
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0')
            return {};
        path += decoded;
        i += 2;
    }
    return path;
}

} // namespace zk::platform
