#include "media/DecoderSourceIdentity.h"

#include "framework/core/Hash.h"
#include "project/MediaItem.h"

namespace mt::media {

DecoderSourceIdentity DecoderSourceIdentity::FromMedia(const project::MediaItem& item) {
  DecoderSourceIdentity id;
  const project::ColorInfo& o = item.colorOverride;
  const bool overridden = o.matrix != 0 || o.range != 0 || o.transfer != 0 || o.primaries != 0;
  id.values[0] = item.identityHigh;
  if (overridden) {
    uint64_t h = zk::kFnv1a64OffsetBasis;
    for (uint8_t b : {o.matrix, o.range, o.transfer, o.primaries, o.bitDepth}) h = zk::Fnv1a64Step(h, b);
    id.values[0] ^= h;
  }
  id.values[1] = item.identityLow;
  id.values[2] = item.fileSize;
  id.values[3] = static_cast<uint64_t>(item.sourceWriteStamp);
  id.values[4] = static_cast<uint64_t>(item.sourceChangeStamp);
  id.flags[0] = item.softwareDecodeOnly ? 1 : 0;
  id.flags[1] = o.matrix;
  id.flags[2] = o.range;
  id.flags[3] = o.transfer;
  id.flags[4] = o.primaries;
  id.flags[5] = o.bitDepth;
  return id;
}

bool DecoderSourceIdentity::ValuesAllZero() const noexcept {
  for (uint64_t v : values)
    if (v != 0) return false;
  return true;
}

}  // namespace mt::media
