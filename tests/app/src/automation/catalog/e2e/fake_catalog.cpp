// A small tool table standing in for the application's catalog in the
// end-to-end tests of the automation road: one tool per execution mode, one
// that always fails, and one with a rich argument schema. The test host serves
// it; the test build of the command line carries it.
#include "automation/catalog/ToolCatalog.h"
#include "framework/automation/AutomationHost.h"
#include "framework/automation/ToolSchemas.h"

#include <chrono>
#include <thread>

namespace {

using zk::automation::ToolCallResult;
using zk::automation::ToolDefinition;
using zk::platform::Json;

ToolDefinition Tool(const char* name, const char* description, Json schema) {
  ToolDefinition tool;
  tool.name = name;
  tool.title = name;
  tool.description = description;
  tool.input_schema = std::move(schema);
  return tool;
}

Json CountSchema() {
  Json properties = Json::MakeObject();
  properties.Set("n", zk::automation::IntegerSchema(0, 1000, "A count."));
  return zk::automation::ObjectSchema(properties, {"n"});
}

std::vector<ToolDefinition> MakeTools() {
  ToolDefinition echo = Tool("echo_clip", "Answers with the arguments it was given.", Json());
  Json range = Json::MakeObject();
  range.Set("start", zk::automation::NumberSchema(0, std::nullopt, "Seconds."));
  range.Set("end", zk::automation::NumberSchema(0, std::nullopt, "Seconds."));
  Json properties = Json::MakeObject();
  properties.Set("clip_id", zk::automation::IntegerSchema(1, std::nullopt, "The clip."));
  properties.Set("mode", zk::automation::EnumSchema({"ripple", "overwrite"}, "How to edit."));
  properties.Set("tags", zk::automation::ArraySchema(zk::automation::StringSchema(""), 0, 4, true, "Labels."));
  properties.Set("range", zk::automation::ObjectSchema(range, {"start"}));
  properties.Set("loop", zk::automation::BooleanSchema("Repeat."));
  echo.input_schema = zk::automation::ObjectSchema(properties, {"clip_id"});
  echo.read_only = true;

  ToolDefinition doubled = Tool("double_off_thread", "Doubles n on a worker thread.", CountSchema());
  doubled.off_thread = true;
  ToolDefinition prepared = Tool("import_prepared", "Prepares n, then commits it.", CountSchema());
  prepared.prepared = true;
  ToolDefinition deferred = Tool("render_deferred", "Answers n later; with n 0 it never answers.", CountSchema());
  deferred.deferred = true;
  ToolDefinition fails = Tool("always_fails", "Refuses every call.", zk::automation::EmptyObjectSchema());
  return {echo, doubled, prepared, deferred, fails};
}

Json CountResult(int64_t n) {
  Json out = Json::MakeObject();
  out.Set("n", Json(n));
  return out;
}

}  // namespace

namespace mt::automation {

const std::vector<zk::automation::ToolDefinition>& ToolCatalog() {
  static const std::vector<zk::automation::ToolDefinition> tools = MakeTools();
  return tools;
}

}  // namespace mt::automation

zk::automation::AutomationHostConfig FakeHostConfig() {
  zk::automation::AutomationHostConfig config;
  config.tools = mt::automation::ToolCatalog();
  config.application_name = "VedirUdedez";
  config.deferred_timeout_ms = 1500;
  config.call = [](std::string_view tool, const Json& arguments) {
    if (tool == "always_fails") return ToolCallResult::Error("edit_rejected", "the clip is on a locked track");
    Json out = Json::MakeObject();
    out.Set("echo", arguments);
    return ToolCallResult::Success(out);
  };
  config.call_off_thread = [](std::string_view, const Json& arguments, const std::atomic<bool>&) {
    return ToolCallResult::Success(CountResult(arguments["n"].AsInt() * 2));
  };
  config.prepare = [](std::string_view, const Json& arguments, const std::atomic<bool>&) {
    zk::automation::PreparedToolCall call;
    call.state = std::make_shared<int64_t>(arguments["n"].AsInt());
    return call;
  };
  config.commit = [](std::string_view, std::shared_ptr<void> state) {
    return ToolCallResult::Success(CountResult(*static_cast<int64_t*>(state.get()) + 1));
  };
  config.call_deferred = [](std::string_view, const Json& arguments, zk::automation::DeferredReply reply) {
    const int64_t n = arguments["n"].AsInt();
    if (n == 0) return;  // never answers: the host's deadline does
    std::thread([reply, n] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      reply.Complete(ToolCallResult::Success(CountResult(n)));
    }).detach();
  };
  return config;
}
