/*
 * Writes a game to a text file, one line per event. open puts down the epoch line before it hands
 * out a recorder; after that each event becomes one line that goes through write_line, which
 * flushes it and counts its bytes. The first failed write closes the file and leaves file_ null,
 * and later events are then dropped without a further message.
 */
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
    // If this check itself fails, the path counts as no directory and opening it below decides.
    if (std::filesystem::is_directory(path_from_utf8(path), ignored)) {
        error = "cannot record to " + path + ": it is a directory";
        return nullptr;
    }
    std::FILE* file = open_file(path, "wb");
    if (file == nullptr) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The recorder owns the file from here on, so the failure return below closes it through the
    // destructor.
    std::unique_ptr<KeyRecorder> recorder(new KeyRecorder(file, path));
    std::string write_error;
    if (!recorder->write_line("# epoch " + std::to_string(epoch_s) + "\n", write_error)) {
        error = "cannot record to " + path + ": " + write_error;
        return nullptr;
    }
    return recorder;
}

KeyRecorder::~KeyRecorder() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void KeyRecorder::record(std::int64_t time_ms, KeyPress key) {
    std::string error;
    if (!write_line(std::to_string(time_ms) + " " + key_script_name(key) + "\n", error)) {
        std::fprintf(stderr, "coilix: the recording %s stops here: %s\n", path_.c_str(),
                     error.c_str());
    }
}

void KeyRecorder::paused(std::int64_t at_ms, std::int64_t held_ms) {
    std::string error;
    if (!write_line("# pause " + std::to_string(at_ms) + " " + std::to_string(held_ms) + "\n",
                    error)) {
        std::fprintf(stderr, "coilix: the recording %s stops here: %s\n", path_.c_str(),
                     error.c_str());
    }
}

void KeyRecorder::closed(std::int64_t time_ms) {
    std::string error;
    if (!write_line("# closed " + std::to_string(time_ms) + "\n", error)) {
        std::fprintf(stderr, "coilix: the recording %s stops before the window closed: %s\n",
                     path_.c_str(), error.c_str());
    }
}

bool KeyRecorder::write_line(const std::string& line, std::string& error) {
    if (file_ == nullptr) {
        return true;  // stopped already, and said so
    }
    // fputs may only fill the buffer; a full disk can first show when fflush hands the bytes to
    // the system. The line counts as whole only after both.
    if (std::fputs(line.c_str(), file_) != EOF && std::fflush(file_) == 0) {
        // The file was opened empty and in binary mode, so this sum is its length: 10 after "#
        // epoch 5\n".
        whole_bytes_ += line.size();
        return true;
    }
    // Read before fclose, which may change errno.
    error = std::strerror(errno);
    failed_ = true;
    // Closed before it is cut: closing may write what is left of the line.
    std::fclose(file_);
    file_ = nullptr;
    // Only a file can be cut; what went to a device or a pipe is gone already.
    std::error_code cut_error;
    bool cut = false;
    if (std::filesystem::is_regular_file(path_from_utf8(path_), cut_error)) {
        // If 10 bytes were whole and 3 of the next line got out, the file goes from 13 back to 10.
        std::filesystem::resize_file(path_from_utf8(path_), whole_bytes_, cut_error);
        cut = !cut_error;
    }
    if (cut_error) {
        error += "; its last line may be cut short (" + cut_error.message() + ")";
    } else if (cut && whole_bytes_ > 0) {
        error += "; it ends with its last whole line";
    }
    return false;
}

}  // namespace coilix
