#pragma once
// The font catalog of this platform: fontconfig answers installed families and holds the
// application font collection (its application font set), FreeType opens the faces
// compiled into the platform layer to test glyph coverage. Install it at start-up with
// InstallFontCatalog(MakeFontconfigCatalog()).

#include <memory>

#include "framework/platform/FontCatalog.h"

namespace zk::platform {

std::shared_ptr<FontCatalog> MakeFontconfigCatalog();

}  // namespace zk::platform
