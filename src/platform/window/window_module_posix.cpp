/*
 * Looks the entry point up in the window module and calls it with this side's
 * sizeof(WindowOptions), wrapping the raw pointer it returns.
 */
#include "platform/window/window_module.h"

#include "platform/os/loadable_module.h"
#include "platform/window/window_module_entry.h"

namespace coilix {

std::unique_ptr<Platform> load_window_platform(const WindowOptions& options, std::string& error) {
    const auto entry = load_module_function<WindowModuleEntry>(
        {WINDOW_MODULE_FILE, WINDOW_MODULE_ENTRY, "window module"}, error);
    if (entry == nullptr) {
        error = "cannot open a window: " + error;
        return nullptr;
    }
    // A null from the entry leaves error as the module set it.
    return std::unique_ptr<Platform>(entry(&options, &error, sizeof(WindowOptions)));
}

}  // namespace coilix
