// Pop-up dialogs driven by keyboard events and SDL's virtual game controllers:
// navigation and its bounds, confirm and the returned choice for every kind,
// back and pause from any controller, an owner's controller against the
// others, the icon picker's grid, selection by option, and the bounds kept on
// what callers write into an open pop-up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Input.h"
#include "PopUp.h"
#include "Session.h"
#include "VirtualPad.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"

namespace P = Common::PopUp;
using brisvel::u32;
using testsupport::VirtualPad;

namespace {

// One frame at 60 Hz. Frame turns it into 16666 whole microseconds of fake time (1e6 / 60 =
// 16666.67, cut by the cast), while Update gets the float itself.
const float kDt = 1.0f / 60.0f;
// The time Clock reports. SetUp puts it back to the same start, so every test begins from the same
// instant.
brisvel::i64 sNow = 1000000;
// Installed as the time source in SetUp, so time moves only when Frame adds to sNow.
brisvel::i64 Clock() { return sNow; }

// One input: a key of the keyboard, or a button of virtual pad `pad`.
struct Press {
    // The key code, read only when pad is negative.
    u32 key;
    // Index into the fixture's pads; -1 sends the press through the keyboard path in Set.
    int pad;
    // Ignored on the keyboard path, which always carries SDL_CONTROLLER_BUTTON_INVALID.
    SDL_GameControllerButton button;
};
// Key('S') and the like pass the character's code as the key.
Press Key(u32 key) { return Press{key, -1, SDL_CONTROLLER_BUTTON_INVALID}; }
// Key 0 is never read, since Set branches on pad alone.
Press Pad(int pad, SDL_GameControllerButton b) { return Press{0, pad, b}; }

const Press kUp = Key(38), kDown = Key(40), kLeft = Key(37), kRight = Key(39), kEnter = Key(13), kEscape = Key(27);

// Starts the kernel on the fake clock with session and input. Pads a test attaches live in the
// fixture and are detached before the kernel ends.
class PopUpInput : public ::testing::Test {
protected:
    // The clock is reset and installed before Kernel_Begin, so the kernel starts on fake time.
    // Session and Input are set up only after the kernel is up.
    void SetUp() override {
        sNow = 1000000;
        brisvel::Time_SetSource(Clock);
        config.applicationName = "velmorack-popup-test";
        // With a zero interval, AttachPads expects new pads to read as connected after one Frame.
        config.gamepadPollInterval = 0.0f;
        brisvel::Kernel_Begin(config);
        Common::Session::Init();
        Common::Input::Init();
    }
    // Undoes SetUp in reverse: input first, then the pads, then the kernel, and finally the fake
    // clock is removed.
    void TearDown() override {
        Common::Input::Shutdown();
        for (VirtualPad& p : pads) p.detach();
        brisvel::Kernel_End();
        brisvel::Time_SetSource(nullptr);
    }

    // The kernel update comes before Input::Update so events dispatched by Set are seen this
    // frame. Callers run the pop-up's Update after this.
    void Frame() {
        sNow += brisvel::i64(kDt * 1e6f);
        brisvel::Kernel_Update();
        Common::Input::Update(kDt);
    }
    // Neither path is seen by the pop-up until the next Frame: the key goes out as a kernel event,
    // and the pad changes its virtual button state.
    void Set(const Press& p, bool down) {
        if (p.pad < 0) {
            brisvel::KeyEvent e;
            e.type = down ? brisvel::kInputEventKeyDown : brisvel::kInputEventKeyUp;
            e.key = p.key;
            brisvel::Event_DispatchEvent(&e);
        } else {
            pads[size_t(p.pad)].button(p.button, down);
        }
    }
    // Presses and releases the input, updating the pop-up on both frames;
    // the result of the frame on which it went down. The release frame must
    // leave the pop-up open.
    int Step(P::PopUp& popup, const Press& p) {
        Set(p, true);
        Frame();
        // Called after Frame, so input already holds the down state for this frame.
        int result = popup.Update(kDt);
        Set(p, false);
        Frame();
        EXPECT_EQ(popup.Update(kDt), -1) << "a release does nothing";
        return result;
    }
    // A deque keeps earlier VirtualPad objects in place as more are added. One Frame then lets
    // Input see them, and controllers 0 to n-1 must all read as connected.
    void AttachPads(int n) {
        for (int i = 0; i < n; ++i) {
            pads.emplace_back();
            pads.back().attach();
        }
        Frame();
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Common::Input::Connected(i));
    }

    brisvel::KernelConfig config;
    std::deque<VirtualPad> pads;
};

// Copies the first optionCount entries, so lists can be compared with expected vectors.
std::vector<int> Options(const P::PopUp& p) { return std::vector<int>(p.options, p.options + p.optionCount); }

}  // namespace

// For each kind, a probe checks its entries, its default level name and centring on 1920 x 1080.
// Then, for each entry i, a fresh pop-up takes i Downs and a confirm.
TEST_F(PopUpInput, EveryKindOffersItsRowsOptionsAndConfirmReturnsTheSelectedOne) {
    const struct {
        P::Type type;
        std::vector<int> options;
    } kinds[] = {
        {P::kTypePaused, {0, 1, 3, 4}},
        {P::kTypePausedBattery, {0, 1, 18, 4}},
        {P::kTypeGameOver, {2, 3, 4}},
        {P::kTypeArenaActions, {5, 6, 7}},
        {P::kTypeDeleteArena, {8, 9}},
        {P::kTypeEditorPaused, {0, 10, 11, 14}},
        {P::kTypeQuitLevelBuilder, {8, 9}},
        {P::kTypeSaveYourLevel, {12, 13, 11}},
        {P::kTypeSelectAnIcon, {}},
        {P::kTypeInstructions, {}},
        {P::kTypeConfirmOptionReset, {9, 8}},
        {P::kTypeInvalidLevel, {0}},
        {P::kTypeSaveCorrupt, {15, 9}},
        {P::kTypeNotSaveOwner, {15, 9}},
        {P::kTypeLoadFailed, {15, 9}},
        {P::kTypeNotEnoughSpace, {0}},
        {P::kTypeSaveFailed, {17, 9}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        P::PopUp probe(k.type, -1, nullptr);
        ASSERT_EQ(Options(probe), k.options);
        // Centred and floored: a height of 591 gives y = floor(489 * 0.5) = floor(244.5) = 244.
        EXPECT_EQ(probe.x, std::floor((1920.0f - P::Popups[k.type].width) * 0.5f));
        EXPECT_EQ(probe.y, std::floor((1080.0f - P::Popups[k.type].height) * 0.5f));
        EXPECT_STREQ(probe.levelName, "CUSTOM");
        // The icon picker and the control sheet have no entries; later tests cover their confirm.
        if (k.options.empty()) continue;
        // Down i times from the top, then confirm: entry i (NameYourLevel
        // never closes the dialog).
        for (size_t i = 0; i < k.options.size(); ++i) {
            P::PopUp popup(k.type, -1, nullptr);
            for (size_t n = 0; n < i; ++n) EXPECT_EQ(Step(popup, kDown), -1);
            EXPECT_EQ(popup.selected, int(i));
            EXPECT_EQ(popup.GetHover(), k.options[i]);
            // Confirming NameYourLevel returns -1, as for no choice.
            int expected = k.options[i] == P::kOptionNameYourLevel ? -1 : k.options[i];
            EXPECT_EQ(Step(popup, kEnter), expected) << "entry " << i;
        }
    }
}

// Each case starts a fresh four-entry Paused pop-up. The selection is recorded after every step,
// so a case fails on the first press that moves past an end.
TEST_F(PopUpInput, NavigationStopsAtBothEnds) {
    // Presses on a four-entry list and the selection after each.
    const struct {
        const char* what;
        std::vector<Press> presses;
        std::vector<int> selected;
    } cases[] = {
        {"up on the first entry keeps it", {kUp, kUp}, {0, 0}},
        {"down to the last and beyond", {kDown, kDown, kDown, kDown, kDown}, {1, 2, 3, 3, 3}},
        {"down then up", {kDown, kDown, kUp, kUp, kUp}, {1, 2, 1, 0, 0}},
        {"the d-pad of a pad", {Pad(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN), Pad(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                              Pad(0, SDL_CONTROLLER_BUTTON_DPAD_UP)}, {1, 2, 1}},
        {"W and S", {Key('S'), Key('S'), Key('W')}, {1, 2, 1}},
    };
    // One pad is enough for the d-pad case, which uses only Pad(0, …).
    AttachPads(1);
    for (const auto& c : cases) {
        P::PopUp popup(P::kTypePaused, -1, nullptr);
        std::vector<int> seen;
        for (const Press& p : c.presses) {
            EXPECT_EQ(Step(popup, p), -1) << c.what;
            seen.push_back(popup.selected);
        }
        EXPECT_EQ(seen, c.selected) << c.what;
    }
}

// Every kind but the icon picker, every closer, with no owner and with owner 2, must return 0.
TEST_F(PopUpInput, BackAndPauseCloseWithResumeFromAnyController) {
    AttachPads(3);
    const struct {
        const char* what;
        Press press;
    } closers[] = {
        {"Escape", kEscape},
        {"B on pad 0", Pad(0, SDL_CONTROLLER_BUTTON_B)},
        {"Start on pad 1", Pad(1, SDL_CONTROLLER_BUTTON_START)},
        {"B on pad 2", Pad(2, SDL_CONTROLLER_BUTTON_B)},
    };
    for (int type = 0; type < P::kTypeCount; ++type) {
        if (type == P::kTypeSelectAnIcon) continue;
        for (const auto& c : closers)
            for (int owner : {-1, 2}) {
                P::PopUp popup(P::Type(type), owner, nullptr);
                // Where a kind has more than one entry, this Down moves the selection off entry 0,
                // so the 0 returned next cannot come from confirming the first entry.
                EXPECT_EQ(Step(popup, kDown), -1);
                EXPECT_EQ(Step(popup, c.press), 0) << c.what << ", type " << type << ", owner " << owner;
            }
    }
}

// All steps share one GameOver pop-up, so the selection carries over. Pads 0 and 1 change nothing,
// while pad 2 and the keyboard move the selection to entry 2 and confirm it.
TEST_F(PopUpInput, AnOwnedPopUpHearsOnlyItsControllerAndTheKeyboard) {
    AttachPads(3);
    P::PopUp popup(P::kTypeGameOver, 2, nullptr);
    const struct {
        const char* what;
        Press press;
        int result;
        int selected;
    } steps[] = {
        {"down on pad 0", Pad(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN), -1, 0},
        {"confirm on pad 0", Pad(0, SDL_CONTROLLER_BUTTON_A), -1, 0},
        {"confirm on pad 1", Pad(1, SDL_CONTROLLER_BUTTON_A), -1, 0},
        {"down on pad 2", Pad(2, SDL_CONTROLLER_BUTTON_DPAD_DOWN), -1, 1},
        {"down on the keyboard", kDown, -1, 2},
        {"up on pad 1", Pad(1, SDL_CONTROLLER_BUTTON_DPAD_UP), -1, 2},
        {"confirm on pad 2", Pad(2, SDL_CONTROLLER_BUTTON_A), P::kOptionMainMenu, 2},
        {"confirm on the keyboard", kEnter, P::kOptionMainMenu, 2},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Step(popup, s.press), s.result) << s.what;
        EXPECT_EQ(popup.selected, s.selected) << s.what;
    }
    // Without an owner, every controller answers.
    P::PopUp any(P::kTypeGameOver, -1, nullptr);
    EXPECT_EQ(Step(any, Pad(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN)), -1);
    // With no owner, pad 1 moves to entry 1 and pad 0 confirms it, giving GameOver's second
    // option.
    EXPECT_EQ(Step(any, Pad(0, SDL_CONTROLLER_BUTTON_A)), P::kOptionGameSetup);
}

// The moves show a grid of rows of six over 24 icons. Left and right stop at row ends (5 stays on
// Right, 6 stays on Left), and Up and Down stop at the first and last rows (4 up and 19 down
// stay). Down from 17 reaches 23.
TEST_F(PopUpInput, TheIconPickerMovesOnItsGrid) {
    const struct {
        int from;
        Press press;
        int to;
    } moves[] = {
        {5, kRight, 5},   {4, kRight, 5},   {0, kLeft, 0},   {6, kLeft, 6},   {7, kLeft, 6},   {22, kRight, 23},
        {23, kRight, 23}, {19, kDown, 19},  {17, kDown, 23}, {0, kDown, 6},   {4, kUp, 4},     {6, kUp, 0},
        {23, kUp, 17},    {12, Key('D'), 13}, {13, Key('A'), 12},
    };
    for (const auto& m : moves) {
        P::PopUp popup(P::kTypeSelectAnIcon, -1, nullptr);
        popup.selected = m.from;
        EXPECT_EQ(Step(popup, m.press), -1);
        EXPECT_EQ(popup.selected, m.to) << "from " << m.from << " by key " << m.press.key;
    }
    // Right then Down goes 0 to 1 to 7. Confirm returns the icon's index, and the pop-up keeps
    // taking input afterwards.
    P::PopUp popup(P::kTypeSelectAnIcon, -1, nullptr);
    EXPECT_EQ(Step(popup, kRight), -1);
    EXPECT_EQ(Step(popup, kDown), -1);
    EXPECT_EQ(Step(popup, kEnter), 7) << "confirm returns the icon";
    EXPECT_EQ(Step(popup, kEscape), -2) << "back leaves without an icon";

    // A value written by the caller outside the grid is brought back onto it.
    popup.selected = 40;
    // Out-of-range values are brought into 0 to 23 at confirm: 40 becomes 23, and -3 becomes 0.
    EXPECT_EQ(Step(popup, kEnter), 23);
    popup.selected = -3;
    EXPECT_EQ(Step(popup, kEnter), 0);
}

// The control sheet has no entries, so Down keeps 0. Confirm returns the kind's own value rather
// than an option, and Escape returns 0.
TEST_F(PopUpInput, TheControlSheetClosesWithItsOwnTypeOnConfirm) {
    P::PopUp sheet(P::kTypeInstructions, -1, nullptr);
    EXPECT_EQ(Step(sheet, kDown), -1);
    EXPECT_EQ(sheet.selected, 0) << "no entry to move to";
    EXPECT_EQ(sheet.GetHover(), P::kOptionNone);
    EXPECT_EQ(Step(sheet, kEnter), P::kTypeInstructions);
    EXPECT_EQ(Step(sheet, kEscape), 0);
}

// SaveYourLevel's list is {12, 13, 11}. SetSelection moves to the entry holding the option and
// puts the pointer there at once. An option not in the list leaves the previous selection, so Quit
// keeps the 2 left by Save.
TEST_F(PopUpInput, SelectionByOptionAndTheListsBound) {
    const struct {
        P::Option option;
        int selected;
    } cases[] = {
        {P::kOptionSelectAnIcon, 1}, {P::kOptionSave, 2}, {P::kOptionQuit, 2},  // not in the list: unchanged
        {P::kOptionNameYourLevel, 0},
    };
    P::PopUp popup(P::kTypeSaveYourLevel, -1, nullptr);
    for (const auto& c : cases) {
        popup.SetSelection(c.option);
        EXPECT_EQ(popup.selected, c.selected) << c.option;
        EXPECT_EQ(popup.cursor, float(c.selected)) << "the pointer jumps";
    }
    popup.SetSelection(P::kOptionSelectAnIcon);
    EXPECT_EQ(Step(popup, kEnter), P::kOptionSelectAnIcon);

    // On an empty list the selection stays at 0.
    P::PopUp empty(P::kTypeInstructions, -1, nullptr);
    empty.SetSelection(P::kOptionNone);
    EXPECT_EQ(empty.selected, 0);

    // A full list keeps its four entries.
    P::PopUp full(P::kTypePaused, -1, nullptr);
    // Paused already has four entries, so the extra one is dropped. GameOver has three, so it
    // gains Quit as a fourth.
    full._AddItem(P::kOptionQuit);
    EXPECT_EQ(Options(full), (std::vector<int>{0, 1, 3, 4}));
    P::PopUp three(P::kTypeGameOver, -1, nullptr);
    three._AddItem(P::kOptionQuit);
    EXPECT_EQ(Options(three), (std::vector<int>{2, 3, 4, 14}));
}

// In one frame the pointer covers 20 * kDt = 0.333 of the one-entry gap. Over 30 more frames it
// must rise every frame without passing 1.
TEST_F(PopUpInput, ThePointerGlidesToTheSelectionWithoutOvershooting) {
    P::PopUp popup(P::kTypePaused, -1, nullptr);
    Set(kDown, true);
    Frame();
    popup.Update(kDt);
    Set(kDown, false);
    EXPECT_NEAR(popup.cursor, 20.0f * kDt, 1e-5f) << "a third of the way in one frame";
    float last = popup.cursor;
    for (int i = 0; i < 30; ++i) {
        Frame();
        popup.Update(kDt);
        EXPECT_GT(popup.cursor, last);
        EXPECT_LE(popup.cursor, 1.0f);
        last = popup.cursor;
    }
    EXPECT_NEAR(popup.cursor, 1.0f, 1e-3f);
    // Long frames land on the selection instead of swinging past it.
    Set(kDown, true);
    Frame();
    // A step of 0.1 would move 20 * 0.1 = 2 gaps, twice the distance left. The pointer must stop
    // exactly on entry 2.
    popup.Update(0.1f);
    Set(kDown, false);
    EXPECT_EQ(popup.cursor, 2.0f);
    Frame();
    // A negative step leaves the pointer where it is.
    popup.Update(-1.0f);
    EXPECT_EQ(popup.cursor, 2.0f);
}

// Covers titles and out-of-range kinds.
TEST_F(PopUpInput, TitlesAndUnknownKinds) {
    {
        // The caller's title is copied: it need not outlive the call.
        std::string name = "ARENA 51";
        P::PopUp popup(P::kTypeArenaActions, -1, name.c_str());
        name.assign("changed!");
        EXPECT_STREQ(popup.title, "ARENA 51");
    }
    {
        // Without a text table the key stands for its text; a row without a
        // title key and no text has an empty title.
        P::PopUp paused(P::kTypePaused, -1, nullptr);
        EXPECT_STREQ(paused.title, "Paused");
        P::PopUp untitled(P::kTypeArenaActions, -1, nullptr);
        EXPECT_STREQ(untitled.title, "");
    }
    {
        std::string longTitle(300, 'x');
        P::PopUp popup(P::kTypeArenaActions, -1, longTitle.c_str());
        // A longer title is cut so that kTitleSize - 1 characters and the terminator fit.
        EXPECT_EQ(std::strlen(popup.title), size_t(P::kTitleSize - 1));
    }
    // -1, 17 and 1000 all fall back to Paused and its list. 17 equals the number of kinds listed
    // in the first test.
    for (int bad : {-1, 17, 1000}) {
        P::PopUp popup(P::Type(bad), -1, nullptr);
        EXPECT_EQ(popup.type, P::kTypePaused) << bad;
        EXPECT_EQ(Options(popup), (std::vector<int>{0, 1, 3, 4}));
    }
}
