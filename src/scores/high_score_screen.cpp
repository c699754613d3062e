/*
 * Shows the ten entries of the current level and waits for a key. Names and frames are placed in
 * pixels but title and scores in text cells, so the two sets of row constants must be changed
 * together.
 */
#include "scores/high_score_screen.h"

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/layout.h"

namespace coilix {

namespace {

constexpr int TITLE_COLUMN = 10;
constexpr int TITLE_ROW = 1;
constexpr int NAME_LEFT = 50;
constexpr int FIRST_ROW_TOP = 24;  // pixel row of place 0; each place 16 lower
constexpr int ROW_PIXELS = 16;
constexpr int SCORE_COLUMN = 32;
// Matches FIRST_ROW_TOP with text rows 8 pixels high counted from 1: place 3 has its name at pixel
// 24 + 48 = 72 and its score in row 4 + 6 = 10, which starts at 9 * 8 = 72.
constexpr int FIRST_SCORE_ROW = 4;  // text row of place 0; each place 2 lower
constexpr int LAST_RED_PLACE = 2;   // places 0 to 2 in red, the others green

constexpr std::uint8_t FRAME_COLOUR = 3;
constexpr std::uint8_t TOP_PLACES_COLOUR = 2;
constexpr std::uint8_t OTHER_PLACES_COLOUR = 1;

constexpr ScreenRect OUTER_FRAME{3, 13, 316, 186};
constexpr ScreenRect INNER_FRAMES[] = {{7, 17, 312, 182}, {9, 19, 310, 180}};

constexpr int PROMPT_X = 100;

// The thick line style is set back to normal before the inner frames, which leaves it normal for
// later drawing too.
void draw_frames(Graphics& g) {
    setcolor(g, FRAME_COLOUR);
    setlinestyle(g, LineWidth::THICK_WIDTH);
    rectangle(g, OUTER_FRAME.left, OUTER_FRAME.top, OUTER_FRAME.right, OUTER_FRAME.bottom);
    setlinestyle(g, LineWidth::NORM_WIDTH);
    for (const ScreenRect& frame : INNER_FRAMES) {
        rectangle(g, frame.left, frame.top, frame.right, frame.bottom);
    }
}

}  // namespace

void show_high_scores(Machine& machine, const GameSettings& settings,
                      const HighScoreTable& scores) {
    Graphics& g = machine.graphics;
    const int level = settings.level;

    clearviewport(g);
    print_at(machine, TITLE_COLUMN, TITLE_ROW, "High scores on level %i", {level});
    draw_frames(g);
    setcolor(g, TOP_PLACES_COLOUR);
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        outtextxy(g, NAME_LEFT, FIRST_ROW_TOP + ROW_PIXELS * place,
                  entry_name(scores, level, place));
        print_at(machine, SCORE_COLUMN, FIRST_SCORE_ROW + 2 * place, "%i",
                 {entry_score(scores, level, place)});
        // Tested after the row is drawn, so the new colour starts with the name at place 3.
        if (place == LAST_RED_PLACE) {
            setcolor(g, OTHER_PLACES_COLOUR);
        }
    }
    show_message(machine, PROMPT_X, FRAME_COLOUR, "press any key ...");
    read_char(machine);
}

}  // namespace coilix
