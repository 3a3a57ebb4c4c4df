// Drawing a frame of the match through the camera: backdrop, targets, the
// wire, the ball, the poles and the shock waves, then the physics shapes and
// the fades.
#include <cmath>

#include "SpriteSheet.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

void PlayState::_DrawWire(const brisvel::Transform& t) {
    if (!wireSheet || !ball || !ball->Body()) return;
    const SpriteFrame* frame = wireSheet->GetSpriteFrame("wire");
    if (!frame || !frame->record) return;
    b2Vec2 bp = ball->Body()->GetPosition();
    for (int side = 0; side < 2; ++side) {
        float sign = side == 0 ? -1.0f : 1.0f;
        float leftEnd = side == 0 ? 4.0f : 0.0f;
        b2Vec2 from((sign * targetWidth / 2.0f + leftEnd) / 64.0f, (ballHeight - 88.0f) / 64.0f);
        b2Vec2 to = bp + b2Vec2(-sign * 0.0625f, -0.4375f);
        if (ball->Frozen() && bp.x != 0.0f) to.x += bp.x > 0.0f ? 0.25f : -0.25f;
        b2Vec2 d = to - from;
        float length = d.Length();
        float widthMetres = float(frame->record->width) / 64.0f;
        if (length <= 0.0f || widthMetres <= 0.0f) continue;
        b2Vec2 mid = 0.5f * (from + to);
        Render::DrawTransformedSprite(mid.x, mid.y, frame, t, TextureDraw::kFlipNone, std::atan2(d.y, d.x), -1, -1,
                                      length / widthMetres, 1.0f, 0xFF808080u);
    }
}

void PlayState::Draw() {
    brisvel::Transform t = camera->Transform();
    background->Draw(t, camera->DefaultYOffset());
    if (level == 2) background->DrawMid(t);
    dust->Draw(t);
    sparks->Draw(t);
    for (std::unique_ptr<Target>& target : targets) target->Draw(t);
    _DrawWire(t);
    ball->Draw(t, false);

    bool icons = Assets::showIcons && playerCount == 4;
    for (std::unique_ptr<ShockWave>& s : shockWaves) s->Draw(t, false);
    for (std::unique_ptr<Player>& p : players) {
        if (!p) continue;
        p->Draw(t, false, icons);
    }
    for (std::unique_ptr<ShockWave>& s : shockWaves) s->Draw(t, true);
    if (suddenDeath && playerCount >= 3)
        for (int slot = 0; slot < 2; ++slot)
            if (players[slot]) players[slot]->DrawHandsAgain(t);
    if (level == 2 || level == 3 || level == 4) background->DrawFront(t);
    if (level == 4)
        for (std::unique_ptr<Player>& p : players)
            if (p) p->DrawIconsFront(t);
    if (level == 2) flare->Draw(t);

    if (debugRender && Assets::debug) {
        debugRender->SetTransform(t);
        world->DebugDraw();
    }
    if (fade >= 0.0f) {
        if (unlocking) Render::RainbowTransition(fade);
        else Render::FadeScreen(fade);
    }
    if (introFlash > 0.0f) {
        if (unlockingMode) Render::RainbowTransition(introFlash);
        else Render::FadeScreen(introFlash);
    }
}

}  // namespace Skelvanti
