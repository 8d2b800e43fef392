#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"

#include <fstream>
#include <string>

#include "framework/platform/linux/LinuxDesktopServices.h"

namespace zk::platform {
namespace {

class XbelRecentDocumentsTest : public ::testing::Test {
 protected:
  std::string ListText() const { return zk::test::ReadText(list_); }

  zk::test::TempDir temp_{"xbel"};
  std::filesystem::path dir_ = temp_.path();
  std::filesystem::path list_ = dir_ / "share" / "recently-used.xbel";
};

TEST_F(XbelRecentDocumentsTest, AddsOurEntriesAndClearsOnlyThem) {
  // Another application's entry, which clearing must keep.
  std::filesystem::create_directories(list_.parent_path());
  std::ofstream(list_) << R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/letter.odt" added="2024-01-01T00:00:00Z" modified="2024-01-01T00:00:00Z" visited="2024-01-01T00:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="application/vnd.oasis.opendocument.text"/>
      <bookmark:applications><bookmark:application name="Writer" exec="&apos;writer %u&apos;" modified="2024-01-01T00:00:00Z" count="1"/></bookmark:applications>
    </metadata></info>
  </bookmark>
</xbel>
)";
  const std::shared_ptr<RecentDocumentList> recent = MakeXbelRecentDocumentList(list_);
  recent->Add("/media/My Project.vuproj");
  std::string text = ListText();
  EXPECT_NE(text.find("file:///media/My%20Project.vuproj"), std::string::npos);
  EXPECT_NE(text.find("file:///home/u/letter.odt"), std::string::npos);

  recent->Clear();
  text = ListText();
  EXPECT_EQ(text.find("My%20Project"), std::string::npos);
  EXPECT_NE(text.find("file:///home/u/letter.odt"), std::string::npos) << "other applications' entries stay";
}

TEST_F(XbelRecentDocumentsTest, StartsAListButLeavesAnUnreadableOneAlone) {
  const std::shared_ptr<RecentDocumentList> recent = MakeXbelRecentDocumentList(list_);
  recent->Add("/media/a.vuproj");
  EXPECT_NE(ListText().find("file:///media/a.vuproj"), std::string::npos);

  std::ofstream(list_, std::ios::trunc) << "<xbel version=\"1.0\"><bookmark";
  recent->Add("/media/b.vuproj");
  EXPECT_EQ(ListText(), "<xbel version=\"1.0\"><bookmark");
}

}  // namespace
}  // namespace zk::platform
