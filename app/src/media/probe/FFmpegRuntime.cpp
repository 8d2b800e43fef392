#include "media/probe/FFmpegRuntime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#ifndef VU_FFMPEG_MINIMUM_MAJOR_VALUE
#define VU_FFMPEG_MINIMUM_MAJOR_VALUE 60
#endif
#ifndef VU_FFMPEG_ACCEPT_GPL_VALUE
#define VU_FFMPEG_ACCEPT_GPL_VALUE 0
#endif

namespace mt::media {

FFmpegRuntimeInfo EvaluateFFmpegRuntime(const FFmpegVersions& versions, std::string configuration,
                                        const FFmpegRuntimePolicy& policy) {
  FFmpegRuntimeInfo info;
  info.avformatMajor = versions.avformat >> 16;
  info.avcodecMajor = versions.avcodec >> 16;
  info.avutilMajor = versions.avutil >> 16;
  info.configuration = std::move(configuration);
  info.gpl = info.configuration.find("--enable-gpl") != std::string::npos;
  info.nonfree = info.configuration.find("--enable-nonfree") != std::string::npos;
  info.supported = !(policy.refuseGpl && info.gpl) && !(policy.refuseNonfree && info.nonfree) &&
                   info.avformatMajor >= policy.minimumMajor && info.avcodecMajor >= policy.minimumMajor;
  return info;
}

FFmpegRuntimePolicy BuildFFmpegRuntimePolicy() {
  FFmpegRuntimePolicy policy;
  policy.minimumMajor = VU_FFMPEG_MINIMUM_MAJOR_VALUE;
  policy.refuseGpl = VU_FFMPEG_ACCEPT_GPL_VALUE == 0;
  policy.refuseNonfree = true;
  return policy;
}

FFmpegRuntimeInfo QueryFFmpegRuntime() {
  const char* configuration = avcodec_configuration();
  return EvaluateFFmpegRuntime({avformat_version(), avcodec_version(), avutil_version()},
                               configuration ? configuration : "", BuildFFmpegRuntimePolicy());
}

}  // namespace mt::media
