#pragma once

// The one entry point of the window module (coilix-window.so): the program
// loads the module when it is about to open a window and looks this function
// up by name. Everything else in the module stays hidden.

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/window/window_platform.h"

extern "C" {

// Opens the window backend, as open_window_platform does. The caller owns
// what it returns; on failure it returns null and sets *error. options_bytes
// is sizeof(WindowOptions) where the caller was built: a module from another
// build that disagrees is refused instead of reading the options wrongly.
[[gnu::visibility("default")]] coilix::Platform* coilix_window_module_open_1(
    const coilix::WindowOptions* options, std::string* error, std::size_t options_bytes);
}

namespace coilix {

// The file the program loads, and the entry point's name in it. The number
// in the name changes with the entry point's parameters, so that a module
// from an older build is never called with the wrong ones.
inline constexpr char WINDOW_MODULE_FILE[] = "coilix-window.so";
inline constexpr char WINDOW_MODULE_ENTRY[] = "coilix_window_module_open_1";

using WindowModuleEntry = decltype(&coilix_window_module_open_1);

}  // namespace coilix
