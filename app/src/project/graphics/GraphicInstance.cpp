#include "project/graphics/GraphicInstance.h"

#include <cstdio>

namespace mt::project {

const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance,
                                                    std::string_view parameterId) noexcept {
  for (const GraphicParameterOverride& entry : instance.overrides) {
    if (entry.parameterId == parameterId) return &entry;
  }
  return nullptr;
}

GraphicSlotMedia EffectiveGraphicMedia(const GraphicDefinition& definition, const GraphicInstance& instance,
                                       std::string_view parameterId) {
  const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, parameterId);
  if (parameter == nullptr || parameter->type != GraphicParameterType::Media) return {};
  const GraphicParameterOverride* entry = FindGraphicOverride(instance, parameterId);
  const GraphicParameterValue& value =
      entry != nullptr && entry->value.type == GraphicParameterType::Media ? entry->value : parameter->defaultValue;
  return {value.mediaId, value.sourceIn, value.sourceOut};
}

std::vector<GraphicMediaSlot> GraphicMediaSlots(const GraphicDefinition& definition, const GraphicInstance& instance) {
  std::vector<GraphicMediaSlot> slots;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type != GraphicParameterType::Media) continue;
    GraphicMediaSlot slot;
    slot.parameterId = parameter.id;
    slot.label = parameter.label;
    slot.group = parameter.group;
    for (const GraphicNode& node : definition.nodes) {
      if (node.kind == GraphicNodeKind::Video && node.video.parameterId == parameter.id) {
        slot.nodeId = node.id;
        slot.fit = node.video.fit;
        break;
      }
    }
    slot.media = EffectiveGraphicMedia(definition, instance, parameter.id);
    slots.push_back(std::move(slot));
  }
  return slots;
}

std::string EffectiveGraphicSoundId(const GraphicDefinition& definition, const GraphicInstance& instance,
                                    const GraphicSoundCue& cue) {
  if (cue.parameterId.empty()) return cue.soundId;
  if (const GraphicParameterOverride* entry = FindGraphicOverride(instance, cue.parameterId)) {
    // An empty overridden sound is the clip's choice to play nothing for this cue.
    if (entry->value.type == GraphicParameterType::Sound) return entry->value.sound;
  }
  if (const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, cue.parameterId)) {
    if (parameter->type == GraphicParameterType::Sound) return parameter->defaultValue.sound;
  }
  return cue.soundId;
}

GraphicCanvasPlacement PlaceGraphicCanvas(const GraphicDefinition& definition, int32_t outputWidth,
                                          int32_t outputHeight) noexcept {
  const int32_t w = definition.canvasWidth;
  const int32_t h = definition.canvasHeight;
  if (w < 1 || h < 1 || outputWidth < 1 || outputHeight < 1) return {};
  const double sx = static_cast<double>(outputWidth) / w;
  const double sy = static_cast<double>(outputHeight) / h;
  if (definition.fit == GraphicFitMode::Stretch) return {sx, sy, 0.0, 0.0};
  const double s = sy < sx ? sy : sx;
  double spareWidth = 0.0;
  double spareHeight = 0.0;
  // Equal aspects leave no spare room; computing it through the scale would leave a
  // rounding residue that shifts the picture by a fraction of a pixel.
  if (static_cast<int64_t>(outputWidth) * h != static_cast<int64_t>(outputHeight) * w) {
    spareWidth = outputWidth - w * s;
    spareHeight = outputHeight - h * s;
  }
  double ax = 0.5;
  double ay = 0.5;
  switch (definition.fitAnchor) {
    case GraphicFitAnchor::TopLeft:
      ax = 0.0, ay = 0.0;
      break;
    case GraphicFitAnchor::Top:
      ax = 0.5, ay = 0.0;
      break;
    case GraphicFitAnchor::TopRight:
      ax = 1.0, ay = 0.0;
      break;
    case GraphicFitAnchor::Left:
      ax = 0.0, ay = 0.5;
      break;
    case GraphicFitAnchor::Center:
      break;
    case GraphicFitAnchor::Right:
      ax = 1.0, ay = 0.5;
      break;
    case GraphicFitAnchor::BottomLeft:
      ax = 0.0, ay = 1.0;
      break;
    case GraphicFitAnchor::Bottom:
      ax = 0.5, ay = 1.0;
      break;
    case GraphicFitAnchor::BottomRight:
      ax = 1.0, ay = 1.0;
      break;
  }
  return {s, s, spareWidth * ax, spareHeight * ay};
}

int64_t GraphicSampleTime(const GraphicDefinition& definition, int64_t ticks) noexcept {
  const zk::Rational rate = definition.frameRate;
  if (!definition.frameQuantize || rate.num <= 0 || rate.den <= 0) return ticks;
  const int64_t frame = zk::TicksToFrame(ticks, rate);
  return zk::detail::MulDivRound(frame, zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, 1), rate.num);
}

namespace {

struct CodeRange {
  uint32_t first;
  uint32_t last;
};

bool InRanges(std::initializer_list<CodeRange> ranges, uint32_t c) noexcept {
  for (const CodeRange& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

bool IsNeutral(uint32_t c) noexcept {
  return InRanges({{0x09, 0x09},
                   {0x0A, 0x0A},
                   {0x0D, 0x0D},
                   {0x20, 0x40},
                   {0x5B, 0x60},
                   {0x7B, 0x7E},
                   {0x2000, 0x206F},
                   {0x20A0, 0x20CF}},
                  c);
}

}  // namespace

bool ScriptCovers(std::string_view scriptCode, uint32_t c) noexcept {
  if (scriptCode == "Zsym") return InRanges({{0x2580, 0x259F}}, c);
  if (scriptCode == "Latn") {
    return InRanges({{'A', 'Z'}, {'a', 'z'}, {0x00C0, 0x024F}, {0x0300, 0x036F}, {0x1E00, 0x1EFF}}, c);
  }
  if (scriptCode == "Cyrl") return InRanges({{0x0400, 0x052F}, {0x2DE0, 0x2DFF}, {0xA640, 0xA69F}}, c);
  if (scriptCode == "Grek") return InRanges({{0x0370, 0x03FF}, {0x1F00, 0x1FFF}}, c);
  if (scriptCode == "Hebr") return InRanges({{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}, c);
  if (scriptCode == "Arab") {
    return InRanges({{0x0600, 0x06FF}, {0x0750, 0x077F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}, c);
  }
  // A script this table does not describe is trusted to cover everything.
  return true;
}

bool GraphicFontSupportsText(const GraphicFontAsset& font, std::wstring_view text, std::string* message) {
  for (const wchar_t character : text) {
    const uint32_t c = static_cast<uint32_t>(character);
    if (IsNeutral(c)) continue;
    bool covered = false;
    for (const std::string& script : font.supportedScripts) {
      if (ScriptCovers(script, c)) {
        covered = true;
        break;
      }
    }
    if (covered) continue;
    if (message != nullptr) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", c);
      *message = std::string("The locked Graphic font does not declare coverage for U+") + hex + ".";
    }
    return false;
  }
  return true;
}

}  // namespace mt::project
