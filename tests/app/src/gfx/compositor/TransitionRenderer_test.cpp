#include "gfx/compositor/TransitionRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/platform/WorkerPool.h"

namespace mt::gfx {
namespace {

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

// A flat w x h BGRA picture as a main input of `side`.
TransitionInputFrame Flat(Device& d, TransitionInputSide side, uint8_t b, uint8_t g, uint8_t r, int32_t w, int32_t h,
                          std::vector<std::shared_ptr<zk::ui::GraphicsTexture>>& keep) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = b;
    px[i + 1] = g;
    px[i + 2] = r;
    px[i + 3] = 255;
  }
  keep.push_back(d.device->CreateBgra8Texture(px.data(), w, h));
  TransitionInputFrame in;
  in.side = side;
  in.picture = {keep.back()->NativeTexture(), keep.back()->SharedTexture()};
  in.width = w;
  in.height = h;
  in.transfer = CompositeTransfer::Srgb;
  return in;
}

TEST(TransitionRenderer, RefusalsNameTheirCause) {
  TransitionRenderer renderer;
  TransitionRenderRequest request;
  request.packageId = "dissolve";
  request.width = 8;
  request.height = 8;
  EXPECT_FALSE(renderer.Render(request));
  EXPECT_NE(renderer.LastError().find("No graphics device"), std::string::npos) << renderer.LastError();

  Device d;
  renderer.Configure(d.device);
  EXPECT_FALSE(renderer.Render(request));  // no inputs
  EXPECT_NE(renderer.LastError().find("no side pictures"), std::string::npos) << renderer.LastError();

  // A program that fails without a sentence still leaves one.
  renderer.SetProgram("dissolve",
                      [](const TransitionRenderRequest&, VideoCompositor&, std::string*) { return std::nullopt; });
  EXPECT_FALSE(renderer.Render(request));
  EXPECT_EQ(renderer.LastError(), "The transition could not be drawn.");
}

TEST(TransitionRenderer, TheStandInDissolvesTheMainPicturesInLinearLight) {
  Device d;
  TransitionRenderer renderer;
  renderer.Configure(d.device);
  std::vector<std::shared_ptr<zk::ui::GraphicsTexture>> keep;
  TransitionRenderRequest request;
  request.packageId = "anyPackage";
  request.width = 16;
  request.height = 8;
  request.bitDepth = 8;
  request.inputs.push_back(Flat(d, TransitionInputSide::Outgoing, 0, 0, 255, 4, 4, keep));   // red, stretched
  request.inputs.push_back(Flat(d, TransitionInputSide::Incoming, 255, 0, 0, 16, 8, keep));  // blue
  // A second moment never takes part in the stand-in.
  request.inputs.push_back(Flat(d, TransitionInputSide::Incoming, 0, 255, 0, 16, 8, keep));
  request.inputs.back().moment = TransitionInputMoment::Boundary;

  struct Case {
    double progress;
    double red;  // linear light
    double blue;
  };
  for (const Case& c : {Case{0.0, 1.0, 0.0}, Case{0.5, 0.5, 0.5}, Case{1.0, 0.0, 1.0}, Case{NAN, 1.0, 0.0}}) {
    SCOPED_TRACE(c.progress);
    request.progress = c.progress;
    std::optional<TransitionPicture> picture = renderer.Render(request);
    ASSERT_TRUE(picture) << renderer.LastError();
    EXPECT_EQ(picture->transfer, CompositeTransfer::Linear);
    EXPECT_EQ(picture->surface.width, 16);
    EXPECT_EQ(picture->surface.height, 8);
    std::vector<uint8_t> out;
    ASSERT_TRUE(d.device->ReadBgra8(picture->surface.texture, 16, 8, &out));
    for (size_t i : {size_t{0}, out.size() - 4}) {
      EXPECT_NEAR(out[i + 2], 255.0 * c.red, 1.0);
      EXPECT_NEAR(out[i + 1], 0, 1);  // dither at 8 bits
      EXPECT_NEAR(out[i], 255.0 * c.blue, 1.0);
    }
  }

  // Clearing the program goes back to the stand-in.
  renderer.SetProgram("anyPackage",
                      [](const TransitionRenderRequest&, VideoCompositor&, std::string*) { return std::nullopt; });
  EXPECT_FALSE(renderer.Render(request));
  renderer.SetProgram("anyPackage", nullptr);
  EXPECT_TRUE(renderer.Render(request));
}

}  // namespace
}  // namespace mt::gfx
