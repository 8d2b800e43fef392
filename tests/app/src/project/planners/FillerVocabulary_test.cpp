#include "project/planners/FillerVocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace mt::project {
namespace {

using zk::test::ReadText;
using zk::test::TempDir;
using zk::test::WriteText;

const std::vector<std::wstring> kBuiltIn = {L"um", L"uh", L"umm", L"uhh", L"erm", L"er", L"ah", L"hmm", L"mmm", L"mm"};

std::vector<std::wstring> Phrases(const FillerVocabulary& v) {
  std::vector<std::wstring> phrases;
  for (const FillerEntry& e : v.entries) phrases.push_back(e.phrase);
  return phrases;
}

TEST(FillerVocabulary, ShippedListOfCommentsGivesTheBuiltInPhrasesForEnglishOnly) {
  TempDir dir;
  WriteText(dir / "en-US.txt", "\xEF\xBB\xBF# shipped fillers\r\n\r\n   # indented comment\n");
  WriteText(dir / "fr-FR.txt", "# rien\n");
  const FillerVocabulary english = LoadFillerVocabulary(dir / "en-US.txt", {});
  EXPECT_EQ(english.locale, L"en-US");
  EXPECT_EQ(Phrases(english), kBuiltIn);
  for (const FillerEntry& e : english.entries) EXPECT_TRUE(e.enabled);
  EXPECT_TRUE(LoadFillerVocabulary(dir / "fr-FR.txt", {}).entries.empty());
  // A missing shipped list counts as empty as well.
  EXPECT_EQ(Phrases(LoadFillerVocabulary(dir / "en_GB.txt", {})), kBuiltIn);
}

TEST(FillerVocabulary, PrefixesFollowTheRulesOfEachList) {
  TempDir dir;
  WriteText(dir / "en-US.txt", "\xEF\xBB\xBFum\r\n- you know \n+  like\n+\n");
  WriteText(dir / "user.txt", "- you know\n+ so\num\n");
  const FillerVocabulary v = LoadFillerVocabulary(dir / "en-US.txt", dir / "user.txt");
  const std::vector<FillerEntry> expected = {{L"um", true},         {L"you know", false}, {L"like", true},
                                             {L"- you know", true}, {L"so", true},        {L"um", true}};
  EXPECT_EQ(v.entries, expected);
}

TEST(FillerVocabulary, UserWordFileIsCleanedAndFallsBackToItsBackup) {
  TempDir dir;
  const std::filesystem::path file = dir / "fillers" / "user.json";
  std::filesystem::create_directories(file.parent_path());
  WriteText(file, R"({"version": 1, "words": [" um ", "um", "", 7, "basically"]})");
  bool fromBackup = true;
  EXPECT_EQ(LoadUserFillerWords(file, &fromBackup), (std::vector<std::wstring>{L"um", L"basically"}));
  EXPECT_FALSE(fromBackup);

  // A file of another version: the backup copy is used, and the caller is told.
  WriteText(zk::platform::BackupPathFor(file), R"({"version": 1, "words": ["so"]})");
  WriteText(file, R"({"version": 2, "words": ["later"]})");
  EXPECT_EQ(LoadUserFillerWords(file, &fromBackup), std::vector<std::wstring>{L"so"});
  EXPECT_TRUE(fromBackup);

  // Without a usable backup: no words.
  std::filesystem::remove(zk::platform::BackupPathFor(file));
  WriteText(file, R"({"version": 1, "words": "um"})");
  EXPECT_TRUE(LoadUserFillerWords(file, &fromBackup).empty());
  EXPECT_FALSE(fromBackup);
  EXPECT_TRUE(LoadUserFillerWords({}).empty());

  // The vocabulary reads a ".json" user path as a word file.
  WriteText(file, R"({"version": 1, "words": ["um"]})");
  EXPECT_EQ(LoadFillerVocabulary(dir / "none.txt", file).entries, (std::vector<FillerEntry>{{L"um", true}}));
}

TEST(FillerVocabulary, SaveWritesEachWordOnceThroughTheDurableWrite) {
  TempDir dir;
  const std::filesystem::path file = dir / "fillers" / "user.json";
  std::wstring error;
  ASSERT_TRUE(SaveUserFillerWords(file, {L"so", L" like", L"like", L"", L"so"}, &error)) << zk::ToUtf8(error);
  zk::platform::Json json;
  ASSERT_TRUE(zk::platform::Json::ReadFile(file, &json, nullptr));
  EXPECT_EQ(json["version"].AsInt(0), 1);
  ASSERT_EQ(json["words"].AsArray().size(), 2u);
  EXPECT_EQ(json["words"][0].AsString(), "so");
  EXPECT_EQ(json["words"][1].AsString(), "like");
  EXPECT_EQ(LoadUserFillerWords(file), (std::vector<std::wstring>{L"so", L"like"}));

  // A second save keeps the first as its backup copy.
  ASSERT_TRUE(SaveUserFillerWords(file, {}, &error));
  EXPECT_TRUE(LoadUserFillerWords(file).empty());
  EXPECT_NE(ReadText(zk::platform::BackupPathFor(file)).find("like"), std::string::npos);

  EXPECT_FALSE(SaveUserFillerWords({}, {L"um"}, &error));
  EXPECT_EQ(error, L"There is nowhere to save custom filler words.");
  // A folder standing where the file should go cannot be replaced.
  std::filesystem::create_directories(dir / "blocked.json");
  EXPECT_FALSE(SaveUserFillerWords(dir / "blocked.json", {L"um"}, &error));
  EXPECT_EQ(error, L"Could not save custom filler words.");
}

}  // namespace
}  // namespace mt::project
