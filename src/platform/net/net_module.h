#pragma once

// Finds and loads the network module, coilix-net.so, which holds the HTTP
// library and the TLS and compression libraries under it, so that only a
// ranked run loads them.

#include <string>

#include "platform/net/http_post.h"

namespace coilix {

// Loads the module from beside the program or from the installed private
// library folder, as the window module is found, and returns the poster that
// goes through it. On failure (module missing, damaged or of another build)
// returns an empty poster and sets error to one line.
HttpPoster load_http_poster(std::string& error);

}  // namespace coilix
