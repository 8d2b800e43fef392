#include "media/probe/EmbeddedMetadata.h"

#include "framework/core/Unicode.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <cstring>

namespace mt::media {
namespace {

// "&lt;" and its kin decoded; any other run from '&' to the next ';' kept as
// written, and an '&' without a ';' after it kept as a plain '&'.
std::string DecodeEntities(std::string_view text) {
  struct Entity {
    std::string_view name;
    char value;
  };
  static constexpr Entity kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos) {
      out += '&';
      ++i;
      continue;
    }
    const std::string_view run = text.substr(i, semicolon - i + 1);
    bool decoded = false;
    for (const Entity& entity : kEntities) {
      if (run == entity.name) {
        out += entity.value;
        decoded = true;
        break;
      }
    }
    if (!decoded) out += run;
    i = semicolon + 1;
  }
  return out;
}

}  // namespace

std::wstring MetadataValue(const AVDictionary* containerTags, const AVDictionary* streamTags,
                           std::span<const char* const> keys) {
  for (const char* key : keys) {
    for (const AVDictionary* tags : {containerTags, streamTags}) {
      if (!tags) continue;
      const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
      if (!entry || !entry->value) continue;
      const size_t length = std::strlen(entry->value);
      if (length == 0 || length > kMaxMetadataTagBytes) continue;
      return zk::ToWide(std::string_view(entry->value, length));
    }
  }
  return {};
}

std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool joinAll) {
  const std::string opening = "<dc:" + std::string(name);
  const std::string closing = "</dc:" + std::string(name) + ">";
  const size_t begin = xmp.find(opening);
  if (begin == std::string_view::npos) return {};
  const size_t end = xmp.find(closing, begin);
  if (end == std::string_view::npos) return {};

  std::wstring result;
  size_t at = begin;
  for (;;) {
    const size_t item = xmp.find("<rdf:li", at);
    if (item == std::string_view::npos || item >= end) break;
    const size_t open = xmp.find('>', item);
    if (open == std::string_view::npos) break;
    const size_t close = xmp.find("</rdf:li>", open + 1);
    if (close == std::string_view::npos || close > end) break;
    const std::wstring text = zk::ToWide(DecodeEntities(xmp.substr(open + 1, close - open - 1)));
    if (!text.empty()) {
      if (!result.empty()) result += L", ";
      result += text;
      if (!joinAll) break;
    }
    at = close + std::strlen("</rdf:li>");
  }
  return result;
}

project::MediaMetadata ReadEmbeddedMetadata(const AVDictionary* containerTags, const AVDictionary* streamTags) {
  static constexpr const char* kTitle[] = {"title"};
  static constexpr const char* kCreator[] = {"artist", "author", "creator"};
  static constexpr const char* kDescription[] = {"description", "comment", "synopsis"};
  static constexpr const char* kRights[] = {"copyright", "rights"};
  static constexpr const char* kDate[] = {"date", "creation_time", "year"};
  static constexpr const char* kKeywords[] = {"keywords", "subject", "genre"};
  struct Field {
    std::wstring project::MediaMetadata::*text;
    std::span<const char* const> keys;
    const char* xmpName;
    bool joinAll;
  };
  static const Field fields[] = {
      {&project::MediaMetadata::title, kTitle, "title", false},
      {&project::MediaMetadata::creator, kCreator, "creator", false},
      {&project::MediaMetadata::description, kDescription, "description", false},
      {&project::MediaMetadata::rights, kRights, "rights", false},
      {&project::MediaMetadata::date, kDate, "date", false},
      {&project::MediaMetadata::keywords, kKeywords, "subject", true},
  };
  project::MediaMetadata metadata;
  for (const Field& field : fields) metadata.*field.text = MetadataValue(containerTags, streamTags, field.keys);

  const AVDictionaryEntry* xmp = containerTags ? av_dict_get(containerTags, "xmp", nullptr, 0) : nullptr;
  if (!xmp || !xmp->value || xmp->value[0] == '\0') return metadata;
  for (const Field& field : fields) {
    std::wstring& text = metadata.*field.text;
    if (!text.empty()) continue;
    std::wstring fromXmp = XmpListValue(xmp->value, field.xmpName, field.joinAll);
    if (!fromXmp.empty()) text = std::move(fromXmp);
  }
  return metadata;
}

}  // namespace mt::media
