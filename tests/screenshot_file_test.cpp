// Print Screen's pictures: where they go, their names, and what a folder
// that cannot take them gives.
#include "platform/display/screenshot_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/display/screen_file.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

TEST(Screenshot, PicturesFolderWhenAbsoluteElseTheDataFolder) {
    const DataFolder data("/data/coilix");
    EXPECT_EQ(screenshot_folder("/home/p/Pictures", data), "/home/p/Pictures");
    EXPECT_EQ(screenshot_folder("Pictures", data), "/data/coilix");
    EXPECT_EQ(screenshot_folder(nullptr, data), "/data/coilix");
    EXPECT_EQ(screenshot_folder(nullptr, DataFolder()), ".");
}

TEST(Screenshot, SavesTheScreenAsTheRunnersPngUnderANewNameEachTime) {
    testing::HeadlessRun dir;
    FrameBuffer frame;
    frame.at(3, 4) = 2;
    frame.at(319, 199) = 3;
    const std::filesystem::path folder = dir.dir() / "new" / "pictures";
    const std::time_t taken_at = 1'700'000'000;
    const std::string first = save_screenshot(frame, folder, taken_at);
    const std::string second = save_screenshot(frame, folder, taken_at);
    ASSERT_EQ(first.rfind("screen saved to ", 0), 0U) << first;
    ASSERT_EQ(second.rfind("screen saved to ", 0), 0U) << second;
    const std::filesystem::path first_path = first.substr(16);
    const std::filesystem::path second_path = second.substr(16);
    EXPECT_EQ(first_path.parent_path(), folder);
    EXPECT_EQ(first_path.filename().string().rfind("coilix-2023-11-1", 0), 0U) << first_path;
    EXPECT_EQ(first_path.extension(), ".png");
    EXPECT_EQ(second_path.stem().string(), first_path.stem().string() + "-2");

    ASSERT_TRUE(write_screen_file((dir.dir() / "expected.png").string(), frame));
    const auto expected = testing::read_bytes(dir.dir() / "expected.png");
    ASSERT_TRUE(expected);
    EXPECT_EQ(testing::read_bytes(first_path), expected);
    EXPECT_EQ(testing::read_bytes(second_path), expected);
}

TEST(Screenshot, AFolderThatCannotBeMadeOrWrittenIsNamedInTheLine) {
    testing::HeadlessRun dir;
    const FrameBuffer frame;
    dir.put_file("plain", {1, 2, 3});
    const std::string under_file = save_screenshot(frame, dir.dir() / "plain" / "sub", 0);
    EXPECT_EQ(under_file.rfind("the screen is not saved: cannot make ", 0), 0U) << under_file;
    if (::geteuid() != 0) {
        const std::filesystem::path locked = dir.dir() / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const std::string refused = save_screenshot(frame, locked, 0);
        EXPECT_EQ(refused.rfind("the screen is not saved: cannot write " + locked.string(), 0), 0U)
            << refused;
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

}  // namespace
}  // namespace coilix
