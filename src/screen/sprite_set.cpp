/*
 * Fills the machine's two picture arrays through the top-left corner of the screen, overwriting
 * what was shown there, so the caller has to draw its own screen afterwards.
 */
#include "screen/sprite_set.h"

#include "screen/stored_pictures.h"

namespace coilix {

namespace {

Image cut(const Graphics& g, int left, int top, int right, int bottom) {
    Image picture(imagesize(left, top, right, bottom));
    getimage(g, left, top, right, bottom, picture);
    return picture;
}

}  // namespace

void build_sprite_set(Machine& machine) {
    Graphics& g = machine.graphics;
    putimage(g, 0, 0, SpriteStrip, PutOp::COPY_PUT);
    // Both corners belong to the piece, hence the - 1: sprite 2 takes columns 10 to 14, rows 0 to
    // 4.
    for (int n = 0; n < SPRITE_COUNT; ++n) {
        machine.sprite_set[static_cast<std::size_t>(n)] =
            cut(g, SPRITE_SIZE * n, 0, SPRITE_SIZE * n + SPRITE_SIZE - 1, SPRITE_SIZE - 1);
    }
    putimage(g, 0, 0, FrameStrip, PutOp::COPY_PUT);
    for (int n = 0; n < LEVEL_FRAME_COUNT; ++n) {
        machine.level_frames[static_cast<std::size_t>(n)] =
            cut(g, LEVEL_FRAME_WIDTH * n, 0, LEVEL_FRAME_WIDTH * n + LEVEL_FRAME_WIDTH - 1,
                LEVEL_FRAME_HEIGHT - 1);
    }
}

}  // namespace coilix
