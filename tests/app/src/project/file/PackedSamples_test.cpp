// Packed analysis encodings: exact bytes, quantization edges, every decoder refusal and
// the decoded-byte budget that keeps a small file from unpacking into gigabytes.

#include <gtest/gtest.h>

#include <limits>

#include "framework/core/Base64.h"
#include "project/file/PackedSamples.h"

namespace mt::project {
namespace {

std::string B64(std::vector<uint8_t> bytes) {
  return zk::EncodeBase64(bytes.data(), bytes.size());
}

TEST(PackedSamplesTest, TrackedSampleBytesAndQuantizationEdges) {
  EXPECT_EQ(EncodeTrackedTargetSamples({{0.5f, 0.25f, 1, 0}}), "ACAAEAEA");
  std::vector<TrackedTargetSample> out;
  ASSERT_TRUE(DecodeTrackedTargetSamples(EncodeTrackedTargetSamples({{3.0f, -2.5f, 7, 1}}), out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x, 1.99993896484375f);
  EXPECT_EQ(out[0].y, -2.0f);
  EXPECT_EQ(out[0].found, 7);
  EXPECT_EQ(out[0].flags, 1);
}

TEST(PackedSamplesTest, StabilizationSampleBytesAndHalvesRoundAwayFromZero) {
  EXPECT_EQ(EncodeStabilizationSamples({{1.5f, -2.25f, 0.001f, 0.0f, 1}}), "YABw/wEAAAAB");
  std::vector<StabilizationSample> out;
  ASSERT_TRUE(DecodeStabilizationSamples(
      EncodeStabilizationSamples({{0.0078125f, -0.0078125f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 0}}), out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].motionX, 0.015625f);
  EXPECT_EQ(out[0].motionY, -0.015625f);
  EXPECT_EQ(out[0].motionB, 0.0f);  // not a number packs as 0
}

TEST(PackedSamplesTest, EmptyVectorsAndEmptyText) {
  EXPECT_EQ(EncodeTrackedTargetSamples({}), "");
  EXPECT_EQ(EncodeStabilizationSamples({}), "");
  EXPECT_EQ(EncodeMaskScores({}), "");
  std::vector<TrackedTargetSample> tracked{{1, 1, 1, 1}};
  EXPECT_TRUE(DecodeTrackedTargetSamples("", tracked));
  EXPECT_TRUE(tracked.empty());
  std::vector<uint8_t> scores{1};
  EXPECT_TRUE(DecodeMaskScores("", 0, scores));
  EXPECT_FALSE(DecodeMaskScores("", 1, scores));
  EXPECT_TRUE(scores.empty());
}

TEST(PackedSamplesTest, RecordDecodersRefuseBadTextAndPartialRecords) {
  const std::string thirteen = B64(std::vector<uint8_t>(13, 0));
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {thirteen, "13 bytes is not a whole number of records"},
      {"ACAAEAE", "length not a multiple of four"},
      {"ACAA*AEA", "character outside the alphabet"},
      {"AC=AEAEA", "fill inside the text"},
  };
  for (const Case& c : cases) {
    std::vector<TrackedTargetSample> tracked{{1, 1, 1, 1}};
    EXPECT_FALSE(DecodeTrackedTargetSamples(c.text, tracked)) << c.why;
    EXPECT_TRUE(tracked.empty()) << c.why;
    std::vector<StabilizationSample> stabilization{{1, 1, 1, 1, 1}};
    EXPECT_FALSE(DecodeStabilizationSamples(c.text, stabilization)) << c.why;
    EXPECT_TRUE(stabilization.empty()) << c.why;
  }
}

TEST(PackedSamplesTest, MaskScoreRuns) {
  EXPECT_EQ(EncodeMaskScores({0, 0, 0, 255}), "AAP/AQ==");
  EXPECT_EQ(EncodeMaskScores(std::vector<uint8_t>(300, 7)), "B6wC");
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeMaskScores("AAP/AQ==", 4, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 255}));
  // Neighbouring runs of one score are accepted.
  ASSERT_TRUE(DecodeMaskScores(B64({5, 1, 5, 2}), 3, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{5, 5, 5}));
}

TEST(PackedSamplesTest, MaskScoreRefusals) {
  struct Case {
    std::string text;
    size_t count;
    const char* why;
  };
  const Case cases[] = {
      {"AAP/AQ==", 3, "more scores than expected"},
      {"AAP/AQ==", 5, "fewer scores than expected"},
      {B64({9}), 1, "a score without a length"},
      {B64({9, 0}), 1, "a run of length 0"},
      {B64({9, 0x81}), 1, "a continued length at the end of the stream"},
      {B64({9, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), 1, "a tenth length byte"},
      {B64({9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 10, "a length beyond the scores missing"},
      {"!!!!", 1, "invalid Base64"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(DecodeMaskScores(c.text, c.count, out)) << c.why;
    EXPECT_TRUE(out.empty()) << c.why;
  }
}

TEST(PackedSamplesTest, StabilizationModelSlugs) {
  EXPECT_STREQ(StabilizationModelSlug(static_cast<StabilizationModel>(7)), "similarity");
  EXPECT_STREQ(StabilizationModelSlug(StabilizationModel::Homography), "homography");
  StabilizationModel model = StabilizationModel::Translation;
  EXPECT_FALSE(StabilizationModelFromSlug("Similarity", &model));
  EXPECT_EQ(model, StabilizationModel::Translation);
  EXPECT_TRUE(StabilizationModelFromSlug("homography", &model));
  EXPECT_EQ(model, StabilizationModel::Homography);
  EXPECT_FALSE(StabilizationModelFromSlug("similarity", nullptr));
}

// Eight bytes of file text that ask for 2^62 scores: without the budget the decoder
// would try to hold them.
TEST(ReadBudgetTest, MaskScoresAreChargedBeforeAnythingIsReserved) {
  ReadBudget budget;
  budget.limit = 1000;
  std::vector<uint8_t> out;
  const std::string bomb = B64({1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40});
  EXPECT_FALSE(DecodeMaskScores(bomb, size_t{1} << 62, out, &budget));
  EXPECT_TRUE(budget.exceeded);
  EXPECT_EQ(budget.used, 0u);
  EXPECT_TRUE(out.empty());
}

TEST(ReadBudgetTest, ChargesAddUpAcrossDecodesUntilTheLimit) {
  const std::string tracked = EncodeTrackedTargetSamples(std::vector<TrackedTargetSample>(100));  // 600 bytes
  const uint64_t charge = 600 + 100 * sizeof(TrackedTargetSample);  // packed bytes + samples held
  ReadBudget budget;
  budget.limit = 3 * charge - 1;
  std::vector<TrackedTargetSample> out;
  EXPECT_TRUE(DecodeTrackedTargetSamples(tracked, out, &budget));
  EXPECT_TRUE(DecodeTrackedTargetSamples(tracked, out, &budget));
  EXPECT_EQ(budget.used, 2 * charge);
  EXPECT_FALSE(DecodeTrackedTargetSamples(tracked, out, &budget));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(budget.exceeded);
  EXPECT_EQ(budget.used, 2 * charge);

  ReadBudget exact;
  exact.limit = charge;
  EXPECT_TRUE(DecodeTrackedTargetSamples(tracked, out, &exact));  // exactly the limit is allowed
  EXPECT_FALSE(exact.exceeded);
}

TEST(ReadBudgetTest, TakeNeverWrapsAround) {
  ReadBudget budget;
  budget.limit = UINT64_MAX - 1;
  EXPECT_TRUE(budget.Take(UINT64_MAX - 10));
  EXPECT_FALSE(budget.Take(20));
  EXPECT_FALSE(budget.Take(UINT64_MAX));
  EXPECT_EQ(budget.used, UINT64_MAX - 10);
}

TEST(PackedSamplesTest, RoundTripKeepsQuantizedValues) {
  std::vector<StabilizationSample> samples;
  for (int i = -50; i < 50; ++i) {
    samples.push_back({static_cast<float>(i) / 64.0f, static_cast<float>(-i) / 32.0f, static_cast<float>(i) / 1000.0f,
                       static_cast<float>(i) / 10000.0f, static_cast<uint8_t>(i & 0xFF)});
  }
  std::vector<StabilizationSample> out;
  ASSERT_TRUE(DecodeStabilizationSamples(EncodeStabilizationSamples(samples), out));
  EXPECT_EQ(EncodeStabilizationSamples(out), EncodeStabilizationSamples(samples));
  EXPECT_EQ(out[10].motionX, samples[10].motionX);
}

}  // namespace
}  // namespace mt::project
