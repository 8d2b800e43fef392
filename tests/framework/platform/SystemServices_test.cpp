#include "framework/platform/SystemServices.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cwchar>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Unicode.h"
#include "framework/platform/fakes/PlatformFakes.h"

namespace zk::platform {
namespace {

TEST(SystemLanguageTest, LocaleFromEnvironment) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* locale;
    const wchar_t* language;
  };
  const std::vector<Case> cases = {
      {"LANG with codeset", {{"LANG", "de_DE.UTF-8"}}, "de_DE", L"de"},
      {"LC_ALL beats LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_CA.UTF-8"}}, "fr_CA", L"fr"},
      {"LC_MESSAGES beats LANG", {{"LANG", "de_DE"}, {"LC_MESSAGES", "sv_SE.UTF-8"}}, "sv_SE", L"sv"},
      {"LANGUAGE list first entry", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":pt_BR:pt"}}, "pt_BR", L"pt"},
      {"LANGUAGE ignored under C", {{"LANG", "C"}, {"LANGUAGE", "ja"}}, "", L"en"},
      {"C.UTF-8 is no language", {{"LC_ALL", "C.UTF-8"}}, "", L"en"},
      {"modifier dropped, upper case lowered", {{"LANG", "SR_RS@latin"}}, "SR_RS", L"sr"},
      {"nothing set", {}, "", L"en"},
      {"empty values skipped", {{"LC_ALL", ""}, {"LANG", "it_IT.UTF-8"}}, "it_IT", L"it"},
      {"invalid UTF-8", {{"LANG", "\xFF\xFE_XX"}}, "\xFF\xFE_XX", L"en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string locale = PreferredLocaleFromEnvironment([&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(locale, c.locale);
    EXPECT_EQ(LanguageCodeFromLocale(locale), c.language);
  }
  EXPECT_EQ(LanguageCodeFromLocale("zh-Hant-TW"), L"zh");
}

TEST(SystemLanguageTest, LocaleDisplayName) {
  EXPECT_EQ(LocaleDisplayName(L""), L"");
  EXPECT_EQ(LocaleDisplayName(L"xx_QQ"), L"xx_QQ") << "unknown code comes back unchanged";
  EXPECT_EQ(LocaleDisplayName(L"../../etc/passwd"), L"../../etc/passwd");
  if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
    GTEST_SKIP() << "the system's locale sources (package locales) are not installed";
  }
  EXPECT_EQ(LocaleDisplayName(L"de_DE"), L"German (Germany)");
  EXPECT_EQ(LocaleDisplayName(L"de-DE"), L"German (Germany)");
  EXPECT_EQ(LocaleDisplayName(L"de"), L"German");
}

// ---- Alerts ---------------------------------------------------------------------

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetAlertPresenter(presenter_); }
  void TearDown() override { SetAlertPresenter(previous_); }

  std::shared_ptr<FakeAlertPresenter> presenter_ = std::make_shared<FakeAlertPresenter>();
  std::shared_ptr<AlertPresenter> previous_;
};

std::vector<std::wstring> Labels(const AlertLayout& layout) {
  std::vector<std::wstring> labels;
  for (const AlertButton& button : layout.buttons) labels.push_back(button.label);
  return labels;
}

TEST_F(AlertTest, ButtonSetsDefaultsAndResults) {
  struct Case {
    AlertButtons buttons;
    int defaultButton;
    std::vector<std::wstring> labels;
    std::size_t defaultIndex;
    std::vector<AlertResult> results;
  };
  using R = AlertResult;
  const std::vector<Case> cases = {
      {AlertButtons::Ok, 0, {L"OK"}, 0, {R::Ok}},
      {AlertButtons::Ok, 2, {L"OK"}, 0, {R::Ok}},
      {AlertButtons::YesNo, 1, {L"Yes", L"No"}, 1, {R::Yes, R::No}},
      {AlertButtons::YesNoCancel, 2, {L"Yes", L"No", L"Cancel"}, 2, {R::Yes, R::No, R::Cancel}},
      {AlertButtons::OkCancel, 2, {L"OK", L"Cancel"}, 0, {R::Ok, R::Cancel}},
  };
  for (const Case& c : cases) {
    AlertRequest request;
    request.buttons = c.buttons;
    request.defaultButton = c.defaultButton;
    const AlertLayout layout = LayoutAlert(request);
    EXPECT_EQ(Labels(layout), c.labels);
    EXPECT_EQ(layout.defaultIndex, c.defaultIndex);
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      presenter_->press = static_cast<int>(i);
      EXPECT_EQ(ShowNativeAlert(nullptr, request), c.results[i]);
    }
    presenter_->press = static_cast<int>(c.results.size());
    EXPECT_EQ(ShowNativeAlert(nullptr, request), R::None) << "a position past the buttons";
    presenter_->press = -1;
    EXPECT_EQ(ShowNativeAlert(nullptr, request), R::None) << "closed without a button";
  }
}

TEST_F(AlertTest, LabelsReplaceTitlesByPosition) {
  AlertRequest request;
  request.message = L"Save changes?";
  request.detail = L"Unsaved edits are lost.";
  request.kind = AlertKind::Warning;
  request.buttons = AlertButtons::YesNoCancel;
  request.labels = {L"Save"};
  presenter_->press = 0;
  EXPECT_EQ(ShowNativeAlert(nullptr, request), AlertResult::Yes);
  ASSERT_EQ(presenter_->shown.size(), 1u);
  const AlertLayout& shown = presenter_->shown[0];
  EXPECT_EQ(Labels(shown), (std::vector<std::wstring>{L"Save", L"No", L"Cancel"}));
  EXPECT_EQ(shown.message, L"Save changes?");
  EXPECT_EQ(shown.detail, L"Unsaved edits are lost.");
  EXPECT_EQ(shown.kind, AlertKind::Warning);

  request.labels = {L"A", L"B", L"C", L"D"};
  EXPECT_EQ(Labels(LayoutAlert(request)), (std::vector<std::wstring>{L"A", L"B", L"C"}));
}

// Stands for the UI text rewrite: "Save", "Cancel" and the texts get other
// words. The standard titles are shown as they are, so "Cancel" stays.
void RewriteForTest(std::wstring& text) {
  if (text == L"Save") text = L"Keep";
  if (text == L"Cancel") text = L"Stop";
  if (text == L"Save changes?") text = L"Keep changes?";
  if (text == L"Unsaved edits are lost.") text = L"Edits not kept are lost.";
}
AlertTextRewrite RewriteSourceForTest() {
  return &RewriteForTest;
}

TEST_F(AlertTest, RewriteReachesTextsAndLabelsButNotStandardTitles) {
  SetUiTextRewriteSource(&RewriteSourceForTest);
  AlertRequest request;
  request.message = L"Save changes?";
  request.detail = L"Unsaved edits are lost.";
  request.buttons = AlertButtons::YesNoCancel;
  request.labels = {L"Save"};
  presenter_->press = 1;
  const AlertResult result = ShowNativeAlert(nullptr, request);
  SetUiTextRewriteSource(nullptr);
  EXPECT_EQ(result, AlertResult::No);
  ASSERT_EQ(presenter_->shown.size(), 1u);
  EXPECT_EQ(presenter_->shown[0].message, L"Keep changes?");
  EXPECT_EQ(presenter_->shown[0].detail, L"Edits not kept are lost.");
  EXPECT_EQ(Labels(presenter_->shown[0]), (std::vector<std::wstring>{L"Keep", L"No", L"Cancel"}));
}

TEST(AlertNoPresenterTest, AnswersNone) {
  const std::shared_ptr<AlertPresenter> previous = SetAlertPresenter(nullptr);
  EXPECT_EQ(ShowNativeAlert(nullptr, AlertRequest{}), AlertResult::None);
  SetAlertPresenter(previous);
}

// ---- Opening and launching --------------------------------------------------------

class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousLauncher_ = SetProgramLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return launchSucceeds_;
    });
    previousRevealer_ = SetFileRevealer(revealer_);
    previousRecent_ = SetRecentDocumentList(recent_);
  }
  void TearDown() override {
    SetProgramLauncherForTesting(previousLauncher_);
    SetFileRevealer(previousRevealer_);
    SetRecentDocumentList(previousRecent_);
  }

  std::vector<std::vector<std::string>> launched_;
  bool launchSucceeds_ = true;
  std::shared_ptr<FakeFileRevealer> revealer_ = std::make_shared<FakeFileRevealer>();
  std::shared_ptr<FakeRecentDocumentList> recent_ = std::make_shared<FakeRecentDocumentList>();
  ProgramLauncher previousLauncher_;
  std::shared_ptr<FileRevealer> previousRevealer_;
  std::shared_ptr<RecentDocumentList> previousRecent_;
};

TEST_F(OpeningTest, OnlyWebAndMailAddressesAreOpened) {
  struct Case {
    const wchar_t* url;
    bool opened;
  };
  const std::vector<Case> cases = {
      {L"https://example.com/help?topic=export#top", true},
      {L"HTTP://example.com", true},
      {L"http://user@[::1]:8080/x", true},
      {L"mailto:support@example.com?subject=Crash", true},
      {L"file:///etc/passwd", false},
      {L"javascript:alert(1)", false},
      {L"vscode://open?file=/x", false},
      {L"smb://server/share", false},
      {L"https://", false},
      {L"https:example.com", false},
      {L"http://exa mple.com", false},
      {L"https://example.com/\nrm", false},
      {L"-h", false},
      {L"example.com", false},
      {L"mailto:", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    launched_.clear();
    EXPECT_EQ(OpenUrl(c.url), c.opened) << std::string(c.url, c.url + std::wcslen(c.url));
    if (c.opened) {
      ASSERT_EQ(launched_.size(), 1u);
      EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", ToUtf8(c.url)}));
    } else {
      EXPECT_TRUE(launched_.empty()) << "the system is not asked";
    }
  }
  launchSucceeds_ = false;
  EXPECT_FALSE(OpenUrl(L"https://example.com"));
}

TEST_F(OpeningTest, FilesAndFoldersGoAsFileUris) {
  EXPECT_FALSE(OpenFile(""));
  EXPECT_TRUE(OpenFile("/media/-rf clip.mov"));
  EXPECT_TRUE(OpenFolder("/media/Exports"));
  ASSERT_EQ(launched_.size(), 2u);
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", "file:///media/-rf%20clip.mov"}));
  EXPECT_EQ(launched_[1], (std::vector<std::string>{"xdg-open", "file:///media/Exports"}));
  launched_.clear();
  EXPECT_TRUE(OpenFile("-relative"));
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0][1].rfind("file:///", 0), 0u) << "a relative path is made absolute, never an option";
}

TEST_F(OpeningTest, RevealSelectsTheFileOrOpensItsFolder) {
  EXPECT_FALSE(RevealFile(""));
  EXPECT_TRUE(RevealFile("/media/Exports/Trailer.mp4"));
  ASSERT_EQ(revealer_->requests.size(), 1u);
  EXPECT_EQ(revealer_->requests[0], std::vector<std::string>{"file:///media/Exports/Trailer.mp4"});
  EXPECT_TRUE(launched_.empty());

  revealer_->reachable = false;
  EXPECT_TRUE(RevealFile("/media/Exports/Trailer.mp4"));
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", "file:///media/Exports"}));
  EXPECT_FALSE(FileManagerName().empty());
}

TEST_F(OpeningTest, AnotherInstanceRunsThisProgramWithAbsolutePaths) {
  ASSERT_TRUE(LaunchAnotherInstance({"", "/p/One.vuproj", "", "rel/Two.vuproj"}));
  ASSERT_EQ(launched_.size(), 1u);
  const std::vector<std::string>& argv = launched_[0];
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(std::filesystem::path(argv[0]), std::filesystem::read_symlink("/proc/self/exe"));
  EXPECT_EQ(argv[1], "/p/One.vuproj");
  EXPECT_EQ(std::filesystem::path(argv[2]), std::filesystem::current_path() / "rel/Two.vuproj");

  launched_.clear();
  ASSERT_TRUE(LaunchAnotherInstance({"", ""}));
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0].size(), 1u) << "only empty paths start the program without documents";
}

TEST_F(OpeningTest, RecentDocumentsOnlyForExistingFiles) {
  const zk::test::TempDir temp("recent");
  const std::filesystem::path& dir = temp.path();
  const std::filesystem::path file = dir / "Project.vuproj";
  std::ofstream(file) << "{}";
  NoteRecentDocument("");
  NoteRecentDocument(dir / "missing.vuproj");
  EXPECT_TRUE(recent_->added.empty());
  NoteRecentDocument(file);
  EXPECT_EQ(recent_->added, std::vector<std::filesystem::path>{file});
  ClearRecentDocuments();
  EXPECT_EQ(recent_->clears, 1);
}

TEST(ProgramLauncherTest, RealSpawnReportsMissingProgram) {
  EXPECT_FALSE(LaunchProgram({}));
  EXPECT_FALSE(LaunchProgram({"vu-no-such-program-here"}));
  EXPECT_TRUE(LaunchProgram({"true"}));
}

}  // namespace
}  // namespace zk::platform
