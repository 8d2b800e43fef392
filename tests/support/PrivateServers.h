#pragma once

// Private servers for the integration tests of the Linux backends: an X server
// (Xvfb) and a D-Bus message bus (dbus-daemon) that belong to one test program.
//
// They never touch the user's display or session bus: Xvfb chooses a free
// display number itself and reports it (-displayfd), the bus listens on a
// socket in a folder of its own and reads a configuration written here (no
// service files, so nothing is ever activated). The environment is not
// changed; tests hand the display name or bus address to the backends.
//
// Every wait is bounded. A server that cannot start gives an empty optional
// and a reason for GTEST_SKIP(). A server is stopped by its destructor (TERM,
// then KILL after a bounded wait, and always reaped); when the test program
// dies without running destructors, the kernel kills the server with it
// (PR_SET_PDEATHSIG).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zk::platform::test {

// Long enough for a loaded machine running every test program at once.
inline constexpr std::chrono::seconds kServerStartTimeout{30};

// The full path of `program` found in PATH; empty when it is not there.
inline std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// A folder of its own under the test temp folder; empty on failure.
inline std::filesystem::path MakePrivateFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child process that reports one line on a pipe (its descriptor 3), with its
// standard error going to a log file.
class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Starts `program` (full path) with `args`. False, with the reason, when it
  // could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& log,
             std::string* reason) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      *reason = "no pipe";
      return false;
    }
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nullFd < 0 || logFd < 0) {
      for (int fd : {ends[0], ends[1], nullFd, logFd}) {
        if (fd >= 0) ::close(fd);
      }
      *reason = "cannot open /dev/null or the log file";
      return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls from here to exec.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction standard = {};
      standard.sa_handler = SIG_DFL;
      for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::sigaction(signal, &standard, nullptr);
      if (::dup2(nullFd, 0) < 0 || ::dup2(nullFd, 1) < 0 || ::dup2(logFd, 2) < 0) ::_exit(127);
      if (ends[1] == 3) {
        if (::fcntl(3, F_SETFD, 0) != 0) ::_exit(127);
      } else if (::dup2(ends[1], 3) < 0) {
        ::_exit(127);
      }
      if (::close_range(4, ~0U, 0) != 0) {
        for (int fd = 4; fd < 65536; ++fd) ::close(fd);
      }
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
    ::close(ends[1]);
    ::close(nullFd);
    ::close(logFd);
    if (pid < 0) {
      ::close(ends[0]);
      *reason = "fork failed";
      return false;
    }
    pid_ = pid;
    report_ = ends[0];
    return true;
  }

  // The first line the child writes on its descriptor 3, without the line
  // end. None when it closes the pipe, ends or does not write within
  // `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    for (;;) {
      const std::size_t end = line.find('\n');
      if (end != std::string::npos) return line.substr(0, end);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd fd{report_, POLLIN, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char buffer[256];
      const ssize_t count = ::read(report_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return std::nullopt;
      line.append(buffer, static_cast<std::size_t>(count));
    }
  }

  // Ends the child (TERM; KILL when it has not ended within five seconds)
  // and reaps it. Does nothing when it is not running.
  void Stop() {
    if (report_ >= 0) {
      ::close(report_);
      report_ = -1;
    }
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

// An Xvfb of this test program.
class PrivateXServer {
 public:
  ~PrivateXServer() {
    process_.Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // Starts one with a screen of `screen` (width x height x depth); none, with
  // the reason in `reason`, when it cannot.
  static std::unique_ptr<PrivateXServer> Start(std::string* reason, const std::string& screen = "64x64x24") {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
      *reason = "Xvfb is not installed";
      return nullptr;
    }
    std::unique_ptr<PrivateXServer> server(new PrivateXServer);
    server->folder_ = MakePrivateFolder("zk-xvfb");
    if (server->folder_.empty()) {
      *reason = "no temporary folder for the X server's log";
      return nullptr;
    }
    const std::filesystem::path log = server->folder_ / "Xvfb.log";
    // -displayfd: the server takes the first free display number and
    // writes it to descriptor 3 once it accepts clients. -noreset: the
    // last client leaving between tests does not restart it.
    if (!server->process_.Start(program, {"-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", screen},
                                log, reason)) {
      return nullptr;
    }
    const std::optional<std::string> number = server->process_.ReadLine(kServerStartTimeout);
    if (!number || number->empty() || number->find_first_not_of("0123456789") != std::string::npos) {
      server->process_.Stop();
      *reason = "Xvfb did not report a display within the time limit; its log: " + ReadWholeFile(log);
      return nullptr;
    }
    server->display_ = ":" + *number;
    return server;
  }

  // The display name (":N").
  const std::string& Display() const { return display_; }

 private:
  PrivateXServer() = default;
  ServerProcess process_;
  std::filesystem::path folder_;
  std::string display_;
};

// A dbus-daemon of this test program, with a configuration of its own: no
// services to activate, everyone may own names and call everyone.
class PrivateBus {
 public:
  ~PrivateBus() {
    process_.Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  static std::unique_ptr<PrivateBus> Start(std::string* reason) {
    const std::string program = FindProgram("dbus-daemon");
    if (program.empty()) {
      *reason = "dbus-daemon is not installed";
      return nullptr;
    }
    std::unique_ptr<PrivateBus> bus(new PrivateBus);
    bus->folder_ = MakePrivateFolder("zk-bus");
    if (bus->folder_.empty()) {
      *reason = "no temporary folder for the bus";
      return nullptr;
    }
    const std::filesystem::path config = bus->folder_ / "bus.conf";
    const std::filesystem::path log = bus->folder_ / "dbus-daemon.log";
    {
      std::ofstream out(config);
      out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig>\n"
             "  <type>session</type>\n"
             "  <listen>unix:path="
          << (bus->folder_ / "socket").string()
          << "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
             "    <allow eavesdrop=\"true\"/>\n"
             "    <allow own=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n";
      if (!out) {
        *reason = "cannot write the bus configuration";
        return nullptr;
      }
    }
    if (!bus->process_.Start(program,
                             {"--config-file=" + config.string(), "--print-address=3", "--nofork", "--nopidfile"}, log,
                             reason)) {
      return nullptr;
    }
    const std::optional<std::string> address = bus->process_.ReadLine(kServerStartTimeout);
    if (!address || address->empty()) {
      bus->process_.Stop();
      *reason = "dbus-daemon did not report its address within the time limit; its log: " + ReadWholeFile(log);
      return nullptr;
    }
    bus->address_ = *address;
    return bus;
  }

  // The bus address for g_dbus_connection_new_for_address.
  const std::string& Address() const { return address_; }

 private:
  PrivateBus() = default;
  ServerProcess process_;
  std::filesystem::path folder_;
  std::string address_;
};

}  // namespace zk::platform::test
