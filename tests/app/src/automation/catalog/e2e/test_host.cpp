// A stand-in for the running editor in the end-to-end tests of the automation
// road: it serves the small test tool table through the real automation host,
// prints "ready" and the session file's path once it listens, and ticks until
// its standard input closes.
#include "framework/automation/AutomationHost.h"
#include "framework/automation/SessionFile.h"
#include "framework/core/AppInfo.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

zk::automation::AutomationHostConfig FakeHostConfig();

int main() {
  zk::AppInfo info;
  info.displayName = L"Vedir Udedez";
  info.productCode = L"VedirUdedez";
  info.lowerCaseId = "vedirudedez";
  info.version = VU_VERSION;
  zk::InstallAppInfo(std::move(info));

  zk::automation::AutomationHost host(FakeHostConfig());
  std::string error;
  if (!host.Start(&error)) {
    std::fprintf(stderr, "the test host could not start: %s\n", error.c_str());
    return 1;
  }
  std::printf("ready %s\n", zk::automation::AutomationSessionPath()->c_str());
  std::fflush(stdout);
  for (;;) {
    host.Tick();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 5) > 0) {
      char byte = 0;
      if (::read(STDIN_FILENO, &byte, 1) <= 0) break;  // closed: the test is over
    }
  }
  host.Stop();
  return 0;
}
