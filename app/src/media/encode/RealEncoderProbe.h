#pragma once
// The encoder probe over the FFmpeg libraries this process loaded: which
// encoder of the candidate table (Encoder.h) FFmpeg's build has, whether a
// muxer takes a codec, and whether a hardware encoder opens here (a small
// test open). Test opens take real time: call from a worker thread.

#include "project/exporting/EncoderProbe.h"

#include <string>
#include <string_view>

namespace mt::media {

// The closures own a copy of `adapterName` (the graphics adapter, may be empty).
project::EncoderProbe RealEncoderProbe(const std::wstring& adapterName);

// "probe/1|<adapter>|<driver>|avcodec/<V>|avformat/<W>", with "unknown-adapter"
// and "unknown-driver" for empty parts and FFmpeg's packed library versions.
std::wstring EncoderEnvironmentKey(std::wstring_view adapter, std::wstring_view driver);

// The first candidate FFmpeg's build knows, hardware or not; empty for None
// or when there is none.
std::string FirstAvailableVideoEncoder(project::ExportVideoCodec codec, const std::wstring& adapterName);

// The audio codec's encoder when FFmpeg's build has it; else empty.
std::string AudioEncoderName(project::ExportAudioCodec codec);

// Empty when the settings' video codec has an encoder here (or there is no
// video), else "This build has no encoder for <format>. Choose another
// format." Answers per codec are probed once and kept for the process.
std::string RenderFormatEncoderRefusal(const project::RenderSettings& settings);

// How many codecs RenderFormatEncoderRefusal has probed in this process.
int RenderFormatRefusalProbeCountForTest();

}  // namespace mt::media
