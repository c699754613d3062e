// Ranked play's network client as a module loaded only for --ranked: no other
// run loads the HTTP, TLS or compression libraries; --ranked finds the module
// where the window module is found and reaches the service through it; a
// missing or broken module, or a service's hostile answer, gives one line.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/module_run.h"

namespace coilix {
namespace {

namespace fs = std::filesystem;

#ifdef COILIX_NET_MODULE_PATH

using testing::Outcome;
using testing::ProgramCopy;
using testing::put_bytes;

constexpr int POLL_INTERVAL_MS = 50;

// A stand-in for the scores service on 127.0.0.1: one canned answer to
// every request. It serves on the test's own thread while the program runs,
// so that no thread of the test's is alive when the program is forked.
class CannedService {
  public:
    explicit CannedService(std::string answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~CannedService() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    CannedService(const CannedService&) = delete;
    CannedService& operator=(const CannedService&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }

    // Runs the program, answering its requests until it ends.
    Outcome serve(const fs::path& folder, const fs::path& program) {
        const testing::StartedProgram started =
            testing::start_windowless(folder, program, {"--ranked", url()});
        for (;;) {
            Outcome outcome = testing::outcome_of(started, false);
            if (outcome.status >= 0) {
                return outcome;
            }
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, POLL_INTERVAL_MS) == 1) {
                answer_one();
            }
        }
    }

  private:
    // Reads the request's head and body (as long as its Content-Length
    // says), then answers and closes.
    void answer_one() {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        std::string request;
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (request.size() < wanted) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, testing::SECONDS_BEFORE_ALARM * 1000) != 1) {
                break;
            }
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(got));
            const std::size_t head_end = request.find("\r\n\r\n");
            if (wanted == std::string::npos && head_end != std::string::npos) {
                const std::size_t length_at = request.find("Content-Length: ");
                const std::size_t body_bytes =
                    length_at < head_end ? std::stoul(request.substr(length_at + 16)) : 0;
                wanted = head_end + 4 + body_bytes;
            }
        }
        ++requests_;
        const std::string response = "HTTP/1.1 " + answer_;
        [[maybe_unused]] const ssize_t sent = ::write(client, response.data(), response.size());
        ::close(client);
    }

    std::string answer_{};
    int fd_{-1};
    int port_{0};
    int requests_{0};
};

// An answer: the status and a JSON body.
std::string json_answer(const std::string& status, const std::string& body) {
    return status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + "Connection: close\r\n\r\n" + body;
}

void expect_one_line(const Outcome& outcome, const std::string& expected) {
    EXPECT_EQ(outcome.status, 1) << outcome.error_text;
    EXPECT_EQ(outcome.error_text.rfind("coilix: ", 0), 0u) << outcome.error_text;
    EXPECT_NE(outcome.error_text.find(expected), std::string::npos) << outcome.error_text;
    EXPECT_EQ(std::count(outcome.error_text.begin(), outcome.error_text.end(), '\n'), 1)
        << outcome.error_text;
}

struct ModuleCase {
    const char* name{""};
    std::function<void(const ProgramCopy&)> set_up{};
    const char* expected{""};  // a part of the one line
    bool reaches_service{false};
};

class NetModuleLayout : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(NetModuleLayout, ReachesTheServiceOrSaysWhyInOneLine) {
    const ModuleCase& test = GetParam();
    const ProgramCopy copy;
    test.set_up(copy);
    CannedService service(json_answer("503 Service Unavailable", R"({"error":"try later"})"));
    const Outcome outcome = service.serve(copy.root(), copy.program());
    expect_one_line(outcome, test.expected);
    EXPECT_EQ(service.requests(), test.reaches_service ? 1 : 0);
    // Nothing is played without the service: no window, no run's folder.
    EXPECT_EQ(outcome.error_text.find("window"), std::string::npos) << outcome.error_text;
    EXPECT_FALSE(fs::exists(copy.root() / "data" / "coilix" / "ranked"));
}

// The service's own reason: the module was loaded and spoke HTTP.
constexpr const char* SERVICE_REACHED = " issued no ranked run: try later";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetModuleLayout,
    ::testing::Values(
        ModuleCase{"BesideTheProgram",
                   [](const ProgramCopy& copy) {
                       fs::copy_file(COILIX_NET_MODULE_PATH, copy.bin() / "coilix-net.so");
                   },
                   SERVICE_REACHED, true},
        ModuleCase{"InTheInstalledLibraryFolder",
                   [](const ProgramCopy& copy) {
                       fs::create_directories(copy.library_folder());
                       fs::copy_file(COILIX_NET_MODULE_PATH,
                                     copy.library_folder() / "coilix-net.so");
                   },
                   SERVICE_REACHED, true},
        ModuleCase{"Missing", [](const ProgramCopy&) {},
                   "no ranked play: the network module coilix-net.so is neither in "},
        ModuleCase{"NotALibrary",
                   [](const ProgramCopy& copy) {
                       put_bytes(copy.bin() / "coilix-net.so", "not a library\n");
                   },
                   "no ranked play: the network module "},
        ModuleCase{"CutInHalf",
                   [](const ProgramCopy& copy) {
                       testing::put_cut_module(COILIX_NET_MODULE_PATH, copy.bin() / "coilix-net.so",
                                               fs::file_size(COILIX_NET_MODULE_PATH) / 2);
                   },
                   "coilix-net.so is cut short: it holds "},
        ModuleCase{
            "AFifo",
            [](const ProgramCopy& copy) { ::mkfifo((copy.bin() / "coilix-net.so").c_str(), 0600); },
            "coilix-net.so is not a regular file"},
        // A library, but not this build's module.
        ModuleCase{"AnotherModule",
                   [](const ProgramCopy& copy) {
                       fs::copy_file(COILIX_NOT_A_MODULE, copy.bin() / "coilix-net.so");
                   },
                   "coilix-net.so is not this build's network module"}),
    [](const ::testing::TestParamInfo<ModuleCase>& test_case) { return test_case.param.name; });

// The run's token names its folder: an answer that would put the folder (and
// the recording and clx.dat written into it) anywhere else is refused.
class HostileToken : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileToken, IsRefusedBeforeAnythingIsMadeOrPlayed) {
    const testing::HeadlessRun run;
    const fs::path escape = run.dir() / "escape";
    std::string token = GetParam();
    if (token.find("ESCAPE") != std::string::npos) {
        token.replace(token.find("ESCAPE"), 6, escape.string());
    }
    CannedService service(json_answer("201 Created", "{\"token\":\"" + token + "\",\"epoch\":7}"));
    const Outcome outcome = service.serve(run.dir(), COILIX_EXE);
    expect_one_line(outcome, "issued a ranked run whose token is no plain name");
    EXPECT_FALSE(fs::exists(escape)) << escape;
    EXPECT_FALSE(fs::exists(run.dir() / "data" / "coilix" / "ranked" / "x"));
    EXPECT_EQ(service.requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Tokens, HostileToken,
                         ::testing::Values("ESCAPE", "../../../escape", "x/../../../../escape", "",
                                           "a b"));

bool loads_network(const std::vector<std::string>& objects) {
    return std::any_of(objects.begin(), objects.end(), [](const std::string& object) {
        for (const char* library :
             {"coilix-net.so", "libcpp-httplib", "libssl", "libcrypto", "libbrotli"}) {
            if (object.find(library) != std::string::npos) {
                return true;
            }
        }
        return false;
    });
}

std::string listed(const std::vector<std::string>& objects) {
    std::string list;
    for (const std::string& object : objects) {
        list += object + "\n";
    }
    return list;
}

TEST(NetModule, OnlyARankedRunLoadsTheNetwork) {
    const testing::HeadlessRun run;
    put_bytes(run.dir() / "script.txt", "0 p\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"},
          std::vector<std::string>{"--headless", "--script", "script.txt", "--max-ms", "60000"},
          std::vector<std::string>{}}) {
        Outcome outcome;
        const std::vector<std::string> objects =
            testing::loaded_objects(run.dir(), COILIX_EXE, args, outcome);
        ASSERT_FALSE(objects.empty()) << "the loader's log was not written";
        EXPECT_FALSE(loads_network(objects)) << listed(objects);
    }

    // The same log sees them once a ranked run asks the service.
    Outcome ranked;
    const std::vector<std::string> objects =
        testing::loaded_objects(run.dir(), COILIX_EXE, {"--ranked", "http://127.0.0.1:9/"}, ranked);
    EXPECT_EQ(ranked.status, 1) << ranked.error_text;
    EXPECT_NE(ranked.error_text.find("cannot reach the scores service at http://127.0.0.1:9"),
              std::string::npos)
        << ranked.error_text;
    EXPECT_TRUE(loads_network(objects)) << listed(objects);
}

#else

TEST(NetModule, OnlyARankedRunLoadsTheNetwork) {
    GTEST_SKIP() << "this build links the network client into the program, or has none";
}

#endif

}  // namespace
}  // namespace coilix
