// Relative media paths and the search for moved media, including names from the
// document that try to lead the search out of the folders it may look in.

#include <gtest/gtest.h>

#include "framework/core/Unicode.h"
#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

TEST(RelativeMediaPathTest, StoresUpToFourLevelsAboveTheProjectFolder) {
  struct Case {
    const char* media;
    const char* project;
    const char* expected;
  };
  const Case cases[] = {
      {"/p/clip.mov", "/p/a.montra", "clip.mov"},
      {"/p/footage/clip.mov", "/p/a.montra", "footage/clip.mov"},
      {"/p", "/p/a.montra", ""},  // the project folder itself
      {"/1/2/3/4/x.mov", "/1/2/3/4/p/a.montra", "../x.mov"},
      {"/x.mov", "/1/2/3/4/a.montra", "../../../../x.mov"},
      {"/x.mov", "/1/2/3/4/5/a.montra", ""},  // five levels up
      {"rel/x.mov", "/p/a.montra", ""},       // relative media against an absolute folder
      {"", "/p/a.montra", ""},
      {"/p/x.mov", "", ""},
      {"/p/x.mov", "a.montra", ""},  // no folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativeMediaPath(c.media, c.project), fs::path(c.expected)) << c.media << " from " << c.project;
  }
}

TEST(LocateProjectMediaTest, FindsMovedMediaInTheFixedPlaces) {
  ScratchFolder scratch;
  const fs::path project = scratch.path() / "show" / "edit.montra";
  scratch.Touch("show/edit.montra");
  struct Case {
    const char* place;     // where the file really is, below the scratch folder
    const char* fileName;  // the item's stored file name
    const char* relative;  // the item's stored relative path
  };
  const Case cases[] = {
      {"show/clip.mov", "clip.mov", ""},
      {"show/footage/clip2.mov", "clip2.mov", "stale/clip2.mov"},
      {"show/sources/clip3.mov", "clip3.mov", ""},
      {"audio/clip4.wav", "clip4.wav", ""},  // beside the project's folder
      {"show/deep/er/clip5.mov", "", "deep/er/clip5.mov"},
      {"elsewhere/clip6.mov", "", "../elsewhere/clip6.mov"},
  };
  for (const Case& c : cases) {
    const fs::path file = scratch.Touch(c.place);
    MediaItem item;
    item.path = "/gone/" + std::string(c.fileName[0] ? c.fileName : "x.mov");
    item.fileName = zk::ToWide(c.fileName);
    item.relativePath = c.relative;
    EXPECT_EQ(LocateProjectMedia(item, project), file.lexically_normal()) << c.place;
  }
}

TEST(LocateProjectMediaTest, StoredPathWinsAndComesBackLexicallyNormal) {
  ScratchFolder scratch;
  const fs::path file = scratch.Touch("a/clip.mov");
  scratch.Touch("p/clip.mov");
  MediaItem item;
  item.path = scratch.path() / "a" / "." / "clip.mov";
  item.fileName = L"clip.mov";
  EXPECT_EQ(LocateProjectMedia(item, scratch.path() / "p" / "x.montra"), file);
}

TEST(LocateProjectMediaTest, DirectoriesAndMissingNamesFindNothing) {
  ScratchFolder scratch;
  fs::create_directories(scratch.path() / "p" / "media" / "clip.mov");
  MediaItem item;
  item.fileName = L"clip.mov";
  EXPECT_TRUE(LocateProjectMedia(item, scratch.path() / "p" / "x.montra").empty());
  MediaItem nothing;
  EXPECT_TRUE(LocateProjectMedia(nothing, scratch.path() / "p" / "x.montra").empty());
}

// A document names a file outside every folder the search may look in. Only the final
// component of a name is joined to a folder, and a relative path may neither be
// absolute nor climb more than four folders.
TEST(LocateProjectMediaTest, DocumentNamesCannotLeadTheSearchOutside) {
  ScratchFolder scratch;
  const fs::path secret = scratch.Touch("secret/key.pem");
  const fs::path project = scratch.path() / "a" / "b" / "c" / "d" / "e" / "p" / "x.montra";
  scratch.Touch("a/b/c/d/e/p/x.montra");
  const std::string up = "../../../../../../../secret/key.pem";
  struct Case {
    const wchar_t* fileName;
    const char* relative;
  };
  const Case cases[] = {
      {L"../../../../../../../secret/key.pem", ""},
      {L"", "../../../../../../secret/key.pem"},  // six levels up
      {L"", "media/../../../../../../../secret/key.pem"},
      {L"..", ""},
  };
  for (const Case& c : cases) {
    MediaItem item;
    item.fileName = c.fileName;
    item.relativePath = c.relative;
    EXPECT_TRUE(LocateProjectMedia(item, project).empty()) << zk::ToUtf8(c.fileName) << c.relative;
  }
  MediaItem absolute;
  absolute.relativePath = secret;  // joining an absolute path would replace the folder
  EXPECT_TRUE(LocateProjectMedia(absolute, project).empty());

  // The final component still finds a file of that name in the allowed folders.
  const fs::path nearby = scratch.Touch("a/b/c/d/e/p/media/key.pem");
  MediaItem named;
  named.fileName = zk::ToWide(up);
  EXPECT_EQ(LocateProjectMedia(named, project), nearby);
}

TEST(TryMediaCandidateTest, RegularFilesOnly) {
  ScratchFolder scratch;
  const fs::path file = scratch.Touch("f.wav");
  fs::create_symlink(file, scratch.path() / "link.wav");
  fs::path out = "unchanged";
  EXPECT_FALSE(TryMediaCandidate("", &out));
  EXPECT_FALSE(TryMediaCandidate(scratch.path(), &out));
  EXPECT_FALSE(TryMediaCandidate(scratch.path() / "missing.wav", &out));
  EXPECT_EQ(out, fs::path("unchanged"));
  EXPECT_TRUE(TryMediaCandidate(scratch.path() / "link.wav", &out));
  EXPECT_EQ(out, scratch.path() / "link.wav");
}

}  // namespace
}  // namespace mt::project
