#include "framework/link/Message.h"

#include "framework/link/detail/Transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::link {
namespace {

using zk::platform::Json;

std::string Line(const std::string& members) {
  return R"({"protocol":"zk-link","version":1,)" + members + "}";
}

TEST(LinkMessage, EncodesOneCompactLine) {
  Message message{"app-1", MessageType::ClipSaved, "app", MakeFilePayload("/a/b.wav", 1, 2)};
  EXPECT_EQ(
      EncodeMessage(message),
      R"({"id":"app-1","payload":{"identityHigh":1,"identityLow":2,"path":"/a/b.wav"},"protocol":"zk-link","sender":"app","type":"ClipSaved","version":1})"
      "\n");
  EXPECT_EQ(MakeTransportSyncPayload(TransportAction::Seek, -5, 1.0).Write(),
            R"({"action":"seek","positionTicks":-5,"rate":1})");
  Message back;
  std::string line = EncodeMessage(message);
  line.pop_back();
  ASSERT_TRUE(DecodeMessage(line, &back, nullptr));
  EXPECT_EQ(back.id, "app-1");
  EXPECT_EQ(back.type, MessageType::ClipSaved);
  EXPECT_EQ(back.payload.Write(), message.payload.Write());
}

TEST(LinkMessage, LinesAreRefusedWithTheirReason) {
  struct Row {
    std::string line;
    const char* error;
  };
  const Row rows[] = {
      {"[1]", "link message is not an object"},
      {R"({"protocol":"zk-link","version":2,"id":"a","sender":"s","type":"Hello","payload":{}})",
       "link protocol or version does not match"},
      {R"({"protocol":"zk-link ","version":1,"id":"a","sender":"s","type":"Hello","payload":{}})",
       "link protocol or version does not match"},
      {R"({"version":1,"id":"a","sender":"s","type":"Hello","payload":{}})", "link protocol or version does not match"},
      {Line(R"("id":"a","sender":"s","type":"hello","payload":{})"), "link message has invalid required fields"},
      {Line(R"("id":"a","sender":"s","type":"Unknown","payload":{})"), "link message has invalid required fields"},
      {Line(R"("id":"a","sender":"s","type":"Hello","payload":[])"), "link message has invalid required fields"},
      {Line(R"("id":"a","sender":"s","type":"Hello","payload":"text")"), "link message has invalid required fields"},
      {Line(R"("id":"","sender":"s","type":"Hello","payload":{})"), "link message has invalid required fields"},
      {Line(R"("id":"a","sender":7,"type":"Hello","payload":{})"), "link message has invalid required fields"},
  };
  for (const Row& row : rows) {
    Message out;
    std::string error;
    EXPECT_FALSE(DecodeMessage(row.line, &out, &error)) << row.line;
    EXPECT_EQ(error, row.error) << row.line;
  }
  Message out;
  std::string error;
  EXPECT_FALSE(DecodeMessage("{", &out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(DecodeMessage(Line(R"("id":"a","sender":"s","type":"MarkersChanged","payload":{})"), &out, &error));
}

TEST(LinkMessage, NamesAndActions) {
  EXPECT_STREQ(MessageTypeName(static_cast<MessageType>(8)), "Unknown");
  EXPECT_STREQ(MessageTypeName(static_cast<MessageType>(42)), "Unknown");
  EXPECT_EQ(ParseMessageType("AutomationResponse"), MessageType::AutomationResponse);
  EXPECT_EQ(ParseMessageType("Unknown"), MessageType::Unknown);
  EXPECT_STREQ(TransportActionName(static_cast<TransportAction>(5)), "stop");
  EXPECT_EQ(ParseTransportAction("Play"), TransportAction::Stop);
  EXPECT_EQ(ParseTransportAction("seek"), TransportAction::Seek);
}

TEST(LinkMessage, LinesAreCutWholeAcrossChunks) {
  LineAssembler assembler;
  std::vector<std::string> lines;
  ASSERT_TRUE(assembler.Append("one\r\ntw", lines));
  ASSERT_TRUE(assembler.Append("o\n\r\n\nthr", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(assembler.Buffered(), 3u);
}

TEST(LinkMessage, TheSizeLimitCountsWhatWaits) {
  LineAssembler assembler;
  std::vector<std::string> lines;
  ASSERT_TRUE(assembler.Append(std::string(kMaxBufferedBytes - 1, 'x'), lines));
  ASSERT_TRUE(assembler.Append("\n", lines));  // exactly the limit, then the line ends
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kMaxBufferedBytes - 1);

  LineAssembler over;
  lines.clear();
  ASSERT_TRUE(over.Append(std::string(kMaxBufferedBytes - 1, 'x'), lines));
  EXPECT_FALSE(over.Append("y\n", lines));  // one byte too many, even though it would end the line
  EXPECT_TRUE(lines.empty());
}

TEST(LinkMessage, RememberedIdsForgetTheOldestFirst) {
  RememberedIds ids;
  EXPECT_TRUE(ids.Remember("first"));
  EXPECT_FALSE(ids.Remember("first"));
  for (std::size_t i = 0; i < kRememberedIds - 1; ++i) EXPECT_TRUE(ids.Remember("id" + std::to_string(i)));
  EXPECT_FALSE(ids.Remember("first"));  // still among the last 4,096
  EXPECT_TRUE(ids.Remember("one more"));
  EXPECT_TRUE(ids.Remember("first"));  // forgotten, so new again
}

TEST(LinkTransport, SocketPaths) {
  // FNV-1a 64 of "abc" is e71fa2190541574b.
  EXPECT_EQ(detail::EndpointPath("/home/ana", 1000, "abc"), "/tmp/zk-link-1000-e71fa2190541574b.sock");
  EXPECT_EQ(detail::EndpointPath("", 7, "abc"), "/tmp/zk-link-7-e71fa2190541574b.sock");
  EXPECT_EQ(detail::EndpointPath("/", 7, "abc"), "/tmp/zk-link-7-e71fa2190541574b.sock");
  EXPECT_EQ(detail::EndpointPath("/Users/ana/Library/Containers/app/Data/", 501, "abc"),
            "/Users/ana/Library/Containers/app/Data/tmp/zke71fa219");
  EXPECT_EQ(detail::NativeEndpointName("abc"), detail::NativeEndpointName("abc"));
}

}  // namespace
}  // namespace zk::link
