#include "engine/frames/AnalysisPathStores.h"

#include <algorithm>
#include <cmath>

namespace mt::engine {

std::int64_t PathStoreKey(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;
  return static_cast<std::int64_t>(std::round(std::clamp(value, -kLimit, kLimit)));
}

FollowCameraStore& FollowCameraStore::Instance() {
  static FollowCameraStore store;
  return store;
}

std::shared_ptr<const std::vector<media::FollowAimSample>> FollowCameraStore::Resolve(
    std::uint64_t mediaId, const project::MediaTrackedTarget& target, double deadZone, double smoothness) {
  if (!target.samples || target.samples->empty()) return nullptr;
  const void* identity = target.samples.get();
  const std::int64_t deadZoneKey = PathStoreKey(deadZone * 1000.0);
  const std::int64_t smoothnessKey = PathStoreKey(smoothness * 100.0);
  const auto matches = [&](const Entry& e) {
    return e.mediaId == mediaId && e.targetId == target.id && e.samplesIdentity == identity &&
           e.deadZoneKey == deadZoneKey && e.smoothnessKey == smoothnessKey;
  };
  {
    std::lock_guard lock(mutex_);
    if (const Entry* hit = FindLocked(matches, true)) return hit->aimPath;
  }
  std::vector<media::FollowInputSample> inputs;
  inputs.reserve(target.samples->size());
  for (const project::TrackedTargetSample& s : *target.samples)
    inputs.push_back(media::FollowInputSample{s.x, s.y, s.found != 0 && s.flags == 0});
  auto aims = std::make_shared<std::vector<media::FollowAimSample>>();
  media::BuildFollowAim(inputs, deadZone, smoothness, aims.get());

  std::lock_guard lock(mutex_);
  if (const Entry* built = FindLocked(matches, false)) return built->aimPath;
  Entry entry;
  entry.mediaId = mediaId;
  entry.targetId = target.id;
  entry.samplesIdentity = identity;
  entry.deadZoneKey = deadZoneKey;
  entry.smoothnessKey = smoothnessKey;
  entry.samples = target.samples;
  entry.bytes =
      target.samples->size() * sizeof(project::TrackedTargetSample) + aims->size() * sizeof(media::FollowAimSample);
  entry.aimPath = aims;
  InsertLocked(std::move(entry));
  return aims;
}

StabilizationPathStore& StabilizationPathStore::Instance() {
  static StabilizationPathStore store;
  return store;
}

std::shared_ptr<const media::StabilizationCorrectionPath> StabilizationPathStore::Resolve(
    std::uint64_t mediaId, const project::MediaStabilization& stabilization, double smoothness) {
  const project::StabilizationSamples& samples = stabilization.samples;
  if (!samples || samples->empty()) return nullptr;
  const std::int64_t percent = smoothness < 0.0 ? 0 : PathStoreKey(std::clamp(smoothness, 0.0, 1.0) * 100.0);
  const auto matches = [&](const Entry& e) {
    return e.mediaId == mediaId && e.samples.get() == samples.get() && e.smoothnessKey == percent;
  };
  {
    std::lock_guard lock(mutex_);
    if (const Entry* hit = FindLocked(matches, true)) return hit->path;
  }
  const size_t n = samples->size();
  media::StabilizationAbsolutePath absolute;
  absolute.x.assign(n, 0.0f);
  absolute.y.assign(n, 0.0f);
  if (stabilization.analyzedWidth >= 1 && stabilization.analyzedHeight >= 1) {
    double x = 0.0;
    double y = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const project::StabilizationSample& s = (*samples)[i];
      if (s.flags != 0) {
        x += s.motionX / static_cast<double>(stabilization.analyzedWidth);
        y += s.motionY / static_cast<double>(stabilization.analyzedHeight);
      }
      absolute.x[i] = static_cast<float>(x);
      absolute.y[i] = static_cast<float>(y);
    }
  }
  auto path = std::make_shared<media::StabilizationCorrectionPath>();
  media::BuildStabilizationCorrectionPath(absolute, static_cast<double>(percent) / 100.0, *path);

  std::lock_guard lock(mutex_);
  if (const Entry* built = FindLocked(matches, false)) return built->path;
  Entry entry;
  entry.mediaId = mediaId;
  entry.samples = samples;
  entry.smoothnessKey = percent;
  entry.bytes = n * sizeof(project::StabilizationSample) + (path->x.size() + path->y.size()) * sizeof(float);
  entry.path = path;
  InsertLocked(std::move(entry));
  return path;
}

}  // namespace mt::engine
