// A module run through the game selector as the main loop runs it, on a render
// device over the recording gpu driver: the kernel with an injected clock, the
// resource system and the shared render services on the generated data, the
// shared input with keyboard events and SDL's virtual pads, scripted mice and
// the offline sound output, in a fresh per-user folder.
//
// A module's tests derive a fixture from ModuleFixture, name the module id in
// the constructor and reset the module's own file-local switches in
// ResetModule (called before the kernel starts and after it ends).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "FakeMice.h"
#include "Input.h"
#include "SelectGame.h"
#include "Session.h"
#include "SharedRender.h"
#include "Sound.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

namespace testsupport {

// The injected clock of module tests, in microseconds.
inline brisvel::i64& ModuleClock() {
    static brisvel::i64 now = 5000000;
    return now;
}
inline brisvel::i64 ReadModuleClock() { return ModuleClock(); }
inline gpu::Driver* MakeRecordingDriver() { return new gpu::RecordingDriver; }

class ModuleFixture : public ::testing::Test {
protected:
    explicit ModuleFixture(Main::SelectGame::Game game, const char* name = "velmorack-module-test")
        : game(game), applicationName(name) {}

    // The module's own switches back to their start values.
    virtual void ResetModule() {}

    void SetUp() override {
        // Data come from "data" in the working directory.
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        // A fresh per-user folder: log, settings and save data start empty.
        const char* old = std::getenv("XDG_DATA_HOME");
        previousHome = old ? std::optional<std::string>(old) : std::nullopt;
        userHome = testsupport::MakeTempDir("module-home");
        setenv("XDG_DATA_HOME", userHome.c_str(), 1);

        ModuleClock() = 5000000;
        brisvel::Time_SetSource(ReadModuleClock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        FakeMice::Reset(0);
        ManyMouse_SetDeviceSource(FakeMice::Source());
        ResetModule();
        config.applicationName = applicationName;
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
        Common::Session::Init();
    }

    void TearDown() override {
        if (!started) return;
        // Reads a module started in its last frames (a new match, a scene) end
        // before the resource system does.
        if (device) brisvel::Resource_Sync();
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
        ResetModule();
        if (previousHome)
            setenv("XDG_DATA_HOME", previousHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        workingDirectory.reset();
    }

    // A new virtual pad in the next free slot, seen by the input layer.
    testsupport::VirtualPad& Attach() {
        pads.emplace_back();
        pads.back().attach();
        brisvel::Kernel_Update();
        return pads.back();
    }

    // Begins the fixture's module as the main loop does (the selector's next
    // module becomes current), waits for its files and sounds, then gives it
    // its LoadComplete.
    void Begin() {
        brisvel::Kernel_Update();
        if (Main::SelectGame::GetCurrentGame() != game) {
            Main::SelectGame::SelectNextGame(game);
            Main::SelectGame::GotoNextGame();
        }
        Main::SelectGame::Begin();
        begun = true;
        WaitForLoads();
        Main::SelectGame::LoadComplete();
    }
    // Waits until the resource system and the sound loads are idle.
    void WaitForLoads() {
        brisvel::Resource_Sync();
        for (int i = 0; i < 2000 && Common::Sound::IsLoading(); ++i) {
            brisvel::Kernel_Update();
            Common::Sound::Update();
        }
        ASSERT_FALSE(Common::Sound::IsLoading());
        ASSERT_FALSE(brisvel::Resource_IsLoading());
    }
    void End() {
        Main::SelectGame::End();
        begun = false;
    }

    // One frame of the given length: the services, the module's update and,
    // unless a test turns drawing off, its drawing. True when the module
    // asks to leave.
    bool Frame(double seconds = 0.016) {
        ModuleClock() += brisvel::i64(std::lround(seconds * 1000000.0));
        if (mixing) MixSound(seconds);
        brisvel::Kernel_Update();
        Common::Sound::Update();
        bool leave = Main::SelectGame::Update();
        if (drawing && brisvel::Render_BeginFrame()) {
            Main::SelectGame::Draw();
            brisvel::Render_EndFrame();
        }
        return leave;
    }
    // Runs count frames; the number of the frame that asked to leave (from
    // 1), or 0 when none did.
    int Frames(int count, double seconds = 0.016) {
        for (int i = 0; i < count; ++i)
            if (Frame(seconds)) return i + 1;
        return 0;
    }

    static void Key(SDL_Keycode key, bool down) { testsupport::PushKey(key, down); }

    // Channels the sound system is playing now.
    static int ChannelsPlaying() {
        int n = 0;
        if (sound::System* s = Common::Sound::GetSystem()) sound::System_GetChannelsPlaying(s, &n);
        return n;
    }

    // Mixes the frame's length of sound on the offline output, so that
    // sounds play on (and end) with the clock, as the real output plays them.
    static void MixSound(double seconds) {
        sound::System* s = Common::Sound::GetSystem();
        int rate = 0;
        if (!s || sound::System_GetSoftwareFormat(s, &rate) != sound::kOk || rate <= 0) return;
        std::vector<float> out(2 * size_t(std::lround(seconds * rate)));
        if (!out.empty()) sound::System_RenderOffline(s, out.data(), int(out.size() / 2));
    }

    Main::SelectGame::Game game;
    const char* applicationName;
    brisvel::KernelConfig config;
    brisvel::RenderDeviceWinDX9* device = nullptr;
    bool drawing = true;
    // Off: the offline output mixes nothing, and sounds never advance.
    bool mixing = false;
    std::deque<testsupport::VirtualPad> pads;
    bool started = false;
    bool begun = false;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
    // The per-user folder of this test ($XDG_DATA_HOME); the program's own
    // folder is userHome + "/velmorack".
    std::string userHome;
    std::optional<std::string> previousHome;
};

}  // namespace testsupport
