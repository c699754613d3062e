#pragma once

// One HTTP POST to a service the player named, and its answer: all the
// network the program ever uses, and only when the player asks for a ranked
// run. The HTTP library (and the TLS library under it) is seen in
// http_post.cpp alone.

#include <functional>
#include <string>

namespace coilix {

struct HttpPost {
    std::string base_url{};  // scheme, host and port: "http://127.0.0.1:8080"
    std::string path{};      // "/api/runs"
    std::string body{};
    std::string content_type{};
    int connect_timeout_s{0};
    int answer_timeout_s{0};  // for each read and write, not the whole exchange
};

struct HttpAnswer {
    int status{0};  // 0 when there was no answer
    std::string body{};
    std::string failure{};  // without an answer, why, one line: "no answer in time"
};

// How a caller posts: the HTTP library linked into the program, or the
// network module that holds it.
using HttpPoster = std::function<HttpAnswer(const HttpPost&)>;

// Posts with the HTTP library. Never throws.
HttpAnswer post_over_http(const HttpPost& post);

}  // namespace coilix
