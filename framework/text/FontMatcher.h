#pragma once
// Where the text engine finds faces: the faces that ship with the application (served
// from memory by their PostScript name, zk::FindEmbeddedFont of "<name>.ttf"), installed
// families resolved by fontconfig (which also maps the generic names "sans-serif" and
// "monospace"), and per-character fallback for text a face cannot show, so that names in
// other scripts never draw as boxes. Tests pin FONTCONFIG_FILE before the first call so
// that every machine resolves the same files.
//
// Every face is opened once per process and shared; a lookup that failed stays failed.
// Threads: any thread (one lock around fontconfig and the caches).

#include <memory>
#include <string>
#include <string_view>

#include "framework/text/FontFace.h"

namespace zk::text {

struct FaceChoice {
  std::shared_ptr<FontFace> face;  // null: nothing found
  Synthesis synthesis = Synthesis::None;
};

// The shipped face of that PostScript name ("Inter-Bold"), or null when it is missing.
std::shared_ptr<FontFace> ShippedFace(std::string_view postScriptName);

// The installed face of the family closest to the style, with the styles the face lacks
// to be synthesized. Null unless fontconfig's best match bears the family's name
// (ignoring case), or the name is one of fontconfig's generic families ("sans-serif",
// "serif", "monospace"), which always resolve.
FaceChoice InstalledFace(std::string_view family, bool bold, bool italic);

// The face fontconfig prefers for this character in this style, or null when no
// installed face has it.
std::shared_ptr<FontFace> FallbackFace(char32_t c, bool bold, bool italic);

// The synthesis a face needs to look bold or italic when it is not.
Synthesis MissingStyles(const FontFace& face, bool bold, bool italic);

}  // namespace zk::text
