#include "project/exporting/preflight/ExportMediaCheck.h"

#include "framework/core/Unicode.h"

#include <algorithm>
#include <string>

namespace mt::project {
namespace {

constexpr std::size_t kNamesShown = 4;

struct NameList {
  std::vector<std::wstring> names;
  void Add(std::wstring name) {
    if (name.empty()) name = L"(unnamed)";
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
};

std::wstring ClipLabel(const Clip& clip) {
  return clip.name.empty() ? L"Clip " + std::to_wstring(clip.id) : clip.name;
}

std::wstring MediaLabel(const MediaItem& item) {
  if (!item.name.empty()) return item.name;
  return item.path.empty() ? std::wstring() : zk::ToWide(item.path.filename().string());
}

std::wstring Plural(std::size_t count, const wchar_t* singular, const wchar_t* plural) {
  return std::to_wstring(count) + L" " + (count == 1 ? singular : plural);
}

std::wstring Names(const std::vector<std::wstring>& names) {
  std::wstring text;
  const std::size_t shown = std::min(names.size(), kNamesShown);
  for (std::size_t i = 0; i < shown; ++i) text += (i ? L", " : L"") + names[i];
  if (shown < names.size())
    text += (shown ? L", " : L"") + std::wstring(L"and ") + std::to_wstring(names.size() - shown) + L" more";
  return text;
}

}  // namespace

std::vector<PreflightFinding> CheckExportMedia(const Project& project, const Sequence& sequence, int64_t rangeStart,
                                               int64_t rangeEnd) {
  std::vector<PreflightFinding> findings;
  if (rangeStart >= rangeEnd) return findings;
  NameList offline;
  NameList missing;
  bool anySolo = false;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) anySolo = anySolo || track.Read().soloed;
  for (const Track* track : sequence.AllTracks()) {
    const Track::Data& t = track->Read();
    if (!t.enabled) continue;
    if (t.kind == TrackKind::Audio && (t.muted || (anySolo && !t.soloed))) continue;
    for (const Track::ClipPtr& pointer : track->Clips()) {
      if (!pointer) continue;
      const Clip& clip = *pointer;
      const int64_t end = clip.timelineStart + clip.timelineDuration;
      if (!clip.enabled || std::max(rangeStart, clip.timelineStart) >= std::min(rangeEnd, end)) continue;
      if (clip.kind == ClipKind::Title || clip.kind == ClipKind::Transcript || clip.sourceId == 0) continue;
      const bool nested = clip.kind == ClipKind::Nested ||
                          (clip.kind == ClipKind::Audio && project.FindSequence(clip.sourceId) != nullptr);
      if (nested) {
        if (!project.FindSequence(clip.sourceId) || clip.sourceId == sequence.Id()) missing.Add(ClipLabel(clip));
        continue;
      }
      const MediaItem* item = project.FindMedia(clip.sourceId);
      if (!item) {
        missing.Add(ClipLabel(clip));
      } else if (item->offlineReason != MediaOfflineReason::None) {
        offline.Add(MediaLabel(*item));
      } else if (item->path.empty()) {
        missing.Add(MediaLabel(*item));
      }
    }
  }
  if (!offline.names.empty()) {
    const std::size_t n = offline.names.size();
    PreflightFinding f;
    f.code = PreflightCode::MediaOffline;
    f.subject = "media";
    f.message = Plural(n, L"source is offline:", L"sources are offline:") + L" " + Names(offline.names) + L".";
    f.remedy = std::wstring(L"Double-click ") + (n == 1 ? L"it" : L"them") +
               L" in the Project panel to Link Media..., then export again.";
    findings.push_back(std::move(f));
  }
  if (!missing.names.empty()) {
    const std::size_t n = missing.names.size();
    PreflightFinding f;
    f.code = PreflightCode::MediaMissing;
    f.subject = "media";
    f.message = Plural(n, L"clip reads", L"clips read") + L" something the project no longer holds: " +
                Names(missing.names) + L".";
    f.remedy =
        std::wstring(L"Replace or remove ") + (n == 1 ? L"it" : L"them") + L" in the timeline, then export again.";
    findings.push_back(std::move(f));
  }
  return findings;
}

}  // namespace mt::project
