/*
 * Makes one blocking POST per call with a client of its own, and turns the outcome into an
 * HttpAnswer: a status and body, or a line in failure.
 */
#include "platform/net/http_post.h"

#include <httplib.h>

#include <exception>

namespace coilix {

HttpAnswer post_over_http(const HttpPost& post) {
    HttpAnswer answer;
    try {
        httplib::Client client(post.base_url);
        client.set_connection_timeout(post.connect_timeout_s, 0);
        client.set_read_timeout(post.answer_timeout_s, 0);
        client.set_write_timeout(post.answer_timeout_s, 0);
        // Asked before posting, so that a malformed address gets its own message and not that of a
        // failed connection.
        if (!client.is_valid()) {
            answer.failure = "not a service address";
            return answer;
        }
        const auto result = client.Post(post.path, post.body, post.content_type);
        if (!result) {
            const bool timed_out = result.error() == httplib::Error::ConnectionTimeout ||
                                   result.error() == httplib::Error::Read;
            answer.failure = timed_out ? "no answer in time" : "the connection failed";
            return answer;
        }
        // Any HTTP status counts as an answer: a 404 or 500 comes back with its body and an empty
        // failure.
        answer.status = result->status;
        answer.body = result->body;
    } catch (const std::exception& error) {
        // The library refuses some addresses by throwing.
        answer = {};
        // The reset before this drops any status or body already set, so a failure travels alone.
        answer.failure = std::string("the connection failed (") + error.what() + ")";
    }
    return answer;
}

}  // namespace coilix
