// The window's event handling under SDL's dummy video driver: keys and mouse
// into the input delegate, focus, close and resize into the system delegate,
// raw mouse input, and the message pump's time limit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/input/Input.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"
#include "brisvel/window/Window.h"
#include "platform/os/Os.h"

using namespace brisvel;

namespace {

// Fake clock in microseconds; SetUp installs Clock as the time source before Kernel_Begin, so
// every time the kernel reads comes from sNow and moves only when a test moves it.
i64 sNow = 1000000;
i64 sHandlerCost = 0;  // microseconds each input handler takes
i64 Clock() { return sNow; }

struct Mouse {
    int type;
    int button;
    float x, y, dx, dy, wheel;
    u32 modifiers;
};

struct InputLog : InputEventDelegate {
    std::vector<u32> keys;  // key codes, key-up events with bit 31 set
    std::vector<Mouse> mice;
    // Advancing sNow inside the handler makes the message pump measure each key message as taking
    // sHandlerCost microseconds, which is what the pump time-limit test relies on.
    void key(const KeyEvent* e, bool up) {
        keys.push_back(e->key | (up ? 0x80000000u : 0u));
        sNow += sHandlerCost;
    }
    // delta[2] carries the wheel amount, so wheel events are checked through the wheel field and
    // motion deltas through dx and dy.
    void mouse(const MouseEvent* e) {
        mice.push_back(Mouse{e->type, e->button, e->position[0], e->position[1], e->delta[0], e->delta[1], e->delta[2], e->modifiers});
    }
    void keyDown(const KeyEvent* e) override { key(e, false); }
    void keyUp(const KeyEvent* e) override { key(e, true); }
    void mouseButtonDown(const MouseEvent* e) override { mouse(e); }
    void mouseButtonUp(const MouseEvent* e) override { mouse(e); }
    void mouseWheelMoved(const MouseEvent* e) override { mouse(e); }
    void mouseDragged(const MouseEvent* e) override { mouse(e); }
    void mouseMoved(const MouseEvent* e) override { mouse(e); }
    void mouseLeftWindow(const MouseEvent* e) override { mouse(e); }
    // Connection, button-down and button-up all add to one count, so tests compare totals such as
    // 1 + 40 rather than event kinds.
    int padEvents = 0;
    void gamepadConnected(const GamepadEvent*) override { ++padEvents; }
    void gamepadButtonDown(const GamepadEvent*) override { ++padEvents; }
    void gamepadButtonUp(const GamepadEvent*) override { ++padEvents; }
};

// Records system-delegate calls by name in arrival order; lastWindow keeps the window carried by
// the most recent window event.
struct SystemLog : SystemEventDelegate {
    std::vector<std::string> calls;
    Window* lastWindow = nullptr;
    void requestQuit() override { calls.push_back("quit"); }
    void applicationDidGainFocus() override { calls.push_back("appGain"); }
    void applicationWillLoseFocus() override { calls.push_back("appLose"); }
    void windowDidGainFocus(const WindowEvent* e) override { window("windowGain", e); }
    void windowWillLoseFocus(const WindowEvent* e) override { window("windowLose", e); }
    void windowDidResize(const WindowEvent* e) override { window("resize", e); }
    void window(const char* name, const WindowEvent* e) {
        calls.push_back(name);
        lastWindow = e->window;
    }
};

class WindowEvents : public ::testing::Test {
protected:
    // The clock and system delegate must be in place before Kernel_Begin; the input delegate is
    // set afterwards, and the window is created last so its events go to both logs.
    void SetUp() override {
        sNow = 1000000;
        sHandlerCost = 0;
        Time_SetSource(Clock);
        KernelConfig config;
        config.applicationName = "velmorack-window-test";
        config.systemDelegate = &system;
        config.gamepadPollInterval = 0.0f;
        Kernel_Begin(config);
        Event_SetInputDelegate(&input);
        window = Window::Create(kWindowTypeMain, 640, 480);
        // Whatever the driver reported about the new window is not under test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Mirrors SetUp in reverse; SDL's modifier state outlives the kernel, so the Alt and Shift set
    // by the mouse test would otherwise leak into the next test.
    void TearDown() override {
        delete window;
        Event_SetInputDelegate(nullptr);
        Kernel_End();
        Time_SetSource(nullptr);
        SDL_SetModState(KMOD_NONE);
    }

    // Every pushed event carries this window's ID; an event naming an unknown ID is dropped, as
    // the last test shows with 12345.
    Uint32 Id() { return SDL_GetWindowID(window->getSDLWindow()); }
    void PushWindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Id();
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }
    // Only sym and mod are filled in; the scancode stays zero, so the key code must come from sym.
    void PushKey(bool down, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void PushMotion(int x, int y, int xrel, int yrel) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Id();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        SDL_PushEvent(&e);
    }
    void PushButton(bool down, Uint8 button, int x, int y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = Id();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Only the vertical amount is set; with the flipped direction a y of 1 reaches the delegate as
    // -1.
    void PushWheel(int y, bool flipped = false) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = Id();
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }
    std::string Log() { return testsupport::ReadFile(Kernel_GetLogPath()); }

    Window* window = nullptr;
    InputLog input;
    SystemLog system;
};

using Calls = std::vector<std::string>;

TEST_F(WindowEvents, KeysReachTheDelegateAsVirtualKeyCodesOnce) {
    // Modifier bits OR'd onto the virtual key code; e.g. SDLK_c with Left Ctrl and Right Alt gives
    // 67 | 0x40000 | 0x80000 = 0xC0043, and Left and Right Ctrl or Alt give different codes (17
    // and 15, 18 and 14).
    const u32 shift = 0x20000, control = 0x40000, alt = 0x80000;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        u32 key;
    };
    const Case cases[] = {
        {SDLK_LEFT, 0, 37},
        {SDLK_UP, 0, 38},
        {SDLK_RIGHT, 0, 39},
        {SDLK_DOWN, 0, 40},
        {SDLK_RETURN, 0, 13},
        {SDLK_KP_ENTER, 0, 13},
        {SDLK_ESCAPE, 0, 27},
        {SDLK_SPACE, 0, 32},
        {SDLK_TAB, 0, 9},
        {SDLK_BACKSPACE, 0, 8},
        {SDLK_a, 0, 65},
        {SDLK_z, 0, 90},
        {SDLK_w, KMOD_LSHIFT, 87 | shift},
        {SDLK_a, KMOD_CAPS, 65},              // Caps Lock changes nothing
        {SDLK_KP_4, KMOD_NUM, 100},           // nor does Num Lock
        {SDLK_LEFT, KMOD_NUM | KMOD_CAPS, 37},
        {SDLK_s, KMOD_GUI | KMOD_MODE, 83},   // other modifiers are left out
        {SDLK_0, 0, 48},
        {SDLK_9, KMOD_RSHIFT, 57 | shift},
        {SDLK_F1, 0, 112},
        {SDLK_F12, KMOD_LALT, 123 | alt},
        {SDLK_SLASH, 0, '/'},
        {SDLK_SLASH, KMOD_LSHIFT, '?' | shift},
        {SDLK_SEMICOLON, KMOD_RSHIFT, ':' | shift},
        {SDLK_QUOTE, 0, '\''},
        {SDLK_QUOTE, KMOD_LSHIFT, '"' | shift},
        {SDLK_LEFTBRACKET, KMOD_LSHIFT, '{' | shift},
        {SDLK_BACKSLASH, 0, '\\'},
        {SDLK_BACKQUOTE, KMOD_LSHIFT, '~' | shift},
        {SDLK_COMMA, KMOD_LSHIFT, ',' | shift},
        {SDLK_MINUS, 0, '-'},
        {SDLK_PERIOD, 0, '.'},
        {SDLK_EQUALS, 0, 187},
        {SDLK_LSHIFT, KMOD_LSHIFT, 16 | shift},
        {SDLK_LCTRL, KMOD_LCTRL, 17 | control},
        {SDLK_RCTRL, KMOD_RCTRL, 15 | control},
        {SDLK_LALT, KMOD_LALT, 18 | alt},
        {SDLK_RALT, KMOD_RALT, 14 | alt},
        {SDLK_c, KMOD_LCTRL | KMOD_RALT, 67 | control | alt},
        {SDLK_DELETE, 0, 46},
        {SDLK_HOME, 0, 36},
        {SDLK_PAGEDOWN, 0, 34},
    };
    // Expected order follows push order, a down then an up per case, and comparing the whole
    // vector after several updates shows each key arrives exactly once.
    std::vector<u32> expected;
    for (const Case& c : cases) {
        PushKey(true, c.sym, c.mod);
        PushKey(false, c.sym, c.mod);
        expected.push_back(c.key);
        expected.push_back(c.key | 0x80000000u);
    }
    // Pushed last, so any event it produced would show up at the end of the log and break the
    // equality.
    PushKey(true, SDLK_AUDIOPLAY, 0);  // no virtual key: no event
    // Several updates give the pump room to drain the 85 queued events; repeating updates must not
    // redeliver anything.
    for (int i = 0; i < 4; ++i) Kernel_Update();
    EXPECT_EQ(input.keys, expected);
}

TEST_F(WindowEvents, MouseEventsCarryPositionDeltaAndAlt) {
    PushMotion(100, 50, 100, 50);
    PushMotion(110, 45, 10, -5);
    PushButton(true, SDL_BUTTON_LEFT, 110, 45);
    PushButton(false, SDL_BUTTON_LEFT, 112, 46);
    PushButton(true, SDL_BUTTON_RIGHT, 112, 46);
    PushButton(true, SDL_BUTTON_MIDDLE, 112, 46);
    PushButton(true, SDL_BUTTON_X1, 112, 46);
    PushButton(true, SDL_BUTTON_X2, 112, 46);
    PushWheel(2);
    PushWheel(1, true);
    Kernel_Update();
    // Alt and Shift are set as SDL's current modifier state, not on the event, and only the Alt
    // bit 0x80000 is expected on the next motion.
    SDL_SetModState(SDL_Keymod(KMOD_LALT | KMOD_LSHIFT));
    PushMotion(111, 46, -1, 0);
    Kernel_Update();

    struct Expected {
        int type, button;
        float x, y, dx, dy, wheel;
        u32 modifiers;
    };
    // Types: 5 moved, 1 button down, 2 up, 3 wheel; buttons: left 0, right 1, middle 2, and both
    // X1 and X2 map to 4; a flipped wheel of 1 becomes -1, and motion positions come from x, y
    // with deltas from xrel, yrel.
    const Expected expected[] = {
        {5, 0, 100, 50, 100, 50, 0, 0},
        {5, 0, 110, 45, 10, -5, 0, 0},
        {1, 0, 110, 45, 0, 0, 0, 0},
        {2, 0, 112, 46, 0, 0, 0, 0},
        {1, 1, 112, 46, 0, 0, 0, 0},
        {1, 2, 112, 46, 0, 0, 0, 0},
        {1, 4, 112, 46, 0, 0, 0, 0},
        {1, 4, 112, 46, 0, 0, 0, 0},
        {3, 0, 112, 46, 0, 0, 2, 0},
        {3, 0, 112, 46, 0, 0, -1, 0},
        {5, 0, 111, 46, -1, 0, 0, 0x80000},
    };
    ASSERT_EQ(input.mice.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < input.mice.size(); ++i) {
        const Mouse& m = input.mice[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.type, e.type);
        EXPECT_EQ(m.button, e.button);
        EXPECT_EQ(m.x, e.x);
        EXPECT_EQ(m.y, e.y);
        EXPECT_EQ(m.dx, e.dx);
        EXPECT_EQ(m.dy, e.dy);
        EXPECT_EQ(m.wheel, e.wheel);
        EXPECT_EQ(m.modifiers, e.modifiers);
    }
}

// A leave is reported only after a click: two leaves after one click give a single type-6 event at
// x 0, and the window stops tracking the mouse.
TEST_F(WindowEvents, LeavingTheWindowIsReportedOnceAfterAClick) {
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Kernel_Update();
    EXPECT_TRUE(input.mice.empty());
    PushButton(true, SDL_BUTTON_LEFT, 5, 5);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Kernel_Update();
    ASSERT_EQ(input.mice.size(), 2u);
    EXPECT_EQ(input.mice[1].type, 6);
    EXPECT_EQ(input.mice[1].x, 0.0f);
    EXPECT_FALSE(window->isMouseTracked());
}

// Each focus change reaches two delegate calls, application before window on gain and window
// before application on loss, and close becomes a quit request.
TEST_F(WindowEvents, FocusCloseAndResizeReachTheSystemDelegateInOrder) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Kernel_Update();
    EXPECT_EQ(system.calls, (Calls{"appGain", "windowGain", "resize", "windowLose", "appLose", "quit"}));
    EXPECT_EQ(system.lastWindow, window);
    EXPECT_FALSE(window->hasFocus());
    // Closing only asks: the window is still there.
    EXPECT_NE(SDL_GetWindowFromID(Id()), nullptr);
    EXPECT_FALSE(Kernel_HasShutdown());
    std::string log = Log();
    // The kernel log must show the application gain, then the window's own focus line, then the
    // window gain, so the window updates its state between the two notifications.
    size_t a = log.find("sendAppDidGainFocus"), b = log.find("window: gained focus"), c = log.find("sendWindowDidGainFocus");
    EXPECT_TRUE(a < b && b < c) << log;

    // A quit from outside (a signal) asks the same, once.
    system.calls.clear();
    // An SDL_QUIT with no window ID takes the same path as a close and gives one quit call.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Kernel_Update();
    EXPECT_EQ(system.calls, Calls{"quit"});
}

// The pad test pushes 40 button changes ahead of a key and a close; the first update is expected
// to deliver 32 pad events plus both messages, and the remaining 8 pad events come on the next
// update.
TEST_F(WindowEvents, APadInPlayLeavesKeysAndCloseToTheMessagePump) {
    testsupport::VirtualPad pad;
    pad.attach();
    Kernel_Update();
    ASSERT_EQ(input.padEvents, 1);  // connected
    // One frame's worth of pad buttons and more, then a key and a close.
    for (int i = 0; i < 40; ++i) pad.pushButton(SDL_CONTROLLER_BUTTON_X, i % 2 == 0);
    PushKey(true, SDLK_RETURN, 0);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Kernel_Update();
    EXPECT_EQ(input.keys, std::vector<u32>{13});
    EXPECT_EQ(system.calls, Calls{"quit"});
    EXPECT_EQ(input.padEvents, 1 + 32);
    Kernel_Update();
    EXPECT_EQ(input.padEvents, 1 + 40);
    EXPECT_EQ(input.keys.size(), 1u);
    EXPECT_EQ(system.calls.size(), 1u);
    pad.detach();
}

// Hiding the cursor and then losing focus shows it; regaining focus restores the hidden state
// chosen before.
TEST_F(WindowEvents, CursorHiddenBeforeFocusLossIsHiddenAgain) {
    Input_EnableMouseCursor(false);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Kernel_Update();
    EXPECT_TRUE(Input_IsMouseCursorEnabled());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Kernel_Update();
    EXPECT_FALSE(Input_IsMouseCursorEnabled());
}

// Raw mode ignores absolute positions (300, 300) and moves by relative motion times speed 2,
// clamped to the 100 x 80 bounds.
TEST_F(WindowEvents, RawMouseMovesByRelativeMotionInsideItsBounds) {
    Input_EnableRawMouseInput(true);
    Input_SetRawMouseSpeed(2.0f);
    Input_SetRawMouseBounds(Rect(0.0f, 0.0f, 100.0f, 80.0f));
    // Not in the foreground: ignored.
    PushMotion(300, 300, 10, 5);
    Kernel_Update();
    EXPECT_TRUE(input.mice.empty());

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushMotion(300, 300, 10, 5);
    PushButton(true, SDL_BUTTON_RIGHT, 300, 300);
    PushMotion(300, 300, 500, -500);  // clamped into the bounds
    PushButton(false, SDL_BUTTON_RIGHT, 300, 300);
    PushButton(true, SDL_BUTTON_X2, 300, 300);
    PushWheel(-1);
    Kernel_Update();
    struct Expected {
        int type, button;
        float x, y, wheel;
    };
    // Trace: (10, 5) x 2 gives (20, 10); (500, -500) x 2 added gives (1020, -990), clamped to
    // (100, 0) and reported as a drag (4) because the right button is held; a raw wheel notch of
    // -1 becomes -120.
    const Expected expected[] = {
        {5, 0, 20, 10, 0}, {1, 1, 20, 10, 0}, {4, 1, 100, 0, 0}, {2, 1, 100, 0, 0}, {1, 4, 100, 0, 0}, {3, 0, 100, 0, -120},
    };
    ASSERT_EQ(input.mice.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(input.mice[i].type, expected[i].type);
        EXPECT_EQ(input.mice[i].button, expected[i].button);
        EXPECT_EQ(input.mice[i].x, expected[i].x);
        EXPECT_EQ(input.mice[i].y, expected[i].y);
        EXPECT_EQ(input.mice[i].wheel, expected[i].wheel);
    }
    // The reported delta stays the unscaled relative motion even though the position moved twice
    // as far.
    EXPECT_EQ(input.mice[0].dx, 10.0f);

    // Empty bounds: no clamping.
    Input_SetRawMouseBounds(Rect());
    Input_SetMousePosition(Vector2(1000.0f, -50.0f));
    Vector4 pos = Input_GetMousePosition();
    EXPECT_EQ(pos.x, 1000.0f);
    EXPECT_EQ(pos.y, -50.0f);
    Input_EnableRawMouseInput(false);
}

// Each key handler costs 2 ms of fake time, which exceeds the pump's limit: each call stops after
// one key, logging the duration in seconds to five places, and leaves the rest queued for later
// calls.
TEST_F(WindowEvents, PumpStopsAfterAMessageThatTookTooLong) {
    sHandlerCost = 2000;  // 2 ms per key
    PushKey(true, SDLK_a, 0);
    PushKey(true, SDLK_b, 0);
    PushKey(true, SDLK_c, 0);
    Event_ProcessEvents();
    EXPECT_EQ(input.keys, std::vector<u32>{65});
    EXPECT_NE(Log().find("LONG TIME IN EVENT 0.00200\n"), std::string::npos);
    Event_ProcessEvents();
    EXPECT_EQ(input.keys, (std::vector<u32>{65, 66}));
    // With the cost back at zero, the remaining key is delivered without a new long-time log line
    // being needed.
    sHandlerCost = 0;
    Event_ProcessEvents();
    EXPECT_EQ(input.keys, (std::vector<u32>{65, 66, 67}));
}

// Creating the main window registers it as the main window and as the parent for OS dialogs;
// deleting it clears both.
TEST_F(WindowEvents, MainWindowOwnsTheDialogs) {
    EXPECT_EQ(Window_GetMainWindow(), window);
    EXPECT_EQ(os::GetDialogParent(), window->getSDLWindow());
    EXPECT_EQ(window->getWidth(), 640);
    EXPECT_EQ(window->getHeight(), 480);
    EXPECT_EQ(window->getX(), 0);
    EXPECT_FALSE(window->isFullscreen());
    window->setTitle("Velmorack");
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSDLWindow()), "Velmorack");
    // The window is centred on the display.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->getSDLWindow(), &x, &y);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    // Centring uses integer division; on a 1024 x 768 display the window lands at (192, 144).
    EXPECT_EQ(x, (mode.w - 640) / 2);
    EXPECT_EQ(y, (mode.h - 480) / 2);
    EXPECT_NE(Log().find("window: creating 640x480 window at"), std::string::npos);

    delete window;
    window = nullptr;
    EXPECT_EQ(Window_GetMainWindow(), nullptr);
    EXPECT_EQ(os::GetDialogParent(), nullptr);
    // Events of a deleted window are dropped.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // An ID that names no live window: the event must reach no delegate, even though close would
    // otherwise request a quit.
    e.window.windowID = 12345;
    SDL_PushEvent(&e);
    Kernel_Update();
    EXPECT_TRUE(system.calls.empty());
}

}  // namespace
