// Router hand-over order, the level meter and the listing order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/audio/devices/AudioDevice.h"
#include "framework/audio/devices/SoundDeviceRouter.h"

namespace zk::audio {
namespace {

struct RouterLog {
  std::vector<std::string> events;
  bool mainReleased = false;
  bool editorAcquires = true;

  SoundDeviceEndpoint Endpoint(const std::string& name, bool* released, bool* acquires) {
    SoundDeviceEndpoint e;
    e.release = [this, name] { events.push_back(name + ".release"); };
    if (released) e.released = [released] { return *released; };
    e.acquire = [this, name, acquires] {
      events.push_back(name + ".acquire");
      return acquires == nullptr || *acquires;
    };
    e.onReleased = [this, name] { events.push_back(name + ".onReleased"); };
    return e;
  }
};

TEST(SoundDeviceRouter, HandsOverOnlyOnceTheHolderHasLetGo) {
  RouterLog log;
  SoundDeviceRouter router;
  router.Bind(SoundDeviceClient::Main, log.Endpoint("main", &log.mainReleased, nullptr));
  router.Bind(SoundDeviceClient::Editor, log.Endpoint("editor", nullptr, &log.editorAcquires));
  router.Request(SoundDeviceClient::Main, [&](bool ok) { log.events.push_back(ok ? "main:true" : "main:false"); });
  EXPECT_EQ(router.Active(), SoundDeviceClient::Main);
  log.events.clear();

  router.Request(SoundDeviceClient::Editor, [&](bool ok) { log.events.push_back(ok ? "f:true" : "f:false"); });
  router.Tick();
  router.Tick();
  EXPECT_EQ(log.events, (std::vector<std::string>{"main.release"}));
  log.mainReleased = true;
  router.Tick();
  EXPECT_EQ(log.events, (std::vector<std::string>{"main.release", "main.onReleased", "editor.acquire", "f:true"}));
  EXPECT_EQ(router.Active(), SoundDeviceClient::Editor);
  EXPECT_FALSE(router.SwitchPending());
}

TEST(SoundDeviceRouter, SameClientCompletesAtOnceAndANewerRequestFailsTheOlder) {
  RouterLog log;
  bool released = false;
  SoundDeviceRouter router;
  router.Bind(SoundDeviceClient::Main, log.Endpoint("main", &released, nullptr));
  router.Bind(SoundDeviceClient::Editor, log.Endpoint("editor", nullptr, nullptr));
  router.Request(SoundDeviceClient::Main, {});
  std::vector<std::string> outcomes;
  router.Request(SoundDeviceClient::Main, [&](bool ok) { outcomes.push_back(ok ? "same:true" : "same:false"); });
  EXPECT_EQ(outcomes, (std::vector<std::string>{"same:true"}));
  router.Request(SoundDeviceClient::Editor, [&](bool ok) { outcomes.push_back(ok ? "first:true" : "first:false"); });
  router.Request(SoundDeviceClient::Main, [&](bool ok) { outcomes.push_back(ok ? "g:true" : "g:false"); });
  EXPECT_EQ(outcomes[1], "first:false");
  // Main still holds the device: the second request completes at once.
  EXPECT_EQ(outcomes.back(), "g:true");
}

TEST(SoundDeviceRouter, RefusedAcquireLeavesNoClientActive) {
  RouterLog log;
  bool refuses = false;
  SoundDeviceRouter router;
  router.Bind(SoundDeviceClient::Editor, log.Endpoint("editor", nullptr, &refuses));
  std::vector<bool> outcomes;
  router.Request(SoundDeviceClient::Editor, [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(outcomes, (std::vector<bool>{false}));
  EXPECT_EQ(router.Active(), SoundDeviceClient::None);
  EXPECT_EQ(router.Endpoint(static_cast<SoundDeviceClient>(7)), nullptr);
  router.Request(static_cast<SoundDeviceClient>(7), [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(outcomes.back(), false);
  router.Request(SoundDeviceClient::None, [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(outcomes.back(), true);  // None while nothing holds the device: already free
}

TEST(AudioLevelMeter, PeaksPerChannelTakenOnce) {
  AudioLevelMeter meter;
  const float frames[6] = {0.1f, -0.9f, -0.4f, 0.2f, 0.3f, 0.0f};
  meter.PublishInterleaved(frames, 3);  // no channels yet: ignored
  meter.Reset(2);
  meter.PublishInterleaved(frames, 3);
  LevelSnapshot s = meter.Take();
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.peaks[0], 0.4f);
  EXPECT_EQ(s.peaks[1], 0.9f);
  EXPECT_EQ(meter.Take().peaks[1], 0.0f);
  const float left[2] = {0.5f, -0.7f};
  const float* planes[2] = {left, nullptr};
  meter.PublishPlanar(planes, 2);
  s = meter.Take();
  EXPECT_EQ(s.peaks[0], 0.7f);
  EXPECT_EQ(s.peaks[1], 0.0f);
  meter.Reset(40);
  EXPECT_EQ(meter.Channels(), 32);
}

TEST(DeviceListing, DefaultFirstThenNamesForOutputsAndSystemOrderForInputs) {
  auto info = [](const char* id, const wchar_t* name, bool def) { return AudioDeviceInfo{id, name, def, 48000, 2}; };
  std::vector<AudioDeviceInfo> outputs{info("b", L"B", false), info("a", L"A", true)};
  SortOutputDevices(outputs);
  EXPECT_EQ(outputs[0].deviceId, "a");
  std::vector<AudioDeviceInfo> names{info("1", L"Ab", false), info("2", L"A", false), info("3", L"\u00c9cran", false)};
  SortOutputDevices(names);
  EXPECT_EQ(names[0].deviceId, "2");
  EXPECT_EQ(names[1].deviceId, "1");
  std::vector<AudioDeviceInfo> inputs{info("z", L"Z", false), info("y", L"Y", false), info("d", L"D", true)};
  SortInputDevices(inputs);
  EXPECT_EQ(inputs[0].deviceId, "d");
  EXPECT_EQ(inputs[1].deviceId, "z");
  EXPECT_EQ(inputs[2].deviceId, "y");
}

TEST(AudioSession, HooksAnswerTheirFixedValues) {
  EXPECT_TRUE(ActivatePlaybackSession());
  EXPECT_TRUE(ActivateCaptureSession());
  EXPECT_FALSE(PlaybackSessionActive());
  EXPECT_EQ(TakePlaybackSessionEvent(), 0);
}

}  // namespace
}  // namespace zk::audio
