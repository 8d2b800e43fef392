#include "framework/platform/linux/PortalDialogService.h"

#include "framework/core/Unicode.h"
#include "framework/platform/Json.h"
#include "framework/platform/SystemServices.h"
#include "framework/platform/linux/NativeDialogPublication.h"
#include "framework/text/Localization.h"
#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace zk::platform;
using Status = FileChooserAnswer::Status;

namespace {

using zk::test::ScopedEnv;

std::wstring FrenchLookup(std::wstring_view english) {
  if (english == L"Choose a Folder") return L"Choisir un dossier";
  if (english == L"Save Changes") return L"Enregistrer les modifications";
  return std::wstring(english);
}

// What the publication file says, read while a dialog is open.
struct Published {
  bool exists = false;
  std::uint64_t processId = 0;
  std::string title;
  unsigned mode = 0;
};

Published ReadPublication(const fs::path& file) {
  Published out;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return out;
  out.exists = true;
  out.mode = st.st_mode & 0777;
  Json document;
  std::string error;
  if (Json::ReadFile(file, &document, &error)) {
    out.processId = document["process_id"].AsUint();
    out.title = document["title"].AsString();
  }
  return out;
}

class PortalDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataEnv_.emplace("ZKCORE_DATA_DIR", (root_ / "data").native());
    portal_ = std::make_shared<FakeFileChooserPortal>();
  }
  void TearDown() override { dataEnv_.reset(); }

  std::unique_ptr<PortalDialogService> Service(std::shared_ptr<DialogService> fallback = nullptr) {
    PortalDialogService::Options options;
    options.portal = portal_;
    options.window.portalParent = "x11:2a";
    options.fallback = std::move(fallback);
    options.onRefusal = [this](const std::wstring& message) { refusals_.push_back(message); };
    return std::make_unique<PortalDialogService>(std::move(options));
  }

  fs::path PublicationFile() const { return root_ / "data" / "native-dialog.json"; }

  static FileChooserAnswer Chosen(std::vector<std::string> uris) { return {Status::Chosen, std::move(uris)}; }
  std::string Uri(const fs::path& path) const { return "file://" + path.native(); }

  zk::test::TempDir temp_{"zk-dialogs"};
  fs::path root_ = temp_.path();
  std::optional<ScopedEnv> dataEnv_;
  std::shared_ptr<FakeFileChooserPortal> portal_;
  std::vector<std::wstring> refusals_;
};

TEST(FileDialogPatterns, StripDotsAndAsterisksAndMatchAnyLetterCase) {
  struct Case {
    const char* name;
    std::vector<FileDialogFilter> filters;
    std::vector<std::string> patterns;
  };
  const Case cases[] = {
      {"movies", {{L"Movies", {L"*.mov", L".mp4", L"*"}}}, {"*.[mM][oO][vV]", "*.[mM][pP]4"}},
      {"each once across filters and cases", {{L"A", {L"mov"}}, {L"B", {L"MOV", L"..mov"}}}, {"*.[mM][oO][vV]"}},
      {"nothing usable leaves the dialog unrestricted", {{L"All", {L"*", L".", L""}}}, {}},
      {"no filters", {}, {}},
      {"glob characters stand for themselves", {{L"odd", {L"a?[1]"}}}, {"*.[aA][?][[]1[]]"}},
      {"non-ASCII kept", {{L"", {L"ñv"}}}, {"*.ñ[vV]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileDialogPatterns(c.filters), c.patterns) << c.name;
}

TEST(PathFromFileUri, DecodesLocalFileAddressesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"file:///home/u/My%20Clip.mov", "/home/u/My Clip.mov"},
      {"file://localhost/tmp/a", "/tmp/a"},
      {"FILE:///tmp/%C3%A9t%C3%A9", "/tmp/été"},
      {"file:///tmp/a%2", ""},
      {"file:///tmp/a%zz", ""},
      {"file:///tmp/a%00b", ""},
      {"file://server/share/a", ""},
      {"https://example.com/a", ""},
      {"file:", ""},
      {"", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(PathFromFileUri(uri), path) << uri;
}

TEST_F(PortalDialogTest, RequestsCarryWhatEachDialogNeeds) {
  auto service = Service();
  zk::text::SetUiTranslationLookup(&FrenchLookup);
  const fs::path start = root_;
  portal_->Push(Chosen({Uri(root_)}));
  const auto grant = service->SelectFolder(L"Choose a Folder", FolderAccessMode::ReadWrite, start);
  portal_->Push(Chosen({Uri(root_ / "out.mp4")}));
  const auto saved = service->SaveFile({L"Export", L"Movie.mp4", root_, {{L"MPEG-4", {L"mp4"}}}, true});
  zk::text::SetUiTranslationLookup(nullptr);

  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->path, root_);
  EXPECT_EQ(grant->mode, FolderAccessMode::ReadWrite);
  EXPECT_EQ(saved, root_ / "out.mp4");
  const auto requests = portal_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, FileChooserRequest::Kind::Open);
  EXPECT_TRUE(requests[0].directory);
  EXPECT_EQ(requests[0].title, "Choisir un dossier");
  EXPECT_EQ(requests[0].currentFolder, start.native());
  EXPECT_EQ(requests[0].parentWindow, "x11:2a");
  EXPECT_TRUE(requests[0].patterns.empty());
  EXPECT_EQ(requests[1].kind, FileChooserRequest::Kind::Save);
  EXPECT_EQ(requests[1].currentName, "Movie.mp4");
  EXPECT_EQ(requests[1].filterName, "MPEG-4");
  EXPECT_EQ(requests[1].patterns, std::vector<std::string>{"*.[mM][pP]4"});
}

TEST_F(PortalDialogTest, OpenFilesWithAccessGrantsWhatCanBeBookmarked) {
  std::ofstream(root_ / "a.mov") << "x";
  std::ofstream(root_ / "c.mov") << "x";
  portal_->Push(
      Chosen({Uri(root_ / "a.mov"), Uri(root_ / "b-missing.mov"), "https://example.com/x.mov", Uri(root_ / "c.mov")}));
  auto service = Service();
  const OpenFilesResult result = service->OpenFilesWithAccess(L"Import", {{L"Movies", {L"mov"}}});
  EXPECT_EQ(result.paths, (std::vector<fs::path>{root_ / "a.mov", root_ / "b-missing.mov", root_ / "c.mov"}));
  ASSERT_EQ(result.grants.size(), 2u);
  EXPECT_EQ(result.grants[0].path, root_ / "a.mov");
  EXPECT_EQ(result.grants[1].path, root_ / "c.mov");
  EXPECT_EQ(result.grants[1].mode, FolderAccessMode::ReadOnly);
  ASSERT_EQ(portal_->Requests().size(), 1u);
  EXPECT_TRUE(portal_->Requests()[0].multiple);

  portal_->Push({Status::Cancelled, {}});
  const OpenFileResult none = service->OpenFileWithAccess(L"Import", {});
  EXPECT_FALSE(none.path);
  EXPECT_FALSE(none.grant);
}

TEST_F(PortalDialogTest, APortalThatDoesNotAnswerIsAskedOnceMoreThenRefused) {
  auto service = Service();
  portal_->Push({Status::Unavailable, {}});
  portal_->Push(Chosen({Uri(root_ / "x.mov")}));
  EXPECT_EQ(service->OpenFile(L"Open", {}), root_ / "x.mov");
  EXPECT_EQ(portal_->Requests().size(), 2u);
  EXPECT_TRUE(refusals_.empty());

  // Two failures: the empty result and one refusal that names the remedy.
  EXPECT_FALSE(service->OpenFile(L"Open", {}));
  EXPECT_EQ(portal_->Requests().size(), 4u);
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_EQ(refusals_[0], NoFileChooserMessage());
  EXPECT_NE(refusals_[0].find(L"xdg-desktop-portal"), std::wstring::npos);
  EXPECT_EQ(service->LastRefusal(), NoFileChooserMessage());

  // A user's cancel is not a refusal.
  portal_->Push({Status::Cancelled, {}});
  EXPECT_FALSE(service->SaveFile({}));
  EXPECT_EQ(refusals_.size(), 1u);
}

TEST_F(PortalDialogTest, WithoutAPortalTheInAppFallbackAnswers) {
  class InApp : public PortalDialogService {
   public:
    InApp() : PortalDialogService(Options{}) {}
    std::vector<fs::path> OpenFiles(const std::wstring&, const std::vector<FileDialogFilter>&) override {
      return {"/in/app.mov"};
    }
  };
  auto service = Service(std::make_shared<InApp>());
  EXPECT_EQ(service->OpenFiles(L"Import", {}), std::vector<fs::path>{"/in/app.mov"});
  EXPECT_TRUE(refusals_.empty());
}

TEST_F(PortalDialogTest, AsynchronousDialogsCallBackExactlyOnceOnTheMainThread) {
  std::atomic<int> posted{0};
  zk::platform::testing::Counter delivered;
  PortalDialogService::Options options;
  options.portal = portal_;
  options.window.postToMainThread = [&](std::function<void()> task) {
    ++posted;
    task();
  };
  PortalDialogService service(std::move(options));

  service.SelectFolderAsync(L"Choose", FolderAccessMode::ReadOnly, {}, {});
  service.SaveFileAsync({}, {});

  portal_->Push(Chosen({Uri(root_)}));
  std::optional<FolderGrant> grant;
  service.SelectFolderAsync(L"Choose", FolderAccessMode::ReadOnly, {}, [&](std::optional<FolderGrant> result) {
    grant = std::move(result);
    delivered.Add();
  });
  delivered.WaitFor(1);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->path, root_);

  std::optional<fs::path> saved = fs::path("unset");
  portal_->Push({Status::Ended, {}});
  service.SaveFileAsync({L"Save", L"a.mp4", {}, {}, false}, [&](std::optional<fs::path> result) {
    saved = std::move(result);
    delivered.Add();
  });
  delivered.WaitFor(2);
  EXPECT_FALSE(saved);
  EXPECT_EQ(posted.load(), 2);
  // The empty callbacks showed nothing.
  EXPECT_EQ(portal_->Requests().size(), 2u);
}

TEST_F(PortalDialogTest, OpenDialogIsPublishedPrivatelyAndTheFileGoesAfterwards) {
  std::vector<Published> seen;
  portal_->OnRun([&](const FileChooserRequest&) { seen.push_back(ReadPublication(PublicationFile())); });
  portal_->Push({Status::Cancelled, {}});
  auto service = Service();
  zk::text::SetUiTranslationLookup(&FrenchLookup);
  service->SelectFolder(L"Choose a Folder", FolderAccessMode::ReadOnly, {});
  zk::text::SetUiTranslationLookup(nullptr);

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].exists);
  EXPECT_EQ(seen[0].processId, static_cast<std::uint64_t>(::getpid()));
  EXPECT_EQ(seen[0].title, "Choisir un dossier");
  EXPECT_EQ(seen[0].mode, 0600u);
  EXPECT_FALSE(fs::exists(PublicationFile()));
}

TEST_F(PortalDialogTest, PublicationOfAnotherProcessIsLeftAlone) {
  fs::path published;
  {
    NativeDialogPublication publication(L"Export");
    published = publication.Path();
    ASSERT_EQ(published, PublicationFile());
    // Another instance publishes its own dialog meanwhile.
    Json other = Json::MakeObject();
    other.Set("process_id", static_cast<std::uint64_t>(::getpid()) + 1);
    other.Set("title", "Other");
    ASSERT_TRUE(Json::WriteFile(published, other, 2));
  }
  EXPECT_EQ(ReadPublication(PublicationFile()).title, "Other");

  NativeDialogPublication ours(L"Mine");
  ours.End();
  EXPECT_FALSE(fs::exists(PublicationFile()));
  EXPECT_TRUE(ours.Path().empty());
}

TEST_F(PortalDialogTest, SaveChangesAnswersSaveDontSaveOrCancel) {
  class Presenter : public AlertPresenter {
   public:
    int press = 0;
    std::vector<AlertLayout> shown;
    std::vector<Published> published;
    fs::path file;
    int Present(void*, const AlertLayout& layout) override {
      shown.push_back(layout);
      published.push_back(ReadPublication(file));
      return press;
    }
  };
  auto presenter = std::make_shared<Presenter>();
  presenter->file = PublicationFile();
  auto previous = SetAlertPresenter(presenter);
  auto service = Service();

  const std::pair<int, SaveChangesChoice> cases[] = {
      {0, SaveChangesChoice::Save},
      {1, SaveChangesChoice::DontSave},
      {2, SaveChangesChoice::Cancel},
      {-1, SaveChangesChoice::Cancel},
  };
  for (const auto& [press, expected] : cases) {
    presenter->press = press;
    EXPECT_EQ(service->ConfirmSaveChanges(L"Trailer"), expected) << press;
  }
  SetAlertPresenter(previous);

  ASSERT_EQ(presenter->shown.size(), 4u);
  const AlertLayout& layout = presenter->shown[0];
  EXPECT_EQ(layout.message, L"Save changes to \"Trailer\" before closing?");
  EXPECT_EQ(layout.detail, L"If you do not save, your changes will be lost.");
  EXPECT_EQ(layout.kind, AlertKind::Warning);
  ASSERT_EQ(layout.buttons.size(), 3u);
  EXPECT_EQ(layout.buttons[0].label, L"Save");
  EXPECT_EQ(layout.buttons[1].label, L"Don't Save");
  EXPECT_EQ(layout.buttons[2].label, L"Cancel");
  EXPECT_EQ(layout.defaultIndex, 0u);
  EXPECT_TRUE(presenter->published[0].exists);
  EXPECT_EQ(presenter->published[0].title, "Save Changes");
  EXPECT_FALSE(fs::exists(PublicationFile()));
}

}  // namespace
