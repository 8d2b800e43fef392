#pragma once
// One imported file as the project knows it: where it is, what the last probe found in
// it, how the user wants it interpreted, whether it is available, and the results of
// background analyses. Clips refer to a media item by its id.
//
// Times are ticks (254016000000 per second). The project holds each item behind its own
// shared pointer so that changing one item copies only that item. Copying an item
// copies every field; the sample vectors of tracked targets and of the stabilization
// result are immutable and stay shared between copies.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "project/exporting/ColorInfo.h"

namespace mt::project {

// Probed or chosen field order (file tokens "source", "progressive", "upperFirst", "lowerFirst").
enum class MediaFieldOrder : uint8_t { Source = 0, Progressive = 1, UpperFirst = 2, LowerFirst = 3 };
// Alpha handling (file tokens "source", "straight", "premultiplied", "ignore").
enum class MediaAlphaMode : uint8_t { Source = 0, Straight = 1, Premultiplied = 2, Ignore = 3 };
// Rotation chosen in the interpretation (file tokens "source", "none", "clockwise90",
// "clockwise180", "clockwise270").
enum class MediaRotation : uint8_t { Source = 0, None = 1, Clockwise90 = 2, Clockwise180 = 3, Clockwise270 = 4 };
// Audio channels chosen in the interpretation (file tokens "source", "mono", "stereo", "left", "right").
enum class MediaAudioChannels : uint8_t { Source = 0, Mono = 1, Stereo = 2, Left = 3, Right = 4 };
// Why an item is offline; None while online.
enum class MediaOfflineReason : int32_t { None = 0, Missing = 1, Changed = 2, VolumeUnreachable = 3 };
// State of the optimized (proxy) copy (file tokens "notRequested", "queued", "ready", "failed").
enum class OptimizedMediaState : int32_t { NotRequested = 0, Queued = 1, Ready = 2, Failed = 3 };
// Stabilization analysis state (automation tokens "not_requested", "queued", "analyzing", "ready", "failed").
enum class StabilizationState : int32_t { NotRequested = 0, Queued = 1, Analyzing = 2, Ready = 3, Failed = 4 };
enum class StabilizationModel : int32_t { Translation = 0, Similarity = 1, Homography = 2 };

// The user's overrides of what the probe found. A rational with a zero term, the value 0
// of an enumeration and the stream index -1 all mean "use the source's value".
struct MediaInterpretation {
  zk::Rational frameRate{0, 1};
  zk::Rational pixelAspect{0, 1};
  MediaFieldOrder fieldOrder = MediaFieldOrder::Source;
  MediaAlphaMode alpha = MediaAlphaMode::Source;
  MediaRotation rotation = MediaRotation::Source;
  MediaAudioChannels audioChannels = MediaAudioChannels::Source;
  int32_t audioStreamIndex = -1;

  // Rationals are compared as ratios (a*d == b*c); every other field exactly.
  friend bool operator==(const MediaInterpretation& a, const MediaInterpretation& b) noexcept;
};

struct MediaMetadata {
  std::wstring title, creator, description, rights, date, keywords;
  friend bool operator==(const MediaMetadata&, const MediaMetadata&) = default;
};

// Beat analysis; absent unless `present`.
struct MediaBeats {
  std::vector<int64_t> ticks;  // source times of the beats
  double bpm = 0.0;
  double confidence = 0.0;
  int32_t streamIndex = 0;
  bool present = false;
  friend bool operator==(const MediaBeats&, const MediaBeats&) = default;
};

struct SceneColorRun {
  uint8_t red = 0, green = 0, blue = 0;
  int64_t duration = 0;  // ticks
  friend bool operator==(const SceneColorRun&, const SceneColorRun&) = default;
};

// Scene colour analysis; absent unless `present`.
struct MediaSceneColors {
  std::vector<SceneColorRun> runs;
  int64_t sampleInterval = 0;  // ticks
  int32_t streamIndex = 0;
  bool present = false;
  friend bool operator==(const MediaSceneColors&, const MediaSceneColors&) = default;
};

// One frame of a tracked target.
struct TrackedTargetSample {
  float x = 0.0f;     // position as a fraction of the frame width
  float y = 0.0f;     // position as a fraction of the frame height
  uint8_t found = 0;  // non-zero: the target was found in this frame
  uint8_t flags = 0;  // bit 0 set: do not count the sample as found
  friend bool operator==(const TrackedTargetSample&, const TrackedTargetSample&) = default;
};

// One frame of a stabilization result.
struct StabilizationSample {
  float motionX = 0.0f;  // motion in x, pixels of the analysed picture
  float motionY = 0.0f;  // motion in y
  float motionA = 0.0f;  // further motion components of the model
  float motionB = 0.0f;
  uint8_t flags = 0;  // non-zero: the camera path uses this sample's motion
  friend bool operator==(const StabilizationSample&, const StabilizationSample&) = default;
};

using TrackedTargetSamples = std::shared_ptr<const std::vector<TrackedTargetSample>>;
using StabilizationSamples = std::shared_ptr<const std::vector<StabilizationSample>>;

// One motion-tracked subject of the file.
struct MediaTrackedTarget {
  int32_t version = 1;
  uint64_t id = 0;
  std::wstring name;
  int32_t streamIndex = 0;
  zk::Rational frameRate{0, 1};
  int64_t rangeStart = 0;  // ticks
  int64_t frameCount = 0;
  int64_t seedTime = 0;                                                // ticks
  double seedX = 0.0, seedY = 0.0, seedWidth = 0.0, seedHeight = 0.0;  // box tracking started from
  int32_t analyzedWidth = 0, analyzedHeight = 0;
  TrackedTargetSamples samples;
  uint64_t identityHigh = 0, identityLow = 0;  // file identity the analysis was made on

  // Every field equal; the frame rate as a ratio and the samples by identity of their
  // shared storage (equal samples in different storage are not equal).
  friend bool operator==(const MediaTrackedTarget& a, const MediaTrackedTarget& b) noexcept;
};

// A stabilization analysis result.
struct MediaStabilization {
  int32_t version = 1;
  StabilizationModel model = StabilizationModel::Similarity;
  int32_t streamIndex = 0;
  zk::Rational frameRate{0, 1};
  int64_t frameCount = 0;
  int32_t analyzedWidth = 0, analyzedHeight = 0;
  StabilizationSamples samples;
  uint64_t identityHigh = 0, identityLow = 0;

  // Every field equal; the frame rate as a ratio and the samples by storage identity.
  friend bool operator==(const MediaStabilization& a, const MediaStabilization& b) noexcept;
};

// Stabilization data in the older form; only read from older files. Absent unless `present`.
struct MediaStabilize {
  std::vector<int64_t> ticks;
  std::vector<float> x, y;  // positions as fractions of the frame size
  int32_t streamIndex = 0;
  bool present = false;

  friend bool operator==(const MediaStabilize&, const MediaStabilize&) = default;
};

inline constexpr int64_t kMediaPosterFrameUnset = std::numeric_limits<int64_t>::min();

struct MediaItem {
  uint64_t id = 0;                             // 0 asks AddMedia to draw one
  std::string bundledSoundId;                  // sound shipped with a graphic template
  std::filesystem::path path;                  // absolute path of the file
  std::wstring name;                           // display name
  std::wstring fileName;                       // the file's name (filled from path when empty)
  std::filesystem::path relativePath;          // relative to the project file, as read
  uint64_t identityHigh = 0, identityLow = 0;  // file identity when last verified
  uint64_t fileSize = 0;                       // bytes, when verified
  int64_t sourceWriteStamp = 0, sourceChangeStamp = 0;
  int64_t duration = 0;           // ticks, whole file
  int64_t videoDuration = 0;      // ticks, video stream; 0 = none probed
  zk::Rational frameRate{0, 1};   // 0/1 = none probed
  int32_t width = 0, height = 0;  // pixels
  int32_t videoStreams = 0, audioStreams = 0;
  int32_t sampleRate = 0, channelCount = 0;
  std::wstring codec, pixelFormat;
  int32_t videoBitDepth = 0;
  int32_t codecProfile = -99, codecLevel = -99;  // -99 = none
  bool stillImage = false, animatedImage = false;
  int32_t animatedImageLoopCount = -1;     // -1 = none
  std::vector<std::wstring> fontFamilies;  // for a font file
  zk::Rational pixelAspect{1, 1};
  MediaFieldOrder fieldOrder = MediaFieldOrder::Progressive;
  MediaAlphaMode alphaMode = MediaAlphaMode::Straight;
  int32_t rotationDegrees = 0;
  MediaInterpretation interpretation;
  bool geometryKnown = false;  // SetMediaGeometry stored probed geometry
  ColorInfo color, colorOverride;
  MediaMetadata metadata;
  bool offline = false;
  MediaOfflineReason offlineReason = MediaOfflineReason::None;
  bool softwareDecodeOnly = false;
  int32_t labelColor = 0;                        // 0..9
  int64_t posterFrame = kMediaPosterFrameUnset;  // source ticks
  std::filesystem::path optimizedPath;
  OptimizedMediaState optimizedState = OptimizedMediaState::NotRequested;
  int32_t optimizedWidth = 0, optimizedHeight = 0;
  std::wstring optimizedCodec, optimizedError;
  MediaBeats beats;
  MediaStabilize stabilize;
  MediaSceneColors sceneColors;
  std::vector<MediaTrackedTarget> trackedTargets;
  StabilizationState stabilizationState = StabilizationState::NotRequested;
  std::optional<MediaStabilization> stabilization;
  std::wstring stabilizationMessage;
  // Audio edit made from another item's audio.
  bool extracted = false;
  uint64_t originMediaId = 0, originClipId = 0;
  int64_t originSourceIn = 0, originSourceOut = 0, extractStart = 0, handleTicks = 0;  // ticks
  int32_t originStreamIndex = 0;

  // Display rotation: the interpretation's choice when set, else the probed rotation
  // reduced into 0..359.
  int32_t EffectiveRotationDegrees() const noexcept;

  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

// Turns stabilization data of the older form into a result; absent when the data is
// absent, too short, inconsistent or gives no positive frame length.
std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item, const MediaStabilize& legacy);

// Whether the stored stabilization result was measured on another file than the one
// behind the item now: true only when a result is stored, its recorded file identity
// is set (not both words 0), the item's current identity is set, and they differ.
bool StabilizationIsStale(const MediaItem& item) noexcept;

// The size a picture is shown at, in pixels: the stored width stretched by the pixel
// aspect (the interpretation's when both its terms are set, else the probed one; the
// ratio clamped into 0.1 ... 10, 1 when a term is 0; rounded half away from zero, at least
// 1), then turned by the rotation (the interpretation's when set, else the probed one):
// 90 and 270 degrees swap width and height.
struct MediaPictureSize {
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const MediaPictureSize&, const MediaPictureSize&) = default;
};
MediaPictureSize MediaDisplaySize(const MediaItem& item);

}  // namespace mt::project
