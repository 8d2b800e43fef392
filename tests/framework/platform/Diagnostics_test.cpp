#include "framework/platform/Diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zk::platform {
namespace {

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearDiagnostics(); }
  void TearDown() override {
    SetWorkerFailureHook(nullptr);
    ClearDiagnostics();
  }
};

TEST_F(DiagnosticsTest, TheTrailKeepsTheNewestLinesAndCutsLongOnes) {
  for (std::size_t i = 0; i < kDiagnosticTrailLines + 10; ++i) NoteDiagnostic(L"line " + std::to_wstring(i));
  NoteDiagnostic(std::wstring(kDiagnosticLineLimit + 100, L'x'));

  const std::vector<std::wstring> trail = RecentDiagnostics();
  ASSERT_EQ(trail.size(), kDiagnosticTrailLines);
  EXPECT_EQ(trail.front(), L"line 11") << "the oldest lines went first";
  EXPECT_EQ(trail[trail.size() - 2], L"line " + std::to_wstring(kDiagnosticTrailLines + 9));
  EXPECT_EQ(trail.back(), std::wstring(kDiagnosticLineLimit, L'x'));
}

TEST_F(DiagnosticsTest, FailureReportsGoToTheHookOrElseToTheTrail) {
  ReportWorkerFailure("work queue", "boom");
  EXPECT_THAT(RecentDiagnostics(), ::testing::ElementsAre(L"Background failure in work queue: boom"));

  ClearDiagnostics();
  std::vector<std::string> hooked;
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    hooked.push_back(std::string(where) + "|" + std::string(what));
  });
  ReportWorkerFailure("worker pool", "bad");
  EXPECT_THAT(hooked, ::testing::ElementsAre("worker pool|bad"));
  EXPECT_TRUE(RecentDiagnostics().empty()) << "with a hook the hook alone reports";

  SetWorkerFailureHook([](std::string_view, std::string_view) { throw std::runtime_error("hook broke"); });
  ReportWorkerFailure("debounced task", "late");
  EXPECT_THAT(RecentDiagnostics(), ::testing::ElementsAre(L"Background failure in debounced task: late"))
      << "a failing hook must not hide the report";
}

TEST_F(DiagnosticsTest, TheCurrentExceptionIsDescribed) {
  std::vector<std::string> hooked;
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    hooked.push_back(std::string(where) + "|" + std::string(what));
  });
  try {
    throw std::logic_error("broken invariant");
  } catch (...) {
    ReportCurrentException("work queue");
  }
  try {
    throw 42;
  } catch (...) {
    ReportCurrentException("work queue");
  }
  EXPECT_THAT(hooked, ::testing::ElementsAre("work queue|broken invariant", "work queue|unknown exception"));
}

}  // namespace
}  // namespace zk::platform

namespace zk::platform {
namespace {

AlertTextRewrite g_activeRewrite = nullptr;
AlertTextRewrite ActiveRewriteForTest() {
  return g_activeRewrite;
}
void Brand(std::wstring& text) {
  for (std::size_t at = text.find(L"App"); at != std::wstring::npos; at = text.find(L"App", at + 1)) {
    text.replace(at, 3, L"Vedir Udedez");
  }
}

TEST(AlertRequestAsShown, RewritesTheTextsAndCopiesTheRest) {
  const AlertRequest request{L"Quit App?",
                             L"App has unsaved changes.",
                             AlertButtons::YesNoCancel,
                             AlertKind::Question,
                             2,
                             {L"Save App", L"Discard"}};

  SetUiTextRewriteSource(nullptr);
  const AlertRequest untouched = AlertRequestAsShown(request);
  EXPECT_EQ(untouched.message, request.message);
  EXPECT_EQ(untouched.labels, request.labels);

  SetUiTextRewriteSource(&ActiveRewriteForTest);
  g_activeRewrite = nullptr;  // a source without an active rewrite
  EXPECT_EQ(AlertRequestAsShown(request).detail, request.detail);

  g_activeRewrite = &Brand;  // the source is asked on every call
  const AlertRequest shown = AlertRequestAsShown(request);
  EXPECT_EQ(shown.message, L"Quit Vedir Udedez?");
  EXPECT_EQ(shown.detail, L"Vedir Udedez has unsaved changes.");
  EXPECT_EQ(shown.labels, (std::vector<std::wstring>{L"Save Vedir Udedez", L"Discard"}));
  EXPECT_EQ(shown.buttons, AlertButtons::YesNoCancel);
  EXPECT_EQ(shown.kind, AlertKind::Question);
  EXPECT_EQ(shown.defaultButton, 2);
  EXPECT_EQ(request.message, L"Quit App?") << "the request itself is not changed";

  SetUiTextRewriteSource(nullptr);
  g_activeRewrite = nullptr;
}

}  // namespace
}  // namespace zk::platform
