#pragma once
// A title clip's stored title (project::TitleText, already in the pixels it is drawn at)
// turned into the request the title rasterizer draws: every field carried over, the text
// given separately (the animation may show only part of it). Pure; any thread.

#include <cstdint>
#include <string_view>

#include "gfx/raster/titles/TitleRenderRequest.h"
#include "project/TitleText.h"

namespace mt::gfx {

TitleRenderRequest TitleRequestFor(const project::TitleText& title, std::wstring_view text, std::int32_t width,
                                   std::int32_t height);

}  // namespace mt::gfx
