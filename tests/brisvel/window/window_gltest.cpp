// The main window on a real X display (Xvfb, 1920x1080): a windowed window of
// the requested client size, centred, titled by the program; full-screen
// windows cover the display. The render layer's GL context fits on each.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/window/Display.h"
#include "brisvel/window/Window.h"

using namespace brisvel;

namespace {

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        KernelConfig config;
        config.gamepadPollInterval = 0.0f;
        Kernel_Begin(config);
    }
    void TearDown() override { Kernel_End(); }

    // The size GL draws to, from a context made on the window.
    void DrawableSize(Window* window, int* width, int* height) {
        SDL_GLContext context = SDL_GL_CreateContext(window->getSDLWindow());
        ASSERT_NE(context, nullptr) << SDL_GetError();
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        *width = viewport[2];
        *height = viewport[3];
        SDL_GL_DeleteContext(context);
    }
};

TEST_F(RealWindow, WindowedHasTheClientSizeAndTheTitle) {
    Window* window = Window::Create(kWindowTypeMain, 1280, 720);
    window->setTitle("Velmorack");
    SDL_PumpEvents();
    EXPECT_EQ(window->getWidth(), 1280);
    EXPECT_EQ(window->getHeight(), 720);
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSDLWindow()), "Velmorack");
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(window->getSDLWindow()) & SDL_WINDOW_OPENGL);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->getSDLWindow(), &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 180);
    int w = 0, h = 0;
    DrawableSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    delete window;
}

TEST_F(RealWindow, FullScreenWindowsCoverTheDisplay) {
    EXPECT_EQ(Display_GetMainDisplay()->getWidth(), 1920);
    EXPECT_EQ(Display_GetMainDisplay()->getHeight(), 1080);
    // The fullscreen and fakefullscreen screen types both make this window.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Window* window = Window::CreateFullscreen(kWindowTypeMain);
        window->setTitle("Velmorack");
        SDL_PumpEvents();
        SCOPED_TRACE(SDL_GetCurrentVideoDriver());
        EXPECT_TRUE(window->isFullscreen());
        EXPECT_TRUE(SDL_GetWindowFlags(window->getSDLWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        EXPECT_EQ(window->getWidth(), 1920);
        EXPECT_EQ(window->getHeight(), 1080);
        int x = -1, y = -1;
        SDL_GetWindowPosition(window->getSDLWindow(), &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        int w = 0, h = 0;
        DrawableSize(window, &w, &h);
        EXPECT_EQ(w, 1920);
        EXPECT_EQ(h, 1080);
        delete window;
    }
}

}  // namespace
