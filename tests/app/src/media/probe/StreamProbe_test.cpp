#include "media/probe/StreamProbe.h"

#include "support/MediaFixtures.h"
#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/dict.h>
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using mt::media::HasInputProtocol;
using mt::media::ProbeStream;
using zk::test::MediaFixtures;

const std::string kRefusal =
    "Vedir Udedez opens only network streams. Enter an address that starts with rtsp, rtmp, rtmps, srt, udp, tcp, "
    "tls, http, https or rtp and \"://\".";

TEST(StreamProbe, OnlyNetworkSchemesCount) {
  struct Case {
    const char* url;
    bool expected;
  };
  const Case cases[] = {
      {"/home/me/clip.mp4", false},
      {"clip.mp4", false},
      {"://camera/live", false},
      {"RTSP://camera/live", true},
      {"rtsp://camera/live", true},
      {"udp://0.0.0.0:5000", true},
      {"https://example.invalid/live.m3u8", true},
      {"file:///etc/passwd", false},
      {"file:/etc/passwd", false},
      {"concat:/a.mp4|/b.mp4", false},
      {"subfile:,,start,0,end,0,:/a.mp4", false},
      {"pipe:0", false},
      {"data:video/mp4;base64,AAAA", false},
      {"ftp://example.invalid/a.mp4", false},
      {"r tsp://camera", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HasInputProtocol(c.url), c.expected);
  }
}

TEST(StreamProbe, LocalProtocolsAreRefusedBeforeFFmpegOpensThem) {
  MediaFixtures::Get();
  if (!MediaFixtures::Get().ready()) GTEST_SKIP() << MediaFixtures::Get().reason();
  // Each names a real media file: had FFmpeg opened it, the probe would
  // report its codecs.
  const std::string media = (MediaFixtures::Get() / "av.mp4").string();
  const std::string urls[] = {
      "file:" + media,
      "FILE://" + media,
      "concat:" + media + "|" + media,
      "subfile:,,start,0,end,0,:" + media,
      "pipe:0",
      "data:text/plain;base64,aGVsbG8=",
      media,
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const auto probe = ProbeStream(url, 1.0);
    EXPECT_FALSE(probe.ok);
    EXPECT_EQ(probe.error, kRefusal);
    EXPECT_EQ(probe.videoCodec, "");
  }
  EXPECT_EQ(ProbeStream("", 1.0).error, "No stream URL was given.");
}

TEST(StreamProbe, CredentialsNeverReachAMessage) {
  EXPECT_EQ(mt::media::RedactUrlCredentials("rtsp://user:secret@camera:554/live?x=1"),
            "rtsp://***@camera:554/live?x=1");
  EXPECT_EQ(mt::media::RedactUrlCredentials("rtsp://camera/live@night"), "rtsp://camera/live@night");
  EXPECT_EQ(mt::media::RedactUrlCredentials("srt://host:9000"), "srt://host:9000");
  EXPECT_EQ(mt::media::RedactCredentialsInText(
                "[tcp @ 0x55] Connection to tcp://user:secret@127.0.0.1:9?timeout=5 failed: Connection refused\n"),
            "[tcp @ 0x55] Connection to tcp://***@127.0.0.1:9?timeout=5 failed: Connection refused\n");
  EXPECT_EQ(mt::media::RedactCredentialsInText("'rtmp://a:b@h/app' and http://c:d@h2/"),
            "'rtmp://***@h/app' and http://***@h2/");

  // Nothing listens on port 9 of this machine: the open fails at once.
  const auto probe = ProbeStream("tcp://user:secret@127.0.0.1:9", 2.0);
  EXPECT_FALSE(probe.ok);
  EXPECT_NE(probe.error, "");
  EXPECT_EQ(probe.error.find("secret"), std::string::npos) << probe.error;
  EXPECT_EQ(probe.error.find("user"), std::string::npos) << probe.error;
}

TEST(StreamProbe, TimeoutsInMicrosecondsClampedToWhatOptionsHold) {
  struct Case {
    double seconds;
    const char* expected;  // null: no options
  };
  const Case cases[] = {
      {2.5, "2500000"},       {0.0000015, "1"},        {0.0, nullptr},
      {-3.0, nullptr},        {std::nan(""), nullptr}, {2147.483647, "2147483647"},
      {3000.0, "2147483647"}, {1e300, "2147483647"},   {std::numeric_limits<double>::infinity(), "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    AVDictionary* options = mt::media::TimeoutOptions(c.seconds);
    if (!c.expected) {
      EXPECT_EQ(options, nullptr);
      continue;
    }
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(av_dict_count(options), 3);
    for (const char* key : {"stimeout", "rw_timeout", "timeout"}) {
      const AVDictionaryEntry* entry = av_dict_get(options, key, nullptr, 0);
      ASSERT_NE(entry, nullptr) << key;
      EXPECT_STREQ(entry->value, c.expected) << key;
    }
    av_dict_free(&options);
  }
}

// Serves one connection on 127.0.0.1 with the given bytes, then closes it.
class OneShotServer {
 public:
  explicit OneShotServer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(zk::platform::testing::kWaitLimit.count())) != 1) return;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      size_t sent = 0;
      while (sent < bytes_.size()) {
        const ssize_t n = ::send(client, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(client);
    });
  }
  ~OneShotServer() {
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }

 private:
  std::vector<uint8_t> bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(StreamProbe, AudioOnlyStreamOverTcp) {
  MediaFixtures::Get();
  if (!MediaFixtures::Get().ready()) GTEST_SKIP() << MediaFixtures::Get().reason();
  std::ifstream in(MediaFixtures::Get() / "tone.aac", std::ios::binary);
  OneShotServer server(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  ASSERT_NE(server.port(), 0);
  const auto probe = ProbeStream("tcp://127.0.0.1:" + std::to_string(server.port()), 10.0);
  EXPECT_EQ(probe.error, "");
  EXPECT_TRUE(probe.ok);
  EXPECT_EQ(probe.videoCodec, "");
  EXPECT_EQ(probe.audioCodec, "aac");
  EXPECT_EQ(probe.formatName, "aac");
}

TEST(StreamProbe, CodecNameOfNothingIsEmpty) {
  EXPECT_EQ(mt::media::CodecName(nullptr), "");
}

}  // namespace
