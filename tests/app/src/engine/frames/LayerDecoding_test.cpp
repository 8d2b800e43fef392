#include "engine/frames/LayerDecoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace mt::engine {
namespace {

constexpr int64_t kD30 = 8467200000;   // one frame at 30 fps
constexpr int64_t kD10 = 25401600000;  // one frame at 10 fps

// A stream of frames [first, last] of duration d with a key frame every
// `gop` frames (counted from frame 0); a seek lands on the key frame at or
// before the time, or on the first frame.
class ScriptedStream final : public FrameSource {
 public:
  ScriptedStream(int64_t d, int first, int last, int gop) : d_(d), first_(first), last_(last), gop_(gop) {}

  bool Seek(int64_t t) override {
    seeks.push_back(t);
    int k = static_cast<int>(std::max<int64_t>(t, 0) / d_);
    k = std::min(k, last_);
    k -= k % gop_;
    next_ = std::max(k, first_);
    if (seekLandsAt >= 0) next_ = seekLandsAt;
    return true;
  }
  std::optional<media::VideoFrame> DecodeNext() override {
    if (next_ > last_) return std::nullopt;
    media::VideoFrame frame;
    frame.pts = next_ * d_;
    frame.duration = d_;
    frame.width = 4;
    frame.height = 2;
    ++next_;
    ++decoded;
    return frame;
  }
  const std::string& LastError() const override { return error_; }

  std::vector<int64_t> seeks;
  int decoded = 0;
  int seekLandsAt = -1;  // a decoder whose seeks land late

 private:
  int64_t d_;
  int first_, last_, gop_;
  int next_ = 0;
  std::string error_;
};

WalkOutcome Walk(ScriptedStream& stream, DecoderState& state, int64_t sourceTime, int64_t d, bool longWalk = false,
                 SeekWalkPolicy policy = SeekWalkPolicy::Off) {
  return WalkToSourceTime(stream, state, WalkRequest{sourceTime, d, longWalk, policy}, WalkHooks{});
}

int64_t FrameIndex(const WalkOutcome& outcome, int64_t d) {
  return outcome.frame ? outcome.frame->pts / d : -1;
}

TEST(WalkToSourceTime, WalksWithinTheLimitAndSeeksBeyondIt) {
  struct Case {
    const char* name;
    int64_t d;
    int ahead;  // frames skipped past the decoder's position (the target lies d/8 into the frame)
    bool longWalk;
    int seeks;
  };
  const Case cases[] = {
      {"30 fps, 15 frames decoded walks", kD30, 14, false, 0},
      {"30 fps, one further seeks", kD30, 15, false, 1},
      {"10 fps, 8 frames decoded walk", kD10, 7, false, 0},
      {"10 fps, one further seeks", kD10, 8, false, 1},
      {"30 fps long walk, 4 s", kD30, 119, true, 0},
      {"30 fps long walk, past 4 s", kD30, 120, true, 1},
      {"behind always seeks", kD30, -2, false, 1},
  };
  for (const Case& c : cases) {
    ScriptedStream stream(c.d, 0, 1000, 1000);
    DecoderState state;
    ASSERT_EQ(FrameIndex(Walk(stream, state, 10 * c.d, c.d), c.d), 10) << c.name;
    EXPECT_EQ(state.nextSourceTime, 11 * c.d) << c.name;
    const WalkOutcome next = Walk(stream, state, (11 + c.ahead) * c.d, c.d, c.longWalk);
    EXPECT_EQ(FrameIndex(next, c.d), 11 + c.ahead) << c.name;
    EXPECT_EQ(next.seeks, c.seeks) << c.name;
  }
}

TEST(WalkToSourceTime, HeldFrameAnswersWithoutDecoding) {
  ScriptedStream stream(kD30, 0, 100, 10);
  DecoderState state;
  Walk(stream, state, 5 * kD30, kD30);
  Walk(stream, state, 5 * kD30 + kD30 / 2, kD30);  // inside frame 5
  EXPECT_EQ(stream.decoded, 6);
  EXPECT_EQ(stream.seeks.size(), 1u);
}

TEST(WalkToSourceTime, ABoundaryPicksTheFrameStartingThere) {
  ScriptedStream stream(kD30, 0, 100, 10);
  DecoderState state;
  EXPECT_EQ(FrameIndex(Walk(stream, state, 7 * kD30, kD30), kD30), 7);
  EXPECT_EQ(FrameIndex(Walk(stream, state, 8 * kD30 - kD30 / 8, kD30), kD30), 8);
}

TEST(WalkToSourceTime, AWalkStopsAfter600Frames) {
  ScriptedStream stream(kD30, 0, 2000, 2000);
  DecoderState state;
  const WalkOutcome outcome = Walk(stream, state, 700 * kD30, kD30);
  EXPECT_EQ(stream.decoded, 600);
  EXPECT_EQ(FrameIndex(outcome, kD30), 599);
}

TEST(WalkToSourceTime, TheLastFrameStaysShortlyPastTheEnd) {
  struct Case {
    int64_t after;  // ticks past the end of the last frame
    int frame;
  };
  // At 30 fps the grace is max(2 frames, 50 ms) = 2 frames.
  for (const Case& c : {Case{0, 99}, Case{2 * kD30, 99}, Case{2 * kD30 + 1, -1}}) {
    ScriptedStream stream(kD30, 0, 99, 10);
    DecoderState state;
    EXPECT_EQ(FrameIndex(Walk(stream, state, 100 * kD30 + c.after, kD30), kD30), c.frame) << c.after;
  }
}

TEST(WalkToSourceTime, AStreamStartingAfterZeroHandsOverItsFirstFrame) {
  // The first decodable frame is frame 3: asking for time 0 used to re-seek
  // and come back empty, drawing a decode error over a healthy file.
  ScriptedStream stream(kD30, 3, 100, 10);
  DecoderState state;
  const WalkOutcome outcome = Walk(stream, state, 0, kD30);
  EXPECT_EQ(FrameIndex(outcome, kD30), 3);
  ASSERT_TRUE(state.heldFrame);
  EXPECT_EQ(state.heldFrame->pts, 3 * kD30);
  // Later times walk on normally.
  EXPECT_EQ(FrameIndex(Walk(stream, state, 4 * kD30, kD30), kD30), 4);
}

TEST(WalkToSourceTime, ASeekLandingLateReseeksOnceThenHoldsWithoutAnswer) {
  ScriptedStream stream(kD30, 0, 100, 10);
  stream.seekLandsAt = 50;
  DecoderState state;
  const WalkOutcome outcome = Walk(stream, state, 40 * kD30, kD30);
  EXPECT_FALSE(outcome.frame);
  ASSERT_EQ(stream.seeks.size(), 2u);
  EXPECT_EQ(stream.seeks[1], 2 * 40 * kD30 - (50 * kD30 + kD30));
  ASSERT_TRUE(state.heldFrame);
  EXPECT_EQ(state.heldFrame->pts, 50 * kD30);
}

TEST(WalkToSourceTime, ProvisionalStopsEarlyAndTheRepeatContinues) {
  ScriptedStream stream(kD30, 0, 100, 100);
  DecoderState state;
  const WalkOutcome first = Walk(stream, state, 10 * kD30, kD30, false, SeekWalkPolicy::Provisional);
  EXPECT_TRUE(first.provisional);
  EXPECT_EQ(FrameIndex(first, kD30), 0);
  const WalkOutcome again = Walk(stream, state, 10 * kD30, kD30);
  EXPECT_FALSE(again.provisional);
  EXPECT_EQ(FrameIndex(again, kD30), 10);
  EXPECT_EQ(again.seeks, 0);
  EXPECT_EQ(stream.decoded, 11);
}

TEST(WalkToSourceTime, PublishHandsOneIntermediateFrameAfterEightMilliseconds) {
  ScriptedStream stream(kD30, 0, 100, 100);
  DecoderState state;
  auto clock = std::chrono::steady_clock::time_point{};
  WalkHooks hooks;
  hooks.now = [&] { return clock += std::chrono::milliseconds(1); };
  std::vector<int64_t> published;
  hooks.onIntermediate = [&](const media::VideoFrame& f) { published.push_back(f.pts / kD30); };
  const WalkOutcome outcome =
      WalkToSourceTime(stream, state, WalkRequest{30 * kD30, kD30, false, SeekWalkPolicy::Publish}, hooks);
  EXPECT_EQ(FrameIndex(outcome, kD30), 30);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_GT(published[0], 0);
  EXPECT_LT(published[0], 30);
}

TEST(WalkLimit, EightFramesOrHalfASecond) {
  EXPECT_EQ(WalkLimit(kD30, false), kWalkLimitFloor);
  EXPECT_EQ(WalkLimit(kD10, false), 8 * kD10);
  EXPECT_EQ(WalkLimit(kD30, true), 1016064000000);
  EXPECT_EQ(WalkLimit(0, false), kWalkLimitFloor);
}

TEST(NominalFrameDuration, InterpretedRateFirst) {
  project::MediaItem media;
  EXPECT_EQ(NominalFrameDuration(media), kD30);
  media.frameRate = {10, 1};
  EXPECT_EQ(NominalFrameDuration(media), kD10);
  media.interpretation.frameRate = {30000, 1001};
  EXPECT_EQ(NominalFrameDuration(media), 8475667200);
}

}  // namespace
}  // namespace mt::engine
