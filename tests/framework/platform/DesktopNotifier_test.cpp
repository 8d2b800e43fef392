#include "framework/platform/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/platform/fakes/PlatformFakes.h"

namespace zk::platform {
namespace {

// Stands for the UI text translation: a known sentence gets its German form;
// "(hidden)" translates to nothing.
std::wstring FakeTranslate(std::wstring_view text) {
  if (text == L"Export finished") return L"Export abgeschlossen";
  if (text == L"(hidden)") return L"";
  return std::wstring(text);
}

class DesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetNotificationService(service_);
    SetNotificationTextTranslator(&FakeTranslate);
  }
  void TearDown() override {
    SetNotificationTextTranslator(nullptr);
    SetNotificationService(previous_);
  }

  std::shared_ptr<FakeNotificationService> service_ = std::make_shared<FakeNotificationService>();
  std::shared_ptr<NotificationService> previous_;
};

TEST_F(DesktopNotifierTest, HandlerReceivesTranslatedTextsAndDecides) {
  DesktopNotifier notifier;
  std::vector<DesktopNotification> received;
  bool answer = true;
  notifier.SetDeliveryHandlerForTesting([&](const DesktopNotification& n) {
    received.push_back(n);
    return answer;
  });
  EXPECT_TRUE(notifier.Prepare());
  EXPECT_TRUE(notifier.Show(L"Export finished", L"Trailer.mp4"));
  answer = false;
  EXPECT_FALSE(notifier.Show(L"Export finished", L"Again.mp4"));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].title, L"Export abgeschlossen");
  EXPECT_EQ(received[0].body, L"Trailer.mp4");

  // An empty text, before or after translation, never reaches the handler.
  EXPECT_FALSE(notifier.Show(L"", L"body"));
  EXPECT_FALSE(notifier.Show(L"title", L"(hidden)"));
  EXPECT_EQ(received.size(), 2u);
  EXPECT_TRUE(service_->shown.empty()) << "a handler replaces the service entirely";

  // Removing the handler goes back to the service.
  notifier.SetDeliveryHandlerForTesting({});
  EXPECT_TRUE(notifier.Show(L"Export finished", L"Trailer.mp4"));
  ASSERT_EQ(service_->shown.size(), 1u);
  EXPECT_EQ(service_->shown[0].first, "Export abgeschlossen");
}

TEST_F(DesktopNotifierTest, RefusedNotificationIsReportedByTheSameCall) {
  DesktopNotifier notifier;
  service_->accept = false;
  EXPECT_FALSE(notifier.Show(L"Export finished", L"One.mp4"));
  EXPECT_FALSE(notifier.LastError().empty());
  service_->accept = true;
  EXPECT_TRUE(notifier.Show(L"Export finished", L"Two.mp4"));
  EXPECT_TRUE(notifier.LastError().empty());
  ASSERT_EQ(service_->shown.size(), 1u);
  EXPECT_EQ(service_->shown[0].second, "Two.mp4");
}

TEST_F(DesktopNotifierTest, UnavailableServiceFailsPrepareAndShow) {
  DesktopNotifier notifier;
  service_->available = false;
  EXPECT_FALSE(notifier.Prepare());
  EXPECT_FALSE(notifier.Show(L"Export finished", L"One.mp4"));
  EXPECT_TRUE(service_->shown.empty());
  service_->available = true;
  EXPECT_TRUE(notifier.Prepare()) << "the next call asks again";

  SetNotificationService(nullptr);
  DesktopNotifier without;
  EXPECT_FALSE(without.Prepare());
  EXPECT_FALSE(without.Show(L"Export finished", L"One.mp4"));
  EXPECT_FALSE(without.LastError().empty());
}

TEST_F(DesktopNotifierTest, TickClearAndWindowChangeNothing) {
  DesktopNotifier notifier;
  notifier.Tick(0.5);
  notifier.Clear();
  int window = 0;
  notifier.SetNativeWindow(&window);
  EXPECT_TRUE(notifier.Show(L"Export finished", L"One.mp4"));
  EXPECT_EQ(service_->shown.size(), 1u);
}

}  // namespace
}  // namespace zk::platform
