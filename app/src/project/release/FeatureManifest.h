#pragma once
// The feature-release manifest: which features ship in the first release ("v1") and
// which are held back, with a note per held item saying why and what must hold before
// it returns. Covers commands, panels, effects, transitions, title animations, looks,
// export options, preferences, automation tools and larger features.
//
// Adding is what the manifest gates: an item that is held is not offered for adding
// (catalogs, menus, panels, automation), while a project that already contains it still
// renders it. Items without a row ship.
//
// The manifest is built once on first use (thread-safe) and never changes afterwards;
// every query may run on any thread. Names are UTF-8 byte strings compared exactly
// (case matters): an action id, a panel id, an effect key, a tool name, and so on.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/TitleText.h"
#include "project/effects/Effect.h"
#include "project/effects/Transition.h"

namespace mt::project::release {

// Where an item is met. Effect, Transition, TitleAnimation and Look are the catalog
// surfaces.
enum class Surface : int32_t {
  Command = 0,         // "command"
  Panel = 1,           // "panel"
  Effect = 2,          // "effect"
  Transition = 3,      // "transition"
  TitleAnimation = 4,  // "title_animation"
  Look = 5,            // "look"
  ExportOption = 6,    // "export_option"
  Preference = 7,      // "preference"
  Tool = 8,            // "tool"
  Feature = 9,         // "feature"
};

// Ship and Finish are in v1; the others are held.
enum class Status : int32_t {
  Ship = 0,        // "ship"
  Finish = 1,      // "finish"
  Replace = 2,     // "replace"
  V2Holdback = 3,  // "v2_holdback"
  Future = 4,      // "future"
};

// One row. The texts are static and live for the whole run.
struct Entry {
  Surface surface = Surface::Command;
  std::string_view name;  // the item's id on its surface
  Status status = Status::Ship;
  std::string_view note;  // why it is held and what must hold before it returns; may be empty
};

// The names one of the application's registries holds for a surface; input of
// AllowlistJson.
struct EnumeratedSurface {
  Surface surface = Surface::Command;
  std::vector<std::string> names;
};

// Row order: by surface value, then by name byte by byte (a prefix first).
bool Less(const Entry& a, const Entry& b) noexcept;

// Every row, sorted with Less.
std::span<const Entry> Manifest();
// The row of that surface and name, or null.
const Entry* Find(Surface surface, std::string_view name);

// The row's status; Ship when there is no row.
Status StatusOf(Surface surface, std::string_view name);
Status StatusOf(mt::project::EffectType type);
Status StatusOf(mt::project::TransitionType type);
Status StatusOf(mt::project::TitleAnimationPreset preset);

// True for Replace, V2Holdback and Future.
bool IsHeld(Status status) noexcept;
// A row exists and its status is held.
bool IsHeld(Surface surface, std::string_view name);
// No row exists, or its status is not held.
bool IsAddableInV1(Surface surface, std::string_view name);
bool IsAddableInV1(mt::project::EffectType type);
bool IsAddableInV1(mt::project::TransitionType type);
bool IsAddableInV1(mt::project::TitleAnimationPreset preset);

// True for Effect, Transition, TitleAnimation and Look.
bool IsCatalogSurface(Surface surface) noexcept;
// Whether an existing item still renders: every catalog item does; the name is not
// consulted.
bool RendersInV1(Surface surface, std::string_view name) noexcept;

// "ship", "finish", ...; a value outside 1..4 gives "ship".
std::string_view StatusName(Status status) noexcept;
// "command", "panel", ...; a value outside 0..8 gives "feature".
std::string_view SurfaceName(Surface surface) noexcept;
// True and *out set for one of the ten surface names (exact bytes); false for any other
// text or a null `out`, leaving *out untouched.
bool SurfaceFromName(std::string_view name, Surface* out) noexcept;

// Rows whose removal is pending: none.
std::span<const Entry> PendingRemovals() noexcept;
bool RemovalPending(Surface surface, std::string_view name) noexcept;

// The allowlist document: for every surface, the names of the application's registries
// (the effect, transition, title animation and look catalogs plus `surfaces`) merged
// with the manifest's rows, each with its status, addability, registry presence and
// note; status counts; written with the JSON writer at `indent` (compact below 1).
std::string AllowlistJson(std::span<const EnumeratedSurface> surfaces, int indent);

}  // namespace mt::project::release
