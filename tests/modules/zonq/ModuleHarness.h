// The Zonq module run through the game selector as the main loop runs it, on
// a render device over the recording gpu driver: the kernel with an injected
// clock, the resource system and the shared render services on the generated
// data, the shared input with keyboard events and SDL's virtual pads,
// scripted mice and the offline sound output.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <optional>

#include <cmath>
#include <deque>
#include <string>

#include "FakeMice.h"
#include "Input.h"
#include "SharedRender.h"
#include "SelectGame.h"
#include "Sound.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/input/GamepadSDL.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/ModuleState.h"
#include "modules/Zonq/PlayState.h"
#include "modules/Zonq/Zonq.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

namespace zonqtest {

inline brisvel::i64& ModuleClock() {
    static brisvel::i64 now = 5000000;
    return now;
}
inline brisvel::i64 ReadModuleClock() { return ModuleClock(); }
inline gpu::Driver* MakeRecordingDriver() { return new gpu::RecordingDriver; }

class ZonqModule : public ::testing::Test {
protected:
    void SetUp() override {
        // Sounds come from "data" in the working directory.
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();

        ModuleClock() = 5000000;
        brisvel::Time_SetSource(ReadModuleClock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        FakeMice::Reset(0);
        ManyMouse_SetDeviceSource(FakeMice::Source());
        config.applicationName = "velmorack-zonq-module-test";
        config.gamepadPollInterval = 0.0f;
        brisvel::Kernel_Begin(config);
        started = true;
        gpu::SetDriverFactory(MakeRecordingDriver);
        brisvel::RenderDeviceDescriptionDX9 description;
        device = brisvel::RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
        ASSERT_NE(device, nullptr);
        brisvel::ResourceConfig resources;
        brisvel::String_Copy(resources.baseDirectory, testsupport::DataDir().c_str(), sizeof resources.baseDirectory);
        brisvel::Resource_Begin(resources);
        Common::Render::Init();
        brisvel::Resource_Sync();  // waits for the reads, however slow the machine
        Main::SelectGame::Reset();
        Zonq::Assets::debug = false;
        Zonq::mouseLast = 0.0f;
        Zonq::desiredPosition1 = 0.0f;
        Zonq::desiredPosition2 = 0.0f;
    }

    void TearDown() override {
        if (!started) return;
        if (begun) Main::SelectGame::End();
        for (testsupport::VirtualPad& p : pads) p.detach();
        if (device) {
            Common::Render::Shutdown();
            brisvel::Resource_End();
            device->clearResources();
            delete device;
            brisvel::RenderDeviceWinDX9::ReleaseDriver();
        }
        gpu::SetDriverFactory(nullptr);
        brisvel::Kernel_End();
        ManyMouse_SetDeviceSource(nullptr);
        FakeMice::Reset(0);
        sound::SetDefaultOutput(sound::kOutputAuto);
        brisvel::Time_SetSource(nullptr);
        Zonq::Assets::debug = false;
        workingDirectory.reset();
    }

    testsupport::VirtualPad& Attach() {
        pads.emplace_back();
        pads.back().attach();
        brisvel::Kernel_Update();
        return pads.back();
    }

    // Begins the module as the main loop does and waits for its sheets and
    // sounds, then gives it its LoadComplete.
    void Begin() {
        brisvel::Kernel_Update();
        Main::SelectGame::Begin();
        begun = true;
        brisvel::Resource_Sync();  // waits for the reads, however slow the machine
        for (int i = 0; i < 2000 && Common::Sound::IsLoading(); ++i) {
            brisvel::Kernel_Update();
            Common::Sound::Update();
        }
        ASSERT_FALSE(Common::Sound::IsLoading());
        ASSERT_FALSE(brisvel::Resource_IsLoading());
        Main::SelectGame::LoadComplete();
    }
    void End() {
        Main::SelectGame::End();
        begun = false;
    }

    // One frame of the given length: the services, the module's update and,
    // unless a test turns drawing off, its drawing.
    bool Frame(double seconds = 0.016) {
        ModuleClock() += brisvel::i64(std::lround(seconds * 1000000.0));
        brisvel::Kernel_Update();
        Common::Sound::Update();
        bool leave = Main::SelectGame::Update();
        if (drawing && brisvel::Render_BeginFrame()) {
            Main::SelectGame::Draw();
            brisvel::Render_EndFrame();
        }
        return leave;
    }
    void Frames(int count, double seconds = 0.016) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    // A frame that runs exactly one step once stepping runs: it tops the time
    // left over up to 3 ms, so 1 ms is left again after the step.
    void Step() {
        double dt = 0.003 - double(Zonq::GetModuleState().Elapsed());
        Frame(dt < 0.0011 ? 0.0011 : dt);
    }

    // Runs the opening countdown (2 s) until play has begun.
    void ToPlay() {
        for (int i = 0; i < 400 && !InPlay(); ++i) Frame();
        ASSERT_TRUE(InPlay());
    }
    bool InPlay() {
        Zonq::PlayState* ps = Play();
        return ps && ps->GetPhaseTimer() == 0.0f && !ps->IsRespawnPending() && ps->GetBall();
    }

    static void Key(SDL_Keycode key, bool down) { testsupport::PushKey(key, down); }

    Zonq::ModuleState& State() { return Zonq::GetModuleState(); }
    Zonq::PlayState* Play() { return Zonq::GetModuleState().GetPlayState(); }

    // Channels the sound system is playing now.
    static int ChannelsPlaying() {
        int n = 0;
        if (sound::System* s = Common::Sound::GetSystem()) sound::System_GetChannelsPlaying(s, &n);
        return n;
    }

    brisvel::KernelConfig config;
    brisvel::RenderDeviceWinDX9* device = nullptr;
    bool drawing = true;
    std::deque<testsupport::VirtualPad> pads;
    bool started = false;
    bool begun = false;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

}  // namespace zonqtest
