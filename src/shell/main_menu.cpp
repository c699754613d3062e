/*
 * Prepares the pictures, the title and the scores, then turns one character at a time into an
 * action on the shared Game until a quit key returns to the caller. Actions that take over the
 * screen are followed by a fresh title; the level and sound actions change only their own spot on
 * it.
 */
#include "shell/main_menu.h"

#include <array>

#include "round/play_round.h"
#include "scores/high_score_file.h"
#include "scores/high_score_screen.h"
#include "screen/keyboard.h"
#include "screen/sprite_set.h"
#include "shell/help_screen.h"
#include "shell/title_screen.h"

namespace coilix {

namespace {

enum class MenuAction { none, play, high_scores, help, level, sound };

struct MenuKey {
    std::uint8_t char_code{0};
    MenuAction action{MenuAction::none};
};

// MenuKeys: capital P is not here, unlike the other letters.
constexpr std::array<MenuKey, 11> MenuKeys{{
    {CHAR_ENTER, MenuAction::play},
    {' ', MenuAction::play},
    {'p', MenuAction::play},
    {'H', MenuAction::high_scores},
    {'h', MenuAction::high_scores},
    {'K', MenuAction::help},
    {'k', MenuAction::help},
    {'L', MenuAction::level},
    {'l', MenuAction::level},
    {'S', MenuAction::sound},
    {'s', MenuAction::sound},
}};

MenuAction action_for(std::uint8_t char_code) {
    for (const MenuKey& key : MenuKeys) {
        if (key.char_code == char_code) {
            return key.action;
        }
    }
    // Unlisted characters, the quit keys among them, do nothing in the menu's switch.
    return MenuAction::none;
}

bool is_quit_key(std::uint8_t char_code) {
    return char_code == CHAR_ESC || char_code == 'q' || char_code == 'Q';
}

}  // namespace

void run_main_menu(Game& game) {
    build_sprite_set(game.machine);
    // These three steps depend on their order: building the sprites draws over the screen, and
    // saving the title area reads back the pixels that draw_title has just put there.
    draw_title(game.machine, game.settings);
    save_title_area(game.machine.graphics, game.saved_title_area);
    game.scores = load_scores(game.machine.platform);
    for (;;) {
        // An extended key comes as 0, which does nothing, and then as its scan code, read here
        // like a letter: cursor up, 72, acts as 'H'.
        const std::uint8_t char_code = read_char(game.machine);
        switch (action_for(char_code)) {
            case MenuAction::play:
                play_round(game);
                draw_title(game.machine, game.settings);
                break;
            case MenuAction::high_scores:
                show_high_scores(game.machine, game.settings, game.scores);
                draw_title(game.machine, game.settings);
                break;
            case MenuAction::help:
                show_help(game.machine, game.settings);
                draw_title(game.machine, game.settings);
                break;
            case MenuAction::level:
                change_level(game.machine, game.settings);
                play_level_animation(game.machine, game.saved_title_area);
                break;
            case MenuAction::sound:
                toggle_sound(game.machine, game.settings);
                break;
            case MenuAction::none:
                break;
        }
        // Tests the character read at the top of this pass, so a key pressed during a round or on
        // another screen doesn't count here.
        if (is_quit_key(char_code)) {
            return;
        }
    }
}

}  // namespace coilix
