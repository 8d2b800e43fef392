#include "project/exporting/ImageSequencePublishing.h"

#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"
#include "project/exporting/OutputPaths.h"

#include <system_error>
#include <vector>

namespace mt::project {
namespace {

namespace fs = std::filesystem;

// The leftover search looks at most this many frames past the render.
constexpr int64_t kLeftoverSearchLimit = 100'000;

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec)) && !ec;
}

void Fail(std::string* error, const char* message) {
  if (error) *error = message;
}

class StagingFolder {
 public:
  StagingFolder(const ImageSequenceOutputName& finalName, int64_t frameCount)
      : finalName_(finalName), frameCount_(frameCount) {}

  // Records the folder in the journal, then makes it as a new folder.
  bool Create() {
    folder_ = zk::platform::StagingFolderFor(finalName_.firstFramePath);
    if (folder_.empty()) return false;
    journal_ = zk::platform::ProcessStagingJournal();
    recorded_ = journal_.RecordFolder(finalName_.firstFramePath, folder_, zk::platform::CurrentProcessId());
    std::error_code ec;
    if (!fs::create_directory(folder_, ec) || ec) {
      ClearRecord();
      return false;
    }
    stagedName_ = ResolveImageSequenceOutputName(folder_ / finalName_.firstFramePath.filename());
    return true;
  }

  const ImageSequenceOutputName& staged() const { return stagedName_; }
  fs::path StagedFrame(int64_t index) const { return ImageSequenceFramePath(stagedName_, index); }
  fs::path BackupOf(const fs::path& destinationFrame) const {
    return folder_ / (destinationFrame.filename().native() + ".replaced");
  }

  // Deletes the staged frames and the folder when it is empty; the journal
  // record goes with the folder.
  void CleanUp() {
    for (int64_t i = 0; i < frameCount_; ++i) zk::platform::RemoveFile(StagedFrame(i));
    std::error_code ec;
    fs::remove(folder_, ec);
    if (!fs::exists(fs::symlink_status(folder_, ec))) ClearRecord();
  }

 private:
  void ClearRecord() {
    if (recorded_) journal_.Clear(finalName_.firstFramePath, zk::platform::CurrentProcessId());
    recorded_ = false;
  }

  ImageSequenceOutputName finalName_;
  int64_t frameCount_ = 0;
  fs::path folder_;
  ImageSequenceOutputName stagedName_;
  zk::platform::StagingJournal journal_;
  bool recorded_ = false;
};

// Puts the destination back: installed frames deleted, set-aside frames moved back.
void RollBack(const StagingFolder& staging, const ImageSequenceOutputName& finalName,
              const std::vector<int64_t>& installed, const std::vector<int64_t>& replaced) {
  for (int64_t i : installed) zk::platform::RemoveFile(ImageSequenceFramePath(finalName, i));
  for (int64_t i : replaced) {
    const fs::path destination = ImageSequenceFramePath(finalName, i);
    std::error_code ec;
    fs::rename(staging.BackupOf(destination), destination, ec);
  }
}

std::string LeftoverNotice(const ImageSequenceOutputName& finalName, int64_t frameCount) {
  int64_t leftovers = 0;
  while (leftovers < kLeftoverSearchLimit && IsRegularFile(ImageSequenceFramePath(finalName, frameCount + leftovers)))
    ++leftovers;
  if (leftovers == 0) return {};
  return "This render wrote " + std::to_string(frameCount) + " frames, and the folder still holds " +
         std::to_string(leftovers) +
         (leftovers == 1 ? " higher-numbered frame from an earlier render, starting at "
                         : " higher-numbered frames from an earlier render, starting at ") +
         ImageSequenceFramePath(finalName, frameCount).filename().string() +
         ". They were not replaced and were not removed.";
}

}  // namespace

bool PublishImageSequence(const fs::path& outputPath, int64_t frameCount, const ImageSequenceRender& render,
                          std::string* error, const std::function<bool()>& cancel, std::string* notice) {
  if (notice) notice->clear();
  if (outputPath.empty() || frameCount <= 0 || !render) {
    Fail(error, "The image sequence output is invalid.");
    return false;
  }
  const ImageSequenceOutputName finalName = ResolveImageSequenceOutputName(outputPath);
  StagingFolder staging(finalName, frameCount);
  if (!staging.Create()) {
    Fail(error, "The image sequence staging folder is unavailable.");
    return false;
  }
  const auto canceled = [&] { return cancel && cancel(); };

  if (!render(staging.staged().pattern, staging.staged().startNumber)) {
    staging.CleanUp();
    return false;
  }
  if (canceled()) {
    Fail(error, "Export canceled.");
    staging.CleanUp();
    return false;
  }
  for (int64_t i = 0; i < frameCount; ++i) {
    const fs::path frame = staging.StagedFrame(i);
    std::error_code ec;
    if (!IsRegularFile(frame) || fs::file_size(frame, ec) == 0 || ec) {
      Fail(error, "The encoder did not produce every image sequence frame.");
      staging.CleanUp();
      return false;
    }
  }
  // The last point at which a cancel is honoured: past it the folder changes.
  if (canceled()) {
    Fail(error, "Export canceled.");
    staging.CleanUp();
    return false;
  }

  std::vector<int64_t> replaced;
  std::vector<int64_t> installed;
  for (int64_t i = 0; i < frameCount; ++i) {
    const fs::path destination = ImageSequenceFramePath(finalName, i);
    if (IsRegularFile(destination)) {
      std::error_code ec;
      fs::rename(destination, staging.BackupOf(destination), ec);
      if (ec) {
        Fail(error, "An image sequence frame at the destination could not be replaced.");
        RollBack(staging, finalName, installed, replaced);
        staging.CleanUp();
        return false;
      }
      replaced.push_back(i);
    }
    if (!zk::platform::ReplaceFileDurable(staging.StagedFrame(i), destination)) {
      Fail(error, "An image sequence frame could not be installed.");
      RollBack(staging, finalName, installed, replaced);
      staging.CleanUp();
      return false;
    }
    installed.push_back(i);
  }
  for (int64_t i : replaced) zk::platform::RemoveFile(staging.BackupOf(ImageSequenceFramePath(finalName, i)));
  if (notice) *notice = LeftoverNotice(finalName, frameCount);
  staging.CleanUp();
  return true;
}

}  // namespace mt::project
