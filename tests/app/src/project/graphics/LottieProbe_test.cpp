#include "framework/core/Time.h"
#include "project/graphics/LottieImport.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mt::project::LottieProbe;
using mt::project::ProbeLottieBytes;

std::string Animation(const std::string& header, const std::string& layers = "[]") {
  return "{" + header + R"(,"layers":)" + layers + "}";
}

TEST(LottieProbe, HeaderGivesSizeRateLengthAndName) {
  const LottieProbe probe =
      ProbeLottieBytes(Animation(R"("v":"5.7","fr":30,"ip":0,"op":60,"w":512,"h":256,"nm":"Wave")"), L"wave.json");
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.width, 512);
  EXPECT_EQ(probe.height, 256);
  EXPECT_EQ(probe.frameRate, (zk::Rational{30, 1}));
  EXPECT_EQ(probe.duration, 2 * zk::kTicksPerSecond);
  EXPECT_EQ(probe.name, L"Wave");
  EXPECT_TRUE(probe.featuresNotDrawn.empty());
}

TEST(LottieProbe, FractionalRateAndOffsetInPoint) {
  const LottieProbe probe =
      ProbeLottieBytes(Animation(R"("fr":29.97,"ip":10,"op":40,"w":100.4,"h":50.6)"), L"clip.json");
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.frameRate, (zk::Rational{2997, 100}));
  EXPECT_EQ(probe.width, 100);
  EXPECT_EQ(probe.height, 51);
  EXPECT_EQ(probe.name, L"clip.json");
  int64_t expected = 0;
  ASSERT_TRUE(zk::CheckedRoundToInt64(30.0 / 29.97 * static_cast<double>(zk::kTicksPerSecond), &expected));
  EXPECT_EQ(probe.duration, expected);
}

TEST(LottieProbe, FeaturesThePlayerLeavesOut) {
  const LottieProbe probe = ProbeLottieBytes(
      Animation(
          R"("fr":25,"ip":0,"op":25,"w":10,"h":10)",
          R"([{"ty":4,"ks":{"o":{"a":0,"k":100,"x":"var $bm_rt = 50;"}}},{"ty":5},{"ty":4,"ef":[{"ty":5}]},{"ty":5}])"),
      L"a.json");
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.featuresNotDrawn,
            (std::vector<std::string>{"Lottie text layers", "Lottie layer effects", "Lottie expressions"}));
}

TEST(LottieProbe, RefusesWhatIsNoPlayableAnimation) {
  const std::string notLottie = "The file is not a Lottie animation. Choose a Lottie JSON or dotLottie file.";
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"no rate", Animation(R"("ip":0,"op":60,"w":10,"h":10,"fr":0)"), notLottie},
      {"empty range", Animation(R"("fr":30,"ip":60,"op":60,"w":10,"h":10)"), notLottie},
      {"no width", Animation(R"("fr":30,"ip":0,"op":60,"w":0,"h":10)"), notLottie},
      {"broken json", R"({"layers":[],"fr":30,"ip":0,"op":)", notLottie},
      {"not json", "hello", notLottie},
      {"dotLottie", std::string("PK\x03\x04rest", 8),
       "Vedir Udedez cannot play dotLottie packages yet. Export the animation as Lottie JSON and import that."},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeLottieBytes(c.bytes, L"x").error, c.error) << c.what;
}

TEST(LottieProbe, FileFormNamesTheFile) {
  zk::test::TempDir dir("lottie-probe");
  zk::test::WriteText(dir / "spin.json", Animation(R"("fr":24,"ip":0,"op":12,"w":64,"h":64)"));
  const LottieProbe probe = mt::project::ProbeLottieFile(dir / "spin.json");
  EXPECT_EQ(probe.error, "");
  EXPECT_EQ(probe.name, L"spin.json");
  EXPECT_EQ(probe.duration, zk::kTicksPerSecond / 2);
  EXPECT_EQ(mt::project::ProbeLottieFile(dir / "none.json").error,
            "The Lottie file was not found or is not a regular file.");
}

}  // namespace
