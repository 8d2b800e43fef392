#pragma once
// The transition type table: one row per transition type with everything the
// program knows about the type — its file key, the words the user meets, its
// family, whether it belongs on sound tracks, whether the catalog offers it,
// and the descriptors of its parameters in list order. Every transition type
// lookup (Transition.h) reads this table.
//
// The table is built once on first use, never changes afterwards and lives for
// the whole run; any thread may read it. Row i describes type i.

#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effects/Effect.h"
#include "project/effects/Transition.h"

namespace mt::project {

// The families whose members share a renderer (and, for the wipes and the
// kinetic types, a parameter shape).
enum class TransitionFamily : std::int32_t {
  Dissolve = 0,   // 0..3
  Wipe = 1,       // 4..5
  ThreeD = 2,     // 6..8
  Kinetic = 3,    // 9..14
  Creative = 4,   // 15..54
  Crossfade = 5,  // 55..56, the sound crossfades
  Smart = 6,      // 57, looks from the smart transition catalog
};

struct TransitionTypeDescriptor {
  TransitionType type = TransitionType::crossDissolve;
  std::string_view key;        // written to project files
  std::wstring_view name;      // display name
  std::wstring_view category;  // catalog heading
  TransitionFamily family = TransitionFamily::Dissolve;
  std::int32_t familyIndex = 0;               // rank within the family in type order
  bool audio = false;                         // belongs on audio tracks; every other type on the others
  bool inCatalog = true;                      // offered by TransitionCatalog()
  std::vector<EffectParamDescriptor> params;  // the default list, in order
};

// All rows, row i for type i.
const std::vector<TransitionTypeDescriptor>& TransitionTypeTable();
// The type's row; null for a value outside 0..57.
const TransitionTypeDescriptor* FindTransitionType(TransitionType type);

}  // namespace mt::project
