/*
 * Forwards a post across the module's boundary, reading neither struct until both sizes match the
 * caller's.
 */
#include "platform/net/net_module_entry.h"

bool coilix_net_module_post_1(const coilix::HttpPost* post, coilix::HttpAnswer* answer,
                              std::size_t post_bytes, std::size_t answer_bytes) {
    if (post_bytes != sizeof(coilix::HttpPost) || answer_bytes != sizeof(coilix::HttpAnswer)) {
        return false;
    }
    *answer = coilix::post_over_http(*post);
    return true;
}
