#pragma once
// Builds an export request from the project, the sequence with its range and
// render settings. The checks run in a fixed order and the first problem
// stops the build with one sentence and one preflight code:
//
//   1 the sequence exists            export_no_sequence
//   2 it has something to export     export_empty_sequence
//   3 an output path is given        export_no_destination
//   4 a given range lies inside it   export_settings_invalid
//   5 the settings are valid and a Look's LUT loads       export_settings_invalid
//   6 the codec level carries the picture (video only)    export_settings_invalid
//   7 transcript captions have cues                       export_settings_invalid
//   8 the media of the range are usable                   the media check's code
//
// The request holds a private snapshot of the project, so later edits do not
// reach the running export. Reads the project; changes nothing in it.
//
// Failures are values: `ok` false with the message and code, and a default
// request. Any thread holding the project value.

#include "engine/export/ExportRequest.h"
#include "project/Project.h"
#include "project/exporting/PreflightFinding.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace mt::engine {

struct ExportRequestOptions {
  uint64_t sequenceId = 0;
  std::filesystem::path outputPath;
  project::RenderSettings settings;
  bool requireHardwareEncode = false;
  bool rangeFromWorkArea = false;  // with no range given, export the work area
  int64_t rangeStart = 0;          // ticks; start and end both 0: no range
  int64_t rangeEnd = 0;
};

struct ExportRequestResult {
  bool ok = false;
  std::wstring message;  // empty on success
  project::PreflightCode code = project::PreflightCode::Ok;
  ExportRequest request;
};

ExportRequestResult BuildExportRequest(const project::Project& project, const ExportRequestOptions& options);

// Validates the settings and copies them into `request` (with the Look's LUT
// loaded when it reads a .cube file). False with the reason in `error` (may
// be null) when no request is given, the settings are invalid (the request
// untouched) or the LUT cannot be loaded (the members copied before stay).
// The request's project, sequence, paths, range, rotation, overlay media,
// hardware decode and encode requirement, caption track and overlay stripping
// are not touched.
bool ApplyRenderSettings(const project::RenderSettings& settings, ExportRequest* request, std::string* error);

// The size an animated GIF is estimated to take before it is exported: a
// rate of 12 and one second stand in for what is not given.
uint64_t EstimateAnimatedGifBytes(int32_t width, int32_t height, zk::Rational frameRate, int64_t durationTicks,
                                  int32_t colors);

}  // namespace mt::engine
