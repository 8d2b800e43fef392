#pragma once
// The command type every edit of a project is, and the answer of the edit functions that
// the generic project and sequence edits run.

#include <cstdint>
#include <memory>

#include "framework/core/Command.h"

namespace mt::project {

class Project;

using ProjectCommand = zk::Command<Project>;
// Factories return this; an empty pointer means the factory refused (a factory that can
// say why fills its `Refusal* why` argument, Refusal.h).
using ProjectCommandPtr = std::unique_ptr<ProjectCommand>;

enum class EditResult : int32_t {
  Failed = 0,
  Changed = 1,
  Unchanged = 2,  // nothing needed changing
};

}  // namespace mt::project
