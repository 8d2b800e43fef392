#include "media/probe/AnimatedGifReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using mt::media::AnimatedGifInfo;
using mt::media::ReadAnimatedGifInfo;
using Bytes = std::vector<uint8_t>;

// A GIF built block by block: header (2x1, no global table), then the blocks
// the case adds, then (unless left off) the trailer.
class GifBuilder {
 public:
  explicit GifBuilder(const char* signature = "GIF89a", uint16_t width = 2, uint16_t height = 1) {
    for (int i = 0; i < 6; ++i) bytes_.push_back(static_cast<uint8_t>(signature[i]));
    U16(width);
    U16(height);
    bytes_.insert(bytes_.end(), {0x00, 0x00, 0x00});
  }
  GifBuilder& GlobalTable() {
    bytes_[10] = 0x80;  // 2 colours
    bytes_.insert(bytes_.end(), 6, 0x00);
    return *this;
  }
  GifBuilder& Control(uint16_t delay, uint8_t blockSize = 4) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, blockSize, 0x00});
    U16(delay);
    bytes_.insert(bytes_.end(), {0x00, 0x00});
    return *this;
  }
  GifBuilder& Image(bool localTable = false) {
    bytes_.push_back(0x2C);
    bytes_.insert(bytes_.end(), {0, 0, 0, 0, 2, 0, 1, 0});
    bytes_.push_back(localTable ? 0x80 : 0x00);
    if (localTable) bytes_.insert(bytes_.end(), 6, 0x00);
    bytes_.insert(bytes_.end(), {0x02, 0x02, 0x44, 0x01, 0x00});  // code size, one sub-block, end
    return *this;
  }
  GifBuilder& Application(const std::string& id, Bytes data) {
    bytes_.insert(bytes_.end(), {0x21, 0xFF, static_cast<uint8_t>(id.size())});
    bytes_.insert(bytes_.end(), id.begin(), id.end());
    bytes_.push_back(static_cast<uint8_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (!data.empty()) bytes_.push_back(0x00);
    return *this;
  }
  GifBuilder& Comment() {
    bytes_.insert(bytes_.end(), {0x21, 0xFE, 0x02, 'h', 'i', 0x00});
    return *this;
  }
  GifBuilder& Raw(Bytes more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  Bytes Done() const {
    Bytes out = bytes_;
    out.push_back(0x3B);
    return out;
  }
  Bytes Cut() const { return bytes_; }

 private:
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  Bytes bytes_;
};

// Both entry points must agree on every case: the stream form is checked
// against the span form through a file.
AnimatedGifInfo ReadBoth(const Bytes& bytes) {
  const AnimatedGifInfo fromSpan = ReadAnimatedGifInfo(std::span<const uint8_t>(bytes));
  zk::test::TempDir dir("vu-gif");
  const auto path = dir.path() / "case.gif";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const AnimatedGifInfo fromFile = ReadAnimatedGifInfo(path);
  EXPECT_EQ(fromFile.valid, fromSpan.valid);
  EXPECT_EQ(fromFile.frameCount, fromSpan.frameCount);
  EXPECT_EQ(fromFile.loopCount, fromSpan.loopCount);
  EXPECT_EQ(fromFile.frameDelays, fromSpan.frameDelays);
  EXPECT_EQ(fromFile.width, fromSpan.width);
  return fromSpan;
}

struct GifCase {
  const char* name;
  Bytes bytes;
  bool valid;
  int32_t frames;
  int32_t loop;
  std::vector<int32_t> delays;
};

TEST(AnimatedGifReader, ReadsImagesDelaysAndLoops) {
  const GifCase cases[] = {
      {"one image without extensions shows for a tenth", GifBuilder().Image().Done(), true, 1, -1, {10}},
      {"global and local colour tables are skipped", GifBuilder().GlobalTable().Image(true).Done(), true, 1, -1, {10}},
      {"delays 0 and 1 count as 1",
       GifBuilder().Control(0).Image().Control(1).Image().Control(7).Image().Done(),
       true,
       3,
       -1,
       {1, 1, 7}},
      {"a delay applies to the next image only",
       GifBuilder().Image().Control(50).Image().Image().Done(),
       true,
       3,
       -1,
       {10, 50, 10}},
      {"loop count 0 means forever",
       GifBuilder().Application("NETSCAPE2.0", {1, 0, 0}).Image().Done(),
       true,
       1,
       0,
       {10}},
      {"loop count 3", GifBuilder().Application("NETSCAPE2.0", {1, 3, 0}).Image().Done(), true, 1, 3, {10}},
      {"the other looping identifier",
       GifBuilder().Application("ANIMEXTS1.0", {1, 2, 1}).Image().Done(),
       true,
       1,
       258,
       {10}},
      {"a sub-block not starting with 1 sets no loop",
       GifBuilder().Application("NETSCAPE2.0", {2, 3, 0}).Image().Done(),
       true,
       1,
       -1,
       {10}},
      {"another application extension sets no loop",
       GifBuilder().Application("XMP DataXMP", {1, 3, 0}).Image().Done(),
       true,
       1,
       -1,
       {10}},
      {"comments are skipped", GifBuilder().Comment().Image().Done(), true, 1, -1, {10}},
      {"a trailer right after the header holds no image", GifBuilder().Done(), false, 0, -1, {}},
      {"cut off before the trailer", GifBuilder().Image().Cut(), false, 0, -1, {}},
      {"a zero where a block should start", GifBuilder().Image().Raw({0x00}).Done(), false, 0, -1, {}},
      {"a control block of size 5", GifBuilder().Control(5, 5).Image().Done(), false, 0, -1, {}},
      {"GIF88a is no GIF", GifBuilder("GIF88a").Image().Done(), false, 0, -1, {}},
      {"fewer than 13 bytes", Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0}, false, 0, -1, {}},
      {"empty", Bytes{}, false, 0, -1, {}},
  };
  for (const GifCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnimatedGifInfo info = ReadBoth(c.bytes);
    EXPECT_EQ(info.valid, c.valid);
    EXPECT_EQ(info.frameCount, c.frames);
    EXPECT_EQ(info.loopCount, c.loop);
    EXPECT_EQ(info.frameDelays, c.delays);
  }
}

TEST(AnimatedGifReader, ZeroWidthKeepsTheHeaderSize) {
  const AnimatedGifInfo info = ReadBoth(GifBuilder("GIF89a", 0, 7).Image().Done());
  EXPECT_FALSE(info.valid);
  EXPECT_EQ(info.width, 0u);
  EXPECT_EQ(info.height, 7u);
  const AnimatedGifInfo good = ReadBoth(GifBuilder("GIF87a", 300, 200).Image().Done());
  EXPECT_EQ(good.width, 300u);
  EXPECT_EQ(good.height, 200u);
}

TEST(AnimatedGifReader, DurationSumsDelaysCountingShortOnesAsOne) {
  AnimatedGifInfo info;
  EXPECT_EQ(info.DurationCentiseconds(), 0);
  info.frameDelays = {1, 1, 7};
  EXPECT_EQ(info.DurationCentiseconds(), 9);
  info.frameDelays = {0, -5, 3};  // below 1 counts as 1
  EXPECT_EQ(info.DurationCentiseconds(), 5);
  info.frameDelays.assign(5, INT32_MAX);
  EXPECT_EQ(info.DurationCentiseconds(), int64_t{INT32_MAX} * 5);
}

TEST(AnimatedGifReader, MissingFileIsNotAGif) {
  const AnimatedGifInfo info = ReadAnimatedGifInfo(std::filesystem::path("/nonexistent/vu/none.gif"));
  EXPECT_FALSE(info.valid);
  EXPECT_EQ(info.loopCount, -1);
}

}  // namespace
