#pragma once

// A full disk, as far as one process sees it: a file size limit.

#include <sys/resource.h>

#include <csignal>

namespace coilix::testing {

// Ignores SIGXFSZ and lowers the file size limit while it lives, so that a
// write past the limit fails with EFBIG instead of ending the process; this
// holds for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit_bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit lowered = old_limit_;
        lowered.rlim_cur = limit_bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_limit_{};
    void (*old_handler_)(int){nullptr};
};

}  // namespace coilix::testing
