#include "platform/replay/key_recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/files.h"
#include "platform/replay/key_script.h"

namespace coilix {

std::unique_ptr<KeyRecorder> KeyRecorder::open(const std::string& path, std::int64_t epoch_s,
                                               std::string& error) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path_from_utf8(path), ignored)) {
        error = "cannot record to " + path + ": it is a directory";
        return nullptr;
    }
    std::FILE* file = open_file(path, "wb");
    if (file == nullptr) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string first_line = "# epoch " + std::to_string(epoch_s) + "\n";
    if (std::fputs(first_line.c_str(), file) == EOF || std::fflush(file) != 0) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<KeyRecorder> recorder(new KeyRecorder(file, path));
    return recorder;
}

KeyRecorder::~KeyRecorder() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void KeyRecorder::record(std::int64_t time_ms, KeyPress key) {
    write_line(std::to_string(time_ms) + " " + key_script_name(key) + "\n");
}

void KeyRecorder::closed(std::int64_t time_ms) {
    write_line("# closed " + std::to_string(time_ms) + "\n");
}

void KeyRecorder::write_line(const std::string& line) {
    if (file_ == nullptr) {
        return;
    }
    if (std::fputs(line.c_str(), file_) == EOF || std::fflush(file_) != 0) {
        std::fprintf(stderr, "coilix: the recording %s stops here: %s\n", path_.c_str(),
                     std::strerror(errno));
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace coilix
