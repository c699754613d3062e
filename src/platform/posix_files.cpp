/*
 * Reads files into memory and replaces them whole, through POSIX calls. A replacement is written
 * to a temporary file beside the target, flushed, closed and only then renamed, so the target's
 * name moves to the new bytes once they are complete. The outcome goes back as a status, with text
 * for most failures.
 */
#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace coilix {

namespace {

std::string errno_text() {
    return std::strerror(errno);
}

// Writes all bytes, going on after short writes and interruptions.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    // write may take fewer bytes than it was given. With 10 bytes and a first write of 4, done is
    // 4 and the next call offers the last 6.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string directory_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // The slash stays on, so "/a" gives "/" and not an empty path; a bare name gives ".".
    return slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
}

}  // namespace

FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes) {
    FileReadResult result;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = FileReadStatus::cannot_open;
        return result;
    }
    // Sized to the limit first and cut to the bytes read at the end. A longer file comes back as
    // its first max_bytes bytes, with status ok.
    result.bytes.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
        const ssize_t got = ::read(fd, result.bytes.data() + done, max_bytes - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Taken before close, which may set errno anew.
            result.error = errno_text();
            ::close(fd);
            result.bytes.clear();
            result.status = FileReadStatus::read_error;
            return result;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    result.bytes.resize(done);
    result.status = FileReadStatus::ok;
    return result;
}

FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    struct stat existing {};
    if (::stat(name.c_str(), &existing) == 0) {
        // The mode bits, not access(): a read-only file stays untouched even
        // for a user (root) whom the system would let write it.
        if ((existing.st_mode & S_IWUSR) == 0 || ::access(name.c_str(), W_OK) != 0) {
            return {FileWriteStatus::read_only, name + " is read-only"};
        }
    }

    // Beside the target, because rename cannot move a file across file systems. mkstemp writes the
    // final name over the X's, so it needs a writable buffer that ends in a zero.
    std::string temp_name = name + ".XXXXXX";
    std::vector<char> temp_path(temp_name.begin(), temp_name.end());
    temp_path.push_back('\0');
    const int fd = ::mkstemp(temp_path.data());
    if (fd < 0) {
        return {FileWriteStatus::failed,
                "cannot create a file beside " + name + ": " + errno_text()};
    }
    temp_name = temp_path.data();
    // mkstemp creates the file for its owner alone, so the mode is set here; that of the replaced
    // file is not carried over.
    const mode_t mode = 0644;
    // Stops at the first step that fails, so errno still belongs to that step on the next line.
    const bool written = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    const std::string write_error = written ? std::string() : errno_text();
    if (::close(fd) != 0 || !written) {
        ::unlink(temp_name.c_str());
        return {FileWriteStatus::failed,
                "cannot write " + name + ": " + (written ? errno_text() : write_error)};
    }
    if (::rename(temp_name.c_str(), name.c_str()) != 0) {
        const std::string rename_error = errno_text();
        ::unlink(temp_name.c_str());
        return {FileWriteStatus::failed, "cannot replace " + name + ": " + rename_error};
    }
    // Make the rename itself durable.
    const int dir_fd = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported: the new file is already in place.
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return {FileWriteStatus::ok, {}};
}

}  // namespace coilix
