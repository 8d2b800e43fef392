#include "project/effects/Transition.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/Easing.h"
#include "project/effects/SmartTransition.h"

namespace mt::project {
namespace {

constexpr std::array<std::string_view, kTransitionTypeCount> kTransitionKeys = {
    "crossDissolve",
    "dipToBlack",
    "dipToWhite",
    "filmDissolve",
    "wipeLeft",
    "wipeRight",
    "boxTurn",
    "sphereReveal",
    "cardFlip",
    "kineticZoomIn",
    "kineticZoomOut",
    "kineticPush",
    "kineticSlide",
    "kineticWhipPan",
    "kineticGlide",
    "cartoonPunch",
    "anvilDrop",
    "paintBucketSpill",
    "comicPanelFlip",
    "pageRipPortal",
    "slimeWipe",
    "fireballPass",
    "burningFilm",
    "emberDisassembly",
    "phoenixBurst",
    "pixelBossDefeat",
    "levelComplete",
    "warpPipeDrop",
    "inventorySwap",
    "respawnFlash",
    "loadingCorruption",
    "glitchGuillotine",
    "signalHijack",
    "compressionCollapse",
    "scanLineSwap",
    "demosceneTunnel",
    "plasmaDissolve",
    "checkerboardVortex",
    "fractalZoom",
    "metaballMerge",
    "kaleidoscopeSnap",
    "blackHoleCut",
    "gravityFlip",
    "glassMonster",
    "confettiCannon",
    "rubberSheetSlingshot",
    "tvChannelSlam",
    "stickerPeel",
    "cardboardStageChange",
    "portalTeeth",
    "eyeballIris",
    "discoBallWipe",
    "waveformWipeout",
    "beatSmashedCut",
    "wrongTransition",
    "constantPower",
    "constantGain",
    "smartTransition",
};

// Display names; the creative rows (15..54) are also kCreativeTransitionNames.
constexpr std::array<std::wstring_view, kTransitionTypeCount> kTransitionNames = {
    L"Dissolve",
    L"Fade to Black",
    L"Fade to White",
    L"Optical Dissolve",
    L"Wipe Left",
    L"Wipe Right",
    L"Box Turn",
    L"Sphere Reveal",
    L"Card Flip",
    L"Dolly In",
    L"Dolly Out",
    L"Push",
    L"Slide Over",
    L"Whip Pan",
    L"Glide",
    L"Cartoon Punch",
    L"Anvil Drop",
    L"Paint Bucket Spill",
    L"Comic Panel Flip",
    L"Page Rip Portal",
    L"Slime Wipe",
    L"Fireball Pass",
    L"Burning Film",
    L"Ember Disassembly",
    L"Phoenix Burst",
    L"Pixel Boss Defeat",
    L"Level Complete",
    L"Pipe Drop",
    L"Inventory Swap",
    L"Respawn Flash",
    L"Loading Corruption",
    L"Glitch Guillotine",
    L"Signal Hijack",
    L"Compression Collapse",
    L"Scan-Line Swap",
    L"Demoscene Tunnel",
    L"Plasma Dissolve",
    L"Checkerboard Vortex",
    L"Fractal Zoom",
    L"Metaball Merge",
    L"Kaleidoscope Snap",
    L"Black Hole Cut",
    L"Gravity Flip",
    L"Glass Monster",
    L"Confetti Cannon",
    L"Rubber Sheet Slingshot",
    L"TV Channel Slam",
    L"Sticker Peel",
    L"Cardboard Stage Change",
    L"Portal Teeth",
    L"Eyeball Iris",
    L"Disco Ball Wipe",
    L"Waveform Wipeout",
    L"Beat-Smashed Cut",
    L"Wrong Transition",
    L"Equal Power",
    L"Linear Fade",
    L"Smart Transition",
};

constexpr std::array<std::wstring_view, kTransitionTypeCount> kTransitionCategories = {
    L"Dissolve", L"Dissolve",  L"Dissolve",  L"Dissolve", L"Wipe",    L"Wipe",    L"3D",      L"3D",      L"3D",
    L"Kinetic",  L"Kinetic",   L"Kinetic",   L"Kinetic",  L"Kinetic", L"Kinetic", L"Stylize", L"Stylize", L"Stylize",
    L"Stylize",  L"Stylize",   L"Stylize",   L"Stylize",  L"Stylize", L"Stylize", L"Stylize", L"Stylize", L"Stylize",
    L"Stylize",  L"Stylize",   L"Stylize",   L"Stylize",  L"Stylize", L"Stylize", L"Stylize", L"Stylize", L"Stylize",
    L"Stylize",  L"Stylize",   L"Stylize",   L"Stylize",  L"Stylize", L"Stylize", L"Stylize", L"Stylize", L"Stylize",
    L"Stylize",  L"Stylize",   L"Stylize",   L"Stylize",  L"Stylize", L"Stylize", L"Stylize", L"Stylize", L"Stylize",
    L"Stylize",  L"Crossfade", L"Crossfade", L"Smart",
};

std::uint32_t Raw(TransitionType type) {
  return static_cast<std::uint32_t>(type);
}

bool IsSmart(const Transition& t) {
  return t.type == TransitionType::smartTransition;
}

std::vector<EffectParam> DefaultListOf(const Transition& t) {
  return IsSmart(t) ? SmartTransitionParams(t.package) : TransitionParams(t.type);
}

}  // namespace

std::int64_t Transition::Start() const {
  switch (alignment) {
    case TransitionAlignment::startAtCut:
      return cutPoint;
    case TransitionAlignment::endAtCut:
      return cutPoint - duration;
    default:
      return cutPoint - duration / 2;
  }
}

double Transition::Progress(std::int64_t time) const {
  if (duration < 1) return 1.0;
  const double p = static_cast<double>(time - Start()) / static_cast<double>(duration);
  return std::clamp(p, 0.0, 1.0);
}

double Transition::VisualProgress(std::int64_t time) const {
  if (freeze && !IsAudioTransition(type)) {
    if (!std::isfinite(freezePhase)) return 0.5;
    return std::clamp(freezePhase, 0.0, 1.0);
  }
  return Progress(time);
}

const EffectParam* Transition::Find(std::wstring_view name) const {
  for (const EffectParam& param : params) {
    if (param.Name() == name) return &param;
  }
  return nullptr;
}

EffectParam* Transition::Find(std::wstring_view name) {
  return const_cast<EffectParam*>(static_cast<const Transition&>(*this).Find(name));
}

double Transition::Evaluate(std::wstring_view name, std::int64_t time) const {
  if (const EffectParam* param = Find(name)) return param->value.Evaluate(time);
  for (const EffectParam& fallback : DefaultListOf(*this)) {
    if (fallback.Name() == name) return fallback.Descriptor().defaultValue;
  }
  return 0.0;
}

void Transition::CopyAuthoredLookFrom(const Transition& other) {
  if (&other == this) return;
  params = other.params;
  package = other.package;
  packageVersion = other.packageVersion;
  packageSeed = other.packageSeed;
  soundId = other.soundId;
  soundMediaId = other.soundMediaId;
  freeze = other.freeze;
  freezePhase = other.freezePhase;
}

bool ConformTransitionParams(Transition* transition) {
  if (transition == nullptr) return false;
  if (IsSmart(*transition) && FindSmartTransition(transition->package) == nullptr) return false;
  std::vector<EffectParam> fresh = DefaultListOf(*transition);
  bool changed = fresh.size() != transition->params.size();
  for (EffectParam& param : fresh) {
    const EffectParam* old = transition->Find(param.Name());
    if (old == nullptr || old->Kind() != param.Kind()) {
      changed = true;
      continue;
    }
    param.value = old->value;
    if (param.Kind() == EffectParamKind::Gradient) param.gradient = old->gradient;
    if (!changed && !(*old == param)) changed = true;
  }
  if (changed) transition->params = std::move(fresh);
  return changed;
}

Transition MakeTransition(TransitionType type, std::uint64_t id) {
  Transition t;
  t.id = id;
  t.type = type;
  t.params = TransitionParams(type);
  return t;
}

Transition MakeSmartTransition(std::string_view packageId, std::uint64_t id, std::int64_t cutPoint) {
  Transition t;
  t.id = id;
  const TransitionPackage* package = FindSmartTransition(packageId);
  if (package == nullptr) return t;  // a plain crossDissolve at 0 with no parameters
  t.type = TransitionType::smartTransition;
  t.cutPoint = cutPoint;
  t.package = package->id;
  t.packageVersion = package->version;
  t.packageSeed = MakeSmartTransitionSeed(package->id, id, cutPoint);
  t.params = package->params;
  t.duration = package->preferredDuration >= 1 ? package->preferredDuration : 0;
  return t;
}

std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId) {
  if (type == TransitionType::smartTransition) return SmartTransitionParams(packageId);
  return TransitionParams(type);
}

std::wstring_view TransitionName(TransitionType type) {
  return Raw(type) < kTransitionTypeCount ? kTransitionNames[Raw(type)] : L"Transition";
}

std::wstring_view TransitionCategory(TransitionType type) {
  return Raw(type) < kTransitionTypeCount ? kTransitionCategories[Raw(type)] : L"Dissolve";
}

std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId) {
  if (type == TransitionType::smartTransition && !packageId.empty()) {
    if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
  }
  return std::wstring(TransitionName(type));
}

std::wstring TransitionDisplayName(const Transition& transition) {
  return PlacedTransitionName(transition.type, transition.package);
}

std::wstring TransitionDisplayCategory(const Transition& transition) {
  if (IsSmart(transition)) {
    if (const TransitionPackage* package = FindSmartTransition(transition.package)) {
      return package->category;
    }
  }
  return std::wstring(TransitionCategory(transition.type));
}

std::string_view TransitionTypeKey(TransitionType type) {
  return Raw(type) < kTransitionTypeCount ? kTransitionKeys[Raw(type)] : kTransitionKeys[0];
}

bool TransitionTypeFromKey(std::string_view key, TransitionType& out) {
  for (std::size_t i = 0; i < kTransitionKeys.size(); ++i) {
    if (kTransitionKeys[i] == key) {
      out = static_cast<TransitionType>(i);
      return true;
    }
  }
  return false;
}

std::string_view TransitionAlignmentKey(TransitionAlignment alignment) {
  switch (alignment) {
    case TransitionAlignment::startAtCut:
      return "startAtCut";
    case TransitionAlignment::endAtCut:
      return "endAtCut";
    default:
      return "centered";
  }
}

bool TransitionAlignmentFromKey(std::string_view key, TransitionAlignment& out) {
  if (key == "centered")
    out = TransitionAlignment::centered;
  else if (key == "startAtCut")
    out = TransitionAlignment::startAtCut;
  else if (key == "endAtCut")
    out = TransitionAlignment::endAtCut;
  else
    return false;
  return true;
}

bool IsAudioTransition(TransitionType type) {
  return type == TransitionType::constantPower || type == TransitionType::constantGain;
}

const std::vector<TransitionType>& TransitionCatalog() {
  static const std::vector<TransitionType> kCatalog = [] {
    std::vector<TransitionType> list;
    for (std::uint32_t t = 0; t <= 56; ++t) list.push_back(static_cast<TransitionType>(t));
    return list;
  }();
  return kCatalog;
}

bool IsCreativeTransition(TransitionType type) {
  return Raw(type) >= 15 && Raw(type) <= 54;
}
std::int32_t CreativeTransitionIndex(TransitionType type) {
  return IsCreativeTransition(type) ? static_cast<std::int32_t>(Raw(type)) - 15 : -1;
}
bool IsKineticTransition(TransitionType type) {
  return Raw(type) >= 9 && Raw(type) <= 14;
}
std::int32_t KineticTransitionIndex(TransitionType type) {
  return IsKineticTransition(type) ? static_cast<std::int32_t>(Raw(type)) - 9 : -1;
}

}  // namespace mt::project
