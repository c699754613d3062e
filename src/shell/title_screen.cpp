#include "shell/title_screen.h"

#include "screen/console.h"
#include "screen/stored_pictures.h"
#include "state/round_state.h"

namespace coilix {

namespace {

// Where the live values go, right of the picture's "L-level" and "S-sound".
constexpr int LEVEL_COLUMN = 23;
constexpr int LEVEL_ROW = 16;
constexpr int SOUND_WORD_X = 175;
constexpr int SOUND_WORD_Y = 140;
constexpr int SOUND_WORD_RIGHT = 197;
constexpr int SOUND_WORD_BOTTOM = 146;
// The driver has no colour 4 in this mode; it draws the word in colour 3.
constexpr int SOUND_WORD_COLOUR = 4;

// The head of the title's snake, and its right-hand eye inside it.
constexpr int HEAD_LEFT = 204;
constexpr int HEAD_TOP = 50;
constexpr int HEAD_RIGHT = 284;
constexpr int HEAD_BOTTOM = 127;
constexpr int EYE_X = 238;
constexpr int EYE_Y = 61;
constexpr int WINK_FRAME_MS = 40;
constexpr int WINK_SHUT_MS = 50;

void write_sound_word(Graphics& g, std::uint8_t sound_on) {
    moveto(g, SOUND_WORD_X, SOUND_WORD_Y);
    outtext(g, sound_on != 0 ? "On" : "Off");
}

void put_eye(Machine& machine, int frame) {
    putimage(machine.graphics, EYE_X, EYE_Y, machine.level_frames[static_cast<std::size_t>(frame)],
             PutOp::COPY_PUT);
    wait_ms(machine, WINK_FRAME_MS);
}

}  // namespace

void draw_title(Machine& machine, const GameSettings& settings) {
    Graphics& g = machine.graphics;
    putimage(g, 0, 0, TitlePicture, PutOp::COPY_PUT);
    print_at(machine, LEVEL_COLUMN, LEVEL_ROW, "%i", {settings.level});
    setcolor(g, SOUND_WORD_COLOUR);
    write_sound_word(g, settings.sound_on);
}

void save_title_area(const Graphics& g, Image& saved_title_area) {
    saved_title_area.assign(imagesize(HEAD_LEFT, HEAD_TOP, HEAD_RIGHT, HEAD_BOTTOM), 0);
    getimage(g, HEAD_LEFT, HEAD_TOP, HEAD_RIGHT, HEAD_BOTTOM, saved_title_area);
}

void change_level(Machine& machine, GameSettings& settings) {
    settings.level = static_cast<std::uint8_t>(settings.level + 1);
    if (settings.level > LEVEL_COUNT) {
        settings.level = 1;
    }
    print_at(machine, LEVEL_COLUMN, LEVEL_ROW, "%i", {settings.level});
}

void play_level_animation(Machine& machine, const Image& saved_title_area) {
    put_eye(machine, 0);
    put_eye(machine, 1);
    put_eye(machine, 2);
    wait_ms(machine, WINK_SHUT_MS);
    put_eye(machine, 1);
    put_eye(machine, 0);
    putimage(machine.graphics, HEAD_LEFT, HEAD_TOP, saved_title_area, PutOp::COPY_PUT);
}

void toggle_sound(Machine& machine, GameSettings& settings) {
    settings.sound_on = settings.sound_on != 0 ? 0 : 1;
    Graphics& g = machine.graphics;
    setfillstyle(g, FillStyle::EMPTY_FILL, 0);
    bar(g, SOUND_WORD_X, SOUND_WORD_Y, SOUND_WORD_RIGHT, SOUND_WORD_BOTTOM);
    // The drawing colour is still the one draw_title set.
    write_sound_word(g, settings.sound_on);
}

}  // namespace coilix
