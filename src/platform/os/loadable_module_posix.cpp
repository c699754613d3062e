#include "platform/os/loadable_module.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "platform/os/module_file_check.h"

namespace coilix {

namespace {

// The modules' folder in the installed layout, from the program's folder:
// the package's private library folder (for /usr/games/coilix,
// ../lib/<architecture>/coilix).
constexpr const char* INSTALLED_MODULE_DIR = COILIX_MODULE_RELATIVE_DIR;

// The program's folder, from its real path, so that a link to the program
// (say in ~/bin) finds the module where the program itself lies.
std::filesystem::path program_folder(std::string& error) {
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", failure);
    if (failure) {
        error = "cannot find the program's own folder (" + failure.message() + ")";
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

void* load_module_entry(const ModuleName& module, std::string& error) {
    const std::filesystem::path folder = program_folder(error);
    if (folder.empty()) {
        return nullptr;
    }
    // Beside the program in the build tree; in the private folder once installed.
    const std::array<std::filesystem::path, 2> places{
        folder / module.file, (folder / INSTALLED_MODULE_DIR / module.file).lexically_normal()};
    const std::filesystem::path* found = nullptr;
    for (const std::filesystem::path& place : places) {
        std::error_code ignored;
        if (std::filesystem::exists(place, ignored)) {
            found = &place;
            break;
        }
    }
    if (found == nullptr) {
        error = std::string("the ") + module.title + " " + module.file + " is neither in " +
                places[0].parent_path().string() + " nor in " + places[1].parent_path().string();
        return nullptr;
    }
    if (const std::string damage = check_module_file(found->string()); !damage.empty()) {
        error = std::string("the ") + module.title + " " + damage;
        return nullptr;
    }
    // The module's own symbols are all bound here (each is linked with -z
    // now), so that a module that does not fit the libraries installed fails
    // here, with a message, and not in the middle of a game; the libraries
    // under it bind lazily, as they would if the program loaded them at its
    // start. A module is never unloaded: its code, and the threads of the
    // libraries it brought, may run until the process ends.
    void* const handle = ::dlopen(found->c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        error = loader_error();
        return nullptr;
    }
    void* const symbol = ::dlsym(handle, module.entry);
    if (symbol == nullptr) {
        ::dlclose(handle);
        error = found->string() + " is not this build's " + module.title + " (it has no " +
                module.entry + ")";
        return nullptr;
    }
    return symbol;
}

}  // namespace coilix
