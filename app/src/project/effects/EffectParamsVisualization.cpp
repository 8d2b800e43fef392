// Default list of the Music Visualization effect. "Style" is the controlling
// choice: each other row's mask names the styles it applies to. Styles 0..58
// have their own bit; the twelve styles 59..70 share bit 63 (bits 59..62 are
// never set), which is how the visualization rule reads the masks.
#include <cstdint>
#include <string>

#include "project/effects/Gradient.h"
#include "project/effects/ParamRows.h"
#include "project/effects/VisualizationStyle.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

// Bits first..last (inclusive) set.
constexpr std::uint64_t Bits(int first, int last) {
  std::uint64_t mask = 0;
  for (int bit = first; bit <= last; ++bit) mask |= std::uint64_t{1} << bit;
  return mask;
}

// The bit all styles 59..70 share.
constexpr std::uint64_t kLateStyles = std::uint64_t{1} << 63;
// The styles 0..32: the first eight, the 24 backdrop styles and Edge.
constexpr std::uint64_t kFirstStylesToEdge = Bits(0, 32);
// The styles that draw a spectrum of frequency bands.
constexpr std::uint64_t kSpectrumStyles =
    Bits(0, 1) | Bits(3, 3) | Bits(5, 7) | Bits(32, 32) | Bits(41, 41) | Bits(43, 58) | kLateStyles;
constexpr int kEdge = 32;

}  // namespace

ParamList MusicVisualization() {
  std::vector<std::wstring> styles;
  for (std::int32_t style = 0; style <= kLastVisualizationStyle; ++style) {
    styles.emplace_back(VisualizationStyleName(static_cast<VisualizationStyle>(style)));
  }
  ParamList out;
  out.reserve(47);
  out.push_back(Choice(L"Style", 0, styles).ControlsChoiceMask());
  // Response to the music, for every style.
  out.push_back(Number(L"Intensity", 100, 0, 200, 0.5).Percent());
  out.push_back(Number(L"Amplitude", 100, 0, 200, 0.5).Percent());
  out.push_back(Number(L"Speed", 100, 0, 300, 0.5).Percent());
  out.push_back(Number(L"Reaction", 100, 0, 200, 0.5).Percent());
  out.push_back(Number(L"Beat Falloff", 1000.0 / 7.0, 20, 2000, 1).Unit(L"ms"));
  out.push_back(Number(L"Beat Cooldown", 0, 0, 2000, 1).Unit(L"ms"));
  out.push_back(Number(L"Frequency Blend", 0, 0, 100, 0.5).Percent());
  out.push_back(Number(L"Onset Amount", 0, 0, 100, 0.5).Percent());
  out.push_back(Number(L"Sensitivity", 100, 0, 400, 0.5).Percent());
  out.push_back(Number(L"Attack", 20, 0, 500, 0.5).Unit(L"ms"));
  out.push_back(Number(L"Release", 250, 0, 2000, 1).Unit(L"ms"));
  out.push_back(Number(L"Time Smoothing", 0, 0, 1000, 1).Unit(L"ms").ShownFor({kEdge}));
  // The spectrum.
  out.push_back(Number(L"Smoothing", 25, 0, 100, 0.4).Percent().Mask(kSpectrumStyles));
  out.push_back(Number(L"Bands", 48, 4, 128, 0.3).Mask(kSpectrumStyles));
  out.push_back(Number(L"Low Frequency", 40, 20, 2000, 0.5).Unit(L"Hz").Logarithmic().Mask(kSpectrumStyles));
  out.push_back(Number(L"High Frequency", 16000, 200, 20000, 4).Unit(L"Hz").Logarithmic().Mask(kSpectrumStyles));
  // The first eight styles.
  out.push_back(Choice(L"Mirror", 0, {L"None", L"Horizontal", L"Vertical", L"Both"}).ShownFor({0, 1}));
  out.push_back(Choice(L"Channels", 0, {L"Mono", L"Left and Right"}).ShownFor({0, 1, 3, kEdge}));
  out.push_back(Number(L"Fill", 70, 10, 100, 0.4).Percent().ShownFor({0, 3, 6, kEdge}));
  out.push_back(Number(L"Round Caps", 1, 0, 1, 0.01).Boolean().ShownFor({0}));
  out.push_back(Number(L"Peak Hold", 0, 0, 1, 0.01).Boolean().ShownFor({0, 3}));
  out.push_back(Number(L"Peak Fall", 800, 100, 3000, 2).Unit(L"ms").ShownFor({0, 3}));
  out.push_back(Number(L"Inner Radius", 35, 0, 90, 0.4).Percent().ShownFor({3}));
  out.push_back(Number(L"Window", 4, 0.5, 30, 0.02).Unit(L"s").ShownFor({2}));
  out.push_back(Number(L"Playhead", 50, 0, 100, 0.4).Percent().ShownFor({2}));
  out.push_back(Number(L"Depth", 32, 4, 128, 0.3).ShownFor({5, 6}));
  out.push_back(Number(L"Perspective", 60, 0, 100, 0.4).Percent().ShownFor({5}));
  out.push_back(Number(L"Size", 40, 10, 100, 0.4).Percent().ShownFor({4, 7}));
  out.push_back(Number(L"Rings", 1, 0, 1, 0.01).Boolean().ShownFor({4}));
  // Edge alone.
  out.push_back(Choice(L"Shape", 0, {L"Wave", L"Bars"}).ShownFor({kEdge}));
  out.push_back(Choice(L"Edge", 0, {L"Bottom", L"Top", L"Left", L"Right"}).ShownFor({kEdge}));
  out.push_back(Choice(L"Align", 0, {L"Start", L"Center", L"End"}).ShownFor({kEdge}));
  out.push_back(Number(L"Length", 55, 10, 100, 0.4).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Fade", 40, 0, 100, 0.4).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Height", 10, 2, 60, 0.3).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Blur", 60, 0, 100, 0.4).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Baseline", 8, 0, 50, 0.3).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Ambient", 25, 0, 100, 0.4).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Sway", 15, 0, 100, 0.4).Percent().ShownFor({kEdge}));
  out.push_back(Number(L"Symmetric", 0, 0, 1, 0.01).Boolean().ShownFor({kEdge}));
  // Colour and beat.
  out.push_back(GradientParam(L"Color", DefaultVisualizationGradient()));
  out.push_back(Choice(L"Color Along", 0, {L"Height", L"Frequency", L"Time"}).Mask(kFirstStylesToEdge));
  out.push_back(Number(L"Glow", 30, 0, 100, 0.4).Percent().Mask(kFirstStylesToEdge));
  out.push_back(Choice(L"Beat Response", 1, {L"None", L"Pulse", L"Flash", L"Punch"}));
  out.push_back(Number(L"Beat Amount", 40, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Offset", 0, -2000, 2000, 1).Unit(L"ms"));
  return out;
}

}  // namespace mt::project::effect_params
