#include "MainLoop.h"

#include "DT.h"
#include "Loading.h"
#include "SelectGame.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/memory/Memory.h"

using namespace brisvel;

namespace Common {

namespace {

double SecondsBetween(i64 from, i64 to) { return double(Time_GetMicroseconds(to - from)) / 1000000.0; }

}  // namespace

MainLoop::MainLoop(LoopHost* host_) : host(host_) {}

void MainLoop::Start() {
    prevTime = Time_GetHighResTimer();
    host->SetupPresentation();
    Main::SelectGame::Begin();
    loadCompletePending = true;
}

bool MainLoop::Pass() {
    if (host->HasShutdown()) return false;
    host->UpdateServices();

    // Loading or updating. A module hears LoadComplete exactly once, on the
    // first pass after its Begin on which nothing loads, right before its first
    // Update; later loads only bring the loading screen back.
    bool done = false;
    bool loadingPass = host->IsResourceLoading() || host->IsSoundLoading();
    if (loadingPass) {
        float dt = DT::NextDelta();
        if (Loading::LoadScreen* screen = Loading::GetScreen()) screen->Animate(dt);
    } else {
        if (loadCompletePending) {
            loadCompletePending = false;
            Main::SelectGame::LoadComplete();
        }
        done = Main::SelectGame::Update();
    }
    // In an update pass the loading screen shows only when the update started
    // new loads.
    bool drawLoadingScreen = loadingPass || host->IsResourceLoading();

    // Pace to one frame per 16 ms, pumping events while at least 6 ms remain.
    preTime = Time_GetHighResTimer();
    double elapsed = SecondsBetween(prevTime, preTime);
    while (elapsed < kFrameInterval) {
        preTime = Time_GetHighResTimer();
        elapsed = SecondsBetween(prevTime, preTime);
        if (elapsed < kPumpWindow) host->PumpEvents();
        else host->YieldWait();
    }

    bool began = host->BeginFrame();
    postTime = Time_GetHighResTimer();
    prevTime = Time_GetHighResTimer();
    // No frame: nothing is drawn and a request to leave is dropped (the module
    // asks again on its next update).
    if (!began) return true;

    if (Main::SelectGame::ShouldRedraw() && host->BeginOffscreen()) {
        if (drawLoadingScreen) {
            host->DrawLoadingScreen();
        } else {
            Main::SelectGame::Draw();
        }
    }
    host->Present();

    if (done) NextGame();
    host->UpdateSocial();
    if (drawLoadingScreen) host->Sleep(kLoadingSleepMs);
    return true;
}

void MainLoop::Run() {
    while (Pass()) {
    }
}

void MainLoop::NextGame() {
    Main::SelectGame::End();
    host->ReleasePresentation();
    Memory_PrintSummary();
    Memory_PrintAllocs();
    Main::SelectGame::GotoNextGame();
    host->SetupPresentation();
    Main::SelectGame::Begin();
    loadCompletePending = true;
}

}  // namespace Common
