#include "media/probe/MediaProbe.h"

#include "framework/core/Time.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::media::MediaProbeResult;
using mt::media::ProbeMedia;
using zk::test::MediaFixtures;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Appends an XMP packet to an MP4's movie box, where the demuxer finds it
// after the tracks. The movie box must be the file's last box (ffmpeg writes
// it after the media data), so no sample offset moves.
bool AddXmpToMp4(const fs::path& path, const std::string& xmp) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  size_t at = 0, moov = std::string::npos;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Be32(bytes, at);
    if (size < 8) return false;
    if (std::memcmp(&bytes[at + 4], "moov", 4) == 0) moov = at;
    at += size;
  }
  if (moov == std::string::npos || moov + Be32(bytes, moov) != bytes.size()) return false;
  static constexpr uint8_t kXmpUuid[16] = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                           0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
  const uint32_t boxSize = static_cast<uint32_t>(8 + 16 + xmp.size());
  std::vector<uint8_t> box(8);
  PutBe32(box, 0, boxSize);
  std::memcpy(&box[4], "uuid", 4);
  box.insert(box.end(), std::begin(kXmpUuid), std::end(kXmpUuid));
  box.insert(box.end(), xmp.begin(), xmp.end());
  PutBe32(bytes, moov, Be32(bytes, moov) + boxSize);
  bytes.insert(bytes.end(), box.begin(), box.end());
  WriteBytes(path, bytes);
  return true;
}

// Fixtures of this suite beside the shared ones, made once.
struct ProbeFixtures {
  fs::path dir;
  std::string reason;  // empty when every fixture was made

  static const ProbeFixtures& Get() {
    static const ProbeFixtures fixtures = Make();
    return fixtures;
  }

 private:
  static ProbeFixtures Make() {
    ProbeFixtures f;
    f.dir = MediaFixtures::Get().dir() / "probe";
    fs::create_directories(f.dir);
    const std::string d = f.dir.string() + "/";
    const std::string shared = MediaFixtures::Get().dir().string() + "/";
    WriteText(f.dir / "captions.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    const std::pair<const char*, std::string> jobs[] = {
        {"rotated.mp4", "-i " + shared + "h264.mp4 -c copy -metadata:s:v:0 rotate=90 " + d + "rotated.mp4"},
        {"subtitles.mkv", "-i " + d + "captions.srt -c:s srt " + d + "subtitles.mkv"},
        {"one.gif", "-f lavfi -i testsrc2=size=16x16:rate=25 -frames:v 1 " + d + "one.gif"},
        {"ten.gif", "-f lavfi -i testsrc2=size=16x16:rate=20 -frames:v 10 -loop 3 " + d + "ten.gif"},
        {"tagged.mp4",
         "-i " + shared + "h264.mp4 -c copy -metadata title=Harbour -metadata artist=Ana " + d + "tagged.mp4"},
        {"audio-titled.mkv",
         "-i " + shared + "av.mp4 -c copy -metadata:s:a:0 title=AudioTitle " + d + "audio-titled.mkv"},
        {"audio-only-titled.mkv",
         "-i " + shared + "av.mp4 -map 0:a -c copy -metadata:s:a:0 title=AudioTitle " + d + "audio-only-titled.mkv"},
        {"cover.mp3", "-i " + shared + "tone.aac -i " + shared +
                          "still.png -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic " + d +
                          "cover.mp3"},
    };
    for (const auto& [name, arguments] : jobs) {
      if (!MediaFixtures::RunFfmpeg(arguments)) {
        f.reason = std::string("ffmpeg could not make ") + name;
        return f;
      }
    }
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description><dc:subject><rdf:Bag>"
        "<rdf:li>sea</rdf:li><rdf:li></rdf:li><rdf:li>sun &amp; sand</rdf:li></rdf:Bag></dc:subject>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    if (!AddXmpToMp4(f.dir / "tagged.mp4", xmp)) f.reason = "the XMP packet could not be added to tagged.mp4";
    return f;
  }
};

class MediaProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MediaFixtures::Get();
    if (MediaFixtures::Get().ready()) ProbeFixtures::Get();
  }
  void SetUp() override {
    if (MediaFixtures::Get().programMissing()) GTEST_SKIP() << MediaFixtures::Get().reason();
    ASSERT_TRUE(MediaFixtures::Get().ready()) << MediaFixtures::Get().reason();
    ASSERT_EQ(ProbeFixtures::Get().reason, "");
  }
  static fs::path Shared(const std::string& name) { return MediaFixtures::Get() / name; }
  static fs::path Own(const std::string& name) { return ProbeFixtures::Get().dir / name; }
};

TEST_F(MediaProbeTest, VideoFileFacts) {
  const MediaProbeResult r = ProbeMedia(Shared("h264.mp4"));
  ASSERT_EQ(r.error, "");
  const auto& item = r.item;
  EXPECT_EQ(r.path, Shared("h264.mp4"));
  EXPECT_EQ(item.name, L"h264.mp4");
  EXPECT_FALSE(item.offline);
  EXPECT_TRUE(item.geometryKnown);
  EXPECT_EQ(item.videoStreams, 1);
  EXPECT_EQ(item.audioStreams, 0);
  EXPECT_EQ(item.width, 64);
  EXPECT_EQ(item.height, 48);
  EXPECT_EQ(item.frameRate.num, 25);
  EXPECT_EQ(item.frameRate.den, 1);
  EXPECT_EQ(item.codec, L"h264");
  EXPECT_EQ(item.pixelFormat, L"yuv420p");
  EXPECT_EQ(item.videoBitDepth, 8);
  EXPECT_EQ(item.alphaMode, mt::project::MediaAlphaMode::Ignore);
  EXPECT_EQ(item.videoDuration, 10 * 10160640000);
  EXPECT_GE(item.duration, item.videoDuration);
  EXPECT_FALSE(item.stillImage);
  EXPECT_EQ(item.fileSize, fs::file_size(Shared("h264.mp4")));
  EXPECT_NE(item.identityLow, 0u);
  EXPECT_NE(item.sourceWriteStamp, 0);
}

TEST_F(MediaProbeTest, AudioFactsAndTenBitDepth) {
  const MediaProbeResult av = ProbeMedia(Shared("av.mp4"));
  ASSERT_EQ(av.error, "");
  EXPECT_EQ(av.item.audioStreams, 1);
  EXPECT_EQ(av.item.sampleRate, 48000);
  EXPECT_EQ(av.item.channelCount, 1);
  EXPECT_EQ(av.item.codec, L"h264") << "the video codec names the file";

  const MediaProbeResult tone = ProbeMedia(Shared("tone.aac"));
  ASSERT_EQ(tone.error, "");
  EXPECT_EQ(tone.item.videoStreams, 0);
  EXPECT_EQ(tone.item.channelCount, 2);
  EXPECT_EQ(tone.item.codec, L"aac");

  const MediaProbeResult ffv1 = ProbeMedia(Shared("ffv1_10bit.mkv"));
  ASSERT_EQ(ffv1.error, "");
  EXPECT_EQ(ffv1.item.videoBitDepth, 10);
  EXPECT_EQ(ffv1.item.color.bitDepth, 10);
}

TEST_F(MediaProbeTest, CoverArtIsTheChosenPicture) {
  const MediaProbeResult r = ProbeMedia(Own("cover.mp3"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.item.videoStreams, 1);
  EXPECT_EQ(r.item.audioStreams, 1);
  EXPECT_EQ(r.item.codec, L"png");
  EXPECT_EQ(r.item.width, 64);
}

TEST_F(MediaProbeTest, StreamTagsComeFromTheVideoStreamWhenThereIsOne) {
  const MediaProbeResult withVideo = ProbeMedia(Own("audio-titled.mkv"));
  ASSERT_EQ(withVideo.error, "");
  EXPECT_EQ(withVideo.item.metadata.title, L"") << "the audio stream's tags are not read beside a video stream";
  const MediaProbeResult audioOnly = ProbeMedia(Own("audio-only-titled.mkv"));
  ASSERT_EQ(audioOnly.error, "");
  EXPECT_EQ(audioOnly.item.metadata.title, L"AudioTitle");
}

TEST_F(MediaProbeTest, RotationFromTheDisplayMatrix) {
  // ffmpeg writes the tag as a display matrix turning 90 degrees counter-
  // clockwise; shown upright, the picture turns 270 degrees clockwise.
  const MediaProbeResult r = ProbeMedia(Own("rotated.mp4"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.item.rotationDegrees, 270);
  EXPECT_EQ(ProbeMedia(Shared("h264.mp4")).item.rotationDegrees, 0);
}

TEST_F(MediaProbeTest, TagsAndXmpSubjects) {
  const MediaProbeResult r = ProbeMedia(Own("tagged.mp4"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.item.metadata.title, L"Harbour");
  EXPECT_EQ(r.item.metadata.creator, L"Ana");
  EXPECT_EQ(r.item.metadata.keywords, L"sea, sun & sand");
}

TEST_F(MediaProbeTest, SubtitleOnlyFileHasNoStreamToEdit) {
  const auto core = mt::media::ProbeMediaCore(Own("subtitles.mkv"));
  EXPECT_EQ(core.error, "The file has no supported video or audio streams.");
  EXPECT_FALSE(core.info.offline);
  const MediaProbeResult r = ProbeMedia(Own("subtitles.mkv"));
  EXPECT_EQ(r.error,
            "The file contains no video or audio stream Vedir Udedez can edit. Choose a file with a supported media "
            "stream. Decoder detail: The file has no supported video or audio streams.");
  EXPECT_FALSE(r.item.offline);
}

TEST_F(MediaProbeTest, StillImagesAreOneFrameAt25) {
  for (const char* name : {"still.png", "still.jpg"}) {
    SCOPED_TRACE(name);
    const MediaProbeResult r = ProbeMedia(Shared(name));
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.item.stillImage);
    EXPECT_EQ(r.item.frameRate.num, 25);
    EXPECT_EQ(r.item.duration, 10160640000);
  }
}

TEST_F(MediaProbeTest, GifsAreTimedByTheirOwnDelays) {
  const MediaProbeResult one = ProbeMedia(Own("one.gif"));
  ASSERT_EQ(one.error, "");
  EXPECT_TRUE(one.item.stillImage);
  EXPECT_FALSE(one.item.animatedImage);
  EXPECT_EQ(one.item.animatedImageLoopCount, -1);
  EXPECT_EQ(one.item.frameRate.num, 25);
  EXPECT_EQ(one.item.duration, 10160640000);
  EXPECT_EQ(one.item.videoDuration, 10160640000);

  // Ten pictures five centiseconds apart, looping three times.
  const MediaProbeResult ten = ProbeMedia(Own("ten.gif"));
  ASSERT_EQ(ten.error, "");
  EXPECT_TRUE(ten.item.animatedImage);
  EXPECT_FALSE(ten.item.stillImage);
  EXPECT_EQ(ten.item.animatedImageLoopCount, 3);
  EXPECT_EQ(ten.item.duration, 127008000000);
  EXPECT_EQ(ten.item.videoDuration, 127008000000);
  EXPECT_EQ(ten.item.frameRate.num, 20);
  EXPECT_EQ(ten.item.frameRate.den, 1);

  // The memory form reads the GIF from the bytes.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadBytes(Own("ten.gif")));
  const MediaProbeResult fromMemory = ProbeMedia(Own("ten.gif"), bytes);
  ASSERT_EQ(fromMemory.error, "");
  EXPECT_EQ(fromMemory.item.animatedImageLoopCount, 3);
  EXPECT_EQ(fromMemory.item.duration, 127008000000);
}

TEST_F(MediaProbeTest, MemoryFormGivesTheSameFacts) {
  const fs::path path = Shared("av.mp4");
  const MediaProbeResult fromFile = ProbeMedia(path);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadBytes(path));
  const MediaProbeResult fromMemory = ProbeMedia(path, bytes);
  ASSERT_EQ(fromMemory.error, "");
  EXPECT_EQ(bytes.use_count(), 1) << "the probe gives its share of the bytes back";
  mt::project::MediaItem expected = fromFile.item;
  expected.identityHigh = expected.identityLow = 0;
  expected.sourceWriteStamp = expected.sourceChangeStamp = 0;
  EXPECT_EQ(fromMemory.item, expected);

  EXPECT_EQ(ProbeMedia(path, nullptr).error, "The RAM media asset is empty.");
  EXPECT_EQ(ProbeMedia(path, std::make_shared<const std::vector<uint8_t>>()).error, "The RAM media asset is empty.");
  const auto text = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  const MediaProbeResult junk = ProbeMedia(path, text);
  EXPECT_EQ(junk.error.rfind("FFmpeg could not open RAM media: ", 0), 0u) << junk.error;
  EXPECT_TRUE(junk.item.offline);
  EXPECT_EQ(junk.item.fileSize, 5u);
}

TEST_F(MediaProbeTest, FailuresGiveSentencesNamingTheRemedy) {
  zk::test::TempDir dir("vu-probe-msg");
  WriteText(dir.path() / "empty.mp4", "");
  WriteText(dir.path() / "notes.mp4", "these are notes, not a movie\n");
  WriteText(dir.path() / "notes.xyz", "these are notes, not a movie\n");
  fs::create_directories(dir.path() / "folder.mp4");
  const std::string notFound =
      "The media file was not found or is not a regular file. Check that it was not moved, then choose the source "
      "file again.";
  struct Case {
    const char* name;
    fs::path path;
    std::string prefix;  // the sentence; the decoder detail follows where it has one
    bool exact;
  };
  const Case cases[] = {
      {"missing file", dir.path() / "gone.mp4", notFound, true},
      {"empty path", fs::path(), notFound, true},
      {"a folder", dir.path() / "folder.mp4", notFound, true},
      {"empty file", dir.path() / "empty.mp4",
       "The media file is empty. Recopy or restore the source file, then try again.", true},
      {"text named .mp4", dir.path() / "notes.mp4",
       "The media file is damaged or incomplete. Recopy or restore the source file, then try again. Decoder detail: "
       "FFmpeg could not open the media: Invalid data found when processing input",
       true},
      {"text of an unsupported kind", dir.path() / "notes.xyz",
       "Vedir Udedez does not recognize this as a video, audio, image, or font file. Choose a supported media file. "
       "Decoder detail: FFmpeg could not open the media: ",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MediaProbeResult r = ProbeMedia(c.path);
    if (c.exact) {
      EXPECT_EQ(r.error, c.prefix);
    } else {
      EXPECT_EQ(r.error.rfind(c.prefix, 0), 0u) << r.error;
    }
    EXPECT_TRUE(r.item.offline);
  }
}

TEST_F(MediaProbeTest, PermissionFailuresNameTheirRemedy) {
  zk::test::TempDir dir("vu-probe-perm");
  const fs::path shut = dir.path() / "shut";
  fs::create_directories(shut);
  fs::copy_file(Shared("h264.mp4"), shut / "clip.mp4");
  fs::copy_file(Shared("h264.mp4"), dir.path() / "locked.mp4");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(shut.c_str(), 0700);
  ::chmod((dir.path() / "locked.mp4").c_str(), 0600);
  VU_EXPECT_CHILD_PASSES(zk::test::RunInChild([&] {
    if (::geteuid() == 0 && !zk::test::BecomeUnprivilegedUser()) {
      return std::string(zk::test::kChildSkip) + "cannot give up root for an unprivileged user";
    }
    std::string failures;
    const std::string folder = ProbeMedia(shut / "clip.mp4").error;
    if (folder.rfind("Vedir Udedez does not have permission to read this folder. Check the permissions of the folder "
                     "this file is in, then try again. Decoder detail: ",
                     0) != 0) {
      failures += "folder: " + folder + "\n";
    }
    const std::string file = ProbeMedia(dir.path() / "locked.mp4").error;
    if (file !=
        "Vedir Udedez cannot read this file. Check its permissions and whether another application has "
        "locked it, then try again. Decoder detail: FFmpeg could not open the media: Permission denied") {
      failures += "file: " + file + "\n";
    }
    return failures;
  }));
}

TEST(MediaProbe, StillImageRuleOnAnExistingItem) {
  mt::project::MediaItem item;
  item.path = "/media/picture.PNG";
  item.frameRate = {0, 1};
  mt::media::NormalizeStillImageMetadata(item);
  EXPECT_TRUE(item.stillImage);
  EXPECT_EQ(item.frameRate.num, 25);
  EXPECT_EQ(item.duration, 10160640000);

  item.path = "/media/clip.mov";
  item.duration = 5;
  mt::media::NormalizeStillImageMetadata(item);
  EXPECT_FALSE(item.stillImage);
  EXPECT_EQ(item.duration, 5);
}

}  // namespace
