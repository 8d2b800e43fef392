#include "project/effects/SmartTransition.h"

#include <atomic>
#include <set>

namespace mt::project {

// Defined beside the package tables (SmartTransitionCatalog.cpp).
std::vector<TransitionPackage> BuildSmartTransitionCatalog();

namespace {

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// One SplitMix64 output step.
std::uint64_t Mix(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::atomic<bool> gCatalogBuilt{false};

// The first rule the package breaks, as its message; empty when it breaks none.
// `seenIds` collects the ids of the packages checked before it.
std::string FirstBrokenRule(const TransitionPackage& package, std::set<std::string>& seenIds) {
  if (package.id.empty()) return "A Smart Transition package has no id.";
  if (!seenIds.insert(package.id).second) {
    return "Two Smart Transition packages share the id " + package.id + ".";
  }
  const std::string named = "Package " + package.id;
  if (package.name.empty() || package.category.empty() || package.description.empty()) {
    return named + " is missing a name, category, or description.";
  }
  if (package.version == 0) return named + " has version 0.";
  if (package.params.empty() || package.params.front().Name() != L"Intensity") {
    return named + " does not carry Intensity as its first parameter.";
  }
  // Written so that a handover that is not a number fails too.
  if (!(package.handover > 0.0 && package.handover < 1.0)) {
    return named + " has a handover outside its own span.";
  }
  if (package.preferredDuration < 0) return named + " has a negative preferred duration.";
  if (package.audioTransition != TransitionType::constantPower &&
      package.audioTransition != TransitionType::constantGain) {
    return named + " pairs with something that is not an audio transition.";
  }
  constexpr std::uint32_t kNeedsHeavy = kTransitionPackageDepth | kTransitionPackageShadow | kTransitionPackageGeometry;
  if ((package.flags & kNeedsHeavy) != 0 && package.packageClass != TransitionPackageClass::Heavy) {
    return named + " declares geometry, depth, or a shadow but is not classed Heavy.";
  }
  if ((package.flags & kTransitionPackageGeneratorMask) != 0 && package.packageClass == TransitionPackageClass::Light) {
    return named + " declares a generator but is classed Light.";
  }
  if ((package.flags & kTransitionPackageShadow) != 0 && (package.flags & kTransitionPackageDepth) == 0) {
    return named + " declares a shadow without depth.";
  }
  std::set<std::wstring> seenNames;
  for (const EffectParam& param : package.params) {
    const EffectParamDescriptor& d = param.Descriptor();
    if (d.name.empty()) return named + " has a parameter with no name.";
    if (!seenNames.insert(d.name).second) return named + " repeats a parameter name.";
    // A default that is not a number passes: neither comparison holds.
    if (d.defaultValue < d.minimum || d.defaultValue > d.maximum) {
      return named + " has a parameter default outside its range.";
    }
  }
  return {};
}

}  // namespace

const std::vector<TransitionPackage>& SmartTransitionCatalog() {
  static const std::vector<TransitionPackage> kCatalog = [] {
    std::vector<TransitionPackage> built = BuildSmartTransitionCatalog();
    gCatalogBuilt.store(true, std::memory_order_release);
    return built;
  }();
  return kCatalog;
}

bool SmartTransitionCatalogBuilt() {
  return gCatalogBuilt.load(std::memory_order_acquire);
}

const TransitionPackage* FindSmartTransition(std::string_view id) {
  if (id.empty()) return nullptr;
  for (const TransitionPackage& package : SmartTransitionCatalog()) {
    if (package.id == id) return &package;
  }
  return nullptr;
}

std::vector<EffectParam> SmartTransitionParams(std::string_view id) {
  const TransitionPackage* package = FindSmartTransition(id);
  return package != nullptr ? package->params : std::vector<EffectParam>{};
}

bool ValidateSmartTransitionPackages(const std::vector<TransitionPackage>& packages, std::string* error) {
  std::set<std::string> seenIds;
  for (const TransitionPackage& package : packages) {
    std::string broken = FirstBrokenRule(package, seenIds);
    if (broken.empty()) continue;
    if (error != nullptr) *error = std::move(broken);
    return false;
  }
  return true;
}

bool ValidateSmartTransitionCatalog(std::string* error) {
  return ValidateSmartTransitionPackages(SmartTransitionCatalog(), error);
}

std::uint64_t MakeSmartTransitionSeed(std::string_view id, std::uint64_t transitionId, std::int64_t cutPoint) {
  const std::uint64_t s1 = Mix(transitionId);
  const std::uint64_t s2 = Mix(Fnv1a64(id) ^ s1);
  return Mix(static_cast<std::uint64_t>(cutPoint) ^ s2);
}

}  // namespace mt::project
