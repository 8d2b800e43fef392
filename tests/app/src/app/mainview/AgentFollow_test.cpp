#include "app/mainview/AgentFollow.h"

#include <gtest/gtest.h>

namespace mt::app {
namespace {

using zk::automation::ToolCallResult;
using zk::platform::Json;

Json Parsed(const char* text) {
  Json value;
  EXPECT_TRUE(Json::Parse(text, &value)) << text;
  return value;
}

ToolCallResult Ok(const char* json = "{}") {
  return ToolCallResult::Success(Parsed(json));
}

TEST(AgentFollow, CallsThatRevealNothing) {
  for (const char* tool : {"project_state", "choreo_load", "open_viewer", "mask_state", "sequence_state"}) {
    EXPECT_TRUE(InterpretAgentFollow(tool, Parsed(R"({"clip_id": 3})"), Ok()).Empty()) << tool;
  }
  EXPECT_TRUE(InterpretAgentFollow("set_clip_parameter", Parsed(R"({"clip_id": 3})"),
                                   ToolCallResult::Error("edit_rejected", "no"))
                  .Empty());
  EXPECT_TRUE(InterpretAgentFollow("some_tool", Json::MakeObject(), Ok()).Empty()) << "nothing to point at";
}

TEST(AgentFollow, WhatEachFamilyReveals) {
  const FollowIntent clips =
      InterpretAgentFollow("set_clip_parameter", Parsed(R"({"clip_ids": [9, 3, 9, 0], "parameter": "opacity"})"),
                           Ok(R"({"sequence_id": 4})"));
  EXPECT_EQ(clips.clipIds, (std::vector<uint64_t>{3, 9}));
  EXPECT_EQ(clips.primaryClipId, 3u);
  EXPECT_EQ(clips.sequenceId, 4u);
  EXPECT_EQ(clips.parameter, project::ParamId::Opacity);
  EXPECT_EQ(clips.panels, (std::vector<std::wstring>{L"properties", L"program"}));
  EXPECT_TRUE(clips.revealPlayhead);
  EXPECT_EQ(clips.status, L"Agent: Set Clip Parameter");
  EXPECT_FALSE(InterpretAgentFollow("set_clip_parameter", Parsed(R"({"clip_id": 7, "parameter": "brightness"})"), Ok())
                   .parameter.has_value());
  EXPECT_EQ(InterpretAgentFollow("trim_clip", Parsed(R"({"clip_id": [7]})"), Ok()).clipIds, (std::vector<uint64_t>{7}));

  const FollowIntent paused = InterpretAgentFollow("set_playback", Parsed(R"({"playing": false})"), Ok());
  EXPECT_EQ(paused.panels, (std::vector<std::wstring>{L"timeline", L"program"}));
  EXPECT_FALSE(paused.revealPlayhead);

  const FollowIntent media = InterpretAgentFollow("import_media", Json::MakeObject(), Ok(R"({"media_ids": [12, 13]})"));
  EXPECT_EQ(media.panels, (std::vector<std::wstring>{L"project"}));
  EXPECT_EQ(media.projectItemId, 12u);
  EXPECT_EQ(InterpretAgentFollow("list_media", Json::MakeObject(), Ok(R"({"media_id": 5})")).projectItemId, 5u);
  EXPECT_EQ(InterpretAgentFollow("teleprompter_scroll", Json::MakeObject(), Ok()).panels,
            (std::vector<std::wstring>{L"teleprompter"}));
}

TEST(AgentFollow, TheControllerMergesABurstAndReleasesAfterAPause) {
  AgentFollowController controller;
  controller.Observe("trim_clip", Parsed(R"({"clip_id": 5})"), Ok());
  EXPECT_FALSE(controller.Pending().has_value()) << "off: nothing is kept";
  controller.SetEnabled(true);
  controller.Observe("trim_clip", Parsed(R"({"clip_id": 5})"), Ok());
  controller.Tick(0.1);
  controller.Observe("set_playhead", Json::MakeObject(), Ok());
  controller.Tick(0.1);
  EXPECT_FALSE(controller.TakeReady().has_value()) << "0.1 s after the last call";
  controller.Tick(0.0);
  controller.Tick(-1.0);
  EXPECT_FALSE(controller.TakeReady().has_value());
  controller.Tick(0.1);
  const std::optional<FollowIntent> ready = controller.TakeReady();
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->clipIds, (std::vector<uint64_t>{5}));
  EXPECT_EQ(ready->status, L"Agent: Set Playhead");
  EXPECT_FALSE(controller.TakeReady().has_value());

  controller.Observe("trim_clip", Parsed(R"({"clip_id": 6})"), Ok());
  controller.SetEnabled(false);
  controller.SetEnabled(true);
  controller.Tick(1.0);
  EXPECT_FALSE(controller.TakeReady().has_value()) << "switching off dropped it";
}

}  // namespace
}  // namespace mt::app
