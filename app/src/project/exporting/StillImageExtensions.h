#pragma once
// The file extensions of still images the editor reads, lower case with their
// leading dot, in the order open panels offer them. Media classification and
// the export settings (image overlays) judge paths by this one list.

#include <filesystem>
#include <string>
#include <vector>

namespace mt::project {

// Built once, kept for the life of the process; any thread.
const std::vector<std::wstring>& SupportedStillImageExtensions();

// The path's extension (from the last dot of the file name) with ASCII
// letters lowered; empty when the name has none.
std::wstring LowerExtension(const std::filesystem::path& path);

// True when the path's extension is one of SupportedStillImageExtensions.
bool IsStillImagePath(const std::filesystem::path& path);

}  // namespace mt::project
