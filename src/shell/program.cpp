/*
 * Turns the way the menu ends into an exit status: 0 after a normal quit, ProgramEnd's own status,
 * or 1 when memory runs out.
 */
#include "shell/program.h"

#include <cstdio>
#include <new>

#include "shell/main_menu.h"

namespace coilix {

int run_program(Game& game) {
    try {
        run_main_menu(game);
    } catch (const ProgramEnd& end) {
        if (!end.message.empty()) {
            std::fprintf(stderr, "coilix: %s\n", end.message.c_str());
        }
        return end.exit_status;
    } catch (const std::bad_alloc&) {
        std::fputs("coilix: out of memory\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace coilix
