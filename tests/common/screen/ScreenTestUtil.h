// A real GL device over a hidden window of a given size, with the resource
// system on the generated data folder and the shared render services started,
// for tests that read back what reached the display.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "Program.h"
#include "SharedRender.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"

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
        KernelConfig config;
        config.systemDelegate = delegate;
        if (!gl.open("screen test", w, h, why, config, kTextureFormatDisplay)) return false;
        device = gl.device;
        gl.startResources();
        Common::Render::Init();
        Resource_Sync();
        return true;
    }

    void close() {
        if (!device) return;
        Program::ReleaseRenderTargets();
        Program::destroyTargets();
        Common::Render::Shutdown();
        gl.close();
        device = nullptr;
    }

    // The display's back buffer, 0xAARRGGBB per pixel, row 0 at the top.
    std::vector<u32> readBack() { return gl.readBackBuffer(); }

    // Keeps a picture in the test's folder, and where VELMORACK_SCREENSHOT_DIR
    // points when it is set.
    void keep(const std::vector<u32>& pixels, const std::string& name) {
        EXPECT_TRUE(testsupport::SaveScreenshot("screen", name, pixels, width, height));
    }

    u32 at(const std::vector<u32>& p, int x, int y) const { return p[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }

    int width = 0, height = 0;
    RenderDeviceWinDX9* device = nullptr;

private:
    testsupport::GLRenderDevice gl;
};

}  // namespace screentest
