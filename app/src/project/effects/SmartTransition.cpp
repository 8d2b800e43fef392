#include "project/effects/SmartTransition.h"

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

}  // namespace

const std::vector<TransitionPackage>& SmartTransitionCatalog() {
  static const std::vector<TransitionPackage> kCatalog = BuildSmartTransitionCatalog();
  return kCatalog;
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

std::uint64_t MakeSmartTransitionSeed(std::string_view id, std::uint64_t transitionId,
                                      std::int64_t cutPoint) {
  const std::uint64_t s1 = Mix(transitionId);
  const std::uint64_t s2 = Mix(Fnv1a64(id) ^ s1);
  return Mix(static_cast<std::uint64_t>(cutPoint) ^ s2);
}

}  // namespace mt::project
