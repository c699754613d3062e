#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/frame_buffer.h"
#include "platform/os/data_folder.h"

namespace coilix {

// Where Print Screen puts its pictures: $XDG_PICTURES_DIR when it names an
// absolute folder (null: not set), else the folder clx.dat is kept in.
std::filesystem::path screenshot_folder(const char* xdg_pictures_dir, const DataFolder& data);

// Saves the screen as an indexed PNG named for the local time taken_at
// ("coilix-2026-12-16-215700.png", "-2" and on for a second in the same
// second) in folder, making the folder if needed and never writing over a
// file. Returns the one line for standard error: where it went, or why not.
std::string save_screenshot(const FrameBuffer& frame, const std::filesystem::path& folder,
                            std::time_t taken_at);

}  // namespace coilix
