#include "project/exporting/PreflightFinding.h"

namespace mt::project {

const char* PreflightCodeName(PreflightCode code) {
  static constexpr const char* kNames[] = {
      "ok",
      "export_no_sequence",
      "export_empty_sequence",
      "export_no_destination",
      "export_destination_not_absolute",
      "export_destination_is_folder",
      "export_destination_folder_missing",
      "export_destination_not_writable",
      "export_destination_extension_unsupported",
      "export_destination_is_source",
      "export_destination_queued",
      "export_staging_file_exists",
      "export_media_offline",
      "export_media_missing",
      "export_media_file_missing",
      "export_media_file_changed",
      "export_not_enough_space",
      "export_destination_exists",
      "export_sidecar_exists",
      "export_spoken_word_needs_burn_in",
      "export_unknown_format",
      "export_unknown_preset",
      "export_settings_invalid",
      "export_encoder_unavailable",
  };
  const auto index = static_cast<std::size_t>(code);
  return index < std::size(kNames) ? kNames[index] : "ok";
}

}  // namespace mt::project
