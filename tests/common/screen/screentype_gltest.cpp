// The program's own start-up for each screen type named on the command line,
// on the Xvfb screen of 1920x1080: the main window it opens (title, client
// size, position, full-screen or not), the back buffer the device draws into,
// and a shutdown that takes the window down again.
#include <SDL.h>
#include <gtest/gtest.h>
#include <optional>

#include <ostream>
#include <string>

#include "Program.h"
#include "SelectGame.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/window/Window.h"

using namespace brisvel;

namespace {

struct ScreenCase {
    const char* name;
    const char* commandLine;
    int screenType;
    bool fullscreen;      // the window covers its display
    bool presentWindowed; // the device presents into a window rather than owning the display
    int width, height;    // the client size
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << '"' << c.commandLine << '"'; }

class ScreenTypes : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        // The program finds "data" in its working directory.
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        // No module runs: the start-up and the shutdown alone.
        Main::SelectGame::Reset();
        saved = Main::SelectGame::SetModule(Main::SelectGame::Zonq, Main::SelectGame::Module());
    }
    void TearDown() override {
        if (started) {
            Kernel_Shutdown(0);
            Program::Stop();
        }
        if (!workingDirectory->HasData()) return;
        Main::SelectGame::SetModule(Main::SelectGame::Zonq, saved);
        Main::SelectGame::Reset();
        workingDirectory.reset();
    }

    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
    bool started = false;
    Main::SelectGame::Module saved = {};
};

TEST_P(ScreenTypes, StartUpOpensTheMainWindowOfTheScreenType) {
    const ScreenCase& c = GetParam();
    Program::CommandLine options;
    ASSERT_EQ(Program::ParseCommandLine(c.commandLine, &options), 0);
    ASSERT_EQ(options.screenType, c.screenType);
    Program::Start(options);
    started = true;
    ASSERT_FALSE(Kernel_HasShutdown());
    Window* window = Window_GetMainWindow();
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = window->getSDLWindow();
    ASSERT_NE(sdl, nullptr);
    SDL_PumpEvents();

    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Velmorack");
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    RenderDisplayWinDX9* display = static_cast<RenderDeviceWinDX9*>(gRenderDevice)->getDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getWidth(), c.width);
    EXPECT_EQ(display->getHeight(), c.height);

    const Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, c.fullscreen ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    EXPECT_EQ(window->isFullscreen(), c.fullscreen);
    EXPECT_EQ(RenderDX9_GetPresentParameters().windowed, c.presentWindowed);

    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl), &bounds), 0) << SDL_GetError();
    EXPECT_EQ(bounds.w, 1920);
    EXPECT_EQ(bounds.h, 1080);
    int x = -1, y = -1;
    SDL_GetWindowPosition(sdl, &x, &y);
    if (c.fullscreen) {
        // The whole display, from its corner.
        EXPECT_EQ(x, bounds.x);
        EXPECT_EQ(y, bounds.y);
        EXPECT_EQ(c.width, bounds.w);
        EXPECT_EQ(c.height, bounds.h);
    } else {
        // Centred (Xvfb has no window frames).
        EXPECT_EQ(x, bounds.x + (bounds.w - c.width) / 2);
        EXPECT_EQ(y, bounds.y + (bounds.h - c.height) / 2);
    }

    started = false;
    Kernel_Shutdown(0);
    EXPECT_EQ(Program::Stop(), 0);
    EXPECT_EQ(Window_GetMainWindow(), nullptr);
}

// A later screen-type word overrides an earlier one; a resolution sizes only
// the windowed type.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ScreenTypes,
    ::testing::Values(
        ScreenCase{"windowed", "windowed resolution 1024 640", Program::kScreenWindowed, false, true, 1024, 640},
        ScreenCase{"fakefullscreen", "resolution 800 600 fakefullscreen", Program::kScreenFakeFullscreen, true, true,
                   1920, 1080},
        ScreenCase{"fullscreen", "windowed resolution 800 600 fullscreen", Program::kScreenFullscreen, true, false,
                   1920, 1080}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
