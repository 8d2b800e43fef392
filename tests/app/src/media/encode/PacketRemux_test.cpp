#include "media/encode/PacketRemux.h"

#include "app/src/media/encode/EncodeTesting.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

extern char** environ;

namespace mt::media {
namespace {

TEST(PacketRemux, RefusesMissingArgumentsAndLocalAddresses) {
  zk::test::TempDir dir("vu-remux");
  const auto out = dir / "rec.mkv";
  struct Case {
    const char* url;
    const char* error;
  };
  const char* localRefusal =
      "Only network streams can be recorded. Use an rtsp, rtmp, rtmps, srt, udp, tcp, tls, http, https or rtp "
      "address.";
  const Case cases[] = {
      {"", "A stream URL and an output file are required."},
      {"file:/etc/hostname", localRefusal},
      {"file:///etc/hostname", localRefusal},
      {"/etc/hostname", localRefusal},
      {"concat:/etc/hostname|/etc/hostname", localRefusal},
      {"subfile:,,start,0,end,0,,:/etc/hostname", localRefusal},
      {"pipe:0", localRefusal},
      {"data:text/plain;base64,aGVsbG8=", localRefusal},
      {"gopher://example.invalid/x", localRefusal},
  };
  for (const Case& c : cases) {
    const PacketRemuxResult r = RemuxPackets(c.url, out, 1.0, nullptr, {});
    EXPECT_FALSE(r.succeeded) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.url;
  }
  EXPECT_EQ(RemuxPackets("rtsp://127.0.0.1/x", "", 1.0, nullptr, {}).error,
            "A stream URL and an output file are required.");
}

// A refused connection reports FFmpeg's text alone: the address, and the
// password in it, appear nowhere.
TEST(PacketRemux, CredentialsNeverReachTheMessage) {
  zk::test::TempDir dir("vu-remux");
  const PacketRemuxResult r =
      RemuxPackets("rtsp://viewer:s3cret-pass@127.0.0.1:9/stream", dir / "rec.mkv", 1.0, nullptr, {});
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.error.find("s3cret"), std::string::npos) << r.error;
  EXPECT_EQ(r.packetsWritten, 0);
}

TEST(PacketRemux, CancelDuringConnectionIsReported) {
  zk::test::TempDir dir("vu-remux");
  std::atomic<bool> cancel{true};
  // A TCP listener that never answers would wait out the time-out; the flag
  // stops the wait at once.
  const PacketRemuxResult r = RemuxPackets("tcp://127.0.0.1:9?listen=0", dir / "rec.mkv", 5.0, &cancel, {});
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.error, "The remux was canceled.");
}

// A live MPEG-TS stream served over TCP by the ffmpeg program is recorded
// into Matroska from its first key frame.
TEST(PacketRemux, RecordsALocalNetworkStream) {
  if (!test::HaveFfprobe()) GTEST_SKIP() << "the ffmpeg program is not installed";
  zk::test::TempDir dir("vu-remux");
  const int port = 20000 + static_cast<int>(::getpid() % 20000);
  const std::string address = "tcp://127.0.0.1:" + std::to_string(port);
  const std::string listen = address + "?listen=1";
  std::vector<std::string> args = {"ffmpeg",
                                   "-nostdin",
                                   "-v",
                                   "error",
                                   "-re",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "testsrc2=size=64x48:rate=25",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "sine=sample_rate=48000",
                                   "-t",
                                   "6",
                                   "-c:v",
                                   "libx264",
                                   "-g",
                                   "10",
                                   "-bf",
                                   "0",
                                   "-c:a",
                                   "aac",
                                   "-f",
                                   "mpegts",
                                   listen};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t server = 0;
  ASSERT_EQ(posix_spawnp(&server, "ffmpeg", nullptr, nullptr, argv.data(), environ), 0);

  std::atomic<int64_t> packets{0}, bytes{0};
  int firstPackets = 0;
  PacketRemuxProgress progress;
  progress.packets = &packets;
  progress.bytes = &bytes;
  progress.onFirstPacket = [&] { ++firstPackets; };
  PacketRemuxResult r;
  // The server listens once it has started: connect until it answers.
  zk::platform::testing::WaitUntil(
      [&] {
        r = RemuxPackets(address, dir / "rec.mkv", 2.0, nullptr, progress);
        return r.packetsWritten > 0;
      },
      "the ffmpeg program to serve the stream", std::chrono::seconds(20));
  ::kill(server, SIGTERM);
  zk::platform::testing::ReapChild(server, nullptr, "the ffmpeg program to end");

  ASSERT_TRUE(r.succeeded) << r.error;
  EXPECT_EQ(r.videoCodec, "h264");
  EXPECT_EQ(r.audioCodec, "aac");
  EXPECT_EQ(r.formatName, "mpegts");
  EXPECT_EQ(packets.load(), r.packetsWritten);
  EXPECT_EQ(firstPackets, 1);
  EXPECT_GT(bytes.load(), 0);
  const std::string report = test::Probe(dir / "rec.mkv");
  EXPECT_NE(report.find("codec_name=\"h264\""), std::string::npos) << report;
  // The recording starts at its key frame: the first video picture decodes.
  const std::string first = test::CommandOutput(
      "ffprobe -v error -select_streams v:0 -show_frames -read_intervals "
      "%+#1 -show_entries frame=key_frame,pts_time -of flat '" +
      (dir / "rec.mkv").string() + "'");
  EXPECT_NE(first.find("key_frame=1"), std::string::npos) << first;
}

}  // namespace
}  // namespace mt::media
