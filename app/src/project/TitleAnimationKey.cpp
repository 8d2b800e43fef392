#include "project/TitleAnimationKey.h"

#include <array>
#include <cstdint>

namespace mt::project {
namespace {

constexpr std::array<std::string_view, 19> kPresetKeys = {
    "none",           "typewriter",   "fadeUnits",  "pop",          "bounce",    "slideUp",    "marquee",
    "wordPop",        "wordWave",     "wordTumble", "skewSlide",    "shearSnap", "jellyMorph", "cuteHop",
    "heartbeatWords", "rainbowMorph", "candyPop",   "confettiToss", "neonPulse",
};

// Retired names that now read as Typewriter.
constexpr std::string_view kLegacyTypewriter[] = {
    "ashReveal",       "laserEtch",        "teethType",         "pixelSpawn",          "sparkWelded",
    "powerUpType",     "comboCounter",     "inkScribbleIn",     "corruptDecode",       "copperBarType",
    "alienEggHatch",   "slimeAlphabet",    "photocopierJam",    "fractalAlphabet",     "confettiGrammar",
    "waveformLetters", "arcadeInsertCoin", "speechBubbleFight", "cardboardPuppetType", "argumentativeSubtitle",
};

// Retired names that now read as Pop.
constexpr std::string_view kLegacyPop[] = {
    "toonBonk",          "rubberWord",           "comicShout",          "meltingCaption",
    "flamingHeadline",   "fireExtinguisherExit", "bossTitle",           "criticalHit",
    "lowHealthSubtitle", "voxelAvalanche",       "glitchPossession",    "rasterRibbon",
    "plasmaFill",        "infiniteZoomTitle",    "kaleidoscopeKaraoke", "metaballLetters",
    "chromeScroller",    "perspectiveGridCrawl", "eyeballText",         "googlyCaption",
    "panicStamp",        "claySquish",           "drumSoloTypography",  "runawayCredits",
    "stageFright",       "tooMuchEntrance",
};

}  // namespace

std::string_view TitleAnimationKey(TitleAnimationPreset preset) {
  const auto value = static_cast<std::int32_t>(preset);
  if (value < 1 || value > 18) return kPresetKeys[0];
  return kPresetKeys[static_cast<std::size_t>(value)];
}

bool TitleAnimationFromKey(std::string_view key, TitleAnimationPreset* out) {
  if (out == nullptr) return false;
  for (std::size_t i = 0; i < kPresetKeys.size(); ++i) {
    if (kPresetKeys[i] == key) {
      *out = static_cast<TitleAnimationPreset>(i);
      return true;
    }
  }
  for (std::string_view name : kLegacyTypewriter) {
    if (name == key) {
      *out = TitleAnimationPreset::Typewriter;
      return true;
    }
  }
  for (std::string_view name : kLegacyPop) {
    if (name == key) {
      *out = TitleAnimationPreset::Pop;
      return true;
    }
  }
  return false;
}

}  // namespace mt::project
