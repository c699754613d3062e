/*
 * Places sprites on field cells and writes the message line, by way of the graphics functions.
 */
#include "screen/layout.h"

namespace coilix {

void draw_cell(Machine& machine, int x, int y, std::uint8_t sprite) {
    putimage(machine.graphics, cell_left(x), cell_top(y), machine.sprite_set[sprite],
             PutOp::XOR_PUT);
}

void paint_cell(Machine& machine, int x, int y, std::uint8_t sprite) {
    putimage(machine.graphics, cell_left(x), cell_top(y), machine.sprite_set[sprite],
             PutOp::COPY_PUT);
}

void show_message(Machine& machine, int x, int colour, std::string_view text) {
    Graphics& g = machine.graphics;
    // The style stays at EMPTY_FILL afterwards, so later code that wants a coloured bar must set
    // its own.
    setfillstyle(g, FillStyle::EMPTY_FILL, 0);
    bar(g, MessageBar.left, MessageBar.top, MessageBar.right, MessageBar.bottom);
    setcolor(g, colour);
    outtextxy(g, x, MessageBar.top, text);
}

}  // namespace coilix
