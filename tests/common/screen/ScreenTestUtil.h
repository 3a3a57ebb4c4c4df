// A real GL device over a hidden window of a given size, with the resource
// system on the generated data folder and the shared render services started,
// for tests that read back what reached the display.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Program.h"
#include "SharedRender.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace screentest {

using namespace brisvel;

class Screen {
public:
    // False (with the reason in *why) when the data folder is missing.
    bool open(int w, int h, SystemEventDelegate* delegate, std::string* why) {
        width = w;
        height = h;
        std::string data = testsupport::DataDir();
        if (testsupport::ReadFile(data + "/package.toc").empty()) {
            *why = "no generated data at " + data;
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *why = SDL_GetError();
            return false;
        }
        window = SDL_CreateWindow("screen test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            *why = SDL_GetError();
            return false;
        }
        KernelConfig config;
        config.systemDelegate = delegate;
        Kernel_Begin(config);
        gpu::SetDriverFactory(nullptr);
        RenderDeviceDescriptionDX9 description;
        description.colorFormat = kTextureFormatDisplay;
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        ResourceConfig resources;
        String_Copy(resources.baseDirectory, data.c_str(), sizeof resources.baseDirectory);
        Resource_Begin(resources);
        Common::Render::Init();
        Resource_Sync();
        return true;
    }

    void close() {
        if (!device) return;
        Program::ReleaseRenderTargets();
        Program::destroyTargets();
        Common::Render::Shutdown();
        Resource_End();
        device->clearResources();
        delete device;
        device = nullptr;
        RenderDeviceWinDX9::ReleaseDriver();
        Kernel_End();
        SDL_DestroyWindow(window);
        window = nullptr;
        // The video subsystem stays up: quitting it unloads the GL driver.
    }

    // The display's back buffer, 0xAARRGGBB per pixel, row 0 at the top.
    std::vector<u32> readBack() {
        std::vector<u32> pixels(size_t(width) * size_t(height));
        gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
        EXPECT_EQ(device->getDevice()->readPixels(surface, 0, 0, u32(width), u32(height), pixels.data()), gpu::kOk)
            << gpu::GetLastErrorText();
        return pixels;
    }

    // Keeps a picture in the test's folder, and where VELMORACK_SCREENSHOT_DIR
    // points when it is set.
    void keep(const std::vector<u32>& pixels, const std::string& name) {
        std::string path = testsupport::MakeTempDir("screen") + "/" + name;
        EXPECT_TRUE(gpu::WritePNG(path.c_str(), pixels.data(), u32(width), u32(height)));
        if (const char* dir = std::getenv("VELMORACK_SCREENSHOT_DIR"))
            gpu::WritePNG((std::string(dir) + "/" + name).c_str(), pixels.data(), u32(width), u32(height));
    }

    u32 at(const std::vector<u32>& p, int x, int y) const { return p[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }

    int width = 0, height = 0;
    SDL_Window* window = nullptr;
    RenderDeviceWinDX9* device = nullptr;
};

}  // namespace screentest
