/*
 * Chooses where screenshots go and writes one frame there as a PNG named for the local time.
 * save_screenshot makes the folder, then tries the plain name and numbered ones until it meets one
 * not in use. Success and failure both come back as a finished line of text.
 */
#include "platform/display/screenshot_file.h"

#include <array>
#include <system_error>

#include "platform/display/screen_file.h"
#include "platform/os/files.h"
#include "platform/os/xdg_folders.h"

namespace coilix {

namespace {

// More pictures than this in one second are not a person pressing a key.
constexpr int MOST_SHOTS_A_SECOND = 100;

std::string time_stamp(std::time_t taken_at) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &taken_at);
#else
    localtime_r(&taken_at, &local);
#endif
    std::array<char, 32> text{};
    // The stamp is 17 characters and a terminator, so 32 is ample; it has no colons, which Windows
    // does not accept in file names.
    std::strftime(text.data(), text.size(), "%Y-%m-%d-%H%M%S", &local);
    return text.data();
}

}  // namespace

std::filesystem::path screenshot_folder(const char* xdg_pictures_dir, const DataFolder& data) {
    if (const auto pictures = xdg_base_folder(xdg_pictures_dir)) {
        return *pictures;
    }
    return data.is_current_directory() ? std::filesystem::path(".") : data.folder();
}

std::string save_screenshot(const FrameBuffer& frame, const std::filesystem::path& folder,
                            std::time_t taken_at) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "the screen is not saved: cannot make " + utf8_of(folder) + ": " + error.message();
    }
    const std::string stem = "coilix-" + time_stamp(taken_at);
    for (int n = 1; n <= MOST_SHOTS_A_SECOND; ++n) {
        // Appended piece by piece: GCC 12 at -O2 and above warns wrongly
        // (-Wrestrict) about the one-expression form's "-" + std::to_string(n).
        std::string name = stem;
        if (n > 1) {
            name += '-';
            name += std::to_string(n);
        }
        name += ".png";
        const std::filesystem::path path = folder / name;
        // symlink_status looks at the link itself, so a link to nowhere still counts as a taken
        // name. A lookup that fails counts as free, and the write is then tried.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            continue;
        }
        if (!write_screen_file(utf8_of(path), frame)) {
            return "the screen is not saved: cannot write " + utf8_of(path);
        }
        return "screen saved to " + utf8_of(path);
    }
    return "the screen is not saved: too many pictures this second in " + utf8_of(folder);
}

}  // namespace coilix
