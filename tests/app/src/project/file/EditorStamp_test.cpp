#include "project/file/EditorStamp.h"

#include <gtest/gtest.h>

#include "project/file/ProjectFile.h"

namespace mt::project {
namespace {

using zk::platform::Json;

TEST(EditorStampTest, ProjectPathsAreKnownByExtensionInAnyCase) {
  struct Case {
    const char* path;
    bool project;
  };
  const Case cases[] = {
      {"/a/Cut.montra", true},
      {"/a/Cut.MONTRA", true},
      {"/a/Cut.Montra", true},
      {"/a/Old.zoaproj", true},
      {"/a/Old.ZOAPROJ", true},
      {"/a/Cut.montra.bak", false},
      {"/a/montra", false},
      {"/a/Cut", false},
      {"/a/Cut.montrax", false},
      // Non-ASCII names under the C locale the tests run in.
      {"/\xc3\xa4/Schnitt \xe2\x9c\x82.MONTRA", true},
      {"/a/Cut.m\xc3\xb6ntra", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProjectPath(c.path), c.project) << c.path;
}

TEST(EditorStampTest, BuildTimestampIsFormattedOnlyFromValidDatesAndTimes) {
  struct Case {
    const char* date;
    const char* time;
    const char* expected;
  };
  const Case cases[] = {
      {"Nov 22 2026", "13:26:09", "2026-11-22T13:26:09"},
      {"Jan  5 2027", "07:03:00", "2027-01-05T07:03:00"},  // compiler pads a one-digit day
      {"Dec 31 9999", "23:59:60", "9999-12-31T23:59:60"},  // a leap second is accepted
      {"nov 22 2026", "13:26:09", ""},                     // month names are case-sensitive
      {"November 22 2026", "13:26:09", ""},
      {"Nov 32 2026", "13:26:09", ""},
      {"Nov 0 2026", "13:26:09", ""},
      {"Nov 22 1969", "13:26:09", ""},
      {"Nov 22 2026", "13:60:09", ""},
      {"Nov 22 2026", "24:00:00", ""},
      {"Nov 22 2026", "13:26", ""},
      {"Nov 22", "13:26:09", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatEditorBuildTimestamp(c.date, c.time), c.expected) << c.date << " " << c.time;
  }
}

TEST(EditorStampTest, DocumentStampReadsOnlyKeysOfTheRightKind) {
  Json good = Json::MakeObject();
  WriteEditorStamp(good);
  const EditorStamp written = EditorStampFromDocument(good);
  EXPECT_EQ(written.product, "vedirudedez");
  EXPECT_EQ(written.version, CurrentEditorVersion());
  EXPECT_EQ(written.buildNumber, CurrentEditorBuildNumber());
  EXPECT_EQ(written.build, CurrentEditorBuildTimestamp());

  Json wrongKinds = Json::MakeObject();
  wrongKinds.Set("editorBuild", 5).Set("editorProduct", true).Set("editorVersion", 1.5);
  wrongKinds.Set("editorBuildNumber", 10111.0);
  EXPECT_EQ(EditorStampFromDocument(wrongKinds), EditorStamp{});

  Json huge = Json::MakeObject();
  huge.Set("editorBuildNumber", uint64_t{1} << 63);  // above the signed range
  EXPECT_EQ(EditorStampFromDocument(huge).buildNumber, 0);
}

TEST(EditorStampTest, NewerEditorIsOnlyThisProductWithALargerBuild) {
  const int64_t current = CurrentEditorBuildNumber();
  struct Case {
    const char* product;
    int64_t saved;
    bool newer;
  };
  const Case cases[] = {
      {"vedirudedez", current + 1, true},  {"vedirudedez", current, false},        {"vedirudedez", current - 1, false},
      {"Vedirudedez", current + 1, false}, {"otherproduct", current + 100, false}, {"", current + 1, false},
  };
  for (const Case& c : cases) {
    ProjectLoadReport report;
    RecordEditorStamp(EditorStamp{"", c.product, c.saved, ""}, &report);
    EXPECT_EQ(report.savedByNewerEditor, c.newer) << c.product << " " << c.saved;
    EXPECT_EQ(report.editorStamp.buildNumber, c.saved);
  }
  RecordEditorStamp(EditorStamp{}, nullptr);  // a missing report is ignored
}

}  // namespace
}  // namespace mt::project
