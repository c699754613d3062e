#pragma once

// Finds and loads a module of the program's own: a shared object that holds
// a part of the program with the libraries only that part needs (the window
// and SDL, the network client and TLS), so that a run which never uses the
// part never loads them. One loader for every module, so that each is found,
// checked and refused the same way.

#include <cstring>
#include <string>

namespace coilix {

struct ModuleName {
    const char* file{""};   // the shared object's file name, "coilix-window.so"
    const char* entry{""};  // the one function the program looks up in it
    const char* title{""};  // what messages call it, "window module"
};

// Loads the module from beside the program (the build tree) or from the
// private library folder of the installed layout, both found from the
// program's real path, after checking that the file is whole, and returns the
// address of its entry point. On failure (module missing, damaged, of another
// build) returns null and sets error to one line naming the file. The module
// stays loaded for the rest of the process.
void* load_module_entry(const ModuleName& module, std::string& error);

// The same, as a pointer to the entry point's function type.
template <typename Function>
Function load_module_function(const ModuleName& module, std::string& error) {
    void* const symbol = load_module_entry(module, error);
    // The loader hands a function's address over as an object pointer.
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol));
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

}  // namespace coilix
