#include "engine/export/ExportQueue.h"

#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"
#include "media/cache/IntermediateCache.h"
#include "project/exporting/OutputPaths.h"

#include <gtest/gtest.h>

#include "ExportTesting.h"
#include "support/FileText.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace mt::engine {
namespace {

namespace fs = std::filesystem;
using project::ExportContainer;
using project::ExportVideoCodec;
using zk::test::ReadText;
using zk::test::WriteText;

class ExportQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zk::platform::SetProcessStagingJournal(temp_.path() / "journal");
    fs::create_directories(out_);
    script_->queue = &queue_;
    queue_.Configure(test::TestDevice(), nullptr);
    queue_.SetFrameSourceFactory(test::ScriptedFactory(script_));
  }
  void TearDown() override { zk::platform::SetProcessStagingJournal({}); }

  // Nothing but the destination (and what a test put there) is in the folder,
  // and the journal holds no record.
  void ExpectNothingLeftBehind(const std::vector<std::string>& expected) {
    EXPECT_EQ(test::FileNames(out_), expected);
    EXPECT_TRUE(test::FileNames(temp_.path() / "journal").empty());
  }

  zk::test::TempDir temp_{"vu-export-queue"};
  fs::path out_ = temp_.path() / "out";
  std::shared_ptr<test::FrameScript> script_ = std::make_shared<test::FrameScript>();
  ExportQueue queue_;
};

TEST_F(ExportQueueTest, ADefaultRequestLeavesSizesAndRatesToTheSequence) {
  const ExportRequest r;
  EXPECT_EQ(r.videoCodec, ExportVideoCodec::H264);
  EXPECT_EQ(r.audioCodec, project::ExportAudioCodec::Aac);
  EXPECT_EQ(r.container, ExportContainer::Mp4);
  EXPECT_EQ(r.videoBitRate, 20'000'000);
  EXPECT_EQ(r.audioBitRate, 320'000);
  EXPECT_EQ(r.outputWidth, 0);
  EXPECT_EQ(r.outputHeight, 0);
  EXPECT_EQ(r.frameRateNumerator, 0);
  EXPECT_EQ(r.frameRateDenominator, 1);
  EXPECT_EQ(r.audioSampleRate, 0);
  EXPECT_EQ(r.audioChannelCount, 0);
  EXPECT_TRUE(r.allowHardwareDecode);
  EXPECT_TRUE(r.allowHardwareEncode);
  EXPECT_FALSE(r.requireHardwareEncode);
  EXPECT_FALSE(r.referenceGraphics);
}

TEST_F(ExportQueueTest, DeliveredProfileNames) {
  struct Case {
    ExportVideoCodec codec;
    int32_t number;
    const wchar_t* name;
  };
  const Case cases[] = {
      {ExportVideoCodec::H264, 578, L"Constrained Baseline"},
      {ExportVideoCodec::H264, 100, L"High"},
      {ExportVideoCodec::Hevc, 2, L"Main 10"},
      {ExportVideoCodec::ProRes, 3, L"HQ"},
      {ExportVideoCodec::Av1, 2, L"Professional"},
      {ExportVideoCodec::Vp9, 2, L"Profile 2"},
      {ExportVideoCodec::H264, 7, L"Profile 7"},
      {ExportVideoCodec::H264, -99, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeliveredVideoProfileName(c.codec, c.number), c.name) << c.number;
}

TEST_F(ExportQueueTest, StartRefusesWhatCannotRunAndStaysIdle) {
  const test::TestExportProject p = test::MakeExportProject(4, 64, 48);
  ExportRequest noSequence = test::MakeRequest(p, out_ / "a.mp4");
  noSequence.sequenceId = 0;
  EXPECT_FALSE(queue_.Start(std::move(noSequence)));
  EXPECT_FALSE(queue_.Start(test::MakeRequest(p, {})));
  EXPECT_FALSE(queue_.Running());
  queue_.WaitUntilIdle();
  EXPECT_TRUE(queue_.TakeCompleted().empty());
}

TEST_F(ExportQueueTest, ASecondStartIsRefusedUntilTheFirstRecordIsAppended) {
  const test::TestExportProject p = test::MakeExportProject(6, 64, 48);
  script_->stallAt = 2;
  script_->stallSlices = 1;
  test::FrameScript* script = script_.get();
  std::atomic<bool> secondRefused{false};
  script_->onStallSlice = [&] { secondRefused = !script->queue->Start(test::MakeRequest(p, out_ / "b.mp4")); };
  ASSERT_TRUE(queue_.Start(test::MakeRequest(p, out_ / "a.mp4")));
  queue_.WaitUntilIdle();
  EXPECT_TRUE(secondRefused.load());
  std::vector<ExportCompleted> first = queue_.TakeCompleted();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].succeeded) << first[0].error;
  EXPECT_TRUE(queue_.TakeCompleted().empty());  // taken once
  script_->stallAt = -1;
  const ExportCompleted second = test::RunToEnd(queue_, test::MakeRequest(p, out_ / "b.mp4"));
  EXPECT_TRUE(second.succeeded) << second.error;
}

TEST_F(ExportQueueTest, RendersOneFrameAheadAndPublishesTheFileWhole) {
  if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  const test::TestExportProject p = test::MakeExportProject(12, 64, 48);
  const fs::path output = out_ / "film.mp4";
  WriteText(output, "the previous export");
  queue_.SetPreviewEnabled(true);
  const ExportCompleted done = test::RunToEnd(queue_, test::MakeRequest(p, output));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_FALSE(done.canceled);
  EXPECT_EQ(done.error, "");
  EXPECT_EQ(done.framesEncoded, 12);
  EXPECT_EQ(done.encoderName, L"libx264");
  EXPECT_EQ(done.outputPath, output);
  EXPECT_FALSE(done.deliveredVideoProfile.empty());
  EXPECT_DOUBLE_EQ(queue_.Progress(), 1.0);
  EXPECT_EQ(queue_.EstimatedRemainingSeconds(), 0.0);

  const std::string probe = test::Probe(output);
  EXPECT_NE(probe.find("streams.stream.0.nb_read_frames=\"12\""), std::string::npos) << probe;
  EXPECT_NE(probe.find("streams.stream.0.width=64"), std::string::npos) << probe;
  ExpectNothingLeftBehind({"film.mp4"});

  // Frame i + 1 was asked for before frame i was encoded, never more than one ahead.
  std::vector<std::string> expected{"request 0"};
  for (int i = 0; i < 12; ++i) {
    expected.push_back("wait " + std::to_string(i));
    if (i + 1 < 12) expected.push_back("request " + std::to_string(i + 1));
  }
  EXPECT_EQ(script_->events, expected);
  EXPECT_EQ(script_->maxOutstanding, 1);
  EXPECT_EQ(script_->requestedTimes[5], 5 * project::testing::kFrame25);
  const ExportQueueStatus status = queue_.Status();
  EXPECT_EQ(status.telemetry.framesSubmitted, 12u);
  EXPECT_EQ(status.telemetry.framesEncoded, 12u);
  EXPECT_EQ(status.telemetry.encodeOverlaps, 11u);
  EXPECT_EQ(status.telemetry.framesMeasured, 12u);
  EXPECT_EQ(status.message, L"libx264");
  EXPECT_EQ(status.pass, 1);
  EXPECT_EQ(status.passCount, 1);

  // The last frame is the preview; turning previews off drops a frame not yet taken.
  std::optional<ExportPreviewFrame> preview = queue_.TakePreviewFrame();
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->frameIndex, 11);
  EXPECT_EQ(preview->frameCount, 12);
  EXPECT_FALSE(queue_.TakePreviewFrame().has_value());
  test::RunToEnd(queue_, test::MakeRequest(p, out_ / "again.mp4"));
  queue_.SetPreviewEnabled(false);
  EXPECT_FALSE(queue_.TakePreviewFrame().has_value());
}

TEST_F(ExportQueueTest, FailuresNameTheirCauseAndLeaveTheDestination) {
  const test::TestExportProject p = test::MakeExportProject(6, 64, 48);
  ExportFrameCompletion failedFrame;
  failedFrame.error = "The title font could not be loaded.";
  ExportFrameCompletion issueFrame;
  ExportFrameIssue issue;
  issue.code = 0;
  issue.mediaName = L"Interview.mov";
  issue.hint = L"Reconnect the drive that holds it.";
  issue.mediaPath = "/media/Interview.mov";
  issue.position[0] = 7;
  issueFrame.issues.push_back(issue);
  ExportFrameCompletion empty;

  struct Case {
    const char* name;
    std::function<void(ExportRequest&, test::FrameScript&)> change;
    std::string error;
  };
  const Case cases[] = {
      {"a sequence without clips",
       [](ExportRequest& r, test::FrameScript&) {
         project::testing::SequenceBuilder b(zk::Rational{25, 1}, 5000);
         b.Video(L"V1");
         project::Sequence empty = b.Build();
         empty.Write().settings.width = 64;
         empty.Write().settings.height = 48;
         r.sequenceId = project::testing::AddTestSequence(r.project, std::move(empty));
         r.rangeEnd = 100;
       },
       "The selected sequence has no duration to export."},
      {"odd dimensions for a video codec", [](ExportRequest& r, test::FrameScript&) { r.outputWidth = 63; },
       "The export dimensions are not supported by the selected format."},
      {"a range that starts at the end",
       [](ExportRequest& r, test::FrameScript&) { r.rangeStart = 10 * project::testing::kFrame25; },
       "The selected export range is empty."},
      {"audio only without audio clips",
       [](ExportRequest& r, test::FrameScript&) {
         r.videoCodec = ExportVideoCodec::None;
         r.audioCodec = project::ExportAudioCodec::Aac;
         r.exportAudio = true;
       },
       "The selected sequence has no audio to export."},
      {"a frame that failed",
       [&](ExportRequest&, test::FrameScript& s) {
         s.failAt = 3;
         s.failure = failedFrame;
       },
       "The title font could not be loaded."},
      {"a source that could not be drawn",
       [&](ExportRequest&, test::FrameScript& s) {
         s.failAt = 2;
         s.failure = issueFrame;
       },
       "A source frame could not be rendered (Interview.mov). Reconnect the drive that holds it."},
      {"no picture",
       [&](ExportRequest&, test::FrameScript& s) {
         s.failAt = 0;
         s.failure = empty;
       },
       "The export compositor returned no frame."},
      {"a cancel between frames", [](ExportRequest&, test::FrameScript& s) { s.cancelAt = 4; }, "Export canceled."},
  };
  const fs::path output = out_ / "keep.mp4";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(output, "the previous export");
    script_->failAt = -1;
    script_->cancelAt = -1;
    ExportRequest request = test::MakeRequest(p, output);
    c.change(request, *script_);
    const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
    EXPECT_FALSE(done.succeeded);
    EXPECT_EQ(done.error, c.error);
    EXPECT_EQ(done.canceled, c.error == "Export canceled.");
    EXPECT_DOUBLE_EQ(queue_.Progress(), 0.0);
    EXPECT_EQ(queue_.EstimatedRemainingSeconds(), 0.0);
    EXPECT_EQ(ReadText(output), "the previous export");
    ExpectNothingLeftBehind({"keep.mp4"});
  }
  // The source failure record of the issue.
  script_->cancelAt = -1;
  script_->failAt = 2;
  script_->failure = issueFrame;
  const ExportCompleted done = test::RunToEnd(queue_, test::MakeRequest(p, output));
  ASSERT_TRUE(done.sourceFailure.has_value());
  EXPECT_EQ(done.sourceFailure->kind, "offline_media");
  EXPECT_EQ(done.sourceFailure->mediaPath, "/media/Interview.mov");
  EXPECT_EQ(done.sourceFailure->position[0], 7);
  EXPECT_EQ(done.sourceFailure->frameRate, (zk::Rational{25, 1}));
}

TEST_F(ExportQueueTest, WithoutADeviceOrRendererVideoIsRefused) {
  const test::TestExportProject p = test::MakeExportProject(4, 64, 48);
  queue_.Configure(nullptr, nullptr);
  ExportCompleted done = test::RunToEnd(queue_, test::MakeRequest(p, out_ / "a.mp4"));
  EXPECT_EQ(done.error, "No shared GPU is configured for export.");
  queue_.Configure(test::TestDevice(), nullptr);
  queue_.SetFrameSourceFactory({});
  done = test::RunToEnd(queue_, test::MakeRequest(p, out_ / "a.mp4"));
  EXPECT_EQ(done.error, "No frame renderer is configured for export. Restart the application and try again.");
  ExpectNothingLeftBehind({});
}

TEST_F(ExportQueueTest, AStillImageExportRendersOneFrameAtAnyWidth) {
  const test::TestExportProject p = test::MakeExportProject(6, 63, 47);
  const ExportCompleted done = test::RunToEnd(
      queue_, test::MakeRequest(p, out_ / "still.png", ExportVideoCodec::Png, ExportContainer::ImageSequence));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.framesEncoded, 1);
  EXPECT_EQ(script_->events, (std::vector<std::string>{"request 0", "wait 0"}));
  ExpectNothingLeftBehind({"still.png"});
}

TEST_F(ExportQueueTest, TwoPassVp9RemovesItsPassFileAndProgressSpansBothPasses) {
  if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  const test::TestExportProject p = test::MakeExportProject(8, 64, 48);
  const fs::path output = out_ / "clip.webm";
  ExportRequest request = test::MakeRequest(p, output, ExportVideoCodec::Vp9, ExportContainer::WebM);
  request.videoRateControl = project::VideoRateControl::Vbr2Pass;
  std::vector<double> progress;
  std::vector<int32_t> passes;
  std::vector<bool> passFileThere;
  script_->onRequest = [&](int64_t) {
    progress.push_back(queue_.Progress());
    passes.push_back(queue_.Status().pass);
    bool there = false;
    for (const std::string& name : test::FileNames(out_)) there = there || name.ends_with(".pass1");
    passFileThere.push_back(there);
  };
  const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.framesEncoded, 8);
  ASSERT_EQ(progress.size(), 16u);
  EXPECT_EQ(passes, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  std::vector<bool> expectedPassFile(16, false);
  std::fill(expectedPassFile.begin(), expectedPassFile.begin() + 8, true);
  EXPECT_EQ(passFileThere, expectedPassFile);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]) << i;
  EXPECT_DOUBLE_EQ(progress[8], 0.5);  // the first pass is half the work
  EXPECT_LT(progress.back(), 1.0);
  EXPECT_EQ(queue_.Status().passCount, 2);
  EXPECT_NE(test::Probe(output).find("codec_name=\"vp9\""), std::string::npos);
  ExpectNothingLeftBehind({"clip.webm"});
}

TEST_F(ExportQueueTest, AFrameSlowerThanAMinuteIsLoggedOnce) {
  auto now = std::make_shared<ExportQueue::Clock::time_point>(std::chrono::hours(1));
  std::vector<std::wstring> lines;
  std::mutex linesMutex;
  ExportQueue queue;
  queue.SetClockForTesting([now] { return *now; });
  queue.SetLogSink([&](std::wstring_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });
  queue.Configure(test::TestDevice(), nullptr);
  queue.SetFrameSourceFactory(test::ScriptedFactory(script_));
  script_->stallAt = 3;
  script_->stallSlices = 6;
  script_->onStallSlice = [now] { *now += std::chrono::seconds(20); };
  const test::TestExportProject p = test::MakeExportProject(6, 64, 48);
  const ExportCompleted done = test::RunToEnd(queue, test::MakeRequest(p, out_ / "slow.mp4"));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(lines, (std::vector<std::wstring>{
                       L"Export frame 4 of 6 has taken more than a minute to render; still waiting for it."}));
  EXPECT_DOUBLE_EQ(done.elapsedSeconds, 120.0);
}

TEST_F(ExportQueueTest, AFailingXmpSidecarIsAWarning) {
  const test::TestExportProject p = test::MakeExportProject(3, 64, 48);
  const fs::path output = out_ / "film.mp4";
  fs::create_directories(project::MetadataSidecarPath(output) / "inside");
  ExportRequest request = test::MakeRequest(p, output);
  request.metadataExportMode = project::MetadataExportMode::EmbedAndSidecar;
  request.metadata.title = L"Film";
  ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  EXPECT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.error, "");
  EXPECT_EQ(done.warnings, "The XMP sidecar could not be installed.");

  fs::remove_all(project::MetadataSidecarPath(output));
  request = test::MakeRequest(p, output);
  request.metadataExportMode = project::MetadataExportMode::Sidecar;
  done = test::RunToEnd(queue_, std::move(request));
  EXPECT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.warnings, "");
  EXPECT_TRUE(fs::is_regular_file(project::MetadataSidecarPath(output)));
}

TEST_F(ExportQueueTest, AnImageSequenceIsPublishedFrameByFrame) {
  const test::TestExportProject p = test::MakeExportProject(5, 64, 48);
  ExportRequest request =
      test::MakeRequest(p, out_ / "shot_0010.png", ExportVideoCodec::Png, ExportContainer::ImageSequence);
  request.exportAsSequence = true;
  WriteText(out_ / "shot_0016.png", "left from a longer render");
  const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.framesEncoded, 5);
  EXPECT_EQ(done.warnings, "");  // frame 15 is missing: the leftover at 16 is past a gap
  ExpectNothingLeftBehind(
      {"shot_0010.png", "shot_0011.png", "shot_0012.png", "shot_0013.png", "shot_0014.png", "shot_0016.png"});
  fs::remove(out_ / "shot_0016.png");
  WriteText(out_ / "shot_0015.png", "left from a longer render");
  request = test::MakeRequest(p, out_ / "shot_0010.png", ExportVideoCodec::Png, ExportContainer::ImageSequence);
  request.exportAsSequence = true;
  EXPECT_EQ(test::RunToEnd(queue_, std::move(request)).warnings,
            "This render wrote 5 frames, and the folder still holds 1 higher-numbered frame from an earlier render, "
            "starting at shot_0015.png. They were not replaced and were not removed.");
}

TEST_F(ExportQueueTest, AudioIsMixedIntoTheExport) {
  if (!test::HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (packages.txt lists ffmpeg)";
  const fs::path wav = temp_.path() / "tone.wav";
  ASSERT_TRUE(zk::test::WriteRampWav(wav, 48000, 2, 48000));
  const test::TestExportProject p = test::MakeExportProject(10, 64, 48, wav);
  ExportRequest request = test::MakeRequest(p, out_ / "sound.mp4");
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Aac;
  const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(done.succeeded) << done.error;
  const std::string probe = test::Probe(out_ / "sound.mp4");
  EXPECT_NE(probe.find("codec_name=\"aac\""), std::string::npos) << probe;
  EXPECT_NE(probe.find("sample_rate=\"48000\""), std::string::npos) << probe;
  EXPECT_GT(queue_.Status().telemetry.stages[3].samples, 0u);

  // Audio alone, as PCM in a WAV: exactly the range's samples.
  script_->events.clear();
  request = test::MakeRequest(p, out_ / "sound.wav", ExportVideoCodec::None, ExportContainer::Wave);
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Pcm;
  const ExportCompleted audioOnly = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(audioOnly.succeeded) << audioOnly.error;
  EXPECT_NE(test::Probe(out_ / "sound.wav").find("duration_ts=19200"), std::string::npos)
      << test::Probe(out_ / "sound.wav");
  EXPECT_TRUE(script_->events.empty());  // no frames are asked for without video
}

TEST_F(ExportQueueTest, DestroyingTheQueueCancelsTheRun) {
  const test::TestExportProject p = test::MakeExportProject(50, 64, 48);
  const fs::path output = out_ / "gone.mp4";
  {
    ExportQueue queue;
    queue.Configure(test::TestDevice(), nullptr);
    auto script = std::make_shared<test::FrameScript>();
    zk::platform::testing::Gate started;
    script->onRequest = [&](int64_t i) {
      if (i == 2) started.Open();
    };
    queue.SetFrameSourceFactory(test::ScriptedFactory(script));
    ASSERT_TRUE(queue.Start(test::MakeRequest(p, output)));
    ASSERT_TRUE(started.Wait());
  }
  ExpectNothingLeftBehind({});
}

TEST_F(ExportQueueTest, TheLoudnessPassCountsInTheProgressAndLeavesNoTemporaryFile) {
  const fs::path wav = temp_.path() / "tone.wav";
  ASSERT_TRUE(zk::test::WriteRampWav(wav, 48000, 2, 48000));
  const test::TestExportProject p = test::MakeExportProject(10, 64, 48, wav);
  ExportRequest request = test::MakeRequest(p, out_ / "loud.mp4");
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Aac;
  request.loudness.enabled = true;
  std::vector<double> progress;
  std::vector<int32_t> passes;
  script_->onRequest = [&](int64_t) {
    progress.push_back(queue_.Progress());
    passes.push_back(queue_.Status().pass);
  };
  const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(done.succeeded) << done.error;
  ASSERT_EQ(progress.size(), 10u);
  EXPECT_DOUBLE_EQ(progress[0], 0.5);  // the loudness pass is the first of two
  EXPECT_EQ(passes[0], 2);
  EXPECT_EQ(queue_.Status().passCount, 2);
  ExpectNothingLeftBehind({"loud.mp4"});

  // The report beside the output; a report that cannot be installed is a warning.
  request = test::MakeRequest(p, out_ / "loud.mp4");
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Aac;
  request.loudness.enabled = true;
  request.loudness.writeReport = true;
  ExportCompleted reported = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(reported.succeeded) << reported.error;
  EXPECT_EQ(reported.warnings, "");
  ExpectNothingLeftBehind({"loud.mp4", "loud_LoudnessLog.xml"});
  fs::remove(out_ / "loud_LoudnessLog.xml");
  fs::create_directories(out_ / "loud_LoudnessLog.xml" / "inside");
  request = test::MakeRequest(p, out_ / "loud.mp4");
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Aac;
  request.loudness.enabled = true;
  request.loudness.writeReport = true;
  reported = test::RunToEnd(queue_, std::move(request));
  EXPECT_TRUE(reported.succeeded);
  EXPECT_EQ(reported.error, "");
  EXPECT_FALSE(reported.warnings.empty());
  fs::remove_all(out_ / "loud_LoudnessLog.xml");

  // Four channels cannot be normalized: refused before anything is written.
  request = test::MakeRequest(p, out_ / "quad.mov", ExportVideoCodec::H264, ExportContainer::QuickTime);
  request.exportAudio = true;
  request.audioCodec = project::ExportAudioCodec::Pcm;
  request.audioChannelCount = 4;
  request.loudness.enabled = true;
  script_->events.clear();
  const ExportCompleted quad = test::RunToEnd(queue_, std::move(request));
  EXPECT_EQ(quad.error, "Loudness Normalization supports mono, stereo, or 5.1 audio.");
  EXPECT_TRUE(script_->events.empty());
  ExpectNothingLeftBehind({"loud.mp4"});
}

TEST_F(ExportQueueTest, TheRunYieldsToHigherMediaWorkAndCanBeCanceledThere) {
  media::MediaWorkGovernor governor;
  governor.SetResumeDelayMs(0);
  governor.SetWants(media::MediaWorkTier::kPlayback, true);
  queue_.SetWorkGovernor(&governor, media::MediaWorkTier::kBackgroundExport);
  const test::TestExportProject p = test::MakeExportProject(4, 64, 48);
  const fs::path output = out_ / "later.mp4";
  ASSERT_TRUE(queue_.Start(test::MakeRequest(p, output)));
  const auto limit = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
  while (!(queue_.Status().telemetry.inStage && queue_.Status().telemetry.currentStage == 0) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(governor.Wants(media::MediaWorkTier::kBackgroundExport));
  queue_.Cancel();
  queue_.WaitUntilIdle();
  std::vector<ExportCompleted> done = queue_.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].canceled);
  EXPECT_EQ(done[0].error, "Export canceled.");
  EXPECT_FALSE(governor.Wants(media::MediaWorkTier::kBackgroundExport));
  ExpectNothingLeftBehind({});

  governor.SetWants(media::MediaWorkTier::kPlayback, false);
  const ExportCompleted again = test::RunToEnd(queue_, test::MakeRequest(p, output));
  EXPECT_TRUE(again.succeeded) << again.error;
  queue_.SetWorkGovernor(nullptr, media::MediaWorkTier::kBackgroundExport);
}

TEST_F(ExportQueueTest, SourcesAreWarmedOnceEachBeforeTheFirstFrame) {
  const fs::path wav = temp_.path() / "tone.wav";
  ASSERT_TRUE(zk::test::WriteRampWav(wav, 48000, 2, 48000));
  test::TestExportProject p = test::MakeExportProject(4, 64, 48, wav);
  // The picture's media is the same file as the sound's, under another spelling of its path.
  project::MediaItem* picture = p.project.FindMedia(1);
  ASSERT_NE(picture, nullptr);
  picture->path = wav.parent_path() / "." / wav.filename();
  media::IntermediateCache cache(64 << 20);
  queue_.Configure(test::TestDevice(), &cache);
  ExportRequest request = test::MakeRequest(p, out_ / "warm.mp4");
  const ExportCompleted done = test::RunToEnd(queue_, std::move(request));
  ASSERT_TRUE(done.succeeded) << done.error;
  EXPECT_EQ(done.warmedFiles, 1);
  EXPECT_EQ(done.cacheBudgetBytes, uint64_t{64} << 20);
  EXPECT_GT(done.cacheBytesUsed, 0u);
  EXPECT_EQ(queue_.Status().warmedFiles, 1);
  queue_.Configure(test::TestDevice(), nullptr);
}

TEST_F(ExportQueueTest, PublishingRefusalsNameTheirCause) {
  const test::TestExportProject p = test::MakeExportProject(4, 64, 48);
  const fs::path output = out_ / "shared.mp4";
  WriteText(output, "the previous export");

  // The destination changes while the export runs: the render is not installed.
  script_->onRequest = [&](int64_t i) {
    if (i == 2) WriteText(output, "someone else's file");
  };
  ExportCompleted done = test::RunToEnd(queue_, test::MakeRequest(p, output));
  EXPECT_FALSE(done.succeeded);
  EXPECT_EQ(done.error,
            "The destination changed while this export was running. The completed render was not installed. Review "
            "the existing file, then export again.");
  EXPECT_EQ(ReadText(output), "someone else's file");
  ExpectNothingLeftBehind({"shared.mp4"});
  script_->onRequest = {};

  // Another writer holds the destination while the export would publish.
  zk::platform::testing::Gate holding;
  zk::platform::testing::Gate release;
  std::thread other([&] {
    zk::platform::CreateFileAtomically(output, [&](const fs::path& staging) {
      holding.Open();
      release.Wait();
      WriteText(staging, "the other writer's file");
      return true;
    });
  });
  ASSERT_TRUE(holding.Wait());
  done = test::RunToEnd(queue_, test::MakeRequest(p, output));
  release.Open();
  other.join();
  EXPECT_FALSE(done.succeeded);
  EXPECT_EQ(done.error,
            "Another Vedir Udedez export is publishing to this destination. Wait for it to finish or choose a "
            "different file.");
  EXPECT_EQ(ReadText(output), "the other writer's file");
  ExpectNothingLeftBehind({"shared.mp4"});
}

TEST_F(ExportQueueTest, AVisualizationWhoseAudioCannotBeAnalyzedStopsTheExport) {
  test::TestExportProject p = test::MakeExportProject(4, 64, 48);
  project::MediaItem song = project::testing::TestMedia(7, (temp_.path() / "missing.wav").string());
  song.name = L"Song";
  p.project.AddMedia(song, 0);
  project::Sequence* sequence = p.project.FindSequence(p.sequenceId);
  project::Track* track = sequence->AddVideoTrack(9000, L"V2");
  project::Clip clip;
  clip.id = 9001;
  clip.kind = project::ClipKind::Visualization;
  clip.sourceId = 7;
  clip.sourceOut = project::testing::F(4);
  clip.timelineDuration = project::testing::F(4);
  ASSERT_TRUE(track->Insert(std::move(clip)));
  const fs::path output = out_ / "vis.mp4";
  const ExportCompleted done = test::RunToEnd(queue_, test::MakeRequest(p, output));
  EXPECT_FALSE(done.succeeded);
  EXPECT_EQ(done.error.rfind("The audio a Music Visualization draws could not be analyzed (Song). ", 0), 0u)
      << done.error;
  EXPECT_TRUE(script_->events.empty());  // no frame was asked for
  ExpectNothingLeftBehind({});
}

}  // namespace
}  // namespace mt::engine
