#include "framework/platform/Clipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/platform/fakes/PlatformFakes.h"

namespace zk::platform {
namespace {

using Offer = FakeClipboardBackend::Offer;
using Item = FakeClipboardBackend::Item;

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetClipboardBackend(fake_); }
  void TearDown() override { SetClipboardBackend(previous_); }

  static std::string UriList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += "file:///media/clip" + std::to_string(i) + ".mov\r\n";
    return list;
  }

  std::shared_ptr<FakeClipboardBackend> fake_ = std::make_shared<FakeClipboardBackend>();
  std::shared_ptr<ClipboardBackend> previous_;
};

void ExpectOnlyError(const ClipboardMedia& media, std::wstring_view message) {
  EXPECT_EQ(media.error, message);
  EXPECT_TRUE(media.files.empty());
  EXPECT_TRUE(media.items.empty());
  EXPECT_TRUE(media.text.empty());
}

TEST_F(ClipboardTest, FileCountLimit) {
  fake_->SetItems({{{"text/uri-list", UriList(32), {}}, {"image/png", "PNG", {}}}});
  ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty());
  ASSERT_EQ(media.files.size(), 32u);
  EXPECT_EQ(media.files[31], "/media/clip31.mov");
  EXPECT_TRUE(media.items.empty()) << "files win over data";

  fake_->SetItems({{{"text/uri-list", UriList(33), {}}, {"text/plain", "words", {}}}});
  ExpectOnlyError(ReadClipboardMedia(), L"Paste up to 32 files at a time.");

  // Files from several items count together.
  fake_->SetItems({{{"text/uri-list", UriList(20), {}}}, {{"text/uri-list", UriList(13), {}}}});
  ExpectOnlyError(ReadClipboardMedia(), L"Paste up to 32 files at a time.");
}

TEST_F(ClipboardTest, PreferredTypeOfEachItem) {
  struct Case {
    const char* name;
    Item item;
    const char* type;
    const wchar_t* fileName;
  };
  const std::vector<Case> cases = {
      {"png beats tiff", {{"image/tiff", "TIFF", {}}, {"image/png", "PNG", {}}}, "public.png", L"Clipboard.png"},
      {"svg beats png",
       {{"image/png", "PNG", {}}, {"image/svg+xml", "<svg/>", {}}},
       "public.svg-image",
       L"Clipboard.svg"},
      {"lottie beats plain json",
       {{"application/json", "{}", {}}, {"application/x-lottie+json", "{\"v\":1}", {}}},
       "application/x-lottie+json",
       L"Clipboard.json"},
      {"movie", {{"video/quicktime", "MOOV", {}}}, "com.apple.quicktime-movie", L"Clipboard.mov"},
      {"jpeg", {{"text/plain", "x", {}}, {"image/jpeg", "JFIF", {}}}, "public.jpeg", L"Clipboard.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->SetItems({c.item});
    const ClipboardMedia media = ReadClipboardMedia();
    EXPECT_TRUE(media.error.empty());
    ASSERT_EQ(media.items.size(), 1u);
    EXPECT_EQ(media.items[0].type, c.type);
    EXPECT_EQ(media.items[0].fileName, c.fileName);
    EXPECT_TRUE(media.text.empty());
  }
  // The bytes are those of the chosen type.
  fake_->SetItems({{{"image/tiff", "TIFF", {}}, {"image/png", "PNG", {}}}});
  const ClipboardMedia media = ReadClipboardMedia();
  ASSERT_EQ(media.items.size(), 1u);
  EXPECT_EQ(std::string(media.items[0].bytes.begin(), media.items[0].bytes.end()), "PNG");
}

TEST_F(ClipboardTest, ItemCountLimit) {
  std::vector<Item> items(32, Item{{"image/png", "PNG", {}}});
  items.insert(items.begin() + 3, Item{{"application/octet-stream", "?", {}}});  // skipped, not counted
  fake_->SetItems(items);
  ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty());
  EXPECT_EQ(media.items.size(), 32u);

  items.push_back(Item{{"image/gif", "GIF", {}}});
  fake_->SetItems(items);
  ExpectOnlyError(ReadClipboardMedia(), L"Paste up to 32 items at a time.");
}

TEST_F(ClipboardTest, EmptyItemIsRefused) {
  fake_->SetItems({{{"image/png", "PNG", {}}}, {{"image/png", "", {}}}});
  ExpectOnlyError(ReadClipboardMedia(), L"Clipboard media is empty or exceeds the 512 MB paste limit.");
}

TEST_F(ClipboardTest, SizeBudgetCountsAllItems) {
  // The limit is 512 MiB over all items. Each item alone is under it;
  // together they are one byte over.
  constexpr std::size_t kLimit = std::size_t{512} * 1024 * 1024;
  const std::size_t first = kLimit - 10;
  fake_->SetItems({{{"image/png", "", first}}, {{"image/png", "", std::size_t{11}}}});
  ExpectOnlyError(ReadClipboardMedia(), L"Clipboard media is empty or exceeds the 512 MB paste limit.");

  // Exactly at the limit is accepted.
  fake_->SetItems({{{"image/png", "", first}}, {{"image/png", "", std::size_t{10}}}});
  const ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty());
  ASSERT_EQ(media.items.size(), 2u);
  EXPECT_EQ(media.items[0].bytes.size() + media.items[1].bytes.size(), kLimit);
}

TEST_F(ClipboardTest, TextWhenNoMedia) {
  fake_->SetItems({{{"UTF8_STRING",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e",
                     {}}}});
  ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty());
  EXPECT_EQ(media.text, L"Gr\u00fc\u00dfe");

  // 9 million characters are too many: empty text, no error.
  fake_->SetItems({{{"text/plain;charset=utf-8", std::string(9000000, 'a'), {}}}});
  media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty());
  EXPECT_TRUE(media.text.empty());

  // The limit is 8,388,608 UTF-16 units: a character outside the basic
  // plane takes two.
  constexpr std::size_t kUnits = 8388608;
  std::string limit(kUnits - 2, 'a');
  fake_->SetItems({{{"text/plain", limit + "\xF0\x9F\x8E\xAC", {}}}});
  EXPECT_EQ(ReadClipboardMedia().text.size(), kUnits - 1);
  fake_->SetItems({{{"text/plain", limit + "a\xF0\x9F\x8E\xAC", {}}}});
  EXPECT_TRUE(ReadClipboardMedia().text.empty());
}

TEST_F(ClipboardTest, ChangeWhileReadingDiscardsEverything) {
  fake_->SetItems({{{"image/png", "PNG", {}}}});
  const std::int64_t before = fake_->changeCount;
  fake_->onRead = [this] { ++fake_->changeCount; };
  const ClipboardMedia media = ReadClipboardMedia();
  EXPECT_EQ(media.revision, before);
  ExpectOnlyError(media, L"The clipboard changed. Try Paste again.");
}

TEST_F(ClipboardTest, WriteTextThenReadBack) {
  ASSERT_TRUE(WriteClipboardText(L"caf\u00e9 \U0001F3AC"));
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"caf\u00e9 \U0001F3AC"));
  fake_->SetItems({{{"image/png", "PNG", {}}}});
  EXPECT_EQ(ReadClipboardText(), std::nullopt);
}

TEST_F(ClipboardTest, WriteFilesOffersListAndText) {
  EXPECT_FALSE(WriteClipboardFiles({}, L"nothing"));
  EXPECT_FALSE(WriteClipboardFiles({std::filesystem::path()}, L"nothing"));
  EXPECT_TRUE(fake_->writes.empty()) << "the clipboard stays untouched without paths";

  ASSERT_TRUE(WriteClipboardFiles({"/media/My Clip #1.mov", "/media/caf\xC3\xA9.png"}, L"two files"));
  ASSERT_EQ(fake_->writes.size(), 1u);
  const ClipboardMedia media = ReadClipboardMedia();
  ASSERT_EQ(media.files.size(), 2u);
  EXPECT_EQ(media.files[0], "/media/My Clip #1.mov");
  EXPECT_EQ(media.files[1], "/media/caf\xC3\xA9.png");
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"two files"));
  bool copiedFiles = false;
  for (const ClipboardOffer& offer : fake_->writes[0]) {
    if (offer.mimeType == kClipboardCopiedFilesMimeType) {
      copiedFiles = true;
      EXPECT_EQ(offer.bytes, "copy\nfile:///media/My%20Clip%20%231.mov\nfile:///media/caf%C3%A9.png");
    }
  }
  EXPECT_TRUE(copiedFiles);
}

TEST(ClipboardUriTest, UriListParsing) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::filesystem::path> paths;
  };
  const std::vector<Case> cases = {
      {"comments, blanks and other schemes skipped",
       "# copied\r\nhttp://example.com/a.png\r\n\r\nfile:///a/b.png\r\n",
       {"/a/b.png"}},
      {"localhost and empty host", "file://localhost/x\nfile:///y\nfile://otherhost/z\n", {"/x", "/y"}},
      {"percent escapes", "file:///a%20b/%E2%82%AC.mov", {"/a b/\xE2\x82\xAC.mov"}},
      {"bad escape and NUL skipped", "file:///a%2\nfile:///a%00b\nfile:///ok", {"/ok"}},
      {"scheme case", "FILE:///upper", {"/upper"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FilePathsFromUriList(c.list), c.paths);
  }
  EXPECT_EQ(FilePathsFromUriList("file:///1\nfile:///2\nfile:///3\nfile:///4", 2).size(), 3u)
      << "stops one past the limit";
  EXPECT_EQ(FileUriFromPath("relative/path"), "");
  EXPECT_EQ(FilePathsFromUriList(FileUriFromPath("/tmp/100% sure?#.txt")),
            std::vector<std::filesystem::path>{"/tmp/100% sure?#.txt"});
}

TEST(ClipboardNoBackendTest, EmptyAndRefusing) {
  const std::shared_ptr<ClipboardBackend> previous = SetClipboardBackend(nullptr);
  EXPECT_EQ(ClipboardRevision(), 0);
  EXPECT_FALSE(WriteClipboardText(L"x"));
  EXPECT_EQ(ReadClipboardText(), std::nullopt);
  const ClipboardMedia media = ReadClipboardMedia();
  EXPECT_TRUE(media.error.empty() && media.files.empty() && media.items.empty() && media.text.empty());
  SetClipboardBackend(previous);
}

}  // namespace
}  // namespace zk::platform
