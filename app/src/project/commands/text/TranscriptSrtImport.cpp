#include "project/commands/text/TranscriptSrtImport.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "project/Project.h"
#include "project/commands/text/TranscriptCommands.h"
#include "project/edit/SequenceEdit.h"
#include "project/exporting/CaptionSrtReader.h"

namespace mt::project::commands {
namespace {

int64_t FloorToFrame(int64_t ticks, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::FrameToTicks(zk::TicksToFrame(ticks, rate), rate);
}

Transcript TranscriptFromCues(const CaptionTrack& cues, int64_t clipStart, int64_t duration) {
  Transcript transcript;
  transcript.origin = TranscriptOrigin::Imported;
  transcript.userEdited = true;
  for (const CaptionCue& cue : cues) {
    transcript.breakTicks.push_back(cue.start - clipStart);
    const TranscriptWord phrase{cue.start - clipStart, cue.end - clipStart, cue.text, 1.0f, true};
    for (TranscriptWord& word : ExpandPhraseWords({phrase})) transcript.words.push_back(std::move(word));
  }
  transcript.breakTicks.push_back(duration);
  MakeTranscriptWordsMonotonic(transcript.words);
  NormalizeBreakTicks(transcript.breakTicks);
  return transcript;
}

EditResult ImportEdit(Project& project, Sequence& sequence, uint64_t trackId, const std::wstring& name,
                      const CaptionTrack& cues, Refusal& why) {
  uint64_t target = trackId;
  if (std::as_const(sequence).FindTrack(target) == nullptr) {
    const Track* made = AppendTrack(project, sequence, TrackKind::Transcript);
    if (made == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
    target = made->Id();
  }
  const Track* track = std::as_const(sequence).FindTrack(target);
  if (track->Kind() != TrackKind::Transcript)
    return Refuse(&why, RefusalCode::TrackRefusesClip, TrackRef(target), L"Import SRT needs a transcript track.");
  if (track->Read().locked)
    return Refuse(&why, RefusalCode::TrackLocked, TrackRef(target), L"Unlock the transcript track first.");

  int64_t first = std::numeric_limits<int64_t>::max();
  int64_t last = std::numeric_limits<int64_t>::min();
  for (const CaptionCue& cue : cues) {
    first = std::min(first, cue.start);
    last = std::max(last, cue.end);
  }
  const zk::Rational rate = sequence.FrameRate();
  const int64_t frame = FrameLengthTicks(rate);
  const int64_t start = FloorToFrame(first, rate);
  int64_t end = FloorToFrame(last, rate);
  if (end < last) {
    if (frame < 1 || end > std::numeric_limits<int64_t>::max() - frame)
      return Refuse(&why, RefusalCode::OutsideProjectRange, TrackRef(target),
                    L"The SubRip cue times exceed the supported timeline range.");
    end = CaptionFrameCeiling(last, rate);
  }
  if (end <= start)
    return Refuse(&why, RefusalCode::EmptyRange, TrackRef(target), L"The SubRip file has no usable cue times.");
  const int64_t duration = end - start;
  if (!track->IsRangeFree(start, duration, 0))
    return Refuse(&why, RefusalCode::ClipsWouldOverlap, TrackRef(target),
                  L"That time range already has a transcript. Choose another track or a different file.");

  Clip clip;
  clip.id = project.AllocateId();
  if (clip.id == 0) return Refuse(why, RefusalCode::IdsExhausted);
  clip.kind = ClipKind::Transcript;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  clip.name = name;
  clip.MutableExtras().transcript = TranscriptFromCues(cues, start, duration);
  if (!sequence.FindTrack(target)->Insert(std::move(clip)))
    return Refuse(&why, RefusalCode::Refused, TrackRef(target), L"The transcript clip could not be placed.");
  return EditResult::Changed;
}

}  // namespace

ProjectCommandPtr ImportTranscriptSrt(uint64_t sequenceId, uint64_t trackId, const std::filesystem::path& path,
                                      std::string* error) {
  CaptionTrack cues;
  std::string reason;
  if (!LoadSrtCaptions(path, cues, &reason)) {
    if (error != nullptr) *error = std::move(reason);
    return nullptr;
  }
  return ImportTranscriptSrt(sequenceId, trackId, path, std::move(cues), error);
}

ProjectCommandPtr ImportTranscriptSrt(uint64_t sequenceId, uint64_t trackId, const std::filesystem::path& path,
                                      CaptionTrack cues, std::string* error) {
  if (cues.empty()) {
    if (error != nullptr) *error = "The SubRip file contains no caption cues.";
    return nullptr;
  }
  std::stable_sort(cues.begin(), cues.end(),
                   [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
  // Held until the first application succeeds; undo and redo need only the snapshots.
  auto held = std::make_shared<CaptionTrack>(std::move(cues));
  return std::make_unique<SequenceEdit>(
      L"Import Transcript", sequenceId,
      [trackId, name = zk::PathToWide(path.stem()), held](Project& project, Sequence& sequence, Refusal& why) {
        if (held->empty()) return Refuse(why, RefusalCode::Refused);
        const EditResult result = ImportEdit(project, sequence, trackId, name, *held, why);
        if (result == EditResult::Changed) CaptionTrack().swap(*held);
        return result;
      });
}

}  // namespace mt::project::commands
