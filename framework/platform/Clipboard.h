#pragma once

// The system clipboard: text, file lists and pasted media.
//
// Text fields and editors copy and paste text through these functions; the
// media explorer, the project browser, the export result actions and the crash
// reporter put files on the clipboard; the editing session pastes media from
// other applications (pictures, movies, vector and animation files).
//
// The rules of a paste (which types are taken, the limits, the messages) are
// here; the clipboard itself is reached through a ClipboardBackend that the
// platform installs (the X11 CLIPBOARD selection on Linux, see
// platform/linux/LinuxDesktopServices.h). Without a backend the clipboard is
// empty and refuses writes.
//
// Types are named by their pasteboard type identifiers ("public.png"); a
// backend that speaks MIME types maps them with ClipboardMimeTypeFor.
//
// Every function may be called from any thread; calls are serialised by the
// backend. None throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

// Limits of one paste.
inline constexpr std::size_t kClipboardMaxFiles = 32;
inline constexpr std::size_t kClipboardMaxItems = 32;
inline constexpr std::size_t kClipboardMaxItemBytes = 536870912;  // 512 MiB over all items
inline constexpr std::size_t kClipboardMaxTextUnits = 8388608;    // UTF-16 code units

// The four messages a paste of media can report.
inline constexpr std::wstring_view kClipboardTooManyFilesMessage = L"Paste up to 32 files at a time.";
inline constexpr std::wstring_view kClipboardTooManyItemsMessage = L"Paste up to 32 items at a time.";
inline constexpr std::wstring_view kClipboardItemSizeMessage =
    L"Clipboard media is empty or exceeds the 512 MB paste limit.";
inline constexpr std::wstring_view kClipboardChangedMessage = L"The clipboard changed. Try Paste again.";

// Data pasted without a file.
struct ClipboardMediaItem {
  std::wstring fileName;            // name to store the data under ("Clipboard.png")
  std::string type;                 // pasteboard type identifier it came from ("public.png")
  std::vector<std::uint8_t> bytes;  // the data
};

// What one paste of media found. When `error` is not empty, `files`, `items`
// and `text` are empty.
struct ClipboardMedia {
  std::int64_t revision = 0;                 // change count when reading began
  std::vector<std::filesystem::path> files;  // file paths, clipboard order
  std::vector<ClipboardMediaItem> items;     // data without a file
  std::wstring text;                         // plain text when no files and no items were found
  std::wstring error;                        // empty on success
};

// One accepted media type: its identifier, the MIME type that carries it on
// this platform and the file name the data is stored under.
struct ClipboardMediaType {
  std::string_view type;
  std::string_view mimeType;
  std::wstring_view fileName;
};

// The accepted media types, most preferred first: for each clipboard item the
// first of these that it offers is taken.
const std::vector<ClipboardMediaType>& ClipboardMediaTypes();

// The MIME type that carries `type` on this platform (a MIME type maps to
// itself); empty for an unknown identifier.
std::string_view ClipboardMimeTypeFor(std::string_view type);

// MIME types of plain UTF-8 text, most preferred first.
const std::vector<std::string_view>& ClipboardTextMimeTypes();
// MIME type of a file list ("text/uri-list"), and the file managers' copy
// format written beside it ("x-special/gnome-copied-files").
inline constexpr std::string_view kClipboardUriListMimeType = "text/uri-list";
inline constexpr std::string_view kClipboardCopiedFilesMimeType = "x-special/gnome-copied-files";

// A "file://" URI for an absolute path: every byte outside the unreserved set
// and "/" is percent-encoded. Empty for an empty or relative path.
std::string FileUriFromPath(const std::filesystem::path& path);

// The paths of the file URIs in a text/uri-list body (lines separated by CRLF
// or LF; "#" comment lines, blank lines and other schemes are skipped; a host
// other than empty or "localhost" is skipped; percent escapes decoded). Stops
// after `limit` + 1 paths so a caller can tell that there were more.
std::vector<std::filesystem::path> FilePathsFromUriList(std::string_view uriList,
                                                        std::size_t limit = static_cast<std::size_t>(-1));

// ---- Backend -------------------------------------------------------------------

// One format offered in a write: a MIME type and its bytes.
struct ClipboardOffer {
  std::string mimeType;
  std::string bytes;
};

// The platform's clipboard. Implementations serialise their own calls.
class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;

  // A number that changes whenever any application writes the clipboard.
  virtual std::int64_t ChangeCount() = 0;

  // The MIME types each clipboard item offers, item by item in clipboard
  // order. A clipboard with one owner (X11) has at most one item.
  virtual std::vector<std::vector<std::string>> ItemMimeTypes() = 0;

  // The data of one item in one MIME type; none when it cannot be had. When
  // the data is longer than `maxBytes` the answer may be cut to maxBytes + 1
  // bytes, so that the caller can tell it is too long without holding it all.
  virtual std::optional<std::vector<std::uint8_t>> ReadData(std::size_t item, std::string_view mimeType,
                                                            std::size_t maxBytes) = 0;

  // Replaces the clipboard with the offers (one item offering every format).
  // An empty list only clears it. False when the clipboard could not be
  // taken.
  virtual bool Write(std::vector<ClipboardOffer> offers) = 0;
};

// Installs the process-wide backend (null removes it). Returns the previous one.
std::shared_ptr<ClipboardBackend> SetClipboardBackend(std::shared_ptr<ClipboardBackend> backend);

// ---- The clipboard ---------------------------------------------------------------

// The clipboard's change count; 0 without a backend.
std::int64_t ClipboardRevision();

// Files, else media items, else plain text (up to kClipboardMaxTextUnits UTF-16
// code units; longer text gives empty text). Failures come back in `error`
// with one of the four messages above, and then nothing else is returned.
ClipboardMedia ReadClipboardMedia();

// The clipboard's plain text (UTF-8 repaired into wide text); none when it
// holds no text.
std::optional<std::wstring> ReadClipboardText();

// Replaces the clipboard with `text` as plain UTF-8 text. False when the
// clipboard could not be taken.
bool WriteClipboardText(std::wstring_view text);

// Replaces the clipboard with the files (as a file list other applications
// paste as files) together with `text` as plain text. A relative path is taken
// from the current folder; empty paths are skipped. False, with the clipboard
// untouched, when no path is left; otherwise whether the clipboard was taken.
bool WriteClipboardFiles(const std::vector<std::filesystem::path>& paths, std::wstring_view text);

}  // namespace zk::platform
