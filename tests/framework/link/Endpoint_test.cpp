#include "framework/link/Endpoint.h"

#include "framework/link/detail/Transport.h"
#include "support/SyncHelpers.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

namespace zk::link {
namespace {

using zk::platform::Json;
using zk::platform::testing::WaitUntil;

// A nonce no other test run shares, so sockets never meet across runs.
std::string UniqueNonce() {
  static std::atomic<int> counter{0};
  return "test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

Config ConfigFor(const std::string& nonce, const char* id, bool listen) {
  Config config;
  config.applicationId = id;
  config.sessionNonce = nonce;
  config.capabilities = {"AutomationRequest", "AutomationResponse"};
  config.listen = listen;
  config.reconnectDelayMs = 10;
  return config;
}

Json Payload(int n) {
  Json payload = Json::MakeObject();
  payload.Set("n", Json(int64_t{n}));
  return payload;
}

TEST(LinkEndpoint, StartRefusals) {
  Endpoint endpoint;
  std::string error;
  Config config = ConfigFor("", "app", true);
  EXPECT_FALSE(endpoint.Start(config, &error));
  EXPECT_EQ(error, "link application ID and session nonce are required");
  EXPECT_FALSE(endpoint.IsRunning());
  EXPECT_FALSE(endpoint.Send(MessageType::AutomationRequest, Payload(1)));

  config.sessionNonce = UniqueNonce();
  ASSERT_TRUE(endpoint.Start(config, &error));
  EXPECT_EQ(endpoint.EndpointName(), detail::NativeEndpointName(config.sessionNonce));
  EXPECT_FALSE(endpoint.Start(config, &error));
  EXPECT_EQ(error, "link endpoint is already running");
  EXPECT_FALSE(endpoint.Send(MessageType::Hello, Payload(1)));
  EXPECT_FALSE(endpoint.Send(MessageType::Heartbeat, Payload(1)));
  EXPECT_FALSE(endpoint.Send(MessageType::AutomationRequest, Json::MakeArray()));
  endpoint.Stop();
  EXPECT_FALSE(endpoint.IsRunning());
}

TEST(LinkEndpoint, QueueLimitZeroKeepsOneMessage) {
  Endpoint endpoint;
  Config config = ConfigFor(UniqueNonce(), "app", false);
  config.queueLimit = 0;
  ASSERT_TRUE(endpoint.Start(config, nullptr));
  EXPECT_TRUE(endpoint.Send(MessageType::AutomationRequest, Payload(1)));
  EXPECT_TRUE(endpoint.Send(MessageType::AutomationRequest, Payload(2)));
  EXPECT_EQ(endpoint.GetStats().dropped, 1u);
}

TEST(LinkEndpoint, PeersGreetExchangeAndDropDuplicates) {
  const std::string nonce = UniqueNonce();
  Endpoint host;
  Endpoint client;
  ASSERT_TRUE(host.Start(ConfigFor(nonce, "host", true), nullptr));
  ASSERT_TRUE(client.Start(ConfigFor(nonce, "client", false), nullptr));
  ASSERT_TRUE(WaitUntil([&] { return host.IsConnected() && client.IsConnected(); }, "both ends greeted"));
  EXPECT_EQ(host.PeerApplication(), "client");
  EXPECT_EQ(client.PeerCapabilities(), (std::vector<std::string>{"AutomationRequest", "AutomationResponse"}));

  // The socket file is the user's alone.
  struct stat status {};
  ASSERT_EQ(::lstat(host.EndpointName().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  ASSERT_TRUE(client.Send(MessageType::AutomationRequest, Payload(1), "same-id"));
  ASSERT_TRUE(client.Send(MessageType::AutomationRequest, Payload(2), "same-id"));
  ASSERT_TRUE(client.Send(MessageType::AutomationRequest, Payload(3)));
  std::vector<Message> received;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (Message& m : host.TakeReceived()) received.push_back(std::move(m));
        return received.size() >= 2 && host.GetStats().duplicates == 1;
      },
      "two new messages and one duplicate"));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].payload["n"].AsInt(), 1);
  EXPECT_EQ(received[1].payload["n"].AsInt(), 3);
  EXPECT_EQ(received[1].sender, "client");
  EXPECT_EQ(received[1].id.rfind("client-", 0), 0u);
  EXPECT_EQ(received[1].id.substr(received[1].id.rfind('-') + 1), "2");  // Hello took 1
  EXPECT_EQ(host.GetStats().connections, 1u);

  // The peer leaves: a listening end waits for the next one and greets it.
  client.Stop();
  ASSERT_TRUE(WaitUntil([&] { return !host.IsConnected(); }, "the host to see the peer leave"));
  Endpoint second;
  ASSERT_TRUE(second.Start(ConfigFor(nonce, "second", false), nullptr));
  ASSERT_TRUE(WaitUntil([&] { return host.IsConnected() && host.PeerApplication() == "second"; }, "a new peer"));
}

TEST(LinkEndpoint, RepliesDieWithTheirConnection) {
  const std::string nonce = UniqueNonce();
  Endpoint host;
  ASSERT_TRUE(host.Start(ConfigFor(nonce, "host", true), nullptr));
  uint64_t asked = 0;
  {
    Endpoint client;
    ASSERT_TRUE(client.Start(ConfigFor(nonce, "client", false), nullptr));
    ASSERT_TRUE(client.Send(MessageType::AutomationRequest, Payload(1)));
    std::vector<Message> requests;
    ASSERT_TRUE(WaitUntil(
        [&] {
          requests = host.TakeReceived();
          return !requests.empty();
        },
        "a request"));
    asked = requests[0].connection;
    EXPECT_EQ(asked, 1u);
    client.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !host.IsConnected(); }, "the first peer gone"));
  }
  // Answered after the asking peer left: the next peer must not get it.
  const uint64_t droppedBefore = host.GetStats().dropped;
  ASSERT_TRUE(host.Send(MessageType::AutomationResponse, Payload(9), {}, asked));
  EXPECT_EQ(host.GetStats().dropped, droppedBefore + 1);
  ASSERT_TRUE(host.Send(MessageType::TransportSync, Payload(10)));
  Endpoint next;
  ASSERT_TRUE(next.Start(ConfigFor(nonce, "next", false), nullptr));
  std::vector<Message> got;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (Message& m : next.TakeReceived()) got.push_back(std::move(m));
        return !got.empty();
      },
      "the transport message"));
  EXPECT_EQ(got[0].type, MessageType::TransportSync);
  EXPECT_EQ(got.size(), 1u);
}

TEST(LinkEndpoint, ARawPeerWithoutHelloNeverCounts) {
  const std::string nonce = UniqueNonce();
  Endpoint host;
  ASSERT_TRUE(host.Start(ConfigFor(nonce, "host", true), nullptr));
  const std::string path = host.EndpointName();
  ASSERT_TRUE(WaitUntil([&] { return ::access(path.c_str(), F_OK) == 0; }, "the socket file"));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  const std::string lines =
      R"({"protocol":"zk-link","version":1,"id":"h","sender":"raw","type":"Hello","payload":{"application":""}})"
      "\n[]\n";
  ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ASSERT_TRUE(WaitUntil([&] { return host.GetStats().rejected == 2; }, "two refused lines"));
  EXPECT_FALSE(host.IsConnected());
  EXPECT_EQ(host.LastError(), "link message is not an object");
  ::close(fd);
}

}  // namespace
}  // namespace zk::link
