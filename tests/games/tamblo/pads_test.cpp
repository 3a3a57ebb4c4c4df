// The pad layer: whole and half pads, the dead zone, rumble on the virtual
// pads, and a match without pads.
#include "TambloHarness.h"
#include "brisvel/input/Gamepad.h"
#include "brisvel/input/Input.h"

using namespace tamblotest;
using Tamblo::GamePadState;
namespace GamePad = Tamblo::GamePad;

namespace {

// One SDL button and the index in GamePadState::buttons it should set; with -1 no index matches,
// so every button must read 0.
struct ButtonCase {
    SDL_GameControllerButton sdl;
    int record;  // -1: nothing
};

}  // namespace

// Each SDL button is pressed alone on pad 2 and checked against the whole button array, so a press
// that also sets a second index fails the case.
TEST_F(TambloModule, WholePadButtonsSticksAndTheDeadZone) {
    Start();
    const ButtonCase cases[] = {
        {SDL_CONTROLLER_BUTTON_A, GamePadState::kA},         {SDL_CONTROLLER_BUTTON_B, GamePadState::kB},
        {SDL_CONTROLLER_BUTTON_X, GamePadState::kX},         {SDL_CONTROLLER_BUTTON_Y, GamePadState::kY},
        {SDL_CONTROLLER_BUTTON_BACK, GamePadState::kBack},   {SDL_CONTROLLER_BUTTON_START, GamePadState::kStart},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamePadState::kL1},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamePadState::kR1},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamePadState::kL3},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GamePadState::kPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamePadState::kPadLeft},
    };
    for (const ButtonCase& c : cases) {
        Press(2, c.sdl, true);
        // A frame has to pass before GetState sees the press.
        Frame(0.001);
        GamePadState s = GamePad::GetState(2);
        for (int b = 0; b < GamePadState::kButtonCount; ++b)
            EXPECT_EQ(s.buttons[b], b == c.record ? 1 : 0) << "sdl " << c.sdl << " record " << b;
        // Released before the next case so presses never pile up across cases.
        Press(2, c.sdl, false);
    }
    // The dead zone clears a stick only when both values are small. The
    // engine pad's own dead zone is switched off to reach the values exactly.
    brisvel::Gamepad* g = brisvel::Input_GetGamepadAt(2);
    ASSERT_NE(g, nullptr);
    // Index 0 is the stick that GetState reports as leftX and leftY.
    g->setJoystickDeadzone(0, 0.0f);
    // Raw stick values in and the expected left stick out. (0.29, -0.29) has both values under 0.3
    // and reads (0, 0). (0, -0.3) keeps -0.3, so 0.3 itself lies outside the zone. Values outside
    // are passed on unscaled: 0.31 reads 0.31.
    struct StickCase {
        float x, y, outX, outY;
    } sticks[] = {{0.29f, -0.29f, 0.0f, 0.0f}, {0.31f, 0.0f, 0.31f, 0.0f}, {0.0f, -0.3f, 0.0f, -0.3f},
                  {-0.8f, 0.5f, -0.8f, 0.5f}};
    for (const StickCase& c : sticks) {
        // No frame runs between setting and reading, so GetState must see the position at once.
        g->setJoystickPosition(0, c.x, c.y);
        GamePadState s = GamePad::GetState(2);
        EXPECT_FLOAT_EQ(s.leftX, c.outX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(s.leftY, c.outY) << c.x << "," << c.y;
    }
    // A slot whose pad is not there reads all zero.
    pads[3].detach();
    // A frame lets the detach reach the pad layer.
    Frame(0.001);
    GamePadState none = GamePad::GetState(3);
    for (int b = 0; b < GamePadState::kButtonCount; ++b) EXPECT_EQ(none.buttons[b], 0);
    // Slot 7 is past the pads in use, and only its leftX is checked.
    EXPECT_EQ(GamePad::GetState(7).leftX, 0.0f) << "no such slot";
}

TEST_F(TambloModule, HalfPadsAndTheirMergedRumble) {
    Attach();
    Attach();
    FillSession();
    // Pad 0 is shared by players 1 (left half) and 3 (right half).
    Common::Session::Data* s = Common::Session::Get();
    // Player records 0 and 2 become the two halves, and record 2 is pointed at pad 0, the same pad
    // as record 0.
    s->players[0].type = Common::Session::kPlayerLeftHalf;
    s->players[2].type = Common::Session::kPlayerRightHalf;
    s->players[2].controller = 0;
    Begin();
    Frame(0.001);
    ASSERT_NE(Match(), nullptr);
    // Half 1 is the left half and half 2 the right, as the assignment records them.
    ASSERT_EQ(Tamblo::assignment[0].half, 1);
    ASSERT_EQ(Tamblo::assignment[2].half, 2);

    // On the shared pad, each SDL button lands on one half only, and -1 marks the half that sees
    // nothing. Face buttons feed the right half. The d-pad and the left shoulder feed the left
    // half: DPAD_DOWN and LEFTSHOULDER both give it kA. Start reaches both halves.
    const struct {
        SDL_GameControllerButton sdl;
        int leftRecord, rightRecord;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, -1, GamePadState::kA},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamePadState::kA, -1},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamePadState::kA, -1},
        {SDL_CONTROLLER_BUTTON_B, -1, GamePadState::kB},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamePadState::kB, -1},
        {SDL_CONTROLLER_BUTTON_Y, -1, GamePadState::kY},
        {SDL_CONTROLLER_BUTTON_START, GamePadState::kStart, GamePadState::kStart},
    };
    for (const auto& c : cases) {
        Press(0, c.sdl, true);
        Frame(0.001);
        // Slots 0 and 2 are the two players on pad 0.
        GamePadState l = GamePad::GetState(0), r = GamePad::GetState(2);
        for (int b = 0; b < GamePadState::kButtonCount; ++b) {
            EXPECT_EQ(l.buttons[b], b == c.leftRecord ? 1 : 0) << "left, sdl " << c.sdl << " record " << b;
            EXPECT_EQ(r.buttons[b], b == c.rightRecord ? 1 : 0) << "right, sdl " << c.sdl << " record " << b;
        }
        Press(0, c.sdl, false);
    }
    // Full right stick X on pad 0 moves only the right half's leftX.
    pads[0].axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Frame(0.001);
    EXPECT_NEAR(GamePad::GetState(2).leftX, 1.0f, 0.01f) << "the right half steers with the right stick";
    EXPECT_EQ(GamePad::GetState(0).leftX, 0.0f);

    // Rumble: a whole pad raises 0.1 to 0.3; a right half doubles; the halves
    // of one pad merge onto its two motors.
    float m0, m1;
    GamePad::SetVibration(1, 0.1f, 0.1f);
    GamePad::LastMotors(1, &m0, &m1);
    EXPECT_FLOAT_EQ(m0, 0.3f);
    EXPECT_FLOAT_EQ(m1, 0.3f);
    // 0.04 is reported unchanged, so the raise seen for 0.1 does not reach every value.
    GamePad::SetVibration(1, 0.04f, 0.04f);
    GamePad::LastMotors(1, &m0, &m1);
    EXPECT_FLOAT_EQ(m0, 0.04f);
    // Right half at 0.6: doubled to 1.2, then capped, so motor 0 of pad 0 reads 1.0. The right
    // half drives motor 0 and the left half motor 1.
    GamePad::SetVibration(2, 0.6f, 0.6f);
    GamePad::LastMotors(0, &m0, &m1);
    EXPECT_FLOAT_EQ(m0, 1.0f) << "right value: doubled and capped";
    GamePad::SetVibration(0, 0.5f, 0.5f);
    GamePad::LastMotors(0, &m0, &m1);
    EXPECT_FLOAT_EQ(m1, 0.5f) << "left value from the left half";
    EXPECT_FLOAT_EQ(m0, 1.0f) << "the right half's value kept";
    // The values reach the virtual pad.
    pads[0].rumble.clear();
    Steps(3);
    ASSERT_FALSE(pads[0].rumble.empty());
    // The motor values are scaled to 0..32767: 1.0 gives 32767, and 0.5 gives 16383.5, hence the
    // tolerance of 2.
    EXPECT_NEAR(pads[0].rumble.back().first, 32767, 2);
    EXPECT_NEAR(pads[0].rumble.back().second, 16383, 2);

    // With vibration off, every call stops the motors.
    Common::Save::Get()->gameRumble = 0;
    GamePad::SetVibration(0, 0.5f, 0.5f);
    GamePad::LastMotors(0, &m0, &m1);
    EXPECT_EQ(m0, 0.0f);
    EXPECT_EQ(m1, 0.0f);
    // Set back to 1 once the check is done.
    Common::Save::Get()->gameRumble = 1;
}

TEST_F(TambloModule, SlotsWithoutAPlayerReadNoPad) {
    // One against one: the session's other records are unused.
    Attach();
    Attach();
    FillSession();
    Common::Session::Data* s = Common::Session::Get();
    // Records 1 and 3 are reset and given controller -1; record 2 is moved onto pad 1.
    s->players[1] = Common::Session::Player();
    s->players[1].controller = -1;
    s->players[2].controller = 1;
    s->players[3] = Common::Session::Player();
    s->players[3].controller = -1;
    Begin();
    Frame(0.001);
    ASSERT_NE(Match(), nullptr);
    EXPECT_EQ(Tamblo::assignment[0].controller, 0);
    EXPECT_EQ(Tamblo::assignment[2].controller, 1);
    EXPECT_EQ(Tamblo::assignment[1].controller, -1) << "player 2 does not share player 3's pad";
    EXPECT_EQ(Tamblo::assignment[3].controller, -1);
    // Pad 1 reaches slot 2 only.
    Press(1, SDL_CONTROLLER_BUTTON_X, true);
    Frame(0.001);
    EXPECT_EQ(GamePad::GetState(2).buttons[GamePadState::kX], 1);
    EXPECT_EQ(GamePad::GetState(1).buttons[GamePadState::kX], 0);
}

TEST_F(TambloModule, AMatchWithoutPadsRunsOn) {
    Start(0);
    ToPlay();
    // 200 steps of play leave the match in play, and slot 0 reads no buttons.
    Steps(200);
    EXPECT_EQ(Match()->state, Tamblo::kStatePlay);
    EXPECT_EQ(Tamblo::GamePad::GetState(0).buttons[0], 0);
}
