#include "gfx/raster/titles/TitleRequestBuilder.h"

namespace mt::gfx {

TitleRenderRequest TitleRequestFor(const project::TitleText& title, std::wstring_view text, std::int32_t width,
                                   std::int32_t height) {
  TitleRenderRequest r;
  r.width = width;
  r.height = height;
  r.text = std::wstring(text);
  r.fontFamily = title.fontFamily;
  r.fontMediaId = title.fontMediaId;
  r.fontSize = static_cast<float>(title.fontSize);
  r.bold = title.bold;
  r.italic = title.italic;
  r.tracking = static_cast<float>(title.tracking);
  r.lineHeight = static_cast<float>(title.lineHeight);
  r.wordWrap = title.wordWrap;
  r.boxX = static_cast<float>(title.boxX);
  r.boxY = static_cast<float>(title.boxY);
  r.boxWidth = static_cast<float>(title.boxWidth);
  r.boxHeight = static_cast<float>(title.boxHeight);
  r.align = static_cast<std::int32_t>(title.align);
  r.verticalAlign = static_cast<std::int32_t>(title.verticalAlign);
  r.paddingLeft = static_cast<float>(title.paddingLeft);
  r.paddingTop = static_cast<float>(title.paddingTop);
  r.paddingRight = static_cast<float>(title.paddingRight);
  r.paddingBottom = static_cast<float>(title.paddingBottom);
  r.fill = title.fill;
  r.strokeEnabled = title.strokeEnabled;
  r.strokeWidth = static_cast<float>(title.strokeWidth);
  r.strokeColor = title.strokeColor;
  r.shadowEnabled = title.shadowEnabled;
  r.shadowOffsetX = static_cast<float>(title.shadowOffsetX);
  r.shadowOffsetY = static_cast<float>(title.shadowOffsetY);
  r.shadowBlur = static_cast<float>(title.shadowBlur);
  r.shadowOpacity = static_cast<float>(title.shadowOpacity);
  r.shadowColor = title.shadowColor;
  r.backgroundEnabled = title.backgroundEnabled;
  r.backgroundColor = title.backgroundColor;
  r.backgroundRadius = static_cast<float>(title.backgroundRadius);
  r.backgroundFit = static_cast<std::int32_t>(title.backgroundFit);
  r.hugText = title.hugText;
  return r;
}

}  // namespace mt::gfx
