#pragma once

// What the program needs from its process on each system: the command line,
// the console, standard error. One implementation for POSIX systems
// (process_posix.cpp) and one for Windows (process_windows.cpp); the build
// takes the one for its system.

#include <string>
#include <vector>

namespace coilix {

// Called first in main: readies standard input, output and error for the
// program's messages, and keeps signals from ending the program halfway
// through a save.
void prepare_process();

// The command line without the program's name, each argument as UTF-8 text.
std::vector<std::string> program_arguments(int argc, char** argv);

// Called before the window opens: settings of the process that only the
// window's real-time waits and desktop libraries need.
void prepare_for_window();

// While it lives, the desktop libraries that look at the locale see the plain
// C one. Opening the display, Xlib's input method reads the compose table of
// the player's locale, thousands of lines for a UTF-8 one and a good part of
// the window's start; the game reads keys, never composed text.
class PlainLocaleForDisplay {
  public:
    PlainLocaleForDisplay();
    ~PlainLocaleForDisplay();
    PlainLocaleForDisplay(const PlainLocaleForDisplay&) = delete;
    PlainLocaleForDisplay& operator=(const PlainLocaleForDisplay&) = delete;

  private:
    bool had_value_{false};
    std::string saved_value_{};
};

// While it lives, what libraries write straight to standard error goes
// nowhere; the program's own messages come after it.
class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_fd_{-1};
};

}  // namespace coilix
