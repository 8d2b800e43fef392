#include "app/mainview/AgentFollow.h"

#include "framework/core/Unicode.h"

#include <algorithm>
#include <initializer_list>

namespace mt::app {

using zk::platform::Json;

namespace {

bool ToolIs(std::string_view tool, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), tool) != names.end();
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

void ReadIds(const Json& object, const char* key, std::vector<uint64_t>& ids) {
  const Json& member = object[key];
  if (member.IsArray()) {
    for (const Json& element : member.AsArray()) {
      if (const uint64_t id = element.AsUint(0)) ids.push_back(id);
    }
  } else if (const uint64_t id = member.AsUint(0)) {
    ids.push_back(id);
  }
}

uint64_t ReadId(const Json& object, const char* key) {
  return object[key].AsUint(0);
}

uint64_t CollectMedia(const Json& arguments, const Json& result) {
  if (const uint64_t id = ReadId(result, "media_id")) return id;
  if (const uint64_t id = ReadId(arguments, "media_id")) return id;
  std::vector<uint64_t> ids;
  ReadIds(result, "media_ids", ids);
  ReadIds(arguments, "media_ids", ids);
  return ids.empty() ? 0 : ids.front();
}

std::wstring AgentStatus(std::string_view tool) {
  std::string words;
  bool upper = true;
  for (const char c : tool) {
    if (c == '_' || c == '-') {
      words += ' ';
      upper = true;
      continue;
    }
    words += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return L"Agent: " + zk::ToWide(words);
}

constexpr std::pair<std::string_view, project::ParamId> kParamSlugs[] = {
    {"position_x", project::ParamId::PositionX},
    {"position_y", project::ParamId::PositionY},
    {"scale", project::ParamId::Scale},
    {"scale_width", project::ParamId::ScaleX},
    {"rotation", project::ParamId::Rotation},
    {"anchor_x", project::ParamId::PivotX},
    {"anchor_y", project::ParamId::PivotY},
    {"uv_offset_u", project::ParamId::OffsetU},
    {"uv_offset_v", project::ParamId::OffsetV},
    {"uv_velocity_u", project::ParamId::VelocityU},
    {"uv_velocity_v", project::ParamId::VelocityV},
    {"uv_tile_u", project::ParamId::TileU},
    {"uv_tile_v", project::ParamId::TileV},
    {"uv_rotation", project::ParamId::UvRotation},
    {"opacity", project::ParamId::Opacity},
    {"crop_left", project::ParamId::CropLeft},
    {"crop_top", project::ParamId::CropTop},
    {"crop_right", project::ParamId::CropRight},
    {"crop_bottom", project::ParamId::CropBottom},
    {"audio_gain_db", project::ParamId::Volume},
    {"audio_pan", project::ParamId::Pan},
};

std::optional<project::ParamId> ParamFromKnownSlug(std::string_view slug) {
  for (const auto& [name, id] : kParamSlugs) {
    if (name == slug) return id;
  }
  return std::nullopt;
}

// What most editing tools reveal: the clips (the smallest one inspected) and the playhead.
void ClipsAndPlayhead(FollowIntent& intent, const std::vector<uint64_t>& clips) {
  intent.clipIds = clips;
  if (!clips.empty()) intent.primaryClipId = clips.front();
  intent.revealPlayhead = true;
}

}  // namespace

bool FollowIntent::Empty() const {
  return *this == FollowIntent{};
}

FollowIntent InterpretAgentFollow(std::string_view tool, const Json& arguments,
                                  const zk::automation::ToolCallResult& result) {
  FollowIntent intent;
  if (!result.ok) return intent;
  const Json& out = result.json;
  const std::wstring status = AgentStatus(tool);
  if (ToolIs(tool, {"project_state",
                    "sequence_state",
                    "transport_state",
                    "history_state",
                    "list_media",
                    "visual_catalog",
                    "creative_reference",
                    "smart_clips",
                    "ui_snapshot",
                    "ui_tree",
                    "ui_find",
                    "choreo_schema",
                    "choreo_status",
                    "desktop_state",
                    "list_fonts",
                    "list_audio_outputs",
                    "list_export_presets",
                    "export_settings",
                    "export_capabilities",
                    "playback_preview_status",
                    "cache_status",
                    "import_status",
                    "media_work_status",
                    "set_follow_agent_work",
                    "list_viewers"})) {
    const auto nonEmpty = [&](const char* key) { return !arguments[key].AsStringView().empty(); };
    if (tool == "list_media") {
      if (const uint64_t media = CollectMedia(arguments, out)) {
        intent.panels = {L"project"};
        intent.projectItemId = media;
        intent.status = status;
      }
    } else if (tool == "smart_clips") {
      if (nonEmpty("slug") || nonEmpty("effect") || nonEmpty("package")) {
        intent.panels = {L"smart-clips"};
        intent.status = status;
      }
    } else if (tool == "visual_catalog" || tool == "creative_reference") {
      if (nonEmpty("slug") || nonEmpty("package")) {
        intent.panels = {L"smart-clips"};
        intent.status = status;
      } else if (nonEmpty("effect")) {
        intent.panels = {L"effects"};
        intent.status = status;
      }
    }
    return intent;
  }
  if (tool.size() >= 7 && StartsWith(tool, "choreo_")) return intent;

  std::vector<uint64_t> clips;
  ReadIds(arguments, "clip_id", clips);
  ReadIds(arguments, "clip_ids", clips);
  ReadIds(out, "clip_id", clips);
  ReadIds(out, "clip_ids", clips);
  ReadIds(out, "created_clip_ids", clips);
  std::sort(clips.begin(), clips.end());
  clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
  const uint64_t media = CollectMedia(arguments, out);
  uint64_t sequence = ReadId(arguments, "sequence_id");
  if (sequence == 0) sequence = ReadId(out, "sequence_id");
  if (sequence == 0) sequence = ReadId(out, "active_sequence_id");

  if (ToolIs(tool, {"open_viewer", "set_viewer_binding", "mask_state"})) return intent;
  intent.sequenceId = sequence;
  intent.status = status;
  if (ToolIs(tool, {"step_frames", "set_playhead", "set_playback"})) {
    intent.revealPlayhead = tool == "set_playback" ? arguments["playing"].AsBool(false) : true;
    intent.panels = arguments["viewer"].AsStringView() == "source" ? std::vector<std::wstring>{L"source"}
                                                                   : std::vector<std::wstring>{L"timeline", L"program"};
  } else if (ToolIs(tool, {"create_sequence", "sync_nested_clips", "set_active_sequence"})) {
    intent.panels = {L"timeline", L"program"};
  } else if (ToolIs(tool, {"set_clip_parameter", "reset_clip_parameter", "set_clip_parameter_animation",
                           "set_clip_parameter_curve", "remove_clip_keyframe", "set_clip_keyframe_interpolation",
                           "set_clip_fade", "set_clip_speed", "set_blend_mode", "set_scale_mode", "set_uniform_scale",
                           "set_scale_filter", "set_clip_background", "set_uv_transform", "apply_kinetic_move",
                           "set_clip_channel_level", "set_clip_channel_mute", "normalize_loudness"})) {
    intent.panels = {L"properties", L"program"};
    ClipsAndPlayhead(intent, clips);
    intent.parameter = ParamFromKnownSlug(arguments["parameter"].AsStringView());
  } else if (ToolIs(tool, {"add_effect", "remove_effect", "set_effect_parameter", "reset_effect_parameter",
                           "set_effect_enabled", "move_effect", "set_effect_parameter_animation",
                           "set_effect_parameter_curve", "remove_effect_keyframe", "set_effect_keyframe_interpolation",
                           "duplicate_effect", "reset_effect", "apply_effect_preset", "copy_effect", "paste_effect"})) {
    intent.panels = ToolIs(tool, {"add_effect", "apply_effect_preset"})
                        ? std::vector<std::wstring>{L"effects", L"properties", L"program"}
                        : std::vector<std::wstring>{L"properties", L"program"};
    ClipsAndPlayhead(intent, clips);
    project::EffectType type{};
    const std::string_view key = arguments["effect"].AsStringView();
    if (!key.empty() && project::EffectTypeFromKey(key, type)) {
      intent.effectType = type;
      intent.effectParameter = zk::ToWide(arguments["parameter"].AsStringView());
    }
  } else if (ToolIs(tool, {"apply_look", "auto_balance"})) {
    intent.panels = {L"looks", L"color", L"properties", L"program"};
    ClipsAndPlayhead(intent, clips);
  } else if (ToolIs(tool, {"add_transition", "set_transition", "move_transition", "remove_transition"})) {
    intent.panels = tool == "add_transition" ? std::vector<std::wstring>{L"transitions", L"properties", L"timeline"}
                                             : std::vector<std::wstring>{L"properties", L"timeline"};
    ClipsAndPlayhead(intent, clips);
  } else if (ToolIs(tool, {"add_mask", "set_mask_parameter", "remove_mask", "add_mask_area", "remove_mask_area",
                           "edit_mask"})) {
    intent.panels = {L"program", L"properties"};
    intent.clipIds = clips;
    if (!clips.empty()) intent.primaryClipId = clips.front();
  } else if (ToolIs(tool, {"place_smart_clip", "add_graphic", "add_lottie", "add_particle_clip", "add_backdrop_clip",
                           "add_title", "set_title_text", "set_title_style", "set_title_animation",
                           "set_graphic_parameter", "reset_graphic_parameter", "set_generated_parameter",
                           "reset_generated_parameter", "set_generated_parameter_animation",
                           "set_generated_parameter_curve", "add_blank_clip", "set_blank_color"})) {
    intent.panels =
        ToolIs(tool, {"place_smart_clip", "add_graphic", "add_lottie", "add_particle_clip", "add_backdrop_clip"})
            ? std::vector<std::wstring>{L"smart-clips", L"properties", L"timeline"}
            : std::vector<std::wstring>{L"properties", L"timeline"};
    ClipsAndPlayhead(intent, clips);
  } else if (ToolIs(tool, {"import_media", "import_image_sequence", "import_project", "rename_media",
                           "set_media_label_color", "set_media_poster_frame", "interpret_footage", "relink_media",
                           "relink_media_folder", "optimize_media", "move_to_folder", "delete_media", "reveal_media",
                           "create_folder", "rename_folder", "delete_folder"})) {
    intent.panels = {L"project"};
    intent.projectItemId = media;
    if (intent.projectItemId == 0) intent.projectItemId = ReadId(arguments, "folder_id");
    if (intent.projectItemId == 0) intent.projectItemId = ReadId(arguments, "bin_id");
  } else if (ToolIs(tool, {"set_source_media", "set_source_sequence", "set_source_marks"})) {
    intent.panels = {L"source"};
    intent.projectItemId = media;
  } else if (tool.size() >= 10 && StartsWith(tool, "transcribe")) {
    intent.panels = {L"transcribe"};
  } else if (ToolIs(tool, {"set_transcript", "edit_transcript_cue", "set_captions", "set_caption_style",
                           "set_caption_rules", "add_captions", "set_caption_clip", "make_titles"})) {
    intent.panels = {L"transcript"};
    ClipsAndPlayhead(intent, clips);
  } else if ((tool.size() >= 14 && StartsWith(tool, "transcript_cut")) ||
             ToolIs(tool, {"delete_transcript_lines", "move_transcript_lines", "group_transcript_lines",
                           "ungroup_transcript_group", "create_transcript_cut_sequence"})) {
    intent.panels = {L"transcript-cut"};
    intent.revealPlayhead = true;
  } else if (StartsWith(tool, "narrate_")) {
    intent.panels = {L"narrate"};
  } else if (StartsWith(tool, "teleprompter_")) {
    intent.panels = {L"teleprompter"};
  } else if (ToolIs(tool, {"add_markers", "set_marker_details", "remove_markers", "cut_on_beats", "distribute_to_beats",
                           "set_clip_show_beats"})) {
    intent.panels = {L"timeline"};
    ClipsAndPlayhead(intent, clips);
  } else if (tool == "select_clips") {
    intent.panels = {L"timeline"};
    intent.clipIds = clips;
    if (!clips.empty()) {
      intent.revealPlayhead = true;
      intent.primaryClipId = clips.front();
    }
  } else if (ToolIs(tool, {"frame_image", "describe_frame"})) {
    intent.panels = {L"program"};
    intent.revealPlayhead = true;
  } else if (!clips.empty()) {
    intent.panels = {L"timeline"};
    ClipsAndPlayhead(intent, clips);
  } else if (media != 0) {
    intent.panels = {L"project"};
    intent.projectItemId = media;
  } else {
    intent.status.clear();  // only the sequence
  }
  return intent;
}

void AgentFollowController::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    pending_.reset();
    suppressed_ = false;
    elapsed_ = 0.0;
  }
}

void AgentFollowController::Observe(std::string_view tool, const Json& arguments,
                                    const zk::automation::ToolCallResult& result) {
  if (!enabled_) return;
  FollowIntent next = InterpretAgentFollow(tool, arguments, result);
  if (next.Empty()) return;
  suppressed_ = false;
  if (!pending_) {
    pending_ = std::move(next);
  } else {
    FollowIntent& p = *pending_;
    if (!next.panels.empty()) p.panels = std::move(next.panels);
    if (!next.clipIds.empty()) p.clipIds = std::move(next.clipIds);
    if (next.primaryClipId != 0) p.primaryClipId = next.primaryClipId;
    if (next.sequenceId != 0) p.sequenceId = next.sequenceId;
    if (next.projectItemId != 0) p.projectItemId = next.projectItemId;
    if (next.parameter) p.parameter = next.parameter;
    if (next.effectType) {
      p.effectType = next.effectType;
      p.effectParameter = std::move(next.effectParameter);
    }
    if (!next.status.empty()) p.status = std::move(next.status);
    p.revealPlayhead = p.revealPlayhead || next.revealPlayhead;
  }
  elapsed_ = 0.0;
}

void AgentFollowController::Tick(double seconds) {
  if (enabled_ && seconds > 0 && pending_) elapsed_ += seconds;
}

std::optional<FollowIntent> AgentFollowController::TakeReady() {
  if (!enabled_ || suppressed_ || !pending_ || elapsed_ < 0.2) return std::nullopt;
  std::optional<FollowIntent> ready = std::move(pending_);
  pending_.reset();
  elapsed_ = 0.0;
  return ready;
}

void AgentFollowController::NoteUserViewChange() {
  // A view the user changes while nothing waits is theirs: hold back nothing
  // already pending, but do not reveal on top of it until the agent acts again.
  if (enabled_ && !pending_) suppressed_ = true;
}

}  // namespace mt::app
