#include "media/probe/detail/ProbeFacts.h"

#include "framework/core/Hash.h"
#include "framework/platform/FileIdentity.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace mt::media::detail {
namespace {

int32_t WrapDegrees(int64_t degrees) {
  int64_t r = degrees % 360;
  if (r < 0) r += 360;
  return static_cast<int32_t>(r);
}

}  // namespace

zk::Rational ChooseFrameRate(int guessedNum, int guessedDen, int averageNum, int averageDen) {
  int64_t num = averageNum, den = averageDen;
  if (guessedNum >= 1 && guessedDen > 0) {
    num = guessedNum;
    den = guessedDen;
  }
  if (num < 1 || den < 1) return {0, 1};
  const int64_t divisor = std::gcd(num, den);
  return {num / divisor, den / divisor};
}

int32_t RotationFromDisplayAngle(double angle) {
  if (std::isnan(angle)) return -1;
  const double negated = -angle;
  if (!(std::fabs(negated) < 9.0e18)) return 0;
  return WrapDegrees(std::llround(negated));
}

int32_t RotationFromTag(const char* value) {
  if (!value) return 0;
  // strtoll reads the leading integer and gives 0 when there is none; a value
  // beyond 64 bits saturates, which only moves the angle.
  const long long degrees = std::strtoll(value, nullptr, 10);
  return WrapDegrees(degrees);
}

project::MediaFieldOrder FieldOrderFromFFmpeg(int fieldOrder) {
  switch (fieldOrder) {
    case AV_FIELD_TT:
    case AV_FIELD_TB:
      return project::MediaFieldOrder::UpperFirst;
    case AV_FIELD_BB:
    case AV_FIELD_BT:
      return project::MediaFieldOrder::LowerFirst;
    default:
      return project::MediaFieldOrder::Progressive;
  }
}

int64_t StreamDurationTicks(int64_t duration, int timeBaseNum, int timeBaseDen) {
  if (duration < 1 || timeBaseDen == 0) return 0;
  // num x ticks a second fits 64 bits for every num up to 36 million; beyond
  // that the time base is first applied on its own.
  if (timeBaseNum >= 0 && timeBaseNum <= std::numeric_limits<int64_t>::max() / zk::kTicksPerSecond) {
    return zk::detail::MulDivRound(duration, int64_t{timeBaseNum} * zk::kTicksPerSecond, timeBaseDen);
  }
  return zk::detail::MulDivRound(zk::detail::MulDivRound(duration, timeBaseNum, timeBaseDen), zk::kTicksPerSecond, 1);
}

uint64_t IdentityLowFromFileId(const std::wstring& fileId) {
  constexpr uint64_t kIdentityBasis = 0x14650fb0739d0383;
  return zk::Fnv1a64(std::wstring_view(fileId), kIdentityBasis);
}

ProbedFileIdentity ReadProbedFileIdentity(const std::filesystem::path& path) {
  ProbedFileIdentity out;
  const zk::platform::FileIdentity identity = zk::platform::ReadFileIdentity(path);
  if (identity.valid) {
    out.identityHigh = static_cast<uint64_t>(identity.device);
    out.identityLow = IdentityLowFromFileId(identity.fileId);
    out.fileSize = identity.size;
    out.sourceWriteStamp = identity.modifiedNs;
    out.sourceChangeStamp = identity.changedNs;
  } else {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    out.fileSize = ec ? 0 : static_cast<int64_t>(size);
  }
  return out;
}

int64_t OneFrameTicks(const zk::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  if (rate.den > std::numeric_limits<int64_t>::max() / zk::kTicksPerSecond) return 0;
  return zk::detail::MulDivRound(1, rate.den * zk::kTicksPerSecond, rate.num);
}

}  // namespace mt::media::detail
