#pragma once

// The six descriptive texts of a media item (title, creator, description,
// rights, date, keywords) from a container's tags, one stream's tags and the
// container's XMP packet, which every probe asks FFmpeg to export as the
// container tag "xmp". Tags win; XMP only fills texts the tags left empty.
//
//   field        tag keys, in order                  XMP (Dublin Core)  items
//   title        title                                dc:title           first non-empty
//   creator      artist, author, creator              dc:creator         first non-empty
//   description  description, comment, synopsis      dc:description     first non-empty
//   rights       copyright, rights                    dc:rights          first non-empty
//   date         date, creation_time, year            dc:date            first non-empty
//   keywords     keywords, subject, genre             dc:subject         all, joined by ", "
//
// Pure functions; any thread.

#include "project/MediaItem.h"

#include <span>
#include <string>
#include <string_view>

extern "C" {
struct AVDictionary;
}

namespace mt::media {

// Tag values longer than this are passed over as if absent.
inline constexpr size_t kMaxMetadataTagBytes = 65536;

// The first value that counts, trying each key first in the container's tags
// and then in the stream's (FFmpeg's lookup: whole key, letter case ignored).
// A value counts when it is not empty and at most kMaxMetadataTagBytes long.
// Either dictionary may be null; empty when nothing counts.
std::wstring MetadataValue(const AVDictionary* containerTags, const AVDictionary* streamTags,
                           std::span<const char* const> keys);

// The items of the Dublin Core element `name` (without prefix) in an XMP
// packet: the first non-empty one, or with `joinAll` every non-empty one
// joined by ", ". The five predefined entities are decoded; other references
// are kept as written; nested markup is not interpreted.
std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool joinAll);

// The whole table above.
project::MediaMetadata ReadEmbeddedMetadata(const AVDictionary* containerTags, const AVDictionary* streamTags);

}  // namespace mt::media
