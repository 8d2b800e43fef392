// The gradient preset store: the built-ins, the exact file it writes, recovery
// from damaged files (with the original kept beside them), every change saved or
// undone, and one store per file.

#include "project/effects/GradientPresetStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/AppInfo.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"
#include "project/effects/GradientJson.h"
#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace mt::project {
namespace {

namespace fs = std::filesystem;
using zk::platform::Json;
using zk::test::ReadText;
using zk::test::WriteText;

const char kSomeMessage[] = "Some gradient presets could not be read and were left out.";

std::string EntryText(const std::string& name, const Gradient& gradient) {
  Json entry = Json::MakeObject();
  entry.Set("name", name).Set("gradient", GradientToJson(gradient));
  return entry.Write();
}

std::string FileText(int version, const std::vector<std::string>& entries) {
  std::string text = "{\"version\": " + std::to_string(version) + ", \"presets\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
  return text + "]}";
}

Gradient ManyStops(std::size_t colors, std::size_t opacities) {
  Gradient g;
  std::uint64_t id = 1;
  for (std::size_t i = 0; i < colors; ++i) g.colorStops.push_back(MakeGradientColorStop(id++, i * 5.0, 1, 0, 0));
  for (std::size_t i = 0; i < opacities; ++i) g.opacityStops.push_back(MakeGradientOpacityStop(id++, i * 5.0, 50));
  return g;
}

std::vector<std::wstring> Names(const GradientPresetStore& store) {
  std::vector<std::wstring> names;
  for (const GradientPreset& p : store.Presets()) names.push_back(p.name);
  return names;
}

class GradientPresetStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store.SetPath(file)); }

  // Makes every durable write of `target` fail, whatever the rights of the
  // process: a folder with content sits where the write stages its bytes.
  static void BlockWrites(const fs::path& target) {
    const fs::path staging = zk::platform::StagingPathFor(target);
    fs::create_directories(staging);
    WriteText(staging / "occupied", "x");
  }
  static void AllowWrites(const fs::path& target) { fs::remove_all(zk::platform::StagingPathFor(target)); }

  zk::test::TempDir temp{"gradient-presets"};
  fs::path file = temp / "gradients.json";
  GradientPresetStore store;
};

TEST(GradientPresetBuiltIns, TwelveInOrderWithTheirSettings) {
  const std::vector<GradientPreset>& builtIns = GradientPresetStore::BuiltIns();
  ASSERT_EQ(builtIns.size(), 12u);
  EXPECT_EQ(builtIns[0].name, L"Black Fade");
  EXPECT_EQ(builtIns[11].name, L"Mono Edge");
  for (const GradientPreset& p : builtIns) EXPECT_TRUE(p.builtIn);
  EXPECT_EQ(builtIns[0].gradient, MakeFadeGradient(0, 0, 0));
  const Gradient& sky = builtIns[4].gradient;
  EXPECT_EQ(builtIns[4].name, L"Sky Graduated");
  EXPECT_EQ(sky.angle, zk::ConstantCurve(90));
  EXPECT_EQ(sky.scale, zk::ConstantCurve(140));
  EXPECT_EQ(sky.opacityStops[0].alpha, zk::ConstantCurve(85));
  EXPECT_EQ(sky.opacityStops[1].alpha, zk::ConstantCurve(0));
  EXPECT_EQ(sky.colorStops[0].interpolation, zk::look::GradientStopInterpolation::Smooth);
  EXPECT_EQ(sky.colorStops[1].interpolation, zk::look::GradientStopInterpolation::Linear);
  const Gradient& rose = builtIns[8].gradient;
  EXPECT_EQ(rose.colorStops[0].red, zk::ConstantCurve(0.98));
  EXPECT_EQ(rose.colorStops[1].blue, zk::ConstantCurve(0.98));
  EXPECT_EQ(rose.opacityStops[1].alpha, zk::ConstantCurve(35));
  EXPECT_EQ(GradientStopIds(rose), (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

TEST(GradientPresetDefaultPath, IsGradientsJsonInTheDataFolder) {
  zk::test::TempDir temp{"gradient-default"};
  const zk::AppInfo saved = zk::GetAppInfo();
  zk::AppInfo editor = saved;
  editor.productCode = L"VedirUdedez";
  zk::InstallAppInfo(editor);
  fs::create_directories(temp / "runtime");
  fs::permissions(temp / "runtime", fs::perms::owner_all);
  {
    zk::test::ScopedEnv data("VEDIRUDEDEZ_DATA_DIR", (temp / "data").string());
    zk::test::ScopedEnv runtime("XDG_RUNTIME_DIR", (temp / "runtime").string());
    EXPECT_EQ(GradientPresetStore::DefaultPath(), temp / "data" / "gradients.json");
  }
  zk::InstallAppInfo(saved);
}

TEST_F(GradientPresetStoreTest, NothingToReadIsStateZeroWithoutNotice) {
  GradientPresetStore empty;
  const GradientPresetLoad none = empty.Reload();
  EXPECT_EQ(none.state, 0u);
  EXPECT_EQ(none.skipped, 0);
  EXPECT_EQ(none.Notice(), L"");
  const GradientPresetLoad missing = store.Reload();
  EXPECT_EQ(missing.state, 0u);
  EXPECT_EQ(missing.Notice(), L"");
}

TEST_F(GradientPresetStoreTest, WritesTheExactFile) {
  ASSERT_TRUE(store.Add(L"Dusk \u00e9", MakeFlatGradient(0.5, 0.25, 1), false, nullptr));
  Json expected = Json::MakeObject();
  Json entry = Json::MakeObject();
  entry.Set("name", "Dusk \xc3\xa9").Set("gradient", GradientToJson(MakeFlatGradient(0.5, 0.25, 1)));
  expected.Set("version", 1).Set("presets", Json::MakeArray().Push(std::move(entry)));
  const std::string text = ReadText(file);
  EXPECT_EQ(text, expected.Write(2));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.substr(0, 17), "{\n  \"presets\": [\n") << "keys sorted, two-space indent";
  EXPECT_LT(text.find("\"gradient\""), text.find("\"name\""));
  EXPECT_LT(text.find("\"presets\""), text.find("\"version\""));

  GradientPresetStore other;
  ASSERT_TRUE(other.SetPath(temp / "copy.json"));
  fs::copy_file(file, temp / "copy.json");
  const GradientPresetLoad load = other.Reload();
  EXPECT_EQ(load.state, 1u);
  ASSERT_EQ(other.Presets().size(), 1u);
  EXPECT_EQ(other.Presets()[0], store.Presets()[0]);
}

TEST_F(GradientPresetStoreTest, AnotherVersionFallsBackToTheBackup) {
  WriteText(fs::path(file.string() + ".bak"), FileText(1, {EntryText("Kept", MakeFlatGradient(1, 0, 0))}));
  WriteText(file, FileText(2, {EntryText("Future", MakeFlatGradient(0, 1, 0))}));
  const GradientPresetLoad load = store.Reload();
  EXPECT_EQ(load.state, 2u);
  EXPECT_EQ(Names(store), std::vector<std::wstring>{L"Kept"});
  EXPECT_EQ(load.Notice(), L"Recovered your gradient presets from their backup.");
  EXPECT_NE(ReadText(fs::path(file.string() + ".unreadable")).find("Future"), std::string::npos);
}

TEST_F(GradientPresetStoreTest, NoUsableCopyIsStateThree) {
  for (const std::string& text : {FileText(2, {}), std::string("{\"presets\": []}"), std::string("{nope")}) {
    SCOPED_TRACE(text);
    WriteText(file, text);
    const GradientPresetLoad load = store.Reload();
    EXPECT_EQ(load.state, 3u);
    EXPECT_TRUE(store.Presets().empty());
    EXPECT_EQ(load.Notice(),
              L"Your gradient presets could not be read. Vedir Udedez started with the built-in ones and kept a copy "
              L"of the file beside it, named .unreadable.");
  }
  EXPECT_TRUE(fs::exists(file.string() + ".unreadable"));
  EXPECT_TRUE(fs::exists(file.string() + ".unreadable.1")) << "a later bad file never overwrites an earlier copy";
}

TEST_F(GradientPresetStoreTest, PresetsOfTheWrongTypeAreKeptAndNeverReadAsEmpty) {
  const std::string original = "{\"version\": 1, \"presets\": {\"name\": \"Mine\"}}";
  WriteText(file, original);
  const GradientPresetLoad load = store.Reload();
  EXPECT_EQ(load.state, 3u) << "a clean success would hide the lost list";
  EXPECT_FALSE(load.Notice().empty());
  EXPECT_EQ(ReadText(fs::path(file.string() + ".unreadable")), original);
  ASSERT_TRUE(store.Add(L"New", MakeFlatGradient(0, 0, 1), false, nullptr));
  EXPECT_EQ(ReadText(fs::path(file.string() + ".unreadable")), original) << "the rewrite leaves the copy alone";
}

TEST_F(GradientPresetStoreTest, SkippedEntriesAreCountedAndTheFileKeptBeforeTheRewrite) {
  const std::string original =
      FileText(1, {EntryText("", MakeFlatGradient(1, 1, 1)), EntryText("Good", MakeFlatGradient(0.2, 0.2, 0.2)),
                   EntryText("Crowded", ManyStops(17, 2))});
  WriteText(file, original);
  const GradientPresetLoad load = store.Reload();
  EXPECT_EQ(load.state, 1u);
  EXPECT_EQ(load.skipped, 2);
  EXPECT_TRUE(load.keptCopy);
  EXPECT_EQ(Names(store), std::vector<std::wstring>{L"Good"});
  const std::wstring notice = load.Notice();
  EXPECT_EQ(notice.rfind(L"Some gradient presets could not be read and were left out.", 0), 0u) << kSomeMessage;
  EXPECT_NE(notice.find(L".unreadable"), std::wstring::npos);
  ASSERT_TRUE(store.Remove(L"Good", nullptr));
  EXPECT_EQ(ReadText(fs::path(file.string() + ".unreadable")), original);

  WriteText(file, FileText(1, {EntryText("One", MakeFlatGradient(1, 1, 1)), "{\"name\": 5}"}));
  const GradientPresetLoad one = store.Reload();
  EXPECT_EQ(one.skipped, 1);
  EXPECT_EQ(one.Notice().rfind(L"One gradient preset could not be read and was left out.", 0), 0u);
}

TEST_F(GradientPresetStoreTest, BackupWithABadEntryJoinsBothSentences) {
  WriteText(fs::path(file.string() + ".bak"),
            FileText(1, {EntryText("Fine", MakeFlatGradient(1, 0, 0)), EntryText("Broken", ManyStops(1, 17))}));
  WriteText(file, "not json");
  const GradientPresetLoad load = store.Reload();
  EXPECT_EQ(load.state, 2u);
  EXPECT_EQ(load.skipped, 1);
  EXPECT_EQ(load.Notice().rfind(L"Recovered your gradient presets from their backup. One gradient preset could not "
                                L"be read and was left out.",
                                0),
            0u);
}

TEST_F(GradientPresetStoreTest, WithoutACopyOfSkippedEntriesNothingIsRewritten) {
  const std::string original = FileText(1, {EntryText("Good", MakeFlatGradient(0.2, 0.2, 0.2)), "7"});
  WriteText(file, original);
  const fs::path copy = file.string() + ".unreadable";
  BlockWrites(copy);
  const GradientPresetLoad load = store.Reload();
  EXPECT_EQ(load.skipped, 1);
  EXPECT_FALSE(load.keptCopy);
  EXPECT_NE(load.Notice().find(L"will not be changed"), std::wstring::npos);
  ASSERT_TRUE(store.SetPath(temp / "." / "gradients.json")) << "naming the file again owes the copy all the same";
  std::string error;
  EXPECT_FALSE(store.Add(L"Later", MakeFlatGradient(1, 1, 1), false, &error));
  EXPECT_EQ(error,
            "Could not keep a copy of your unreadable gradient presets, so they were not saved. Check that their "
            "folder can be written to, then try again.");
  EXPECT_EQ(ReadText(file), original);
  EXPECT_EQ(Names(store), std::vector<std::wstring>{L"Good"});
  // Once the copy can be made, it is made before the rewrite.
  AllowWrites(copy);
  ASSERT_TRUE(store.Add(L"Later", MakeFlatGradient(1, 1, 1), false, nullptr));
  EXPECT_EQ(ReadText(fs::path(file.string() + ".unreadable")), original);
}

TEST_F(GradientPresetStoreTest, FindPrefersTheUsersPreset) {
  EXPECT_TRUE(store.Find(L"Black Fade")->builtIn);
  EXPECT_EQ(store.Find(L"black fade"), nullptr);
  ASSERT_TRUE(store.Add(L"Black Fade", MakeFlatGradient(1, 0, 0), false, nullptr));
  EXPECT_FALSE(store.Find(L"Black Fade")->builtIn);
}

TEST_F(GradientPresetStoreTest, AddReplaceAndItsRefusals) {
  ASSERT_TRUE(store.Add(L"A", MakeFlatGradient(1, 0, 0), false, nullptr));
  ASSERT_TRUE(store.Add(L"B", MakeFlatGradient(0, 1, 0), false, nullptr));
  ASSERT_TRUE(store.Add(L"  ", MakeFlatGradient(0, 0, 1), false, nullptr)) << "names are not trimmed";
  std::string error;
  EXPECT_FALSE(store.Add(L"A", MakeFlatGradient(0, 0, 0), false, &error));
  EXPECT_EQ(error, "A gradient preset with that name already exists.");
  ASSERT_TRUE(store.Add(L"A", MakeFlatGradient(0, 0, 0), true, nullptr));
  EXPECT_EQ(Names(store), (std::vector<std::wstring>{L"A", L"B", L"  "}));
  EXPECT_EQ(store.Presets()[0].gradient, MakeFlatGradient(0, 0, 0));
  EXPECT_FALSE(store.Add(L"", MakeFlatGradient(0, 0, 0), false, &error));
  EXPECT_EQ(error, "A gradient preset needs a name.");
  ASSERT_TRUE(store.Add(L"Full", ManyStops(16, 16), false, nullptr));
  const std::string before = ReadText(file);
  for (const Gradient& crowded : {ManyStops(17, 2), ManyStops(2, 17)}) {
    EXPECT_FALSE(store.Add(L"Crowded", crowded, false, &error));
    EXPECT_EQ(error, "That gradient carries too many stops to save.");
  }
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(store.Presets().size(), 4u);
}

TEST_F(GradientPresetStoreTest, RenameAndRemove) {
  for (const wchar_t* name : {L"A", L"B", L"C"})
    ASSERT_TRUE(store.Add(name, MakeFlatGradient(1, 1, 1), false, nullptr));
  std::string error;
  EXPECT_FALSE(store.Rename(L"A", L"B", &error));
  EXPECT_EQ(error, "A gradient preset with that name already exists.");
  EXPECT_FALSE(store.Rename(L"Black Fade", L"Mine", &error));
  EXPECT_EQ(error, "There is no gradient preset with that name.");
  EXPECT_FALSE(store.Rename(L"A", L"", &error));
  EXPECT_EQ(error, "A gradient preset needs a name.");
  ASSERT_TRUE(store.Rename(L"A", L"Black Fade", nullptr)) << "built-in names do not count";
  fs::remove(file);
  ASSERT_TRUE(store.Rename(L"B", L"B", nullptr));
  EXPECT_TRUE(fs::exists(file)) << "renaming to the same name writes the file again";
  EXPECT_FALSE(store.Remove(L"White Fade", &error));
  EXPECT_EQ(error, "There is no gradient preset with that name.");
  ASSERT_TRUE(store.Remove(L"B", nullptr));
  EXPECT_EQ(Names(store), (std::vector<std::wstring>{L"Black Fade", L"C"}));
}

TEST_F(GradientPresetStoreTest, FailedSavesUndoTheChange) {
  for (const wchar_t* name : {L"A", L"B", L"C"})
    ASSERT_TRUE(store.Add(name, MakeFlatGradient(1, 1, 1), false, nullptr));
  const std::string before = ReadText(file);
  BlockWrites(file);
  std::string error;
  EXPECT_FALSE(store.Remove(L"B", &error));
  EXPECT_EQ(error, "Could not save the gradient presets.");
  EXPECT_FALSE(store.Rename(L"C", L"D", &error));
  EXPECT_FALSE(store.Add(L"A", MakeFlatGradient(0, 0, 0), true, &error));
  EXPECT_FALSE(store.Add(L"E", MakeFlatGradient(0, 0, 0), false, &error));
  AllowWrites(file);
  EXPECT_EQ(Names(store), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  EXPECT_EQ(store.Presets()[0].gradient, MakeFlatGradient(1, 1, 1));
  EXPECT_EQ(ReadText(file), before);
}

TEST(GradientPresetStorePath, WithoutAPathNothingCanChange) {
  GradientPresetStore store;
  std::string error;
  EXPECT_FALSE(store.Add(L"A", MakeFlatGradient(1, 1, 1), false, &error));
  EXPECT_EQ(error, "There is nowhere to save gradient presets.");
  EXPECT_TRUE(store.Presets().empty());
  EXPECT_FALSE(store.Write(&error));
  EXPECT_EQ(error, "There is nowhere to save gradient presets.");
}

TEST_F(GradientPresetStoreTest, DuplicateNamesLoadAndTheFirstIsActedOn) {
  WriteText(file,
            FileText(1, {EntryText("Twin", MakeFlatGradient(1, 0, 0)), EntryText("Twin", MakeFlatGradient(0, 1, 0))}));
  ASSERT_EQ(store.Reload().state, 1u);
  ASSERT_EQ(store.Presets().size(), 2u);
  ASSERT_TRUE(store.Add(L"Twin", MakeFlatGradient(0, 0, 1), true, nullptr));
  EXPECT_EQ(store.Presets()[0].gradient, MakeFlatGradient(0, 0, 1));
  EXPECT_EQ(store.Presets()[1].gradient, MakeFlatGradient(0, 1, 0));
  ASSERT_TRUE(store.Remove(L"Twin", nullptr));
  EXPECT_EQ(store.Presets()[0].gradient, MakeFlatGradient(0, 1, 0));
}

TEST_F(GradientPresetStoreTest, OneStorePerFile) {
  GradientPresetStore second;
  EXPECT_FALSE(second.SetPath(file));
  EXPECT_FALSE(second.SetPath(temp / "." / "gradients.json")) << "another spelling of the same file";
  EXPECT_TRUE(second.Path().empty());
  EXPECT_TRUE(store.SetPath(file)) << "a store may name its own file again";
  {
    GradientPresetStore elsewhere;
    EXPECT_TRUE(elsewhere.SetPath(temp / "other.json"));
  }
  EXPECT_TRUE(second.SetPath(temp / "other.json")) << "a store's claim ends with it";
  ASSERT_TRUE(store.SetPath({}));
  EXPECT_TRUE(second.SetPath(file)) << "letting go of a file frees it";
}

}  // namespace
}  // namespace mt::project
