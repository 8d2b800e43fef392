// Bin objects of the project document, with their freeform canvas and saved layouts.

#include <limits>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/file/ProjectDocument.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

void WriteIdList(JsonStreamWriter& out, std::string_view key, const std::vector<uint64_t>& ids) {
  out.BeginArray(key);
  for (uint64_t id : ids) out.Value(id);
  out.EndArray();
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

void WriteFreeformItem(JsonStreamWriter& out, const FreeformItemPlacement& item) {
  out.BeginObject();
  out.Member("itemId", item.itemId);
  out.Member("size", FreeformSizeToken(item.size));
  out.Member("x", item.x);
  out.Member("y", item.y);
  out.EndObject();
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

void WriteBin(JsonStreamWriter& out, const Bin& bin) {
  out.BeginObject();
  out.Member("activeFreeformLayout", zk::ToUtf8(bin.activeFreeformLayout));
  WriteIdList(out, "childBinIds", bin.childBinIds);
  out.BeginArray("freeformItems");
  for (const FreeformItemPlacement& item : bin.freeformItems) WriteFreeformItem(out, item);
  out.EndArray();
  out.BeginArray("freeformLayouts");
  for (const FreeformLayout& layout : bin.freeformLayouts) {
    out.BeginObject();
    out.BeginArray("items");
    for (const FreeformItemPlacement& item : layout.items) WriteFreeformItem(out, item);
    out.EndArray();
    out.Member("name", zk::ToUtf8(layout.name));
    out.EndObject();
  }
  out.EndArray();
  WriteIdList(out, "iconOrder", bin.iconOrder);
  out.Member("id", bin.id);
  out.Member("manualIconOrder", bin.manualIconOrder);
  WriteIdList(out, "mediaIds", bin.mediaIds);
  out.Member("name", zk::ToUtf8(bin.name));
  out.Member("parentId", bin.parentId);
  WriteIdList(out, "sequenceIds", bin.sequenceIds);
  out.EndObject();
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
