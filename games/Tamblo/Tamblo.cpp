// The Tamblo module's entry points: they connect the game object (its fixed
// steps and its match) to the shared frame clock, input, sound and loading
// screen, and draw the field scaled by the screen scale setting with the
// pop-ups and the loading screen over it at full size.
#include "games/Tamblo/Tamblo.h"

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "Save.h"
#include "Session.h"
#include "Sound.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "games/Tamblo/GamePad.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/TambloGame.h"

namespace Tamblo {

namespace {

float sScreenScale = 1.0f;
bool sLeave = false;

}  // namespace

float ScreenScale() { return sScreenScale; }

TambloGame* GetGame() { return TambloGame::instance; }

void Begin() {
    Common::Sound::Init(false);
    Common::Input::Init();
    GamePad::Reset();
    float scale = Common::Save::Get()->tambloScreenScale;
    // A setting outside its range (a hand-edited config) must not blow up the
    // projection.
    sScreenScale = scale >= 0.7f && scale <= 1.0f ? scale : (scale < 0.7f ? 0.7f : 1.0f);
    bool editor = Common::Session::Get()->tambloEditorLaunch != 0;
    delete TambloGame::instance;
    new TambloGame(editor);
    sLeave = false;
    Common::DT::Reset();
}

void End() {
    delete TambloGame::instance;
    Common::Input::Shutdown();
    Common::Sound::Shutdown();
}

bool Update() {
    float dt = Common::DT::NextDelta();
    Common::Input::Update(dt);
    TambloGame* game = TambloGame::instance;
    sLeave = game ? game->Update(dt) : true;
    GamePad::ApplyVibration();
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    if (!screen) return sLeave;
    screen->Update(dt, sLeave);
    return screen->CanExitNow();
}

void Draw() {
    TambloGame* game = TambloGame::instance;
    float s = sScreenScale;
    float a = (1280.0f / s - 1280.0f) * 0.5f;
    float b = (720.0f / s - 720.0f) * 0.5f;
    {
        brisvel::RenderScene scene;
        brisvel::ProjectionMatrix projection;
        projection.setOrthographic(-a, 1280.0f + a, -b, 720.0f + b, 0.0f, 100.0f);
        scene.setProjection(projection);
        scene.beginScene(brisvel::gIdentityMatrix);
        if (game) game->Draw();
        scene.endScene();
    }
    MainGame* match = game ? game->Match() : nullptr;
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    bool popUp = match && match->popUp;
    bool loading = screen && screen->Visible();
    if (!popUp && !loading) return;
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (popUp) match->DrawOverlay();
    if (loading) screen->Draw();
    scene.endScene();
}

void SystemPause(bool paused) {
    if (TambloGame::instance) TambloGame::instance->systemPaused = paused;
}

void SafeAreaUpdate() {}

}  // namespace Tamblo
