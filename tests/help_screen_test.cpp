// The help screen: its page, its prompts and the control set-up it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/layout.h"
#include "screen/sprite_set.h"
#include "shell/help_screen.h"
#include "shell/help_text.h"
#include "state/game.h"
#include "support/fake_platform.h"

namespace coilix {
namespace {

using testing::FakePlatform;

// Keys as the keyboard service delivers them: scan code and character.
constexpr KeyPress KEY_ESC{1, 27};
constexpr KeyPress KEY_ENTER{28, 13};
constexpr KeyPress KEY_2{3, '2'};
constexpr KeyPress KEY_4{5, '4'};
constexpr KeyPress KEY_3{4, '3'};
constexpr KeyPress KEY_A{30, 'a'};
constexpr KeyPress KEY_Z{44, 'z'};
constexpr KeyPress KEY_X{45, 'x'};
constexpr KeyPress KEY_J{36, 'j'};
constexpr KeyPress KEY_CAPITAL_K{37, 'K'};
// A character of 0 means the key has no character of its own, so only the scan code tells F1 and
// the cursor keys apart.
constexpr KeyPress KEY_F1{59, 0};
constexpr KeyPress KEY_LEFT{75, 0};
constexpr KeyPress KEY_RIGHT{77, 0};
// The keypad digits share scan codes with cursor keys: KEYPAD_4 and KEY_LEFT are both 75. Only the
// character differs, so the cases using them show that the mode prompt goes by the character.
constexpr KeyPress KEYPAD_2{80, '2'};
constexpr KeyPress KEYPAD_4{75, '4'};
// A key left in the buffer to see how many keys the help screen took.
constexpr KeyPress SENTINEL{57, ' '};

// Records the screen every time the game hands it over, that is right
// before each keyboard read: the prompts as the player saw them.
class RecordingPlatform : public FakePlatform {
  public:
    // One copy per hand-over, in order, so frames[n] is the screen just before key n (from 0) is
    // read.
    std::vector<FrameBuffer> frames{};
    void present(const FrameBuffer& frame) override {
        FakePlatform::present(frame);
        frames.push_back(frame);
    }
};

// Settings that differ from the program-start values in every key, so that
// an untouched field shows as untouched.
GameSettings odd_settings() {
    // Sound and level keep their default values; only the mode and the four keys are set here.
    GameSettings settings;
    settings.control_mode = CONTROL_TWO_KEYS;
    settings.key_up = 17;
    settings.key_down = 31;
    settings.key_left = 30;
    settings.key_right = 32;
    return settings;
}

// Sound and level are compared too, so a control set-up that changed either of them would fail.
bool same_settings(const GameSettings& a, const GameSettings& b) {
    return a.sound_on == b.sound_on && a.level == b.level && a.control_mode == b.control_mode &&
           a.key_up == b.key_up && a.key_down == b.key_down && a.key_left == b.key_left &&
           a.key_right == b.key_right;
}

std::string describe(const GameSettings& s) {
    return "mode " + std::to_string(s.control_mode) + " up " + std::to_string(s.key_up) + " down " +
           std::to_string(s.key_down) + " left " + std::to_string(s.key_left) + " right " +
           std::to_string(s.key_right);
}

class HelpScreen : public ::testing::Test {
  protected:
    RecordingPlatform platform;
    // Must stay below platform: members are built in the order declared, and the game is built on
    // the platform.
    Game game{platform};

    // The sprite set has to be there before show_help runs; tests that make a Game of their own
    // repeat this call.
    void SetUp() override { build_sprite_set(game.machine); }

    // Queues keys at the back, so they are read in the order listed. Call it before show_help,
    // which does all its reading before it returns.
    void press(std::initializer_list<KeyPress> keys) {
        for (const KeyPress key : keys) {
            platform.keys.push_back(key);
        }
    }
};

struct SetUpCase {
    std::string_view name{};
    std::vector<KeyPress> keys{};
    // The complete settings after the call, including the fields that must stay as they were.
    GameSettings expected{};
};

// The arguments go up, down, left, right, while the four-key prompts ask for left, up, right,
// down. The keys a, z, x, j (30, 44, 45, 36) are therefore expected as 44, 36, 30, 45.
GameSettings with(std::uint8_t mode, std::uint8_t up, std::uint8_t down, std::uint8_t left,
                  std::uint8_t right) {
    GameSettings settings = odd_settings();
    settings.control_mode = mode;
    settings.key_up = up;
    settings.key_down = down;
    settings.key_left = left;
    settings.key_right = right;
    return settings;
}

// Every case starts from odd_settings (two-key mode, keys 17, 31, 30, 32)
// and leaves SENTINEL unread when the help screen took what it should.
TEST_F(HelpScreen, ControlSetUpStoresWhatTheKeysSay) {
    const GameSettings start = odd_settings();
    // Esc is never stored as a key: each prompt has its own default for it. For the left key that
    // is 79 in two-key mode but 75 in four-key mode.
    const std::vector<SetUpCase> cases{
        {"two keys, turn keys z and x: up and down keep their values",
         {KEY_2, KEY_Z, KEY_X},
         with(CONTROL_TWO_KEYS, 17, 31, 44, 45)},
        {"two keys, Esc at both prompts: keypad 1 and 2",
         {KEY_2, KEY_ESC, KEY_ESC},
         with(CONTROL_TWO_KEYS, 17, 31, 79, 80)},
        {"two keys, Esc only for TURN RIGHT",
         {KEY_2, KEY_J, KEY_ESC},
         with(CONTROL_TWO_KEYS, 17, 31, 36, 80)},
        {"two keys, Esc only for TURN LEFT",
         {KEY_2, KEY_ESC, KEY_Z},
         with(CONTROL_TWO_KEYS, 17, 31, 79, 44)},
        {"two keys chosen with the keypad's 2",
         {KEYPAD_2, KEY_ESC, KEY_ESC},
         with(CONTROL_TWO_KEYS, 17, 31, 79, 80)},
        {"four keys in the order left, up, right, down",
         {KEY_4, KEY_A, KEY_Z, KEY_X, KEY_J},
         with(CONTROL_FOUR_KEYS, 44, 36, 30, 45)},
        {"four keys, Esc at all four prompts: the cursor keys",
         {KEY_4, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC},
         with(CONTROL_FOUR_KEYS, 72, 80, 75, 77)},
        {"four keys, Esc for GO UP and GO DOWN only",
         {KEY_4, KEY_A, KEY_ESC, KEY_X, KEY_ESC},
         with(CONTROL_FOUR_KEYS, 72, 80, 30, 45)},
        {"four keys chosen with the keypad's 4",
         {KEYPAD_4, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC},
         with(CONTROL_FOUR_KEYS, 72, 80, 75, 77)},
        {"Enter, a function key and one key twice are stored by scan code",
         {KEY_4, KEY_ENTER, KEY_F1, KEY_A, KEY_A},
         with(CONTROL_FOUR_KEYS, 59, 30, 28, 30)},
        {"a cursor key at a key prompt is one key",
         {KEY_2, KEY_RIGHT, KEY_LEFT},
         with(CONTROL_TWO_KEYS, 17, 31, 77, 75)},
        {"Esc at the mode prompt changes nothing", {KEY_ESC}, start},
        {"Enter at the mode prompt changes nothing", {KEY_ENTER}, start},
        {"a letter at the mode prompt changes nothing", {KEY_A}, start},
        {"K at the mode prompt changes nothing", {KEY_CAPITAL_K}, start},
        {"another digit at the mode prompt changes nothing", {KEY_3}, start},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // A new platform and game for each case, so that neither unread keys nor changed settings
        // reach the next one.
        RecordingPlatform case_platform;
        Game case_game{case_platform};
        build_sprite_set(case_game.machine);
        case_game.settings = start;
        for (const KeyPress key : c.keys) {
            case_platform.keys.push_back(key);
        }
        // Placed behind the case's keys: one read too many empties the queue, and one too few
        // leaves two keys in it.
        case_platform.keys.push_back(SENTINEL);
        show_help(case_game.machine, case_game.settings);
        EXPECT_TRUE(same_settings(case_game.settings, c.expected))
            << "got " << describe(case_game.settings) << ", want " << describe(c.expected);
        // Ends the whole test at the first miscounted case, because front() below needs a queue
        // that is not empty.
        ASSERT_EQ(case_platform.keys.size(), 1U) << "the help screen took too few or too many keys";
        EXPECT_EQ(case_platform.keys.front().scan_code, SENTINEL.scan_code);
    }
}

// The mode prompt reads a single character. For a cursor key that is the 0, and the scan code
// stays behind as the next character. The key prompts differ: they take a cursor key whole.
TEST_F(HelpScreen, ExtendedKeyAtModePromptLeavesItsScanCodeForTheMenu) {
    game.settings = odd_settings();
    press({KEY_LEFT, SENTINEL});
    show_help(game.machine, game.settings);
    EXPECT_TRUE(same_settings(game.settings, odd_settings())) << describe(game.settings);
    // The menu's next character is the scan code 75, the code of "K".
    EXPECT_EQ(read_char(game.machine), 'K');
    // The space comes next, so the cursor key left exactly one character behind.
    EXPECT_EQ(read_char(game.machine), ' ');
}

// The message bar as show_message leaves it for this text, drawn apart.
FrameBuffer message_bar_with(int x, std::string_view text) {
    // A machine of its own keeps this drawing off the screen under test. The frame is returned by
    // value, so it outlives the machine.
    FakePlatform other;
    Machine machine{other};
    show_message(machine, x, 1, text);
    return machine.graphics.frame;
}

// Compares pixels, since the screen holds no text to read back. The differences are counted first,
// so a wrong prompt gives one failure and not one per pixel.
void expect_message_bar(const FrameBuffer& frame, int x, std::string_view text) {
    const FrameBuffer expected = message_bar_with(x, text);
    int differing = 0;
    // The bar's bottom row belongs to it, hence <= here but < for the width.
    for (int y = MessageBar.top; y <= MessageBar.bottom; ++y) {
        for (int px = 0; px < FrameBuffer::width; ++px) {
            differing += frame.at(px, y) != expected.at(px, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "message bar does not read \"" << text << "\"";
}

TEST_F(HelpScreen, PromptsComeInTurnInTheMessageBar) {
    press({KEY_4, KEY_A, KEY_Z, KEY_X, KEY_J});
    show_help(game.machine, game.settings);
    // One frame for the mode prompt and one for each of the four keys; two-key mode below makes 1
    // + 2 = 3. The check must stop the test, as the frames are indexed next.
    ASSERT_EQ(platform.frames.size(), 5U);
    expect_message_bar(platform.frames[0], 40, "Select control mode, please");
    expect_message_bar(platform.frames[1], 3, "Press key for GO LEFT");
    expect_message_bar(platform.frames[2], 3, "Press key for GO UP");
    expect_message_bar(platform.frames[3], 3, "Press key for GO RIGHT");
    expect_message_bar(platform.frames[4], 3, "Press key for GO DOWN");
    // The last prompt stays: show_help returns without clearing it.
    expect_message_bar(game.machine.graphics.frame, 3, "Press key for GO DOWN");

    RecordingPlatform two_key_platform;
    Game two_key_game{two_key_platform};
    build_sprite_set(two_key_game.machine);
    two_key_platform.keys = {KEY_2, KEY_ESC, KEY_ESC};
    show_help(two_key_game.machine, two_key_game.settings);
    ASSERT_EQ(two_key_platform.frames.size(), 3U);
    expect_message_bar(two_key_platform.frames[0], 40, "Select control mode, please");
    expect_message_bar(two_key_platform.frames[1], 3, "Press key for TURN LEFT");
    expect_message_bar(two_key_platform.frames[2], 3, "Press key for TURN RIGHT");
}

TEST_F(HelpScreen, PromptsDoNotTouchTheHelpPage) {
    press({KEY_4, KEY_A, KEY_Z, KEY_X, KEY_J});
    show_help(game.machine, game.settings);
    // The first frame was taken at the mode prompt, when the page was already drawn; the other is
    // the screen after the last key. Rows from MessageBar.top down are left out, because the
    // prompts change them.
    const FrameBuffer& first = platform.frames.front();
    const FrameBuffer& last = game.machine.graphics.frame;
    for (int y = 0; y < MessageBar.top; ++y) {
        for (int x = 0; x < FrameBuffer::width; ++x) {
            ASSERT_EQ(first.at(x, y), last.at(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// The pictures must sit in gaps of the text: with the text alone on the
// screen, every picture's 5 x 5 square is still empty. This fails when the
// font's spacing or the gaps in the lines are off.
TEST(HelpText, PicturesSitInGapsOfTheText) {
    // Text drawing needs only a Graphics, so there is no game and no sprite set here, and no
    // picture can get onto the screen.
    Graphics g;
    clearviewport(g);
    for (const HelpLine& line : HelpText) {
        setcolor(g, line.colour);
        outtextxy(g, line.x, line.y, line.text);
    }
    // x and y are the picture's top left corner: one at x = 10 would cover columns 10 to 14.
    for (const HelpPicture& picture : HelpPictures) {
        for (int y = picture.y; y < picture.y + SPRITE_SIZE; ++y) {
            for (int x = picture.x; x < picture.x + SPRITE_SIZE; ++x) {
                // Does not stop at the first hit, so a failing run lists every covered pixel,
                // which shows how far a gap is off.
                EXPECT_EQ(g.frame.at(x, y), 0)
                    << "sprite " << picture.sprite << " at (" << picture.x << ", " << picture.y
                    << ") covers a letter at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
}  // namespace coilix
