#include "platform/os/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

namespace coilix {

namespace {

bool has_handle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::string utf8_from(const wchar_t* wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

}  // namespace

void prepare_process() {
    // The program is a windowed one, so that a double click opens no console
    // window; started from a console, it has none of its own, and writes
    // --help, --version, its messages and the headless runner's reports to
    // the console it was started from. A stream that was redirected (to a
    // file, a pipe) stays where it was sent.
    const bool has_output = has_handle(STD_OUTPUT_HANDLE);
    const bool has_error = has_handle(STD_ERROR_HANDLE);
    if ((!has_output || !has_error) && ::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
        if (!has_output) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!has_error) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    // Lines end in LF alone, as on every other system: what --print-config
    // writes to a file is the same file everywhere.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    // The arguments in the local code page would lose every letter it lacks:
    // they are taken from the command line as the system keeps it, in UTF-16.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8_from(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void prepare_for_window() {
    // Nothing to do: SDL asks Windows for a 1 ms timer itself, which the
    // window's waits need.
}

// Windows has no input method to load at the display's opening.
PlainLocaleForDisplay::PlainLocaleForDisplay() = default;
PlainLocaleForDisplay::~PlainLocaleForDisplay() = default;

// Windows' audio drivers write nothing to standard error: nothing to hold back.
QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

}  // namespace coilix
