#pragma once
// Test helper: the built-in sounds' files, generated at test time where
// ResolveGraphicSound looks for them. This build ships no sound files, so a test that
// needs a sound to play installs it here: the object points the application's data
// folder (the "<PRODUCT>_DATA_DIR" override) at a temporary folder for its life and
// writes each requested sound as a 16-bit PCM WAV of the table's sample rate, channel
// count and length under "shipped/graphic-sounds/". Sounds not installed resolve as not
// installed. Tests share the one object of the program (Shared()), so that two never
// point the data folder at different places; on the test's own thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/AppInfo.h"
#include "project/graphics/assets/GraphicSounds.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zk::test {

class BundledSoundFiles {
 public:
  BundledSoundFiles() : folder_("bundled-sounds"), env_(OverrideName().c_str(), folder_.path().string()) {}

  // The program's one instance, made on first use and removed at exit.
  static const BundledSoundFiles& Shared() {
    static const BundledSoundFiles files;
    return files;
  }

  // Writes the sound's file; a click at the accent frame, silence elsewhere.
  void Install(std::string_view soundId) const {
    const mt::project::GraphicSoundAsset* sound = mt::project::FindBundledGraphicSound(soundId);
    ASSERT_NE(sound, nullptr) << soundId;
    // Where the resolver finds an extracted copy: the resource folder (beside the
    // executable) is not the test's to write.
    constexpr std::string_view kPrefix = "bundled://sounds/";
    ASSERT_EQ(sound->assetPath.rfind(kPrefix, 0), 0u) << sound->assetPath;
    const std::filesystem::path path =
        folder_.path() / "shipped" / "graphic-sounds" / sound->assetPath.substr(kPrefix.size());
    std::filesystem::create_directories(path.parent_path());
    const auto channels = static_cast<uint16_t>(sound->channels);
    const auto frames = static_cast<uint32_t>(sound->frameCount);
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(static_cast<uint32_t>(sound->sampleRate));
    u32(static_cast<uint32_t>(sound->sampleRate) * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t n = 0; n < frames; ++n) {
      const uint16_t sample = n == static_cast<uint32_t>(sound->anchorFrame) ? 0x7000 : 0;
      for (uint16_t c = 0; c < channels; ++c) u16(sample);
    }
    ASSERT_TRUE(out.good()) << path;
  }

  // The installed file the resolver finds for the sound; empty when it finds none.
  static std::filesystem::path PathOf(std::string_view soundId) {
    const mt::project::GraphicSoundAsset* sound = mt::project::FindBundledGraphicSound(soundId);
    return sound ? mt::project::ResolveGraphicSound(L"test", *sound).file : std::filesystem::path();
  }

 private:
  static std::string OverrideName() {
    std::string name;
    for (const wchar_t c : zk::GetAppInfo().productCode) name.push_back(static_cast<char>(std::towupper(c)));
    return name + "_DATA_DIR";
  }

  TempDir folder_;
  ScopedEnv env_;
};

}  // namespace zk::test
