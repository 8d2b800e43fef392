#pragma once
// Test helpers of the export road: a frame source that generates pattern
// pictures on the processor graphics device and can be told to fail, stall
// or cancel at a given frame, small projects to export, and ffprobe's view of
// a written file.

#include "engine/export/ExportFrameSource.h"
#include "engine/export/ExportQueue.h"
#include "engine/export/ExportRequest.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "framework/ui/render/device/Texture.h"
#include "project/Project.h"

#include <gtest/gtest.h>

#include "support/AudioRampFixture.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mt::engine::test {

inline std::shared_ptr<zk::ui::GraphicsDevice> TestDevice() {
  static std::shared_ptr<zk::ui::GraphicsDevice> device = zk::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  return device;
}

// Frame `index` of a moving pattern as a native frame of the device (BGRA8,
// or BGR10A2 for a 10-bit surface).
inline media::VideoFrame PatternFrame(int width, int height, int64_t index, int bitDepth) {
  zk::ui::TextureDescriptor d;
  d.format = bitDepth == 10 ? zk::ui::PixelFormat::Bgr10A2Unorm : zk::ui::PixelFormat::Bgra8Unorm;
  d.width = static_cast<uint32_t>(width);
  d.height = static_cast<uint32_t>(height);
  std::shared_ptr<zk::ui::Texture> texture = zk::ui::Texture::Create(d);
  std::shared_ptr<zk::ui::TextureImage> image = zk::ui::TextureImage::Make(d);
  uint8_t* out = image->MutableLevel(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t b = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, height - 1));
      const uint32_t r = static_cast<uint32_t>((x + y + index * 8) & 0xFF);
      uint8_t* p = out + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      if (bitDepth == 10) {
        const uint32_t word = (b << 2) | (g << 12) | (r << 22) | (3u << 30);
        std::memcpy(p, &word, 4);
      } else {
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        p[3] = 255;
      }
    }
  }
  texture->Publish(std::move(image));
  media::VideoFrame frame;
  frame.width = width;
  frame.height = height;
  frame.hardware = true;
  frame.nativeBuffer = texture.get();
  frame.retained = texture;
  return frame;
}

// What a scripted source saw and how it misbehaves. Shared between the test
// and the sources the factory makes (one per run).
struct FrameScript {
  std::mutex mutex;
  std::vector<std::string> events;  // "request <i>", "wait <i>"
  std::vector<int64_t> requestedTimes;
  int maxOutstanding = 0;
  int outstanding = 0;
  std::vector<int> surfaceBitDepths;
  ExportFrameShape shape;

  int64_t failAt = -1;  // this frame completes with `failure`
  ExportFrameCompletion failure;
  int64_t stallAt = -1;  // this frame stays pending for `stallSlices` waits
  int stallSlices = 0;
  std::function<void()> onStallSlice;      // called at each pending wait (advances a clock)
  std::function<void(int64_t)> onRequest;  // called at each request with the frame index
  int64_t cancelAt = -1;                   // Cancel the queue when this frame is waited for
  ExportQueue* queue = nullptr;
  bool hardwareDecoded = false;
};

class ScriptedFrameSource : public ExportFrameSource {
 public:
  ScriptedFrameSource(std::shared_ptr<FrameScript> script, ExportFrameShape shape)
      : script_(std::move(script)), shape_(shape) {}

  uint64_t Request(int64_t frameIndex, int64_t time) override {
    if (script_->onRequest) script_->onRequest(frameIndex);
    std::lock_guard lock(script_->mutex);
    script_->events.push_back("request " + std::to_string(frameIndex));
    script_->requestedTimes.push_back(time);
    script_->outstanding += 1;
    script_->maxOutstanding = std::max(script_->maxOutstanding, script_->outstanding);
    frames_.push_back(frameIndex);
    return frames_.size();
  }

  WaitResult Wait(uint64_t serial, const std::atomic<bool>& cancel, std::chrono::milliseconds,
                  ExportFrameCompletion& out) override {
    const int64_t index = frames_.at(serial - 1);
    if (index == script_->cancelAt && script_->queue) script_->queue->Cancel();
    if (cancel.load()) return WaitResult::Canceled;
    if (index == script_->stallAt && stalled_ < script_->stallSlices) {
      ++stalled_;
      if (script_->onStallSlice) script_->onStallSlice();
      return WaitResult::Pending;
    }
    std::lock_guard lock(script_->mutex);
    script_->events.push_back("wait " + std::to_string(index));
    script_->outstanding -= 1;
    if (index == script_->failAt) {
      out = script_->failure;
      return WaitResult::Completed;
    }
    const bool tenBit = shape_.surfaceBitDepth == 10;
    const int width = shape_.rotation == 90 || shape_.rotation == 270 ? shape_.outputHeight : shape_.outputWidth;
    const int height = shape_.rotation == 90 || shape_.rotation == 270 ? shape_.outputWidth : shape_.outputHeight;
    out = ExportFrameCompletion{};
    out.picture = PatternFrame(width, height, index, tenBit ? 10 : 8);
    out.hardwareDecoded = script_->hardwareDecoded;
    return WaitResult::Completed;
  }

 private:
  std::shared_ptr<FrameScript> script_;
  ExportFrameShape shape_;
  std::vector<int64_t> frames_;
  int stalled_ = 0;
};

inline ExportFrameSourceFactory ScriptedFactory(std::shared_ptr<FrameScript> script) {
  return [script](const ExportFrameSourceSetup& setup) -> std::unique_ptr<ExportFrameSource> {
    {
      std::lock_guard lock(script->mutex);
      script->surfaceBitDepths.push_back(setup.shape.surfaceBitDepth);
      script->shape = setup.shape;
    }
    return std::make_unique<ScriptedFrameSource>(script, setup.shape);
  };
}

// A project with one sequence of `frames` frames at 25 fps, `width` x
// `height`, one video clip, and with `audioPath` an audio clip of its media.
struct TestExportProject {
  project::Project project;
  uint64_t sequenceId = 0;
};

inline TestExportProject MakeExportProject(int64_t frames, int32_t width, int32_t height,
                                           const std::filesystem::path& audioPath = {}) {
  using project::testing::F;
  TestExportProject out;
  project::testing::AddTestMedia(out.project, 1, "/nonexistent/picture.mov");
  if (!audioPath.empty()) {
    project::MediaItem item = project::testing::TestMedia(2, audioPath.string());
    item.videoStreams = 0;
    item.duration = F(frames);
    out.project.AddMedia(item, 0);
  }
  project::testing::SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(frames), 0, 1);
  if (!audioPath.empty()) b.Audio(L"A1").Clip(0, F(frames), 0, 2);
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = width;
  sequence.Write().settings.height = height;
  out.sequenceId = project::testing::AddTestSequence(out.project, std::move(sequence));
  return out;
}

// A request of the project's sequence to `output`: software encoders, no audio.
inline ExportRequest MakeRequest(const TestExportProject& p, const std::filesystem::path& output,
                                 project::ExportVideoCodec codec = project::ExportVideoCodec::H264,
                                 project::ExportContainer container = project::ExportContainer::Mp4) {
  ExportRequest r;
  r.project = p.project;
  r.sequenceId = p.sequenceId;
  r.outputPath = output;
  r.videoCodec = codec;
  r.container = container;
  r.audioCodec = project::ExportAudioCodec::None;
  r.exportAudio = false;
  r.allowHardwareEncode = false;
  r.videoEncodingPerformance = project::VideoEncodingPerformance::Software;
  r.videoBitRate = 2'000'000;
  return r;
}

// Runs one request to its end and returns its record.
inline ExportCompleted RunToEnd(ExportQueue& queue, ExportRequest request) {
  if (!queue.Start(std::move(request))) {
    ADD_FAILURE() << "the queue refused the request";
    return {};
  }
  queue.WaitUntilIdle();
  std::vector<ExportCompleted> done = queue.TakeCompleted();
  if (done.size() != 1) {
    ADD_FAILURE() << "expected one completed record, got " << done.size();
    return {};
  }
  return std::move(done.front());
}

inline std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// ffprobe's flat report of a file's streams, counting frames.
inline std::string Probe(const std::filesystem::path& path) {
  return CommandOutput("ffprobe -v error -count_frames -show_format -show_streams -of flat '" + path.string() +
                       "' 2>&1");
}

inline bool HaveFfprobe() {
  return std::system("ffprobe -hide_banner -version >/dev/null 2>&1") == 0;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace mt::engine::test
