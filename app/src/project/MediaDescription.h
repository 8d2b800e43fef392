#pragma once
// Plain descriptions of a project's media for people investigating a problem: a kind
// word per item, a one-line format summary, and the "media.json" document that crash
// reports and diagnostics packages carry beside the project. Nothing reads these back.
//
// They only read the values they are given, so any thread holding a project value may
// call them. They never fail: missing facts are simply left out of the summary (or
// written as 0 / empty in the JSON).

#include <string>
#include <string_view>

#include "framework/platform/Json.h"

namespace mt::project {

class Project;
struct MediaItem;

// "font", "animation", "image", "video", "audio" or "unknown": the first that applies.
std::wstring_view MediaKind(const MediaItem& item);

// One line such as "video h264 1920x1080 30 fps yuv420p 8-bit, audio 48000 Hz 2 ch";
// a font reads "font" and its family names; "unknown" when nothing is known.
std::wstring DescribeMediaFormat(const MediaItem& item);

// {"project": {"name", "path" (empty when never saved), "mediaCount"},
//  "media": [one object per item, in media list order]}.
// Every item object has all of these keys, whatever the item's kind:
//   "id", "width", "height", "sampleRate", "channels", "videoStreams", "audioStreams",
//   "durationTicks" (signed integers); "fileSize" (unsigned, bytes); "frameRate"
//   (frames per second, 0 without a rate), "durationSeconds" (doubles); "name", "file"
//   (fileName, else the path's last component), "path", "kind" (MediaKind), "format"
//   (DescribeMediaFormat), "codec", "pixelFormat" (UTF-8 strings).
zk::platform::Json DescribeProjectMedia(const Project& project);

}  // namespace mt::project
