#pragma once
// The vocabulary of a Look: its 121 named parameters, the 16 sections they are
// shown in, and the 128 float slots every renderer of a Look reads.
//
// The table is the one source of the parameter list: the Look effect's
// parameters, the inspector rows and preset matching all follow its row order.
// Every non-switch parameter defaults to its identity value, so a payload at
// the defaults leaves a picture unchanged. Constant data and pure functions;
// any thread may call.

#include <array>
#include <cstdint>
#include <string_view>

namespace zk::look {

inline constexpr int kLookSlotCount = 128;
inline constexpr int kLookParamCount = 121;
inline constexpr int kLookSectionCount = 16;

// One row of kLookParams.
struct LookParam {
  const wchar_t* name;   // display name and the key in documents, presets and effects; unique
  std::int32_t section;  // index into kLookSections
  std::int32_t slot;     // the payload slot it fills
  double defaultValue;   // identity value (1, "on", for the section switches)
  double minimum;        // inclusive range; resolution clamps into it
  double maximum;
  double step;   // adjustment step handed to the Look effect's parameter
  bool percent;  // unit "%"
  bool degrees;  // an angle, unit "deg"
  bool boolean;  // a section switch: on above 0.5
  bool hue;      // an absolute hue in degrees, outside the colour wheels
};

struct LookSection {
  const wchar_t* title;
  std::int32_t enableRow;  // the row of kLookParams that switches it, or -1
};

extern const std::array<LookParam, kLookParamCount> kLookParams;
extern const std::array<LookSection, kLookSectionCount> kLookSections;

// Slots by name. Rows 0..87 fill slots 0..87, rows 88..115 slots 96..123, row
// 116 slot 91, rows 117..120 slots 124..127; slots 92 and 93 are free and 94
// and 95 belong to whoever hands the payload to a renderer.
inline constexpr int LK_BASIC = 0;
inline constexpr int LK_EXPOSURE = 1;
inline constexpr int LK_TEMPERATURE = 2;
inline constexpr int LK_TINT = 3;
inline constexpr int LK_SATURATION = 4;
inline constexpr int LK_VIBRANCE = 5;
inline constexpr int LK_TONE = 6;
inline constexpr int LK_CONTRAST = 7;
inline constexpr int LK_PIVOT = 8;
inline constexpr int LK_FADE = 9;
inline constexpr int LK_SHADOWS = 10;
inline constexpr int LK_HIGHLIGHTS = 11;
inline constexpr int LK_SHOULDER_START = 12;
inline constexpr int LK_SHOULDER = 13;
inline constexpr int LK_WHEELS = 14;
inline constexpr int LK_SHADOW_HUE = 15;
inline constexpr int LK_SHADOW_STRENGTH = 16;
inline constexpr int LK_SHADOW_LUMA = 17;
inline constexpr int LK_MIDTONE_HUE = 18;
inline constexpr int LK_MIDTONE_STRENGTH = 19;
inline constexpr int LK_MIDTONE_LUMA = 20;
inline constexpr int LK_HIGHLIGHT_HUE = 21;
inline constexpr int LK_HIGHLIGHT_STRENGTH = 22;
inline constexpr int LK_HIGHLIGHT_LUMA = 23;
inline constexpr int LK_COLOR = 24;
inline constexpr int LK_HUE_SHIFT = 25;
inline constexpr int LK_SKIN_PROTECT = 26;
inline constexpr int LK_SPLIT_SHADOW_HUE = 27;
inline constexpr int LK_SPLIT_SHADOW = 28;
inline constexpr int LK_SPLIT_HIGH_HUE = 29;
inline constexpr int LK_SPLIT_HIGH = 30;
inline constexpr int LK_SPLIT_BALANCE = 31;
inline constexpr int LK_GRADIENT = 32;
inline constexpr int LK_GRADIENT_TOP_HUE = 33;
inline constexpr int LK_GRADIENT_TOP = 34;
inline constexpr int LK_GRADIENT_BOT_HUE = 35;
inline constexpr int LK_GRADIENT_BOT = 36;
inline constexpr int LK_GRADIENT_CENTER = 37;
inline constexpr int LK_GRADIENT_SOFTNESS = 38;
inline constexpr int LK_MONO = 39;
inline constexpr int LK_MONOCHROME = 40;
inline constexpr int LK_RED_WEIGHT = 41;
inline constexpr int LK_GREEN_WEIGHT = 42;
inline constexpr int LK_BLUE_WEIGHT = 43;
inline constexpr int LK_FILM = 44;
inline constexpr int LK_FILM_CURVE = 45;
inline constexpr int LK_CROSS_PROCESS = 46;
inline constexpr int LK_BLEACH_BYPASS = 47;
inline constexpr int LK_LENS = 48;
inline constexpr int LK_ABERRATION_RED = 49;
inline constexpr int LK_ABERRATION_BLUE = 50;
inline constexpr int LK_DIFFUSION = 51;
inline constexpr int LK_DIFFUSION_SIZE = 52;
inline constexpr int LK_DIFFUSION_THRESH = 53;
inline constexpr int LK_CLARITY = 54;
inline constexpr int LK_HALATION = 55;
inline constexpr int LK_HALATION_AMOUNT = 56;
inline constexpr int LK_HALATION_SIZE = 57;
inline constexpr int LK_HALATION_THRESH = 58;
inline constexpr int LK_VIGNETTE = 59;
inline constexpr int LK_VIGNETTE_AMOUNT = 60;
inline constexpr int LK_VIGNETTE_SIZE = 61;
inline constexpr int LK_VIGNETTE_SOFTNESS = 62;
inline constexpr int LK_VIGNETTE_ROUND = 63;
inline constexpr int LK_VIGNETTE_HIGHLIGHT = 64;
inline constexpr int LK_GRAIN = 65;
inline constexpr int LK_GRAIN_AMOUNT = 66;
inline constexpr int LK_GRAIN_SIZE = 67;
inline constexpr int LK_GRAIN_SHADOWS = 68;
inline constexpr int LK_GRAIN_MIDTONES = 69;
inline constexpr int LK_GRAIN_HIGHLIGHTS = 70;
inline constexpr int LK_GRAIN_CHROMA = 71;
inline constexpr int LK_AGE = 72;
inline constexpr int LK_FLICKER = 73;
inline constexpr int LK_GATE_WEAVE = 74;
inline constexpr int LK_INTENSITY = 75;
inline constexpr int LK_CREATIVE = 76;
inline constexpr int LK_PIXEL_SIZE = 77;
inline constexpr int LK_POSTERIZE = 78;
inline constexpr int LK_DITHER = 79;
inline constexpr int LK_HALFTONE = 80;
inline constexpr int LK_INK = 81;
inline constexpr int LK_SCAN_LINES = 82;
inline constexpr int LK_SOLARIZE = 83;
inline constexpr int LK_THERMAL = 84;
inline constexpr int LK_PALETTE_HUE = 85;
inline constexpr int LK_PALETTE_SPREAD = 86;
inline constexpr int LK_PLASTIC = 87;
inline constexpr int LK_SEED = 88;     // grain seed in [0, 1), written by whoever hands the payload over
inline constexpr int LK_PHASE = 89;    // frame time in whole milliseconds modulo 4096, written likewise
inline constexpr int LK_PYRAMID = 90;  // 1 when the blur pyramid was built for this pass
inline constexpr int LK_PRINT_GRAIN = 91;
inline constexpr int LK_SOFTEN = 96;
inline constexpr int LK_SOFTEN_RADIUS = 97;
inline constexpr int LK_SOFTEN_DETAIL = 98;
inline constexpr int LK_SOFTEN_SKIN = 99;
inline constexpr int LK_SQUEEZE = 100;
inline constexpr int LK_DISTORTION = 101;
inline constexpr int LK_DUST = 102;
inline constexpr int LK_SCRATCHES = 103;
inline constexpr int LK_AGE_SEED = 104;
inline constexpr int LK_BLOOM = 105;
inline constexpr int LK_BLOOM_SIZE = 106;
inline constexpr int LK_BLOOM_THRESHOLD = 107;
inline constexpr int LK_BLOOM_TINT = 108;
inline constexpr int LK_BLOOM_COLOR = 109;
inline constexpr int LK_STREAKS = 110;
inline constexpr int LK_STREAK_AMOUNT = 111;
inline constexpr int LK_STREAK_LENGTH = 112;
inline constexpr int LK_STREAK_ANGLE = 113;
inline constexpr int LK_STREAK_THRESHOLD = 114;
inline constexpr int LK_STREAK_TINT = 115;
inline constexpr int LK_STREAK_ARMS = 116;
inline constexpr int LK_FOCUS = 117;
inline constexpr int LK_FOCUS_AMOUNT = 118;
inline constexpr int LK_FOCUS_POSITION = 119;
inline constexpr int LK_FOCUS_WIDTH = 120;
inline constexpr int LK_FOCUS_ANGLE = 121;
inline constexpr int LK_ISOLATE_HUE = 122;
inline constexpr int LK_ISOLATE_RANGE = 123;
inline constexpr int LK_PRINT_CONTRAST = 124;
inline constexpr int LK_COLOR_DENSITY = 125;
inline constexpr int LK_PRINT_TONE = 126;
inline constexpr int LK_SOFTEN_FALLOFF = 127;

// The 128 floats a renderer reads; the graphics card reads them as 32
// four-float vectors, slot s being component s % 4 of vector s / 4.
struct LookPayload {
  std::array<float, kLookSlotCount> slots{};

  // Every row's default in its slot; the slots of no row stay 0.
  static LookPayload Defaults();
  float operator[](int slot) const { return slots[static_cast<std::size_t>(slot)]; }
  friend bool operator==(const LookPayload&, const LookPayload&) = default;
};

// The row named exactly `name` (same length and code units, no trimming, no
// aliases); null for no row and for the empty name.
const LookParam* FindLookParam(std::wstring_view name);

// `value` clamped into the row's range. A value that is not finite resolves to
// the row's default, so a damaged document never hands a renderer a NaN.
double ClampLookValue(const LookParam& row, double value);

}  // namespace zk::look
