#pragma once
// Smart transitions: transitions described by data (a package) and drawn by a
// render program chosen by the package's id. The catalog is built once on
// first use, never changes afterwards, and may be read from any thread;
// package pointers handed out stay valid for the life of the process.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"
#include "project/effects/Transition.h"

namespace mt::project {

// What a package's renderer declares it may ask for.
enum TransitionPackageFlags : std::uint32_t {
  kTransitionPackageDepth = 1u,
  kTransitionPackageLightRig = 2u,
  kTransitionPackageShadow = 4u,  // meaningful only with Depth
  kTransitionPackageGeometry = 8u,
  kTransitionPackageGeneratorMask = 112u,  // three bits treated alike
  kTransitionPackageExtraInputTimes = 128u,
};

enum class TransitionPackageClass : std::uint32_t { Light = 0, Medium = 1, Heavy = 2 };

struct TransitionPackage {
  std::string id;             // camelCase identity, compared byte for byte
  std::uint32_t version = 1;  // at least 1; a placed transition records it
  std::wstring name;          // display name
  std::wstring category;      // display category
  std::wstring description;   // one sentence for catalogs
  std::uint32_t flags = 0;    // TransitionPackageFlags
  TransitionPackageClass packageClass = TransitionPackageClass::Light;
  std::int64_t preferredDuration = 0;                              // ticks; 0 = none
  double handover = 0.5;                                           // fraction of the span where the picture hands over
  TransitionType audioTransition = TransitionType::constantPower;  // 55 or 56
  std::vector<EffectParam> params;                                 // display order; the first is "Intensity"
};

// Every catalog package in catalog order (74). The first call builds the
// catalog; every later call returns the same vector.
const std::vector<TransitionPackage>& SmartTransitionCatalog();
// Whether some call has built the catalog yet; building is otherwise invisible.
bool SmartTransitionCatalogBuilt();
// The package whose id equals `id` exactly, or null. An empty id gives null
// without building the catalog.
const TransitionPackage* FindSmartTransition(std::string_view id);
// A copy of the package's params; empty when there is no such package.
std::vector<EffectParam> SmartTransitionParams(std::string_view id);

// Checks the packages in order against the package rules (ids present and
// unique, texts present, version not 0, "Intensity" first, handover strictly
// inside (0, 1), preferred duration not negative, audio pairing 55 or 56, flags
// consistent with the class, parameter names present and unique within the
// package, defaults within range) and stops at the first break. True when all
// pass (an empty list passes) and `*error` is left alone; false sets `*error`
// (when not null) to the sentence naming the package and the rule.
bool ValidateSmartTransitionPackages(const std::vector<TransitionPackage>& packages, std::string* error);
// The same over the built-in catalog, building it when needed.
bool ValidateSmartTransitionCatalog(std::string* error);

// The package that renders `id`: a catalog package, or one of the two built-in
// render packages of the older transition types, "builtinKinetic" and
// "builtinSpatial" (built once, on first need, and never changed). Null for
// any other id, the empty one included.
const TransitionPackage* FindRenderTransitionPackage(std::string_view id);

// What an older, fixed transition type draws with: a render package and one
// value per package parameter in the package's order. Null and no values for a
// type with no smart equivalent.
struct LegacyTransitionMapping {
  const TransitionPackage* package = nullptr;
  std::vector<float> values;
};

// The mapping of `type`, reading `transition` (the placed transition of that
// type, or null for the type's defaults) at `time`:
//   Dolly In .. Glide        -> "builtinKinetic": 100, the kinetic index, Amount,
//                               Direction, Easing, Motion Blur
//   Box Turn, Sphere Reveal,
//   Card Flip                -> "builtinSpatial": 100, the variant, Perspective
//                               (Refraction for Sphere Reveal), Shading, Travel,
//                               Edge Softness (100 each when absent), Center X
//                               and Y (50 when absent)
//   Dissolve, Optical Dissolve -> "dissolve" with a fixed curve and no dip
//   Wipe Left, Wipe Right    -> "wipe" with the shape fixed and the transition's
//                               own Angle, Softness, Border and Border Color
//   Comic Panel Flip         -> "panelSpread" at its defaults
// Every other type maps to nothing. Any thread.
LegacyTransitionMapping SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                     std::int64_t time);

// Deterministic seed of a placed smart transition: with h the FNV-1a 64 hash of
// the id's bytes and mix one SplitMix64 step, mix(cutPoint ^ mix(h ^ mix(transitionId))).
std::uint64_t MakeSmartTransitionSeed(std::string_view id, std::uint64_t transitionId, std::int64_t cutPoint);

}  // namespace mt::project
