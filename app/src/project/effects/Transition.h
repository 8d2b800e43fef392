#pragma once
// A transition blends the end of one clip into the start of the next clip on
// the same track, across the cut between them. Plain data and pure functions,
// except the catalog, which is built once.
//
// Times are timeline ticks. A transition covers [Start(), Start() + duration).
//
//   centered     |----cut----|      Start() = cutPoint - duration / 2 (toward zero)
//   startAtCut         cut-----|    Start() = cutPoint
//   endAtCut     |-----cut          Start() = cutPoint - duration

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// Stored in files by key (TransitionTypeKey). 55 and 56 are the audio
// crossfades; every other value, the smart transition 57 included, is video.
enum class TransitionType : std::uint32_t {
  crossDissolve = 0,
  dipToBlack = 1,
  dipToWhite = 2,
  filmDissolve = 3,
  wipeLeft = 4,
  wipeRight = 5,
  boxTurn = 6,
  sphereReveal = 7,
  cardFlip = 8,
  kineticZoomIn = 9,
  kineticZoomOut = 10,
  kineticPush = 11,
  kineticSlide = 12,
  kineticWhipPan = 13,
  kineticGlide = 14,
  cartoonPunch = 15,
  anvilDrop = 16,
  paintBucketSpill = 17,
  comicPanelFlip = 18,
  pageRipPortal = 19,
  slimeWipe = 20,
  fireballPass = 21,
  burningFilm = 22,
  emberDisassembly = 23,
  phoenixBurst = 24,
  pixelBossDefeat = 25,
  levelComplete = 26,
  warpPipeDrop = 27,
  inventorySwap = 28,
  respawnFlash = 29,
  loadingCorruption = 30,
  glitchGuillotine = 31,
  signalHijack = 32,
  compressionCollapse = 33,
  scanLineSwap = 34,
  demosceneTunnel = 35,
  plasmaDissolve = 36,
  checkerboardVortex = 37,
  fractalZoom = 38,
  metaballMerge = 39,
  kaleidoscopeSnap = 40,
  blackHoleCut = 41,
  gravityFlip = 42,
  glassMonster = 43,
  confettiCannon = 44,
  rubberSheetSlingshot = 45,
  tvChannelSlam = 46,
  stickerPeel = 47,
  cardboardStageChange = 48,
  portalTeeth = 49,
  eyeballIris = 50,
  discoBallWipe = 51,
  waveformWipeout = 52,
  beatSmashedCut = 53,
  wrongTransition = 54,
  constantPower = 55,
  constantGain = 56,
  smartTransition = 57,
};

inline constexpr std::uint32_t kTransitionTypeCount = 58;

// The names are also the project file's values ("centered", "startAtCut", "endAtCut").
enum class TransitionAlignment : std::int32_t { centered = 0, startAtCut = 1, endAtCut = 2 };

struct Transition {
  std::uint64_t id = 0;                                 // from the project's id counter
  TransitionType type = TransitionType::crossDissolve;  // 57: the look comes from `package`
  std::int64_t cutPoint = 0;                            // ticks: timeline time of the cut
  std::int64_t duration = 0;                            // ticks
  TransitionAlignment alignment = TransitionAlignment::centered;
  std::uint64_t outgoingClipId = 0;  // clip ending at the cut; 0 = none
  std::uint64_t incomingClipId = 0;  // clip starting at the cut; 0 = none
  std::vector<EffectParam> params;   // in the order of the type's default list
  std::string package;               // smart transition package id; empty otherwise
  std::uint32_t packageVersion = 0;  // package version when placed
  std::uint64_t packageSeed = 0;     // random seed fixed when placed
  std::string soundId;               // built-in sound played with it; empty = none
  std::uint64_t soundMediaId = 0;    // media item carrying that sound; 0 = none
  bool freeze = false;               // video only: hold at freezePhase throughout
  double freezePhase = 0.5;          // progress 0..1 held while frozen

  // First tick covered (see the picture above; unknown alignments count as centred).
  std::int64_t Start() const;
  // Linear progress in [0, 1]; 1 when duration < 1.
  double Progress(std::int64_t time) const;
  // The progress pictures use: freezePhase (clamped; 0.5 when not finite) while
  // a video transition is frozen, else Progress.
  double VisualProgress(std::int64_t time) const;

  // Exact name match (no canonical names), first wins.
  EffectParam* Find(std::wstring_view name);
  const EffectParam* Find(std::wstring_view name) const;
  // The parameter's value at `time`; when missing, the default of that name in
  // the type's (or package's) default list; else 0.
  double Evaluate(std::wstring_view name, std::int64_t time) const;

  // Copies params, package, version, seed, sound and freeze settings; leaves
  // id, type, timing, alignment and clip ids alone.
  void CopyAuthoredLookFrom(const Transition& other);

  friend bool operator==(const Transition&, const Transition&) = default;
};

// Brings `params` in line with the current default list, keeping stored values
// (and gradients) of same-named parameters of the same kind. True when params
// changed. Null, or a smart transition whose package is unknown: false, unchanged.
bool ConformTransitionParams(Transition* transition);

// A new transition of that type and id with the type's default parameters.
Transition MakeTransition(TransitionType type, std::uint64_t id);
// A placed smart transition from the catalog package `packageId`; an unknown
// package gives a plain crossDissolve with no parameters.
Transition MakeSmartTransition(std::string_view packageId, std::uint64_t id, std::int64_t cutPoint);

// The default parameter list of a type; empty for types without parameters,
// for 57 and for unknown values. The two-argument form gives a smart package's
// list for 57.
std::vector<EffectParam> TransitionParams(TransitionType type);
std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId);

// Static texts; an unknown value gives "Transition" and "Dissolve".
std::wstring_view TransitionName(TransitionType type);
std::wstring_view TransitionCategory(TransitionType type);
// The name shown for a placed transition: a smart transition's package name when
// the catalog has `packageId`, else the type's name.
std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId);
// A smart transition shows its package's name and category when the catalog has it.
std::wstring TransitionDisplayName(const Transition& transition);
std::wstring TransitionDisplayCategory(const Transition& transition);

// The stable key written to project files; "crossDissolve" for unknown values.
std::string_view TransitionTypeKey(TransitionType type);
// Exact, case-sensitive. False leaves `out` untouched.
bool TransitionTypeFromKey(std::string_view key, TransitionType& out);
// "centered", "startAtCut", "endAtCut"; unknown values read "centered".
std::string_view TransitionAlignmentKey(TransitionAlignment alignment);
bool TransitionAlignmentFromKey(std::string_view key, TransitionAlignment& out);

// True for the audio crossfades 55 and 56.
bool IsAudioTransition(TransitionType type);

// Types offered by the editor, in catalog order: 0..56 (smart transitions are
// offered from their own catalog). Built once; the same object on every call.
const std::vector<TransitionType>& TransitionCatalog();

bool IsCreativeTransition(TransitionType type);             // 15..54, the 40 creative transitions
std::int32_t CreativeTransitionIndex(TransitionType type);  // type - 15, or -1
bool IsKineticTransition(TransitionType type);              // 9..14
std::int32_t KineticTransitionIndex(TransitionType type);   // type - 9, or -1

}  // namespace mt::project
