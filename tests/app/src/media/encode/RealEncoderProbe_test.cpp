#include "media/encode/RealEncoderProbe.h"

#include "media/encode/HardwareWarmup.h"
#include "project/exporting/ExportCapabilities.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mt::media {
namespace {

using project::ExportAudioCodec;
using project::ExportContainer;
using project::ExportVideoCodec;

bool RenderNode() {
  return std::filesystem::exists("/dev/dri");
}

TEST(RealEncoderProbe, EnvironmentKeyNamesUnknownParts) {
  const std::wstring key = EncoderEnvironmentKey(L"", L"");
  EXPECT_EQ(key.rfind(L"probe/1|unknown-adapter|unknown-driver|avcodec/", 0), 0u);
  EXPECT_NE(key.find(L"|avformat/"), std::wstring::npos);
  EXPECT_EQ(RealEncoderProbe(L"Processor").environmentKey(), EncoderEnvironmentKey(L"Processor", L""));
}

TEST(RealEncoderProbe, EncodersAndContainers) {
  const project::EncoderProbe probe = RealEncoderProbe(L"");
  EXPECT_EQ(probe.videoEncoderName(ExportVideoCodec::None), "");
  EXPECT_EQ(probe.videoEncoderName(ExportVideoCodec::ProRes), "prores_ks");
  if (!RenderNode()) {
    EXPECT_EQ(probe.videoEncoderName(ExportVideoCodec::H264), "libx264");
  }
  EXPECT_EQ(probe.audioEncoderName(ExportAudioCodec::None), "");
  EXPECT_EQ(probe.audioEncoderName(ExportAudioCodec::Pcm), "pcm_s16le");
  EXPECT_TRUE(probe.containerAcceptsVideo(ExportContainer::Mp4, ExportVideoCodec::H264));
  EXPECT_FALSE(probe.containerAcceptsVideo(ExportContainer::WebM, ExportVideoCodec::H264));
  EXPECT_TRUE(probe.containerAcceptsAudio(ExportContainer::WebM, ExportAudioCodec::Opus));
  // MXF cannot judge a codec; that counts as accepted.
  EXPECT_TRUE(probe.containerAcceptsVideo(ExportContainer::Mxf, ExportVideoCodec::DnxHr));
  EXPECT_FALSE(probe.containerAcceptsVideo(ExportContainer::Mp4, ExportVideoCodec::None));
}

TEST(RealEncoderProbe, HardwareAnswers) {
  const project::EncoderProbe probe = RealEncoderProbe(L"");
  const project::HardwareEncoderAnswer prores = probe.hardwareEncoder(ExportVideoCodec::ProRes);
  EXPECT_FALSE(prores.hasHardwarePath);
  EXPECT_FALSE(prores.available);
  EXPECT_EQ(prores.reason, L"This format has no hardware encoder path.");
  EXPECT_EQ(probe.hardwareEncoder(ExportVideoCodec::None).reason, L"This format has no hardware encoder path.");
  if (RenderNode()) GTEST_SKIP() << "this machine has a render node";
  const project::HardwareEncoderAnswer h264 = probe.hardwareEncoder(ExportVideoCodec::H264);
  EXPECT_FALSE(h264.available);
  EXPECT_EQ(h264.reason, L"This format has no hardware encoder path.");
}

TEST(RealEncoderProbe, RefusalIsProbedOncePerCodec) {
  project::RenderSettings h264;
  h264.videoCodec = ExportVideoCodec::H264;
  EXPECT_EQ(RenderFormatEncoderRefusal(h264), "");
  const int probes = RenderFormatRefusalProbeCountForTest();
  EXPECT_EQ(RenderFormatEncoderRefusal(h264), "");
  EXPECT_EQ(RenderFormatRefusalProbeCountForTest(), probes);
  project::RenderSettings audioOnly;
  audioOnly.videoCodec = ExportVideoCodec::None;
  EXPECT_EQ(RenderFormatEncoderRefusal(audioOnly), "");
  EXPECT_EQ(RenderFormatRefusalProbeCountForTest(), probes);
  // A codec without any encoder here.
  project::RenderSettings unknown;
  unknown.videoCodec = static_cast<ExportVideoCodec>(99);
  unknown.exportAudio = false;
  const std::string refusal = RenderFormatEncoderRefusal(unknown);
  EXPECT_EQ(refusal.rfind("This build has no encoder for ", 0), 0u) << refusal;
  EXPECT_TRUE(refusal.ends_with(". Choose another format.")) << refusal;
}

TEST(HardwareWarmup, WithoutHardwareItFailsButPublishesCapabilities) {
  zk::test::TempDir dir("vu-warmup");
  for (const auto& device : {std::shared_ptr<zk::ui::GraphicsDevice>(), test::TestDevice()}) {
    project::SharedExportCapabilities().Publish(project::ExportCapabilities{});
    const HardwareWarmupResult r = PrimeHardwareEncoder(device, dir / "warm");
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.error, "No hardware GPU is available.");
    const auto caps = project::SharedExportCapabilities().Get();
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->videoEncoders.at(ExportVideoCodec::ProRes), "prores_ks");
    EXPECT_FALSE(caps->environmentKey.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "warm" / ".zoa-encoder-warmup.mp4"));
}

}  // namespace
}  // namespace mt::media
