#include "shell/help_screen.h"

#include <cstdint>
#include <string_view>

#include "platform/pc_keyboard.h"
#include "screen/keyboard.h"
#include "screen/layout.h"
#include "shell/help_text.h"

namespace coilix {

namespace {

constexpr int MODE_PROMPT_X = 40;
constexpr int KEY_PROMPT_X = 3;
constexpr int PROMPT_COLOUR = 1;

void draw_help_page(Machine& machine) {
    Graphics& g = machine.graphics;
    clearviewport(g);
    for (const HelpLine& line : HelpText) {
        setcolor(g, line.colour);
        outtextxy(g, line.x, line.y, line.text);
    }
    for (const HelpPicture& picture : HelpPictures) {
        putimage(g, picture.x, picture.y,
                 machine.sprite_set[static_cast<std::size_t>(picture.sprite)], PutOp::COPY_PUT);
    }
}

// Asks for one key and returns its scan code, or the default when it is Esc:
// the keypad key that the help text names for it.
// Any other key counts, even one already given to another direction.
std::uint8_t capture_key(Machine& machine, std::string_view prompt, std::uint8_t esc_default) {
    show_message(machine, KEY_PROMPT_X, PROMPT_COLOUR, prompt);
    const std::uint8_t scan_code = read_bios_key(machine).scan_code;
    return scan_code == scan::ESC ? esc_default : scan_code;
}

}  // namespace

void show_help(Machine& machine, GameSettings& settings) {
    draw_help_page(machine);
    show_message(machine, MODE_PROMPT_X, PROMPT_COLOUR, "Select control mode, please");
    // Read as a character: an extended key gives 0 here, which ends the help
    // screen, and leaves its scan code for the main menu.
    const std::uint8_t mode = read_char(machine);
    if (mode == '2') {
        // key_up and key_down keep their values; steering still compares them.
        settings.control_mode = CONTROL_TWO_KEYS;
        settings.key_left = capture_key(machine, "Press key for TURN LEFT", DEFAULT_TURN_LEFT);
        settings.key_right = capture_key(machine, "Press key for TURN RIGHT", DEFAULT_TURN_RIGHT);
    } else if (mode == '4') {
        settings.control_mode = CONTROL_FOUR_KEYS;
        settings.key_left = capture_key(machine, "Press key for GO LEFT", DEFAULT_KEY_LEFT);
        settings.key_up = capture_key(machine, "Press key for GO UP", DEFAULT_KEY_UP);
        settings.key_right = capture_key(machine, "Press key for GO RIGHT", DEFAULT_KEY_RIGHT);
        settings.key_down = capture_key(machine, "Press key for GO DOWN", DEFAULT_KEY_DOWN);
    }
}

}  // namespace coilix
