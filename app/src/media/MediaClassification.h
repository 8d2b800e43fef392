#pragma once

// What kind of media a file is, from its name alone (".json" files are looked
// into, since only some are Lottie animations); the extension lists the open
// panels offer; expanding chosen folders into the media files they hold; and
// EXIF orientations as rotations.
//
// Pure functions callable from any thread; the only file access is the read of
// at most 8192 bytes of a ".json" file and the walk of ExpandMediaFolders.
// Nothing here reports an error: an unreadable ".json" file is not Lottie, and
// folder entries whose status cannot be read are skipped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mt::media {

enum class MediaFileKind : int32_t {
  kUnsupported = 0,
  kVideo = 1,  // video, animated GIF or Lottie animation
  kAudio = 2,
  kStillImage = 3,  // SVG included
  kFont = 4,
};

struct MediaFolderExpansion {
  std::vector<std::filesystem::path> files;
  uint64_t folderCount = 0;                         // input folders expanded
  std::vector<std::filesystem::path> emptyFolders;  // input folders without a media file
  bool truncated = false;                           // the file limit was reached
};

// Lower-case extensions with their leading dot, built once and kept for the
// life of the process. Media: 28 video, audio, font and animation extensions,
// then the 28 still image extensions.
const std::vector<std::wstring>& SupportedMediaExtensions();
const std::vector<std::wstring>& SupportedStillImageExtensions();

MediaFileKind ClassifyMediaFile(const std::filesystem::path& path);

// ".lottie", or a ".json" file that starts with a ZIP signature or holds both
// "layers" and "fr" (quoted) in its first 8192 bytes.
bool IsLottiePath(const std::filesystem::path& path);
bool IsSvgPath(const std::filesystem::path& path);
// By extension only; the file is not opened.
bool IsAnimatedGifPath(const std::filesystem::path& path);
bool IsFontPath(const std::filesystem::path& path);
// Reads a ".json" file, since it classifies the path.
bool IsStillImagePath(const std::filesystem::path& path);

// Degrees of the rotation part of an EXIF orientation (mirroring is dropped).
int RotationForExifOrientation(int orientation);

// Plain files pass through unchanged; each folder is walked recursively (links
// to folders are not followed) for files that classify as media, sorted per
// folder. Stops adding at `limit` files, setting `truncated`, and ignores the
// inputs after that folder.
MediaFolderExpansion ExpandMediaFolders(const std::vector<std::filesystem::path>& paths, uint64_t limit);

}  // namespace mt::media
