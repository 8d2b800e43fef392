#include "framework/automation/FrameworkTools.h"

#include "framework/automation/ToolSchemas.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <climits>

namespace zk::automation {

using zk::platform::Json;

namespace {

constexpr std::array<std::string_view, 11> kChoreographyNames = {
    "choreo_schema", "choreo_load",   "choreo_play",   "choreo_pause", "choreo_seek", "choreo_step",
    "choreo_stop",   "choreo_status", "choreo_record", "ui_find",      "ui_tree"};

ToolDefinition Inline(const char* name, const char* title, const char* description, Json schema) {
  ToolDefinition tool;
  tool.name = name;
  tool.title = title;
  tool.description = description;
  tool.input_schema = std::move(schema);
  tool.read_only = true;
  tool.idempotent = true;
  tool.destructive = false;
  return tool;
}

Json Properties(std::initializer_list<std::pair<const char*, Json>> members) {
  Json properties = Json::MakeObject();
  for (const auto& [name, schema] : members) properties.Set(name, schema);
  return properties;
}

Json Props(const char* description) {
  return ArraySchema(StringSchema("name=value"), 0, std::nullopt, false, description);
}

}  // namespace

std::vector<ToolDefinition> ChoreographyTools() {
  std::vector<ToolDefinition> tools;
  tools.push_back(Inline("choreo_schema", "Choreography Schema",
                         "The verbs, channels, easings, presets, and placement rules a choreography file may use. Read "
                         "this before writing one.",
                         EmptyObjectSchema()));
  tools.push_back(Inline(
      "choreo_load", "Load Choreography",
      "Reads a choreography file, resolves every target against the running interface, and reports its length and "
      "what it will move. Refuses and names the targets it could not find.",
      ObjectSchema(Properties({{"path", StringSchema("Path to a .choreo.json file.")},
                               {"props", Props("Values the file's own placeholders take, each written name=value. This "
                                               "is what renders one file once per theme.")}}),
                   {"path"})));
  tools.push_back(Inline(
      "choreo_play", "Play Choreography",
      "Plays the loaded choreography on the wall clock, for looking at it. A recording uses choreo_record instead, "
      "which steps a fixed clock.",
      ObjectSchema(Properties({{"from_seconds",
                                NumberSchema(0, std::nullopt,
                                             "Where to start, in seconds from the file's own beginning. Without it, "
                                             "play continues from where the choreography already is.")}}),
                   {})));
  tools.push_back(Inline("choreo_pause", "Pause Choreography", "Stops advancing without putting the interface back.",
                         EmptyObjectSchema()));
  tools.push_back(Inline(
      "choreo_seek", "Seek Choreography",
      "Moves to a position and re-applies what is drawn there. Does not re-run the cues that changed the "
      "application, and reports how many it passed over.",
      ObjectSchema(
          Properties({{"seconds",
                       NumberSchema(0, std::nullopt, "Where to move to, in seconds from the file's own beginning.")},
                      {"frame", IntegerSchema(0, std::nullopt,
                                              "Where to move to, in whole frames of the file's own rate. Give this or "
                                              "seconds, not both.")}}),
          {})));
  tools.push_back(Inline(
      "choreo_step", "Step Choreography", "Advances by whole frames of the file's own rate.",
      ObjectSchema(Properties({{"frames", IntegerSchema(-100000, 100000,
                                                        "How far to advance, in whole frames of the file's own rate. "
                                                        "Negative steps back.")}}),
                   {})));
  tools.push_back(Inline("choreo_stop", "Stop Choreography",
                         "Ends the performance and puts the interface back exactly as it was: every lifted panel "
                         "returned, the scrim cleared, the camera reset.",
                         EmptyObjectSchema()));
  tools.push_back(Inline("choreo_status", "Choreography Status",
                         "Where the performance is, what it is holding up, and what went wrong.", EmptyObjectSchema()));
  tools.push_back(Inline(
      "choreo_record", "Record Choreography",
      "Steps the choreography on a fixed frame clock and captures every frame before it is presented, so two takes "
      "of the same file are the same frames and a take can render larger than the display. Returns as soon as the "
      "take starts; ask choreo_status for its progress, and choreo_stop to cancel it.",
      ObjectSchema(
          Properties(
              {{"path", StringSchema("Choreography file to record. Omit to record the one already loaded.")},
               {"props", Props("Values the file's own placeholders take, each written name=value.")},
               {"out_dir", StringSchema("A folder for the png sink, or the pipe or file path for the pipe sink.")},
               {"sink", EnumSchema({"png", "pipe"},
                                   "png writes NNNNN.png into out_dir. pipe writes tightly packed BGRA for an encoder "
                                   "reading -f rawvideo -pix_fmt bgra.")},
               {"scale", NumberSchema(0.5, 4,
                                      "Interface scale to record at, so a take can be larger than the display. Without "
                                      "it, the file's own canvas scale is used.")},
               {"samples", IntegerSchema(1, 32,
                                         "Sub-frames averaged across the shutter, which is what makes motion blur. "
                                         "Without it, the file's own count is used, and it is ignored when the file's "
                                         "shutter is zero.")},
               {"settle_ticks", IntegerSchema(0, 600,
                                              "How long one frame may wait for the application before it is captured "
                                              "anyway and counted late. Settle ticks advance no motion, so how many a "
                                              "frame needs cannot change the picture.")},
               {"hold_canvas", BooleanSchema("Hold the window at the file's canvas size and scale, and put it back "
                                             "afterwards. False records at whatever size the window already is.")}}),
          {"out_dir"})));
  tools.push_back(
      Inline("ui_find", "Find Interface Element",
             "The bounds and visibility of one target, by the same name a choreography would use.",
             ObjectSchema(Properties({{"target", StringSchema("panel:<id> or element:<name>.")}}), {"target"})));
  tools.push_back(Inline(
      "ui_tree", "Interface Tree",
      "The named elements of the running interface with their bounds, so a choreography is written against names "
      "that exist.",
      ObjectSchema(
          Properties({{"depth", IntegerSchema(1, 64,
                                              "How many levels of the element tree to return, counting the "
                                              "root as one. A shallow read is the cheap way to find a panel; a "
                                              "deep one is how a control inside it is reached.")},
                      {"named_only", BooleanSchema("Omit elements with no name.")}}),
          {})));
  return tools;
}

bool IsChoreographyTool(std::string_view name) {
  for (const std::string_view known : kChoreographyNames) {
    if (known == name) return true;
  }
  return false;
}

std::vector<ToolDefinition> DesktopTools(const DesktopApplication&) {
  return {};
}

bool IsDesktopTool(std::string_view name) {
  return name == "desktop_state";
}

Json InspectDesktopEnvironment(const DesktopApplication&) {
  Json answer = Json::MakeObject();
  answer.Set("available", Json(false));
  answer.Set("customization_guide", Json::MakeArray());
  answer.Set("platform", Json("unsupported"));
  answer.Set("reason", Json("Desktop environment inspection is not available in this build."));
  return answer;
}

std::string DesktopResourceUri(const DesktopApplication& application) {
  return application.uri_scheme + "://system/desktop";
}

void AppendDesktopResource(std::vector<ResourceDefinition>&, const DesktopApplication&) {}

bool IsDesktopResourceUri(std::string_view, const DesktopApplication&) {
  return false;
}

ProcessState QueryProcessState(uint64_t processId) {
  if (processId < 1 || processId > static_cast<uint64_t>(INT_MAX)) return ProcessState::Unknown;
  if (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM) return ProcessState::Running;
  return errno == ESRCH ? ProcessState::Gone : ProcessState::Unknown;
}

bool ProcessIsRunning(uint64_t processId) {
  if (processId == 0) return false;
  if (processId > static_cast<uint64_t>(INT_MAX)) return true;
  return QueryProcessState(processId) != ProcessState::Gone;
}

std::optional<std::string> VisibleNativeDialogTitle(uint64_t) {
  return std::nullopt;
}

}  // namespace zk::automation
