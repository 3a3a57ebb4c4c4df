// The intro scroller module: watches button 74 over its first five frames,
// opens the scroller when it is held, steps it at 1/60 s and leaves through
// the shared fade on a press made after the button has been let go.
#include "modules/Cracktro/Cracktro.h"

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "SelectGame.h"
#include "Sound.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/resource/Resource.h"
#include "modules/Cracktro/PlayState.h"

namespace Cracktro {

namespace {

// Both shoulder buttons held.
const Common::Input::Button kButtonShoulders = Common::Input::Button(74);

bool _exiting = false;
int _startCountdown = 5;
bool _readyToExit = false;
float sElapsed = 0.0f;
PlayState* playState = nullptr;

}  // namespace

void Begin() {
    Common::Sound::Init(false);
    delete playState;
    playState = nullptr;
    _readyToExit = false;
    _startCountdown = 5;
    sElapsed = 0.0f;
    Common::Input::Init();
    Common::Input::Update(0.0f);
    _exiting = false;
    Common::DT::Reset();
    Main::SelectGame::SelectNextGame(Main::SelectGame::Logos);
}

void End() {
    delete playState;
    playState = nullptr;
    Common::Input::Shutdown();
    Common::Sound::Shutdown();
}

void LoadComplete() {
    if (playState && !playState->Loaded()) playState->LoadComplete();
}

bool Update() {
    float dt = Common::DT::NextDelta();
    Common::Input::Update(dt);

    // The scroller is made after the selector's one LoadComplete of this
    // module has passed: it completes its own load once its files and music
    // have arrived.
    if (playState && !playState->Loaded() && !brisvel::Resource_IsLoading() && !Common::Sound::IsLoading())
        playState->LoadComplete();

    if (_startCountdown > 0) {
        --_startCountdown;
        if (Common::Input::ButtonHeldOnAny(kButtonShoulders)) {
            if (!playState) playState = new PlayState();
            _startCountdown = 0;
        } else if (_startCountdown == 0 && !playState) {
            _exiting = true;
        }
    } else if (!_readyToExit) {
        if (!Common::Input::ButtonHeldOnAny(kButtonShoulders)) _readyToExit = true;
    } else if (playState && playState->Loaded() && Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny)) {
        _exiting = true;
    }

    sElapsed += dt;
    while (double(sElapsed) > 1.0 / 60.0) {
        sElapsed -= 1.0f / 60.0f;
        if (playState) playState->Update();
    }

    // Until the first frames have decided, the curtain left closed by the
    // previous module must not let the selector leave at once.
    if (_startCountdown > 0) return false;
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    if (!screen) return false;
    screen->Update(dt, _exiting);
    return screen->CanExitNow();
}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (playState) playState->Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    scene.endScene();
}

PlayState* GetPlayState() { return playState; }
bool IsExiting() { return _exiting; }

}  // namespace Cracktro
