/*
 * Runs the program from its command line. It parses the options, brings up the kernel, a window
 * and a DX9 device, the resource system and an off-screen canvas, then hands control to the main
 * loop and tears everything down in reverse. Scenes are drawn into the canvas target
 * (BeginOffscreenPass, or DrawLoadingScreenPass while loading). PresentPass then scales that
 * canvas onto the display through a material, with or without the selected game's shader. The
 * canvas and material are module state: a device loss drops both, and a device gain rebuilds the
 * canvas and, when SetupRenderTargets was called and not undone, the material.
 */
#include "Program.h"

#include <malloc.h>
#include <sched.h>

#include <cstring>

#include "BrisvelHelper.h"
#include "Loading.h"
#include "Localization.h"
#include "SelectGame.h"
#include "SharedRender.h"
#include "Social.h"
#include "Sound.h"
#include "brisvel/debug/Debug.h"
#include "brisvel/file/File.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "brisvel/window/Window.h"
#include "platform/os/Os.h"

using namespace brisvel;

namespace Program {

namespace {

enum { kCommandLineSize = 8191 };
const char* const kProductName = "Velmorack";

// Base-10 leading digits; no digits give 0.
int ReadInteger(const char* token) {
    // Accumulation stops growing at 0x7FFFFFFF, so "99999999999" reads as 2147483647 and
    // "-99999999999" as -2147483647. "12x" reads as 12 and "abc" as 0.
    long value = 0;
    bool negative = false;
    const char* p = token;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

// The canvas: the off-screen target of kCanvasWidth x kCanvasHeight that scenes are drawn into.
RenderTargetDX9* sIntermediateTarget = nullptr;
// Samples the canvas texture for PresentPass; sUsingShader is true only when it was built with the
// game's shader.
Material* sTargetMaterial = nullptr;
bool sUsingShader = false;
// The presentation was built for the running module and is to be rebuilt
// when the device comes back after a loss.
bool sPresentationWanted = false;

WindowsSystemDelegate sSystemDelegate;
Window* sWindow = nullptr;
RenderDeviceWinDX9* sDevice = nullptr;

// The main display, or null while there is no device.
RenderDisplayWinDX9* MainDisplay() {
    return gRenderDevice ? static_cast<RenderDisplayWinDX9*>(gRenderDevice->getMainDisplay()) : nullptr;
}

// Clears the shader flag together with the material so the two always agree.
void ReleaseMaterial() {
    SafeRelease(sTargetMaterial);
    sUsingShader = false;
}

}  // namespace

int ParseCommandLine(const char* commandLine, CommandLine* out) {
    // Static, so the token pointers into it stay valid through the whole parse.
    static char buffer[kCommandLineSize];
    String_MustCopy(buffer, commandLine ? commandLine : "", kCommandLineSize);

    // Each token takes at least one character and one separator, so half the buffer plus one has
    // room for every pointer.
    char* tokens[kCommandLineSize / 2 + 1];
    int count = 0;
    for (char* p = buffer; *p;) {
        while (*p == ' ') *p++ = 0;
        if (!*p) break;
        tokens[count++] = p;
        while (*p && *p != ' ') ++p;
    }

    bool valid = true;
    for (int i = 0; i < count; ++i) {
        const char* token = tokens[i];
        // Tokens are matched exactly and in order. A later screen type overrides an earlier one,
        // and fields that no token sets keep the values out already had.
        if (std::strcmp(token, "windowed") == 0) {
            out->screenType = kScreenWindowed;
        } else if (std::strcmp(token, "fullscreen") == 0) {
            out->screenType = kScreenFullscreen;
        } else if (std::strcmp(token, "fakefullscreen") == 0) {
            out->screenType = kScreenFakeFullscreen;
        } else if (std::strcmp(token, "resolution") == 0) {
            // resolution needs two following tokens. Without them the message is shown and parsing
            // stops at once; any other error lets parsing go on, so every bad argument is
            // reported.
            if (i + 2 >= count) {
                Kernel_DisplayMessage(kProductName, "Error: missing resolution argument, width and height required");
                return 1;
            }
            // Each read consumes a token, so the loop resumes after the height. "resolution 1280
            // 720" sets 1280 x 720, while "resolution 0 720" reports the width.
            out->windowWidth = ReadInteger(tokens[++i]);
            out->windowHeight = ReadInteger(tokens[++i]);
            if (out->windowWidth <= 0) {
                Kernel_DisplayMessage(kProductName, "Error: resolution width invalid");
                valid = false;
            }
            if (out->windowHeight <= 0) {
                Kernel_DisplayMessage(kProductName, "Error: resolution height invalid");
                valid = false;
            }
        } else {
            char message[kCommandLineSize];
            String_Printf(message, kCommandLineSize, "Error: Invalid argument \"%s\"", token);
            Kernel_DisplayMessage(kProductName, message);
            valid = false;
        }
    }
    // Returns 1 when any argument was bad; Run then returns it before anything is started.
    return valid ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The canvas and its presentation

bool createTargets() {
    // Does nothing when the canvas already exists, so it can be called again on a device gain.
    if (sIntermediateTarget) return true;
    sIntermediateTarget = RenderTargetDX9::CreateForTexture(kCanvasWidth, kCanvasHeight, kTextureFormatDisplayAlpha, 0);
    if (!sIntermediateTarget) Kernel_Log("Program: no off-screen target; nothing is drawn until one can be made");
    return sIntermediateTarget != nullptr;
}

void destroyTargets() {
    delete sIntermediateTarget;
    sIntermediateTarget = nullptr;
}

void SetupRenderTargets() {
    // Marked as wanted before any early return, so a later device gain builds the material even
    // when the canvas is missing now.
    sPresentationWanted = true;
    // Any earlier material is dropped first, so a second call replaces it.
    ReleaseMaterial();
    // The selected game's shader path, or null for a plain texture material.
    const char* shaderPath = Main::SelectGame::ShaderPath();
    if (!sIntermediateTarget) return;
    Texture* texture = sIntermediateTarget->captureToTexture();
    if (!texture) return;
    if (shaderPath) {
        FilePath path;
        path.printf("%s/%s", Resource_GetBaseDirectory(), shaderPath);
        sTargetMaterial = Common::BrisvelHelper::CreateMaterial(texture, path.c_str(), 0, "color");
        sUsingShader = sTargetMaterial != nullptr;
    } else {
        sTargetMaterial = Material::CreateFromTexture(texture, 0);
    }
    // The local texture reference is released once the material has been made from it.
    texture->release();
}

void ReleaseRenderTargets() {
    ReleaseMaterial();
    // Cleared so that a later device gain leaves the presentation unbuilt.
    sPresentationWanted = false;
}

RenderTarget* GetIntermediateTarget() { return sIntermediateTarget; }
Material* GetTargetMaterial() { return sTargetMaterial; }
bool IsUsingShader() { return sUsingShader; }

TextureDraw::Rectangle PresentationRect(int displayWidth, int displayHeight) {
    // The canvas always fills the display's width, keeps its aspect and is centred vertically: a
    // 1920 x 1080 canvas on a 1920 x 1200 display is 1080 high and starts at y = 60.
    float h = float(displayWidth) * float(kCanvasHeight) / float(kCanvasWidth);
    return TextureDraw::Rectangle{0.0f, (float(displayHeight) - h) * 0.5f, float(displayWidth), h};
}

bool BeginOffscreenPass() {
    RenderDevice* device = gRenderDevice;
    // Returns false when there is no device or no canvas, as between a device loss and a gain;
    // nothing is bound then.
    if (!device || !sIntermediateTarget) return false;
    device->setRenderTarget(0, sIntermediateTarget);
    device->setDepthStencil(nullptr);
    device->setViewport(0, 0, sIntermediateTarget->getWidth(), sIntermediateTarget->getHeight());
    device->setClearColor(RealColor{0.0f, 0.0f, 0.0f, 1.0f});
    // Each off-screen pass starts from opaque black.
    device->clear(kRenderLayerColor);
    return true;
}

void DrawLoadingScreenPass() {
    RenderScene scene;
    ProjectionMatrix projection;
    projection.setOrthographic(0.0f, float(kCanvasWidth), 0.0f, float(kCanvasHeight), 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(gIdentityMatrix);
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw(1.0f);
    scene.endScene();
}

void PresentPass() {
    RenderDevice* device = gRenderDevice;
    RenderDisplayWinDX9* display = MainDisplay();
    if (device && display) {
        int width = display->getWidth(), height = display->getHeight();
        device->setRenderTarget(0, display->getRenderTarget());
        device->setDepthStencil(nullptr);
        device->setViewport(0, 0, width, height);
        // The whole display is cleared first, which fills whatever lies outside the presentation
        // rectangle.
        device->clear(kRenderLayerColor);

        RenderScene scene;
        ProjectionMatrix projection;
        projection.setOrthographic(0.0f, float(width), 0.0f, float(height), 0.0f, 100.0f);
        scene.setProjection(projection);
        scene.beginScene(gIdentityMatrix);
        // Shader parameters are set only when the material was built with the game's shader.
        if (sUsingShader) Main::SelectGame::SetShaderParams(&scene);
        // The whole canvas is the source, scaled into the display rectangle.
        TextureDraw::Rectangle source{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)};
        TextureDraw::Rectangle destination = PresentationRect(width, height);
        TextureDraw::Draw(sTargetMaterial, &destination, 1.0f, &source, 1.0f, TextureDraw::kFlipNone);
        scene.endScene();
        device->sendToDisplay(display->getRenderTarget(), display);
    }
    // The frame is ended even when there is no device or display.
    Render_EndFrame();
}

// ---------------------------------------------------------------------------
// System events

void SimpleSystemDelegate::requestQuit() { Kernel_Shutdown(0); }

void SimpleSystemDelegate::pause() {
    // Pauses nest: only the first pause notifies the game, and only the resume that brings the
    // count back to 0 releases it. A resume with no pause outstanding is ignored.
    if (pauseCount == 0) Main::SelectGame::SystemPause(true);
    ++pauseCount;
}

void SimpleSystemDelegate::resume() {
    if (pauseCount == 0) return;  // nothing to undo
    if (--pauseCount == 0) Main::SelectGame::SystemPause(false);
}

void SimpleSystemDelegate::safeAreaUpdate() { Main::SelectGame::SafeAreaUpdate(); }

void WindowsSystemDelegate::renderDeviceLost() {
    // The material refers to the canvas's texture: it goes with the canvas.
    ReleaseMaterial();
    destroyTargets();
}

void WindowsSystemDelegate::renderDeviceGained() {
    // The canvas is recreated first, because the material is built from its texture.
    createTargets();
    if (sPresentationWanted) SetupRenderTargets();
}

// ---------------------------------------------------------------------------
// The loop host

bool ProgramLoopHost::HasShutdown() { return Kernel_HasShutdown(); }

void ProgramLoopHost::UpdateServices() {
    Kernel_Update();
    Common::Sound::Update();
}

bool ProgramLoopHost::IsResourceLoading() { return Resource_IsLoading(); }
bool ProgramLoopHost::IsSoundLoading() { return Common::Sound::IsLoading(); }
void ProgramLoopHost::PumpEvents() { Event_Update(); }
void ProgramLoopHost::YieldWait() { sched_yield(); }
bool ProgramLoopHost::BeginFrame() { return Render_BeginFrame(); }
void ProgramLoopHost::UpdateSocial() { Common::Social::Update(); }
void ProgramLoopHost::Sleep(int milliseconds) { os::SleepMilliseconds(milliseconds); }

// ---------------------------------------------------------------------------
// The run

void Start(const CommandLine& options) {
    // Blocks from 128 KiB up (decoded pictures, file contents, the GL driver's
    // buffers) are mapped on their own and go back to the system when freed. The
    // C library would otherwise raise that bound after the first such block is
    // freed and keep later ones in its heap, where freed space stays resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    KernelConfig config;
    config.systemDelegate = &sSystemDelegate;
    config.applicationName = "velmorack";
    config.gamepadPollInterval = 1.0f;
    config.sharedFileBufferSize = 0;
    config.enableAssertions = true;
    config.gamepadMappingFile = nullptr;
    // The kernel starts before the debug layer and everything below.
    Kernel_Begin(config);
    Debug_Begin();

    // The window and the device for the screen type.
    RenderDeviceDescriptionDX9 description;
    description.colorFormat = kTextureFormatDisplay;
    description.vsync = true;
    // Borderless only for fakefullscreen; that type, like any unknown one, gets a fullscreen
    // window with a windowed device.
    description.borderless = options.screenType == kScreenFakeFullscreen;
    Window* window = nullptr;
    RenderDeviceWinDX9* device = nullptr;
    switch (options.screenType) {
    case kScreenFullscreen:
        window = Window::CreateFullscreen(kWindowTypeMain);
        device = RenderDeviceWinDX9::CreateFullscreen(window, description);
        break;
    case kScreenWindowed:
        // Only the windowed type uses the resolution from the command line.
        window = Window::Create(kWindowTypeMain, options.windowWidth, options.windowHeight);
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        break;
    default:
        window = Window::CreateFullscreen(kWindowTypeMain);
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        break;
    }
    // A missing window or device is fatal.
    if (!window || !device) Kernel_Panic("dx9: fatal error: failed to create render window!");
    sWindow = window;
    sDevice = device;
    window->setTitle(kProductName);

    Kernel_Update();
    RenderDisplayWinDX9* display = device->getDisplay();
    gRenderDevice->setViewport(0, 0, display->getWidth(), display->getHeight());
    Kernel_Update();
    gRenderDevice->setClearColor(RealColor{0.5f, 0.5f, 0.5f, 0.5f});

    // Resources from "data" in the working directory.
    ResourceConfig resources;
    File_GetWorkingDirectory(resources.baseDirectory);
    String_MustAppend(resources.baseDirectory, "/data", kFilePathMax);
    FilePath_Cleanup(resources.baseDirectory);
    Resource_Begin(resources);

    // The canvas must exist before the render services start. Failing to make it is fatal here,
    // whereas after a device gain createTargets only logs.
    if (!createTargets()) Kernel_Panic("dx9: fatal error: failed to create the off-screen render target!");

    // Services start in this order, and Stop shuts them down in reverse.
    Common::Render::Init();
    Common::Localization::Init();
    Common::Social::Init();

    // The first loads (shaders, textures, texts) before the first module.
    while (!Kernel_HasShutdown() && Resource_IsLoading()) {
        // Polls every 8 ms until the first loads finish, leaving early if the kernel is shutting
        // down.
        Kernel_Update();
        os::SleepMilliseconds(8);
    }
}

int Stop() {
    // The game module ends first, then the presentation material, then the services in reverse of
    // Start.
    Main::SelectGame::End();
    ReleaseRenderTargets();
    Common::Social::Shutdown();
    Common::Localization::Shutdown();
    Common::Render::Shutdown();
    // The canvas goes after the services and before the device, and the device is deleted before
    // the window it was made for.
    destroyTargets();
    Resource_End();
    Memory_PrintSummary();
    Debug_End();
    delete sDevice;
    sDevice = nullptr;
    RenderDeviceWinDX9::ReleaseDriver();
    delete sWindow;
    sWindow = nullptr;

    // The exit code is read before Kernel_End.
    int code = Kernel_GetExitCode();
    Kernel_End();
    return code;
}

int Run(const char* commandLine) {
    CommandLine options;
    int status = ParseCommandLine(commandLine, &options);
    // A bad command line returns 1 without starting the kernel or creating a window.
    if (status != 0) return status;

    Start(options);
    ProgramLoopHost host;
    Common::MainLoop loop(&host);
    // Stop runs once the loop's Run returns, and its exit code becomes the program's.
    loop.Start();
    loop.Run();
    return Stop();
}

}  // namespace Program
