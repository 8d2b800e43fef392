#include "media/encode/HardwareWarmup.h"

#include "framework/ui/render/device/GraphicsDevice.h"
#include "media/encode/Encoder.h"
#include "media/encode/RealEncoderProbe.h"
#include "project/exporting/ExportCapabilities.h"

#include <chrono>
#include <system_error>

namespace mt::media {

HardwareWarmupResult PrimeHardwareEncoder(const std::shared_ptr<zk::ui::GraphicsDevice>& graphicsDevice,
                                          const std::filesystem::path& folder) {
  HardwareWarmupResult result;
  const std::wstring adapter = graphicsDevice ? graphicsDevice->Capabilities().adapterName : std::wstring();
  project::SharedExportCapabilities().Publish(project::ProbeExportCapabilities(RealEncoderProbe(adapter)));
  if (!graphicsDevice || !graphicsDevice->Capabilities().hardware) {
    result.error = "No hardware GPU is available.";
    return result;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    result.error = "The encoder warmup directory is unavailable.";
    return result;
  }
  const std::filesystem::path file = folder / ".zoa-encoder-warmup.mp4";
  std::filesystem::remove(file, ec);
  EncoderSettings settings;
  settings.outputPath = file;
  settings.width = 320;
  settings.height = 180;
  settings.frameRate = {30, 1};
  settings.videoCodec = project::ExportVideoCodec::H264;
  settings.container = project::ExportContainer::Mp4;
  settings.speed = project::EncoderSpeed::Fastest;
  settings.videoBitRate = 250'000;
  settings.includeAudio = false;
  settings.allowHardware = true;
  settings.requireHardware = false;
  const auto start = std::chrono::steady_clock::now();
  {
    Encoder encoder;
    result.succeeded = encoder.Open(settings, graphicsDevice);
    if (!result.succeeded) result.error = encoder.LastError();
    encoder.Close();
  }
  result.elapsedMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(file, ec);
  return result;
}

}  // namespace mt::media
