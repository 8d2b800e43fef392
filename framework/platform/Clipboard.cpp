#include "framework/platform/Clipboard.h"

#include <system_error>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/PercentDecoding.h"
#include "framework/platform/ServiceSlot.h"

namespace zk::platform {
namespace {

detail::ServiceSlot<std::shared_ptr<ClipboardBackend>>& BackendSlot() {
  static detail::ServiceSlot<std::shared_ptr<ClipboardBackend>> slot;
  return slot;
}

std::shared_ptr<ClipboardBackend> CurrentBackend() {
  return BackendSlot().Get();
}

bool OffersMime(const std::vector<std::string>& offered, std::string_view mime) {
  for (const std::string& candidate : offered) {
    if (candidate == mime) return true;
  }
  return false;
}

// UTF-16 length of wide text: code points above the basic plane take two units.
std::size_t Utf16Length(std::wstring_view text) {
  std::size_t units = 0;
  for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
  return units;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Reads the file list the clipboard offers, at most kClipboardMaxFiles + 1 paths.
std::vector<std::filesystem::path> ReadFiles(ClipboardBackend& backend,
                                             const std::vector<std::vector<std::string>>& items) {
  std::vector<std::filesystem::path> files;
  for (std::size_t item = 0; item < items.size() && files.size() <= kClipboardMaxFiles; ++item) {
    if (!OffersMime(items[item], kClipboardUriListMimeType)) continue;
    // A list of 33 long paths is far below this; more is not a file list.
    const std::optional<std::vector<std::uint8_t>> list =
        backend.ReadData(item, kClipboardUriListMimeType, 16u * 1024u * 1024u);
    if (!list) continue;
    const std::string_view text(reinterpret_cast<const char*>(list->data()), list->size());
    for (std::filesystem::path& path : FilePathsFromUriList(text, kClipboardMaxFiles - files.size())) {
      files.push_back(std::move(path));
    }
  }
  return files;
}

std::optional<std::wstring> ReadText(ClipboardBackend& backend, const std::vector<std::vector<std::string>>& items,
                                     std::size_t maxBytes) {
  for (std::string_view mime : ClipboardTextMimeTypes()) {
    for (std::size_t item = 0; item < items.size(); ++item) {
      if (!OffersMime(items[item], mime)) continue;
      const std::optional<std::vector<std::uint8_t>> data = backend.ReadData(item, mime, maxBytes);
      if (!data) return std::nullopt;
      if (data->size() > maxBytes) return std::nullopt;  // too long to be taken
      return ToWide(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    }
  }
  return std::nullopt;
}

}  // namespace

const std::vector<ClipboardMediaType>& ClipboardMediaTypes() {
  static const std::vector<ClipboardMediaType> types = {
      {"public.svg-image", "image/svg+xml", L"Clipboard.svg"},
      {"image/svg+xml", "image/svg+xml", L"Clipboard.svg"},
      {"application/x-lottie+json", "application/x-lottie+json", L"Clipboard.json"},
      {"public.json", "application/json", L"Clipboard.json"},
      {"public.mpeg-4", "video/mp4", L"Clipboard.mp4"},
      {"com.apple.quicktime-movie", "video/quicktime", L"Clipboard.mov"},
      {"org.webmproject.webm", "video/webm", L"Clipboard.webm"},
      {"public.png", "image/png", L"Clipboard.png"},
      {"public.jpeg", "image/jpeg", L"Clipboard.jpg"},
      {"com.compuserve.gif", "image/gif", L"Clipboard.gif"},
      {"public.tiff", "image/tiff", L"Clipboard.tiff"},
  };
  return types;
}

std::string_view ClipboardMimeTypeFor(std::string_view type) {
  for (const ClipboardMediaType& entry : ClipboardMediaTypes()) {
    if (entry.type == type) return entry.mimeType;
  }
  return {};
}

const std::vector<std::string_view>& ClipboardTextMimeTypes() {
  static const std::vector<std::string_view> types = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
  return types;
}

std::string FileUriFromPath(const std::filesystem::path& path) {
  const std::string& native = path.native();
  if (native.empty() || native.front() != '/') return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : native) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

std::vector<std::filesystem::path> FilePathsFromUriList(std::string_view uriList, std::size_t limit) {
  std::vector<std::filesystem::path> paths;
  std::size_t start = 0;
  while (start < uriList.size()) {
    std::size_t end = uriList.find('\n', start);
    if (end == std::string_view::npos) end = uriList.size();
    std::string_view line = uriList.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!StartsWithNoCase(line, "file:")) continue;
    std::string_view rest = line.substr(5);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) continue;
      const std::string_view host = rest.substr(0, slash);
      if (!host.empty() && host != "localhost") continue;
      rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') continue;
    // A query or fragment is not part of a file path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::optional<std::string> decoded = detail::PercentDecode(rest);
    if (!decoded || decoded->find('\0') != std::string::npos) continue;
    paths.push_back(PathFromUtf8(*decoded));
    if (limit != static_cast<std::size_t>(-1) && paths.size() > limit) break;
  }
  return paths;
}

std::shared_ptr<ClipboardBackend> SetClipboardBackend(std::shared_ptr<ClipboardBackend> backend) {
  return BackendSlot().Exchange(std::move(backend));
}

std::int64_t ClipboardRevision() {
  const std::shared_ptr<ClipboardBackend> backend = CurrentBackend();
  return backend ? backend->ChangeCount() : 0;
}

ClipboardMedia ReadClipboardMedia() {
  ClipboardMedia media;
  const std::shared_ptr<ClipboardBackend> backend = CurrentBackend();
  if (!backend) return media;
  media.revision = backend->ChangeCount();
  const std::vector<std::vector<std::string>> items = backend->ItemMimeTypes();

  media.files = ReadFiles(*backend, items);
  if (media.files.size() > kClipboardMaxFiles) {
    media.error = kClipboardTooManyFilesMessage;
  }

  if (media.error.empty() && media.files.empty()) {
    std::size_t budget = kClipboardMaxItemBytes;
    for (std::size_t item = 0; item < items.size(); ++item) {
      if (media.items.size() == kClipboardMaxItems) {
        media.error = kClipboardTooManyItemsMessage;
        break;
      }
      const ClipboardMediaType* chosen = nullptr;
      for (const ClipboardMediaType& type : ClipboardMediaTypes()) {
        if (OffersMime(items[item], type.mimeType)) {
          chosen = &type;
          break;
        }
      }
      if (!chosen) continue;
      std::optional<std::vector<std::uint8_t>> data = backend->ReadData(item, chosen->mimeType, budget);
      if (!data || data->empty() || data->size() > budget) {
        media.error = kClipboardItemSizeMessage;
        break;
      }
      budget -= data->size();
      media.items.push_back({std::wstring(chosen->fileName), std::string(chosen->type), std::move(*data)});
    }
  }

  if (media.error.empty() && media.files.empty() && media.items.empty()) {
    // UTF-8 takes at most four bytes per UTF-16 unit, so more bytes than
    // this can never be short enough.
    std::optional<std::wstring> text = ReadText(*backend, items, 4 * kClipboardMaxTextUnits);
    if (text && Utf16Length(*text) <= kClipboardMaxTextUnits) media.text = std::move(*text);
  }

  if (backend->ChangeCount() != media.revision) media.error = kClipboardChangedMessage;
  if (!media.error.empty()) {
    media.files.clear();
    media.items.clear();
    media.text.clear();
  }
  return media;
}

std::optional<std::wstring> ReadClipboardText() {
  const std::shared_ptr<ClipboardBackend> backend = CurrentBackend();
  if (!backend) return std::nullopt;
  return ReadText(*backend, backend->ItemMimeTypes(), static_cast<std::size_t>(-1) - 1);
}

namespace {

std::vector<ClipboardOffer> TextOffers(const std::string& utf8) {
  std::vector<ClipboardOffer> offers;
  for (std::string_view mime : ClipboardTextMimeTypes()) offers.push_back({std::string(mime), utf8});
  return offers;
}

}  // namespace

bool WriteClipboardText(std::wstring_view text) {
  const std::shared_ptr<ClipboardBackend> backend = CurrentBackend();
  if (!backend) return false;
  return backend->Write(TextOffers(ToUtf8(text)));
}

bool WriteClipboardFiles(const std::vector<std::filesystem::path>& paths, std::wstring_view text) {
  std::string uriList;
  std::string copiedFiles = "copy";
  for (const std::filesystem::path& path : paths) {
    if (path.empty()) continue;
    std::error_code error;
    const std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, error);
    if (error) continue;
    const std::string uri = FileUriFromPath(absolute);
    if (uri.empty()) continue;
    uriList += uri;
    uriList += "\r\n";
    copiedFiles += '\n';
    copiedFiles += uri;
  }
  if (uriList.empty()) return false;
  const std::shared_ptr<ClipboardBackend> backend = CurrentBackend();
  if (!backend) return false;
  std::vector<ClipboardOffer> offers;
  offers.push_back({std::string(kClipboardUriListMimeType), std::move(uriList)});
  offers.push_back({std::string(kClipboardCopiedFilesMimeType), std::move(copiedFiles)});
  for (ClipboardOffer& offer : TextOffers(ToUtf8(text))) offers.push_back(std::move(offer));
  return backend->Write(std::move(offers));
}

}  // namespace zk::platform
