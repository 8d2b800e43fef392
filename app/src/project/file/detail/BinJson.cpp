// Bin objects of the project document, with their freeform canvas and saved layouts.

#include <limits>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/file/ProjectDocument.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

Json IdListJson(const std::vector<uint64_t>& ids) {
  Json list = Json::MakeArray();
  for (uint64_t id : ids) list.Push(id);
  return list;
}

// A bin's list of member ids: an array of nonzero ids, kept in order (duplicates and
// unknown ids are the invariant check's business).
bool ReadIdList(const Json& value, std::vector<uint64_t>* out, std::string* error) {
  if (!value.IsArray()) return Fail(error, "Bin references must be arrays.");
  std::vector<uint64_t> ids;
  ids.reserve(value.Size());
  for (const Json& element : value.AsArray()) {
    uint64_t id = 0;
    if (!ReadDocumentId(element, "bin reference", &id, error)) return false;
    if (id == 0) return Fail(error, "A bin contains an invalid reference.");
    ids.push_back(id);
  }
  *out = std::move(ids);
  return true;
}

constexpr zk::EnumKey<FreeformItemSize> kFreeformSizeTokens[] = {
    {FreeformItemSize::Small, "small"}, {FreeformItemSize::Medium, "medium"}, {FreeformItemSize::Large, "large"}};

const char* FreeformSizeToken(FreeformItemSize size) {
  return zk::KeyOf(kFreeformSizeTokens, size, "medium");
}

}  // namespace

bool ReadFreeformSize(std::string_view token, FreeformItemSize* out) {
  FreeformItemSize size = FreeformItemSize::Medium;
  if (!zk::FromKey(kFreeformSizeTokens, token, &size)) return false;
  if (out) *out = size;
  return true;
}

Json FreeformItemJson(const FreeformItemPlacement& item) {
  Json object = Json::MakeObject();
  object.Set("itemId", item.itemId);
  object.Set("x", item.x);
  object.Set("y", item.y);
  object.Set("size", FreeformSizeToken(item.size));
  return object;
}

bool ReadFreeformItem(const Json& element, FreeformItemPlacement* out, std::string* error) {
  if (!element.IsObject()) return Fail(error, "Expected a Freeform item object.");
  const int64_t itemId = element["itemId"].AsInt(0);
  const int64_t x = element["x"].AsInt(0);
  const int64_t y = element["y"].AsInt(0);
  FreeformItemSize size = FreeformItemSize::Medium;
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (itemId == 0 || x < kMin || x > kMax || y < kMin || y > kMax ||
      !ReadFreeformSize(element["size"].AsString("medium"), &size)) {
    return Fail(error, "A Freeform item contains invalid metadata.");
  }
  FreeformItemPlacement item;
  item.itemId = static_cast<uint64_t>(itemId);
  item.x = static_cast<int32_t>(x);
  item.y = static_cast<int32_t>(y);
  item.size = size;
  if (out) *out = item;
  return true;
}

Json BinJson(const Bin& bin) {
  Json object = Json::MakeObject();
  object.Set("id", bin.id);
  object.Set("name", zk::ToUtf8(bin.name));
  object.Set("parentId", bin.parentId);
  object.Set("mediaIds", IdListJson(bin.mediaIds));
  object.Set("sequenceIds", IdListJson(bin.sequenceIds));
  object.Set("childBinIds", IdListJson(bin.childBinIds));
  object.Set("iconOrder", IdListJson(bin.iconOrder));
  object.Set("manualIconOrder", bin.manualIconOrder);
  Json items = Json::MakeArray();
  for (const FreeformItemPlacement& item : bin.freeformItems) items.Push(FreeformItemJson(item));
  object.Set("freeformItems", std::move(items));
  Json layouts = Json::MakeArray();
  for (const FreeformLayout& layout : bin.freeformLayouts) {
    Json layoutObject = Json::MakeObject();
    layoutObject.Set("name", zk::ToUtf8(layout.name));
    Json layoutItems = Json::MakeArray();
    for (const FreeformItemPlacement& item : layout.items) layoutItems.Push(FreeformItemJson(item));
    layoutObject.Set("items", std::move(layoutItems));
    layouts.Push(std::move(layoutObject));
  }
  object.Set("freeformLayouts", std::move(layouts));
  object.Set("activeFreeformLayout", zk::ToUtf8(bin.activeFreeformLayout));
  return object;
}

bool ReadBin(const Json& element, Bin* out, Project* /*project*/, std::string* error) {
  if (!element.IsObject()) return Fail(error, "Expected a bin object.");
  Bin bin;
  if (!ReadDocumentId(element["id"], "bin", &bin.id, error)) return false;
  if (bin.id == 0) return Fail(error, "A bin has an invalid id.");
  bin.name = element["name"].AsWide();
  if (!ReadDocumentId(element["parentId"], "bin parent", &bin.parentId, error)) return false;
  if (!ReadIdList(element["mediaIds"], &bin.mediaIds, error)) return false;
  if (!ReadIdList(element["sequenceIds"], &bin.sequenceIds, error)) return false;
  if (!ReadIdList(element["childBinIds"], &bin.childBinIds, error)) return false;
  if (element.Has("iconOrder")) {
    if (!ReadIdList(element["iconOrder"], &bin.iconOrder, error)) return false;
  } else {
    bin.iconOrder = bin.childBinIds;
    bin.iconOrder.insert(bin.iconOrder.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
    bin.iconOrder.insert(bin.iconOrder.end(), bin.mediaIds.begin(), bin.mediaIds.end());
  }
  bin.manualIconOrder = element["manualIconOrder"].AsBool(false);
  if (element.Has("freeformItems")) {
    const Json& items = element["freeformItems"];
    if (!items.IsArray()) return Fail(error, "Freeform items must be an array.");
    bin.freeformItems.reserve(items.Size());
    for (const Json& itemValue : items.AsArray()) {
      FreeformItemPlacement item;
      if (!ReadFreeformItem(itemValue, &item, error)) return false;
      bin.freeformItems.push_back(item);
    }
  }
  if (element.Has("freeformLayouts")) {
    const Json& layouts = element["freeformLayouts"];
    if (!layouts.IsArray()) return Fail(error, "Freeform layouts must be an array.");
    for (const Json& layoutValue : layouts.AsArray()) {
      if (!layoutValue.IsObject() || !layoutValue["items"].IsArray()) {
        return Fail(error, "A Freeform layout is invalid.");
      }
      FreeformLayout layout;
      layout.name = layoutValue["name"].AsWide();
      layout.items.reserve(layoutValue["items"].Size());
      for (const Json& itemValue : layoutValue["items"].AsArray()) {
        FreeformItemPlacement item;
        if (!ReadFreeformItem(itemValue, &item, error)) return false;
        layout.items.push_back(item);
      }
      bin.freeformLayouts.push_back(std::move(layout));
    }
  }
  bin.activeFreeformLayout = element["activeFreeformLayout"].AsWide();
  if (out) *out = std::move(bin);
  return true;
}

}  // namespace mt::project
