// The transition type table, one row per type in type order. Names, order and
// defaults of the parameter lists are part of the document format: stored
// transitions are conformed to them. Every transition of a type shares the
// row's descriptors.
#include "project/effects/TransitionTypeTable.h"

#include "framework/core/Easing.h"
#include "project/effects/ParamRows.h"

namespace mt::project {
namespace {

using namespace param_rows;
using T = TransitionType;
using F = TransitionFamily;

ParamList WipeParams(double angle) {
  return {
      Number(L"Angle", angle, 0, 360, 0.5).Angle(),
      Number(L"Softness", 2, 0, 100, 0.4).Percent(),
      Number(L"Border", 0, 0, 100, 0.4).Percent(),
      Choice(L"Border Color", 0, {L"White", L"Black"}),
  };
}

ParamRow EasingParam(zk::KineticEase ease) {
  std::vector<std::wstring> labels;
  for (std::int32_t e = 0; e <= 5; ++e) labels.emplace_back(zk::KineticEaseName(static_cast<zk::KineticEase>(e)));
  return Choice(L"Easing", static_cast<int>(ease), labels);
}

// The four parameters every kinetic type shares; the cells that differ per type
// are the arguments.
ParamList MakeKineticParams(double amount, double amountMax, double direction, zk::KineticEase ease,
                            double motionBlur) {
  return {
      Number(L"Amount", amount, 0, amountMax, 0.4).Percent(),
      Number(L"Direction", direction, 0, 360, 0.5).Angle(),
      EasingParam(ease),
      Number(L"Motion Blur", motionBlur, 0, 100, 0.4).Percent(),
  };
}

TransitionTypeDescriptor Row(T type, std::string_view key, std::wstring_view name, std::wstring_view category, F family,
                             ParamList params = {}) {
  TransitionTypeDescriptor row;
  row.type = type;
  row.key = key;
  row.name = name;
  row.category = category;
  row.family = family;
  row.audio = family == F::Crossfade;
  row.inCatalog = family != F::Smart;  // smart transitions are offered from their own catalog
  row.params = std::move(params);
  return row;
}

TransitionTypeDescriptor Creative(T type, std::string_view key, std::wstring_view name) {
  return Row(type, key, name, L"Stylize", F::Creative);
}

std::vector<TransitionTypeDescriptor> BuildTable() {
  using E = zk::KineticEase;
  std::vector<TransitionTypeDescriptor> rows = {
      Row(T::crossDissolve, "crossDissolve", L"Dissolve", L"Dissolve", F::Dissolve),
      Row(T::dipToBlack, "dipToBlack", L"Fade to Black", L"Dissolve", F::Dissolve),
      Row(T::dipToWhite, "dipToWhite", L"Fade to White", L"Dissolve", F::Dissolve),
      Row(T::filmDissolve, "filmDissolve", L"Optical Dissolve", L"Dissolve", F::Dissolve),
      Row(T::wipeLeft, "wipeLeft", L"Wipe Left", L"Wipe", F::Wipe, WipeParams(180)),
      Row(T::wipeRight, "wipeRight", L"Wipe Right", L"Wipe", F::Wipe, WipeParams(0)),
      Row(T::boxTurn, "boxTurn", L"Box Turn", L"3D", F::ThreeD,
          {Number(L"Perspective", 100, 0, 200, 0.4).Percent(), Number(L"Shading", 100, 0, 200, 0.4).Percent()}),
      Row(T::sphereReveal, "sphereReveal", L"Sphere Reveal", L"3D", F::ThreeD,
          {Number(L"Refraction", 100, 0, 200, 0.4).Percent(), Number(L"Edge Softness", 100, 0, 200, 0.4).Percent(),
           Number(L"Center X", 50, 0, 100, 0.4).Percent(), Number(L"Center Y", 50, 0, 100, 0.4).Percent()}),
      Row(T::cardFlip, "cardFlip", L"Card Flip", L"3D", F::ThreeD,
          {Number(L"Travel", 100, 0, 200, 0.4).Percent(), Number(L"Perspective", 100, 0, 150, 0.4).Percent(),
           Number(L"Shading", 100, 0, 200, 0.4).Percent()}),
      Row(T::kineticZoomIn, "kineticZoomIn", L"Dolly In", L"Kinetic", F::Kinetic,
          MakeKineticParams(40, 300, 0, E::EaseOut, 25)),
      Row(T::kineticZoomOut, "kineticZoomOut", L"Dolly Out", L"Kinetic", F::Kinetic,
          MakeKineticParams(40, 300, 0, E::EaseOut, 25)),
      Row(T::kineticPush, "kineticPush", L"Push", L"Kinetic", F::Kinetic,
          MakeKineticParams(100, 200, 180, E::Smooth, 20)),
      Row(T::kineticSlide, "kineticSlide", L"Slide Over", L"Kinetic", F::Kinetic,
          MakeKineticParams(100, 200, 180, E::Overshoot, 15)),
      Row(T::kineticWhipPan, "kineticWhipPan", L"Whip Pan", L"Kinetic", F::Kinetic,
          MakeKineticParams(100, 300, 180, E::Smooth, 85)),
      Row(T::kineticGlide, "kineticGlide", L"Glide", L"Kinetic", F::Kinetic,
          MakeKineticParams(8, 100, 90, E::Smooth, 0)),
      Creative(T::cartoonPunch, "cartoonPunch", L"Cartoon Punch"),
      Creative(T::anvilDrop, "anvilDrop", L"Anvil Drop"),
      Creative(T::paintBucketSpill, "paintBucketSpill", L"Paint Bucket Spill"),
      Creative(T::comicPanelFlip, "comicPanelFlip", L"Comic Panel Flip"),
      Creative(T::pageRipPortal, "pageRipPortal", L"Page Rip Portal"),
      Creative(T::slimeWipe, "slimeWipe", L"Slime Wipe"),
      Creative(T::fireballPass, "fireballPass", L"Fireball Pass"),
      Creative(T::burningFilm, "burningFilm", L"Burning Film"),
      Creative(T::emberDisassembly, "emberDisassembly", L"Ember Disassembly"),
      Creative(T::phoenixBurst, "phoenixBurst", L"Phoenix Burst"),
      Creative(T::pixelBossDefeat, "pixelBossDefeat", L"Pixel Boss Defeat"),
      Creative(T::levelComplete, "levelComplete", L"Level Complete"),
      Creative(T::warpPipeDrop, "warpPipeDrop", L"Pipe Drop"),
      Creative(T::inventorySwap, "inventorySwap", L"Inventory Swap"),
      Creative(T::respawnFlash, "respawnFlash", L"Respawn Flash"),
      Creative(T::loadingCorruption, "loadingCorruption", L"Loading Corruption"),
      Creative(T::glitchGuillotine, "glitchGuillotine", L"Glitch Guillotine"),
      Creative(T::signalHijack, "signalHijack", L"Signal Hijack"),
      Creative(T::compressionCollapse, "compressionCollapse", L"Compression Collapse"),
      Creative(T::scanLineSwap, "scanLineSwap", L"Scan-Line Swap"),
      Creative(T::demosceneTunnel, "demosceneTunnel", L"Demoscene Tunnel"),
      Creative(T::plasmaDissolve, "plasmaDissolve", L"Plasma Dissolve"),
      Creative(T::checkerboardVortex, "checkerboardVortex", L"Checkerboard Vortex"),
      Creative(T::fractalZoom, "fractalZoom", L"Fractal Zoom"),
      Creative(T::metaballMerge, "metaballMerge", L"Metaball Merge"),
      Creative(T::kaleidoscopeSnap, "kaleidoscopeSnap", L"Kaleidoscope Snap"),
      Creative(T::blackHoleCut, "blackHoleCut", L"Black Hole Cut"),
      Creative(T::gravityFlip, "gravityFlip", L"Gravity Flip"),
      Creative(T::glassMonster, "glassMonster", L"Glass Monster"),
      Creative(T::confettiCannon, "confettiCannon", L"Confetti Cannon"),
      Creative(T::rubberSheetSlingshot, "rubberSheetSlingshot", L"Rubber Sheet Slingshot"),
      Creative(T::tvChannelSlam, "tvChannelSlam", L"TV Channel Slam"),
      Creative(T::stickerPeel, "stickerPeel", L"Sticker Peel"),
      Creative(T::cardboardStageChange, "cardboardStageChange", L"Cardboard Stage Change"),
      Creative(T::portalTeeth, "portalTeeth", L"Portal Teeth"),
      Creative(T::eyeballIris, "eyeballIris", L"Eyeball Iris"),
      Creative(T::discoBallWipe, "discoBallWipe", L"Disco Ball Wipe"),
      Creative(T::waveformWipeout, "waveformWipeout", L"Waveform Wipeout"),
      Creative(T::beatSmashedCut, "beatSmashedCut", L"Beat-Smashed Cut"),
      Creative(T::wrongTransition, "wrongTransition", L"Wrong Transition"),
      Row(T::constantPower, "constantPower", L"Equal Power", L"Crossfade", F::Crossfade),
      Row(T::constantGain, "constantGain", L"Linear Fade", L"Crossfade", F::Crossfade),
      Row(T::smartTransition, "smartTransition", L"Smart Transition", L"Smart", F::Smart),
  };
  std::int32_t ranks[7] = {};
  for (TransitionTypeDescriptor& row : rows) row.familyIndex = ranks[static_cast<std::int32_t>(row.family)]++;
  return rows;
}

}  // namespace

const std::vector<TransitionTypeDescriptor>& TransitionTypeTable() {
  static const std::vector<TransitionTypeDescriptor> kTable = BuildTable();
  return kTable;
}

const TransitionTypeDescriptor* FindTransitionType(TransitionType type) {
  const auto t = static_cast<std::uint32_t>(type);
  const std::vector<TransitionTypeDescriptor>& table = TransitionTypeTable();
  return t < table.size() ? &table[t] : nullptr;
}

std::vector<EffectParam> TransitionParams(TransitionType type) {
  std::vector<EffectParam> params;
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  if (row == nullptr) return params;
  params.reserve(row->params.size());
  for (const EffectParamDescriptor& descriptor : row->params) params.emplace_back(PermanentDescriptor(descriptor));
  return params;
}

}  // namespace mt::project
