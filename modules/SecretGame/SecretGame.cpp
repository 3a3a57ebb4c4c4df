// The SecretGame module: steps the match (or the victory scene) at a fixed
// rate, switches between the two, and hands back to the menu on the pause
// button through the shared exit fade. The match advances four times a drawn
// frame: once from Update's fixed-step loop and three times between the four
// layered draws of Draw.
#include "modules/SecretGame/SecretGame.h"

#include <cmath>

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "Sound.h"
#include "Tween.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderScene.h"
#include "menu/Menu.h"
#include "modules/SecretGame/PlayState.h"
#include "modules/SecretGame/VictoryScene.h"

namespace SecretGame {

namespace {

PlayState* playState = nullptr;
VictoryScene* victoryScene = nullptr;
Result _result;
bool _nextIsVictoryScene = false;
bool _systemPause = false;
bool _exiting = false;
float sElapsed = 0.0f;
float _glowTimer = 0.0f;

const float kStep = 1.0f / 60.0f;

void DestroyPlayState() {
    delete playState;
    playState = nullptr;
}

void DestroyVictoryScene() {
    delete victoryScene;
    victoryScene = nullptr;
}

}  // namespace

void Begin() {
    Common::Sound::Init(false);
    // A scene left over from an earlier run would otherwise leak.
    DestroyVictoryScene();
    DestroyPlayState();
    // The play state picks its players' pads before the input layer starts.
    playState = new PlayState();
    sElapsed = 0.0f;
    _systemPause = false;
    Common::Input::Init();
    _exiting = false;
    Common::DT::Reset();
}

void End() {
    DestroyPlayState();
    DestroyVictoryScene();
    Common::Input::UpdateVibration(0, 0.0f, 0.0f);
    Common::Input::UpdateVibration(1, 0.0f, 0.0f);
    Common::Input::Shutdown();
    Common::Sound::Shutdown();
}

bool Update() {
    float dt = Common::DT::NextDelta();
    Common::SafeZone::Update();
    Common::Input::Update(dt);

    if (!playState && !victoryScene) {
        if (_nextIsVictoryScene)
            victoryScene = new VictoryScene(_result);
        else
            playState = new PlayState();
    }

    if (!_systemPause) sElapsed += dt;
    _glowTimer = std::fmod(_glowTimer + dt, 6.2831855f);

    while (sElapsed > kStep) {
        sElapsed -= kStep;
        if (playState) {
            if (_systemPause) continue;
            playState->Update();
            if (playState->GameOver()) {
                _result = playState->GetResult();
                _nextIsVictoryScene = true;
                DestroyPlayState();
            }
        }
        if (victoryScene && !_systemPause) {
            victoryScene->Update();
            if (victoryScene->Finished()) {
                DestroyVictoryScene();
                _nextIsVictoryScene = false;
            }
        }
    }

    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonPause)) {
        Menu::SetStartScreen(Menu::kStartGameSelection);
        _exiting = true;
    }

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
    if (playState) {
        playState->Draw();
        for (int i = 0; i < 3; ++i) {
            if (!_systemPause) playState->Update();
            playState->Draw();
        }
        playState->DrawOverlay();
    }
    if (victoryScene) {
        victoryScene->Draw();
        for (int i = 0; i < 3; ++i) {
            if (!_systemPause) victoryScene->Update();
            victoryScene->Draw();
        }
    }
    Common::SafeZone::Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    scene.endScene();
}

void SystemPause(bool paused) { _systemPause = paused; }

const char* ShaderPath() { return "Shaders/bloom.qzshader"; }

void SetShaderParams(brisvel::RenderScene* scene) {
    if (scene) scene->setShaderVector("time", brisvel::Vector4(_glowTimer, 0.0f, 0.0f, 0.0f));
}

PlayState* GetPlayState() { return playState; }
VictoryScene* GetVictoryScene() { return victoryScene; }
const Result& GetLastResult() { return _result; }
bool IsExiting() { return _exiting; }
float GetGlowTimer() { return _glowTimer; }

}  // namespace SecretGame
