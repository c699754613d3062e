#include "shell/program.h"

#include <iostream>
#include <new>

#include "shell/main_menu.h"

namespace coilix {

int run_program(Game& game) {
    try {
        run_main_menu(game);
    } catch (const ProgramEnd& end) {
        if (!end.message.empty()) {
            std::cerr << "coilix: " << end.message << "\n";
        }
        return end.exit_status;
    } catch (const std::bad_alloc&) {
        std::cerr << "coilix: out of memory\n";
        return 1;
    }
    return 0;
}

}  // namespace coilix
