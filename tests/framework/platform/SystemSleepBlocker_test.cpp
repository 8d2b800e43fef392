#include "framework/platform/SystemSleepBlocker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/platform/Diagnostics.h"
#include "framework/platform/fakes/PlatformFakes.h"

namespace zk::platform {
namespace {

class SleepBlockerTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetIdleInhibitService(service_); }
  void TearDown() override { SetIdleInhibitService(previous_); }

  std::shared_ptr<FakeIdleInhibitService> service_ = std::make_shared<FakeIdleInhibitService>();
  std::shared_ptr<IdleInhibitService> previous_;
};

TEST_F(SleepBlockerTest, EmptyReasonShowsBackgroundProcessing) {
  SystemSleepBlocker blocker(L"");
  EXPECT_EQ(blocker.Reason(), L"Background processing");
  ASSERT_TRUE(blocker.SetActive(true));
  ASSERT_EQ(service_->holds.size(), 1u);
  EXPECT_EQ(service_->holds.begin()->second, "Background processing");
}

TEST_F(SleepBlockerTest, OneHoldWhileActiveReleasedOnOffAndDestruction) {
  {
    SystemSleepBlocker blocker(L"Exporting");
    EXPECT_FALSE(blocker.IsActive());
    EXPECT_TRUE(blocker.SetActive(true));
    EXPECT_TRUE(blocker.SetActive(true));
    EXPECT_EQ(service_->acquired, 1);
    EXPECT_TRUE(blocker.SetActive(false));
    EXPECT_TRUE(service_->holds.empty());
    EXPECT_TRUE(blocker.SetActive(false));
    EXPECT_TRUE(blocker.SetActive(true));
    EXPECT_EQ(service_->holds.size(), 1u);
  }
  EXPECT_TRUE(service_->holds.empty()) << "destruction gives the hold back";
}

TEST_F(SleepBlockerTest, ReasonChangeReplacesActiveHold) {
  SystemSleepBlocker blocker(L"Exporting");
  ASSERT_TRUE(blocker.SetActive(true));
  EXPECT_TRUE(blocker.SetReason(L"Rendering previews"));
  EXPECT_EQ(service_->acquired, 2);
  ASSERT_EQ(service_->holds.size(), 1u);
  EXPECT_EQ(service_->holds.begin()->second, "Rendering previews");

  EXPECT_TRUE(blocker.SetReason(L""));
  EXPECT_TRUE(blocker.SetReason(L"Rendering previews"));
  EXPECT_EQ(blocker.Reason(), L"Rendering previews");
  EXPECT_EQ(service_->acquired, 2) << "no change, no new hold";

  // A failed release is reported, yet the machine stays held.
  service_->releaseSucceeds = false;
  EXPECT_FALSE(blocker.SetReason(L"Analysing audio"));
  EXPECT_TRUE(blocker.IsActive());
  service_->releaseSucceeds = true;
}

// Stands for the UI text rewrite: one reason gets other words, one none.
void RewriteReason(std::wstring& text) {
  if (text == L"Exporting") text = L"Writing the export";
  if (text == L"(hidden)") text.clear();
}
AlertTextRewrite RewriteReasonSource() {
  return &RewriteReason;
}

TEST_F(SleepBlockerTest, NewReasonsPassTheUiTextRewrite) {
  SetUiTextRewriteSource(&RewriteReasonSource);
  SystemSleepBlocker blocker(L"Rendering previews");
  const bool active = blocker.SetActive(true);
  const bool renamed = blocker.SetReason(L"Exporting");
  const std::wstring afterRename = blocker.Reason();
  const bool hidden = blocker.SetReason(L"(hidden)");
  SetUiTextRewriteSource(nullptr);
  ASSERT_TRUE(active);
  EXPECT_TRUE(renamed);
  EXPECT_EQ(afterRename, L"Writing the export");
  EXPECT_TRUE(hidden) << "a reason rewritten to nothing changes nothing";
  EXPECT_EQ(blocker.Reason(), L"Writing the export");
  ASSERT_EQ(service_->holds.size(), 1u);
  EXPECT_EQ(service_->holds.begin()->second, "Writing the export");
  EXPECT_EQ(service_->acquired, 2);
}

TEST_F(SleepBlockerTest, RefusedHoldLeavesBlockerInactive) {
  service_->grant = false;
  SystemSleepBlocker blocker(L"Exporting");
  EXPECT_FALSE(blocker.SetActive(true));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_TRUE(blocker.SetReason(L"Other")) << "an inactive blocker only stores the reason";

  SetIdleInhibitService(nullptr);
  SystemSleepBlocker without(L"Exporting");
  EXPECT_FALSE(without.SetActive(true));
}

}  // namespace
}  // namespace zk::platform
