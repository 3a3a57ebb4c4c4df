/*
 * Announces a finished match. The constructor loads the banner and digit sheets and unlocks an
 * achievement. Each Update advances a timer, and after 10 seconds of updates a press closes the
 * scene. Each Draw places the winner's banner and both scores with a fresh random tremble.
 */
#include "modules/SecretGame/VictoryScene.h"

#include "Input.h"
#include "Social.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/util/Random.h"
#include "modules/SecretGame/Render.h"

namespace SecretGame {

namespace {

// Maps a rand value from 0 to 32767 onto -2 to 2 pixels, re-rolled on every call. For example,
// 16383 gives about 0.
float J() { return -2.0f + 4.0f * float(brisvel::rand()) / 32767.0f; }

// Packs the colour with alpha in the top byte. For example, Rgba(255, 180, 64, 110) gives
// 0x6EFFB440.
brisvel::Color32 Rgba(int r, int g, int b, int a) {
    return (brisvel::Color32(a) << 24) | (brisvel::Color32(r) << 16) | (brisvel::Color32(g) << 8) |
           brisvel::Color32(b);
}

}  // namespace

VictoryScene::VictoryScene(Result result_) : result(result_) {
    sprites.reset(new SpriteSheet("Textures/secretgame/sprites.ssht"));
    sprites->SetBlendMode(2);
    numbers.reset(new SpriteSheet("Textures/secretgame/numbers.ssht"));
    numbers->SetBlendMode(2);
    // Runs on every construction, so once for each finished match.
    Common::Achievements::UnlockAchievementDefaultUser(Common::Achievements::kAchievementSecretGameVictory);
}

VictoryScene::~VictoryScene() = default;

void VictoryScene::Update() {
    // The timer counts updates, not real time: 600 updates reach 10.
    timer += 1.0f / 60.0f;
    if (timer > 10.0f) {
        // Presses before the gate are ignored. Once finished is set, it stays set.
        finished = finished || Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny);
        finished = finished || Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm);
    }
}

const char* VictoryScene::WinnerFrame() const {
    // A tie announces the right player.
    return result.left > result.right ? "LeftPlayerWins" : "RightPlayerWins";
}

void VictoryScene::Draw() {
    const SpriteFrame* banner = sprites->GetSpriteFrame(WinnerFrame());
    if (banner && banner->record)
        TextureDraw::Draw(banner, 960.0f - float(banner->record->width) * 0.5f + J(), 300.0f + J(), 0.5f, 1.0f,
                          TextureDraw::kFlipNone);
    Render::DrawNumber(result.left, 0, 400.0f + J(), 580.0f + J(), 80.0f, numbers.get(), Rgba(255, 180, 64, 110));
    // The right score is pulled left by 80/256 for each ten. For example, a score of 25 gives 1820
    // - (280 + 0.625) = 1539.375.
    Render::DrawNumber(result.right, 0, 1820.0f - (280.0f + float((result.right / 10) * 80) / 256.0f) + J(),
                       580.0f + J(), 80.0f, numbers.get(), Rgba(255, 80, 255, 110));
    // Fades from fully dark at timer 0 to clear at 0.5. For example, a timer of 0.25 gives 0.5.
    if (timer < 0.5f) Render::FadeScreen(1.0f - 2.0f * timer);
}

}  // namespace SecretGame
