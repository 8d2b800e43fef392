#include "project/exporting/RenderSettingsFile.h"

#include "framework/platform/Json.h"
#include "project/exporting/RenderSettingsJson.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mt::project {
namespace {

namespace fs = std::filesystem;
using zk::test::ReadText;
using zk::test::WriteText;

RenderSettings Valid() {
  RenderSettings s;
  s.version = kCurrentRenderSettingsVersion;
  return s;
}

class RenderSettingsFileTest : public ::testing::Test {
 protected:
  zk::test::TempDir temp_{"render-settings"};
  fs::path file_ = temp_.path() / "Web.json";
};

TEST_F(RenderSettingsFileTest, SavedSettingsLoadBackAsTheJsonReaderGivesThem) {
  RenderSettings s = Valid();
  s.videoBitRate = 12'000'000;
  s.outputLook.enabled = true;
  s.outputLook.source = OutputLookSource::CubeFile;
  s.outputLook.lutPath = temp_.path() / "never-read.cube";
  ASSERT_TRUE(SaveRenderSettingsFile(file_, s));
  const std::string text = ReadText(file_);
  EXPECT_EQ(text.rfind("{\n  \"kind\": \"zul-render-settings\",\n  \"settings\": {\n", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text[text.size() - 2], '\n');

  RenderSettings loaded;
  std::string error = "stale";
  RenderSettingsLoadReport report{true};
  ASSERT_TRUE(LoadRenderSettingsFile(file_, &loaded, &error, &report));
  EXPECT_EQ(loaded, s);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(report.usedBackup);
  // The settings name a LUT that does not exist: loading neither made nor touched it.
  EXPECT_FALSE(fs::exists(s.outputLook.lutPath));
}

TEST_F(RenderSettingsFileTest, SavingRefusesWhatCouldNotBeLoaded) {
  EXPECT_FALSE(SaveRenderSettingsFile({}, Valid()));
  EXPECT_FALSE(SaveRenderSettingsFile(file_, RenderSettings{}));  // version 0
  RenderSettings odd = Valid();
  odd.outputWidth = 1921;
  odd.outputHeight = 1080;
  EXPECT_FALSE(SaveRenderSettingsFile(file_, odd));
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(RenderSettingsFileTest, ADamagedFileLoadsFromItsBackup) {
  RenderSettings first = Valid();
  first.audioBitRate = 256'000;
  ASSERT_TRUE(SaveRenderSettingsFile(file_, first));
  RenderSettings second = Valid();
  second.audioBitRate = 128'000;
  ASSERT_TRUE(SaveRenderSettingsFile(file_, second));  // the first is now the backup
  WriteText(file_, "{\"kind\": \"zul-render-settings\", \"settings\": {");

  RenderSettings loaded;
  RenderSettingsLoadReport report;
  ASSERT_TRUE(LoadRenderSettingsFile(file_, &loaded, nullptr, &report));
  EXPECT_TRUE(report.usedBackup);
  EXPECT_EQ(loaded, first);
}

TEST_F(RenderSettingsFileTest, RefusalsNameWhatIsWrong) {
  struct Row {
    const char* name;
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"kind with a trailing blank", R"({"kind": "zul-render-settings ", "settings": {}})",
       "The file is not a render settings file."},
      {"kind in capitals", R"({"kind": "ZUL-RENDER-SETTINGS", "settings": {}})",
       "The file is not a render settings file."},
      {"a newer version", R"({"kind": "zul-render-settings", "settings": {"version": 26}})",
       "The render settings version is not supported."},
  };
  for (const Row& row : rows) {
    WriteText(file_, row.text);
    fs::remove(fs::path(file_.string() + ".bak"));
    RenderSettings loaded = Valid();
    loaded.gifColors = 17;
    std::string error;
    EXPECT_FALSE(LoadRenderSettingsFile(file_, &loaded, &error, nullptr)) << row.name;
    EXPECT_EQ(error, row.message) << row.name;
    EXPECT_EQ(loaded.gifColors, 17) << row.name;
  }
  std::string error;
  RenderSettings loaded;
  EXPECT_FALSE(LoadRenderSettingsFile(temp_.path() / "missing.json", &loaded, &error, nullptr));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadRenderSettingsFile(file_, nullptr, &error, nullptr));
  EXPECT_EQ(error, "No render settings destination was provided.");
}

}  // namespace
}  // namespace mt::project
