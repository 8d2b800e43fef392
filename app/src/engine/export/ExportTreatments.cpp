#include "engine/export/ExportTreatments.h"

#include "engine/frames/CaptionPicture.h"
#include "engine/frames/PlaybackRun.h"
#include "framework/core/Unicode.h"
#include "project/CaptionStyle.h"
#include "project/effects/LookEffect.h"
#include "project/exporting/RenderSettingsValidation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mt::engine {
namespace {

using project::ClipKind;
using project::ExportOverlayPosition;

int Column(ExportOverlayPosition position) {
  const int p = static_cast<int>(position);
  return p < 0 || p > 8 ? 0 : p % 3;
}

int Row(ExportOverlayPosition position) {
  const int p = static_cast<int>(position);
  return p < 0 || p > 8 ? 0 : p / 3;
}

bool Valid(zk::Rational rate) {
  return rate.num >= 1 && rate.den >= 1;
}

// Places a box of the given size by the overlay position, `margin` from the edges.
void PlaceBox(TextOverlayBox& box, double width, double height, ExportOverlayPosition position, double margin,
              double offsetX, double offsetY) {
  const int column = Column(position);
  const int row = Row(position);
  const double left = column == 0 ? margin : column == 1 ? (width - box.boxWidth) / 2 : width - box.boxWidth - margin;
  const double top = row == 0 ? margin : row == 1 ? (height - box.boxHeight) / 2 : height - box.boxHeight - margin;
  box.boxX = left + offsetX;
  box.boxY = top + offsetY;
}

}  // namespace

std::vector<int64_t> ForcedKeyframeFramesAtCuts(const project::Sequence& sequence, int64_t rangeStart, int64_t rangeEnd,
                                                zk::Rational frameRate) {
  std::vector<int64_t> frames;
  if (frameRate.num == 0 || frameRate.den == 0) return frames;
  if (rangeStart >= rangeEnd) rangeEnd = sequence.Duration();
  if (rangeStart >= rangeEnd) return frames;
  for (const project::Track& track : sequence.TracksOfKind(project::TrackKind::Vuzer)) {
    if (!track.Read().enabled || track.Read().muted) continue;
    for (const std::shared_ptr<project::Clip>& clipPointer : track.Clips()) {
      if (!clipPointer) continue;
      const project::Clip& clip = *clipPointer;
      if (!clip.enabled) continue;
      if (clip.kind == ClipKind::Title || clip.kind == ClipKind::Graphic || clip.kind == ClipKind::Backdrop ||
          clip.kind == ClipKind::Particle || clip.kind == ClipKind::Caption) {
        continue;
      }
      if (clip.timelineStart <= rangeStart || clip.timelineStart >= rangeEnd) continue;
      const int64_t frame = zk::TicksToFrame(clip.timelineStart - rangeStart, frameRate);
      if (frame >= 1) frames.push_back(frame);
    }
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

int32_t KeyframeIntervalFrames(double intervalSeconds, int32_t keyFrameDistance, zk::Rational frameRate) {
  if (intervalSeconds <= 0.0) return keyFrameDistance;
  if (frameRate.den == 0) return 0;
  const double rate = static_cast<double>(frameRate.num) / static_cast<double>(frameRate.den);
  if (!(rate > 0.0)) return 0;
  const double frames = std::round(intervalSeconds * rate);
  return static_cast<int32_t>(std::clamp(frames, 1.0, 10'000.0));
}

int64_t ExportPictureCount(project::ExportVideoCodec videoCodec, project::ExportContainer container, bool asSequence,
                           int64_t span, int64_t step) {
  if (span <= 0 || step <= 0) return 0;
  const bool animatedGif = videoCodec == project::ExportVideoCodec::Gif && container == project::ExportContainer::Gif;
  if (project::IsStillImageCodec(videoCodec) && !asSequence && !animatedGif) return 1;
  return span / step + (span % step != 0 ? 1 : 0);
}

project::Project CaptureProjectSnapshotForExport(const project::Project& project) {
  project::Project snapshot = project;
  snapshot.EnsureUnique();
  return snapshot;
}

OverlayFrame ResolveOverlayFrame(int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth, int32_t outputHeight) {
  OverlayFrame frame;
  frame.canvasWidth = canvasWidth > 0 ? canvasWidth : outputWidth;
  frame.canvasHeight = canvasHeight > 0 ? canvasHeight : outputHeight;
  frame.outputWidth = outputWidth > 0 ? outputWidth : frame.canvasWidth;
  frame.outputHeight = outputHeight > 0 ? outputHeight : frame.canvasHeight;
  return frame;
}

std::optional<TextOverlayBox> LayOutTextOverlay(const OverlayFrame& frame, const std::wstring& text,
                                                ExportOverlayPosition position, double offsetX, double offsetY,
                                                double size) {
  if (text.empty() || frame.canvasWidth < 1 || frame.canvasHeight < 1 || frame.outputWidth < 1 ||
      frame.outputHeight < 1) {
    return std::nullopt;
  }
  const double width = frame.outputWidth;
  const double height = frame.outputHeight;
  TextOverlayBox box;
  box.fontSize = size * height / 100.0;
  if (box.fontSize < 8.0) {
    box.fontSize = 8.0;
  } else if (box.fontSize > height) {
    box.fontSize = height;
  }
  box.padX = std::max(0.35 * box.fontSize, 4.0);
  box.padY = std::max(0.18 * box.fontSize, 2.0);
  box.margin = std::max(0.035 * height, 4.0);
  box.boxWidth = std::min(0.68 * box.fontSize * static_cast<double>(text.size()) + 2 * box.padX,
                          std::max(width - 2 * box.margin, 1.0));
  box.boxHeight = std::min(1.45 * box.fontSize + 2 * box.padY, height);
  PlaceBox(box, width, height, position, box.margin, offsetX, offsetY);
  return box;
}

int64_t WrappedLineCount(const std::wstring& text, int64_t perLine) {
  perLine = std::max<int64_t>(perLine, 1);
  int64_t total = 0;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find(L'\n', begin);
    const std::wstring paragraph = text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    int64_t lines = 1;
    int64_t current = 0;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      const auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
      while (i < paragraph.size() && isSpace(paragraph[i])) ++i;
      std::size_t j = i;
      while (j < paragraph.size() && !isSpace(paragraph[j])) ++j;
      const int64_t n = static_cast<int64_t>(j - i);
      i = j;
      if (n == 0) break;
      if (current != 0 && current + 1 + n <= perLine) {
        current += 1 + n;
        continue;
      }
      if (current != 0) ++lines;
      lines += (n - 1) / perLine;
      current = n % perLine == 0 ? perLine : n % perLine;
    }
    total += lines;
    if (end == std::wstring::npos) break;
    begin = end + 1;
  }
  return total;
}

std::optional<NameOverlayLayout> LayOutNameOverlay(const OverlayFrame& frame, const project::NameOverlaySettings& name,
                                                   const std::filesystem::path& sourcePath,
                                                   const std::filesystem::path& outputPath) {
  if (!name.enabled) return std::nullopt;
  std::filesystem::path chosen;
  switch (name.format) {
    case project::NameOverlayFormat::SourceFileName:
      chosen = sourcePath.filename();
      break;
    case project::NameOverlayFormat::SourceFileNameNoExtension:
      chosen = sourcePath.stem();
      break;
    case project::NameOverlayFormat::OutputFileName:
      chosen = outputPath.filename();
      break;
    case project::NameOverlayFormat::OutputFileNameNoExtension:
      chosen = outputPath.stem();
      break;
    default:
      break;
  }
  NameOverlayLayout layout;
  layout.text = name.prefix + zk::PathToWide(chosen) + name.suffix;
  std::optional<TextOverlayBox> box =
      LayOutTextOverlay(frame, layout.text, name.position, name.offsetX, name.offsetY, name.size);
  if (!box) return std::nullopt;
  const double width = frame.outputWidth;
  const double height = frame.outputHeight;
  const double widest = std::max(width - 2 * box->margin, 1.0);
  const bool hasBreak = layout.text.find_first_of(L"\n\r") != std::wstring::npos;
  const double natural = 0.68 * box->fontSize * static_cast<double>(layout.text.size()) + 2 * box->padX;
  if (hasBreak || natural > widest) {
    box->wraps = true;
    box->boxWidth = widest;
    const double charWidth = std::max(0.68 * box->fontSize, 1.0);
    const int64_t perLine =
        std::max<int64_t>(static_cast<int64_t>(std::floor(std::max(widest - 2 * box->padX, 1.0) / charWidth)), 1);
    box->lineCount = WrappedLineCount(layout.text, perLine);
    box->boxHeight =
        std::min(2 * box->padY + 1.35 * box->fontSize * static_cast<double>(std::max<int64_t>(box->lineCount, 1)),
                 std::max(height - 2 * box->margin, 1.0));
    PlaceBox(*box, width, height, name.position, box->margin, name.offsetX, name.offsetY);
  }
  layout.box = *box;
  return layout;
}

std::wstring TimecodeOverlayText(const project::TimecodeOverlaySettings& timecode, int64_t frameTime,
                                 int64_t rangeStart, zk::Rational sequenceRate, zk::Rational outputRate) {
  if (!timecode.enabled) return {};
  const bool generate = timecode.source == project::TimecodeSource::Generate;
  zk::Rational rate = generate ? zk::Rational{timecode.rateNumerator, timecode.rateDenominator} : sequenceRate;
  if (!Valid(rate)) rate = outputRate;
  if (!Valid(rate)) rate = sequenceRate;
  if (!Valid(rate)) rate = {24, 1};
  int64_t time = generate ? frameTime + timecode.generatedStart - rangeStart : frameTime;
  time += zk::detail::MulDivRound(timecode.offsetFrames, rate.den * zk::kTicksPerSecond, rate.num);
  return zk::FormatTimeCode(zk::TicksToTimeCode(time, rate));
}

std::optional<ImageOverlayPlacement> PlaceImageOverlay(const OverlayFrame& frame,
                                                       const project::ImageOverlaySettings& image, int32_t mediaWidth,
                                                       int32_t mediaHeight, int32_t mediaVideoStreams) {
  if (!image.enabled || mediaVideoStreams < 1 || mediaWidth < 1 || mediaHeight < 1 || frame.canvasWidth < 1 ||
      frame.canvasHeight < 1 || frame.outputWidth < 1 || frame.outputHeight < 1) {
    return std::nullopt;
  }
  const double sx = static_cast<double>(frame.outputWidth) / frame.canvasWidth;
  const double sy = static_cast<double>(frame.outputHeight) / frame.canvasHeight;
  const double f = image.size < 1 ? 0.01 : std::min(image.size, 100.0) / 100.0;
  const double w = f * mediaWidth * (image.absoluteSizing ? 1.0 : sx);
  const double h = f * mediaHeight * (image.absoluteSizing ? 1.0 : sy);
  const double outW = frame.outputWidth;
  const double outH = frame.outputHeight;
  const int column = Column(image.position);
  const int row = Row(image.position);
  const double x = column == 0 ? w / 2 : column == 1 ? outW / 2 : outW - w / 2;
  const double y = row == 0 ? h / 2 : row == 1 ? outH / 2 : outH - h / 2;
  ImageOverlayPlacement placement;
  placement.positionX = (x + image.offsetX) / sx;
  placement.positionY = (y + image.offsetY) / sy;
  placement.anchorX = mediaWidth / 2.0;
  placement.anchorY = mediaHeight / 2.0;
  if (image.absoluteSizing) {
    placement.uniformScale = false;
    placement.scale = image.size / sy;
    placement.scaleWidth = image.size / sx;
  } else {
    placement.uniformScale = true;
    placement.scale = image.size;
    placement.scaleWidth = image.size;
  }
  placement.opacity = image.opacity;
  return placement;
}

CueSpan CaptionCueSpanAt(const project::CaptionTrack& track, int64_t time) {
  bool found = false;
  CueSpan span{0, 0};
  for (const project::CaptionCue& cue : track) {
    if (cue.start > time) break;
    if (time >= cue.end) continue;
    if (!found) {
      span = {cue.start, cue.end};
      found = true;
    } else {
      span.start = std::max(span.start, cue.start);
      span.end = std::min(span.end, cue.end);
    }
  }
  if (!found || span.end <= span.start) return {time, time + 1};
  return span;
}

namespace {

OverlayFrame PlanOverlayFrame(const ProgramFramePlan& plan) {
  return ResolveOverlayFrame(plan.canvasWidth, plan.canvasHeight, plan.outputWidth, plan.outputHeight);
}

// A made-up clip lives for the plan's own frame, so whatever draws it finds
// the plan time inside the clip.
void CoverPlanTime(project::Clip& clip, const ProgramFramePlan& plan) {
  clip.timelineStart = plan.time;
  clip.timelineDuration = std::max<int64_t>(SequenceFrameTicks(plan.frameRate), 1);
}

ProgramVideoLayerPlan TextLayer(const ProgramFramePlan& plan, const OverlayFrame& frame, const std::wstring& text,
                                const TextOverlayBox& box, double boxOpacity, double layerOpacity, uint64_t clipId) {
  ProgramVideoLayerPlan layer;
  layer.title = true;
  layer.role = ProgramLayerRole::Generated;
  layer.clip.id = clipId;
  layer.clip.kind = ClipKind::Title;
  CoverPlanTime(layer.clip, plan);
  layer.clip.motion.CenterIn(frame.canvasWidth, frame.canvasHeight);
  layer.clip.opacity = zk::ConstantCurve(layerOpacity);
  project::TitleText title;
  title.text = text;
  title.fontSize = box.fontSize;
  title.multiline = false;
  title.wordWrap = false;
  title.boxX = box.boxX;
  title.boxY = box.boxY;
  title.boxWidth = box.boxWidth;
  title.boxHeight = box.boxHeight;
  title.align = project::TextAlign::Center;
  title.verticalAlign = project::TextVerticalAlign::Middle;
  title.paddingLeft = title.paddingRight = box.padX;
  title.paddingTop = title.paddingBottom = box.padY;
  title.fill = zk::Color{1.0f, 1.0f, 1.0f, 1.0f};
  title.backgroundEnabled = true;
  title.backgroundColor = zk::Color{0.0f, 0.0f, 0.0f, static_cast<float>(std::clamp(boxOpacity, 0.0, 100.0) / 100.0)};
  title.backgroundRadius = 0.12 * box.fontSize;
  layer.clip.MutableExtras().title = std::move(title);
  return layer;
}

void Append(ProgramFramePlan& plan, std::optional<ProgramVideoLayerPlan> layer) {
  if (layer) plan.layers.push_back(std::move(*layer));
}

}  // namespace

void ApplyToneMapping(ProgramFramePlan& plan, const project::ToneMappingSettings& toneMapping) {
  if (!toneMapping.enabled) return;
  const int32_t method = static_cast<int32_t>(toneMapping.method);
  plan.toneMappingMode = method == 1 || method == 2 ? method : 0;
  plan.toneMappingValues = {static_cast<float>(toneMapping.exposure),
                            static_cast<float>(toneMapping.highlightSaturation), static_cast<float>(toneMapping.knee)};
  plan.toneMappingEnabled = true;
  plan.outputProcessingLayerCount = plan.layers.size();
}

void ApplyOutputLook(ProgramFramePlan& plan, const project::OutputLookSettings& outputLook,
                     std::shared_ptr<const zk::look::CubeLut> lut) {
  if (!outputLook.enabled) return;
  plan.outputProcessingLayerCount = plan.layers.size();
  if (outputLook.source == project::OutputLookSource::CubeFile) {
    plan.outputLut = std::move(lut);
    return;
  }
  if (std::optional<project::Effect> effect = project::MakeLookPresetEffect(outputLook.presetName, 1))
    plan.outputLook = std::move(*effect);
}

void ApplySdrConform(ProgramFramePlan& plan, const project::SdrConformSettings& sdrConform) {
  if (!sdrConform.enabled) return;
  plan.sdrConformValues = {static_cast<float>(sdrConform.brightness), static_cast<float>(sdrConform.contrast),
                           static_cast<float>(sdrConform.softKnee)};
  plan.sdrConformEnabled = true;
  plan.outputProcessingLayerCount = plan.layers.size();
}

std::optional<ProgramVideoLayerPlan> BuildImageOverlayLayer(const ProgramFramePlan& plan,
                                                            const project::ImageOverlaySettings& imageOverlay,
                                                            const project::MediaItem& media) {
  const OverlayFrame frame = PlanOverlayFrame(plan);
  const std::optional<ImageOverlayPlacement> placement =
      PlaceImageOverlay(frame, imageOverlay, media.width, media.height, media.videoStreams);
  if (!placement) return std::nullopt;
  ProgramVideoLayerPlan layer;
  layer.media = media;
  layer.media.id = kImageOverlayClipId;
  layer.clip.id = kImageOverlayClipId;
  layer.clip.kind = ClipKind::Vuzer;
  layer.clip.sourceId = kImageOverlayClipId;
  layer.clip.name = L"Image Overlay";
  CoverPlanTime(layer.clip, plan);
  project::Motion& motion = layer.clip.motion;
  motion.positionX = zk::ConstantCurve(placement->positionX);
  motion.positionY = zk::ConstantCurve(placement->positionY);
  motion.anchorX = zk::ConstantCurve(placement->anchorX);
  motion.anchorY = zk::ConstantCurve(placement->anchorY);
  motion.uniformScale = placement->uniformScale;
  motion.scale = zk::ConstantCurve(placement->scale);
  if (!placement->uniformScale) motion.scaleWidth = zk::ConstantCurve(placement->scaleWidth);
  layer.clip.opacity = zk::ConstantCurve(placement->opacity);
  return layer;
}

void ApplyImageOverlay(ProgramFramePlan& plan, const project::ImageOverlaySettings& imageOverlay,
                       const std::optional<project::MediaItem>& media) {
  if (media) Append(plan, BuildImageOverlayLayer(plan, imageOverlay, *media));
}

std::optional<ProgramVideoLayerPlan> BuildTextOverlayLayer(const ProgramFramePlan& plan, const std::wstring& text,
                                                           project::ExportOverlayPosition position, double offsetX,
                                                           double offsetY, double size, double boxOpacity,
                                                           double layerOpacity, uint64_t clipId) {
  const OverlayFrame frame = PlanOverlayFrame(plan);
  const std::optional<TextOverlayBox> box = LayOutTextOverlay(frame, text, position, offsetX, offsetY, size);
  if (!box) return std::nullopt;
  return TextLayer(plan, frame, text, *box, boxOpacity, layerOpacity, clipId);
}

std::optional<ProgramVideoLayerPlan> BuildNameOverlayLayer(const ProgramFramePlan& plan,
                                                           const project::NameOverlaySettings& nameOverlay,
                                                           const std::filesystem::path& sourcePath,
                                                           const std::filesystem::path& outputPath) {
  const OverlayFrame frame = PlanOverlayFrame(plan);
  const std::optional<NameOverlayLayout> layout = LayOutNameOverlay(frame, nameOverlay, sourcePath, outputPath);
  if (!layout) return std::nullopt;
  ProgramVideoLayerPlan layer =
      TextLayer(plan, frame, layout->text, layout->box, nameOverlay.opacity, 100.0, kNameOverlayClipId);
  if (layout->box.wraps) {
    project::TitleText& title = layer.clip.MutableExtras().title;
    title.multiline = true;
    title.wordWrap = true;
  }
  return layer;
}

void ApplyNameOverlay(ProgramFramePlan& plan, const project::NameOverlaySettings& nameOverlay,
                      const std::filesystem::path& sourcePath, const std::filesystem::path& outputPath) {
  Append(plan, BuildNameOverlayLayer(plan, nameOverlay, sourcePath, outputPath));
}

std::optional<ProgramVideoLayerPlan> BuildTimecodeOverlayLayer(const ProgramFramePlan& plan,
                                                               const project::TimecodeOverlaySettings& timecodeOverlay,
                                                               int64_t frameTime, int64_t rangeStart,
                                                               zk::Rational sequenceRate, zk::Rational outputRate) {
  const std::wstring text = TimecodeOverlayText(timecodeOverlay, frameTime, rangeStart, sequenceRate, outputRate);
  if (text.empty()) return std::nullopt;
  return BuildTextOverlayLayer(plan, text, timecodeOverlay.position, timecodeOverlay.offsetX, timecodeOverlay.offsetY,
                               timecodeOverlay.size, 75.0, timecodeOverlay.opacity, kTimecodeOverlayClipId);
}

void ApplyTimecodeOverlay(ProgramFramePlan& plan, const project::TimecodeOverlaySettings& timecodeOverlay,
                          int64_t frameTime, int64_t rangeStart, zk::Rational sequenceRate, zk::Rational outputRate) {
  Append(plan, BuildTimecodeOverlayLayer(plan, timecodeOverlay, frameTime, rangeStart, sequenceRate, outputRate));
}

std::optional<ProgramVideoLayerPlan> BuildCaptionBurnInLayer(const ProgramFramePlan& plan,
                                                             const project::CaptionSettings& caption,
                                                             const project::CaptionTrack& track, int64_t time) {
  if (caption.exportMode != project::CaptionExportMode::BurnIn) return std::nullopt;
  std::wstring text = project::CaptionTextAt(track, time);
  const OverlayFrame frame = PlanOverlayFrame(plan);
  if (text.empty() || frame.canvasWidth < 1 || frame.canvasHeight < 1) return std::nullopt;
  const CueSpan span = CaptionCueSpanAt(track, time);
  return BuildCaptionLayer(project::BroadcastCaptionStyle(), std::move(text), span.start, span.end - span.start,
                           frame.canvasWidth, frame.canvasHeight);
}

void ApplyCaptionBurnIn(ProgramFramePlan& plan, const project::CaptionSettings& caption,
                        const std::shared_ptr<const project::CaptionTrack>& track, int64_t time) {
  if (track) Append(plan, BuildCaptionBurnInLayer(plan, caption, *track, time));
}

}  // namespace mt::engine
