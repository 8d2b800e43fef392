#include "framework/platform/Secrets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/fakes/PlatformFakes.h"

namespace zk::platform {
namespace {

class SecretsTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetSecretStore(store_); }
  void TearDown() override { SetSecretStore(previous_); }

  std::shared_ptr<FakeSecretStore> store_ = std::make_shared<FakeSecretStore>();
  std::shared_ptr<SecretStore> previous_;
};

TEST_F(SecretsTest, WriteTwiceKeepsOneItemWithSecondValue) {
  ASSERT_TRUE(WriteSecret("rtmp://live.example/app", "first"));
  std::wstring error = L"stale";
  ASSERT_TRUE(WriteSecret("rtmp://live.example/app", std::string("se\0cond", 7), &error));
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(store_->items.size(), 1u);
  const auto& [key, value] = *store_->items.begin();
  EXPECT_EQ(key.first, ToUtf8(GetAppInfo().productCode)) << "service is the product code";
  EXPECT_EQ(key.second, "rtmp://live.example/app") << "account is the name as given";
  EXPECT_EQ(ReadSecret("rtmp://live.example/app"), std::optional<std::string>(std::string("se\0cond", 7)));
}

TEST_F(SecretsTest, ServiceIsTheInstalledProductCode) {
  const AppInfo saved = GetAppInfo();
  AppInfo editor = saved;
  editor.productCode = L"VedirUdedez";
  InstallAppInfo(editor);
  const bool written = WriteSecret("rtmp://live.example/app", "key");
  InstallAppInfo(saved);
  ASSERT_TRUE(written);
  ASSERT_EQ(store_->items.size(), 1u);
  EXPECT_EQ(store_->items.begin()->first,
            (std::pair<std::string, std::string>{"VedirUdedez", "rtmp://live.example/app"}));
}

TEST_F(SecretsTest, DeleteMissingIsTrueAndReadGivesNone) {
  EXPECT_TRUE(DeleteSecret("never-written"));
  EXPECT_EQ(ReadSecret("never-written"), std::nullopt);
  ASSERT_TRUE(WriteSecret("key", "value"));
  EXPECT_TRUE(DeleteSecret("key"));
  EXPECT_EQ(ReadSecret("key"), std::nullopt);
}

TEST_F(SecretsTest, EmptyNameRefusedWithoutAskingTheKeyring) {
  EXPECT_FALSE(WriteSecret("", "value"));
  EXPECT_EQ(ReadSecret(""), std::nullopt);
  EXPECT_FALSE(DeleteSecret(""));
  EXPECT_EQ(store_->calls, 0);
}

TEST_F(SecretsTest, NoKeyringFailsWithMessageAndNoFallback) {
  store_->available = false;
  std::wstring error;
  EXPECT_FALSE(WriteSecret("key", "value", &error));
  EXPECT_EQ(error, kNoKeyringMessage);
  EXPECT_TRUE(store_->items.empty());

  SetSecretStore(nullptr);
  error.clear();
  EXPECT_FALSE(WriteSecret("key", "value", &error));
  EXPECT_EQ(error, kNoKeyringMessage);
  EXPECT_EQ(ReadSecret("key"), std::nullopt);
  EXPECT_FALSE(DeleteSecret("key"));
}

}  // namespace
}  // namespace zk::platform
