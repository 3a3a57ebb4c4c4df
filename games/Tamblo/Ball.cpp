/*
 * Moves a ball one step per Update. While held, the ball sits centred on its holder's earlier
 * position and, while the holder keeps A down, builds speed from chargeStart by chargeStep toward
 * chargeMax; letting go with speed above zero throws it. In flight the ball bounces off the bounds
 * and the match's obstacles by flipping signX or signY, loses speed every step, and asks the
 * current MainGame for trail marks. The holder's hasBall, throwLatch and boostLatch flags are
 * shared with the Human.
 */
#include "games/Tamblo/Ball.h"

#include <cmath>

#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {
// May be null; every use below checks.
MainGame* Match() { return MainGame::current; }
}  // namespace

Ball::Ball(const SpriteFrame* b, const SpriteFrame* w, Vector2 p, Point s, int k)
    : ballFrame(b), whiteFrame(w), position(p), size(s), kind(k), testRectangle(p.X, p.Y, s.X, s.Y) {}

Rectangle Ball::collisionRectangle() const { return Rectangle(position.X, position.Y, size.X, size.Y); }

void Ball::VibrationToZero() {
    if (holder) holder->SetVibration(0.0f);
}

void Ball::PlayThrowSound() {
    MainGame* m = Match();
    if (!m || !holder) return;
    int i = holder->playerIndex;
    // Only players 1 to 4 have throw sounds; for example, player 2 plays kSndThrow1 + 1.
    if (i < 1 || i > 4) return;
    m->Sound(SoundSlot(kSndThrow1 + i - 1)).Play(0.3f);
}

void Ball::Draw() {
    MainGame* m = Match();
    Vector2 shake = m ? m->ShakeOffset() : Vector2();
    SpriteBatch::Draw(ballFrame, Vector2(position.X + shake.X, position.Y + shake.Y), colour);
}

void Ball::Update(Rectangle bounds) {
    NoChargeLogic(bounds);
    // Counts the steps since the ball was last held, stopping at 9999.
    if (held) freeSteps = 0;
    else if (freeSteps < 9999) ++freeSteps;
    if (wallHitTimer > 0) --wallHitTimer;
}

void Ball::NoChargeLogic(Rectangle bounds) {
    MainGame* m = Match();
    float left = 0.0f, top = 0.0f, right = float(bounds.Width), bottom = float(bounds.Height);
    if (held && holder) {
        Human* h = holder;
        // A holder that cannot act loses the ball without a throw.
        if (!h->canAct) {
            held = false;
            return;
        }
        lastHolder = h;
        // Example: a holder 32 wide at x 100 and a ball 16 wide put the ball's x at 108.
        position.X = std::trunc(float(h->size.X) * 0.5f + h->positionBeforeThat.X - float(size.X) * 0.5f);
        position.Y = std::trunc(float(h->size.Y) * 0.5f + h->positionBeforeThat.Y - float(size.Y) * 0.5f);
        if (h->ButtonAHeld() && h->hasBall && !h->throwLatch) {
            h->boostLatch = true;
            if (h->justGotBallTimer <= 9) {
                if (speed < chargeStart) speed = chargeStart;
                else if (speed < chargeMax) speed += chargeStep;
            }
        }
        if (h->hasBall && (!h->ButtonAHeld() || h->throwLatch)) {
            if (!h->ButtonAHeld()) h->throwLatch = false;
            h->boostLatch = false;
            if (speed > 0.0) {
                held = false;
                h->hasBall = false;
                // For 18 steps after a throw the ball cannot be caught; any bounce clears this.
                noCatchTimer = 18;
                h->SetVibration(0.0f);
                PlayThrowSound();
                h->actionCount += 1.0f;
                h->throwCount += 1;
                chargeHoldCount = 0;
                h->justThrew = true;
            }
            if (h->hasBall && h->ButtonAHeld() && h->throwLatch) {
                if (++chargeHoldCount > chargeHoldLimit) {
                    h->throwLatch = false;
                    chargeHoldCount = 0;
                }
            }
        }
    } else if (!held && speed >= 1.0) {
        auto bounce = [&](bool horizontal, SoundSlot sound) {
            if (horizontal) signX = -signX;
            else signY = -signY;
            noCatchTimer = 0;
            wallHitTimer = 8;
            if (m) m->Sound(sound).Play();
        };
        // The ball is clamped back inside before the sign flips, so it is not flipped again on the
        // next step while still outside.
        if (position.X + float(size.X) > right) {
            position.X = right - float(size.X);
            bounce(true, kSndWallHit1);
        } else if (position.X < left) {
            position.X = left;
            bounce(true, kSndWallHit2);
        }
        if (position.Y + float(size.Y) > bottom) {
            position.Y = bottom - float(size.Y);
            bounce(false, kSndWallHit3);
        } else if (position.Y < top) {
            position.Y = top;
            bounce(false, kSndWallHit4);
        }
        flightX = std::cos(angle) * speed;
        flightY = std::sin(angle) * speed;
        if (m) {
            // Each axis is probed on its own, so an obstacle hit flips only the blocked direction.
            testRectangle = Rectangle(position.X + velocity.X, position.Y, size.X, size.Y);
            if (m->DoIIntersectWithAnObstacle(testRectangle)) bounce(true, kSndWallHitInner);
            testRectangle = Rectangle(position.X, position.Y + velocity.Y, size.X, size.Y);
            if (m->DoIIntersectWithAnObstacle(testRectangle)) bounce(false, kSndWallHitInner);
        }
        velocity = Vector2(float(flightX * signX), float(flightY * signY));
        position.X += velocity.X;
        position.Y += velocity.Y;
        // Example: at speed 10, kind 1 loses 1/60 + 0.05, about 0.067, and other kinds lose 1/80 +
        // 0.05.
        speed -= 1.0 / (speed + (kind == 1 ? 50.0 : 70.0)) + 0.05;
    }
    if (noCatchTimer > 0) --noCatchTimer;
    FoxTraxCreationLogic();
}

void Ball::FoxTraxCreationLogic() {
    MainGame* m = Match();
    if (!m || held) return;
    // Trail marks are made only while the ball is free and moving more than 0.5, summed over both
    // axes.
    if (std::fabs(velocity.X) + std::fabs(velocity.Y) > 0.5f)
        m->CreateFoxTrax(position, speed, false, true, velocity);
}

}  // namespace Tamblo
