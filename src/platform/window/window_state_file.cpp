/*
 * Moves the window's state between its text form and one small file in a data folder, turning a
 * failed read into an empty result and a failed write into a message.
 */
#include "platform/window/window_state_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace coilix {

namespace {

// The window-state file is a few short lines; anything longer is not ours.
constexpr std::size_t MOST_WINDOW_STATE_BYTES = 4096;

}  // namespace

std::optional<WindowState> read_window_state(const DataFolder& folder) {
    const FileReadResult read = folder.read(WINDOW_STATE_FILE, MOST_WINDOW_STATE_BYTES);
    if (read.status != FileReadStatus::ok) {
        return std::nullopt;
    }
    // The view borrows the bytes held by read; the parsed state holds only numbers and a flag, so
    // nothing points into them after the return.
    return parse_window_state(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

void keep_window_state(const DataFolder& folder, const WindowState& state) {
    const std::string text = window_state_text(state);
    const FileWriteResult written =
        folder.replace(WINDOW_STATE_FILE,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // A failure that brings no error text is reported as a read-only file.
    if (written.status != FileWriteStatus::ok) {
        std::fprintf(stderr, "coilix: the window's place is not kept: %s\n",
                     written.error.empty() ? "the file is read-only" : written.error.c_str());
    }
}

}  // namespace coilix
