// Drawing a frame of the match through the camera: backdrop, targets, the
// wire, the ball, the poles and the shock waves, then the physics shapes and
// the fades.
#include <cmath>

#include "SpriteSheet.h"
#include "Tween.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Scenery.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

// Two wires run from anchors at plus and minus half the target width (the left one 4 px inward),
// 88 px below ballHeight, to points just beside the ball; pixels are divided by 64 into metres.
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
        // A frozen ball away from the centre pulls the wire end 0.25 m further out on its side.
        if (ball->Frozen() && bp.x != 0.0f) to.x += bp.x > 0.0f ? 0.25f : -0.25f;
        b2Vec2 d = to - from;
        float length = d.Length();
        float widthMetres = float(frame->record->width) / 64.0f;
        if (length <= 0.0f || widthMetres <= 0.0f) continue;
        b2Vec2 mid = 0.5f * (from + to);
        // The sprite is centred on the midpoint, turned along the wire and stretched by length
        // over its width: 3 m against a 128 px (2 m) sprite gives 1.5.
        Render::DrawTransformedSprite(mid.x, mid.y, frame, t, TextureDraw::kFlipNone, std::atan2(d.y, d.x), -1, -1,
                                      length / widthMetres, 1.0f, 0xFF808080u);
    }
}

namespace {

// A frame of a sheet with its record, or null.
const SpriteFrame* Frame(SpriteSheet* sheet, const char* name) {
    // A frame without a record counts as missing, so callers need only a null check.
    const SpriteFrame* f = sheet ? sheet->GetSpriteFrame(name) : nullptr;
    return f && f->record ? f : nullptr;
}

// Draws a frame in screen pixels centred on x at top y, optionally less its
// draw offsets.
void Centred(const SpriteFrame* f, float x, float y, bool lessOffsets) {
    if (!f) return;
    // Half the frame's width is taken from x, so x is the centre; y is the top edge.
    float dx = x - float(f->record->width) / 2.0f, dy = y;
    if (lessOffsets) dx -= float(f->record->offsetX), dy -= float(f->record->offsetY);
    TextureDraw::Draw(f, dx, dy, 0.5f, 1.0f, TextureDraw::kFlipNone);
}

}  // namespace

// p is the caption's progress: the pad springs in until 0.41, holds at 300 until 0.88 and eases
// out over the last 0.12; the text bounces in, holds until 0.76 and eases out over the last 0.24.
void PlayState::GoalCaptionY(float p, float* pad, float* text) {
    if (p < 0.41f) *pad = Common::Tween::ElasticEaseOut(p, -160.0f, 300.0f, 0.41f, 0.5f, 0.2f);
    else if (p <= 0.88f) *pad = 300.0f;
    else *pad = Common::Tween::QuadEaseIn(p - 0.88f, 300.0f, -160.0f, 0.12f);
    if (p < 0.41f) *text = Common::Tween::BounceEaseOut(p, -160.0f, 300.0f, 0.41f);
    else if (p <= 0.76f) *text = 300.0f;
    else *text = Common::Tween::QuintEaseIn(p - 0.76f, 300.0f, -160.0f, 0.24f);
}

// Both parts arrive in the first half and then hold, with no way out.
void PlayState::TimeOverCaptionY(float p, float* pad, float* text) {
    *pad = p < 0.5f ? Common::Tween::ElasticEaseOut(p, -160.0f, 300.0f, 0.25f, 0.5f, 0.2f) : 300.0f;
    *text = p < 0.5f ? Common::Tween::BounceEaseOut(p, -160.0f, 320.0f, 0.25f) : 320.0f;
}

// Both parts stay at -160 until 0.1, arrive by 0.7 and then hold at 530 and 430.
void PlayState::WinCaptionY(float p, float* platform, float* text) {
    if (p < 0.1f) {
        *platform = *text = -160.0f;
    } else if (p <= 0.7f) {
        *platform = Common::Tween::ElasticEaseOut(p - 0.1f, -160.0f, 530.0f, 0.25f, 0.25f, 0.2f);
        *text = Common::Tween::BounceEaseOut(p - 0.1f, -160.0f, 430.0f, 0.25f);
    } else {
        *platform = 530.0f;
        *text = 430.0f;
    }
}

float PlayState::SuddenDeathCaptionY(float p) { return Common::Tween::BounceEaseOut(p, -55.0f, 82.0f, 1.0f); }

int PlayState::ClockShown(float timeLeft, float savedTimeLeft) {
    // The clock shows savedTimeLeft once time is at or below 1; lround turns 12.5 into 13.
    return int(std::lround(timeLeft <= 1.0f ? savedTimeLeft : timeLeft));
}

void PlayState::_DrawHud() {
    char name[32];
    for (int i = 0; i < 2; ++i) {
        brisvel::String_Printf(name, sizeof name, "arrow_%03d", arrows[i].GetFrame());
        if (const SpriteFrame* f = Frame(arrowSheet.get(), name))
            TextureDraw::Draw(f, i == 0 ? -38.0f : 1556.0f, 76.0f, 0.5f, 1.0f,
                              i == 0 ? TextureDraw::kFlipNone : TextureDraw::kFlipHorizontal);
    }
    Render::DrawNumber(leftScore, 0, 200.0f, 100.0f, 44.0f, numbersSheet.get());
    Render::DrawNumber(rightScore, 0, 1720.0f, 100.0f, 44.0f, numbersSheet.get());
    float clockY = 70.0f;
    // While the sudden death caption shows, the clock slides from 70 toward -5.
    if (captions[kCaptionSuddenDeath] > 0.0f)
        clockY = Common::Tween::QuadEaseIn(captions[kCaptionSuddenDeath], 70.0f, -75.0f, 1.0f);
    Render::DrawNumber(ClockShown(timeLeft, savedTimeLeft), 0, 960.0f, clockY, 44.0f, numbersSheet.get());

    SpriteSheet* m = messagesSheet.get();
    float a, b;
    if (captions[kCaptionGoal] > 0.0f) {
        GoalCaptionY(captions[kCaptionGoal], &a, &b);
        Centred(Frame(m, "GoalPad"), 960.0f, a, true);
        Centred(Frame(m, knockOutGoal ? "KOText" : "GoalText"), 960.0f, b, true);
    }
    if (captions[kCaptionTimeOver] > 0.0f) {
        TimeOverCaptionY(captions[kCaptionTimeOver], &a, &b);
        // Unlike the goal caption, these frames are placed without subtracting their offsets.
        Centred(Frame(m, "GoalPad"), 960.0f, a, false);
        Centred(Frame(m, "TimeOverSmall"), 960.0f, b, false);
    }
    if (captions[kCaptionWin] > 0.0f) {
        // The index advances each drawn frame through 0 to 17; divided by 3 it gives six colours,
        // each held for three frames.
        rainbowIndex = (rainbowIndex + 1) % 18;
        // A tie shows "BendersWin", since only a higher left score shows "VaultersWin".
        const SpriteFrame* f = Frame(m, leftScore > rightScore ? "VaultersWin" : "BendersWin");
        WinCaptionY(captions[kCaptionWin], &a, &b);
        if (f) {
            float w = float(f->record->width);
            Render::DrawRainbowPlatform(rainbowIndex / 3, w, 960.0f - w / 2.0f, a, 1.0f);
        }
        Centred(f, 960.0f, b, true);
    }
    if (captions[kCaptionSuddenDeath] > 0.0f)
        Centred(Frame(m, "suddenDeath"), 960.0f, SuddenDeathCaptionY(captions[kCaptionSuddenDeath]), true);
}

void PlayState::_DrawReflections(const brisvel::Transform& t) {
    // The pool mirrors what stands over it: a dark copy of each player near
    // the middle and a faint ball, a little right and below.
    brisvel::Transform mirror = t;
    mirror.translation.x += 10.0f;
    mirror.translation.y += 50.0f;
    for (std::unique_ptr<Player>& p : players) {
        if (!p || !p->Body()) continue;
        const b2Vec2 at = p->Body()->GetPosition();
        // Only players within a third of the level width of the centre and above y -8 are
        // mirrored; the ball within 1/2.5 of the width.
        if (std::fabs(at.x) * 64.0f < levelWidth / 3.0f && at.y > -8.0f) p->Draw(mirror, true, false);
    }
    if (ball && ball->Body() && std::fabs(ball->Body()->GetPosition().x) * 64.0f < levelWidth / 2.5f)
        ball->Draw(mirror, true);
}

void PlayState::_DrawGull(const brisvel::Transform& t) {
    // A finished gull turns again with a chance of 0.0006 per drawn frame.
    if (gull.IsFinished() && float(brisvel::rand()) / 32767.0f < 0.0006f) gull.Play(&gullTurn, true);
    char name[16];
    brisvel::String_Printf(name, sizeof name, "gull%d", gull.GetFrame());
    if (const SpriteFrame* f = Frame(spritesSheet.get(), name))
        Render::DrawTransformedSprite(5.9375f, -4.28125f, f, t, TextureDraw::kFlipNone, 0.0f, -1, -1, 0xff808080u);
}

// Each layer paints over the previous: backdrop, level layers, particles, targets, wire and ball,
// then shock waves both before and after the players, front scenery, the HUD, the debug shapes and
// last the fades.
void PlayState::Draw() {
    brisvel::Transform t = camera->Transform();
    background->Draw(t, camera->DefaultYOffset());
    if (level == 2) {
        _DrawReflections(t);
        background->DrawMid(t, camera->DefaultYOffset());
    }
    if (level == 3) _DrawGull(t);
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
    // In sudden death with three or more players, the hands of slots 0 and 1 are drawn again over
    // the others.
    if (suddenDeath && playerCount >= 3)
        for (int slot = 0; slot < 2; ++slot)
            if (players[slot]) players[slot]->DrawHandsAgain(t);
    if (level == 2 || level == 3 || level == 4) background->DrawFront(t, camera->DefaultYOffset());
    if (level == 4)
        for (std::unique_ptr<Player>& p : players)
            if (p) p->DrawIconsFront(t);
    if (level == 2) flare->Draw(t);

    _DrawHud();
    if (debugRender && Assets::debug) {
        debugRender->SetTransform(t);
        world->DebugDraw();
    }
    // fade >= 0 marks a running fade, the same state that stops the contact rules; an unlock shows
    // it as a rainbow.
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
