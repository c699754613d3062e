#pragma once

#include <optional>

#include "platform/os/data_folder.h"
#include "platform/window/window_state.h"

namespace coilix {

// The window as the player left it, from the window-state file in folder;
// empty when there is none or it is not ours.
std::optional<WindowState> read_window_state(const DataFolder& folder);

// Keeps the window's state in folder for the next run; a file that cannot be
// written is said on standard error and costs nothing else.
void keep_window_state(const DataFolder& folder, const WindowState& state);

}  // namespace coilix
