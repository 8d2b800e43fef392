#pragma once
// Test helper: the process runs under a German locale (decimal comma, thousands point)
// for the life of the object, built at test time with localedef from the system's
// locale sources into a temporary folder; the former locale is put back afterwards.
// Built() is false when localedef cannot build the locale here (the test then skips);
// Active() tells that the process really runs under it.
//
// glibc keeps the split LOCPATH until exit (freed only by its own exit hook, which the
// leak checker does not run): a test program using this defines
//   extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zk::test {

class ScopedGermanLocale {
 public:
  ScopedGermanLocale() : dir_("locale"), previous_(std::setlocale(LC_ALL, nullptr)) {
    const std::string target = (dir_.path() / "de_DE.UTF-8").string();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    built_ = true;
    locpath_ = std::make_unique<ScopedEnv>("LOCPATH", dir_.path().string());
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && std::string(std::localeconv()->decimal_point) == ",";
  }
  ~ScopedGermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedGermanLocale(const ScopedGermanLocale&) = delete;
  ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;

  bool Built() const { return built_; }
  bool Active() const { return active_; }

 private:
  TempDir dir_;
  std::string previous_;
  std::unique_ptr<ScopedEnv> locpath_;
  bool built_ = false;
  bool active_ = false;
};

}  // namespace zk::test
