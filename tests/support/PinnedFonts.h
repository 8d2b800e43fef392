#pragma once
// Test helper: makes fontconfig read the test font configuration (tests/data/fonts),
// so that family resolution and fallback give the same faces on every machine. Call it
// before anything asks fontconfig a question (a test environment or the first line of
// the test); later calls do nothing.

#include <cstdlib>

namespace zk::test {

inline void PinTestFonts() {
  static const bool pinned = [] {
    ::setenv("FONTCONFIG_FILE", VU_TEST_DATA_DIR "/fonts/fonts.conf", 1);
    return true;
  }();
  (void)pinned;
}

}  // namespace zk::test
