/*
 * Checks, formats and writes a replay's text outputs, reporting each failure as a returned message
 * instead of throwing. The file and log functions clear errno before the calls that may fail,
 * because cannot_write builds its reason from whatever errno holds afterwards. A log starts empty
 * in LineLog::open, takes one line per write and ends with close; after that, both calls do
 * nothing and return an empty string.
 */
#include "platform/replay/run_outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/files.h"

namespace coilix {

std::string cannot_write(const std::string& path) {
    return "cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "write failed");
}

std::string output_problem(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file_path = path_from_utf8(path);
    if (std::filesystem::is_directory(file_path, error)) {
        return "cannot write " + path + ": " + std::strerror(EISDIR);
    }
    // Noted before the open, because append mode creates a missing file; only a file made by this
    // check is removed again.
    const bool existed = std::filesystem::exists(file_path, error);
    errno = 0;
    // Opening for appending neither empties an existing file nor leaves a
    // new one.
    std::FILE* file = open_file(path, "ab");
    if (file == nullptr) {
        return cannot_write(path);
    }
    std::fclose(file);
    if (!existed) {
        std::filesystem::remove(file_path, error);
    }
    return {};
}

std::string tone_line(std::int64_t time_ms, int freq_hz) {
    return std::to_string(time_ms) + " " + std::to_string(freq_hz);
}

std::string round_line(std::int64_t begin_ms, std::int64_t end_ms, int level, std::int32_t score) {
    return std::to_string(begin_ms) + " " + std::to_string(end_ms) + " " + std::to_string(level) +
           " " + std::to_string(score);
}

std::unique_ptr<LineLog> LineLog::open(const std::string& path, std::string& error) {
    errno = 0;
    std::FILE* file = open_file(path, "wb");
    if (file == nullptr) {
        error = cannot_write(path);
        return nullptr;
    }
    return std::unique_ptr<LineLog>(new LineLog(path, file));
}

std::string LineLog::write(const std::string& line) {
    if (!file_) {
        return {};
    }
    errno = 0;
    if (std::fprintf(file_.get(), "%s\n", line.c_str()) < 0 || std::ferror(file_.get())) {
        return cannot_write(path_);
    }
    return {};
}

std::string LineLog::close() {
    if (!file_) {
        return {};
    }
    errno = 0;
    // The stream's error flag has to be read before fclose ends the stream. Lines may still sit in
    // its buffer, so a full disk can first show up in fclose. release() gives up ownership, so the
    // destructor does not close the file twice.
    const bool failed = std::ferror(file_.get()) != 0;
    const bool closed = std::fclose(file_.release()) == 0;
    return closed && !failed ? std::string() : cannot_write(path_);
}

}  // namespace coilix
