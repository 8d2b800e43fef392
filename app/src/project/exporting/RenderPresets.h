#pragma once
// The built-in render presets: named starting points that each fix the codecs,
// container, encoder speed, target bit rate and picture size of an export,
// listed in three groups. The catalog order is the display order and the
// search order of every lookup. Lookups match the identifier exactly (case
// matters; names and summaries are not identifiers).
//
// The catalog is built once on first use and read-only afterwards: any thread.

#include "project/exporting/RenderSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt::project {

enum class RenderPresetGroup : int32_t { Hardware = 0, FfmpegSoftware = 1, StillImageSequence = 2 };

struct RenderPreset {
  std::string id;  // lower case with hyphens, unique
  RenderPresetGroup group = RenderPresetGroup::Hardware;
  std::wstring name;
  std::wstring summary;    // short format name ("H.264 / AAC"); several presets share one
  std::wstring extension;  // with its leading dot
  ExportVideoCodec videoCodec = ExportVideoCodec::None;
  ExportAudioCodec audioCodec = ExportAudioCodec::None;
  ExportContainer container = ExportContainer::Mp4;
  EncoderSpeed encoderSpeed = EncoderSpeed::Fastest;
  int64_t videoBitRate = 0;  // 0 where the codec has no target rate
  int32_t outputWidth = 0;   // 0 x 0: Match Source
  int32_t outputHeight = 0;
  bool includeAudio = true;
  ColorInfo color;
};

struct ResolvedRenderPreset {
  std::string id;
  std::wstring name;
  std::wstring summary;
  std::wstring extension;
  RenderSettings settings;
};

const std::vector<RenderPreset>& BuiltInRenderPresets();
const RenderPreset* FindRenderPreset(std::string_view id);

// The complete settings of a preset: its codecs, container, speed, bit rate
// (with a maximum of one and a half times it where the codec takes one) and
// size; 48 kHz stereo audio; everything else at its default.
RenderSettings ResolveRenderPreset(const RenderPreset& preset);
std::optional<RenderSettings> ResolveRenderPreset(std::string_view id);
std::optional<ResolvedRenderPreset> ResolveBuiltInRenderPreset(std::string_view id);

// Empty for a value without a group.
std::wstring_view RenderPresetGroupName(RenderPresetGroup group);
std::string_view RenderPresetGroupId(RenderPresetGroup group);

bool RenderSettingsMatchPresetFormat(const RenderSettings& settings, const RenderPreset& preset);
// The path's extension equals the preset's, ignoring case.
bool OutputPathMatchesRenderPreset(const std::filesystem::path& path, const RenderPreset& preset);

}  // namespace mt::project
