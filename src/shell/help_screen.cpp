#include "shell/help_screen.h"

namespace coilix {

void show_help(Game& /*game*/) {}

}  // namespace coilix
