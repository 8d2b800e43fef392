#pragma once
// A render settings file: one JSON object holding "kind" ("zul-render-settings")
// and "settings" (the object of RenderSettingsJson.h with its own "version"),
// indented by two spaces and ended by one line feed.
//
// Only valid settings are saved, through the durable write (staging file,
// backup copy, atomic replace). Loading falls back to the backup when the file
// is missing, unreadable or refused, restores the file from an accepted backup
// and moves an unreadable file aside. Reading a settings file never writes or
// deletes anything the settings name (LUTs, overlays, report folders): those
// paths are data until an export that uses them checks them.

#include "project/exporting/RenderSettings.h"

#include <filesystem>
#include <string>

namespace mt::project {

inline constexpr const char* kRenderSettingsFileKind = "zul-render-settings";

// False, writing nothing, for an empty path or settings that fail validation;
// otherwise the durable write's result.
bool SaveRenderSettingsFile(const std::filesystem::path& path, const RenderSettings& settings);

// True with *out replaced (report->usedBackup telling whether the backup was
// read). False leaves *out untouched, with the first of: the refusal of the
// last copy judged, the file's read error, the backup's, or "The render
// settings file and its backup could not be loaded." in *error.
bool LoadRenderSettingsFile(const std::filesystem::path& path, RenderSettings* out, std::string* error,
                            RenderSettingsLoadReport* report);

}  // namespace mt::project
