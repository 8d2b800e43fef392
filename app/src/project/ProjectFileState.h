#pragma once
// What was last observed of the project file on disk, so that a later change of the
// file by another program can be noticed. When the file could not be read every field
// is empty or zero and `observed` is false.

#include <cstdint>
#include <string>

namespace mt::project {

struct ProjectFileState {
  std::string path;       // normalized path of the file (UTF-8 bytes)
  uint64_t size = 0;      // size in bytes
  uint64_t hash = 0;      // 64-bit FNV-1a of the file's bytes (standard basis and prime)
  bool observed = false;  // true when the fields above describe a file that was read

  friend bool operator==(const ProjectFileState&, const ProjectFileState&) = default;
};

}  // namespace mt::project
