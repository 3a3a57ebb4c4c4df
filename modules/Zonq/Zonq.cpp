// The Zonq module's entry points: they connect the run (ModuleState, with its
// play state and fixed-step clock) to the shared frame clock, input, sound and
// loading screen, and to the renderer.
#include "modules/Zonq/Zonq.h"

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "Sound.h"
#include "Tween.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "modules/Zonq/ModuleServices.h"
#include "modules/Zonq/ModuleState.h"

namespace Zonq {

namespace {

// Made on first use and kept for the program's life: a run still open when
// the program exits is never torn down after the sound layer has gone.
struct Module {
    InputControls controls;
    SoundFeedback feedback;
    ModuleState state{controls, feedback, true};
};

Module& TheModule() {
    static Module* module = new Module();
    return *module;
}

}  // namespace

ModuleState& GetModuleState() { return TheModule().state; }

void Begin() {
    Common::Sound::Init(false);
    // The play state picks its players' pads before the input layer starts.
    TheModule().state.Begin();
    Common::Input::Init();
    Common::DT::Reset();
}

void End() {
    TheModule().state.End();
    Common::Input::Shutdown();
    Common::Sound::Shutdown();
}

void LoadComplete() { TheModule().state.LoadComplete(); }

bool Update() {
    float dt = Common::DT::NextDelta();
    Common::SafeZone::Update();
    Common::Input::Update(dt);

    ModuleState& state = TheModule().state;
    state.Frame(dt);

    // The module never raises its exit fade, so it is never left on its own.
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    if (!screen) return false;
    screen->Update(dt, state.Exiting());
    return screen->CanExitNow();
}

void SystemPause(bool) {}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (PlayState* playState = TheModule().state.GetPlayState()) playState->Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    scene.endScene();
}

const char* ShaderPath() { return "Shaders/zonq.qzshader"; }

void SetShaderParams(brisvel::RenderScene* scene) {
    if (scene) scene->setShaderVector("offset", TheModule().state.ShaderOffset());
}

}  // namespace Zonq
