#pragma once
// The words people see for the members of render settings: dialogs,
// automation replies, preflight messages and refusals. The counterpart of
// the JSON tokens, never parsed back. A value outside a table gets the text
// of the row that stands for "other". Pure; any thread.

#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <string>

namespace mt::project {

std::wstring MetadataExportModeDisplayName(MetadataExportMode mode);
std::wstring CaptionExportModeDisplayName(CaptionExportMode mode);
std::wstring LoudnessStandardDisplayName(LoudnessStandard standard);
std::wstring TimeInterpolationDisplayName(TimeInterpolation interpolation);
std::wstring ExportOverlayPositionDisplayName(ExportOverlayPosition position);
std::wstring TimecodeSourceDisplayName(TimecodeSource source);
std::wstring NameOverlayFormatDisplayName(NameOverlayFormat format);
std::wstring VideoCodecDisplayName(ExportVideoCodec codec);
std::wstring AudioCodecDisplayName(ExportAudioCodec codec);
std::wstring EncoderSpeedDisplayName(EncoderSpeed speed);
std::wstring VideoRateControlDisplayName(VideoRateControl control);
std::wstring VideoProfileDisplayName(VideoProfile profile);
// "Automatic" for 0, else the level's token for the codec ("4.1"); "auto"
// for a level the codec does not have.
std::wstring VideoLevelDisplayName(ExportVideoCodec codec, int32_t level);
std::wstring VideoBitDepthDisplayName(int32_t bits);
std::wstring VideoChromaSubsamplingDisplayName(VideoChromaSubsampling subsampling);
std::wstring VideoEncodingPerformanceDisplayName(VideoEncodingPerformance performance);

// The loudness a standard implies: -23 for EBU R128, the record's target for
// ITU BS.1770-3, -24 otherwise.
double LoudnessTargetLufs(const LoudnessSettings& loudness);

}  // namespace mt::project
