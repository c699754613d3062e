// Steering: what each key does in each direction, in both control modes, and
// the order in which a scan code is compared with the configured keys.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "round/steering.h"
#include "round_fixture.h"

namespace coilix {
namespace {

using testing::RoundFixture;

constexpr Direction UP = Direction::DIR_UP;
constexpr Direction RIGHT = Direction::DIR_RIGHT;
constexpr Direction DOWN = Direction::DIR_DOWN;
constexpr Direction LEFT = Direction::DIR_LEFT;
constexpr Direction STOP = Direction::DIR_STOP;

constexpr std::uint8_t SCAN_UP = 72;
constexpr std::uint8_t SCAN_RIGHT = 77;
constexpr std::uint8_t SCAN_DOWN = 80;
constexpr std::uint8_t SCAN_LEFT = 75;

std::uint8_t straight_piece(Direction d) {
    return d == UP || d == DOWN ? SPR_BODY_V : SPR_BODY_H;
}

// Runs steer once on a fresh round moving in `current`, with the straight
// piece pending as the round loop leaves it, and the given key.
struct SteerResult {
    Direction direction{STOP};
    std::uint8_t piece{0};
    std::size_t keys_left{0};
};

SteerResult steer_once(RoundFixture& f, Direction current, KeyPress key) {
    f.round().direction = current;
    f.fake.keys.push_back(key);
    const std::uint8_t piece =
        steer(f.game.machine, f.game.settings, f.round().direction, straight_piece(current));
    return {f.round().direction, piece, f.fake.keys.size()};
}

struct FourKeyCase {
    Direction current;
    std::uint8_t scan_code;
    Direction expected_direction;
    std::uint8_t expected_piece;  // for STOP: the pending piece, unchanged
};

TEST(RoundSteering, FourKeyModeTurnsKeepsOrStopsForEveryDirectionAndKey) {
    const std::array<FourKeyCase, 16> cases{{
        {UP, SCAN_UP, UP, SPR_BODY_V},
        {UP, SCAN_RIGHT, RIGHT, SPR_BEND_SE},
        {UP, SCAN_DOWN, STOP, SPR_BODY_V},
        {UP, SCAN_LEFT, LEFT, SPR_BEND_SW},
        {RIGHT, SCAN_UP, UP, SPR_BEND_NW},
        {RIGHT, SCAN_RIGHT, RIGHT, SPR_BODY_H},
        {RIGHT, SCAN_DOWN, DOWN, SPR_BEND_SW},
        {RIGHT, SCAN_LEFT, STOP, SPR_BODY_H},
        {DOWN, SCAN_UP, STOP, SPR_BODY_V},
        {DOWN, SCAN_RIGHT, RIGHT, SPR_BEND_NE},
        {DOWN, SCAN_DOWN, DOWN, SPR_BODY_V},
        {DOWN, SCAN_LEFT, LEFT, SPR_BEND_NW},
        {LEFT, SCAN_UP, UP, SPR_BEND_NE},
        {LEFT, SCAN_RIGHT, STOP, SPR_BODY_H},
        {LEFT, SCAN_DOWN, DOWN, SPR_BEND_SE},
        {LEFT, SCAN_LEFT, LEFT, SPR_BODY_H},
    }};
    for (const FourKeyCase& c : cases) {
        RoundFixture f;
        // The character code plays no part: only the scan code counts.
        const SteerResult r = steer_once(f, c.current, KeyPress{c.scan_code, 'x'});
        SCOPED_TRACE(::testing::Message()
                     << "direction " << int(dir_number(c.current)) << " scan " << int(c.scan_code));
        EXPECT_EQ(r.direction, c.expected_direction);
        EXPECT_EQ(r.piece, c.expected_piece);
        EXPECT_EQ(r.keys_left, 0u);
    }
}

struct TwoKeyCase {
    Direction current;
    std::uint8_t scan_code;
    Direction expected_direction;
    std::uint8_t expected_piece;
};

TEST(RoundSteering, TwoKeyModeTurnsAQuarterAndIgnoresTheUpAndDownKeys) {
    const std::array<TwoKeyCase, 16> cases{{
        {UP, SCAN_LEFT, LEFT, SPR_BEND_SW},
        {UP, SCAN_RIGHT, RIGHT, SPR_BEND_SE},
        {RIGHT, SCAN_LEFT, UP, SPR_BEND_NW},
        {RIGHT, SCAN_RIGHT, DOWN, SPR_BEND_SW},
        {DOWN, SCAN_LEFT, RIGHT, SPR_BEND_NE},
        {DOWN, SCAN_RIGHT, LEFT, SPR_BEND_NW},
        {LEFT, SCAN_LEFT, DOWN, SPR_BEND_SE},
        {LEFT, SCAN_RIGHT, UP, SPR_BEND_NE},
        // key_up and key_down are consumed and do nothing.
        {UP, SCAN_UP, UP, SPR_BODY_V},
        {RIGHT, SCAN_UP, RIGHT, SPR_BODY_H},
        {DOWN, SCAN_UP, DOWN, SPR_BODY_V},
        {LEFT, SCAN_UP, LEFT, SPR_BODY_H},
        {UP, 31, UP, SPR_BODY_V},
        {RIGHT, 31, RIGHT, SPR_BODY_H},
        {DOWN, 31, DOWN, SPR_BODY_V},
        {LEFT, 31, LEFT, SPR_BODY_H},
    }};
    for (const TwoKeyCase& c : cases) {
        RoundFixture f;
        f.game.settings.control_mode = CONTROL_TWO_KEYS;
        f.game.settings.key_down = 31;  // out of the way of the default TURN RIGHT (80)
        const SteerResult r = steer_once(f, c.current, KeyPress{c.scan_code, 0});
        SCOPED_TRACE(::testing::Message()
                     << "direction " << int(dir_number(c.current)) << " scan " << int(c.scan_code));
        EXPECT_EQ(r.direction, c.expected_direction);
        EXPECT_EQ(r.piece, c.expected_piece);
        EXPECT_EQ(r.keys_left, 0u);
    }
}

// The sides of the cell that a piece joins: N, E, S, W as 0 to 3, the
// numbers of the directions that leave by them.
std::set<int> piece_sides(std::uint8_t piece) {
    switch (piece) {
        case SPR_BODY_V:
            return {0, 2};
        case SPR_BODY_H:
            return {1, 3};
        case SPR_BEND_SE:
            return {2, 1};
        case SPR_BEND_SW:
            return {2, 3};
        case SPR_BEND_NE:
            return {0, 1};
        case SPR_BEND_NW:
            return {0, 3};
        default:
            return {};
    }
}

// Every piece the tables hand out joins the side the snake came in by (the
// side opposite its old direction) with the side of its new direction.
TEST(RoundSteering, EveryPieceJoinsTheSideEnteredByWithTheSideOfTheNewDirection) {
    for (std::size_t d = 0; d < 4; ++d) {
        const int entered_by = (static_cast<int>(d) + 2) % 4;
        for (std::size_t k = 0; k < 4; ++k) {
            const Direction next = FourKeyDirection[d][k];
            if (next == STOP) {
                EXPECT_EQ(static_cast<int>(k), entered_by) << "only the reversing key stops";
                continue;
            }
            EXPECT_EQ(piece_sides(FourKeyPiece[d][k]),
                      (std::set<int>{entered_by, dir_number(next)}))
                << d << " " << k;
        }
        for (std::size_t t = 0; t < 2; ++t) {
            const int next = dir_number(TwoKeyDirection[d][t]);
            EXPECT_EQ((next - static_cast<int>(d) + 4) % 4, t == 0 ? 3 : 1)
                << "a quarter turn to the snake's side";
            EXPECT_EQ(piece_sides(TwoKeyPiece[d][t]), (std::set<int>{entered_by, next}));
        }
    }
}

TEST(RoundSteering, EscStopsInBothModesAndLeavesThePieceAsItWas) {
    for (const std::uint8_t mode : {CONTROL_FOUR_KEYS, CONTROL_TWO_KEYS}) {
        RoundFixture f;
        f.game.settings.control_mode = mode;
        f.round().direction = UP;
        f.fake.keys.push_back(KeyPress{1, 27});
        // A bend still pending must come back untouched.
        EXPECT_EQ(steer(f.game.machine, f.game.settings, f.round().direction, SPR_BEND_NE),
                  SPR_BEND_NE);
        EXPECT_EQ(f.round().direction, STOP);
    }
}

TEST(RoundSteering, AnUnconfiguredKeyIsConsumedAndChangesNothing) {
    RoundFixture f;
    f.fake.keys.push_back(KeyPress{57, ' '});
    f.fake.keys.push_back(KeyPress{SCAN_UP, 0});
    f.round().direction = RIGHT;
    EXPECT_EQ(steer(f.game.machine, f.game.settings, f.round().direction, SPR_BODY_H), SPR_BODY_H);
    EXPECT_EQ(f.round().direction, RIGHT);
    EXPECT_EQ(f.fake.keys.size(), 1u) << "exactly one key a call";
}

struct KeyOrderCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t key_up, key_right, key_down, key_left;
    std::uint8_t scan_code;
    KeyIndex expected_index;
    Direction current;
    Direction expected_direction;
};

// When configured keys share a scan code, up is compared first, then right,
// down and left.
TEST(RoundSteering, SharedScanCodesAreDecidedByTheOrderUpRightDownLeft) {
    const std::array<KeyOrderCase, 6> cases{{
        // Two-key defaults: TURN RIGHT 80 equals key_down and still turns right.
        {"turn right equal to key_down", CONTROL_TWO_KEYS, 72, 80, 80, 75, 80, KeyIndex::KEY_RIGHT,
         UP, RIGHT},
        {"turn left equal to key_up", CONTROL_TWO_KEYS, 72, 77, 80, 72, 72, KeyIndex::KEY_UP, UP,
         UP},
        {"turn right equal to key_up", CONTROL_TWO_KEYS, 72, 72, 80, 75, 72, KeyIndex::KEY_UP,
         RIGHT, RIGHT},
        {"turn left equal to key_down", CONTROL_TWO_KEYS, 72, 77, 80, 80, 80, KeyIndex::KEY_DOWN,
         LEFT, LEFT},
        {"four keys, right equal to up", CONTROL_FOUR_KEYS, 72, 72, 80, 75, 72, KeyIndex::KEY_UP,
         RIGHT, UP},
        {"four keys, left equal to down", CONTROL_FOUR_KEYS, 72, 77, 80, 80, 80, KeyIndex::KEY_DOWN,
         LEFT, DOWN},
    }};
    for (const KeyOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoundFixture f;
        GameSettings& s = f.game.settings;
        s.control_mode = c.mode;
        s.key_up = c.key_up;
        s.key_right = c.key_right;
        s.key_down = c.key_down;
        s.key_left = c.key_left;
        f.round().direction = c.current;
        EXPECT_EQ(key_index(f.game.settings, f.round().direction, c.scan_code), c.expected_index);
        EXPECT_EQ(f.round().direction, c.current) << "classifying alone turns nothing";
        EXPECT_EQ(steer_once(f, c.current, KeyPress{c.scan_code, 0}).direction,
                  c.expected_direction);
    }
}

TEST(RoundSteering, EscIsOnlyEscWhenNoConfiguredKeyHoldsItsScanCode) {
    RoundFixture f;
    f.round().direction = LEFT;
    EXPECT_EQ(key_index(f.game.settings, f.round().direction, 1), KeyIndex::KEY_ESC);
    EXPECT_EQ(f.round().direction, STOP);

    RoundFixture g;
    g.game.settings.key_left = 1;  // a steering key on Esc's scan code
    g.round().direction = UP;
    EXPECT_EQ(key_index(g.game.settings, g.round().direction, 1), KeyIndex::KEY_LEFT);
    EXPECT_EQ(g.round().direction, UP);
    EXPECT_EQ(key_index(g.game.settings, g.round().direction, 2), KeyIndex::KEY_OTHER);
}

}  // namespace
}  // namespace coilix
