#include "framework/audio/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zk::audio {
namespace {

std::vector<float> Ramp(std::size_t samples, float start) {
  std::vector<float> v(samples);
  for (std::size_t i = 0; i < samples; ++i) v[i] = start + static_cast<float>(i);
  return v;
}

TEST(AudioRingBuffer, DegenerateSizesBecomeOne) {
  const struct {
    std::size_t capacity;
    int channels;
  } cases[] = {{0, 2}, {4, 0}, {4, -3}};
  for (const auto& c : cases) {
    AudioRingBuffer ring(c.capacity, c.channels);
    EXPECT_GE(ring.Capacity(), 1u);
    EXPECT_EQ(ring.Channels(), c.channels < 1 ? 1 : c.channels);
    EXPECT_EQ(ring.WritableFrames(), ring.Capacity());
  }
  AudioRingBuffer zero(0, 1);
  const float two[2] = {1, 2};
  EXPECT_EQ(zero.Write(two, 2), 1u);
  EXPECT_EQ(zero.Write(two, 2), 0u);
}

TEST(AudioRingBuffer, WriteStopsAtCapacityAndFullRingTakesNothing) {
  AudioRingBuffer ring(5, 2);
  const auto source = Ramp(16, 0);
  EXPECT_EQ(ring.Write(source.data(), 8), 5u);
  EXPECT_EQ(ring.Write(source.data(), 1), 0u);
  EXPECT_EQ(ring.WriteSilence(3), 0u);
  EXPECT_EQ(ring.ReadableFrames(), 5u);
  EXPECT_EQ(ring.Write(nullptr, 1), 0u);
}

TEST(AudioRingBuffer, WrappedWriteReadsBackInOrder) {
  AudioRingBuffer ring(4, 2);
  std::vector<float> out(8, -1.0f);
  const auto first = Ramp(6, 0);
  ASSERT_EQ(ring.Write(first.data(), 3), 3u);
  ASSERT_EQ(ring.Read(out.data(), 3), 3u);
  const auto second = Ramp(8, 100);  // slots 3, 0, 1, 2: crosses the end
  ASSERT_EQ(ring.Write(second.data(), 4), 4u);
  ASSERT_EQ(ring.Read(out.data(), 4), 4u);
  EXPECT_EQ(out, second);
}

TEST(AudioRingBuffer, EmptyReadLeavesDestinationUntouched) {
  AudioRingBuffer ring(4, 1);
  std::vector<float> out(4, 7.0f);
  EXPECT_EQ(ring.Read(out.data(), 4), 0u);
  EXPECT_EQ(out, std::vector<float>(4, 7.0f));
  const float one = 1.0f;
  ring.Write(&one, 1);
  EXPECT_EQ(ring.Read(out.data(), 4), 1u);
  EXPECT_EQ(out, (std::vector<float>{1.0f, 7.0f, 7.0f, 7.0f}));
}

TEST(AudioRingBuffer, PlanarNullPlanesAreSilentOnWriteAndDroppedOnRead) {
  AudioRingBuffer ring(8, 2);
  const float left[3] = {1, 2, 3};
  const float* writePlanes[2] = {left, nullptr};
  ASSERT_EQ(ring.WritePlanar(writePlanes, 3), 3u);
  std::vector<float> interleaved(6, -1.0f);
  ASSERT_EQ(ring.Read(interleaved.data(), 3), 3u);
  EXPECT_EQ(interleaved, (std::vector<float>{1, 0, 2, 0, 3, 0}));

  const float frames[6] = {1, 10, 2, 20, 3, 30};
  ring.Write(frames, 3);
  float right[3] = {};
  float* readPlanes[2] = {nullptr, right};
  EXPECT_EQ(ring.ReadPlanar(readPlanes, 3), 3u);
  EXPECT_EQ(right[2], 30.0f);
  EXPECT_EQ(ring.ReadableFrames(), 0u);
}

TEST(AudioRingBuffer, PlanarHandlesMoreThanEightChannels) {
  constexpr int kChannels = 11;
  AudioRingBuffer ring(3, kChannels);
  std::vector<std::vector<float>> in(kChannels, std::vector<float>(3));
  std::vector<const float*> planes;
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < 3; ++i) in[c][i] = static_cast<float>(c * 10 + i);
    planes.push_back(in[c].data());
  }
  ASSERT_EQ(ring.WritePlanar(planes.data(), 3), 3u);
  std::vector<std::vector<float>> out(kChannels, std::vector<float>(3));
  std::vector<float*> outPlanes;
  for (auto& p : out) outPlanes.push_back(p.data());
  ASSERT_EQ(ring.ReadPlanar(outPlanes.data(), 3), 3u);
  EXPECT_EQ(out, in);
}

TEST(AudioRingBuffer, ResetEmptiesAndClearsSourceFinished) {
  AudioRingBuffer ring(4, 1);
  const float x[3] = {1, 2, 3};
  ring.Write(x, 3);
  ring.sourceFinished.store(true);
  ring.Reset();
  EXPECT_EQ(ring.ReadableFrames(), 0u);
  EXPECT_EQ(ring.WritableFrames(), 4u);
  EXPECT_FALSE(ring.sourceFinished.load());
  float out = -1;
  EXPECT_EQ(ring.Read(&out, 1), 0u);
  EXPECT_EQ(out, -1.0f);
}

TEST(AudioRingBuffer, ProducerAndConsumerThreadsPassEveryFrameInOrder) {
  AudioRingBuffer ring(37, 2);
  constexpr std::size_t kFrames = 20000;
  std::thread producer([&] {
    std::size_t next = 0;
    while (next < kFrames) {
      float frame[2] = {static_cast<float>(next), -static_cast<float>(next)};
      next += ring.Write(frame, 1);
    }
  });
  std::size_t seen = 0;
  bool ordered = true;
  while (seen < kFrames) {
    float frame[2];
    if (ring.Read(frame, 1) == 1) {
      ordered = ordered && frame[0] == static_cast<float>(seen) && frame[1] == -static_cast<float>(seen);
      ++seen;
    }
  }
  producer.join();
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace zk::audio
