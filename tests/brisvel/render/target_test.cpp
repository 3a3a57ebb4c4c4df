// Render targets over the recording device: texture targets with and without
// multisampling, their textures, the format checks, shadow-map formats, the
// failures that give null, and targets deleted while bound.
#include <gtest/gtest.h>

#include <algorithm>

#include "texture_fixture.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderTarget.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

using namespace brisvel;
using namespace texturetest;

namespace {

// Fixture for these tests: each test gets a kernel, a render device over the recording driver and
// that device's recorder, all set up and torn down by RecordingDeviceTest.
class TargetTest : public RecordingDeviceTest {
protected:
    // Returns the recorder's call strings that begin with prefix, in call order, so one
    // expectation can pin a single kind of device call and ignore the rest.
    std::vector<std::string> calls(const char* prefix) { return recorder->callsStartingWith(prefix); }
    // Looks only at the most recent log message, so the check has to come straight after the call
    // that logs.
    bool logged(const char* text) { return LastLog().find(text) != std::string::npos; }
};

// Assumes the texture's resource is a TextureResourceDX9, which is what lets the tests read its
// format, filter, wrap and sizes.
TextureResourceDX9* ResourceOf(Texture* t) { return static_cast<TextureResourceDX9*>(t->getResource()); }

}  // namespace

// Without multisampling, the target draws straight into its texture: one CreateTexture, no
// separate surface, and a capture that hands back that same texture with no resolve.
TEST_F(TargetTest, TheOffscreenTargetDrawsIntoItsTexture) {
    // Reset so that the comparison below sees only the calls made by CreateForTexture.
    recorder->clearCalls();
    RenderTarget* generic = RenderTarget::CreateForTexture(1920, 1080, 125, 0);
    ASSERT_NE(generic, nullptr);
    RenderTargetDX9* target = static_cast<RenderTargetDX9*>(generic);
    EXPECT_EQ(calls("CreateTexture"),
              (std::vector<std::string>{"CreateTexture(1920x1080, 1, RENDERTARGET, A8R8G8B8, DEFAULT)"}));
    EXPECT_TRUE(calls("CreateRenderTarget").empty());
    EXPECT_EQ(target->getWidth(), 1920);
    EXPECT_EQ(target->getFormat(), 125);

    Texture* texture = generic->captureToTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, target->getTexture());
    // captureToTexture adds a reference for the caller, taking the count from the target's one to
    // two; the release at the end balances it.
    EXPECT_EQ(texture->getReferenceCount(), 2) << "one more for the caller";
    EXPECT_TRUE(calls("StretchRect").empty()) << "nothing to resolve";
    TextureResourceDX9* r = ResourceOf(texture);
    EXPECT_TRUE(r->isLoaded());
    EXPECT_EQ(r->format, 125);
    EXPECT_EQ(r->filter, 1);
    EXPECT_EQ(r->wrap, 0);
    EXPECT_EQ(r->width, 1920);
    EXPECT_EQ(r->imageHeight, 1080);
    // The surface drawn into is the texture's level 0 (no surface of its own).
    gpu::SurfaceDesc d;
    // The level-0 surface carries render-target usage, which shows the target draws into the
    // texture's own surface.
    target->getSurface()->getDesc(&d);
    EXPECT_EQ(d.width, 1920u);
    EXPECT_EQ(d.usage, u32(gpu::kUsageRenderTarget));

    // Drawing into it binds that surface.
    gRenderDevice->setRenderTarget(0, target);
    // The clear is what flushes the binding to the device, so the recorder is reset first and sees
    // only that flush.
    recorder->clearCalls();
    gRenderDevice->clear(kRenderLayerColor);
    EXPECT_EQ(calls("SetRenderTarget(0")[0], "SetRenderTarget(0, " + gpu::RecordingLabel(target->getSurface()) + ")");
    // Rebinds the display's back buffer so that the target is no longer bound when it is deleted
    // below.
    gRenderDevice->setRenderTarget(0, device->getDisplay()->getRenderTarget());

    // The caller's reference goes first, so deleting the target drops the last one.
    texture->release();
    delete generic;
}

// A multisampled target draws into a surface of its own, made by CreateRenderTarget, and a capture
// resolves that surface into the texture with exactly one StretchRect.
TEST_F(TargetTest, AMultisampledTargetIsResolvedIntoItsTextureWhenCaptured) {
    recorder->clearCalls();
    RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(64, 32, 125, 2);
    ASSERT_NE(target, nullptr);
    // Anti-alias mode 2 reaches the device as 4 samples.
    EXPECT_EQ(calls("CreateRenderTarget"), (std::vector<std::string>{"CreateRenderTarget(64x32, A8R8G8B8, 4)"}));
    EXPECT_EQ(target->getAntiAliasMode(), 2);
    gpu::SurfaceDesc d;
    target->getSurface()->getDesc(&d);
    EXPECT_EQ(d.multiSampleType, 4u) << "drawn into a surface of its own";

    // Reset so that the single StretchRect counted below can only come from captureToTexture.
    recorder->clearCalls();
    Texture* texture = target->captureToTexture();
    std::vector<std::string> resolves = calls("StretchRect");
    ASSERT_EQ(resolves.size(), 1u);
    // rfind at position 0 is a prefix test: the source must be the target's own surface, while the
    // destination surface's label is not pinned.
    EXPECT_EQ(resolves[0].rfind("StretchRect(" + gpu::RecordingLabel(target->getSurface()) + ", Surface#", 0), 0u)
        << resolves[0];
    // The resolve is point-filtered, which is the last argument of the recorded call.
    EXPECT_NE(resolves[0].find(", POINT)"), std::string::npos) << resolves[0];
    texture->release();
    delete target;
}

// The sRGB bit of a colour format reaches the device with the texture and the
// multisampled surface (stored as sRGB there); depth targets never carry it.
TEST_F(TargetTest, TheSrgbBitAsksTheDeviceForSrgbStorage) {
    // Colour format 2 with the sRGB bit set; the third target differs only by lacking the bit.
    const TextureFormat srgb = 2 | kTextureFormatSrgb;
    recorder->clearCalls();
    RenderTargetDX9* plain = RenderTargetDX9::CreateForTexture(16, 8, srgb, 0);
    RenderTargetDX9* multi = RenderTargetDX9::CreateForTexture(16, 8, srgb, 1);
    RenderTargetDX9* linear = RenderTargetDX9::CreateForTexture(16, 8, 2, 1);
    ASSERT_TRUE(plain && multi && linear);
    // All three targets get a texture, including the multisampled ones that resolve into it, and
    // only the two with the bit ask for SRGB usage.
    EXPECT_EQ(calls("CreateTexture"),
              (std::vector<std::string>{"CreateTexture(16x8, 1, RENDERTARGET|SRGB, A8R8G8B8, DEFAULT)",
                                        "CreateTexture(16x8, 1, RENDERTARGET|SRGB, A8R8G8B8, DEFAULT)",
                                        "CreateTexture(16x8, 1, RENDERTARGET, A8R8G8B8, DEFAULT)"}));
    // Only multisampled targets make a surface, and the sRGB flag reaches it too; anti-alias mode
    // 1 shows as 2 samples.
    EXPECT_EQ(calls("CreateRenderTarget"), (std::vector<std::string>{"CreateRenderTarget(16x8, A8R8G8B8, 2, SRGB)",
                                                                     "CreateRenderTarget(16x8, A8R8G8B8, 2)"}));
    // The target keeps the format as it was given, sRGB bit included, and so does its texture's
    // resource.
    EXPECT_EQ(plain->format, srgb);
    EXPECT_EQ(ResourceOf(plain->getTexture())->format, srgb) << "its texture is read as sRGB";
    delete plain;
    delete multi;
    delete linear;
}

// Each case must come back null, log its message and not panic.
TEST_F(TargetTest, TargetsThatCannotBeMadeAreNull) {
    struct Case {
        const char* what;
        int w, h;
        TextureFormat format;
        AntiAliasMode aa;
        // Device formats that the recording driver refuses for this case.
        std::set<u32> refused;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"texture refused", 16, 16, 125, 0, {gpu::kFormatA8R8G8B8}, "failed to create render target texture"},
        {"surface refused", 16, 16, 125, 1, {gpu::kFormatA8R8G8B8}, "failed to create render target surface"},
        {"format unknown to the device table", 16, 16, 3, 0, {}, "invalid render target"},
        {"multisampling beyond 16 samples", 16, 16, 125, 7, {}, "invalid render target"},
        {"no size", 0, 16, 125, 0, {}, "invalid render target"},
    };
    for (const Case& c : cases) {
        // Replaced on every round, so one case's refusals do not carry into the next.
        Driver()->unsupportedFormats = c.refused;
        RenderTargetDX9* target = nullptr;
        // CatchPanic returns true when the call panicked; here each failure has to come back as a
        // null result instead.
        EXPECT_FALSE(testsupport::CatchPanic([&] { target = RenderTargetDX9::CreateForTexture(c.w, c.h, c.format, c.aa); }))
            << c.what;
        EXPECT_EQ(target, nullptr) << c.what;
        EXPECT_TRUE(logged(c.log)) << c.what << ": " << LastLog();
    }
    // With D16 refused, the depth shadow map cannot make its texture and returns null.
    Driver()->unsupportedFormats = {gpu::kFormatD16};
    EXPECT_EQ(DepthStencilTargetDX9::CreateForShadowMap(16, 16), nullptr);
    EXPECT_TRUE(logged("failed to create depth stencil texture")) << LastLog();
}

// IsValidFormat accepts some formats from its own list; the driver's call log staying empty shows
// it never queried the device for them.
TEST_F(TargetTest, SomeFormatsAreValidWithoutAskingTheDevice) {
    recorder->clearCalls();
    // This is the driver's call log, kept apart from the device recorder that was cleared above.
    Driver()->calls().clear();
    for (TextureFormat f : {2, 124, 125, 128 + 2, 128 + 125}) EXPECT_TRUE(RenderTargetDX9::IsValidFormat(f)) << f;
    EXPECT_TRUE(DepthStencilTargetDX9::IsValidFormat(23));
    EXPECT_TRUE(Driver()->calls().empty());
    // These are checked after the empty-log expectation, so they are free to query the device.
    EXPECT_TRUE(RenderTargetDX9::IsValidFormat(29)) << "the recording device has null targets";
    EXPECT_TRUE(DepthStencilTargetDX9::IsValidFormat(30));

    // With L8 refused, 9 fails while 7 still passes, so the answer for these comes from the
    // device.
    Driver()->unsupportedFormats = {gpu::kFormatL8};
    EXPECT_FALSE(RenderTargetDX9::IsValidFormat(9));
    EXPECT_TRUE(RenderTargetDX9::IsValidFormat(7));
    // An unknown format returns false instead of panicking.
    EXPECT_FALSE(RenderTargetDX9::IsValidFormat(3)) << "unknown formats are not valid, and do not stop the program";
    EXPECT_FALSE(DepthStencilTargetDX9::IsValidFormat(99));
}

// CreateForShadowMap takes the first format the device accepts, and if creation with that format
// fails it returns null.
TEST_F(TargetTest, ShadowMapsTakeTheFirstAcceptedFormatOrNone) {
    // With null targets: a bare surface of the null format, never a texture of it.
    recorder->clearCalls();
    // The default recording device supports null targets, so the shadow map is a bare surface with
    // no texture behind it.
    RenderTargetDX9* withNull = RenderTargetDX9::CreateForShadowMap(512, 512);
    ASSERT_NE(withNull, nullptr);
    EXPECT_EQ(withNull->getFormat(), 29);
    EXPECT_EQ(calls("CreateRenderTarget"), (std::vector<std::string>{"CreateRenderTarget(512x512, NULL, 0)"}));
    EXPECT_TRUE(calls("CreateTexture").empty());
    // With no texture to hand over, the capture gives null.
    EXPECT_EQ(withNull->captureToTexture(), nullptr);
    delete withNull;

    // Without null targets and L8: R5G6B5.
    recreateDevice({gpu::kFormatNull, gpu::kFormatL8});
    RenderTargetDX9* r565 = RenderTargetDX9::CreateForShadowMap(256, 256);
    ASSERT_NE(r565, nullptr);
    EXPECT_EQ(r565->getFormat(), 7);
    delete r565;

    // 124 is taken without asking; a device that then refuses it gives null.
    recreateDevice({gpu::kFormatNull, gpu::kFormatL8, gpu::kFormatR5G6B5, gpu::kFormatX8R8G8B8});
    EXPECT_EQ(RenderTargetDX9::CreateForShadowMap(256, 256), nullptr);
    EXPECT_TRUE(logged("failed to create render target texture (size 256x256, format 124")) << LastLog();

    // D16 is not refused on this device, so the depth shadow map is made with format 23.
    DepthStencilTargetDX9* depth = DepthStencilTargetDX9::CreateForShadowMap(128, 128);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFormat(), 23);
    Texture* map = depth->captureToTexture();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(ResourceOf(map)->filter, 0) << "depth textures are point-sampled";
    map->release();
    delete depth;
}

// Deleting a bound colour or depth target clears its slot in the render device, so the next flush
// never reaches freed memory.
TEST_F(TargetTest, DeletingABoundTargetUnbindsIt) {
    RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(32, 32, 125, 0);
    DepthStencilTargetDX9* depth = DepthStencilTargetDX9::CreateForTexture(32, 32, 23, 0);
    gRenderDevice->setRenderTarget(0, target);
    gRenderDevice->setDepthStencil(depth);
    delete target;
    delete depth;
    EXPECT_EQ(gRenderDevice->getRenderTargetAt(0), nullptr);
    EXPECT_EQ(gRenderDevice->getDepthStencil(), nullptr);
    recorder->clearCalls();
    gRenderDevice->clear(kRenderLayerColor | kRenderLayerDepth);  // flushes the targets: nothing dangling
    // After the deletes, the flush binds null to slot 0.
    EXPECT_EQ(calls("SetRenderTarget(0")[0], "SetRenderTarget(0, null)");
}

// captureToImage panics with "not implemented", and a target that has only a surface returns null
// from captureToTexture.
TEST_F(TargetTest, CapturingToAnImageStops) {
    RenderTargetDX9* target = RenderTargetDX9::CreateForTexture(8, 8, 125, 0);
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { static_cast<RenderTarget*>(target)->captureToImage(); }, &message));
    EXPECT_NE(message.find("not implemented"), std::string::npos);
    // The back buffer belongs to the display, so it is not deleted here.
    RenderTargetDX9* surfaceOnly = device->getDisplay()->getRenderTarget();
    EXPECT_EQ(surfaceOnly->captureToTexture(), nullptr) << "the back buffer has no texture";
    delete target;
}
