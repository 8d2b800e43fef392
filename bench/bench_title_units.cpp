// Title unit programs: a caption's program is evaluated afresh for every drawn frame
// (spans, schedules and pieces rebuilt each time), so one evaluation must stay far below
// a frame's budget even for a long caption with several groups.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/Time.h"
#include "project/TitleUnitProgramEval.h"

namespace {

using mt::project::TitleUnitGroup;
using mt::project::TitleUnitProgram;
using mt::project::TitleUnitSegment;

// `words` words of five letters, "alpha" every seventh.
std::wstring Caption(int words) {
  std::wstring text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += L' ';
    text += i % 7 == 3 ? L"Alpha" : L"words";
  }
  return text;
}

// A matched word tinted and pulsing, every word popping in on a stagger, a tinted range.
TitleUnitProgram CaptionProgram() {
  TitleUnitProgram program;
  TitleUnitGroup matched;
  matched.match = L"alpha";
  matched.colorEnabled = true;
  matched.color = {1.0f, 0.8f, 0.1f, 1.0f};
  TitleUnitSegment pulse;
  pulse.shape = mt::project::TitleSegmentShape::Cycle;
  pulse.period = zk::kTicksPerSecond / 2;
  pulse.motion.preset = mt::project::TitleAnimationPreset::HeartbeatWords;
  matched.segments.push_back(pulse);
  TitleUnitGroup words;
  words.unit = mt::project::TitleAnimationUnit::Word;
  TitleUnitSegment pop;
  pop.repeat = 1;
  pop.motion.preset = mt::project::TitleAnimationPreset::WordPop;
  words.segments.push_back(pop);
  TitleUnitGroup range;
  range.spans = {{10, 40}};
  range.opacity = 0.7;
  program.groups = {matched, words, range};
  return program;
}

void BM_EvaluateCaptionProgram(benchmark::State& state) {
  const std::wstring text = Caption(static_cast<int>(state.range(0)));
  const TitleUnitProgram program = CaptionProgram();
  const int64_t end = 4 * zk::kTicksPerSecond;
  int64_t t = 0;
  for (auto _ : state) {
    auto units = mt::project::EvaluateTitleUnitFrames(text, program, {0, end}, t);
    benchmark::DoNotOptimize(units);
    t = (t + zk::kTicksPerSecond / 30) % end;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCaptionProgram)->Arg(12)->Arg(60)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
