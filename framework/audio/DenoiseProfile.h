#pragma once
// The learned noise profile of a Denoise effect. The effect stores it as an
// opaque shared value; only the audio analysis that learns it and the mixer
// that applies it see inside, so the type is declared here and defined with
// them.

namespace zk::audio {

struct DenoiseProfile;

}  // namespace zk::audio
