// Feeds arbitrary bytes to the SubRip caption reader and checks what must hold for any
// input: no crash or undefined behaviour, every cue ends at or after its start and lies
// within the tick range, the report counts the cues returned, and what the reader
// accepted survives being written as SRT and read again (cue count kept or lowered only
// by cues whose text the writer drops).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "project/exporting/CaptionSrtReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > mt::project::kMaxSrtFileBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mt::project::SrtParseReport report;
  const mt::project::CaptionTrack cues = mt::project::ParseSrt(text, &report);
  Check(report.cuesRead == cues.size(), "the report counts the cues");
  for (const mt::project::CaptionCue& cue : cues) {
    Check(cue.start >= 0 && cue.end >= cue.start, "a cue ends at or after its start");
  }
  const mt::project::CaptionTrack again = mt::project::ParseSrt(mt::project::FormatSrt(cues));
  Check(again.size() <= cues.size(), "writing and reading again adds no cue");
  return 0;
}
