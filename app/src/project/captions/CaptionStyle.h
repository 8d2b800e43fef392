#pragma once
// A caption style: how the captions of a sequence look. Styles stored in a project are
// found by id; built-in presets make new styles.

#include <cstdint>
#include <string>

namespace mt::project {

// The built-in caption style presets. Broadcast is also the default style of a sequence
// that names none.
enum class CaptionStylePreset : int32_t { Broadcast = 0, Newsroom = 1 };

struct CaptionStyle {
  uint64_t id = 0;  // from the project's id counter
  std::wstring name;
  // True on a style made from a built-in preset; a style stored in a project never is.
  bool isPreset = false;

  friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

// A new style made from the built-in preset, with the preset mark set and id 0.
CaptionStyle MakeCaptionStyle(CaptionStylePreset preset);

// The preset's display name; "Broadcast" for a value outside the presets.
std::wstring CaptionStylePresetName(CaptionStylePreset preset);

// The default style (the Broadcast preset), made once; any thread.
const CaptionStyle& BroadcastCaptionStyle();

}  // namespace mt::project
