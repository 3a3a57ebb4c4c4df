// The program's life: command line, start-up, main loop, shutdown; the
// off-screen canvas every module draws into and its presentation on the
// display; and the program's receiver of system events.
#pragma once

#include "MainLoop.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Event.h"

namespace brisvel {
class Material;
class RenderTarget;
}  // namespace brisvel

namespace Program {

enum ScreenType { kScreenFakeFullscreen = 0, kScreenFullscreen = 1, kScreenWindowed = 2 };

// The canvas every module draws on.
enum { kCanvasWidth = 1920, kCanvasHeight = 1080 };

struct CommandLine {
    int screenType = kScreenFakeFullscreen;
    int windowWidth = 1280;
    int windowHeight = 720;
};

// Reads the command line (tokens separated by blanks). Each problem is shown in
// its own box titled "Velmorack". Returns 0 when the program may start, else
// the exit code (1).
int ParseCommandLine(const char* commandLine, CommandLine* out);

// The whole run; returns the process exit code. The command line excludes the
// program name.
int Run(const char* commandLine);

// The start-up of a run: kernel, debug layer, window and device for the screen
// type, viewport and clear colour, the resource system on "data" in the
// working directory, the off-screen canvas, the shared render services, texts
// and social services, and the wait for the first loads. A missing device or
// canvas stops the program.
void Start(const CommandLine& options);
// The shutdown after the loop (the current module ends first), in the reverse
// order of Start; returns the kernel's exit code.
int Stop();

// ---------------------------------------------------------------------------
// The off-screen canvas and its presentation (all need the render device).

// Creates the 1920 x 1080 canvas target when there is none. False when it
// cannot be made (logged); there is then no canvas.
bool createTargets();
// Deletes the canvas target (nothing when there is none).
void destroyTargets();
// Builds the material that draws the canvas onto the display, with the current
// module's presentation shader when it names one. Without a canvas there is no
// material and nothing is presented.
void SetupRenderTargets();
// Releases that material.
void ReleaseRenderTargets();
brisvel::RenderTarget* GetIntermediateTarget();
brisvel::Material* GetTargetMaterial();
bool IsUsingShader();

// Where the canvas lands on a display: the display's full width, a height of
// that width x 1080 / 1920, centred vertically.
TextureDraw::Rectangle PresentationRect(int displayWidth, int displayHeight);

// Binds the canvas, clears it to opaque black; false without a canvas.
bool BeginOffscreenPass();
// The loading screen at full cover, on a 1920 x 1080 scene of its own.
void DrawLoadingScreenPass();
// Clears the display's back buffer, draws the canvas into it (after the
// module's shader parameters when it has a presentation shader), hands it to
// the display and ends the render frame.
void PresentPass();

// ---------------------------------------------------------------------------
// System events.

// Quit, focus and overlay events: focus losses and overlays count together as
// nested pauses of the running module, which hears SystemPause(true) on the
// first and SystemPause(false) when the last is undone. A resume without a
// matching pause is ignored, so the count never drops below 0.
class SimpleSystemDelegate : public brisvel::SystemEventDelegate {
public:
    void requestQuit() override;
    void applicationDidGainFocus() override { resume(); }
    void applicationWillLoseFocus() override { pause(); }
    void overlayDidActivate() override { pause(); }
    void overlayDidDeactivate() override { resume(); }
    void safeAreaUpdate() override;

    int getPauseCount() const { return pauseCount; }

protected:
    void pause();
    void resume();

    int pauseCount = 0;
};

// Adds the render device's loss and regain: the canvas is deleted with its
// presentation material and made again, with a new material on the new canvas.
class WindowsSystemDelegate : public SimpleSystemDelegate {
public:
    void renderDeviceLost() override;
    void renderDeviceGained() override;
};

// The program's loop host: the kernel, the sound layer, the renderer and the
// canvas.
class ProgramLoopHost : public Common::LoopHost {
public:
    bool HasShutdown() override;
    void UpdateServices() override;
    bool IsResourceLoading() override;
    bool IsSoundLoading() override;
    void PumpEvents() override;
    void YieldWait() override;
    bool BeginFrame() override;
    bool BeginOffscreen() override { return BeginOffscreenPass(); }
    void DrawLoadingScreen() override { DrawLoadingScreenPass(); }
    void Present() override { PresentPass(); }
    void ReleasePresentation() override { ReleaseRenderTargets(); }
    void SetupPresentation() override { SetupRenderTargets(); }
    void UpdateSocial() override;
    void Sleep(int milliseconds) override;
};

}  // namespace Program
