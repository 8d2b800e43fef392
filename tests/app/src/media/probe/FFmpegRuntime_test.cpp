#include "media/probe/FFmpegRuntime.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using mt::media::EvaluateFFmpegRuntime;
using mt::media::FFmpegRuntimePolicy;
using mt::media::FFmpegVersions;

constexpr uint32_t Version(uint32_t major) {
  return major << 16 | 3 << 8 | 100;
}

TEST(FFmpegRuntime, ReferencePolicyRefusesOldGplAndNonfree) {
  const FFmpegRuntimePolicy reference;  // minimum 60, refuse GPL and nonfree
  struct Case {
    const char* name;
    uint32_t avformat, avcodec, avutil;
    const char* configuration;
    bool supported, gpl, nonfree;
  };
  const Case cases[] = {
      {"LGPL 6.1", 60, 60, 58, "--prefix=/usr --enable-shared", true, false, false},
      {"LGPL 7.0", 61, 61, 59, "--enable-shared", true, false, false},
      {"libavcodec 59", 60, 59, 58, "", false, false, false},
      {"libavformat 59", 59, 60, 58, "", false, false, false},
      {"libavutil is not tested", 60, 60, 1, "", true, false, false},
      {"GPL", 60, 60, 58, "--enable-gpl --enable-libx264", false, true, false},
      {"nonfree", 60, 60, 58, "--enable-nonfree", false, false, true},
      {"a longer option starting with the words counts", 61, 61, 59, "--enable-gplv3", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info =
        EvaluateFFmpegRuntime({Version(c.avformat), Version(c.avcodec), Version(c.avutil)}, c.configuration, reference);
    EXPECT_EQ(info.supported, c.supported);
    EXPECT_EQ(info.gpl, c.gpl);
    EXPECT_EQ(info.nonfree, c.nonfree);
    EXPECT_EQ(info.avformatMajor, c.avformat);
    EXPECT_EQ(info.avcodecMajor, c.avcodec);
    EXPECT_EQ(info.avutilMajor, c.avutil);
    EXPECT_EQ(info.configuration, c.configuration);
  }
}

TEST(FFmpegRuntime, ThisBuildAdmitsDebianGplButNeverNonfree) {
  const FFmpegRuntimePolicy policy = mt::media::BuildFFmpegRuntimePolicy();
  const FFmpegVersions debian{Version(59), Version(59), Version(57)};
  EXPECT_TRUE(EvaluateFFmpegRuntime(debian, "--enable-gpl --enable-libx265", policy).supported);
  EXPECT_FALSE(EvaluateFFmpegRuntime(debian, "--enable-gpl --enable-nonfree", policy).supported);
  EXPECT_FALSE(EvaluateFFmpegRuntime({Version(58), Version(58), Version(56)}, "", policy).supported);
  EXPECT_TRUE(policy.refuseNonfree);
}

TEST(FFmpegRuntime, TheLoadedLibrariesAreReportedAndAdmitted) {
  const auto info = mt::media::QueryFFmpegRuntime();
  EXPECT_EQ(info.avcodecMajor, avcodec_version() >> 16);
  EXPECT_EQ(info.configuration, avcodec_configuration());
  EXPECT_TRUE(info.supported) << "this build must run on the libraries it was built with";
}

}  // namespace
