/*
 * Looks up the module's entry point once and wraps it in a poster that later posts go through.
 */
#include "platform/net/net_module.h"

#include "platform/net/net_module_entry.h"
#include "platform/os/loadable_module.h"

namespace coilix {

HttpPoster load_http_poster(std::string& error) {
    const auto entry = load_module_function<NetModuleEntry>(
        {NET_MODULE_FILE, NET_MODULE_ENTRY, "network module"}, error);
    if (entry == nullptr) {
        error = "no ranked play: " + error;
        return {};
    }
    // Only the function pointer is captured, so the module must stay loaded while any copy of the
    // poster lives.
    return [entry](const HttpPost& post) {
        HttpAnswer answer;
        if (!entry(&post, &answer, sizeof(HttpPost), sizeof(HttpAnswer))) {
            answer.failure = "the network module belongs to another build of Coilix";
        }
        return answer;
    };
}

}  // namespace coilix
