#pragma once
// The grade sections of the look chain: white balance and exposure in linear
// light, the grade in ARRI LogC (tone, wheels, colour, saturation, film, black
// and white), then print response, gradient, creative treatments and vignette
// back in linear light. Grading in log is what makes a contrast pivot and the
// wheels behave as a colourist expects instead of crushing the ends.
//
// A LookGrade is made once per frame from a payload: it decides which sections
// are active and computes what depends only on the payload (hue colours,
// weights). Each section then changes a pixel only while active, so a payload
// at its defaults changes nothing. Immutable after construction; any number of
// threads may run sections of one LookGrade at once.
//
// uv is the pixel centre in normalised coordinates, ((j + 0.5) / W,
// (i + 0.5) / H), row 0 at the top; `untouched` is the pixel's input colour
// before the chain changed anything.

#include "framework/look/LookColor.h"
#include "framework/look/LookParams.h"

namespace zk::look {

// The percent reading of a slot: sat(value / 100).
inline float SlotPercent(const LookPayload& payload, int slot) {
  return Sat(payload[slot] / 100.0f);
}
// A section switch is on above 0.5.
inline bool SlotOn(const LookPayload& payload, int slot) {
  return payload[slot] > 0.5f;
}

struct LookUv {
  float u = 0.0f;
  float v = 0.0f;
};

class LookGrade {
 public:
  explicit LookGrade(const LookPayload& payload);

  // Section predicates.
  bool BasicLinearActive() const { return basicLinear_; }
  bool SaturationActive() const { return saturation_; }
  bool ToneActive() const { return tone_; }
  bool WheelsActive() const { return wheels_; }
  bool ColorActive() const { return color_; }
  bool FilmActive() const { return film_; }
  bool MonoActive() const { return mono_; }
  bool PrintActive() const { return print_; }
  bool GradientActive() const { return gradient_; }
  bool CreativeOn() const { return creative_; }
  bool VignetteActive() const { return vignette_; }
  // Any of tone, wheels, colour, saturation, film or mono: the LogC round trip
  // is skipped whole otherwise.
  bool NeedsLogSpace() const { return logSpace_; }

  LookRgb BasicLinear(LookRgb colour) const;
  // 1 leaves a pixel unprotected; lower where `untouched` reads as skin.
  float SkinGuard(LookRgb untouched) const;
  // The whole log grade: to LogC, the six log sections (with the clamp at 0
  // after the wheels), back to linear. Unchanged when NeedsLogSpace is false.
  LookRgb LogGrade(LookRgb colour, LookRgb untouched) const;
  LookRgb ToneLogC(LookRgb g) const;
  LookRgb WheelsLogC(LookRgb g, float skinGuard) const;
  LookRgb ColorLogC(LookRgb g, float skinGuard) const;
  LookRgb SaturationLogC(LookRgb g) const;
  LookRgb FilmLogC(LookRgb g) const;
  LookRgb MonoLogC(LookRgb g) const;
  LookRgb Print(LookRgb colour) const;
  LookRgb Gradient(LookRgb colour, LookUv uv) const;
  // `blur` is the average of the four direct neighbours (for Plastic and Ink).
  LookRgb Creative(LookRgb colour, LookRgb blur, LookUv uv, float width, float height) const;
  LookRgb Vignette(LookRgb colour, LookUv uv, float width, float height) const;

 private:
  float IsolateWeight(LookRgb g) const;

  LookPayload p_;
  bool basicLinear_ = false;
  bool saturation_ = false;
  bool tone_ = false;
  bool wheels_ = false;
  bool color_ = false;
  bool film_ = false;
  bool mono_ = false;
  bool print_ = false;
  bool gradient_ = false;
  bool creative_ = false;
  bool vignette_ = false;
  bool logSpace_ = false;
  bool skinProtect_ = false;
  bool isolate_ = false;
  LookRgb balanceGains_{1.0f, 1.0f, 1.0f};
  float exposureGain_ = 1.0f;
  LookRgb shadowHue_;  // (HueColor - 0.5) * 2 of each wheel
  LookRgb midtoneHue_;
  LookRgb highlightHue_;
  LookRgb splitShadow_;  // HueColor of the split-tone hues
  LookRgb splitHigh_;
  LookRgb gradientTop_;
  LookRgb gradientBottom_;
  LookRgb monoWeights_;
};

}  // namespace zk::look
