// The main loop: one pass after another until the kernel shuts down. Each pass
// lets the kernel and the sound layer advance, either animates the loading
// screen (while files or sounds load) or updates the running module, paces the
// frame to 16 ms while pumping platform events, draws the module (or the
// loading screen) into the off-screen canvas, presents it, and switches
// modules when the module asks to leave.
//
// The loop reaches the modules through the game selector and the rest of the
// program through a LoopHost: the program's host drives the engine, tests give
// a scripted one (with a clock injected through Time_SetSource).
#pragma once

#include "brisvel/kernel/Types.h"

namespace Common {

class LoopHost {
public:
    virtual ~LoopHost() = default;
    virtual bool HasShutdown() = 0;
    // Kernel_Update, then the sound layer's update.
    virtual void UpdateServices() = 0;
    virtual bool IsResourceLoading() = 0;
    virtual bool IsSoundLoading() = 0;
    // The platform message pump (while the frame wait has time to spare).
    virtual void PumpEvents() = 0;
    // Called on each turn of the frame wait once the pumping window has passed:
    // gives the core to other threads (a software rasteriser finishing the last
    // frame) for a moment; the wait itself keeps spinning on the clock.
    virtual void YieldWait() {}
    // Render_BeginFrame: false when no frame can be drawn now.
    virtual bool BeginFrame() = 0;
    // Binds and clears the off-screen canvas; false when there is none to draw
    // into (the module is then not drawn this frame).
    virtual bool BeginOffscreen() = 0;
    virtual void DrawLoadingScreen() = 0;
    // Draws the canvas onto the display, presents and ends the frame.
    virtual void Present() = 0;
    // Releases and builds the material that presents the canvas (per module).
    virtual void ReleasePresentation() = 0;
    virtual void SetupPresentation() = 0;
    virtual void UpdateSocial() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

class MainLoop {
public:
    enum { kLoadingSleepMs = 8 };
    static constexpr double kFrameInterval = 0.016;  // seconds
    static constexpr double kPumpWindow = 0.010;     // seconds

    explicit MainLoop(LoopHost* host);

    // Starts the first frame interval, builds the presentation for the current
    // module and begins it.
    void Start();
    // One pass; false (with nothing done) once the kernel has shut down.
    bool Pass();
    void Run();
    // Ends the current module, logs the memory summary, switches the selector
    // to the next module, builds its presentation and begins it.
    void NextGame();

    // The module that began last has not had its LoadComplete yet.
    bool IsLoadCompletePending() const { return loadCompletePending; }

private:
    LoopHost* host;
    brisvel::i64 prevTime = 0;
    brisvel::i64 preTime = 0;
    brisvel::i64 postTime = 0;
    bool loadCompletePending = true;
};

}  // namespace Common
