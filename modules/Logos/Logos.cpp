// The logo splash: stage 1 shows the warning and the logo for 11 s with the
// jingle at full volume; stage 2 (5 s) fades the jingle out over a second,
// turns the screen white and eases the credits into place with staggered
// delays; stage 3 eases them away and leaves through the shared fade once the
// jingle is silent.
#include "modules/Logos/Logos.h"

#include <algorithm>

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "SharedRender.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"

namespace Logos {

// The entries line up by index with kCredits, so frame i is drawn at card i's place.
const char* const kCreditFrames[5] = {"credit_code", "credit_art", "credit_sound", "credit_design",
                                      "credit_thanks"};

namespace {

// This is 1 while the credits are away and the white is clear. Stage 2 brings it to 0 at 2 per
// second (half a second), and stage 3 takes it back up to 1.
float transition = 1.0f;
// This is the share of the current stage still to run, from 1 down to 0. Only stages 1 and 2 count
// it down.
float timer = 1.0f;
int stage = 1;
float volume = 0.0f;
// Begin creates these four objects, and Free deletes them and leaves each null, so every use
// checks for null first.
Common::Sound::Effect* skipSound = nullptr;
Common::Sound::Persistent* morvettaSound = nullptr;
SpriteSheet* warningSpriteSheet = nullptr;
SpriteSheet* spriteSheet = nullptr;

// Where each card rests and when it moves: the upper row at y 250 falls in
// from above, the lower row at y 650 rises from below.
struct Credit {
    float x, y;
    float delay;
    bool upper;
};
const Credit kCredits[5] = {
    {320.0f, 250.0f, 0.2f, true}, {800.0f, 250.0f, 0.5f, true},   {1280.0f, 250.0f, 0.3f, true},
    {560.0f, 650.0f, 0.1f, false}, {1040.0f, 650.0f, 0.4f, false},
};

// Deleting null does nothing here, so a second Free, or Free before any Begin, is harmless.
void Free() {
    delete skipSound;
    skipSound = nullptr;
    delete morvettaSound;
    morvettaSound = nullptr;
    delete warningSpriteSheet;
    warningSpriteSheet = nullptr;
    delete spriteSheet;
    spriteSheet = nullptr;
}

}  // namespace

// Free runs first, so whatever a previous Begin left is released before new objects replace it.
// The stage values then go back to their start.
void Begin() {
    brisvel::Kernel_Log("Pennet: Input::Init");
    Common::Input::Init();
    brisvel::Kernel_Log("Pennet: Sound::Init");
    Common::Sound::Init(true);
    Free();
    morvettaSound = new Common::Sound::Persistent("morvetta.ogg", false, true, Common::Sound::kPriorityNormal, false);
    skipSound = new Common::Sound::Effect("menu/SkipShort.ogg", Common::Sound::kPriorityNormal);
    warningSpriteSheet = new SpriteSheet("Textures/menu/warning.ssht");
    spriteSheet = new SpriteSheet("Textures/menu/logos.ssht");
    transition = 1.0f;
    timer = 1.0f;
    stage = 1;
    volume = 0.0f;
    Common::DT::Reset();
}

// The sounds are deleted before the sound system shuts down.
void End() {
    Free();
    brisvel::Kernel_Log("Pennet: Sound::Shutdown");
    Common::Sound::Shutdown();
    brisvel::Kernel_Log("Pennet: Input::Shutdown");
    Common::Input::Shutdown();
}

// The jingle starts at full volume only when loading ends. Until then Update holds the volume at
// 0, because the sound is not playing.
void LoadComplete() {
    volume = 1.0f;
    if (morvettaSound) morvettaSound->Play();
}

// A stage that ends falls through to the next one in the same update, since the tests are not
// chained with else. Stage 2 therefore starts counting in the update where stage 1 ran out.
bool Update() {
    float dt = Common::DT::NextDelta();
    Common::Input::Update(dt);
    Common::SafeZone::Update();

    if (stage == 1) {
        timer -= dt / 11.0f;
        if (timer <= 0.0f) {
            stage = 2;
            timer = 1.0f;
        }
    }
    if (stage == 2) {
        timer -= dt / 5.0f;
        if (timer <= 0.0f) stage = 3;
        transition = std::max(0.0f, transition - 2.0f * dt);
    }
    if (stage == 3) transition = std::min(1.0f, transition + 2.0f * dt);

    // A skip zeroes the timer, so the current stage's next countdown ends it. It has no effect in
    // stage 3, which does not read the timer.
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny)) {
        if (skipSound) skipSound->Play(1.0f, 0.0f, 1.0f);
        timer = 0.0f;
    }

    // Once stage 1 is over the volume falls by 1 per second, and the jingle gets its square: a
    // volume of 0.5 plays at 0.25.
    if (!morvettaSound || !morvettaSound->IsPlaying()) volume = 0.0f;
    if (stage != 1) volume = std::max(0.0f, volume - dt);
    if (morvettaSound) morvettaSound->SetVolume(volume * volume);

    // The module leaves only when the jingle is silent and stage 3's transition has passed 0.5,
    // which is a quarter second after it starts from 0. With no loading screen it never reports an
    // exit.
    bool leave = volume == 0.0f && stage == 3 && transition > 0.5f;
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    if (!screen) return false;
    screen->Update(dt, leave);
    return screen->CanExitNow();
}

void GetCreditPosition(int i, float* x, float* y) {
    const Credit& c = kCredits[i];
    // The eased value is added to an upper card's y and subtracted from a lower card's, so a
    // negative value moves the upper row up and the lower row down. Each card's delay shifts its
    // time, which staggers the moves.
    float e = Common::Tween::QuadEaseIn(2.0f * transition - c.delay, 0.0f, -920.0f, 1.0f);
    *x = c.x;
    *y = c.upper ? e + c.y : c.y - e;
}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);

    if (warningSpriteSheet)
        TextureDraw::Draw(warningSpriteSheet->GetSpriteFrame("warn"), 0.0f, 0.0f, 0.0f, 1.0f,
                          TextureDraw::kFlipNone);
    const SpriteFrame* logo = spriteSheet ? spriteSheet->GetSpriteFrame("morvetta") : nullptr;
    if (logo && logo->record) {
        const SpriteRecord* r = logo->record;
        // The logo is drawn at its record's offset and full size, untinted.
        TextureDraw::DrawOptions o = TextureDraw::FrameOptions(logo);
        o.destX = float(r->offsetX);
        o.destY = float(r->offsetY);
        o.destWidth = float(r->width);
        o.destHeight = float(r->height);
        o.color = 0xFFFFFFFFu;
        TextureDraw::Draw(&o);
    }
    // The white rectangle covers the warning and the logo, not the credits drawn after it. In
    // stage 2 it becomes opaque as the transition falls, and in stage 3 it stays opaque.
    float white = stage == 3 ? 1.0f : 1.0f - transition;
    Common::Render::DrawRect(brisvel::Rect{0.0f, 0.0f, 1920.0f, 1080.0f}, brisvel::RealColor{1.0f, 1.0f, 1.0f, white});
    for (int i = 0; i < 5; ++i) {
        float x, y;
        GetCreditPosition(i, &x, &y);
        if (spriteSheet)
            TextureDraw::Draw(spriteSheet->GetSpriteFrame(kCreditFrames[i]), x, y, 0.0f, 1.0f,
                              TextureDraw::kFlipNone);
    }
    // The loading screen and the safe-zone overlay are drawn last, on top of everything else.
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    Common::SafeZone::Draw();
    scene.endScene();
}

// These return the module's shared state as it stands after the last Update.
int GetStage() { return stage; }
float GetTimer() { return timer; }
float GetTransition() { return transition; }
float GetVolume() { return volume; }

}  // namespace Logos
