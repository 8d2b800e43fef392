#include "project/MediaDescription.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "project/MediaItem.h"
#include "project/Project.h"

namespace mt::project {
namespace {

using zk::platform::Json;

MediaItem Movie() {
  MediaItem m;
  m.videoStreams = 1;
  m.audioStreams = 1;
  m.codec = L"h264";
  m.pixelFormat = L"yuv420p";
  m.width = 1920;
  m.height = 1080;
  m.frameRate = {30, 1};
  m.videoBitDepth = 8;
  m.sampleRate = 48000;
  m.channelCount = 2;
  return m;
}

MediaItem Still() {
  MediaItem m;
  m.stillImage = true;
  m.videoStreams = 1;
  m.codec = L"png";
  m.width = 800;
  m.height = 600;
  m.pixelFormat = L"rgba";
  m.frameRate = {25, 1};  // a probed rate that a still never shows
  return m;
}

MediaItem Sound(int32_t rate, int32_t channels) {
  MediaItem m;
  m.audioStreams = 1;
  m.sampleRate = rate;
  m.channelCount = channels;
  return m;
}

TEST(MediaDescription, KindAndFormatOfEachSortOfItem) {
  struct Case {
    const char* name;
    MediaItem item;
    std::wstring kind;
    std::wstring format;
  };
  std::vector<Case> cases = {
      {"video with sound", Movie(), L"video", L"video h264 1920x1080 30 fps yuv420p 8-bit, audio 48000 Hz 2 ch"},
      {"still image", Still(), L"image", L"image png 800x600 rgba"},
      {"mono sound", Sound(44100, 1), L"audio", L"audio 44100 Hz 1 ch"},
      {"sound without a probed format", Sound(0, 0), L"audio", L"audio"},
      {"nothing known", MediaItem{}, L"unknown", L"unknown"},
  };
  {
    MediaItem font = Movie();  // fonts win over everything else
    font.fontFamilies = {L"DejaVu Sans", L"DejaVu Sans Mono"};
    font.animatedImage = true;
    cases.push_back({"font with video streams", font, L"font", L"font DejaVu Sans DejaVu Sans Mono"});
  }
  {
    MediaItem gif;
    gif.animatedImage = true;
    gif.codec = L"gif";
    gif.width = 320;
    gif.height = 240;
    gif.frameRate = {10, 1};
    cases.push_back({"animation shows its rate", gif, L"animation", L"animation gif 320x240 10 fps"});
  }
  {
    MediaItem bare = Movie();  // every optional piece missing
    bare.codec.clear();
    bare.pixelFormat.clear();
    bare.width = 0;
    bare.frameRate = {30, 0};
    bare.videoBitDepth = 0;
    bare.sampleRate = 0;
    bare.channelCount = 0;
    cases.push_back({"video and audio with no details", bare, L"video", L"video, audio"});
  }
  {
    MediaItem negativeRate = Movie();
    negativeRate.frameRate = {-30, 1};
    negativeRate.audioStreams = 0;
    cases.push_back({"negative rate is not shown", negativeRate, L"video", L"video h264 1920x1080 yuv420p 8-bit"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MediaKind(c.item), c.kind);
    EXPECT_EQ(DescribeMediaFormat(c.item), c.format);
  }
}

TEST(MediaDescription, FrameRateDecimals) {
  struct Case {
    zk::Rational rate;
    const wchar_t* piece;
  };
  const Case cases[] = {
      {{30000, 1001}, L" 29.97 fps"}, {{24000, 1001}, L" 23.98 fps"}, {{25, 1}, L" 25 fps"},
      {{29996, 1000}, L" 30 fps"},    {{29994, 1000}, L" 29.99 fps"}, {{1, 2}, L" 0.50 fps"},
  };
  for (const Case& c : cases) {
    MediaItem m;
    m.videoStreams = 1;
    m.frameRate = c.rate;
    EXPECT_EQ(DescribeMediaFormat(m), std::wstring(L"video") + c.piece) << c.rate.num << "/" << c.rate.den;
  }
}

TEST(MediaDescription, ProjectMediaJsonHasEveryKeyOnEveryItem) {
  Project project;
  project.SetName(L"Caf\u00e9 Interview");
  project.SetPath("/x/Interview.montra");
  MediaItem movie = Movie();
  movie.id = 40;
  movie.path =
      "/media/Gr\xc3\xbc\xc3\x9f"
      "e.mov";
  movie.name = L"Opening";
  movie.duration = 254016000000 * 3 / 2;
  movie.fileSize = 0xFFFFFFFFFFull;
  movie.frameRate = {30000, 1001};
  // No file name stored, so the path's last component stands in. Put straight into the
  // list: the description reads only the list, and the path bytes must pass unconverted.
  project.MutableMediaList().push_back(std::make_shared<MediaItem>(movie));
  MediaItem still = Still();
  still.id = 41;
  still.path = "/media/still.png";
  still.fileName = L"poster.png";  // a stored file name wins over the path's
  still.frameRate = {25, 0};
  ASSERT_NE(project.AddMedia(still, 0), nullptr);

  const Json doc = DescribeProjectMedia(project);
  EXPECT_EQ(doc["project"]["name"], Json("Caf\xc3\xa9 Interview"));
  EXPECT_EQ(doc["project"]["path"], Json("/x/Interview.montra"));
  EXPECT_EQ(doc["project"]["mediaCount"], Json(int64_t{2}));

  const char* keys[] = {"id",
                        "name",
                        "file",
                        "path",
                        "kind",
                        "format",
                        "codec",
                        "pixelFormat",
                        "width",
                        "height",
                        "frameRate",
                        "sampleRate",
                        "channels",
                        "videoStreams",
                        "audioStreams",
                        "durationSeconds",
                        "durationTicks",
                        "fileSize"};
  ASSERT_EQ(doc["media"].Size(), 2u);
  for (const Json& item : doc["media"].AsArray()) {
    EXPECT_EQ(item.Size(), std::size(keys));
    for (const char* key : keys) EXPECT_TRUE(item.Has(key)) << key;
  }

  const Json& m = doc["media"][0];
  EXPECT_EQ(m["id"], Json(int64_t{40}));
  EXPECT_EQ(m["name"], Json("Opening"));
  EXPECT_EQ(m["file"], Json("Gr\xc3\xbc\xc3\x9f"
                            "e.mov"));
  EXPECT_EQ(m["path"], Json("/media/Gr\xc3\xbc\xc3\x9f"
                            "e.mov"));
  EXPECT_EQ(m["kind"], Json("video"));
  EXPECT_EQ(m["format"], Json("video h264 1920x1080 29.97 fps yuv420p 8-bit, audio 48000 Hz 2 ch"));
  EXPECT_EQ(m["codec"], Json("h264"));
  EXPECT_EQ(m["pixelFormat"], Json("yuv420p"));
  EXPECT_EQ(m["width"], Json(int64_t{1920}));
  EXPECT_EQ(m["height"], Json(int64_t{1080}));
  EXPECT_EQ(m["frameRate"], Json(30000.0 / 1001.0));
  EXPECT_EQ(m["sampleRate"], Json(int64_t{48000}));
  EXPECT_EQ(m["channels"], Json(int64_t{2}));
  EXPECT_EQ(m["videoStreams"], Json(int64_t{1}));
  EXPECT_EQ(m["audioStreams"], Json(int64_t{1}));
  EXPECT_EQ(m["durationSeconds"], Json(1.5));
  EXPECT_EQ(m["durationTicks"], Json(int64_t{381024000000}));
  EXPECT_EQ(m["fileSize"], Json(uint64_t{0xFFFFFFFFFFull}));

  const Json& s = doc["media"][1];
  EXPECT_EQ(s["file"], Json("poster.png"));
  EXPECT_EQ(s["kind"], Json("image"));
  EXPECT_EQ(s["frameRate"], Json(0.0)) << "no rate without a denominator";
  EXPECT_EQ(s["durationSeconds"], Json(0.0));
  EXPECT_EQ(s["codec"], Json("png"));
}

TEST(MediaDescription, ProjectWithoutMedia) {
  const Project project;
  const Json doc = DescribeProjectMedia(project);
  EXPECT_EQ(doc["project"]["mediaCount"], Json(int64_t{0}));
  EXPECT_EQ(doc["project"]["path"], Json(""));
  EXPECT_EQ(doc["project"]["name"], Json("Untitled Project"));
  ASSERT_TRUE(doc["media"].IsArray());
  EXPECT_EQ(doc["media"].Size(), 0u);
  EXPECT_EQ(doc.Write(), R"({"media":[],"project":{"mediaCount":0,"name":"Untitled Project","path":""}})");
}

}  // namespace
}  // namespace mt::project
