#pragma once

// Whether the FFmpeg libraries loaded into this process may be used.
//
// The decision is a pure function of the libraries' versions, libavcodec's
// build configuration and a policy, so that every policy can be tested with
// made-up values. The reference policy asks for libavformat and libavcodec of
// major version 60 or later and refuses libraries built with GPL or nonfree
// parts. This build's policy (BuildFFmpegRuntimePolicy) is set when it is
// configured: by default it admits the FFmpeg 5.1 GPL libraries Debian 12
// ships (major 59) and still refuses nonfree ones.
//
// Any thread; cheap (the library queries are constant lookups).

#include <cstdint>
#include <string>

namespace mt::media {

struct FFmpegRuntimePolicy {
  uint32_t minimumMajor = 60;  // for libavformat and libavcodec; libavutil is reported only
  bool refuseGpl = true;
  bool refuseNonfree = true;
};

// Versions as the libraries report them (major << 16 | minor << 8 | micro).
struct FFmpegVersions {
  uint32_t avformat = 0;
  uint32_t avcodec = 0;
  uint32_t avutil = 0;
};

struct FFmpegRuntimeInfo {
  uint32_t avformatMajor = 0;
  uint32_t avcodecMajor = 0;
  uint32_t avutilMajor = 0;
  std::string configuration;  // libavcodec's build configuration; empty when it gives none
  bool supported = false;     // the runtime may be used
  bool gpl = false;           // the configuration contains "--enable-gpl"
  bool nonfree = false;       // the configuration contains "--enable-nonfree"
};

// The decision. "--enable-gpl" and "--enable-nonfree" are plain substring
// tests, so an option that merely begins with those words also counts.
FFmpegRuntimeInfo EvaluateFFmpegRuntime(const FFmpegVersions& versions, std::string configuration,
                                        const FFmpegRuntimePolicy& policy);

// The policy this build was configured with (VU_FFMPEG_MINIMUM_MAJOR and
// VU_FFMPEG_ACCEPT_GPL in CMakeLists.txt); nonfree is always refused.
FFmpegRuntimePolicy BuildFFmpegRuntimePolicy();

// The loaded libraries under this build's policy. Start-up calls it once and
// refuses to run when not supported; every core probe calls it first.
FFmpegRuntimeInfo QueryFFmpegRuntime();

}  // namespace mt::media
