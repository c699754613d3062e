// The left stick as cursor keys: pressed well over, let go near the middle.
#include "platform/keyboard/gamepad_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard/hid_keyboard.h"

namespace coilix {
namespace {

TEST(StickKeys, PressesFarOutLetsGoNearTheMiddleAndSwitchesDirections) {
    struct Step {
        int x;
        int y;
        std::optional<int> released;
        std::optional<int> pressed;
    };
    const Step steps[] = {
        {15000, 0, {}, {}},                    // not far enough yet
        {25000, 3000, {}, hid::RIGHT},         // over: right
        {32767, 0, {}, {}},                    // still right: no second press
        {15000, 0, {}, {}},                    // back a little: still held
        {5000, 0, hid::RIGHT, {}},             // near the middle: let go
        {0, -30000, {}, hid::UP},              // up
        {-30000, -20000, hid::UP, hid::LEFT},  // round to the left
        {-20000, 25000, hid::LEFT, hid::DOWN},
        {0, 0, hid::DOWN, {}},
        {0, 0, {}, {}},
    };
    StickKeys stick;
    for (const Step& step : steps) {
        const StickKeys::Change change = stick.move(step.x, step.y);
        EXPECT_EQ(change.released_usage, step.released) << step.x << ", " << step.y;
        EXPECT_EQ(change.pressed_usage, step.pressed) << step.x << ", " << step.y;
    }
}

// Each button stands for a key that types what the title and the round
// expect of it.
TEST(PadButtons, ActAsTheCursorKeysEnterEscAndTheTitlesLetters) {
    const auto typed = [](PadButton button) {
        const std::optional<KeyPress> key = pc_key_for_usage(key_usage_of(button), {}, '\0');
        return key ? std::make_pair(int{key->scan_code}, int{key->char_code})
                   : std::make_pair(-1, -1);
    };
    EXPECT_EQ(typed(PadButton::dpad_up), std::make_pair(72, 0));
    EXPECT_EQ(typed(PadButton::dpad_down), std::make_pair(80, 0));
    EXPECT_EQ(typed(PadButton::dpad_left), std::make_pair(75, 0));
    EXPECT_EQ(typed(PadButton::dpad_right), std::make_pair(77, 0));
    EXPECT_EQ(typed(PadButton::a), typed(PadButton::start));
    EXPECT_EQ(typed(PadButton::a).second, 13);
    EXPECT_EQ(typed(PadButton::b), typed(PadButton::back));
    EXPECT_EQ(typed(PadButton::b).second, 27);
    EXPECT_EQ(typed(PadButton::x).second, 'l');
    EXPECT_EQ(typed(PadButton::y).second, 's');
    EXPECT_EQ(typed(PadButton::left_shoulder).second, 'h');
    EXPECT_EQ(typed(PadButton::right_shoulder).second, 'k');
}

}  // namespace
}  // namespace coilix
