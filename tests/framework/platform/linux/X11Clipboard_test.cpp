// The X11 clipboard against a real X server (Xvfb), when one is installed:
// two backends stand for two applications.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/platform/Clipboard.h"
#include "framework/platform/linux/LinuxDesktopServices.h"
#include "support/PrivateServers.h"

namespace zk::platform {
namespace {

class X11ClipboardTest : public ::testing::Test {
 protected:
  // One private X server for the suite; the tests share it one after another.
  static void SetUpTestSuite() {
    server_ = test::PrivateXServer::Start(&whyNot_);
    if (server_ && MakeX11ClipboardBackend(server_->Display())->ChangeCount() == 0) {
      whyNot_ = "the private X server " + server_->Display() + " did not accept a connection";
      server_.reset();
    }
  }
  // Every backend (and so every connection) is gone by now: Xlib ends the
  // process when the server of an open connection goes away.
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "The X11 clipboard is not tested: " << whyNot_;
    writer_ = MakeX11ClipboardBackend(server_->Display());
    reader_ = MakeX11ClipboardBackend(server_->Display());
    previous_ = SetClipboardBackend(reader_);
  }
  void TearDown() override {
    if (server_) SetClipboardBackend(previous_);
  }

  static inline std::unique_ptr<test::PrivateXServer> server_;
  static inline std::string whyNot_;
  std::shared_ptr<ClipboardBackend> writer_;
  std::shared_ptr<ClipboardBackend> reader_;
  std::shared_ptr<ClipboardBackend> previous_;
};

TEST_F(X11ClipboardTest, TextFilesAndMediaCrossBetweenClients) {
  const std::int64_t before = ClipboardRevision();
  ASSERT_TRUE(
      writer_->Write({{"UTF8_STRING", "Schnitt \xE2\x9C\x82"}, {"text/plain;charset=utf-8", "Schnitt \xE2\x9C\x82"}}));
  EXPECT_NE(ClipboardRevision(), before) << "another client's write is a change";
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"Schnitt \u2702"));

  // Our own writes are served to others, files as a list plus text.
  SetClipboardBackend(writer_);
  ASSERT_TRUE(WriteClipboardFiles({"/media/Clip One.mov", "/media/two.wav"}, L"two files"));
  SetClipboardBackend(reader_);
  ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty()) << std::string(media.error.begin(), media.error.end());
  EXPECT_EQ(media.files, (std::vector<std::filesystem::path>{"/media/Clip One.mov", "/media/two.wav"}));
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"two files"));

  // A picture offered as PNG and TIFF comes once, as PNG.
  ASSERT_TRUE(writer_->Write({{"image/tiff", "II*\0"}, {"image/png", "\x89PNG\r\n"}}));
  media = ReadClipboardMedia();
  ASSERT_EQ(media.items.size(), 1u);
  EXPECT_EQ(media.items[0].type, "public.png");
  EXPECT_EQ(std::string(media.items[0].bytes.begin(), media.items[0].bytes.end()), "\x89PNG\r\n");
}

TEST_F(X11ClipboardTest, LargeDataTravelsInIncrements) {
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(writer_->Write({{"text/plain;charset=utf-8", big}}));
  const std::optional<std::wstring> text = ReadClipboardText();
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->size(), big.size());
  EXPECT_EQ(text->back(), static_cast<wchar_t>(big.back()));

  // A reader that wants less stops after one byte more than it asked for.
  const auto cut = reader_->ReadData(0, "text/plain;charset=utf-8", 1000);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->size(), 1001u);
}

// Reads through the real clipboard, but the other application writes it
// while the first item's data is being fetched.
class WriteWhileReading final : public ClipboardBackend {
 public:
  WriteWhileReading(std::shared_ptr<ClipboardBackend> reader, std::shared_ptr<ClipboardBackend> writer)
      : reader_(std::move(reader)), writer_(std::move(writer)) {}
  std::int64_t ChangeCount() override { return reader_->ChangeCount(); }
  std::vector<std::vector<std::string>> ItemMimeTypes() override { return reader_->ItemMimeTypes(); }
  std::optional<std::vector<std::uint8_t>> ReadData(std::size_t item, std::string_view mime,
                                                    std::size_t maxBytes) override {
    if (!wrote_) wrote = writer_->Write({{"image/png", "\x89PNG second"}});
    wrote_ = true;
    return reader_->ReadData(item, mime, maxBytes);
  }
  bool Write(std::vector<ClipboardOffer> offers) override { return reader_->Write(std::move(offers)); }
  bool wrote = false;

 private:
  std::shared_ptr<ClipboardBackend> reader_;
  std::shared_ptr<ClipboardBackend> writer_;
  bool wrote_ = false;
};

TEST_F(X11ClipboardTest, AnotherWriteDuringAPasteDiscardsIt) {
  ASSERT_TRUE(writer_->Write({{"image/png", "\x89PNG first"}}));
  const auto racing = std::make_shared<WriteWhileReading>(reader_, writer_);
  SetClipboardBackend(racing);
  const ClipboardMedia media = ReadClipboardMedia();
  SetClipboardBackend(reader_);
  ASSERT_TRUE(racing->wrote);
  // The owner change is noticed although its event arrives while the reader
  // waits for the data.
  EXPECT_EQ(media.error, L"The clipboard changed. Try Paste again.");
  EXPECT_TRUE(media.items.empty());
  EXPECT_TRUE(media.files.empty());
  EXPECT_TRUE(media.text.empty());

  // Without a write in between the same paste succeeds.
  const ClipboardMedia again = ReadClipboardMedia();
  EXPECT_TRUE(again.error.empty());
  ASSERT_EQ(again.items.size(), 1u);
  EXPECT_EQ(std::string(again.items[0].bytes.begin(), again.items[0].bytes.end()), "\x89PNG second");
}

TEST_F(X11ClipboardTest, GivingUpAndLosingTheClipboard) {
  ASSERT_TRUE(writer_->Write({{"UTF8_STRING", "first"}}));
  ASSERT_TRUE(reader_->Write({{"UTF8_STRING", "second"}}));
  // The first owner lost the clipboard to the second and serves nothing.
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"second"));
  ASSERT_TRUE(reader_->Write({}));
  EXPECT_EQ(ReadClipboardText(), std::nullopt);
  EXPECT_TRUE(ReadClipboardMedia().text.empty());
}

}  // namespace
}  // namespace zk::platform
