// The Pennet module's entry points: one game object between Begin and End,
// driven by the shared frame clock and input.
#include "games/Pennet/Pennet.h"

#include <memory>

#include "DT.h"
#include "Input.h"
#include "Sound.h"
#include "Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "games/Pennet/Game.h"

namespace Pennet {

namespace {
// The single game object, null before Begin and after End; GetGame can return null, and Update,
// Draw, SystemPause and LoadComplete test it before use.
std::unique_ptr<Game> sGame;
}

Game* GetGame() { return sGame.get(); }

void Begin() {
    brisvel::Kernel_Log("Pennet: Input::Init");
    Common::Input::Init();
    brisvel::Kernel_Log("Pennet: Sound::Init");
    Common::Sound::Init(true);
    Common::Sound::InitControllerSound();
    // The game is created only after input and sound are set up, and End tears down in reverse
    // order.
    sGame = std::make_unique<Game>();
    Common::DT::Reset();
}

void End() {
    // The game goes first, while sound and input are still up, mirroring the order in Begin.
    sGame.reset();
    brisvel::Kernel_Log("Pennet: Sound::Shutdown");
    Common::Sound::Shutdown();
    brisvel::Kernel_Log("Pennet: Input::Shutdown");
    Common::Input::Shutdown();
}

bool Update() {
    // Input and the safe zone advance even with no game. The return value is the game's exit
    // request, and false when there is no game.
    const float dt = Common::DT::NextDelta();
    Common::Input::Update(dt);
    Common::SafeZone::Update();
    if (!sGame) return false;
    sGame->Update(dt);
    return sGame->ShouldExit();
}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    // Everything draws in a 1920 by 1080 orthographic space, with the safe-zone overlay drawn
    // after the game.
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (sGame) sGame->Draw();
    Common::SafeZone::Draw();
    scene.endScene();
}

void SystemPause(bool paused) {
    if (sGame) sGame->SetSystemPaused(paused);
}

void LoadComplete() {
    if (sGame) sGame->LoadComplete();
}

}  // namespace Pennet
