#pragma once
// The files that ship with the application for motion graphics and filler removal,
// looked up by relative path ("graphic-fonts/Anton/Anton-Regular.ttf",
// "graphic-sounds/WhooshAir/WhooshAir.wav", "fillers/en-US.txt"): the resource folder's
// copy first, else the copy extracted from the executable into "shipped" under the
// per-user data folder. Extraction runs once per process, on the first lookup.
//
// This build carries the filler-word list in the executable; the font and sound files are
// not compiled in, so they are found only where the resource folder (or an earlier
// extraction) holds them, and otherwise resolve as not installed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mt::project {

// The 78 shipped paths: the 48 font files in font-table order, then the 30 sound files in
// sound-table order.
const std::vector<std::string>& ShippedGraphicAssetPaths();

// "zoa-shipped-v1", the count, each shipped path and each sound digest, one a line.
std::string ShippedGraphicAssetStamp();

// Runs the extraction once per process; later calls return at once.
void EnsureShippedGraphicAssets();

// Where the shipped file can be read (see FindShippedAsset); empty when the application
// folders cannot be resolved or the path is rejected.
std::filesystem::path ShippedGraphicAssetPath(std::string_view relative);
std::filesystem::path ShippedFillerVocabularyPath();

// The compiled-in copy of a shipped file; empty when the executable does not carry it.
std::vector<std::byte> LoadCompiledShippedAsset(std::string_view name);

}  // namespace mt::project
