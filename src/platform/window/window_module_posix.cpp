#include "platform/window/window_module.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/window/window_module_entry.h"

namespace coilix {

namespace {

// The module's folder in the installed layout, from the program's folder:
// the package's private library folder (for /usr/games/coilix,
// ../lib/<architecture>/coilix).
constexpr const char* INSTALLED_MODULE_DIR = COILIX_WINDOW_MODULE_RELATIVE_DIR;

// The program's folder, from its real path, so that a link to the program
// (say in ~/bin) finds the module where the program itself lies.
std::filesystem::path program_folder(std::string& error) {
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", failure);
    if (failure) {
        error = "cannot open a window: cannot find the program's own folder (" + failure.message() +
                ")";
        return {};
    }
    return program.parent_path();
}

// The dynamic loader's own account of its last failure, one line.
std::string loader_error() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown failure";
}

}  // namespace

std::unique_ptr<Platform> load_window_platform(const WindowOptions& options, std::string& error) {
    const std::filesystem::path folder = program_folder(error);
    if (folder.empty()) {
        return nullptr;
    }
    // Beside the program in the build tree; in the private folder once installed.
    const std::array<std::filesystem::path, 2> places{
        folder / WINDOW_MODULE_FILE,
        (folder / INSTALLED_MODULE_DIR / WINDOW_MODULE_FILE).lexically_normal()};
    const std::filesystem::path* found = nullptr;
    for (const std::filesystem::path& place : places) {
        std::error_code ignored;
        if (std::filesystem::exists(place, ignored)) {
            found = &place;
            break;
        }
    }
    if (found == nullptr) {
        error = std::string("cannot open a window: the window module ") + WINDOW_MODULE_FILE +
                " is neither in " + places[0].parent_path().string() + " nor in " +
                places[1].parent_path().string();
        return nullptr;
    }
    // The module's own symbols are all bound here (it is linked with -z now),
    // so that a module that does not fit the SDL installed fails here, with a
    // message, and not in the middle of a game; the libraries under SDL bind
    // lazily, as they did when the program loaded them at its start, since
    // binding them all now would cost the window's start a millisecond. The
    // module is never unloaded: the platform's code and SDL's threads live
    // in it until the process ends.
    void* module = ::dlopen(found->c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        error = "cannot open a window: " + loader_error();
        return nullptr;
    }
    void* const symbol = ::dlsym(module, WINDOW_MODULE_ENTRY);
    if (symbol == nullptr) {
        ::dlclose(module);
        error = "cannot open a window: " + found->string() +
                " is not this build's window module (it has no " + WINDOW_MODULE_ENTRY + ")";
        return nullptr;
    }
    // dlsym() hands a function's address over as an object pointer.
    WindowModuleEntry entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));
    return std::unique_ptr<Platform>(entry(&options, &error, sizeof(WindowOptions)));
}

}  // namespace coilix
