#pragma once
// The sequence edit of one effect parameter of one clip. Its change set is the clip's
// range (with its transitions) before and after the edit, and successive writes of the
// same clip, effect, parameter path and time fold into one undo step (a slider drag).

#include <cstdint>
#include <string>

#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

class EffectParameterEdit : public SequenceEdit {
 public:
  // `effectId` 0 addresses the clip's own generated-visual parameters; `path` is the
  // parameter path or the caller's folding key; `time` the sequence time written.
  EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                      int64_t time, EditFunction edit);

  // Absorbs a newer EffectParameterEdit (or one derived from it) with an equal clip id,
  // effect id, path (exact) and time; the sequence id is not compared.
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

  uint64_t ClipId() const noexcept { return clipId_; }
  uint64_t EffectId() const noexcept { return effectId_; }
  const std::wstring& Path() const noexcept { return path_; }
  int64_t Time() const noexcept { return time_; }

 private:
  uint64_t clipId_ = 0;
  uint64_t effectId_ = 0;
  std::wstring path_;
  int64_t time_ = 0;
};

}  // namespace mt::project::commands
