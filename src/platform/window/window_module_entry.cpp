/*
 * Checks that both sides agree on the size of WindowOptions before reading through the options
 * pointer, then passes the call on to open_window_platform and turns a std::exception into null
 * with an error text.
 */
#include "platform/window/window_module_entry.h"

#include <exception>
#include <memory>

coilix::Platform* coilix_window_module_open_1(const coilix::WindowOptions* options,
                                              std::string* error, std::size_t options_bytes) {
    if (options_bytes != sizeof(coilix::WindowOptions)) {
        *error = "cannot open a window: the window module belongs to another build of Coilix";
        return nullptr;
    }
    // No exception leaves the module: the program expects an error text.
    try {
        return coilix::open_window_platform(*options, *error).release();
    } catch (const std::exception& failure) {
        *error = std::string("cannot open a window: ") + failure.what();
    }
    return nullptr;
}
