#include "project/exporting/CaptionSidecar.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"

namespace mt::project {
namespace {

constexpr int64_t kTicksPerMillisecond = zk::kTicksPerSecond / 1000;

std::string SrtTime(int64_t ticks) {
  const long long ms = std::max<int64_t>(ticks, 0) / kTicksPerMillisecond;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                ms % 1000);
  return buffer;
}

std::string EscapeSrt(std::string_view line) {
  std::string out;
  for (char c : line) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::vector<std::string> SrtLines(const std::wstring& text) {
  const std::string utf8 = zk::ToUtf8(text);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(EscapeSrt(line));
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

int64_t FrameLength(zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
}

}  // namespace

int64_t CaptionFrameCeiling(int64_t ticks, zk::Rational rate) noexcept {
  // Without a usable frame grid the time stays, but a caption never starts before the programme.
  if (rate.num == 0 || rate.den == 0 || FrameLength(rate) < 1) return std::max<int64_t>(ticks, 0);
  const int64_t frame = zk::TicksToFrame(ticks, rate);
  const int64_t start = zk::FrameToTicks(frame, rate);
  return start >= ticks ? start : zk::FrameToTicks(frame + 1, rate);
}

std::wstring CaptionTextAt(const CaptionTrack& track, int64_t time) {
  std::wstring text;
  bool any = false;
  for (const CaptionCue& cue : track) {
    if (cue.start > time) break;  // cues are sorted by start
    if (time >= cue.end) continue;
    if (any) text += L'\n';
    text += cue.text;
    any = true;
  }
  return text;
}

std::string FormatSrt(const CaptionTrack& track, uint64_t* written) {
  std::string out;
  uint64_t number = 0;
  for (const CaptionCue& cue : track) {
    const std::vector<std::string> lines = SrtLines(cue.text);
    if (lines.empty()) continue;
    ++number;
    out += std::to_string(number) + "\r\n";
    out += SrtTime(cue.start) + " --> " + SrtTime(cue.end) + "\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    out += "\r\n";
  }
  if (written != nullptr) *written = number;
  return out;
}

bool WriteCaptionSidecar(const std::filesystem::path& path, const CaptionTrack& track, int64_t rangeStart,
                         int64_t rangeEnd, std::string* error) {
  CaptionTrack inRange;
  for (const CaptionCue& cue : track) {
    if (cue.end <= rangeStart || cue.start >= rangeEnd) continue;
    inRange.push_back(cue);
  }
  uint64_t written = 0;
  const std::string text = FormatSrt(inRange, &written);
  if (written == 0) {
    if (error != nullptr) *error = "No caption cues intersect the exported range.";
    return false;
  }
  std::filesystem::path destination = path;
  destination.replace_extension(".srt");
  const bool published = zk::platform::CreateFileAtomically(destination, [&](const std::filesystem::path& staging) {
    std::ofstream file(staging, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.flush();
    return static_cast<bool>(file);
  });
  if (!published && error != nullptr) {
    *error =
        "The caption file could not be written. Check that its folder exists and can be written to, then try again.";
  }
  return published;
}

bool WriteCaptionSidecarAs(const std::filesystem::path& path, const CaptionTrack& track, int64_t rangeStart,
                           int64_t rangeEnd, CaptionSidecarFormat format, zk::Rational frameRate, std::string* error) {
  if (rangeStart >= rangeEnd) {
    if (error != nullptr) *error = "The caption export range is invalid.";
    return false;
  }
  const int64_t frame = FrameLength(frameRate);
  CaptionTrack cut;
  int64_t latestEnd = 0;
  for (const CaptionCue& cue : track) {
    const int64_t start = std::max(cue.start, rangeStart);
    const int64_t end = std::min(cue.end, rangeEnd);
    if (start >= end) continue;
    CaptionCue relative{zk::SaturatingSub(start, rangeStart), zk::SaturatingSub(end, rangeStart), cue.text};
    relative.start = CaptionFrameCeiling(relative.start, frameRate);
    relative.end = CaptionFrameCeiling(relative.end, frameRate);
    if (relative.end <= relative.start) relative.end = zk::SaturatingAdd(relative.start, std::max<int64_t>(frame, 1));
    latestEnd = std::max(latestEnd, relative.end);
    cut.push_back(std::move(relative));
  }
  switch (format) {
    case CaptionSidecarFormat::SubRip:
    default:
      return WriteCaptionSidecar(path, cut, 0, std::max(zk::SaturatingSub(rangeEnd, rangeStart), latestEnd), error);
  }
}

}  // namespace mt::project
