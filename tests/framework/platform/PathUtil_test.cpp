#include "framework/platform/PathUtil.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ScopedEnv;

TEST(MediaScanExclusion, FoldersByExtensionAndNameIgnoringCase) {
  struct Case {
    const char* folder;
    bool excluded;
  };
  const Case cases[] = {
      {"/Users/a/Pictures/Photos Library.photoslibrary", true},
      {"/Volumes/x/Backup.LRDATA", true},
      {"/Volumes/x/.Trashes", true},
      {"/Volumes/x/$Recycle.Bin", true},
      {"/Applications/Tool.app", true},
      {"/Volumes/x/lost+found", true},
      {".thumbnails", true},
      {"/Users/a/Movies", false},
      {"..", false},
      {".", false},
      {"/Volumes/x/app", false},  // a name equal to an extension without its dot
      {"/Volumes/x/Trashes", false},
      {"/Volumes/x/clip.mov", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMediaScanExcludedDirectory(c.folder), c.excluded) << c.folder;
}

TEST(MediaScanExclusion, OnlyFoldersBetweenRootAndItemCount) {
  struct Case {
    const char* root;
    const char* item;
    bool excluded;
  };
  const Case cases[] = {
      {"/Volumes/Disk", "/Volumes/Disk/$RECYCLE.BIN/a/clip.mov", true},
      {"/volumes/disk", "/Volumes/Disk/$RECYCLE.BIN/a/clip.mov", true},
      {"/Volumes/Disk", "/Volumes/Disk/clip.mov", false},
      {"/Volumes/Disk", "/Volumes/Disk/.Trashes", false},                 // the item itself is not tested
      {"/Volumes/.Trashes/Disk", "/Volumes/.Trashes/Disk/a.mov", false},  // above the root
      {"/Volumes/Disk", "/Volumes/Disk/x/../Lib.photoslibrary/a.jpg", true},
      {"/Volumes/Disk", "/Other/Lib.photoslibrary/a.jpg", true},  // outside the root: walks to the top
      {"/Volumes/Disk", "/Other/a/b.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaScanExcludesPath(c.root, c.item), c.excluded) << c.root << " | " << c.item;
}

TEST(PathText, NormalizeMakesAbsoluteAndResolvesDotsByText) {
  EXPECT_TRUE(NormalizePathLexically({}).empty());
  EXPECT_EQ(NormalizePathLexically("/a//b/./c/../d"), fs::path("/a/b/d"));
  EXPECT_EQ(NormalizePathLexically("/a/b/"), fs::path("/a/b"));
  EXPECT_EQ(NormalizePathLexically("x/../y.txt"), fs::current_path() / "y.txt");
}

TEST(PathText, KeyIsTheSameInEveryRunAndKeepsSpellingsApart) {
  // Lock and record files left on disk by earlier runs are named after these keys.
  EXPECT_EQ(PathTextKey(""), 0x14650fb0739d0383ULL);
  EXPECT_EQ(PathTextKey("/a"), 0x9af44a00c5bee5dfULL);
  EXPECT_EQ(PathTextKey("/tmp/\xc3\xa9t\xc3\xa9"), 0x416b02c3d217aa1eULL);  // by code point, not by byte
  EXPECT_NE(PathTextKey("/a/"), PathTextKey("/a"));
}

TEST(PathText, TildeExpansion) {
  ScopedEnv home("HOME", std::string("/home/ana"));
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"~", "/home/ana"},
      {"~/", "/home/ana"},
      {"~//Movies", "/home/ana/Movies"},
      {"~/a/b.mov", "/home/ana/a/b.mov"},
      {"~other/x", "~other/x"},
      {"/abs/~/x", "/abs/~/x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandUserPath(c.in), fs::path(c.out)) << c.in;
  EXPECT_EQ(UserHomeDirectory(), fs::path("/home/ana"));
}

TEST(PathText, TypedPaths) {
  ScopedEnv home("HOME", std::string("/home/ana"));
  struct Case {
    const wchar_t* text;
    const char* base;
    const char* out;
  };
  const Case cases[] = {
      {L"  \"~/Desktop/a b.mov\"\t\n", "", "/home/ana/Desktop/a b.mov"},
      {L"'~/x'", "", "/home/ana/x"},
      {L"\"\"", "/base", ""},
      {L"\" \"", "/base", ""},
      {L"   ", "/base", ""},
      {L"clips/../a.mov", "/base", "/base/a.mov"},
      {L"clips/./a.mov", "", "clips/a.mov"},                                   // no base: stays relative
      {L"\"/abs/a.mov'", "/base", "/base/\"/abs/a.mov'"},                      // mismatched quotes are kept
      {L"/m\u00fcsic/\u97f3.wav", "/base", "/m\xc3\xbcsic/\xe9\x9f\xb3.wav"},  // UTF-8 on disk
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveTypedPath(c.text, c.base), fs::path(c.out)) << c.out;
}

TEST(VolumeSpace, MissingFileIsAnsweredForItsFolder) {
  const zk::test::TempDir temp("zk-pathutil-space");
  const fs::path& dir = temp.path();
  const VolumeSpace folder = AvailableSpace(dir);
  const VolumeSpace missing = AvailableSpace(dir / "not" / "yet.mov");
  ASSERT_TRUE(folder.known);
  ASSERT_TRUE(missing.known);
  EXPECT_GT(missing.totalBytes, 0u);
  EXPECT_EQ(missing.totalBytes, folder.totalBytes);
  EXPECT_LE(missing.availableBytes, missing.totalBytes);
  EXPECT_FALSE(AvailableSpace({}).known);
}

TEST(WriteProbes, FoldersAndFiles) {
  const zk::test::TempDir temp("zk-pathutil-probe");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "existing.txt") << "keep";

  EXPECT_TRUE(DirectoryAcceptsNewFiles(dir));
  EXPECT_FALSE(DirectoryAcceptsNewFiles(dir / "missing"));
  EXPECT_FALSE(DirectoryAcceptsNewFiles(dir / "existing.txt"));
  EXPECT_FALSE(DirectoryAcceptsNewFiles({}));
  // The probe leaves nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  EXPECT_TRUE(FileAcceptsWrites(dir / "missing.txt"));
  EXPECT_TRUE(FileAcceptsWrites(dir / "existing.txt"));
  EXPECT_FALSE(FileAcceptsWrites(dir));
  EXPECT_FALSE(FileAcceptsWrites({}));
  std::ifstream in(dir / "existing.txt");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");  // appending probe neither truncates nor writes

  // A FIFO with no reader answers at once (a blocking probe would hang here).
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileAcceptsWrites(dir / "pipe"));

  if (::geteuid() != 0) {  // permission bits do not bind the superuser
    fs::permissions(dir / "existing.txt", fs::perms::owner_read);
    EXPECT_FALSE(FileAcceptsWrites(dir / "existing.txt"));
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(DirectoryAcceptsNewFiles(dir));
    fs::permissions(dir, fs::perms::owner_all);
  }
}

TEST(PathText, NoPathIsTreatedAsNetworked) {
  EXPECT_FALSE(IsNetworkPath("/Volumes/share/a.mov"));
  EXPECT_FALSE(IsNetworkPath("//server/share"));
}

}  // namespace
