// The X11 clipboard against a real X server (Xvfb), when one is installed:
// two backends stand for two applications.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/Clipboard.h"
#include "platform/linux/LinuxDesktopServices.h"

extern char** environ;

namespace zk::platform {
namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path dir(std::string(rest.substr(0, colon)));
        if (!dir.empty() && ::access((dir / program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

class X11ClipboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!OnPath("Xvfb")) return;
        for (int n = 90 + ::getpid() % 60; n < 400 && display_.empty(); n += 7) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string name = ":" + std::to_string(n);
            std::vector<std::string> argv = {"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "64x64x24"};
            std::vector<char*> args;
            for (std::string& arg : argv) args.push_back(arg.data());
            args.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0) return;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) break;  // this number was taken
            }
            if (std::filesystem::exists(socket) && MakeX11ClipboardBackend(name)->ChangeCount() != 0) {
                display_ = name;
                server_ = pid;
            } else {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    static void TearDownTestSuite() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start; the X11 clipboard is not tested";
        writer_ = MakeX11ClipboardBackend(display_);
        reader_ = MakeX11ClipboardBackend(display_);
        previous_ = SetClipboardBackend(reader_);
    }
    void TearDown() override {
        if (!display_.empty()) SetClipboardBackend(previous_);
    }

    static inline std::string display_;
    static inline pid_t server_ = -1;
    std::shared_ptr<ClipboardBackend> writer_;
    std::shared_ptr<ClipboardBackend> reader_;
    std::shared_ptr<ClipboardBackend> previous_;
};

TEST_F(X11ClipboardTest, TextFilesAndMediaCrossBetweenClients) {
    const std::int64_t before = ClipboardRevision();
    ASSERT_TRUE(writer_->Write({{"UTF8_STRING", "Schnitt \xE2\x9C\x82"}, {"text/plain;charset=utf-8", "Schnitt \xE2\x9C\x82"}}));
    EXPECT_NE(ClipboardRevision(), before) << "another client's write is a change";
    EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"Schnitt \u2702"));

    // Our own writes are served to others, files as a list plus text.
    SetClipboardBackend(writer_);
    ASSERT_TRUE(WriteClipboardFiles({"/media/Clip One.mov", "/media/two.wav"}, L"two files"));
    SetClipboardBackend(reader_);
    ClipboardMedia media = ReadClipboardMedia();
    EXPECT_TRUE(media.error.empty()) << std::string(media.error.begin(), media.error.end());
    EXPECT_EQ(media.files, (std::vector<std::filesystem::path>{"/media/Clip One.mov", "/media/two.wav"}));
    EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"two files"));

    // A picture offered as PNG and TIFF comes once, as PNG.
    ASSERT_TRUE(writer_->Write({{"image/tiff", "II*\0"}, {"image/png", "\x89PNG\r\n"}}));
    media = ReadClipboardMedia();
    ASSERT_EQ(media.items.size(), 1u);
    EXPECT_EQ(media.items[0].type, "public.png");
    EXPECT_EQ(std::string(media.items[0].bytes.begin(), media.items[0].bytes.end()), "\x89PNG\r\n");
}

TEST_F(X11ClipboardTest, LargeDataTravelsInIncrements) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(writer_->Write({{"text/plain;charset=utf-8", big}}));
    const std::optional<std::wstring> text = ReadClipboardText();
    ASSERT_TRUE(text.has_value());
    ASSERT_EQ(text->size(), big.size());
    EXPECT_EQ(text->back(), static_cast<wchar_t>(big.back()));

    // A reader that wants less stops after one byte more than it asked for.
    const auto cut = reader_->ReadData(0, "text/plain;charset=utf-8", 1000);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), 1001u);
}

TEST_F(X11ClipboardTest, GivingUpAndLosingTheClipboard) {
    ASSERT_TRUE(writer_->Write({{"UTF8_STRING", "first"}}));
    ASSERT_TRUE(reader_->Write({{"UTF8_STRING", "second"}}));
    // The first owner lost the clipboard to the second and serves nothing.
    EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"second"));
    ASSERT_TRUE(reader_->Write({}));
    EXPECT_EQ(ReadClipboardText(), std::nullopt);
    EXPECT_TRUE(ReadClipboardMedia().text.empty());
}

}  // namespace
}  // namespace zk::platform
