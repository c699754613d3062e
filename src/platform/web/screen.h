#pragma once

#include <array>
#include <cstdint>

#include "platform/frame_buffer.h"

namespace coilix {

// The 320 x 200 screen on the page's canvas: blown up by a whole number with
// nearest-neighbour sampling into the canvas, which the browser then shrinks
// smoothly to 4:3 in the page, as the window does. Only rows that changed are
// converted and drawn again.
class WebScreen {
  public:
    // Draws what changed since the last frame shown.
    void show(const FrameBuffer& frame);
    // Sizes the canvas anew when the page's size or pixel density changed;
    // everything is drawn again then.
    void follow_viewport();

  private:
    void draw(int first_row, int end_row);

    FrameBuffer shown_{};
    bool everything_stale_{true};
    std::array<std::uint8_t, FrameBuffer::width * FrameBuffer::height * 4> rgba_{};
};

}  // namespace coilix
