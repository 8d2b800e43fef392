#include "framework/ui/render/device/CommandQueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

using platform::testing::Gate;
using platform::testing::TestDeadline;

TEST(CommandQueue, BuffersRunInCommitOrderAndReportFailures) {
  const TestDeadline deadline;
  platform::WorkerPool pool(2);
  GpuDevice device(pool);
  std::vector<int> order;  // written only by the queue's thread
  std::vector<int> handled;
  Gate hold;
  std::shared_ptr<CommandBuffer> last;
  {
    auto queue = device.NewCommandQueue();
    auto first = queue->NewCommandBuffer();
    first->EncodePass([&] { return hold.Wait(); });
    first->EncodePass([&] {
      order.push_back(1);
      return true;
    });
    auto failing = queue->NewCommandBuffer();
    failing->EncodePass([&] {
      order.push_back(2);
      return false;
    });
    failing->EncodePass([&] {
      order.push_back(3);  // later passes still run
      return true;
    });
    failing->AddCompletedHandler([&](CommandBuffer& b) { handled.push_back(static_cast<int>(b.Status())); });
    EXPECT_EQ(failing->Status(), CommandBufferStatus::NotEnqueued);
    failing->WaitUntilCompleted();  // never committed: returns at once
    first->Commit();
    failing->Commit();
    failing->Commit();  // a second commit does nothing
    EXPECT_EQ(failing->Status(), CommandBufferStatus::Committed);
    hold.Open();
    failing->WaitUntilCompleted();
    EXPECT_EQ(first->Status(), CommandBufferStatus::Completed);
    EXPECT_EQ(failing->Status(), CommandBufferStatus::Error);
    last = queue->NewCommandBuffer();
  }  // the queue is gone
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(handled, (std::vector<int>{static_cast<int>(CommandBufferStatus::Error)}));
  bool ran = false;
  last->EncodePass([&] { return ran = true; });
  last->Commit();  // runs where it is committed
  EXPECT_TRUE(ran);
  EXPECT_EQ(last->Status(), CommandBufferStatus::Completed);
}

TEST(CommandQueue, EventsOrderQueues) {
  const TestDeadline deadline;
  platform::WorkerPool pool(1);
  GpuDevice device(pool);
  auto producer = device.NewCommandQueue();
  auto consumer = device.NewCommandQueue();
  auto event = std::make_shared<GpuEvent>();
  int value = 0;
  auto read = consumer->NewCommandBuffer();
  read->EncodeWait(event, 2);
  int seen = -1;
  read->EncodePass([&] {
    seen = value;
    return true;
  });
  read->Commit();
  auto write = producer->NewCommandBuffer();
  write->EncodePass([&] {
    value = 7;
    return true;
  });
  write->EncodeSignal(event, 1);  // not enough
  write->EncodeSignal(event, 2);
  write->Commit();
  read->WaitUntilCompleted();
  EXPECT_EQ(seen, 7);
  event->Signal(1);  // values only grow
  EXPECT_EQ(event->Value(), 2u);
  EXPECT_TRUE(event->WaitFor(2, std::chrono::milliseconds(0)));
  EXPECT_FALSE(event->WaitFor(3, std::chrono::milliseconds(1)));
}

TEST(GpuDevice, DescribesItself) {
  const std::shared_ptr<GpuDevice> device = GpuDevice::SystemDefault();
  EXPECT_EQ(device, GpuDevice::SystemDefault());
  EXPECT_EQ(device->Name(), "CPU Raster Renderer");
  EXPECT_GT(device->RecommendedMaxWorkingSetSize(), 0u);
  EXPECT_TRUE(device->HasUnifiedMemory());
  EXPECT_EQ(device->NewTexture({.format = PixelFormat::Bgra8Unorm, .width = 16385, .height = 1}), nullptr);
  platform::WorkerPool pool(1);
  EXPECT_NE(GpuDevice(pool).RegistryId(), device->RegistryId());
}

}  // namespace
}  // namespace zk::ui
