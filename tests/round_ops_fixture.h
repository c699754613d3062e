#pragma once

// A game on a fake platform with an empty field and a round in progress,
// for testing the round's operations one by one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/layout.h"
#include "screen/sprite_set.h"
#include "state/game.h"
#include "support/fake_platform.h"

namespace coilix::testing {

using Call = FakePlatform::Call;

inline Call tone(int freq_hz) {
    return {Call::Kind::tone, freq_hz};
}
inline Call stop() {
    return {Call::Kind::stop, 0};
}
inline Call wait(int delay_ms) {
    return {Call::Kind::wait, delay_ms};
}

// Keeps a copy of the screen at every wait, to see what was shown meanwhile.
class ScreenRecordingPlatform : public FakePlatform {
  public:
    std::vector<FrameBuffer> screens_at_waits{};
    // The wait after which the run is over (the window was closed), or -1.
    int last_wait{-1};

    void present(const FrameBuffer& frame) override {
        FakePlatform::present(frame);
        shown_ = frame;
    }
    bool wait_ms(int delay_ms) override {
        screens_at_waits.push_back(shown_);
        const bool go_on = FakePlatform::wait_ms(delay_ms);
        return go_on && (last_wait < 0 || static_cast<int>(screens_at_waits.size()) <= last_wait);
    }

  private:
    FrameBuffer shown_{};
};

class RoundOps : public ::testing::Test {
  protected:
    ScreenRecordingPlatform platform;
    Game game{platform};
    RoundState& round = game.round;
    Board& board = game.board;

    void SetUp() override {
        build_sprite_set(game.machine);
        // Building the sprites leaves their strips on the screen.
        game.machine.graphics.frame = FrameBuffer{};
        game.settings.level = 2;
        game.settings.sound_on = 1;
        round.mongoose_limit = 4;
        round.spawn_interval = 220;
        round.selected_hole = HOLE_NONE;
        game.machine.random.seed(1234);
    }

    const FrameBuffer& screen() const { return game.machine.graphics.frame; }

    // True when the cell's 5 x 5 block shows exactly the sprite.
    bool cell_shows(const FrameBuffer& frame, int x, int y, std::uint8_t sprite) const {
        const Image& image = game.machine.sprite_set[sprite];
        for (int row = 0; row < SPRITE_SIZE; ++row) {
            for (int column = 0; column < SPRITE_SIZE; ++column) {
                if (frame.at(cell_left(x) + column, cell_top(y) + row) !=
                    image_pixel(image, column, row)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool cell_shows(int x, int y, std::uint8_t sprite) const {
        return cell_shows(screen(), x, y, sprite);
    }
    bool cell_blank(const FrameBuffer& frame, int x, int y) const {
        for (int row = 0; row < SPRITE_SIZE; ++row) {
            for (int column = 0; column < SPRITE_SIZE; ++column) {
                if (frame.at(cell_left(x) + column, cell_top(y) + row) != 0) {
                    return false;
                }
            }
        }
        return true;
    }
    bool cell_blank(int x, int y) const { return cell_blank(screen(), x, y); }

    // Marks every field cell with `code`.
    void fill_field(std::uint8_t code) {
        for (int x = 1; x <= FIELD_WIDTH; ++x) {
            for (int y = 1; y <= FIELD_HEIGHT; ++y) {
                board.cell(x, y) = code;
            }
        }
    }

    // A seed whose first two draws make a mongoose step by (dx, dy).
    static std::uint16_t seed_for_step(int dx, int dy) {
        for (unsigned seed = 0; seed <= 0xFFFF; ++seed) {
            Random random;
            random.seed(static_cast<std::uint16_t>(seed));
            const int drawn_dx = random.next() % 3 - 1;
            const int drawn_dy = random.next() % 3 - 1;
            if (drawn_dx == dx && drawn_dy == dy) {
                return static_cast<std::uint16_t>(seed);
            }
        }
        ADD_FAILURE() << "no seed draws " << dx << "," << dy;
        return 0;
    }

    // The text row 25 as the console would print `text` there on a blank screen.
    static FrameBuffer status_row_reference(std::string_view text) {
        FakePlatform other;
        Machine machine{other};
        print_at(machine, 1, 25, text);
        return machine.graphics.frame;
    }
    static bool same_rows(const FrameBuffer& a, const FrameBuffer& b, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < FrameBuffer::width; ++x) {
                if (a.at(x, y) != b.at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

}  // namespace coilix::testing
