#include "platform/os/file_system.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace coilix {

namespace {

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

}  // namespace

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

namespace file_system {

namespace {

// Names are drawn at random; a name already taken only costs another draw.
constexpr unsigned TEMP_NAME_TRIES = 100;
constexpr std::size_t TEMP_RANDOM_CHARS = 6;
// ReadFile and WriteFile move at most this much a call.
constexpr std::size_t MOST_BYTES_A_CALL = 1 << 20;

// Any other open of the file may read, write, rename or delete it: the game
// must never keep the player (or a second copy of the game) from the file.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes that a replaced file keeps; read-only never reaches here.
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What a leftover temporary file must not be.
constexpr DWORD NOT_A_FILE = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

HANDLE handle_of(const File& file) {
    return reinterpret_cast<HANDLE>(file.handle());
}

File file_of(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return File();
    }
    return File(reinterpret_cast<std::intptr_t>(handle));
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

Failure failure_of(DWORD error) {
    return {error_text(error), error == ERROR_ACCESS_DENIED};
}

FileFacts facts_from(const BY_HANDLE_FILE_INFORMATION& info) {
    FileFacts facts;
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size_bytes = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // No owner is checked here: whether the player may delete a file is the
    // folder's permissions' to say.
    facts.owned_by_player = true;
    facts.permissions = info.dwFileAttributes;
    return facts;
}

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

}  // namespace

Failure last_failure() {
    return failure_of(::GetLastError());
}

bool File::close() {
    if (!valid()) {
        return true;
    }
    return ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, NO_HANDLE))) != 0;
}

bool same_file(const FileFacts& a, const FileFacts& b) {
    return a.volume == b.volume && a.index == b.index;
}

std::optional<FileFacts> facts_of(const File& file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle_of(file), &info) == 0) {
        return std::nullopt;
    }
    return facts_from(info);
}

OpenedName open_for_reading(const std::string& name) {
    OpenedName target;
    const std::wstring wide = wide_of(name);
    // Not a named pipe or a device either: those are never opened here, so
    // that nothing at the name can make the game wait.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    target.file = file_of(::CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.file.valid()) {
        const DWORD open_error = ::GetLastError();
        // Nothing to be seen at the name (also a folder on the way that is
        // missing or a file): nothing there to keep, the first save makes it.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return target;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            target.found = Found::not_regular;
        } else if (open_error == ERROR_FILE_NOT_FOUND || open_error == ERROR_PATH_NOT_FOUND) {
            target.found = Found::dangling_link;
        } else {
            target.found = Found::cannot_open;
            target.failure = failure_of(open_error);
        }
        return target;
    }
    if (::GetFileType(handle_of(target.file)) != FILE_TYPE_DISK) {
        target.found = Found::not_regular;
        return target;
    }
    const std::optional<FileFacts> facts = facts_of(target.file);
    if (!facts) {
        target.found = Found::cannot_examine;
        target.failure = last_failure();
        return target;
    }
    target.facts = *facts;
    if (!facts->regular) {
        target.found = Found::not_regular;
        return target;
    }
    target.found = Found::regular;
    const bool link =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    target.path = link ? path_of_open_file(handle_of(target.file)) : wide;
    return target;
}

std::string name_in_messages(const std::string& name, const NativePath& /*path*/) {
    // The system's final path of a link's target is a volume path (\\?\C:\...)
    // that says less to the player than the name they gave.
    return name;
}

std::optional<std::size_t> read_some(const File& file, std::span<std::uint8_t> bytes) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), MOST_BYTES_A_CALL));
    DWORD got = 0;
    if (::ReadFile(handle_of(file), bytes.data(), chunk, &got, nullptr) == 0) {
        return std::nullopt;
    }
    return got;
}

bool write_at_start(const File& file, std::span<const std::uint8_t> bytes) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) == 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, MOST_BYTES_A_CALL));
        DWORD written = 0;
        if (::WriteFile(handle_of(file), bytes.data() + done, chunk, &written, nullptr) == 0 ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool cut_to_size(const File& file, std::uint64_t size_bytes) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size_bytes);
    return ::SetFilePointerEx(handle_of(file), end, nullptr, FILE_BEGIN) != 0 &&
           ::SetEndOfFile(handle_of(file)) != 0;
}

bool flush_to_disk(const File& file) {
    return ::FlushFileBuffers(handle_of(file)) != 0;
}

bool refuses_writing(const NativePath& path, const FileFacts& facts) {
    // The attribute first: a file marked read-only stays untouched even
    // where the folder would let it be replaced. Then whether this user
    // may write it at all; opening for writing changes nothing yet.
    if ((facts.permissions & FILE_ATTRIBUTE_READONLY) != 0) {
        return true;
    }
    const File probe = file_of(::CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe.valid() && ::GetLastError() == ERROR_ACCESS_DENIED;
}

File open_for_writing(const NativePath& path) {
    return file_of(::CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

CreatedFile create_beside(const NativePath& path, const NativeName& infix,
                          const std::optional<FileFacts>& kept) {
    const DWORD attributes = kept && (kept->permissions & KEPT_ATTRIBUTES) != 0
                                 ? kept->permissions & KEPT_ATTRIBUTES
                                 : FILE_ATTRIBUTE_NORMAL;
    CreatedFile created;
    DWORD create_error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < TEMP_NAME_TRIES && create_error == ERROR_FILE_EXISTS;
         ++attempt) {
        created.path = path.native() + infix + random_suffix(attempt);
        // Held open until it is renamed or removed, shared only for the
        // rename: a starting game then sees that it is no leftover.
        created.file = file_of(::CreateFileW(created.path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                             nullptr, CREATE_NEW, attributes, nullptr));
        create_error = created.file.valid() ? ERROR_SUCCESS : ::GetLastError();
    }
    if (!created.file.valid()) {
        created.failure = failure_of(create_error);
    }
    return created;
}

bool give_facts(const File& /*file*/, const std::optional<FileFacts>& /*kept*/) {
    // The attributes were given as the file was made.
    return true;
}

bool rename_over(const NativePath& from, const NativePath& to) {
    // Windows' rename does not replace an existing file; this does, and
    // returns only once the new name is on the disk.
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_file(const NativePath& path) {
    ::DeleteFileW(path.c_str());
}

NativePath folder_of(const NativePath& path) {
    const std::wstring& text = path.native();
    const std::size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return L".";
    }
    return text.substr(0, separator);
}

NativeName base_name_of(const NativePath& path) {
    const std::wstring& text = path.native();
    const std::size_t separator = text.find_last_of(L"\\/");
    return separator == std::wstring::npos ? text : text.substr(separator + 1);
}

void list_folder(const NativePath& folder, const NativeName& prefix,
                 const std::function<void(const FolderEntry&)>& visit) {
    const std::wstring pattern = folder.native() + L"\\" + prefix + L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FolderEntry entry;
    entry.folder = folder;
    do {
        if ((found.dwFileAttributes & NOT_A_FILE) != 0) {
            continue;
        }
        entry.name = found.cFileName;
        visit(entry);
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
}

std::optional<ClaimedEntry> claim(const FolderEntry& entry) {
    const std::wstring path = entry.folder.native() + L"\\" + entry.name;
    // Every save keeps its temporary file open, shared with no one who would
    // delete it, while it lives, so a file that can be opened for deleting
    // with no sharing at all is no one's.
    ClaimedEntry claimed;
    claimed.file = file_of(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!claimed.file.valid() ||
        ::GetFileInformationByHandle(handle_of(claimed.file), &info) == 0) {
        return std::nullopt;
    }
    claimed.facts = facts_from(info);
    claimed.facts.regular = (info.dwFileAttributes & NOT_A_FILE) == 0;
    return claimed;
}

void remove_claimed(const FolderEntry& /*entry*/, const ClaimedEntry& claimed) {
    // Deletes the very file that was examined, whatever the name holds by now.
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    ::SetFileInformationByHandle(handle_of(claimed.file), FileDispositionInfo, &dispose,
                                 sizeof dispose);
}

}  // namespace file_system

}  // namespace coilix
