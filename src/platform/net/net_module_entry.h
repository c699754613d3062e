#pragma once

// The one entry point of the network module (coilix-net.so): the program
// loads the module when the player asks for a ranked run and looks this
// function up by name. Everything else in the module stays hidden.

#include <cstddef>

#include "platform/net/http_post.h"

extern "C" {

// Posts as post_over_http does, the answer into *answer. post_bytes and
// answer_bytes are the sizes of HttpPost and HttpAnswer where the caller was
// built: a module from another build that disagrees touches neither and
// returns false.
[[gnu::visibility("default")]] bool coilix_net_module_post_1(const coilix::HttpPost* post,
                                                             coilix::HttpAnswer* answer,
                                                             std::size_t post_bytes,
                                                             std::size_t answer_bytes);
}

namespace coilix {

// The file the program loads, and the entry point's name in it. The number
// in the name changes with the entry point's parameters, so that a module
// from an older build is never called with the wrong ones.
inline constexpr char NET_MODULE_FILE[] = "coilix-net.so";
inline constexpr char NET_MODULE_ENTRY[] = "coilix_net_module_post_1";

using NetModuleEntry = decltype(&coilix_net_module_post_1);

}  // namespace coilix
