#include "platform/os/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace coilix {

namespace {

// Temporary files are named <target><TEMP_INFIX><six random characters>, so
// that a leftover can be told from anything the player keeps beside it.
constexpr std::wstring_view TEMP_INFIX = L".coilix-save-";
constexpr std::size_t TEMP_RANDOM_CHARS = 6;
// Names are drawn at random; a name already taken only costs another draw.
constexpr unsigned TEMP_NAME_TRIES = 100;
// ReadFile and WriteFile move at most this much a call.
constexpr std::size_t MOST_BYTES_A_CALL = 1 << 20;

// Any other open of the file may read, write, rename or delete it: the game
// must never keep the player (or a second copy of the game) from the file.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes that a replaced file keeps; read-only never reaches here.
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring wide_of(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The system's own words for an error, without the closing full stop and line end.
std::string error_text(DWORD error) {
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(message, length) : std::wstring();
    ::LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "error " + std::to_string(error);
    }
    return utf8_from(text);
}

// A file handle that closes itself.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            if (valid()) {
                ::CloseHandle(handle_);
            }
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now, for the caller who must know whether the close failed.
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

  private:
    HANDLE handle_{INVALID_HANDLE_VALUE};
};

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

std::uint64_t size_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::size_t last_separator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

std::wstring directory_of(const std::wstring& path) {
    const std::size_t separator = last_separator(path);
    if (separator == std::wstring::npos) {
        return L".";
    }
    return path.substr(0, separator);
}

std::wstring base_name_of(const std::wstring& path) {
    const std::size_t separator = last_separator(path);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

bool write_all_at_start(HANDLE file, std::span<const std::uint8_t> bytes) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, MOST_BYTES_A_CALL));
        DWORD written = 0;
        if (::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// What is at a name, opened for reading, with the path of the regular file it
// leads to (the name itself, or a link's final target).
struct OpenedTarget {
    enum class Kind { nothing, regular, unreadable };
    Kind kind{Kind::nothing};
    Handle handle{};
    BY_HANDLE_FILE_INFORMATION info{};
    std::wstring path{};   // where the file really is
    std::string reason{};  // why it is unreadable
};

// The path of an open file as the system knows it, links resolved by the
// system itself.
std::wstring path_of_open_file(HANDLE file) {
    const DWORD needed = ::GetFinalPathNameByHandleW(file, nullptr, 0, VOLUME_NAME_DOS);
    if (needed == 0) {
        return {};
    }
    std::wstring path(needed, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), needed, VOLUME_NAME_DOS);
    if (length == 0 || length >= needed) {
        return {};
    }
    path.resize(length);
    return path;
}

OpenedTarget open_target(const std::string& name) {
    OpenedTarget target;
    const std::wstring wide = wide_of(name);
    // Not a named pipe or a device either: those are never opened here, so
    // that nothing at the name can make the game wait.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    target.handle = Handle(::CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.handle.valid()) {
        const DWORD open_error = ::GetLastError();
        // Nothing to be seen at the name (also a folder on the way that is
        // missing or a file): nothing there to keep, the first save makes it.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            target.path = wide;
            return target;
        }
        target.kind = OpenedTarget::Kind::unreadable;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            target.reason = name + " is not a regular file";
        } else if (open_error == ERROR_FILE_NOT_FOUND || open_error == ERROR_PATH_NOT_FOUND) {
            target.reason = name + " is a link to a missing file";
        } else {
            target.reason = "cannot open " + name + ": " + error_text(open_error);
        }
        return target;
    }
    if (::GetFileType(target.handle.get()) != FILE_TYPE_DISK) {
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = name + " is not a regular file";
        return target;
    }
    if (::GetFileInformationByHandle(target.handle.get(), &target.info) == 0) {
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = "cannot examine " + name + ": " + error_text(::GetLastError());
        return target;
    }
    if ((target.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = name + " is not a regular file";
        return target;
    }
    target.kind = OpenedTarget::Kind::regular;
    const bool link =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    target.path = link ? path_of_open_file(target.handle.get()) : wide;
    return target;
}

bool is_temp_name(std::wstring_view entry, std::wstring_view base) {
    if (entry.size() != base.size() + TEMP_INFIX.size() + TEMP_RANDOM_CHARS ||
        entry.substr(0, base.size()) != base ||
        entry.substr(base.size(), TEMP_INFIX.size()) != TEMP_INFIX) {
        return false;
    }
    for (const wchar_t c : entry.substr(base.size() + TEMP_INFIX.size())) {
        const bool alphanumeric =
            (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

// Removes the temporary files that a save of `path` killed halfway left
// behind. Only regular files no larger than a save writes are removed, and
// only when no running save holds them: every save keeps its temporary file
// open, shared with no one who would delete it, while it lives, so a file
// that can be opened for deleting with no sharing at all is no one's.
void remove_leftover_temp_files(const std::wstring& path, std::size_t max_bytes) {
    const std::wstring folder = directory_of(path);
    const std::wstring base = base_name_of(path);
    const std::wstring pattern = folder + L"\\" + base + std::wstring(TEMP_INFIX) + L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        constexpr DWORD NOT_A_FILE = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (!is_temp_name(found.cFileName, base) || (found.dwFileAttributes & NOT_A_FILE) != 0) {
            continue;
        }
        const std::wstring leftover = folder + L"\\" + found.cFileName;
        const Handle file(::CreateFileW(leftover.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.valid() || ::GetFileInformationByHandle(file.get(), &info) == 0 ||
            (info.dwFileAttributes & NOT_A_FILE) != 0 || size_of(info) > max_bytes) {
            continue;
        }
        // Deletes the very file that was examined, whatever the name holds by now.
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose);
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
}

// Six letters and digits that a save of this process has not used yet.
std::wstring random_suffix(unsigned attempt) {
    constexpr std::wstring_view CHARACTERS =
        L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    // splitmix64 over the moment, the process and the attempt.
    std::uint64_t x = static_cast<std::uint64_t>(counter.QuadPart) ^
                      (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                      (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    std::wstring suffix;
    for (std::size_t i = 0; i < TEMP_RANDOM_CHARS; ++i) {
        suffix += CHARACTERS[x % CHARACTERS.size()];
        x /= CHARACTERS.size();
    }
    return suffix;
}

// The way of the original, for a folder where no new file can be made: the
// bytes go over the file from its start, without truncating it first, and
// the rest of a longer file is cut only once they are on it.
FileWriteResult write_in_place(const OpenedTarget& target, const std::string& name,
                               std::span<const std::uint8_t> bytes) {
    Handle file(::CreateFileW(target.path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!file.valid() || ::GetFileInformationByHandle(file.get(), &opened) == 0 ||
        !same_file(opened, target.info)) {
        return {FileWriteStatus::failed,
                "cannot write " + name + ": " +
                    (file.valid() ? "it was replaced" : error_text(::GetLastError()))};
    }
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(bytes.size());
    const bool written = write_all_at_start(file.get(), bytes) &&
                         (size_of(opened) <= bytes.size() ||
                          (::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) != 0 &&
                           ::SetEndOfFile(file.get()) != 0)) &&
                         ::FlushFileBuffers(file.get()) != 0;
    const DWORD write_error = ::GetLastError();
    if (!file.close() || !written) {
        return {FileWriteStatus::failed, "cannot write " + name + ": " +
                                             error_text(written ? ::GetLastError() : write_error)};
    }
    return {FileWriteStatus::ok, {}};
}

}  // namespace

FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes) {
    FileReadResult result;
    const OpenedTarget target = open_target(name);
    switch (target.kind) {
        case OpenedTarget::Kind::nothing:
            remove_leftover_temp_files(target.path, max_bytes);
            result.status = FileReadStatus::cannot_open;
            return result;
        case OpenedTarget::Kind::unreadable:
            result.status = FileReadStatus::unreadable;
            result.error = target.reason;
            return result;
        case OpenedTarget::Kind::regular:
            break;
    }
    result.bytes.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
        const auto chunk = static_cast<DWORD>(std::min(max_bytes - done, MOST_BYTES_A_CALL));
        DWORD got = 0;
        if (::ReadFile(target.handle.get(), result.bytes.data() + done, chunk, &got, nullptr) ==
            0) {
            result.error = error_text(::GetLastError());
            result.bytes.clear();
            result.status = FileReadStatus::read_error;
            return result;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    result.bytes.resize(done);
    result.status = FileReadStatus::ok;
    if (!target.path.empty()) {
        remove_leftover_temp_files(target.path, max_bytes);
    }
    return result;
}

FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    OpenedTarget target = open_target(name);
    const bool exists = target.kind == OpenedTarget::Kind::regular;
    if (target.kind == OpenedTarget::Kind::unreadable) {
        return {FileWriteStatus::failed, target.reason + ", so it is not written over"};
    }
    if (exists) {
        if (target.path.empty()) {
            return {FileWriteStatus::failed, "cannot find the file that " + name + " links to"};
        }
        // The attribute first: a file marked read-only stays untouched even
        // where the folder would let it be replaced. Then whether this user
        // may write it at all; opening for writing changes nothing yet.
        if ((target.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return {FileWriteStatus::read_only, name + " is read-only"};
        }
        const Handle probe(::CreateFileW(target.path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
            return {FileWriteStatus::read_only, name + " is read-only"};
        }
        // An open file cannot be replaced.
        target.handle = Handle();
    }

    const DWORD attributes = exists && (target.info.dwFileAttributes & KEPT_ATTRIBUTES) != 0
                                 ? target.info.dwFileAttributes & KEPT_ATTRIBUTES
                                 : FILE_ATTRIBUTE_NORMAL;
    std::wstring temp_name;
    Handle temp;
    DWORD create_error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < TEMP_NAME_TRIES && create_error == ERROR_FILE_EXISTS;
         ++attempt) {
        temp_name = target.path + std::wstring(TEMP_INFIX) + random_suffix(attempt);
        // Held open until it is renamed or removed, shared only for the
        // rename: a starting game then sees that it is no leftover.
        temp = Handle(::CreateFileW(temp_name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, attributes, nullptr));
        create_error = temp.valid() ? ERROR_SUCCESS : ::GetLastError();
    }
    if (!temp.valid()) {
        if (exists && create_error == ERROR_ACCESS_DENIED) {
            return write_in_place(target, name, bytes);
        }
        return {FileWriteStatus::failed,
                "cannot create a file beside " + name + ": " + error_text(create_error)};
    }
    if (!write_all_at_start(temp.get(), bytes) || ::FlushFileBuffers(temp.get()) == 0) {
        const std::string write_error = error_text(::GetLastError());
        temp = Handle();
        ::DeleteFileW(temp_name.c_str());
        return {FileWriteStatus::failed, "cannot write " + name + ": " + write_error};
    }
    // Windows' rename does not replace an existing file; this does, and
    // returns only once the new name is on the disk.
    if (::MoveFileExW(temp_name.c_str(), target.path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const std::string rename_error = error_text(::GetLastError());
        temp = Handle();
        ::DeleteFileW(temp_name.c_str());
        return {FileWriteStatus::failed, "cannot replace " + name + ": " + rename_error};
    }
    return {FileWriteStatus::ok, {}};
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(wide_of(text));
}

std::string utf8_of(const std::filesystem::path& path) {
    return utf8_from(path.native());
}

std::FILE* open_file(const std::string& path, const char* mode) {
    std::wstring wide_mode = wide_of(mode);
    if (wide_mode.find(L'b') == std::wstring::npos) {
        wide_mode += L'b';
    }
    return ::_wfopen(wide_of(path).c_str(), wide_mode.c_str());
}

}  // namespace coilix
