#pragma once
// The effect type table: one row per effect type with everything the program
// knows about the type without running it — its file key and older keys, the
// words the user meets, its domain, processing unit and family, its flags, and
// the descriptors of its parameters in list order. Every type lookup (Effect.h,
// EffectCatalog.h, BackdropCatalog.h, MakeEffect.h) reads this table.
//
// The table is built once on first use, never changes afterwards and lives for
// the whole run; any thread may read it. Row i describes type i.

#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// The families whose members share a parameter shape and a renderer. A type
// belongs to at most one.
enum class EffectFamily : std::int32_t {
  None = 0,
  Tape = 1,      // the five tape effects
  Creative = 2,  // the twelve creative video effects
  Overlay = 3,   // generated layers composited over the picture
  Backdrop = 4,  // generated moving pictures
  Lens = 5,      // the five lens-family types
  PostFx = 6,    // the thirty post-processing types
};

// What the backdrop gallery and the placement tools show about a backdrop.
struct BackdropFacts {
  std::int32_t tier = -1;         // legacy tier; -1 for a type that is not a backdrop
  std::wstring_view family;       // gallery heading
  bool placeable = false;         // offered by the gallery and the placement tools
  bool overlay = false;           // draws over the clip's picture instead of filling it
  bool authored = false;          // one of the authored designs held for their release proof
  double loopSeconds = 0.0;       // seconds after which the design repeats; 0 = no fixed loop
  std::wstring_view description;  // one sentence
};

struct EffectTypeDescriptor {
  EffectType type = EffectType::Transform;
  std::string_view key;                     // written to project files
  std::vector<std::string_view> olderKeys;  // written by earlier versions; read as this type
  std::wstring_view name;                   // display name
  std::wstring_view category;               // one of EffectCategories()
  std::wstring_view usageHint;              // one or two sentences, or empty
  EffectDomain domain = EffectDomain::Vuzer;
  ProgramUnit programUnit = ProgramUnit::VideoEffects;
  EffectFamily family = EffectFamily::None;
  std::int32_t familyIndex = -1;   // rank within the family in type order; -1 without one
  bool hasMix = false;             // "Mix" blends treated and untreated pictures
  bool honorsPreviewView = false;  // "View" can show the matte
  bool animatesOverTime = false;   // moves by itself while the picture stands still
  ChoiceMaskRule choiceMaskRule = ChoiceMaskRule::Generic;
  std::int32_t browserPosition = -1;          // place in the effects browser; -1 = not offered
  BackdropFacts backdrop;                     // tier -1 unless a backdrop
  std::vector<EffectParamDescriptor> params;  // the complete default list, in order
};

// All rows, row i for type i.
const std::vector<EffectTypeDescriptor>& EffectTypeTable();
// The type's row; null for a value outside 0..176.
const EffectTypeDescriptor* FindEffectType(EffectType type);

}  // namespace mt::project
