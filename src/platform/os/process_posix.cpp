#include "platform/os/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace coilix {

namespace {
#ifdef __linux__
// How precisely the kernel may wake this thread; its default (50 us) would be
// late by that much on every wait.
constexpr unsigned long TIMER_SLACK_NS = 1000;
#endif
}  // namespace

void prepare_process() {
#ifdef SIGXFSZ
    // Past a file size limit a write then fails with an error that the save
    // reports, instead of the signal killing the game halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    // The system hands them over as bytes, which are kept as they are.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_for_window() {
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, TIMER_SLACK_NS, 0, 0, 0);
#endif
    // Without a session bus, SDL's look for an input method would have D-Bus
    // start one (dbus-launch), tens of milliseconds before the window opens,
    // for a game that reads keys, not text.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
}

PlainLocaleForDisplay::PlainLocaleForDisplay() {
    const char* value = std::getenv("LC_ALL");
    had_value_ = value != nullptr;
    saved_value_ = value != nullptr ? value : "";
    setenv("LC_ALL", "C", 1);
}

PlainLocaleForDisplay::~PlainLocaleForDisplay() {
    if (had_value_) {
        setenv("LC_ALL", saved_value_.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

QuietStandardError::QuietStandardError() {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        return;
    }
    std::fflush(stderr);
    saved_fd_ = ::dup(STDERR_FILENO);
    if (saved_fd_ >= 0 && ::dup2(null_fd, STDERR_FILENO) < 0) {
        ::close(saved_fd_);
        saved_fd_ = -1;
    }
    ::close(null_fd);
}

QuietStandardError::~QuietStandardError() {
    if (saved_fd_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_fd_, STDERR_FILENO);
        ::close(saved_fd_);
    }
}

}  // namespace coilix
