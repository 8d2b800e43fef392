#pragma once

// A private PulseAudio daemon for one test program: a null sink named
// "vu_speakers" (its description is non-ASCII UTF-8) and a null source
// "vu_mic", in a temporary runtime folder, reached through PULSE_SERVER. While
// it runs the audio backend is forced to PulseAudio, so AudioDevice::Create and
// the enumeration use it; Stop restores the environment and the backend choice.
//
// Start answers an empty text once the daemon answers, else the reason for
// GTEST_SKIP() (not installed, did not start, did not answer). Every wait is
// bounded.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/linux/AudioBackend.h"
#include "support/PrivateServers.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"

namespace zk::audio::test {

class PrivatePulseDaemon {
 public:
  PrivatePulseDaemon() = default;
  PrivatePulseDaemon(const PrivatePulseDaemon&) = delete;
  PrivatePulseDaemon& operator=(const PrivatePulseDaemon&) = delete;
  ~PrivatePulseDaemon() { Stop(); }

  std::string Start() {
    const std::string program = zk::platform::test::FindProgram("pulseaudio");
    if (program.empty()) return "pulseaudio is not installed (Debian package pulseaudio).";
    folder_ = zk::platform::test::MakePrivateFolder("pulse");
    if (folder_.empty()) return "no private folder for the daemon";
    std::filesystem::create_directories(folder_ / "runtime");
    const std::string socket = (folder_ / "native").string();
    env_.push_back(std::make_unique<zk::test::ScopedEnv>("HOME", folder_.string()));
    env_.push_back(std::make_unique<zk::test::ScopedEnv>("XDG_RUNTIME_DIR", (folder_ / "runtime").string()));
    env_.push_back(std::make_unique<zk::test::ScopedEnv>("PULSE_RUNTIME_PATH", (folder_ / "runtime").string()));
    env_.push_back(std::make_unique<zk::test::ScopedEnv>("PULSE_STATE_PATH", (folder_ / "state").string()));
    env_.push_back(std::make_unique<zk::test::ScopedEnv>("PULSE_SERVER", "unix:" + socket));
    env_.push_back(std::make_unique<zk::test::ScopedEnv>(kAudioBackendVariable, std::nullopt));
    std::string reason;
    const bool started = daemon_.Start(
        program,
        {"--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "-n", "--disallow-exit", "--log-target=stderr",
         "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
         "--load=module-null-sink sink_name=vu_speakers sink_properties='device.description=\"Haut-parleurs "
         "\xc3\xa9t\xc3\xa9\"'",
         "--load=module-null-source source_name=vu_mic"},
        folder_ / "pulse.log", &reason);
    if (!started) return "pulseaudio could not be started: " + reason;
    // The daemon reports nothing on descriptor 3; it is ready once a client connects.
    if (!zk::platform::testing::WaitUntil([] { return ProbeAudioBackend() == AudioBackend::PulseAudio; },
                                          "the private PulseAudio daemon", std::chrono::seconds(20))) {
      return "the private PulseAudio daemon did not answer: " +
             zk::platform::test::ReadWholeFile(folder_ / "pulse.log");
    }
    env_.push_back(std::make_unique<zk::test::ScopedEnv>(kAudioBackendVariable, "pulse"));
    ForgetAudioBackendChoice();
    return {};
  }

  void Stop() {
    daemon_.Stop();
    while (!env_.empty()) env_.pop_back();  // restored in the reverse order of setting
    ForgetAudioBackendChoice();
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<zk::test::ScopedEnv>> env_;
  zk::platform::test::ServerProcess daemon_;
};

}  // namespace zk::audio::test
