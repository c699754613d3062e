// Where the per-user data folder is, by the XDG rules, from the environment.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/os/data_folder.h"
#include "platform/os/xdg_folders.h"

namespace coilix {
namespace {

struct EnvironmentCase {
    const char* name{""};
    const char* xdg_data_home{nullptr};
    const char* home{nullptr};
    std::optional<std::string> folder{};  // empty: no folder, an error instead
};

class UserDataFolder : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(UserDataFolder, FollowsTheXdgRules) {
    const EnvironmentCase& param = GetParam();
    std::string error;
    const auto folder = user_data_folder_from(param.xdg_data_home, param.home, error);
    if (param.folder) {
        ASSERT_TRUE(folder.has_value()) << error;
        EXPECT_EQ(folder->string(), *param.folder);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(folder.has_value()) << folder->string();
        EXPECT_EQ(error, "no per-user data folder: neither XDG_DATA_HOME nor HOME is set");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserDataFolder,
    ::testing::Values(
        EnvironmentCase{"XdgDataHome", "/data/ann", "/home/ann", "/data/ann/coilix"},
        EnvironmentCase{"HomeWithoutXdg", nullptr, "/home/ann", "/home/ann/.local/share/coilix"},
        EnvironmentCase{"EmptyXdgIsUnset", "", "/home/ann", "/home/ann/.local/share/coilix"},
        // A relative XDG_DATA_HOME is invalid and ignored, not taken from
        // wherever the program happens to start.
        EnvironmentCase{"RelativeXdgIsIgnored", "data", "/home/ann",
                        "/home/ann/.local/share/coilix"},
        EnvironmentCase{"Neither", nullptr, nullptr, std::nullopt},
        EnvironmentCase{"EmptyHome", "relative", "", std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DataFolder, TheCurrentDirectoryKeepsBareNames) {
    EXPECT_EQ(DataFolder().path_of("clx.dat"), "clx.dat");
    EXPECT_EQ(DataFolder("saves/deep").path_of("clx.dat"), "saves/deep/clx.dat");
    EXPECT_EQ(DataFolder("/var/games/").path_of("clx.dat"), "/var/games/clx.dat");
}

}  // namespace
}  // namespace coilix
