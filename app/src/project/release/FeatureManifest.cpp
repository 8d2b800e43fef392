#include "project/release/FeatureManifest.h"

#include <algorithm>
#include <array>

#include "framework/core/EnumKeys.h"
#include "framework/look/LookPresetCatalog.h"
#include "framework/platform/Json.h"
#include "project/TitleAnimationKey.h"
#include "project/effects/EffectCatalog.h"
#include "project/effects/LookEffect.h"

namespace mt::project::release {
namespace {

using zk::platform::Json;

constexpr std::string_view kCreativeEffectNote =
    "One of the 12 creative video effects. Re-enters individually with a reference image, meaningful bounds, animation "
    "behavior, CPU and GPU parity, failure behavior, performance, and real export. It still renders in a project that "
    "already contains it, and is not addable in v1.";
constexpr std::string_view kCreativeTransitionNote =
    "One of the 40 creative video transitions. Re-enters individually only after the standard transition matrix, "
    "screenshot and video review, audio continuity, distinctness, and performance are green. It still renders in a "
    "project that already contains it, and is not addable in v1.";

// The rows written out by hand; the creative effects and transitions are added from the
// catalogs.
constexpr Entry kExplicit[] = {
    {Surface::Effect, "follow", Status::Future,
     "Follow: model and fold built, no target creation surface. Re-enable when the analysis queue, the Set Target "
     "picker, and the tool land."},
    {Surface::Command, "window.launchZul", Status::V2Holdback,
     "Window menu ZUL launcher. Not registered. Removed with the Renderer handoff; ZOAApp's menu id 763 stays unused."},
    {Surface::Command, "window.launchZyr", Status::V2Holdback,
     "Window menu ZYR launcher. Not registered. Removed with the Renderer handoff; ZOAApp's menu id 764 stays unused."},
    {Surface::Preference, "renderer-path", Status::V2Holdback,
     "Preferences catalog entry for the ZUL executable. Not displayed, searched, reset, or written in v1."},
    {Surface::ExportOption, "ExportSendToZul", Status::V2Holdback,
     "The Export dialog's Send to ZUL button, by its element name. Removed from construction, callbacks, layout, "
     "accessibility, and tests. Vedir Udedez Export replaces it; no compatibility behavior is required."},
    {Surface::Feature, "zul-application-ui", Status::V2Holdback,
     "ZUL application UI inside or launched from Vedir Udedez. Product UI, queue ownership, package story, handoff, "
     "recovery, accessibility, and duplication with Vedir Udedez Export need a separate v2 decision."},
    {Surface::Feature, "zyr-application-ui", Status::V2Holdback,
     "ZYR application UI inside or launched from Vedir Udedez. Device matrix, slow-open and first-frame behavior, "
     "recovery, session workflow, package story, and clean project handoff must pass before exposure."},
    {Surface::Feature, "zul-media-handoff", Status::V2Holdback,
     "The sequence drag-out external renderer payload and its save-before-handoff state. Internal sequence and media "
     "drag payloads are preserved."},
    {Surface::Command, "file.addWatchFolder", Status::V2Holdback,
     "Watch Folder import. Re-enters after add, remove, rescan, duplicate policy, rename and delete, offline and "
     "permission states, persistence, bounded watching, cancellation, and automation pass at scale."},
    {Surface::Command, "file.rescanWatchFolders", Status::V2Holdback,
     "Watch Folder import. Same re-entry gate as file.addWatchFolder."},
    {Surface::Panel, "watch-folders", Status::V2Holdback,
     "Watch Folder import. The panel is not registered in v1. Watch folders already stored in a project are preserved "
     "by the reader."},
    {Surface::Tool, "scan_watch_folder", Status::V2Holdback,
     "Watch Folder import. Not discoverable through MCP or montra in v1. The schema id stays reserved."},
    {Surface::Command, "window.console", Status::V2Holdback,
     "In-app Console. Not registered in v1: no Window menu, no Shift+Backtick, no Quick Commands entry. The id stays "
     "reserved."},
    {Surface::Panel, "console", Status::V2Holdback,
     "In-app Console. The panel is not registered in v1. Saved workspaces that still name it open without the tab "
     "rather than failing."},
    {Surface::Command, "marker.markBeats", Status::Replace,
     "The unsafe raw marker-generation workflow. Hidden now, worker lifetime fixed even while hidden, and never "
     "restored. Reserved id: the item lived on the audio track header context menu and never had a registry entry of "
     "its own. Show Beats replaces it."},
    {Surface::Command, "marker.clearBeats", Status::Replace,
     "Clear Beat Markers. Unregistered in v1 with Mark Beats: a command that can only act on data no v1 build can "
     "create is dead surface on every fresh project. Clear Legacy Beat Markers, offered only when the open sequence "
     "actually contains MarkerKind::Beat, replaces it. The old id and name never return."},
    {Surface::Command, "marker.clearLegacyBeats", Status::Ship,
     "Clear Legacy Beat Markers. Omitted from menus, Quick Commands, keyboard dispatch, shortcut help, and shortcut "
     "customization until the active sequence contains legacy beat markers. Clears only that marker kind as one "
     "undoable document command."},
    {Surface::Feature, "legacy-beat-markers", Status::Ship,
     "Projects containing MarkerKind::Beat load and render those markers exactly as saved. Never auto-converted or "
     "deleted except through the explicit Clear Legacy Beat Markers command."},
    {Surface::ExportOption, "export_frame_png", Status::Ship,
     "Export Frame ships as PNG. Atomic, color correct, cancelable, and at full resolution."},
    {Surface::Feature, "export-frame-jpeg-tiff", Status::V2Holdback,
     "Other still formats for Export Frame. PNG remains the only advertised format until they pass the equivalent "
     "gates. Not built today."},
    {Surface::Feature, "export-custom-range", Status::V2Holdback,
     "A custom export range. Holds unless a complete TimecodeField workflow ships. Whole Sequence and Preview Range "
     "are the v1 range choices."},
    {Surface::Feature, "export-custom-channel-routing", Status::V2Holdback,
     "Custom audio channel routing on export. Only proven routing layouts ship in v1."},
    {Surface::Feature, "export-color-lut-delivery", Status::V2Holdback,
     "Color and LUT delivery, overlays, captions, metadata sidecars, loudness reports, output LUTs, and image "
     "sequences. Each re-enters individually after async validation, preview and export parity, accessible controls, "
     "automation, and transactional whole-output publication."},
    {Surface::Feature, "true-proxy-policy", Status::Future,
     "Independent policy, attach and detach, background generation, stale detection, relink, storage, source choice, "
     "automation, and real-media tests. Do not rename Optimized Media to proxy."},
    {Surface::Feature, "gpu-frame-cache", Status::Future,
     "Bounded residency, invalidation, GPU-loss fallback, cancellation, production-scale benefit, and full performance "
     "instrumentation."},
    {Surface::Feature, "smart-render", Status::Future,
     "Output identity, codec constraints, invalidation correctness, transactional fallback, cancellation, and "
     "measurable benefit."},
    {Surface::Feature, "adjustment-clips", Status::Future,
     "Timeline UI, compositor scope, nesting, undo, persistence, automation, output tests, and error states."},
    {Surface::Feature, "video-scopes-and-grading", Status::Future,
     "Worker or GPU scope computation, color management, controls, accessibility, persistence, automation, and preview "
     "and export parity."},
    {Surface::Feature, "masks-and-tracking", Status::Future,
     "Complete model, UI, tracker jobs, cancel and correction, undo, persistence, compositor, automation, and export "
     "parity."},
    {Surface::Feature, "time-remapping", Status::Future,
     "Keyframed time remapping and the retime bar. Exact tick mapping, UI, audio policy, transitions, nesting, "
     "reverse, undo, persistence, automation, and output parity."},
    {Surface::Feature, "render-and-replace", Status::Future,
     "Transactional media creation, source link, restore original, invalidation, cleanup, undo and recovery, and "
     "automation."},
    {Surface::Feature, "multicam", Status::Future,
     "Sync, angle viewer, switching, audio policy, flattening, undo, persistence, performance, and automation."},
    {Surface::Feature, "captions", Status::Future,
     "Format round-trip, editor and timeline UI, style, accessibility, timing, burn-in and sidecar transaction, undo, "
     "and automation."},
    {Surface::Feature, "transcript", Status::Future,
     "Transcript tracks, OS and whisper.cpp recognition, Inspector editor, Make Titles, SRT import and export, undo, "
     "and automation."},
    {Surface::Feature, "track-mixer-loudness-ducking", Status::Future,
     "Playback and export parity, callback safety, automation curves, undo, persistence, meters, and real-audio "
     "fixtures."},
};

constexpr zk::EnumKey<Surface> kSurfaceNames[] = {
    {Surface::Command, "command"},
    {Surface::Panel, "panel"},
    {Surface::Effect, "effect"},
    {Surface::Transition, "transition"},
    {Surface::TitleAnimation, "title_animation"},
    {Surface::Look, "look"},
    {Surface::ExportOption, "export_option"},
    {Surface::Preference, "preference"},
    {Surface::Tool, "tool"},
    {Surface::Feature, "feature"},
};
constexpr zk::EnumKey<Status> kStatusNames[] = {
    {Status::Ship, "ship"},       {Status::Finish, "finish"},
    {Status::Replace, "replace"}, {Status::V2Holdback, "v2_holdback"},
    {Status::Future, "future"},
};
constexpr int32_t kTitleAnimationPresetCount = 19;

std::vector<Entry> BuildManifest() {
  std::vector<Entry> rows(std::begin(kExplicit), std::end(kExplicit));
  for (mt::project::EffectType type : mt::project::EffectCatalog()) {
    if (mt::project::IsCreativeEffect(type)) {
      rows.push_back({Surface::Effect, mt::project::EffectTypeKey(type), Status::V2Holdback, kCreativeEffectNote});
    }
  }
  for (mt::project::TransitionType type : mt::project::TransitionCatalog()) {
    if (mt::project::IsCreativeTransition(type)) {
      rows.push_back(
          {Surface::Transition, mt::project::TransitionTypeKey(type), Status::V2Holdback, kCreativeTransitionNote});
    }
  }
  std::sort(rows.begin(), rows.end(), Less);
  return rows;
}

const std::vector<Entry>& Rows() {
  static const std::vector<Entry> kRows = BuildManifest();
  return kRows;
}

void SortUnique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The names the application's own catalogs hold for a surface.
std::vector<std::string> CatalogNames(Surface surface) {
  std::vector<std::string> names;
  switch (surface) {
    case Surface::Effect:
      for (mt::project::EffectType type : mt::project::EffectCatalog()) {
        names.emplace_back(mt::project::EffectTypeKey(type));
      }
      break;
    case Surface::Transition:
      for (mt::project::TransitionType type : mt::project::TransitionCatalog()) {
        names.emplace_back(mt::project::TransitionTypeKey(type));
      }
      break;
    case Surface::TitleAnimation:
      for (int32_t p = 0; p < kTitleAnimationPresetCount; ++p) {
        names.emplace_back(mt::project::TitleAnimationKey(static_cast<mt::project::TitleAnimationPreset>(p)));
      }
      break;
    case Surface::Look:
      for (int i = 0; i < static_cast<int>(zk::look::LookPresetCatalog().size()); ++i)
        names.push_back(LookPresetKey(i));
      break;
    default:
      break;
  }
  return names;
}

}  // namespace

bool Less(const Entry& a, const Entry& b) noexcept {
  if (a.surface != b.surface) return static_cast<int32_t>(a.surface) < static_cast<int32_t>(b.surface);
  // string_view compares bytes as unsigned, the shorter first when one is a prefix.
  return a.name < b.name;
}

std::span<const Entry> Manifest() {
  return Rows();
}

const Entry* Find(Surface surface, std::string_view name) {
  const std::vector<Entry>& rows = Rows();
  const Entry key{surface, name, Status::Ship, {}};
  const auto it = std::lower_bound(rows.begin(), rows.end(), key, Less);
  if (it == rows.end() || it->surface != surface || it->name != name) return nullptr;
  return &*it;
}

Status StatusOf(Surface surface, std::string_view name) {
  const Entry* row = Find(surface, name);
  return row ? row->status : Status::Ship;
}
Status StatusOf(mt::project::EffectType type) {
  return StatusOf(Surface::Effect, mt::project::EffectTypeKey(type));
}
Status StatusOf(mt::project::TransitionType type) {
  return StatusOf(Surface::Transition, mt::project::TransitionTypeKey(type));
}
Status StatusOf(mt::project::TitleAnimationPreset preset) {
  return StatusOf(Surface::TitleAnimation, mt::project::TitleAnimationKey(preset));
}

bool IsHeld(Status status) noexcept {
  return status == Status::Replace || status == Status::V2Holdback || status == Status::Future;
}
bool IsHeld(Surface surface, std::string_view name) {
  const Entry* row = Find(surface, name);
  return row && IsHeld(row->status);
}
bool IsAddableInV1(Surface surface, std::string_view name) {
  return !IsHeld(surface, name);
}
bool IsAddableInV1(mt::project::EffectType type) {
  return IsAddableInV1(Surface::Effect, mt::project::EffectTypeKey(type));
}
bool IsAddableInV1(mt::project::TransitionType type) {
  return IsAddableInV1(Surface::Transition, mt::project::TransitionTypeKey(type));
}
bool IsAddableInV1(mt::project::TitleAnimationPreset preset) {
  return IsAddableInV1(Surface::TitleAnimation, mt::project::TitleAnimationKey(preset));
}

bool IsCatalogSurface(Surface surface) noexcept {
  return surface == Surface::Effect || surface == Surface::Transition || surface == Surface::TitleAnimation ||
         surface == Surface::Look;
}
bool RendersInV1(Surface surface, std::string_view /*name*/) noexcept {
  return IsCatalogSurface(surface);
}

std::string_view StatusName(Status status) noexcept {
  return zk::KeyOf(kStatusNames, status, "ship");
}

std::string_view SurfaceName(Surface surface) noexcept {
  return zk::KeyOf(kSurfaceNames, surface, "feature");
}

bool SurfaceFromName(std::string_view name, Surface* out) noexcept {
  return out != nullptr && zk::FromKey(kSurfaceNames, name, out);
}

std::span<const Entry> PendingRemovals() noexcept {
  return {};
}
bool RemovalPending(Surface /*surface*/, std::string_view /*name*/) noexcept {
  return false;
}

std::string AllowlistJson(std::span<const EnumeratedSurface> surfaces, int indent) {
  uint64_t counts[5] = {0, 0, 0, 0, 0};
  uint64_t total = 0;
  Json surfaceLists = Json::MakeObject();
  for (const zk::EnumKey<Surface>& surfaceRow : kSurfaceNames) {
    const Surface surface = surfaceRow.value;
    std::vector<std::string> registry = CatalogNames(surface);
    for (const EnumeratedSurface& input : surfaces) {
      if (input.surface == surface) registry.insert(registry.end(), input.names.begin(), input.names.end());
    }
    SortUnique(registry);

    std::vector<std::string> listed = registry;
    for (const Entry& row : Rows()) {
      if (row.surface == surface) listed.emplace_back(row.name);
    }
    SortUnique(listed);

    Json items = Json::MakeArray();
    for (const std::string& name : listed) {
      const Entry* row = Find(surface, name);
      const Status status = row ? row->status : Status::Ship;
      const auto index = static_cast<size_t>(status);
      if (index < 5) ++counts[index];
      ++total;
      Json item = Json::MakeObject();
      item.Set("id", name);
      item.Set("status", StatusName(status));
      item.Set("addable_in_v1", !IsHeld(status));
      item.Set("in_registry", std::binary_search(registry.begin(), registry.end(), name));
      item.Set("note", row ? row->note : std::string_view());
      if (IsCatalogSurface(surface)) item.Set("renders_in_v1", true);
      items.Push(std::move(item));
    }
    surfaceLists.Set(std::string(SurfaceName(surface)), std::move(items));
  }

  Json countObject = Json::MakeObject();
  for (size_t i = 0; i < 5; ++i) countObject.Set(std::string(kStatusNames[i].key), counts[i]);
  countObject.Set("total", total);

  Json document = Json::MakeObject();
  document.Set("version", int64_t{1});
  document.Set("application", "VedirUdedez");
  document.Set("counts", std::move(countObject));
  document.Set("surfaces", std::move(surfaceLists));
  document.Set("pending_removals", Json::MakeArray());
  return document.Write(indent);
}

}  // namespace mt::project::release
