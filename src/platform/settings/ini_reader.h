#pragma once

// SimpleIni, the one INI reader of every build. Debian's header keeps the
// code behind SI_IMPLEMENTATION, for its shared library; the code is taken
// from the header here, so that a cross build, which has no such library,
// reads the same way. Plain bytes: the files hold ASCII names and values,
// and other text is only passed on in messages.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>
