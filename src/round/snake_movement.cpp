#include "round/snake_movement.h"

#include "screen/layout.h"

namespace coilix {

namespace {

std::uint8_t tail_sprite(Direction dir) {
    return static_cast<std::uint8_t>(SPR_TAIL_UP + dir_number(dir));
}

std::uint8_t head_sprite(Direction dir) {
    return static_cast<std::uint8_t>(SPR_HEAD_UP + dir_number(dir));
}

}  // namespace

void tail_step(Machine& machine, Board& board, RoundState& round) {
    if (round.grew != 0) {
        // The spare node was already erased when the rabbit was eaten.
        round.grew = 0;
        return;
    }
    const SnakeNode& tail = *round.snake.tail();
    if (tail.visible != 0) {
        draw_cell(machine, tail.x, tail.y, tail_sprite(tail.dir));
        // Holes and the rabbits and mongooses the snake passed under keep their mark.
        std::uint8_t& cell = board.cell(tail.x, tail.y);
        if (cell == CELL_SNAKE) {
            cell = CELL_EMPTY;
        }
    }
    // An invisible tail never clears a CELL_SNAKE mark: that mark belongs to a
    // newer, visible part of the body crossing the same cell, which still lies there.
    const SnakeNode& new_tail = *tail.next;
    if (new_tail.visible != 0) {
        draw_cell(machine, new_tail.x, new_tail.y, new_tail.piece);
        draw_cell(machine, new_tail.x, new_tail.y, tail_sprite(new_tail.dir));
    }
}

void neck_step(Machine& machine, RoundState& round) {
    SnakeNode& neck = *round.snake.head();
    draw_cell(machine, round.head_x, round.head_y, head_sprite(neck.dir));
    if (neck.visible != 0) {
        draw_cell(machine, round.head_x, round.head_y, round.pending_piece);
    }
    neck.dir = round.direction;
    neck.piece = round.pending_piece;
    const bool vertical =
        round.direction == Direction::DIR_UP || round.direction == Direction::DIR_DOWN;
    round.pending_piece = vertical ? SPR_BODY_V : SPR_BODY_H;
}

FieldCell wrapped_step(FieldCell from, Direction direction) {
    const auto before = [](std::uint8_t v, int last) {
        return static_cast<std::uint8_t>(v == 1 ? last : v - 1);
    };
    const auto after = [](std::uint8_t v, int last) {
        return static_cast<std::uint8_t>(v == last ? 1 : v + 1);
    };
    switch (direction) {
        case Direction::DIR_UP:
            return {from.x, before(from.y, FIELD_HEIGHT)};
        case Direction::DIR_RIGHT:
            return {after(from.x, FIELD_WIDTH), from.y};
        case Direction::DIR_DOWN:
            return {from.x, after(from.y, FIELD_HEIGHT)};
        case Direction::DIR_LEFT:
            return {before(from.x, FIELD_WIDTH), from.y};
        case Direction::DIR_STOP:
            break;
    }
    return from;
}

void move_head(RoundState& round) {
    const FieldCell next = wrapped_step({round.head_x, round.head_y}, round.direction);
    round.head_x = next.x;
    round.head_y = next.y;
}

}  // namespace coilix
