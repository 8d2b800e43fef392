#pragma once
// Helpers of the section reader tests: JSON from text, and a patch of one member of an
// object (by a "/"-separated path) so that tables of bad values can start from one good
// object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"
#include "support/TempDir.h"

namespace mt::project::testing {

using zk::platform::Json;

inline Json J(std::string_view text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error << " in " << text;
  return value;
}

// Text meaning "remove the member" in a patch.
inline constexpr std::string_view kAbsent = "<absent>";

// A copy of `base` with the member at `path` ("a/b/c") replaced by the JSON `text`, or
// removed when `text` is kAbsent. An empty path replaces the whole value.
inline Json Patched(const Json& base, std::string_view path, std::string_view text) {
  if (path.empty()) return J(text);
  const size_t slash = path.find('/');
  const std::string key(path.substr(0, slash));
  Json::ObjectType members = base.AsObject();
  if (slash == std::string_view::npos) {
    if (text == kAbsent) {
      members.erase(key);
    } else {
      members[key] = J(text);
    }
  } else {
    members[key] = Patched(base[key], path.substr(slash + 1), text);
  }
  return Json(std::move(members));
}

// One bad value of a reader table: where it is patched, what it becomes, and the
// message the reader must give.
struct BadCase {
  const char* path;
  const char* text;
  const char* message;
};

inline std::ostream& operator<<(std::ostream& out, const BadCase& c) {
  return out << c.path << " = " << c.text;
}

// A fresh folder for one test, removed at the end. Files are made with Touch.
struct ScratchFolder : zk::test::TempDir {
  ScratchFolder() : TempDir("vu-sections") {}

  // Creates the file (and its folders) below the scratch folder; returns its path.
  std::filesystem::path Touch(const std::filesystem::path& relative) const {
    const std::filesystem::path file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    return file;
  }
};

}  // namespace mt::project::testing
