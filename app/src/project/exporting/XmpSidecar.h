#pragma once
// The export metadata (title, creator, description, rights, date, keywords)
// as an XMP packet: the text the encoder embeds in MP4 and QuickTime files and
// the ".xmp" sidecar installed beside an output (MetadataSidecarPath).
//
// The packet is UTF-8, every line ended by one line feed, properties from the
// Dublin Core element set and the XMP basic schema, each written only when its
// text is not empty. Keywords are cut at commas and semicolons and trimmed;
// the creator stays one entry. `includeSource` and `sourceFields` are not part
// of the packet.
//
// Threads: pure functions; WriteXmpSidecar writes one file (any thread).

#include "project/exporting/RenderSettings.h"

#include <filesystem>
#include <string>

namespace mt::project {

// The packet text. Never fails.
std::string BuildXmpSidecar(const ExportMetadata& metadata);

// Installs the packet at MetadataSidecarPath(outputPath) through an atomic
// creation (a staging file published only whole). False when it was not
// installed; no message (the export turns it into a warning).
bool WriteXmpSidecar(const std::filesystem::path& outputPath, const ExportMetadata& metadata);

// The wide text as UTF-8, escaped for XML (zk::EscapeXml: the five special
// characters as entities, control characters XML cannot carry as U+FFFD).
std::string EscapeXml(const std::wstring& text);

}  // namespace mt::project
