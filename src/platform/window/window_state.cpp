/*
 * Turns the window's remembered state into INI text and back, and decides when such a state still
 * applies. Reading is all or nothing: Parsing gathers the fields and notes trouble on the way, and
 * a state comes out only if all six fields are good and no unknown key or section turned up.
 * with_command_line lays the command line's wishes over a state, and fits_display tests one
 * against a display's rectangle.
 */
#include "platform/window/window_state.h"

#include <charconv>
#include <string>

#include "platform/settings/ini_reader.h"

namespace coilix {

namespace {

// Sizes beyond any screen are a damaged file, not a window to open.
constexpr int MOST_WINDOW_PX = 1 << 15;
constexpr int MOST_DISPLAY_INDEX = 63;
constexpr int FIELD_COUNT = 6;

struct Parsing {
    WindowState state{};
    int fields_seen{0};
    bool bad{false};
};

// The whole text must be a number in range: "12px" stops from_chars before the end and is refused.
// On failure into keeps its old value.
bool read_int(const char* text, int lowest, int highest, int& into) {
    const std::string_view view(text);
    int value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc{} || end != view.data() + view.size() ||
        value < lowest || value > highest) {
        return false;
    }
    into = value;
    return true;
}

void take_field(Parsing& parsing, const char* name, const char* value) {
    const std::string_view key(name);
    WindowState& s = parsing.state;
    bool ok = false;
    if (key == "x") {
        ok = read_int(value, -MOST_WINDOW_PX, MOST_WINDOW_PX, s.x);
    } else if (key == "y") {
        ok = read_int(value, -MOST_WINDOW_PX, MOST_WINDOW_PX, s.y);
    } else if (key == "width") {
        ok = read_int(value, 1, MOST_WINDOW_PX, s.w);
    } else if (key == "height") {
        ok = read_int(value, 1, MOST_WINDOW_PX, s.h);
    } else if (key == "display") {
        ok = read_int(value, 0, MOST_DISPLAY_INDEX, s.display);
    } else if (key == "fullscreen") {
        const std::string_view v(value);
        ok = v == "yes" || v == "no";
        s.fullscreen = v == "yes";
    }
    // An unknown key leaves ok false, so it spoils the whole text just as a bad value does.
    parsing.bad = parsing.bad || !ok;
    parsing.fields_seen += ok ? 1 : 0;
}

}  // namespace

std::optional<WindowState> parse_window_state(std::string_view text) {
    // Keys are case-sensitive and hold one value each, so a repeated key cannot make up for a
    // missing one in the count.
    CSimpleIniCaseA ini(true, false, false);
    if (ini.LoadData(text.data(), text.size()) < 0) {
        return std::nullopt;
    }
    Parsing parsing;
    CSimpleIniCaseA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const CSimpleIniCaseA::Entry& section : sections) {
        // The game writes no sections.
        parsing.bad = parsing.bad || section.pItem[0] != '\0';
        CSimpleIniCaseA::TNamesDepend names;
        ini.GetAllKeys(section.pItem, names);
        for (const CSimpleIniCaseA::Entry& name : names) {
            take_field(parsing, name.pItem, ini.GetValue(section.pItem, name.pItem, ""));
        }
    }
    if (parsing.bad || parsing.fields_seen != FIELD_COUNT) {
        return std::nullopt;
    }
    return parsing.state;
}

bool fits_display(const WindowState& state, int display_x, int display_y, int display_w,
                  int display_h) {
    // Enough of the title bar to take hold of.
    constexpr int REACHABLE_PX = 64;
    // On a display 1920 wide at 0, x may be at most 1856, since 1856 + 64 = 1920; the window's
    // right part may hang over the edge.
    return state.w <= display_w && state.h <= display_h && state.x >= display_x &&
           state.y >= display_y && state.x + REACHABLE_PX <= display_x + display_w &&
           state.y + REACHABLE_PX <= display_y + display_h;
}

std::optional<WindowState> with_command_line(std::optional<WindowState> remembered,
                                             const CommandLineWindow& asked) {
    if (!remembered) {
        return remembered;
    }
    // A place on another display is no use on the one asked for, so the whole state is dropped,
    // size and fullscreen included.
    if (asked.display && *asked.display != remembered->display) {
        return std::nullopt;
    }
    if (asked.fullscreen) {
        remembered->fullscreen = *asked.fullscreen;
    }
    return remembered;
}

// The keys must match those in take_field, and their number FIELD_COUNT, or parse_window_state
// refuses the text.
std::string window_state_text(const WindowState& state) {
    return "# Where and how the Coilix window was left; written by the game.\n"
           "x = " +
           std::to_string(state.x) + "\ny = " + std::to_string(state.y) +
           "\nwidth = " + std::to_string(state.w) + "\nheight = " + std::to_string(state.h) +
           "\ndisplay = " + std::to_string(state.display) +
           "\nfullscreen = " + (state.fullscreen ? "yes" : "no") + "\n";
}

}  // namespace coilix
