#include "scores/victory_screen.h"

#include <array>

#include "scores/high_score_file.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/stored_pictures.h"

namespace coilix {

namespace {

struct Ring {
    int x{0};
    int y{0};
    int radius{0};
};

// VictoryCircles: from the snake's head, small to large, to the one that
// holds "Victory !".
constexpr std::array<Ring, 4> VictoryCircles{{
    {245, 70, 4},
    {226, 86, 7},
    {196, 96, 10},
    {120, 90, 50},
}};

constexpr int ANIMATION_LEFT = 236;
constexpr int ANIMATION_TOP = 1;
constexpr std::uint8_t CIRCLE_COLOUR = 3;
constexpr std::uint8_t VICTORY_TEXT_COLOUR = 1;
// Inside the large circle: its centre moved by -31 in x and -4 in y.
constexpr int VICTORY_TEXT_X = 89;
constexpr int VICTORY_TEXT_Y = 86;
constexpr int VICTORY_PAUSE_MS = 600;

constexpr int PROMPT_X = 2;
constexpr std::uint8_t PROMPT_COLOUR = 1;
constexpr int NAME_COLUMN = 20;  // just right of the prompt
constexpr int NAME_ROW = 25;

// How long each frame of the animation stays before the next one.
constexpr int TITLE_HEAD_MS = 280;
constexpr std::array<int, 3> VICTORY_FRAME_MS{75, 75, 220};

void clear_field_area(Graphics& g) {
    setviewport(g, FieldArea.left, FieldArea.top, FieldArea.right, FieldArea.bottom, true);
    clearviewport(g);
    setviewport(g, 0, 0, FrameBuffer::width - 1, FrameBuffer::height - 1, true);
}

}  // namespace

void play_victory_animation(Machine& machine, const Image& saved_title_area, int x, int y) {
    putimage(machine.graphics, x, y, saved_title_area, PutOp::COPY_PUT);
    wait_ms(machine, TITLE_HEAD_MS);
    for (std::size_t frame = 0; frame < VictoryPictures.size(); ++frame) {
        putimage(machine.graphics, x, y, VictoryPictures[frame], PutOp::COPY_PUT);
        wait_ms(machine, VICTORY_FRAME_MS[frame]);
    }
}

void show_victory(Machine& machine, const GameSettings& settings, const Image& saved_title_area,
                  HighScoreTable& scores, std::int32_t score, std::uint8_t place) {
    Graphics& g = machine.graphics;

    clear_field_area(g);
    play_victory_animation(machine, saved_title_area, ANIMATION_LEFT, ANIMATION_TOP);
    setcolor(g, CIRCLE_COLOUR);
    for (const Ring& ring : VictoryCircles) {
        circle(g, ring.x, ring.y, ring.radius);
    }
    setcolor(g, VICTORY_TEXT_COLOUR);
    moveto(g, VICTORY_TEXT_X, VICTORY_TEXT_Y);
    outtext(g, "Victory !");
    wait_ms(machine, VICTORY_PAUSE_MS);

    show_message(machine, PROMPT_X, PROMPT_COLOUR, "What's your name ?");
    set_text_cursor(machine, NAME_COLUMN, NAME_ROW);
    LineBuffer name{};
    name[0] = LINE_ROOM;
    // Returns the name so far also when the window is closed meanwhile; the
    // entry is still inserted and saved, and the program ends at the next wait.
    read_line(machine, name);

    save_new_entry(machine.platform, scores, settings.level, place, name, score);
}

}  // namespace coilix
