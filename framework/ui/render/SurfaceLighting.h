#pragma once
// The lit look of a raised surface (panel, card, popup, dialog), painted with
// ordinary renderer operations so it works on both paths and under the
// renderer's clips, opacity and transforms: a soft drop shadow, a vertical
// light gradient with fine grain over the face, and a rim with lit and shaded
// edges and a sheen inside the top edge. Strengths come from the surface's
// elevation (ResolveSurfaceLightRecipe), the light's direction from
// ResolveSurfaceLight; elevation 0 paints no lighting.
//
// Threads: the renderer's thread.

#include "framework/core/Color.h"
#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/render/Renderer.h"

namespace zk::ui::render {

// Rounded layers of a shadow of alpha `alpha` over a background whose
// luminance is `luminance255` (0..255): 2..28, so that one layer changes the
// background by well under one code value.
int ShadowLayerCount(float alpha, float luminance255);
// Bands of the face gradient before merging: height / 2 rounded, 8..512.
int ShadingBandCount(float height);

void PaintSurfaceShadow(Renderer& renderer, const zk::Rect& rect, float radius, SurfaceElevation elevation,
                        const zk::Color& color);
void PaintSurfaceShading(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& face,
                         SurfaceElevation elevation);
void PaintSurfaceRim(Renderer& renderer, const zk::Rect& rect, float radius, const zk::Color& color, float lineWidth,
                     SurfaceElevation elevation);

}  // namespace zk::ui::render
