#pragma once

// Finds and loads the window module, coilix-window.so, which holds the window
// backend and SDL, so that a program run without a window never loads them.

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/window/window_platform.h"

namespace coilix {

// Loads the module from beside the program (the build tree) or from the
// private library folder of the installed layout, both found from the
// program's real path, and opens the window backend in it. On failure
// (module missing or broken, no display) returns null and sets error to one
// line. The module stays loaded for the rest of the process.
std::unique_ptr<Platform> load_window_platform(const WindowOptions& options, std::string& error);

}  // namespace coilix
