#include "project/release/FeatureManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/look/LookPresetCatalog.h"
#include "framework/platform/Json.h"
#include "project/TitleAnimationKey.h"
#include "project/effects/EffectCatalog.h"

namespace mt::project::release {
namespace {

using mt::project::EffectType;
using mt::project::TitleAnimationPreset;
using mt::project::TransitionType;
using zk::platform::Json;

TEST(FeatureManifest, RowsAreSortedUniqueAndIncludeTheCreativeCatalogItems) {
  const std::span<const Entry> rows = Manifest();
  ASSERT_FALSE(rows.empty());
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(Less(rows[i - 1], rows[i])) << rows[i - 1].name << " / " << rows[i].name;
  }
  size_t creativeEffects = 0, creativeTransitions = 0, explicitRows = 0;
  for (const Entry& row : rows) {
    if (row.note.starts_with("One of the 12 creative video effects.")) {
      ++creativeEffects;
      EXPECT_EQ(row.surface, Surface::Effect);
      EXPECT_EQ(row.status, Status::V2Holdback);
    } else if (row.note.starts_with("One of the 40 creative video transitions.")) {
      ++creativeTransitions;
      EXPECT_EQ(row.surface, Surface::Transition);
      EXPECT_EQ(row.status, Status::V2Holdback);
    } else {
      ++explicitRows;
    }
  }
  EXPECT_EQ(creativeEffects, 12u);
  EXPECT_EQ(creativeTransitions, 40u);
  EXPECT_EQ(explicitRows, 35u);
  // The same object on every call.
  EXPECT_EQ(Manifest().data(), rows.data());
}

Entry Row(Surface surface, std::string_view name) {
  Entry e;
  e.surface = surface;
  e.name = name;
  return e;
}

TEST(FeatureManifest, LessOrdersBySurfaceThenBytes) {
  struct Case {
    Entry a, b;
    bool less;
  };
  const Case cases[] = {
      {Row(Surface::Command, "z"), Row(Surface::Panel, "a"), true},
      {Row(Surface::Panel, "a"), Row(Surface::Command, "z"), false},
      {Row(Surface::Command, "abc"), Row(Surface::Command, "abd"), true},
      {Row(Surface::Command, "ab"), Row(Surface::Command, "abc"), true},  // a prefix first
      {Row(Surface::Command, "abc"), Row(Surface::Command, "ab"), false},
      {Row(Surface::Command, "Z"), Row(Surface::Command, "a"), true},         // bytes, not letters
      {Row(Surface::Command, "z"), Row(Surface::Command, "\xc3\xa9"), true},  // high bytes are unsigned
      {Row(Surface::Command, "same"), Row(Surface::Command, "same"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Less(c.a, c.b), c.less) << c.a.name << " < " << c.b.name;
  }
}

TEST(FeatureManifest, QueriesByName) {
  struct Case {
    const char* why;
    Surface surface;
    std::string name;
    bool hasRow;
    Status status;
    bool held;
  };
  const Case cases[] = {
      {"shipping row", Surface::Command, "marker.clearLegacyBeats", true, Status::Ship, false},
      {"replaced command", Surface::Command, "marker.markBeats", true, Status::Replace, true},
      {"held back panel", Surface::Panel, "console", true, Status::V2Holdback, true},
      {"future effect", Surface::Effect, "follow", true, Status::Future, true},
      {"held tool", Surface::Tool, "scan_watch_folder", true, Status::V2Holdback, true},
      {"export option that ships", Surface::ExportOption, "export_frame_png", true, Status::Ship, false},
      {"first row in order", Surface::Command, "file.addWatchFolder", true, Status::V2Holdback, true},
      {"last row in order", Surface::Feature, "zyr-application-ui", true, Status::V2Holdback, true},
      {"unknown name", Surface::Command, "edit.undo", false, Status::Ship, false},
      {"case matters", Surface::Effect, "Follow", false, Status::Ship, false},
      {"a prefix is not the row", Surface::Effect, "follo", false, Status::Ship, false},
      {"a longer name is not the row", Surface::Effect, "followed", false, Status::Ship, false},
      {"the surface matters", Surface::Command, "follow", false, Status::Ship, false},
      {"empty name", Surface::Feature, "", false, Status::Ship, false},
      {"past the last row", Surface::Feature, "zzz", false, Status::Ship, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Entry* row = Find(c.surface, c.name);
    EXPECT_EQ(row != nullptr, c.hasRow);
    if (row) {
      EXPECT_EQ(row->name, c.name);
      EXPECT_EQ(row->surface, c.surface);
    }
    EXPECT_EQ(StatusOf(c.surface, c.name), c.status);
    EXPECT_EQ(IsHeld(c.surface, c.name), c.held);
    EXPECT_EQ(IsAddableInV1(c.surface, c.name), !c.held);
  }
  const Entry* legacy = Find(Surface::Command, "marker.clearLegacyBeats");
  ASSERT_NE(legacy, nullptr);
  EXPECT_TRUE(legacy->note.starts_with("Clear Legacy Beat Markers. Omitted from menus"));
}

TEST(FeatureManifest, QueriesByType) {
  const EffectType creative = static_cast<EffectType>(19);
  ASSERT_TRUE(mt::project::IsCreativeEffect(creative));
  EXPECT_EQ(StatusOf(creative), Status::V2Holdback);
  EXPECT_FALSE(IsAddableInV1(creative));
  EXPECT_EQ(StatusOf(EffectType::Transform), Status::Ship);
  EXPECT_TRUE(IsAddableInV1(EffectType::GaussianBlur));

  const TransitionType creativeTransition = static_cast<TransitionType>(15);
  ASSERT_TRUE(mt::project::IsCreativeTransition(creativeTransition));
  EXPECT_EQ(StatusOf(creativeTransition), Status::V2Holdback);
  EXPECT_FALSE(IsAddableInV1(creativeTransition));
  EXPECT_TRUE(IsAddableInV1(TransitionType::crossDissolve));

  for (int32_t p = 0; p <= 18; ++p) {
    EXPECT_TRUE(IsAddableInV1(static_cast<TitleAnimationPreset>(p))) << p;
    EXPECT_EQ(StatusOf(static_cast<TitleAnimationPreset>(p)), Status::Ship) << p;
  }
  // Every creative catalog item is held, and Follow; every other catalog item is addable.
  for (EffectType type : mt::project::EffectCatalog()) {
    const bool held = mt::project::IsCreativeEffect(type) || type == EffectType::Follow;
    EXPECT_EQ(IsAddableInV1(type), !held) << mt::project::EffectTypeKey(type);
  }
  for (TransitionType type : mt::project::TransitionCatalog()) {
    EXPECT_EQ(IsAddableInV1(type), !mt::project::IsCreativeTransition(type)) << mt::project::TransitionTypeKey(type);
  }
}

TEST(FeatureManifest, NamesOfStatusesAndSurfaces) {
  const std::pair<int32_t, const char*> statuses[] = {{0, "ship"},   {1, "finish"}, {2, "replace"}, {3, "v2_holdback"},
                                                      {4, "future"}, {7, "ship"},   {-1, "ship"}};
  for (const auto& [value, name] : statuses) EXPECT_EQ(StatusName(static_cast<Status>(value)), name) << value;
  const std::pair<int32_t, const char*> surfaces[] = {{0, "command"},       {1, "panel"},           {2, "effect"},
                                                      {3, "transition"},    {4, "title_animation"}, {5, "look"},
                                                      {6, "export_option"}, {7, "preference"},      {8, "tool"},
                                                      {9, "feature"},       {12, "feature"},        {-3, "feature"}};
  for (const auto& [value, name] : surfaces) EXPECT_EQ(SurfaceName(static_cast<Surface>(value)), name) << value;

  for (int32_t v = 0; v <= 9; ++v) {
    Surface out = Surface::Command;
    EXPECT_TRUE(SurfaceFromName(SurfaceName(static_cast<Surface>(v)), &out));
    EXPECT_EQ(out, static_cast<Surface>(v));
  }
  for (const char* bad : {"Feature", "features", "", "effect ", "title-animation"}) {
    Surface out = Surface::Tool;
    EXPECT_FALSE(SurfaceFromName(bad, &out)) << bad;
    EXPECT_EQ(out, Surface::Tool) << "untouched on failure";
  }
  EXPECT_FALSE(SurfaceFromName("feature", nullptr));

  EXPECT_TRUE(IsHeld(Status::Replace));
  EXPECT_TRUE(IsHeld(Status::V2Holdback));
  EXPECT_TRUE(IsHeld(Status::Future));
  EXPECT_FALSE(IsHeld(Status::Ship));
  EXPECT_FALSE(IsHeld(Status::Finish));
  for (int32_t v = 0; v <= 9; ++v) {
    const auto s = static_cast<Surface>(v);
    const bool catalog = v >= 2 && v <= 5;
    EXPECT_EQ(IsCatalogSurface(s), catalog) << v;
    EXPECT_EQ(RendersInV1(s, "anything"), catalog) << v;
  }
  EXPECT_TRUE(PendingRemovals().empty());
  EXPECT_FALSE(RemovalPending(Surface::Command, "marker.markBeats"));
}

// The listed item of `name` under `surface` in an allowlist document, or null.
const Json* ListedItem(const Json& doc, std::string_view surface, std::string_view name) {
  for (const Json& item : doc["surfaces"][surface].AsArray()) {
    if (item["id"].AsStringRef() == name) return &item;
  }
  return nullptr;
}

TEST(FeatureManifest, AllowlistMergesRegistriesWithTheManifest) {
  const std::vector<EnumeratedSurface> input = {
      {Surface::Command, {"edit.undo", "window.console", "edit.undo"}},
      {Surface::Tool, {"list_effects"}},
      {Surface::Command, {"file.open"}},
  };
  const std::string text = AllowlistJson(input, 2);
  Json doc;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, &doc, &error)) << error;
  EXPECT_EQ(doc["version"], Json(int64_t{1}));
  EXPECT_EQ(doc["application"], Json("VedirUdedez"));
  EXPECT_TRUE(doc["pending_removals"].IsArray());
  EXPECT_EQ(doc["pending_removals"].Size(), 0u);
  EXPECT_EQ(doc.Size(), 5u);

  // Every surface is present, sorted and without repeats.
  ASSERT_EQ(doc["surfaces"].Size(), 10u);
  uint64_t listed = 0;
  for (int32_t v = 0; v <= 9; ++v) {
    const std::string_view name = SurfaceName(static_cast<Surface>(v));
    const Json& items = doc["surfaces"][name];
    ASSERT_TRUE(items.IsArray()) << name;
    std::vector<std::string> ids;
    for (const Json& item : items.AsArray()) {
      ids.push_back(item["id"].AsString());
      EXPECT_EQ(item.Has("renders_in_v1"), IsCatalogSurface(static_cast<Surface>(v))) << name;
      EXPECT_EQ(item["addable_in_v1"].AsBool(), !IsHeld(static_cast<Surface>(v), ids.back())) << ids.back();
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << name;
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << name;
    listed += ids.size();
  }
  EXPECT_EQ(doc["surfaces"]["preference"].Size(), 1u) << "only the manifest row";

  // Counts add up to the total, which is the number of listed items.
  const Json& counts = doc["counts"];
  ASSERT_TRUE(counts["total"].IsInteger());
  EXPECT_EQ(counts["ship"].AsUint() + counts["finish"].AsUint() + counts["replace"].AsUint() +
                counts["v2_holdback"].AsUint() + counts["future"].AsUint(),
            counts["total"].AsUint());
  EXPECT_EQ(counts["total"].AsUint(), listed);
  EXPECT_EQ(counts["finish"].AsUint(), 0u);

  struct Expect {
    const char* surface;
    std::string id;
    const char* status;
    bool addable;
    bool inRegistry;
    bool emptyNote;
  };
  const std::string creativeKey(mt::project::EffectTypeKey(static_cast<EffectType>(19)));
  ASSERT_GE(zk::look::FindLookPreset(L"Desert Amber"), 0);
  const Expect expects[] = {
      {"command", "edit.undo", "ship", true, true, true},                // input name unknown to the manifest
      {"command", "file.open", "ship", true, true, true},                // from a second input row
      {"command", "window.console", "v2_holdback", false, true, false},  // held, and in the input registry
      {"command", "marker.clearLegacyBeats", "ship", true, false, false},
      {"command", "marker.markBeats", "replace", false, false, false},
      {"tool", "list_effects", "ship", true, true, true},
      {"tool", "scan_watch_folder", "v2_holdback", false, false, false},
      {"effect", creativeKey, "v2_holdback", false, true, false},
      {"effect", "transform", "ship", true, true, true},
      {"effect", "follow", "future", false, true, false},  // held, yet in the effect catalog
      {"transition", "crossDissolve", "ship", true, true, true},
      {"title_animation", "none", "ship", true, true, true},
      {"look", "desert_amber", "ship", true, true, true},  // display name as an id
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(std::string(e.surface) + " " + e.id);
    const Json* item = ListedItem(doc, e.surface, e.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ((*item)["status"], Json(e.status));
    EXPECT_EQ((*item)["addable_in_v1"], Json(e.addable));
    EXPECT_EQ((*item)["in_registry"], Json(e.inRegistry));
    EXPECT_EQ((*item)["note"].AsStringRef().empty(), e.emptyNote);
    EXPECT_TRUE((*item)["note"].IsString());
  }
  EXPECT_EQ((*ListedItem(doc, "effect", creativeKey))["renders_in_v1"], Json(true));
  EXPECT_EQ(doc["surfaces"]["title_animation"].Size(), 19u);
  EXPECT_EQ(doc["surfaces"]["look"].Size(), zk::look::LookPresetCatalog().size());

  // The compact form carries the same document.
  Json compact;
  ASSERT_TRUE(Json::Parse(AllowlistJson(input, 0), &compact));
  EXPECT_EQ(compact, doc);
  EXPECT_EQ(AllowlistJson(input, 0).find('\n'), std::string::npos);
}

TEST(FeatureManifest, AllowlistWithoutInputListsCatalogsAndRows) {
  Json doc;
  ASSERT_TRUE(Json::Parse(AllowlistJson({}, 0), &doc));
  // Without input, non-catalog surfaces list exactly their manifest rows.
  for (Surface s : {Surface::Command, Surface::Panel, Surface::ExportOption, Surface::Preference, Surface::Tool,
                    Surface::Feature}) {
    size_t rows = 0;
    for (const Entry& row : Manifest()) rows += row.surface == s ? 1 : 0;
    EXPECT_EQ(doc["surfaces"][SurfaceName(s)].Size(), rows) << SurfaceName(s);
    for (const Json& item : doc["surfaces"][SurfaceName(s)].AsArray()) {
      EXPECT_EQ(item["in_registry"], Json(false));
    }
  }
}

}  // namespace
}  // namespace mt::project::release
