// Byte formats of the packed analysis results and the decoded-byte budget.

#include "project/file/PackedSamples.h"

#include <cmath>

#include "framework/core/Base64.h"
#include "framework/core/EnumKeys.h"

namespace mt::project {
namespace {

constexpr size_t kTrackedRecord = 6;
constexpr size_t kStabilizationRecord = 9;

// Scaled, rounded half away from zero, clamped to int16; NaN becomes 0.
int16_t Quantize(float value, double scale) {
  const double scaled = static_cast<double>(value) * scale;
  if (std::isnan(scaled)) return 0;
  const double rounded = scaled < 0.0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
  if (rounded <= -32768.0) return -32768;
  if (rounded >= 32767.0) return 32767;
  return static_cast<int16_t>(rounded);
}

float Dequantize(const uint8_t* bytes, double scale) {
  const auto raw = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  return static_cast<float>(static_cast<double>(raw) / scale);
}

void PutInt16(std::vector<uint8_t>& bytes, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(u & 0xFF));
  bytes.push_back(static_cast<uint8_t>(u >> 8));
}

// Exact byte count that valid Base64 text of this length decodes to (0 for a length
// that is not a multiple of 4, which the decoder refuses anyway).
size_t DecodedSize(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return 0;
  size_t size = text.size() / 4 * 3;
  if (text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  return size;
}

// Charges the Base64 bytes plus the records they unpack into.
bool ChargeRecords(ReadBudget* budget, std::string_view text, size_t recordBytes, size_t sampleSize) {
  if (budget == nullptr) return true;
  const uint64_t bytes = DecodedSize(text);
  return budget->Take(bytes + bytes / recordBytes * sampleSize);
}

}  // namespace

bool ReadBudget::Take(uint64_t bytes) noexcept {
  if (bytes > limit || used > limit - bytes) {
    exceeded = true;
    return false;
  }
  used += bytes;
  return true;
}

const char* ReadBudget::Message() noexcept {
  return "The project's packed analysis data expands beyond the decoded data limit; raise the limit in the "
         "settings to open it.";
}

std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * kTrackedRecord);
  for (const TrackedTargetSample& s : samples) {
    PutInt16(bytes, Quantize(s.x, 16384.0));
    PutInt16(bytes, Quantize(s.y, 16384.0));
    bytes.push_back(s.found);
    bytes.push_back(s.flags);
  }
  return zk::EncodeBase64(bytes.data(), bytes.size());
}

bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>& out, ReadBudget* budget) {
  out.clear();
  if (!ChargeRecords(budget, text, kTrackedRecord, sizeof(TrackedTargetSample))) return false;
  std::vector<uint8_t> bytes;
  if (!zk::DecodeBase64(text, bytes) || bytes.size() % kTrackedRecord != 0) return false;
  out.reserve(bytes.size() / kTrackedRecord);
  for (size_t i = 0; i < bytes.size(); i += kTrackedRecord) {
    TrackedTargetSample s;
    s.x = Dequantize(&bytes[i], 16384.0);
    s.y = Dequantize(&bytes[i + 2], 16384.0);
    s.found = bytes[i + 4];
    s.flags = bytes[i + 5];
    out.push_back(s);
  }
  return true;
}

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * kStabilizationRecord);
  for (const StabilizationSample& s : samples) {
    PutInt16(bytes, Quantize(s.motionX, 64.0));
    PutInt16(bytes, Quantize(s.motionY, 64.0));
    PutInt16(bytes, Quantize(s.motionA, 1000.0));
    PutInt16(bytes, Quantize(s.motionB, 10000.0));
    bytes.push_back(s.flags);
  }
  return zk::EncodeBase64(bytes.data(), bytes.size());
}

bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>& out, ReadBudget* budget) {
  out.clear();
  if (!ChargeRecords(budget, text, kStabilizationRecord, sizeof(StabilizationSample))) return false;
  std::vector<uint8_t> bytes;
  if (!zk::DecodeBase64(text, bytes) || bytes.size() % kStabilizationRecord != 0) return false;
  out.reserve(bytes.size() / kStabilizationRecord);
  for (size_t i = 0; i < bytes.size(); i += kStabilizationRecord) {
    StabilizationSample s;
    s.motionX = Dequantize(&bytes[i], 64.0);
    s.motionY = Dequantize(&bytes[i + 2], 64.0);
    s.motionA = Dequantize(&bytes[i + 4], 1000.0);
    s.motionB = Dequantize(&bytes[i + 6], 10000.0);
    s.flags = bytes[i + 8];
    out.push_back(s);
  }
  return true;
}

std::string EncodeMaskScores(const std::vector<uint8_t>& scores) {
  std::vector<uint8_t> bytes;
  bytes.reserve(scores.size() / 16 + 8);
  size_t i = 0;
  while (i < scores.size()) {
    const uint8_t score = scores[i];
    size_t run = 1;
    while (i + run < scores.size() && scores[i + run] == score) ++run;
    bytes.push_back(score);
    uint64_t length = run;
    do {
      uint8_t group = static_cast<uint8_t>(length & 0x7F);
      length >>= 7;
      if (length != 0) group |= 0x80;
      bytes.push_back(group);
    } while (length != 0);
    i += run;
  }
  return zk::EncodeBase64(bytes.data(), bytes.size());
}

bool DecodeMaskScores(std::string_view text, size_t expectedCount, std::vector<uint8_t>& out, ReadBudget* budget) {
  out.clear();
  // The scores are what a tiny run-length stream can blow up, so they are charged in
  // full before anything is reserved.
  if (budget && !budget->Take(static_cast<uint64_t>(DecodedSize(text)) + expectedCount)) return false;
  std::vector<uint8_t> bytes;
  if (!zk::DecodeBase64(text, bytes)) return false;
  std::vector<uint8_t> scores;
  scores.reserve(expectedCount);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const uint8_t score = bytes[pos++];
    if (pos >= bytes.size()) return false;
    uint64_t length = 0;
    bool done = false;
    for (int group = 0; group < 9 && pos < bytes.size(); ++group) {
      const uint8_t b = bytes[pos++];
      length |= static_cast<uint64_t>(b & 0x7F) << (7 * group);
      if ((b & 0x80) == 0) {
        done = true;
        break;
      }
    }
    if (!done) return false;  // ran off the end, or a tenth continuation
    if (length == 0 || length > expectedCount - scores.size()) return false;
    scores.insert(scores.end(), static_cast<size_t>(length), score);
  }
  if (scores.size() != expectedCount) return false;
  out = std::move(scores);
  return true;
}

namespace {

constexpr zk::EnumKey<StabilizationModel> kStabilizationModelSlugs[] = {
    {StabilizationModel::Translation, "translation"},
    {StabilizationModel::Similarity, "similarity"},
    {StabilizationModel::Homography, "homography"},
};

}  // namespace

const char* StabilizationModelSlug(StabilizationModel model) noexcept {
  return zk::KeyOf(kStabilizationModelSlugs, model, "similarity");
}

bool StabilizationModelFromSlug(std::string_view slug, StabilizationModel* out) noexcept {
  return out != nullptr && zk::FromKey(kStabilizationModelSlugs, slug, out);
}

}  // namespace mt::project
