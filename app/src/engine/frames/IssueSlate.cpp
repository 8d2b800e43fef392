#include "engine/frames/IssueSlate.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Unicode.h"

namespace mt::engine {

SlateSize SlateSizeFor(const project::MediaItem& media, int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                       int32_t outputHeight) {
  SlateSize s;
  s.sourceWidth = media.width > 0 ? media.width : std::max(1, canvasWidth);
  s.sourceHeight = media.height > 0 ? media.height : std::max(1, canvasHeight);
  s.shrink = std::min({static_cast<double>(std::max(1, outputHeight)) / s.sourceHeight,
                       static_cast<double>(std::max(1, outputWidth)) / s.sourceWidth, 1.0});
  s.width = std::max(1, static_cast<int32_t>(std::floor(s.sourceWidth * s.shrink + 0.5)));
  s.height = std::max(1, static_cast<int32_t>(std::floor(s.sourceHeight * s.shrink + 0.5)));
  return s;
}

project::TitleText SlateTitleFor(const ProgramFrameIssue& issue, int32_t slateWidth, int32_t slateHeight) {
  project::TitleText title;
  title.text = issue.title;
  if (!issue.name.empty()) title.text += L"\n\n" + issue.name;
  if (!issue.remedy.empty()) title.text += L"\n\n" + issue.remedy;
  title.fontSize = std::clamp(0.055 * std::min(slateWidth, slateHeight), 18.0, 110.0);
  title.bold = true;
  title.lineHeight = 1.25;
  title.boxX = 0;
  title.boxY = 0;
  title.boxWidth = slateWidth;
  title.boxHeight = slateHeight;
  title.paddingLeft = title.paddingRight = 0.08 * slateWidth;
  title.paddingTop = title.paddingBottom = 0.08 * slateHeight;
  title.backgroundEnabled = true;
  title.backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  return title;
}

ProgramFrameIssue MakeDecodeIssue(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                  const std::string& errorText) {
  const project::MediaItem& media = layer.media;
  const project::Clip& clip = layer.clip;
  ProgramFrameIssue issue;
  issue.kind = ProgramFrameIssueKind::DecodeError;
  issue.sequenceId = plan.sequenceId;
  issue.clipId = clip.id;
  issue.mediaId = media.id;
  issue.time = plan.time;
  issue.clipStart = clip.timelineStart;
  issue.clipEnd = project::ClipTimelineEnd(clip);
  if (!media.name.empty())
    issue.name = media.name;
  else if (!media.path.empty())
    issue.name = zk::PathToWide(media.path.filename());
  else if (!clip.name.empty())
    issue.name = clip.name;
  else if (clip.sourceId != 0)
    issue.name = L"Media " + std::to_wstring(clip.sourceId);
  else
    issue.name = L"Unnamed media";
  issue.mediaPath = media.path.string();
  issue.title = L"MEDIA DECODE ERROR";
  const bool optimizedReady =
      media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty();
  issue.remedy = optimizedReady ? L"Regenerate optimized media or use the original in the Project panel."
                                : L"Use Link Media... in the Project panel, or replace the damaged range.";
  issue.detail = errorText.empty() ? "The media frame could not be decoded." : errorText;
  return issue;
}

}  // namespace mt::engine
