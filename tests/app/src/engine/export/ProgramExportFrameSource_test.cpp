// The export's frame source over the program frame road, on a small
// generated H.264 clip: frames in order, a second pass that starts again at
// frame 0, waits for frames never asked for, cancels, and media that cannot
// be read.

#include "engine/export/ProgramExportFrameSource.h"

#include <gtest/gtest.h>

#include "ExportTesting.h"
#include "support/MediaFixtures.h"
#include "support/SequenceBuilder.h"

#include <atomic>
#include <string>
#include <vector>

namespace mt::engine {
namespace {

using namespace std::chrono_literals;
using project::testing::F;
using project::testing::SequenceBuilder;

constexpr int kW = 64;
constexpr int kH = 48;

class ProgramExportFrameSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { zk::test::MediaFixtures::Get(); }

  void SetUp() override {
    const zk::test::MediaFixtures& fixtures = zk::test::MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << "the ffmpeg program is not installed";
    ASSERT_TRUE(fixtures.ready());
  }

  ExportRequest RequestFor(const std::filesystem::path& mediaPath) const {
    ExportRequest request;
    project::MediaItem media;
    media.id = 1;
    media.path = mediaPath;
    media.width = kW;
    media.height = kH;
    media.videoStreams = 1;
    media.frameRate = {25, 1};
    media.duration = media.videoDuration = F(10);
    request.project.AddMedia(media, 0);
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10), 0, 1).With([](project::Clip& c) { c.motion.CenterIn(kW, kH); });
    project::Sequence sequence = b.Build();
    sequence.Write().settings.width = kW;
    sequence.Write().settings.height = kH;
    request.sequenceId = sequence.Id();
    request.project.AddSequence(sequence, 0);
    return request;
  }

  std::unique_ptr<ExportFrameSource> SourceFor(const ExportRequest& request) const {
    ExportFrameSourceSetup setup;
    setup.request = &request;
    setup.shape.frameTicks = F(1);
    setup.shape.frameRate = {25, 1};
    setup.shape.outputWidth = kW;
    setup.shape.outputHeight = kH;
    setup.graphicsDevice = test::TestDevice();
    return MakeProgramExportFrameSource(setup, 1);
  }

  // Waits up to five minutes for `serial` (a file that cannot be opened takes
  // the road tens of seconds under the sanitizers).
  static ExportFrameCompletion Take(ExportFrameSource& source, uint64_t serial) {
    std::atomic<bool> cancel{false};
    ExportFrameCompletion done;
    ExportFrameSource::WaitResult result = ExportFrameSource::WaitResult::Pending;
    for (int slice = 0; slice < 1200 && result == ExportFrameSource::WaitResult::Pending; ++slice)
      result = source.Wait(serial, cancel, 250ms, done);
    EXPECT_EQ(result, ExportFrameSource::WaitResult::Completed);
    return done;
  }

  static std::vector<uint8_t> Bytes(const ExportFrameCompletion& done) {
    std::vector<uint8_t> bytes;
    if (done.picture && done.picture->nativeBuffer) {
      EXPECT_TRUE(test::TestDevice()->ReadBgra8(done.picture->nativeBuffer, kW, kH, &bytes));
    }
    return bytes;
  }
};

TEST_F(ProgramExportFrameSourceTest, FramesInOrderAndASecondPassFromTheStart) {
  const ExportRequest request = RequestFor(zk::test::MediaFixtures::Get() / "h264.mp4");
  std::unique_ptr<ExportFrameSource> source = SourceFor(request);
  ASSERT_TRUE(source);

  std::vector<std::vector<uint8_t>> first;
  for (int64_t i = 0; i < 4; ++i) {
    const uint64_t serial = source->Request(i, F(i));
    ASSERT_NE(serial, 0u);
    const ExportFrameCompletion done = Take(*source, serial);
    EXPECT_TRUE(done.error.empty()) << done.error;
    EXPECT_TRUE(done.issues.empty());
    ASSERT_TRUE(done.picture);
    EXPECT_EQ(done.picture->width, kW);
    EXPECT_EQ(done.picture->height, kH);
    first.push_back(Bytes(done));
    ASSERT_EQ(first.back().size(), static_cast<size_t>(kW) * kH * 4);
  }
  // The fixture's first three pictures are alike; its fourth has moved on.
  EXPECT_NE(first[0], first[3]) << "each frame shows its own time";

  // The second pass of a two-pass export asks for frame 0 again while frame 4
  // is already rendering ahead.
  for (int64_t i : {0, 3}) {
    if (i == 3) Take(*source, source->Request(1, F(1)));
    if (i == 3) Take(*source, source->Request(2, F(2)));
    const ExportFrameCompletion done = Take(*source, source->Request(i, F(i)));
    EXPECT_EQ(Bytes(done), first[static_cast<size_t>(i)]) << "frame " << i << " of the second pass";
  }
  EXPECT_GE(source->Diagnostics().completedRequests, 6u);
}

TEST_F(ProgramExportFrameSourceTest, UnknownSerialsAndCancels) {
  const ExportRequest request = RequestFor(zk::test::MediaFixtures::Get() / "h264.mp4");
  std::unique_ptr<ExportFrameSource> source = SourceFor(request);
  ASSERT_TRUE(source);
  std::atomic<bool> cancel{false};
  ExportFrameCompletion done;
  EXPECT_EQ(source->Wait(999, cancel, 10ms, done), ExportFrameSource::WaitResult::Completed);
  EXPECT_EQ(done.error, "The export asked for a frame that was never requested.");

  const uint64_t serial = source->Request(2, F(2));
  cancel.store(true);
  EXPECT_EQ(source->Wait(serial, cancel, 1s, done), ExportFrameSource::WaitResult::Canceled);
  cancel.store(false);
  done = Take(*source, serial);
  EXPECT_TRUE(done.picture) << "a cancelled wait leaves the frame to a later one";
}

TEST_F(ProgramExportFrameSourceTest, MediaThatCannotBeReadIsAnIssueOfTheFrame) {
  const std::filesystem::path missing = zk::test::MediaFixtures::Get() / "no-such-file.mp4";
  const ExportRequest request = RequestFor(missing);
  std::unique_ptr<ExportFrameSource> source = SourceFor(request);
  ASSERT_TRUE(source);
  const ExportFrameCompletion done = Take(*source, source->Request(0, 0));
  ASSERT_FALSE(done.issues.empty()) << done.error;
  const ExportFrameIssue& issue = done.issues.front();
  EXPECT_TRUE(issue.code == 0 || issue.code == 1 || issue.code == 3) << issue.code;
  EXPECT_EQ(issue.mediaPath, missing.string());
  EXPECT_EQ(issue.position[1], 0);
  EXPECT_EQ(issue.position[2], F(10));
}

TEST_F(ProgramExportFrameSourceTest, NoSourceWithoutARequestOrDevice) {
  ExportFrameSourceSetup setup;
  EXPECT_FALSE(MakeProgramExportFrameSource(setup, 1));
  const ExportRequest request = RequestFor(zk::test::MediaFixtures::Get() / "h264.mp4");
  setup.request = &request;
  EXPECT_FALSE(MakeProgramExportFrameSource(setup, 1)) << "no graphics device";
}

}  // namespace
}  // namespace mt::engine
