#include "media/decode/FFmpegSupport.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

namespace {

using namespace mt::media::detail;

TEST(FFmpegSupport, TextsReachMessagesAsValidUtf8) {
  // Invalid bytes become U+FFFD instead of being widened one by one.
  EXPECT_EQ(SanitizeUtf8("caf\xc3\xa9 \xff!"), "caf\xc3\xa9 \xef\xbf\xbd!");
  const std::string text = FFmpegErrorText(AVERROR(ENOENT));
  EXPECT_EQ(text, "No such file or directory");
  EXPECT_EQ(zk::ToUtf8(zk::ToWide(FFmpegErrorText(AVERROR_INVALIDDATA))), FFmpegErrorText(AVERROR_INVALIDDATA));
}

TEST(FFmpegSupport, PlaylistDemuxersAreRefused) {
  for (const char* name : {"hls", "concat", "dash", "imf", "sdp", "rtsp", "rtp", "hls,applehttp"}) {
    EXPECT_TRUE(IsRefusedDemuxerName(name)) << name;
  }
  for (const char* name : {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "wav", "image2", ""}) {
    EXPECT_FALSE(IsRefusedDemuxerName(name)) << name;
  }
}

TEST(FFmpegSupport, MemoryReaderReadsAndSeeksWithinItsBytes) {
  MemoryReader reader;
  reader.bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5});
  uint8_t buffer[8] = {};
  EXPECT_EQ(MemoryReader::Read(&reader, buffer, 3), 3);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(MemoryReader::Read(&reader, buffer, 8), 2);
  EXPECT_EQ(MemoryReader::Read(&reader, buffer, 8), AVERROR_EOF);
  EXPECT_EQ(MemoryReader::Seek(&reader, 0, AVSEEK_SIZE), 5);
  EXPECT_EQ(MemoryReader::Seek(&reader, -2, SEEK_END), 3);
  EXPECT_EQ(MemoryReader::Seek(&reader, 1, SEEK_CUR | AVSEEK_FORCE), 4);
  EXPECT_EQ(MemoryReader::Seek(&reader, 6, SEEK_SET), AVERROR(EINVAL));
  EXPECT_EQ(MemoryReader::Seek(&reader, 0, 42), AVERROR(EINVAL));
  EXPECT_EQ(reader.position, 4) << "a refused seek leaves the position";
  reader.interrupted = [](void*) { return true; };
  EXPECT_EQ(MemoryReader::Read(&reader, buffer, 1), AVERROR_EXIT);
}

}  // namespace
