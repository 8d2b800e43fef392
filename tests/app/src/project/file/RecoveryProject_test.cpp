#include "project/file/RecoveryProject.h"

#include <gtest/gtest.h>

#include <chrono>

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "project/file/ProjectFile.h"
#include "project/file/ProjectFileIO.h"
#include "support/ProjectFileTestSupport.h"

namespace mt::project {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;
using zk::platform::Json;

bool IsValidUtf8(const std::string& text) {
  return zk::ToUtf8(zk::ToWide(text)) == text;
}

TEST(RecoveryProjectTest, NamesAreMappedAndCutOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::wstring projectName;
    size_t maxBytes;
    std::string expected;
  };
  const Case cases[] = {
      {"punctuation", L"Cut: Final/2", 200, "Cut_ Final_2"},
      {"letters of any script stay", L"Schnitt \u00e4 \u540d\u524d", 200, "Schnitt \xc3\xa4 \xe5\x90\x8d\xe5\x89\x8d"},
      {"only spaces", L"   ", 200, "Untitled Project"},
      {"empty", L"", 200, "Untitled Project"},
      {"trailing space trimmed", L"Cut  ", 200, "Cut"},
      {"cut inside a two-byte character", L"ab\u00e4\u00e4", 5, "ab\xc3\xa4"},
      {"cut leaves trailing space", L"ab  cd", 4, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecoveryNameBase(c.projectName, c.maxBytes), c.expected) << c.name;
}

TEST(RecoveryProjectTest, SaveWritesANamedCopyThatLoadsAsItsSource) {
  TempFolder dir;
  Project project;
  ASSERT_TRUE(SaveProject(project, dir / "Source.montra", nullptr, nullptr));
  project.SetName(L"Cut: Final/2");
  project.SetModified(true);

  ProjectRecoveryInfo info;
  std::string error = "stale";
  ASSERT_TRUE(SaveRecoveryProject(project, dir / "recovery" / "deep", 42, &info, &error)) << error;
  EXPECT_EQ(error, "");
  const std::string name = info.path.filename().string();
  EXPECT_EQ(name.rfind("Cut_ Final_2-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 11), "-r42.montra") << name;
  EXPECT_EQ(name, "Cut_ Final_2-" + std::to_string(info.savedAtUtcMilliseconds) + "-r42.montra");
  EXPECT_EQ(info.sourcePath, dir / "Source.montra");

  Json document;
  ASSERT_TRUE(Json::Parse(ReadText(info.path), &document, &error)) << error;
  EXPECT_EQ(document["recovery"]["version"], Json(int64_t{1}));
  EXPECT_EQ(document["recovery"]["documentRevision"], Json(int64_t{42}));
  EXPECT_EQ(document["recovery"]["sourcePath"], Json((dir / "Source.montra").string()));

  // The source changes after the copy: the loaded project carries the source's state
  // as found now, so a save over it is refused as an outside change.
  WriteText(dir / "Source.montra", "changed elsewhere");
  Project loaded;
  ProjectRecoveryInfo readInfo;
  ProjectLoadReport report;
  ASSERT_TRUE(LoadRecoveryProject(info.path, &loaded, &readInfo, &error, &report)) << error;
  EXPECT_EQ(loaded.Path(), dir / "Source.montra");
  EXPECT_EQ(loaded.Name(), L"Cut: Final/2");
  EXPECT_TRUE(loaded.Modified());
  EXPECT_EQ(loaded.FileState(), ObserveProjectFile(dir / "Source.montra", uint64_t{1} << 30));
  EXPECT_EQ(readInfo.path, info.path);
  EXPECT_EQ(readInfo.documentRevision, 42u);
  EXPECT_EQ(readInfo.savedAtUtcMilliseconds, info.savedAtUtcMilliseconds);
  EXPECT_EQ(report.loadedPath, info.path);
  EXPECT_EQ(report.editorStamp.product, "vedirudedez");
}

TEST(RecoveryProjectTest, ATakenNameGetsTheNextFreeSuffix) {
  // Every name the next few seconds could give is taken, so the copy must take "-1".
  TempFolder dir;
  const auto folder = dir / "recovery";
  std::filesystem::create_directories(folder);
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const int64_t first = nowMs();
  constexpr int64_t kWindow = 3000;
  for (int64_t t = first; t < first + kWindow; ++t) {
    WriteText(folder / ("Cut_ Final_2-" + std::to_string(t) + "-r42.montra"), "taken");
  }
  Project project;
  project.SetName(L"Cut: Final/2");
  ProjectRecoveryInfo info;
  std::string error;
  ASSERT_TRUE(SaveRecoveryProject(project, folder, 42, &info, &error)) << error;
  if (info.savedAtUtcMilliseconds >= first + kWindow) GTEST_SKIP() << "the machine was too slow for the window";
  EXPECT_EQ(info.path.filename().string(),
            "Cut_ Final_2-" + std::to_string(info.savedAtUtcMilliseconds) + "-r42-1.montra");
  EXPECT_EQ(ReadText(folder / ("Cut_ Final_2-" + std::to_string(info.savedAtUtcMilliseconds) + "-r42.montra")),
            "taken");
}

// Another writer (a second running instance) takes the free name between the look and
// the write: its copy must survive, and ours must go to another name.
int gNamesTaken = 0;
void TakeNameAsAnotherWriter(const std::filesystem::path& candidate) {
  if (gNamesTaken++ == 0) WriteText(candidate, "another writer");
}

TEST(RecoveryProjectTest, ANameTakenWhileTheCopyIsWrittenIsNeverReplaced) {
  TempFolder dir;
  const auto folder = dir / "recovery";
  Project project;
  project.SetName(L"Raced");
  ProjectRecoveryInfo info;
  std::string error;
  gNamesTaken = 0;
  SetRecoveryNameHookForTesting(&TakeNameAsAnotherWriter);
  const bool saved = SaveRecoveryProject(project, folder, 7, &info, &error);
  SetRecoveryNameHookForTesting(nullptr);
  ASSERT_TRUE(saved) << error;

  const std::string base = "Raced-" + std::to_string(info.savedAtUtcMilliseconds) + "-r7";
  EXPECT_EQ(ReadText(folder / (base + ".montra")), "another writer");
  EXPECT_EQ(info.path, folder / (base + "-1.montra"));
  Project loaded;
  ASSERT_TRUE(LoadRecoveryProject(info.path, &loaded, nullptr, &error, nullptr)) << error;
  EXPECT_EQ(loaded.Name(), L"Raced");
  // Nothing but the two copies: no staging file or backup left behind.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
}

TEST(RecoveryProjectTest, AFolderThatCannotBeListedIsReported) {
  TempFolder dir;
  WriteText(dir / "not-a-folder", "x");
  std::string error;
  EXPECT_TRUE(DiscoverRecoveryProjects(dir / "not-a-folder", 20, &error).empty());
  EXPECT_EQ(error, "The recovery directory could not be inspected.");
  EXPECT_TRUE(std::filesystem::exists(dir / "not-a-folder"));
}

TEST(RecoveryProjectTest, VeryLongNamesStayWithinOneFileNameComponent) {
  TempFolder dir;
  Project project;
  project.SetName(std::wstring(400, L'\u00e9'));
  ProjectRecoveryInfo info;
  std::string error;
  ASSERT_TRUE(SaveRecoveryProject(project, dir.path(), 3, &info, &error)) << error;
  const std::string name = info.path.filename().string();
  EXPECT_LE(name.size(), 255u);
  // The durable writer's staging name fits too.
  EXPECT_LE(zk::platform::StagingPathFor(info.path).filename().string().size(), 255u);
  EXPECT_TRUE(IsValidUtf8(name));
  Project loaded;
  ASSERT_TRUE(LoadRecoveryProject(info.path, &loaded, nullptr, &error, nullptr)) << error;
  EXPECT_EQ(loaded.Name(), project.Name());
}

TEST(RecoveryProjectTest, SaveAndLoadFailures) {
  TempFolder dir;
  WriteText(dir / "file-in-the-way", "x");
  Project broken;
  broken.MutableBins().clear();
  std::string error;
  EXPECT_FALSE(SaveRecoveryProject(Project{}, {}, 1, nullptr, &error));
  EXPECT_EQ(error, "A recovery directory is required.");
  EXPECT_FALSE(SaveRecoveryProject(broken, dir.path(), 1, nullptr, &error));
  EXPECT_EQ(error, "The project violates model invariants.");
  EXPECT_FALSE(SaveRecoveryProject(Project{}, dir / "file-in-the-way" / "sub", 1, nullptr, &error));
  EXPECT_EQ(error, "The recovery directory could not be created.");
  // A folder no file can be made in, not even by the superuser.
  if (std::filesystem::is_directory("/proc/self")) {
    EXPECT_FALSE(SaveRecoveryProject(Project{}, "/proc/self", 1, nullptr, &error));
    EXPECT_EQ(error, "The recovery copy could not be written.");
  }

  Project plain;
  ASSERT_TRUE(SaveProject(plain, dir / "Plain.montra", nullptr, nullptr));
  Json document;
  ASSERT_TRUE(Json::Parse(ReadText(dir / "Plain.montra"), &document));
  const auto withRecovery = [&](const std::string& recoveryText) {
    Json copy = document;
    Json recovery;
    EXPECT_TRUE(Json::Parse(recoveryText, &recovery));
    copy.Set("recovery", recovery);
    return copy.Write(0);
  };
  struct Case {
    const char* name;
    std::string bytes;  // "<none>": no file
    std::string message;
  };
  const Case cases[] = {
      {"missing file", "<none>", "The recovery copy could not be read."},
      {"invalid JSON", "{", "expected a quoted key at byte 1"},
      {"ordinary project", document.Write(0), "The file is not a Vedir Udedez recovery copy."},
      {"recovery not an object", withRecovery("[1]"), "The file is not a Vedir Udedez recovery copy."},
      {"recovery version 2",
       withRecovery(R"({"version":2,"savedAtUtcMilliseconds":5,"documentRevision":1,"sourcePath":""})"),
       "The file is not a Vedir Udedez recovery copy."},
      {"no save time", withRecovery(R"({"version":1,"documentRevision":1,"sourcePath":""})"),
       "The recovery metadata is invalid."},
      {"negative revision",
       withRecovery(R"({"version":1,"savedAtUtcMilliseconds":5,"documentRevision":-1,"sourcePath":""})"),
       "The recovery metadata is invalid."},
      {"project error passes through",
       R"({"version":15,"recovery":{"version":1,"savedAtUtcMilliseconds":5,"documentRevision":0}})",
       "The project is missing a required collection."},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto path = dir / ("copy" + std::to_string(n++) + ".montra");
    if (c.bytes != "<none>") WriteText(path, c.bytes);
    Project project;
    project.SetName(L"untouched");
    EXPECT_FALSE(LoadRecoveryProject(path, &project, nullptr, &error, nullptr)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(project.Name(), L"untouched") << c.name;
  }
  EXPECT_FALSE(LoadRecoveryProject(dir / "x.montra", nullptr, nullptr, &error, nullptr));
  EXPECT_EQ(error, "A recovery path and destination are required.");
}

TEST(RecoveryProjectTest, DiscoveryJudgesStalenessByContentNotByFileTime) {
  TempFolder dir;
  const auto folder = dir / "recovery";
  Project project;
  ASSERT_TRUE(SaveProject(project, dir / "Source.montra", nullptr, nullptr));
  project.SetModified(true);
  ProjectRecoveryInfo copy;
  ASSERT_TRUE(SaveRecoveryProject(project, folder, 1, &copy, nullptr));
  Project neverSaved;
  neverSaved.SetName(L"Scratch");
  ProjectRecoveryInfo scratch;
  ASSERT_TRUE(SaveRecoveryProject(neverSaved, folder, 1, &scratch, nullptr));

  // The project file touched after the copy, its bytes unchanged: the copy still holds
  // the only record of the unsaved work.
  const auto later = std::filesystem::last_write_time(copy.path) + std::chrono::hours(1);
  std::filesystem::last_write_time(dir / "Source.montra", later);
  std::string error = "stale";
  std::vector<ProjectRecoveryInfo> found = DiscoverRecoveryProjects(folder, 20, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(copy.path));

  // A later save with other content makes the copy stale: it is deleted. The copy of
  // the never-saved project is always offered.
  project.SetName(L"Changed");
  project.SetActiveSequenceId(0);
  project.MutableBins().front().name = L"Renamed";
  ASSERT_TRUE(SaveProject(project, dir / "Source.montra", &error, nullptr)) << error;
  found = DiscoverRecoveryProjects(folder, 20, &error);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, scratch.path);
  EXPECT_EQ(found[0].projectName, L"Scratch");
  EXPECT_FALSE(std::filesystem::exists(copy.path));
}

TEST(RecoveryProjectTest, DiscoveryKeepsTheNewestUpToTheLimitAndIgnoresOtherFiles) {
  TempFolder dir;
  const auto folder = dir / "recovery";
  std::vector<ProjectRecoveryInfo> copies;
  const auto base = std::filesystem::file_time_type::clock::now();
  for (int i = 0; i < 25; ++i) {
    Project project;
    project.SetName(L"Copy " + std::to_wstring(i));
    ProjectRecoveryInfo info;
    ASSERT_TRUE(SaveRecoveryProject(project, folder, static_cast<uint64_t>(i), &info, nullptr));
    std::filesystem::last_write_time(info.path, base - std::chrono::minutes(100 - i));
    copies.push_back(info);
  }
  // Leftovers of the oldest copy, a plain project and a staging file of a copy.
  WriteText(zk::platform::BackupPathFor(copies[0].path), "old backup");
  const auto staging = zk::platform::StagingPathFor(copies[0].path);
  WriteText(staging, "partial");
  Project plain;
  ASSERT_TRUE(SaveProject(plain, folder / "Plain.montra", nullptr, nullptr));
  std::filesystem::remove(zk::platform::BackupPathFor(folder / "Plain.montra"));

  std::string error;
  const std::vector<ProjectRecoveryInfo> found = DiscoverRecoveryProjects(folder, 20, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(found.size(), 20u);
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].path, copies[24 - i].path) << i;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(std::filesystem::exists(copies[i].path)) << i;
  EXPECT_FALSE(std::filesystem::exists(zk::platform::BackupPathFor(copies[0].path)));
  EXPECT_FALSE(std::filesystem::exists(staging));
  EXPECT_TRUE(std::filesystem::exists(folder / "Plain.montra"));

  EXPECT_TRUE(DiscoverRecoveryProjects(folder, 0, &error).empty());
  for (const auto& c : copies) EXPECT_FALSE(std::filesystem::exists(c.path));

  error = "stale";
  EXPECT_TRUE(DiscoverRecoveryProjects(dir / "missing", 20, &error).empty());
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace mt::project
