// Title clips on the program frame road: drawn by the title rasterizer, not replaced by
// an issue slate.

#include <gtest/gtest.h>

#include "engine/frames/ProgramFrameQueue.h"
#include "framework/core/Unicode.h"
#include "framework/platform/FontCatalog.h"
#include "framework/platform/WorkerPool.h"
#include "framework/platform/linux/FontconfigCatalog.h"
#include "project/TitleLayout.h"
#include "support/PinnedFonts.h"
#include "support/SequenceBuilder.h"

namespace mt::engine {
namespace {

using namespace std::chrono_literals;
using project::testing::F;
using project::testing::SequenceBuilder;

struct TitleDevice {
  TitleDevice()
      : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {
    zk::test::PinTestFonts();
    zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
  }
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

// A 160 x 90 sequence holding one centred white title over nothing.
project::Project TitleProject(uint64_t* sequenceId, std::wstring text) {
  project::Project project;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(100)).With([&](project::Clip& c) {
    c.kind = project::ClipKind::Title;
    c.name = L"Headline";
    c.MutableExtras().title = project::MakeTitle(project::TitlePreset::CenteredCard, 160, 90, text);
  });
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = 160;
  sequence.Write().settings.height = 90;
  for (project::Track* track : sequence.AllTracks())
    for (size_t i = 0; i < track->ClipCount(); ++i) track->MutableClipAt(i)->motion.CenterIn(160, 90);
  *sequenceId = sequence.Id();
  project.AddSequence(sequence, 0);
  return project;
}

TEST(PlanRenderTitles, ATitleClipIsDrawnWhereItsBoxIs) {
  TitleDevice d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  ProgramFrameQueue::ProjectFrameRequest request;
  request.project = TitleProject(&sequenceId, L"Hello");
  request.sequenceId = sequenceId;
  request.ticks = F(50);
  request.readBack = true;
  request.colorTransfer = 1;
  auto got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 20s);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->error.empty()) << got->error;
  EXPECT_TRUE(got->issues.empty()) << (got->issues.empty() ? "" : zk::ToUtf8(got->issues[0].title));
  ASSERT_TRUE(got->frame && got->frame->pixels);
  const auto& px = *got->frame->pixels;
  const auto green = [&](int x, int y) { return px[static_cast<size_t>(y) * got->frame->stride + x * 4 + 1]; };
  // White ink in the middle band of the frame (the card's box), nothing in the corners.
  int bright = 0;
  for (int y = 30; y < 60; ++y)
    for (int x = 20; x < 140; ++x) bright += green(x, y) > 200 ? 1 : 0;
  EXPECT_GT(bright, 60);
  EXPECT_LT(green(2, 2), 10);
  EXPECT_LT(green(157, 87), 10);
}

}  // namespace
}  // namespace mt::engine
