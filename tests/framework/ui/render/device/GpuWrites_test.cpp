#include "framework/ui/render/device/GpuWrites.h"

#include <gtest/gtest.h>

#include "framework/ui/render/device/CommandQueue.h"
#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

using platform::testing::Gate;
using platform::testing::TestDeadline;

struct Fixture {
  platform::WorkerPool pool{2};
  GpuDevice device{pool};
  std::shared_ptr<CommandQueue> producer = device.NewCommandQueue();
  std::shared_ptr<CommandQueue> consumer = device.NewCommandQueue();
  std::shared_ptr<Texture> texture = Texture::Create({.format = PixelFormat::R8Unorm, .width = 1, .height = 1});
};

std::shared_ptr<TextureImage> Filled(const Texture& texture, std::uint8_t value) {
  auto image = TextureImage::Make(texture.Descriptor());
  image->MutableBytes()[0] = value;
  return image;
}

TEST(GpuWrites, ALateProducerIsSeenByAReaderThatAwaitsItsWrite) {
  const TestDeadline deadline;
  Fixture f;
  Gate release;
  auto write = f.producer->NewCommandBuffer();
  write->EncodePass([&] {
    release.Wait();  // the producer finishes late
    return f.texture->Publish(Filled(*f.texture, 42));
  });
  auto owner = std::make_shared<int>(1);
  ASSERT_TRUE(PublishMetalGpuWrite(f.texture.get(), write.get(), owner));
  write->Commit();

  // A reader on another queue waits on its queue, not on the recording thread.
  std::uint8_t seen = 0;
  auto read = f.consumer->NewCommandBuffer();
  EncodeMetalGpuRead(f.texture.get(), read.get(), {});
  read->EncodePass([&] {
    seen = f.texture->Contents()->Bytes()[0];
    return true;
  });
  read->Commit();
  EXPECT_FALSE(read->IsFinished());
  release.Open();
  read->WaitUntilCompleted();
  EXPECT_EQ(seen, 42);

  // A processor reader blocks until the write completed.
  AwaitMetalGpuWrite(f.texture.get());
  EXPECT_TRUE(write->IsFinished());
}

TEST(GpuWrites, ReadersKeepTheWritersOwnerAlive) {
  const TestDeadline deadline;
  Fixture f;
  Gate hold;
  auto write = f.producer->NewCommandBuffer();
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owner;
  ASSERT_TRUE(PublishMetalGpuWrite(f.texture.get(), write.get(), owner));
  auto read = f.consumer->NewCommandBuffer();
  EncodeMetalGpuRead(f.texture.get(), read.get(), {});
  read->EncodePass([&] { return hold.Wait(); });
  owner.reset();
  write->Commit();
  read->Commit();
  EXPECT_FALSE(watch.expired());  // held by the reader until it completes
  hold.Open();
  read->WaitUntilCompleted();
  write->WaitUntilCompleted();
  EXPECT_TRUE(watch.expired());
}

TEST(GpuWrites, RecordsAreReplacedForgottenAndSwept) {
  const TestDeadline deadline;
  Fixture f;
  auto other = Texture::Create({.format = PixelFormat::R8Unorm, .width = 1, .height = 1});
  EXPECT_FALSE(PublishMetalGpuWrite(f.texture.get(), nullptr, nullptr));
  EXPECT_FALSE(PublishMetalGpuWrite(nullptr, f.producer->NewCommandBuffer().get(), nullptr));

  auto owner = std::make_shared<int>(1);
  auto first = f.producer->NewCommandBuffer();
  auto second = f.producer->NewCommandBuffer();
  ASSERT_TRUE(PublishMetalGpuWrite(f.texture.get(), first.get(), owner));
  ASSERT_TRUE(PublishMetalGpuWrite(f.texture.get(), second.get(), owner));
  const std::size_t before = GpuWriteRecordCount();
  // The reader waits for the second write only: committing it alone lets the read run.
  auto read = f.consumer->NewCommandBuffer();
  EncodeMetalGpuRead(f.texture.get(), read.get(), {});
  second->Commit();
  read->Commit();
  read->WaitUntilCompleted();
  EXPECT_EQ(read->Status(), CommandBufferStatus::Completed);
  first->Commit();
  first->WaitUntilCompleted();

  NoteMetalGpuWrite(f.texture.get(), nullptr);  // forgotten
  EXPECT_EQ(GpuWriteRecordCount(), before - 1);
  AwaitMetalGpuWrite(f.texture.get());  // returns at once

  // A finished write whose owner is gone is swept by the next publication.
  auto gone = std::make_shared<int>(2);
  auto done = f.producer->NewCommandBuffer();
  ASSERT_TRUE(PublishMetalGpuWrite(other.get(), done.get(), gone));
  done->Commit();
  done->WaitUntilCompleted();
  gone.reset();
  const std::size_t withOld = GpuWriteRecordCount();
  auto next = f.producer->NewCommandBuffer();
  ASSERT_TRUE(PublishMetalGpuWrite(f.texture.get(), next.get(), owner));
  EXPECT_EQ(GpuWriteRecordCount(), withOld);  // one swept, one added
  next->Commit();
  next->WaitUntilCompleted();
  NoteMetalGpuWrite(f.texture.get(), nullptr);
}

}  // namespace
}  // namespace zk::ui
