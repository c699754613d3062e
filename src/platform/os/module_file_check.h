#pragma once

// What the program checks of a module of its own before the dynamic loader
// maps it: the loader trusts the file's headers, so a module cut short (a
// copy or an update that stopped halfway) would end the program with a bus
// error the moment a missing page is touched, and a FIFO at its name would
// keep the loader waiting for a writer forever.

#include <string>

namespace coilix {

// Empty when the file at path is a regular file holding a shared object for
// this machine whose segments and sections all lie inside the file; else one
// line naming the file and what is wrong with it. Never blocks.
std::string check_module_file(const std::string& path);

}  // namespace coilix
