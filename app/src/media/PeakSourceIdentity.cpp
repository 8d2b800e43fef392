#include "media/PeakSourceIdentity.h"

#include <tuple>

#include "project/MediaItem.h"

namespace mt::media {

PeakSourceIdentity PeakSourceIdentity::FromMedia(const project::MediaItem& item) {
  PeakSourceIdentity id;
  id.path = item.path;
  id.identityHigh = item.identityHigh;
  id.identityLow = item.identityLow;
  id.fileSize = item.fileSize;
  // The stamps are stored signed; as identity numbers they are their bits.
  id.sourceWriteStamp = static_cast<uint64_t>(item.sourceWriteStamp);
  id.sourceChangeStamp = static_cast<uint64_t>(item.sourceChangeStamp);
  return id;
}

bool PeakSourceIdentity::Matches(const project::MediaItem& item) const {
  return *this == FromMedia(item);
}

bool PeakSourceLess(const PeakSourceIdentity& a, const PeakSourceIdentity& b) {
  if (a.path != b.path) return a.path < b.path;
  return std::tie(a.identityHigh, a.identityLow, a.fileSize, a.sourceWriteStamp, a.sourceChangeStamp) <
         std::tie(b.identityHigh, b.identityLow, b.fileSize, b.sourceWriteStamp, b.sourceChangeStamp);
}

}  // namespace mt::media
