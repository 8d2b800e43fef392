#include "project/commands/sequence/SequenceMarks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

const wchar_t* MarkLabel(SequenceMarkEdit edit) {
  switch (edit) {
    case SequenceMarkEdit::MarkIn:
      return L"Mark In";
    case SequenceMarkEdit::MarkOut:
      return L"Mark Out";
    case SequenceMarkEdit::ClearIn:
      return L"Clear In";
    case SequenceMarkEdit::ClearOut:
      return L"Clear Out";
    case SequenceMarkEdit::ClearInAndOut:
      return L"Clear In and Out";
  }
  return L"Mark In";
}

bool HasRate(zk::Rational rate) {
  return rate.num != 0 && rate.den != 0;
}

// The tracks Mark Clip looks at, in the order it looks: video from the top down, then
// audio from the first; only targeted, unlocked ones.
std::vector<const Track*> MarkClipTracks(const Sequence& sequence) {
  std::vector<const Track*> tracks;
  const std::vector<Track>& video = sequence.TracksOfKind(TrackKind::Vuzer);
  for (auto it = video.rbegin(); it != video.rend(); ++it) {
    if (it->Read().targeted && !it->Read().locked) tracks.push_back(&*it);
  }
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    if (track.Read().targeted && !track.Read().locked) tracks.push_back(&track);
  }
  return tracks;
}

std::optional<std::pair<int64_t, int64_t>> MarkClipRange(const Sequence& sequence, int64_t at) {
  const std::vector<const Track*> tracks = MarkClipTracks(sequence);
  for (const Track* track : tracks) {
    if (const Clip* clip = track->ClipAt(at)) {
      return std::make_pair(clip->timelineStart, ClipTimelineEnd(*clip));
    }
  }
  const int64_t sequenceEnd = sequence.Duration();
  for (const Track* track : tracks) {
    if (track->ClipCount() == 0) continue;
    int64_t gapStart = 0;
    int64_t gapEnd = sequenceEnd;
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->timelineStart > at) {
        gapEnd = std::min(clip->timelineStart, sequenceEnd);
        break;
      }
      const int64_t end = ClipTimelineEnd(*clip);
      if (end <= at) gapStart = std::max(gapStart, end);
    }
    if (at < gapEnd) return std::make_pair(gapStart, gapEnd);
  }
  return std::nullopt;
}

}  // namespace

int64_t FrameStartAtRate(int64_t time, zk::Rational rate) noexcept {
  if (!HasRate(rate)) return 0;
  return std::max<int64_t>(0, zk::SnapToFrame(time, rate));
}

ProjectCommandPtr SetSequenceMark(uint64_t sequenceId, SequenceMarkEdit edit, int64_t time) {
  return std::make_unique<SequenceEdit>(
      MarkLabel(edit), sequenceId,
      [edit, time](Project&, Sequence& sequence) {
        const SequenceContent& now = sequence.Content();
        int64_t in = now.inPoint;
        int64_t out = now.outPoint;
        const zk::Rational rate = sequence.FrameRate();
        switch (edit) {
          case SequenceMarkEdit::MarkIn:
            if (time == kUnsetMark) {
              in = kUnsetMark;
            } else {
              in = FrameStartAtRate(time, rate);
              if (out != kUnsetMark && out <= in) out = kUnsetMark;
            }
            break;
          case SequenceMarkEdit::MarkOut:
            if (time == kUnsetMark) {
              out = kUnsetMark;
            } else {
              out = FrameStartAtRate(time, rate);
              if (in != kUnsetMark && in >= out) in = kUnsetMark;
            }
            break;
          case SequenceMarkEdit::ClearIn:
            in = kUnsetMark;
            break;
          case SequenceMarkEdit::ClearOut:
            out = kUnsetMark;
            break;
          case SequenceMarkEdit::ClearInAndOut:
            in = kUnsetMark;
            out = kUnsetMark;
            break;
        }
        if (in == now.inPoint && out == now.outPoint) return EditResult::Unchanged;
        Sequence::Data& data = sequence.Write();
        data.inPoint = in;
        data.outPoint = out;
        return EditResult::Changed;
      },
      false);
}

ProjectCommandPtr SetSequenceInOut(uint64_t sequenceId, int64_t inTime, int64_t outTime) {
  return std::make_unique<SequenceEdit>(
      L"Move In and Out", sequenceId,
      [inTime, outTime](Project&, Sequence& sequence, Refusal& why) {
        const zk::Rational rate = sequence.FrameRate();
        if (!HasRate(rate)) return Refuse(why, RefusalCode::NoFrameRate, SequenceRef(sequence.Id()));
        const int64_t in = FrameStartAtRate(inTime, rate);
        const int64_t out = FrameStartAtRate(outTime, rate);
        if (out <= in) return Refuse(why, RefusalCode::EmptyRange, SequenceRef(sequence.Id()));
        if (in == sequence.Content().inPoint && out == sequence.Content().outPoint) return EditResult::Unchanged;
        Sequence::Data& data = sequence.Write();
        data.inPoint = in;
        data.outPoint = out;
        return EditResult::Changed;
      },
      false);
}

ProjectCommandPtr MarkClip(uint64_t sequenceId, int64_t time) {
  return std::make_unique<SequenceEdit>(
      L"Mark Clip", sequenceId,
      [time](Project&, Sequence& sequence, Refusal& why) {
        const int64_t at = FrameStartAtRate(time, sequence.FrameRate());
        const std::optional<std::pair<int64_t, int64_t>> range = MarkClipRange(sequence, at);
        if (!range || range->first >= range->second) {
          return Refuse(why, RefusalCode::NoClipAtTime, SequenceRef(sequence.Id()));
        }
        if (range->first == sequence.Content().inPoint && range->second == sequence.Content().outPoint) {
          return EditResult::Unchanged;
        }
        Sequence::Data& data = sequence.Write();
        data.inPoint = range->first;
        data.outPoint = range->second;
        return EditResult::Changed;
      },
      false);
}

ProjectCommandPtr SetWorkArea(uint64_t sequenceId, int64_t start, int64_t end) {
  return std::make_unique<SequenceEdit>(
      L"Set Work Area", sequenceId,
      [start, end](Project&, Sequence& sequence) {
        const zk::Rational rate = sequence.FrameRate();
        const int64_t in = std::max<int64_t>(0, zk::SnapToNearestFrame(start, rate));
        const int64_t out = std::max(in, zk::SnapToNearestFrame(end, rate));
        if (in == sequence.Content().workAreaIn && out == sequence.Content().workAreaOut) {
          return EditResult::Unchanged;
        }
        Sequence::Data& data = sequence.Write();
        data.workAreaIn = in;
        data.workAreaOut = out;
        return EditResult::Changed;
      },
      false);
}

}  // namespace mt::project::commands
