#pragma once
// Whether two project values hold the same document, decided by the model's own equality
// (Project's operator==, defaulted down through its records), so a field added to any
// record is compared without a change here. The command law decides with it; the dump
// (support/ProjectDump.h) only shows where two documents differ. Analysis samples are
// first made comparable by content (the model compares them by storage).
//
//   EXPECT_TRUE(SameDocument(project, before, {.idCounter = false}))
//       << DocumentDifference(project, before, {.idCounter = false});
//
// DumpOptions::idCounter = false leaves the id counter out (undo keeps drawn ids, so the
// counter legitimately differs after an undo).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "project/Project.h"
#include "support/ProjectDump.h"

namespace mt::project::testing {

// The samples of tracked targets and stabilizations compare by storage in the model (a
// live merge takes samples that arrived in new storage), but a document holds them by
// content: equal sample lists are replaced by one shared list here.
inline Project WithSamplesByContent(Project project) {
  static std::vector<TrackedTargetSamples> targetSamples;  // tests run on one thread
  static std::vector<StabilizationSamples> stabilizationSamples;
  auto shared = [](auto& pool, auto& samples) {
    if (!samples) return;
    for (const auto& known : pool) {
      if (*known == *samples) {
        samples = known;
        return;
      }
    }
    pool.push_back(samples);
  };
  for (size_t i = 0; i < project.Media().size(); ++i) {
    const MediaItem& item = *project.Media()[i];
    if (item.trackedTargets.empty() && !item.stabilization) continue;
    MediaItem& media = *project.MutableMediaAt(i);
    for (MediaTrackedTarget& target : media.trackedTargets) shared(targetSamples, target.samples);
    if (media.stabilization) shared(stabilizationSamples, media.stabilization->samples);
  }
  return project;
}

inline bool SameDocument(Project a, Project b, DumpOptions options = {}) {
  if (!options.idCounter) {
    const uint64_t counter = std::max(a.IdCounter(), b.IdCounter());
    a.NoteId(counter);
    b.NoteId(counter);
  }
  return WithSamplesByContent(a) == WithSamplesByContent(b);
}

// The part of a dump line to show: the object's kind and id, then the fields from the
// one that starts at or before `from`.
inline std::string FieldsFrom(const std::string& line, size_t from) {
  constexpr size_t kShown = 120;
  constexpr size_t npos = std::string::npos;
  // "clip: id=12" or "    contour: id=14": the kind and the first field.
  const size_t indent = line.find_first_not_of(' ');
  const size_t kindEnd = indent == npos ? npos : line.find(' ', indent);
  const size_t head = kindEnd == npos ? line.size() : std::min(line.find(' ', kindEnd + 1), line.size());
  // Back to the space before the field that holds `from`.
  const size_t fieldStart = from == 0 ? npos : line.rfind(' ', from - 1);
  const size_t start = std::max(head, fieldStart == npos ? 0 : fieldStart);
  std::string shown = line.substr(0, head);
  if (start > head) shown += " ...";
  shown += line.substr(start, kShown);
  if (start + kShown < line.size()) shown += " ...";
  return shown;
}

// For failure messages: the first object (one per dump line) whose dump differs, showing
// the field where the two begin to differ.
inline std::string DocumentDifference(const Project& found, const Project& expected, DumpOptions options = {}) {
  const std::string textA = DumpProject(found, options);
  const std::string textB = DumpProject(expected, options);
  if (textA == textB) {
    return "The dumps agree, so the records differ in a field the dump does not write; "
           "add it to support/ProjectDump.h to see it here.";
  }
  std::istringstream linesA(textA);
  std::istringstream linesB(textB);
  std::string lineA;
  std::string lineB;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(linesA, lineA));
    const bool moreB = static_cast<bool>(std::getline(linesB, lineB));
    if (!moreA) lineA.clear();
    if (!moreB) lineB.clear();
    if (lineA != lineB || (!moreA && !moreB)) break;
  }
  const size_t from = static_cast<size_t>(
      std::mismatch(lineA.begin(), lineA.begin() + static_cast<std::ptrdiff_t>(std::min(lineA.size(), lineB.size())),
                    lineB.begin())
          .first -
      lineA.begin());
  auto shown = [from](const std::string& line) {
    return line.empty() ? std::string("(no such object)") : FieldsFrom(line, from);
  };
  return "First difference:\n  found:    " + shown(lineA) + "\n  expected: " + shown(lineB);
}

}  // namespace mt::project::testing
