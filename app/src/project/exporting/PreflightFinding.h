#pragma once
// What an export check found: one finding per problem, with its machine code,
// whether it blocks the export, a sentence for the user and what they can do.
// The codes have fixed values; automation reports them by their names.
//
// Plain values; any thread.

#include <cstdint>
#include <string>

namespace mt::project {

enum class PreflightCode : int32_t {
  Ok = 0,
  NoSequence = 1,
  EmptySequence = 2,
  NoDestination = 3,
  DestinationNotAbsolute = 4,
  DestinationIsFolder = 5,
  DestinationFolderMissing = 6,
  DestinationNotWritable = 7,
  DestinationExtensionUnsupported = 8,
  DestinationIsSource = 9,
  DestinationQueued = 10,
  StagingFileExists = 11,
  MediaOffline = 12,
  MediaMissing = 13,
  MediaFileMissing = 14,
  MediaFileChanged = 15,
  NotEnoughSpace = 16,
  DestinationExists = 17,
  SidecarExists = 18,
  SpokenWordNeedsBurnIn = 19,
  UnknownFormat = 20,
  UnknownPreset = 21,
  SettingsInvalid = 22,
  EncoderUnavailable = 23,
};

// "ok", "export_no_sequence", ... ; "ok" for a value outside the table.
const char* PreflightCodeName(PreflightCode code);

inline constexpr int32_t kPreflightBlocking = 2;

struct PreflightFinding {
  PreflightCode code = PreflightCode::Ok;
  int32_t severity = kPreflightBlocking;  // 2 blocks the export
  std::wstring message;
  std::wstring remedy;  // what the user can do; may be empty
  std::string subject;  // the part of the export concerned ("media", "destination", ...)
  friend bool operator==(const PreflightFinding&, const PreflightFinding&) = default;
};

}  // namespace mt::project
