// SDL game controllers in the four slots, driven by SDL's virtual joysticks:
// connection, buttons and sticks, rumble, hot-plug and the re-scan; the built-in
// mappings beside SDL's own and the mapping file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "Recorder.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/input/GamepadSDL.h"
#include "brisvel/input/Input.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"

using namespace brisvel;
using inputtest::PadRecorder;
using Calls = std::vector<std::string>;

namespace {

i64 sNow = 1000000;
i64 Clock() { return sNow; }
void Advance(double seconds) { sNow += i64(seconds * 1000000.0 + 0.5); }

using testsupport::VirtualPad;

int QueuedControllerEvents() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERAXISMOTION, SDL_FINGERDOWN - 1);
}

class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        sNow = 1000000;
        Time_SetSource(Clock);
        config.applicationName = "velmorack-input-test";
        config.gamepadPollInterval = 0.0f;  // the re-scan interval: off unless a test sets it
        Begin();
    }
    void TearDown() override {
        for (VirtualPad& p : pads) p.detach();
        Kernel_End();
        Event_SetInputDelegate(nullptr);
        Time_SetSource(nullptr);
    }
    void Begin() {
        Kernel_Begin(config);
        Event_SetInputDelegate(&recorder);
    }
    // Attaches pads and lets the added events reach the slots.
    void Attach(int count) {
        for (int i = 0; i < count; ++i) {
            pads.emplace_back();
            pads.back().attach();
        }
    }
    VirtualPad& Pad(int i) { return pads[size_t(i)]; }
    void Frame() { Kernel_Update(); }
    GamepadSDL* Slot(int i) { return GamepadSDL_GetSlot(i); }
    std::string Log() { return testsupport::ReadFile(Kernel_GetLogPath()); }

    KernelConfig config;
    PadRecorder recorder;
    std::deque<VirtualPad> pads;
};

TEST_F(Pads, ControllersFillSlotsZeroToThreeAndAFifthWaits) {
    Attach(5);
    Frame();
    EXPECT_EQ(recorder.calls, (Calls{"connected 0 -1", "connected 1 -1", "connected 2 -1", "connected 3 -1"}));
    EXPECT_EQ(Input_GetNumConnectedGamepads(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Input_IsGamepadConnectedAt(i));
        EXPECT_EQ(Slot(i)->getJoystickId(), Pad(i).id);
        EXPECT_EQ(Input_GetGamepadAt(i)->getType(), kGamepadTypeSDL);
        EXPECT_EQ(Input_GetGamepadAt(i)->getStickCount(), 2);
        EXPECT_EQ(Input_GetGamepadAt(i)->getButtonCount(), 17);
        EXPECT_FLOAT_EQ(Input_GetGamepadAt(i)->getStick(0).deadzone, 0.1f);
    }
    EXPECT_EQ(Input_GetGamepadAt(4), nullptr);
    EXPECT_EQ(Input_GetGamepadAt(-1), nullptr);
    // The fifth was never opened.
    EXPECT_EQ(SDL_GameControllerFromInstanceID(Pad(4).id), nullptr);
    EXPECT_NE(Log().find("input: found mapping for gamepad 0 (Virtual pad): "), std::string::npos);

    // Unplugging the second frees its slot; the next controller added takes it.
    recorder.calls.clear();
    Pad(1).detach();
    Frame();
    EXPECT_EQ(recorder.calls, Calls{"disconnected 1 -1"});
    EXPECT_FALSE(Input_IsGamepadConnectedAt(1));
    EXPECT_EQ(Input_GetGamepadAt(1), nullptr);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(Pad(1).id), nullptr);  // closed, no reference left

    recorder.calls.clear();
    Attach(1);
    Frame();
    EXPECT_EQ(recorder.calls, Calls{"connected 1 -1"});
    EXPECT_EQ(Slot(1)->getJoystickId(), Pad(5).id);
    EXPECT_NE(Log().find("input: disconnecting gamepad 1"), std::string::npos);
}

TEST_F(Pads, UnpluggingAPadInUseReleasesWhatItHeldOnce) {
    Attach(2);
    Frame();
    Pad(1).button(SDL_CONTROLLER_BUTTON_A, true);
    Pad(1).axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pad(1).axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    Input_GetGamepadAt(1)->setMotorAt(0, 1.0f);
    Frame();
    ASSERT_TRUE(Input_GetGamepadAt(1)->isButtonDown(0));
    recorder.calls.clear();
    Pad(1).detach();
    Frame();
    // Each held button up once (SDL may release them itself first, in its
    // own order), then the disconnection.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[2], "disconnected 1 -1");
    std::sort(recorder.calls.begin(), recorder.calls.begin() + 2);
    EXPECT_EQ(recorder.calls, (Calls{"up 1 0", "up 1 16", "disconnected 1 -1"}));
    EXPECT_EQ(Input_GetGamepadAt(1), nullptr);
    EXPECT_EQ(Slot(1)->getStickX(0), 0.0f);
    EXPECT_EQ(Slot(1)->getMotorAt(0), 0.0f);
    EXPECT_EQ(SDL_GameControllerFromInstanceID(Pad(1).id), nullptr);
    // The other pad is untouched, and the freed slot is taken again.
    EXPECT_TRUE(Input_IsGamepadConnectedAt(0));
    recorder.calls.clear();
    Attach(1);
    Frame();
    EXPECT_EQ(recorder.calls, Calls{"connected 1 -1"});
    EXPECT_FALSE(Input_GetGamepadAt(1)->isButtonDown(0));
}

TEST_F(Pads, ButtonsReachTheEngineNumbers) {
    Attach(1);
    Frame();
    recorder.calls.clear();
    struct Case {
        SDL_GameControllerButton sdl;
        int engine;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},          {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},          {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_BACK, 9},       {SDL_CONTROLLER_BUTTON_GUIDE, 10},
        {SDL_CONTROLLER_BUTTON_START, 8},      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 6},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 7}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 11},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 12}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 13},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 14},
    };
    // SDL holds back the guide button's release for a quarter of a second of
    // real time, so the table goes through queued controller events.
    for (const Case& c : cases) {
        recorder.calls.clear();
        Pad(0).pushButton(c.sdl, true);
        Frame();
        EXPECT_TRUE(Input_GetGamepadAt(0)->isButtonDown(c.engine)) << c.engine;
        Pad(0).pushButton(c.sdl, false);
        Frame();
        std::string n = std::to_string(c.engine);
        EXPECT_EQ(recorder.calls, (Calls{"down 0 " + n, "up 0 " + n}));
    }
    // And from the pad itself.
    recorder.calls.clear();
    Pad(0).button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Frame();
    Pad(0).button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    Frame();
    EXPECT_EQ(recorder.calls, (Calls{"down 0 11", "up 0 11"}));
    // Buttons beyond SDL's fifteen make no event.
    recorder.calls.clear();
    Pad(0).button(SDL_CONTROLLER_BUTTON_PADDLE1, true);
    Frame();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Pads, SticksTriggersAndDeadZones) {
    Attach(1);
    Frame();
    Gamepad* pad = Input_GetGamepadAt(0);
    ASSERT_NE(pad, nullptr);

    Pad(0).axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Pad(0).axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's up
    Pad(0).axis(SDL_CONTROLLER_AXIS_RIGHTX, 3000);   // inside the dead zone
    Pad(0).axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // SDL's down
    Frame();
    EXPECT_FLOAT_EQ(pad->getStickX(0), 0.5f);  // (1, 1) divided by 2
    EXPECT_FLOAT_EQ(pad->getStickY(0), 0.5f);
    EXPECT_EQ(pad->getStickX(1), 0.0f);
    EXPECT_FLOAT_EQ(pad->getStickY(1), -1.0f);

    // Sticks at rest read exactly zero.
    Pad(0).axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Pad(0).axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_EQ(pad->getStickX(0), 0.0f);
    EXPECT_EQ(pad->getStickY(0), 0.0f);

    recorder.calls.clear();
    Pad(0).axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    EXPECT_EQ(pad->getButtonValue(16), 255);
    Pad(0).axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);  // released: SDL's trigger 0
    Frame();
    EXPECT_EQ(pad->getButtonValue(16), 0);
    EXPECT_EQ(recorder.calls, (Calls{"down 0 16", "up 0 16"}));
}

TEST_F(Pads, TriggerAxisValuesBecomeButtonValues) {
    Attach(1);
    Frame();
    GamepadSDL* slot = Slot(0);
    struct Case {
        Sint16 value;
        int button;
    };
    const Case cases[] = {{0, 0}, {16384, 127}, {32767, 255}, {-32768, 0}};
    for (const Case& c : cases) {
        SDL_ControllerAxisEvent e;
        SDL_zero(e);
        e.type = SDL_CONTROLLERAXISMOTION;
        e.which = slot->getJoystickId();
        e.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        e.value = c.value;
        slot->updateAxis(&e);
        EXPECT_EQ(slot->getButtonValue(15), c.button) << c.value;
    }
}

TEST_F(Pads, StickEmulationPressesButtonsThroughTheFrame) {
    Attach(1);
    Frame();
    Gamepad* pad = Input_GetGamepadAt(0);
    pad->setJoystickButtonEmulation(1, 11, 12, 13, 14);
    pad->enableJoystickButtonEmulation(1, true, -1.0f);
    recorder.calls.clear();
    Pad(0).axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);  // left
    Frame();
    Pad(0).button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);  // same button by hand
    Frame();
    Pad(0).axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Frame();
    Pad(0).button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Frame();
    EXPECT_EQ(recorder.calls, (Calls{"down 0 13", "up 0 13"}));
}

TEST_F(Pads, RumbleReachesThePadAndLastsWhileHeld) {
    Attach(1);
    Frame();
    GamepadSDL* slot = Slot(0);
    Gamepad* pad = Input_GetGamepadAt(0);
    ASSERT_EQ(pad->getMotorCount(), 2);
    Pad(0).rumble.clear();

    pad->setMotorAt(0, 1.0f);
    pad->setMotorAt(1, 0.5f);
    Frame();
    ASSERT_EQ(Pad(0).rumble.size(), 1u);
    EXPECT_EQ(Pad(0).rumble[0], std::make_pair(32767, 16383));
    EXPECT_EQ(slot->getRumbleRequestCount(), 1);

    // The same strengths every frame make no new request.
    for (int i = 0; i < 10; ++i) {
        pad->setMotorAt(0, 1.0f);
        pad->setMotorAt(1, 0.5f);
        Advance(0.016);
        Frame();
    }
    EXPECT_EQ(slot->getRumbleRequestCount(), 1);

    // Held past most of the effect's length, the request is renewed.
    Advance(4.0);
    Frame();
    EXPECT_EQ(slot->getRumbleRequestCount(), 2);
    Advance(4.0);
    Frame();
    EXPECT_EQ(slot->getRumbleRequestCount(), 3);

    // Letting go stops it, and a stopped pad is not renewed.
    pad->setMotorAt(0, 0.0f);
    pad->setMotorAt(1, 0.0f);
    Frame();
    EXPECT_EQ(Pad(0).rumble.back(), std::make_pair(0, 0));
    int requests = slot->getRumbleRequestCount();
    Advance(10.0);
    Frame();
    EXPECT_EQ(slot->getRumbleRequestCount(), requests);

    // Strengths out of range are held to 0..1; motors beyond two are ignored.
    pad->setMotorAt(0, 7.0f);
    pad->setMotorAt(1, -3.0f);
    pad->setMotorAt(2, 1.0f);
    Frame();
    EXPECT_EQ(Pad(0).rumble.back(), std::make_pair(32767, 0));
}

TEST_F(Pads, OnlyControllerEventsAreTakenThirtyTwoAFrame) {
    Attach(1);
    Frame();
    recorder.calls.clear();
    // 40 controller button events and 3 key events queued at once.
    for (int i = 0; i < 40; ++i) Pad(0).pushButton(SDL_CONTROLLER_BUTTON_A, i % 2 == 0);
    for (int i = 0; i < 3; ++i) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&e);
    }
    Input_Update();
    EXPECT_EQ(recorder.calls.size(), 32u);
    // The key events stay for the message pump.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 3);
    Event_ProcessEvents();
    EXPECT_EQ(recorder.calls.size(), 35u);
    EXPECT_EQ(recorder.calls.back(), "key 65");
    Input_Update();
    EXPECT_EQ(recorder.calls.size(), 43u);
    EXPECT_EQ(recorder.calls.back(), "up 0 0");
}

TEST_F(Pads, AxisMotionOfFourPadsInPlayNeverFallsBehind) {
    Attach(4);
    Frame();
    recorder.calls.clear();
    // Each frame every pad reports its left stick 25 times, as pads do at
    // several hundred reports a second, so does a finger on its touchpad, and
    // one button changes: 201 events a frame, all of them taken in their frame.
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        for (int report = 1; report <= 25; ++report) {
            for (int p = 0; p < 4; ++p) {
                Pad(p).pushAxis(SDL_CONTROLLER_AXIS_LEFTX, Sint16(report * 1000 + p));
                // A finger on the pad's touchpad, which no slot reads.
                SDL_Event touch;
                SDL_zero(touch);
                touch.type = SDL_CONTROLLERTOUCHPADMOTION;
                touch.ctouchpad.which = Pad(p).id;
                touch.ctouchpad.x = float(report) / 25.0f;
                SDL_PushEvent(&touch);
            }
        }
        Pad(frame % 4).pushButton(SDL_CONTROLLER_BUTTON_A, frame < 4);
        Frame();
        EXPECT_EQ(QueuedControllerEvents(), 0);
        for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(Slot(p)->getAxis(0), (25000.0f + p + 32768.0f) / 65535.0f * 2.0f - 1.0f);
        ASSERT_EQ(recorder.calls.size(), size_t(frame + 1));
    }
    EXPECT_EQ(recorder.calls, (Calls{"down 0 0", "down 1 0", "down 2 0", "down 3 0", "up 0 0", "up 1 0", "up 2 0", "up 3 0"}));

    // Other events still count, 32 a frame, and keep their order with the
    // axis events among them (a trigger acts as a button).
    recorder.calls.clear();
    for (int i = 0; i < 20; ++i) {
        Pad(0).pushAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        Pad(0).pushButton(SDL_CONTROLLER_BUTTON_B, true);
        Pad(0).pushAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        Pad(0).pushButton(SDL_CONTROLLER_BUTTON_B, false);
    }
    Input_Update();
    ASSERT_EQ(recorder.calls.size(), 64u);  // 32 of B, 32 of the trigger
    for (size_t i = 0; i < 64; i += 4)
        EXPECT_EQ((Calls(recorder.calls.begin() + long(i), recorder.calls.begin() + long(i) + 4)),
                  (Calls{"down 0 15", "down 0 1", "up 0 15", "up 0 1"}))
            << i;
    EXPECT_EQ(QueuedControllerEvents(), 16);  // 8 of B and the trigger's 8 after them
    Input_Update();
    EXPECT_EQ(recorder.calls.size(), 80u);
    EXPECT_EQ(QueuedControllerEvents(), 0);
}

TEST_F(Pads, ReScanAtItsIntervalWithoutLeakingReferences) {
    Kernel_End();
    config.gamepadPollInterval = 1.0f;  // re-scan every second
    Begin();
    // Pads whose added events are lost reach a slot only through the re-scan.
    auto attachQuietly = [&] {
        Attach(1);
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_CONTROLLERDEVICEADDED);
    };
    attachQuietly();
    const double frames[] = {0.4, 0.4, 0.4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Input_IsGamepadConnectedAt(0)) << i;
        Advance(frames[i]);
        Frame();
    }
    EXPECT_TRUE(Input_IsGamepadConnectedAt(0));  // after the third frame

    // 0.2 s stay on the timer: the next re-scan comes 0.8 s later.
    attachQuietly();
    Advance(0.3);
    Frame();
    Advance(0.3);
    Frame();
    EXPECT_FALSE(Input_IsGamepadConnectedAt(1));
    Advance(0.3);
    Frame();
    EXPECT_TRUE(Input_IsGamepadConnectedAt(1));

    // Many re-scans later, unplugging closes the controller for good.
    for (int i = 0; i < 20; ++i) {
        Advance(1.1);
        Frame();
    }
    recorder.calls.clear();
    Pad(0).detach();
    Frame();
    EXPECT_EQ(recorder.calls, Calls{"disconnected 0 -1"});
    EXPECT_EQ(SDL_GameControllerFromInstanceID(Pad(0).id), nullptr);
}

TEST_F(Pads, EndReleasesTheSlotsForTheNextStart) {
    Attach(2);
    Frame();
    ASSERT_EQ(Input_GetNumConnectedGamepads(), 2);
    Kernel_End();
    EXPECT_EQ(Input_GetNumConnectedGamepads(), 0);
    pads.clear();  // gone with the joystick subsystem
    Begin();
    Attach(1);
    Frame();
    EXPECT_EQ(Input_GetNumConnectedGamepads(), 1);
    EXPECT_EQ(Slot(0)->getJoystickId(), Pad(0).id);
}

TEST(PadMappings, BuiltInMappingsHaveLiveDpadsAndDistinctAxes) {
    int count = 0;
    const char* const* mappings = GamepadSDL_GetBuiltInMappings(&count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        std::string m = mappings[i];
        SCOPED_TRACE(m);
        EXPECT_EQ(m.find("h0.0"), std::string::npos);
        EXPECT_EQ(m.find(','), 32u);
        // Every binding names a button, axis or hat, and no axis serves twice.
        std::vector<std::string> axes;
        size_t pos = m.find(',', 33);
        while (pos != std::string::npos) {
            size_t next = m.find(',', pos + 1);
            std::string field = m.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
            size_t colon = field.find(':');
            ASSERT_NE(colon, std::string::npos) << field;
            char kind = field[colon + 1];
            EXPECT_TRUE(kind == 'a' || kind == 'b' || kind == 'h') << field;
            if (kind == 'a') axes.push_back(field.substr(colon + 1));
            pos = next;
        }
        std::sort(axes.begin(), axes.end());
        EXPECT_EQ(std::adjacent_find(axes.begin(), axes.end()), axes.end());
    }
}

TEST(PadMappings, EveryBuiltInPadEndsUpWithAWorkingMapping) {
    KernelConfig config;
    config.applicationName = "velmorack-input-test";
    Kernel_Begin(config);
    std::string log = testsupport::ReadFile(Kernel_GetLogPath());
    EXPECT_EQ(log.find("failed to add controller mapping"), std::string::npos);
    int count = 0;
    const char* const* mappings = GamepadSDL_GetBuiltInMappings(&count);
    for (int i = 0; i < count; ++i) {
        std::string guid(mappings[i], 32);
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
        ASSERT_NE(mapping, nullptr) << guid;
        EXPECT_EQ(std::string(mapping).find("h0.0"), std::string::npos) << mapping;
        SDL_free(mapping);
    }
    Kernel_End();
}

TEST(PadMappings, MappingsSDLAlreadyHasAreKept) {
    int count = 0;
    const char* const* mappings = GamepadSDL_GetBuiltInMappings(&count);
    auto mappingFor = [&](int i) {
        char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(std::string(mappings[i], 32).c_str()));
        std::string text = m ? m : "";
        SDL_free(m);
        return text;
    };
    // SDL's controllers are up before the engine starts, with SDL's own
    // database and an application's mapping for the second built-in pad.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const std::string custom = std::string(mappings[1], 32) + ",Custom pad,a:b1,b:b0,x:b3,y:b2,leftx:a0,lefty:a1";
    EXPECT_GE(SDL_GameControllerAddMapping(custom.c_str()), 0) << SDL_GetError();
    std::vector<std::string> before;
    for (int i = 0; i < count; ++i) before.push_back(mappingFor(i));
    EXPECT_EQ(before[1].rfind(custom, 0), 0u) << before[1];

    KernelConfig config;
    config.applicationName = "velmorack-input-test";
    Kernel_Begin(config);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(mappings[i]);
        const std::string after = mappingFor(i);
        if (before[i].empty())
            EXPECT_EQ(after.rfind(mappings[i], 0), 0u) << "a pad SDL has no mapping for gets ours: " << after;
        else
            EXPECT_EQ(after, before[i]) << "SDL's mapping stays";
    }
    Kernel_End();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(PadMappings, MappingFileLinesAreAddedOneByOne) {
    std::string dir = testsupport::MakeTempDir("mappings");
    std::string path = dir + "/pads.txt";
    testsupport::WriteFile(path,
                           "03000000aaaa0000bbbb000000010000,Test Pad,a:b0,b:b1,leftx:a0,lefty:a1\r\n"
                           "\n"
                           "this is not a mapping\n"
                           "03000000cccc0000dddd000000010000,Other Pad,a:b1,b:b0\n");
    KernelConfig config;
    config.applicationName = "velmorack-input-test";
    config.gamepadMappingFile = path.c_str();
    Kernel_Begin(config);
    std::string log = testsupport::ReadFile(Kernel_GetLogPath());
    EXPECT_NE(log.find("input: failed to add gamepad mapping 'this is not a mapping'\n"), std::string::npos);
    for (const char* guid : {"03000000aaaa0000bbbb000000010000", "03000000cccc0000dddd000000010000"}) {
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
        ASSERT_NE(mapping, nullptr) << guid;
        EXPECT_EQ(std::string(mapping).find('\r'), std::string::npos);
        SDL_free(mapping);
    }
    Kernel_End();

    config.gamepadMappingFile = "/nonexistent/pads.txt";
    Kernel_Begin(config);
    log = testsupport::ReadFile(Kernel_GetLogPath());
    EXPECT_NE(log.find("input: could not open gamepad map file /nonexistent/pads.txt"), std::string::npos);
    Kernel_End();
}

}  // namespace

TEST_F(Pads, AccelerometerSamplesArriveInGAndNeverTakeTheFramesThirtyTwo) {
    Attach(2);
    Frame();
    // Virtual pads have no sensor of their own.
    EXPECT_FALSE(Slot(0)->hasAccelerometer());
    EXPECT_EQ(Slot(0)->getAccelerometer(0), 0.0f);

    // 100 samples and 40 button events queued at once: every sample and 32
    // buttons are taken; the last sample stands, in g, on its own pad only.
    for (int i = 0; i < 100; ++i) Pad(0).pushAccelerometer(0.1f * float(i), -9.80665f, 19.6133f);
    recorder.calls.clear();
    for (int i = 0; i < 40; ++i) Pad(0).pushButton(SDL_CONTROLLER_BUTTON_A, i % 2 == 0);
    Input_Update();
    EXPECT_EQ(recorder.calls.size(), 32u);
    ASSERT_TRUE(Slot(0)->hasAccelerometer());
    EXPECT_NEAR(Slot(0)->getAccelerometer(0), 9.9f / 9.80665f, 1e-5f);
    EXPECT_NEAR(Slot(0)->getAccelerometer(1), -1.0f, 1e-6f);
    EXPECT_NEAR(Slot(0)->getAccelerometer(2), 2.0f, 1e-6f);
    EXPECT_FALSE(Slot(1)->hasAccelerometer());

    // A gyroscope sample changes nothing; unplugging forgets the sensor.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = Pad(1).id;
    e.csensor.sensor = SDL_SENSOR_GYRO;
    e.csensor.data[0] = 5.0f;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_FALSE(Slot(1)->hasAccelerometer());
    Pad(0).detach();
    Frame();
    EXPECT_FALSE(Slot(0)->hasAccelerometer());
    EXPECT_EQ(Slot(0)->getAccelerometer(2), 0.0f);
}
