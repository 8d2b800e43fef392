#pragma once
// Which sample rates and channel counts each export audio codec accepts, and
// how a rate and a count are chosen when the settings ask for Match Source (0).
// Pure functions; any thread.

#include "project/exporting/RenderSettings.h"

#include <cstdint>

namespace mt::project {

bool AudioCodecSupportsSampleRate(ExportAudioCodec codec, int32_t rate);
bool AudioCodecSupportsChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t channels);

// A requested value above 0 is returned unchanged (validation judges it).
// Otherwise the source's rate (48,000 when below 1), or the nearest rate the
// codec accepts among the common ones (the higher on a tie; 48,000 when none).
int32_t ResolveAudioSampleRate(ExportAudioCodec codec, int32_t requested, int32_t source);
// Otherwise the source's count limited to 8 (2 when below 1), reduced to the
// codec's maximum in that container.
int32_t ResolveAudioChannelCount(ExportAudioCodec codec, ExportContainer container, int32_t requested, int32_t source);

}  // namespace mt::project
