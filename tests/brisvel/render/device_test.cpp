// The device and its display: creation, formats, frames, loss and reset,
// leaving full screen, delayed release and error reports.
#include <gtest/gtest.h>

#include <string>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/VertexBufferDX9.h"

using namespace brisvel;
using rendertest::RecordingFixture;

namespace {

// Creation tests script the driver before the device exists.
class CreationTest : public ::testing::Test {
protected:
    // A function-local static holds the driver that the next Factory call hands out; returning a
    // reference lets SetUp and TearDown assign it.
    static gpu::RecordingDriver*& Next() {
        static gpu::RecordingDriver* d = nullptr;
        return d;
    }
    // Factory gives the pending driver to its first caller and empties the slot, so the reference
    // it carried moves to that caller and any later call gets null.
    static gpu::Driver* Factory() {
        gpu::RecordingDriver* d = Next();
        Next() = nullptr;
        return d;
    }
    void SetUp() override {
        Kernel_Begin(KernelConfig());
        // The new driver's first reference travels through Next() to whoever calls Factory, while
        // addRef keeps driver valid for the test after the device lets its own reference go.
        driver = new gpu::RecordingDriver;
        driver->addRef();  // the test's own reference
        Next() = driver;
        gpu::SetDriverFactory(Factory);
    }
    // The device is deleted first, which is a no-op when none was made. Next, the reference still
    // parked in Next() is released if Factory was never called, then the test's own reference is
    // dropped. The kernel ends last because SetUp began it first.
    void TearDown() override {
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        if (Next()) Next()->release();
        Next() = nullptr;
        driver->release();
        gpu::SetDriverFactory(nullptr);
        Kernel_End();
    }
    // Only the device creation and mode check calls are kept, matched by prefix, so the tests can
    // compare their order and arguments.
    std::vector<std::string> creates() {
        std::vector<std::string> out;
        for (const std::string& c : driver->calls())
            if (c.compare(0, 12, "CreateDevice") == 0 || c.compare(0, 15, "CheckDeviceType") == 0) out.push_back(c);
        return out;
    }
    // The log's recent activity is copied into an 8 KiB buffer and searched, so only messages
    // still within that copy are found.
    bool logged(const char* text) {
        char recent[8 * 1024];
        gLogManager->getRecentActivity(recent, sizeof recent);
        return std::string(recent).find(text) != std::string::npos;
    }

    gpu::RecordingDriver* driver = nullptr;
    RenderDeviceWinDX9* device = nullptr;
};

using DeviceTest = RecordingFixture;

}  // namespace

// With the pure-device attempt scripted to fail, windowed creation logs the drop and makes a
// second CreateDevice call that differs only in its flag word. Colour format 124 is sent as
// X8R8G8B8 both times.
TEST_F(CreationTest, WindowedDeviceDropsThePureDeviceWhenItFails) {
    driver->pureDeviceResult = gpu::kErrNotAvailable;
    RenderDeviceDescriptionDX9 d;
    d.colorFormat = 124;
    // Turning vsync off is what selects the immediate presentation interval checked below.
    d.vsync = false;
    device = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), d);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(gRenderDevice, device);
    EXPECT_EQ(creates(), (std::vector<std::string>{"CreateDevice(0x50, 0x0 X8R8G8B8, windowed)",
                                                   "CreateDevice(0x40, 0x0 X8R8G8B8, windowed)"}));
    EXPECT_TRUE(logged("dropping pure device"));
    const gpu::PresentParameters& p = RenderDX9_GetPresentParameters();
    EXPECT_EQ(p.presentationInterval, gpu::kPresentIntervalImmediate);
    EXPECT_TRUE(p.enableAutoDepthStencil);
    EXPECT_EQ(p.autoDepthStencilFormat, u32(gpu::kFormatD24X8));
    EXPECT_EQ(device->vertexShaderMajor, 3);
    EXPECT_EQ(device->getNumSamplers(), 16);
    EXPECT_EQ(device->getMaxRenderTargets(), 4);
    EXPECT_EQ(device->getCaps(), u32(kDeviceCapsNonPow2 | kDeviceCapsINTZ | kDeviceCapsNullTarget | kDeviceCapsRESV));
    EXPECT_EQ(device->getTargetWidth(), 640);
}

// Once both attempts fail, windowed creation panics with the driver's code in hex, whereas the
// fullscreen failures below return null.
TEST_F(CreationTest, AWindowedDeviceThatCannotBeMadeStopsTheProgram) {
    driver->pureDeviceResult = gpu::kErrNotAvailable;
    driver->deviceResult = gpu::kErrNotAvailable;
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic(
        [&] { RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), RenderDeviceDescriptionDX9()); },
        &message));
    EXPECT_NE(message.find("dx9: failed to create windowed device (0x8876086a)"), std::string::npos) << message;
}

// Without a depth format, the display keeps the default colour format, 125, the same value the
// fullscreen failure test prints for a default description.
TEST_F(CreationTest, WithoutDepthFormatThereIsNoDepthBuffer) {
    RenderDeviceDescriptionDX9 d;
    d.depthFormat = 0;
    device = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), d);
    EXPECT_EQ(device->getDisplay()->getDepthStencilTarget(), nullptr);
    EXPECT_EQ(device->getDepthStencil(), nullptr);
    EXPECT_FALSE(RenderDX9_GetPresentParameters().enableAutoDepthStencil);
    EXPECT_EQ(device->getDisplay()->getRenderTarget()->getFormat(), 125);
}

// Format 2 maps to A8R8G8B8, yet the mode check asks about X8R8G8B8 for both display and back
// buffer. The device is then created at the display's 1920x1080 with the alpha format.
TEST_F(CreationTest, FullscreenUsesTheDisplaySizeAndChecksAlphaFormatsWithoutAlpha) {
    RenderDeviceDescriptionDX9 d;
    d.colorFormat = 2;
    device = RenderDeviceWinDX9::CreateFullscreen(static_cast<SDL_Window*>(nullptr), d);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(creates(), (std::vector<std::string>{"CheckDeviceType(X8R8G8B8, X8R8G8B8, fullscreen)",
                                                   "CreateDevice(0x50, 1920x1080 A8R8G8B8, fullscreen)"}));
    EXPECT_EQ(device->getTargetWidth(), 1920);
}

// Fullscreen creation reports failure through an ERROR log line and a null result. The first
// failure comes at the mode check; with the check passing, the second comes at device creation.
TEST_F(CreationTest, FullscreenFailuresAreLoggedAndGiveNull) {
    driver->deviceTypeResult = gpu::kErrNotAvailable;
    EXPECT_EQ(RenderDeviceWinDX9::CreateFullscreen(static_cast<SDL_Window*>(nullptr), RenderDeviceDescriptionDX9()),
              nullptr);
    EXPECT_TRUE(logged("ERROR dx9: unsupported fullscreen mode 125 / 0x15, 0x16 (0x8876086a)"));
    driver->deviceTypeResult = gpu::kOk;
    driver->pureDeviceResult = gpu::kErrOutOfVideoMemory;
    EXPECT_EQ(RenderDeviceWinDX9::CreateFullscreen(static_cast<SDL_Window*>(nullptr), RenderDeviceDescriptionDX9()),
              nullptr);
    EXPECT_TRUE(logged("ERROR dx9: failed to create fullscreen device (0x8876017c)"));
}

// The lookups run before Kernel_Begin, so they need no kernel; it is started only for the calls
// expected to panic.
TEST(RenderFormatTest, TablesBetweenEngineAndDeviceFormats) {
    EXPECT_EQ(Render_GetSurfaceFormat(2), u32(gpu::kFormatA8R8G8B8));
    // Format 125 with bit 128 set maps to the same device format as format 2.
    EXPECT_EQ(Render_GetSurfaceFormat(125 | 128), u32(gpu::kFormatA8R8G8B8));
    EXPECT_EQ(Render_GetSurfaceFormat(124), u32(gpu::kFormatX8R8G8B8));
    EXPECT_EQ(Render_GetSurfaceFormat(29), u32(gpu::kFormatNull));
    EXPECT_EQ(Render_GetTextureFormat(gpu::kFormatR8G8B8), 6);
    EXPECT_EQ(Render_GetTextureFormat(gpu::kFormatA8R8G8B8), 2);
    EXPECT_EQ(Render_GetTextureFormat(gpu::kFormatX8R8G8B8), 0);
    // Sizes scale with the format: 4x4 texels take 64 bytes at format 2 (four per texel), 8 bytes
    // at format 17 (half a byte each) and 0 at format 124.
    EXPECT_EQ(Render_GetSurfaceSize(4, 4, 2), 64u);
    EXPECT_EQ(Render_GetSurfaceSize(4, 4, 17), 8u);
    EXPECT_EQ(Render_GetSurfaceSize(4, 4, 124), 0u);
    // The two MSAA tables are not inverses: mode 3 gives multisample type 8, but type 8 maps back
    // to anti-alias mode 0.
    EXPECT_EQ(Render_GetMultiSampleType(3), 8u);
    EXPECT_EQ(Render_GetAntiAliasMode(8), 0);
    Kernel_Begin(KernelConfig());
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([] { Render_GetSurfaceFormat(3); }, &message));
    EXPECT_NE(message.find("dx9: unsupported texture format 3"), std::string::npos);
    EXPECT_TRUE(testsupport::CatchPanic([] { Render_GetMultiSampleType(5); }, &message));
    EXPECT_NE(message.find("render: unsupported MSAA mode 5"), std::string::npos);
    // reportError panics in both cases. It names a known code by its constant, prints any other
    // code in hex, and accepts null context text.
    EXPECT_TRUE(testsupport::CatchPanic([] { RenderDeviceDX9::reportError(gpu::kErrInvalidCall, "test"); }, &message));
    EXPECT_NE(message.find("dx9: received error: D3DERR_INVALIDCALL"), std::string::npos);
    EXPECT_TRUE(testsupport::CatchPanic([] { RenderDeviceDX9::reportError(0x1234, nullptr); }, &message));
    EXPECT_NE(message.find("dx9: received error 0x1234"), std::string::npos);
    Kernel_End();
}

// beginFrame presents the previous frame before BeginScene, so Present comes first even though
// this frame has drawn nothing yet.
TEST_F(DeviceTest, AFramePresentsThePreviousOneFirst) {
    mark();
    EXPECT_TRUE(device->beginFrame());
    EXPECT_TRUE(device->isInFrame());
    device->endFrame();
    EXPECT_FALSE(device->isInFrame());
    std::vector<std::string> sent = calls();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "Present");
    EXPECT_EQ(sent[1], "BeginScene");
    EXPECT_EQ(sent[2], "EndScene");
    EXPECT_EQ(calls("SetTexture").size(), 16u) << "every sampler binds the null texture at the end";
}

// A Present that reports loss makes beginFrame fail, marks the device lost, sends one lost event
// and drops the back buffer surface.
TEST_F(DeviceTest, ALostDeviceDrawsNothingUntilItCanBeReset) {
    recorder->presentResult = gpu::kErrDeviceLost;
    EXPECT_FALSE(device->beginFrame());
    EXPECT_TRUE(device->isLost());
    EXPECT_EQ(events.lost, 1);
    EXPECT_EQ(device->getDisplay()->getRenderTarget()->getSurface(), nullptr);
    recorder->presentResult = gpu::kOk;

    // While the cooperative level still reports loss, every beginFrame fails without presenting.
    recorder->cooperativeLevel = gpu::kErrDeviceLost;
    mark();
    EXPECT_FALSE(device->beginFrame());
    EXPECT_FALSE(device->beginFrame());
    EXPECT_TRUE(calls("Present").empty());
    EXPECT_EQ(events.gained, 0);

    // Not-reset means a reset is attempted. A failing reset leaves the device lost; a successful
    // one ends the loss, sends one gained event and fetches a new back buffer, labelled #1 after
    // the first #0.
    recorder->cooperativeLevel = gpu::kErrDeviceNotReset;
    recorder->resetResult = gpu::kErrInvalidCall;
    EXPECT_FALSE(device->beginFrame()) << "a failed reset tries again next frame";
    recorder->resetResult = gpu::kOk;
    // changeMask is cleared first, so the all-ones mask seen afterwards must come from the reset
    // itself.
    device->changeMask = 0;
    EXPECT_TRUE(device->beginFrame());
    EXPECT_FALSE(device->isLost());
    EXPECT_EQ(events.gained, 1);
    EXPECT_EQ(device->changeMask, 0xFFFFFFFFu) << "all state is sent again";
    gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(gpu::RecordingLabel(surface), "BackBuffer#1");
    device->endFrame();
}

// A reset that fails while leaving fullscreen comes back as false and a lost device rather than a
// panic. With reset working, leaving succeeds and the present parameters become windowed.
TEST_F(DeviceTest, FailingToLeaveFullscreenReportsAndLosesTheDevice) {
    recorder->resetResult = gpu::kErrInvalidCall;
    bool result = true;
    EXPECT_FALSE(testsupport::CatchPanic([&] { result = device->exitFullscreen(); }));
    EXPECT_FALSE(result);
    EXPECT_TRUE(device->isLost());
    EXPECT_EQ(events.lost, 1);
    recorder->resetResult = gpu::kOk;
    EXPECT_TRUE(device->exitFullscreen());
    EXPECT_TRUE(RenderDX9_GetPresentParameters().windowed);
    EXPECT_FALSE(device->enterFullscreen());
}

// Releasing the buffer only queues its device object on the delayed list, where it waits until the
// next beginFrame destroys it.
TEST_F(DeviceTest, DestroyedBuffersLiveOnTheDeviceUntilTheNextFrame) {
    // Eight floats cover two vertices at the flat format's 16-byte stride.
    const f32 vertices[8] = {};
    VertexBuffer* vb = VertexBuffer::CreateFromMemory(vertices, 2, gFlatVertexFormat, 0);
    gpu::VertexBuffer* object = static_cast<VertexBufferDX9*>(vb)->getDeviceBuffer();
    // The label is taken before release so that the delayed Destroy call can be matched by name.
    std::string label = gpu::RecordingLabel(object);
    mark();
    vb->release();
    EXPECT_EQ(device->getNumDelayedResources(), 1);
    EXPECT_TRUE(calls("Destroy").empty());
    device->beginFrame();
    EXPECT_EQ(calls("Destroy"), std::vector<std::string>{"Destroy(" + label + ")"});
    device->endFrame();
}

// The description joins the adapter name, the vendor and device IDs, the adapter ID, the driver
// name and both shader models into one line.
TEST_F(DeviceTest, DescriptionNamesAdapterAndShaderModel) {
    char text[256];
    device->getDescription(text, sizeof text);
    EXPECT_STREQ(text, "Recording device (vendor 0x1234, device 0x5678), ID 0xabcd, driver recording, VS 3.0, FS 3.0");
}
