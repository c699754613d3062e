#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace coilix {

// The window as the player left it, kept between runs in the data folder,
// apart from the settings file, which the game never writes.
struct WindowState {
    int x{0};
    int y{0};
    int w{0};  // the window's size out of fullscreen
    int h{0};
    int display{0};
    bool fullscreen{false};
};

inline constexpr char WINDOW_STATE_FILE[] = "window.ini";

// Empty for a state that is damaged or written by something else: the window
// then opens as it would without one.
std::optional<WindowState> parse_window_state(std::string_view text);
std::string window_state_text(const WindowState& state);

// Whether the window can be put back as it was on a display with these
// bounds: no larger than it, and its top-left corner far enough inside for
// the player to reach and drag it. A monitor unplugged or rearranged since
// fails this, and the window opens centred instead.
bool fits_display(const WindowState& state, int display_x, int display_y, int display_w,
                  int display_h);

// What the player asks for on the command line beats what the window was
// left as: a fullscreen choice replaces the remembered one, and a monitor
// asked for drops a place left on another monitor (the window then opens
// centred on the one asked for). Empty stays empty.
struct CommandLineWindow {
    std::optional<bool> fullscreen{};
    std::optional<int> display{};
};
std::optional<WindowState> with_command_line(std::optional<WindowState> remembered,
                                             const CommandLineWindow& asked);

}  // namespace coilix
