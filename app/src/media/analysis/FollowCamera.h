#pragma once
// The follow camera: a tracked subject kept in a zoomed crop of the picture.
// A tracked target gives, per analysed frame, where the subject is and
// whether it was found; BuildFollowAim turns that into one steady aim point
// per frame (gaps filled, small movements ignored inside a dead zone, then a
// Gaussian smoothing per axis) and FinishFollowCamera turns one aim point
// into the centre of the zoomed crop, shifted by a framing offset and kept
// inside the picture.
//
// Positions are fractions of the picture: x 0 (left) .. 1 (right), y 0 (top)
// .. 1 (bottom). Pure functions on doubles; any thread; never fail.

#include <vector>

#include "project/Clip.h"

namespace mt::media {

struct FollowInputSample {
  double x = 0.5;  // the subject's position
  double y = 0.5;
  bool found = false;  // the subject was found in this frame
};

struct FollowAimSample {
  double x = 0.5;  // where the camera aims
  double y = 0.5;
  friend bool operator==(const FollowAimSample&, const FollowAimSample&) = default;
};

struct FollowCameraSample {
  double x = 0.5;  // the centre of the crop
  double y = 0.5;
  friend bool operator==(const FollowCameraSample&, const FollowCameraSample&) = default;
};

struct FollowCameraSettings {
  double zoom = 1.0;       // 1 or more; below 1 counts as 1
  double smoothing = 0.0;  // 0..1
  double deadZone = 0.0;   // 0..0.5, a fraction of the crop's half size
  double offsetX = 0.0;    // -0.5..0.5: where the subject sits in the crop, a fraction of the crop size
  double offsetY = 0.0;
};

// One aim per input (`aims` is emptied first). `deadZone` is the half width of
// the window, in picture fractions, inside which the subject may move without
// moving the aim; `smoothing` 0..1 widens the Gaussian up to 45 frames each
// side. With no found sample every aim is the picture centre.
void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>* aims);

// The crop centre for an aim at a zoom (crop size 1 / zoom) with the subject
// offset inside the crop; the crop stays inside the picture.
FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double offsetX, double offsetY);

// Both stages over a whole track (`cameras` is emptied first); the dead zone
// of the settings is scaled by the crop's half size.
void BuildFollowCamera(const std::vector<FollowInputSample>& inputs, const FollowCameraSettings& settings,
                       std::vector<FollowCameraSample>* cameras);

// The clip's first enabled Cutout effect, or null.
const project::Effect* FindEnabledCutout(const project::Clip& clip);

}  // namespace mt::media
