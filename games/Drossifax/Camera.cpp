/*
 * Runs the match camera. The constructor frames the whole room, shows the splash, plays the intro
 * sound and readies the pan. Each step, keyAlarm polls gamepads, and a press speeds up the running
 * pan phase. splashAlarm toggles the splash. IntroWait counts introWait down and then calls
 * DoZoom, which walks pan phases 0, 1 and 2 and ends in EndIntro. EndIntro starts the fighters'
 * thrones and the ball, and sets the match playing. After that, UpdateCamera eases the view over
 * the ball and fighters each step and writes ScreenView and the room's camera centre.
 */
#include "games/Drossifax/Camera.h"

#include <algorithm>
#include <cmath>

#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/Spawn.h"

namespace Drossifax {

namespace {
enum { kSoundMediumWoosh = 29, kSoundWoodFrogLoop = 47, kSoundIntro = 133 };

GameStateManager* Match() { return GameStateManager::m_Instance; }
}  // namespace

Camera::Camera(Room* r) : GameObject(r, -16, -16) {
    // Without a room the size falls back to 1920 by 1080.
    roomWidth = r ? static_cast<float>(r->width) : 1920;
    roomHeight = r ? static_cast<float>(r->height) : 1080;
    viewLeft = 0;
    viewRight = roomWidth;
    viewTop = 0;
    viewBottom = roomHeight;
    GameStateManager* s = Match();
    if (s) s->screen.splashVisible = true;
    SoundManager::PlaySound(kSoundIntro);
    PrepareIntroPan();
    // With introWait at 0, the first IntroWait call runs DoZoom's 999 case, which ends the intro
    // at once.
    if (s && s->suddenDeath) {
        introPhase = 999;
        introWait = 0;
    }
}

float Camera::SlotX(int slot) const {
    if (GameObject* p = GetPlayer(slot)) return p->x;
    return room ? room->start[slot].x : 0;
}

float Camera::SlotY(int slot) const {
    if (GameObject* p = GetPlayer(slot)) return p->y;
    return room ? room->start[slot].y : 0;
}

GameObject* Camera::GetPlayer(int slot) const {
    GameStateManager* s = Match();
    // Only slots 0 to 3 can name a fighter, and any other slot gives null.
    return s && slot >= 0 && slot < 4 ? s->players[slot] : nullptr;
}

void Camera::PrepareIntroPan() {
    const float by = room ? room->ballStart.y : 0;
    viewLeft = 0;
    viewRight = roomWidth;
    // The span covers slots 0 and 1 and the ball start, clamped to the room. With slot y values of
    // 700 and 800 and a ball start at 300, the top is 300 and the bottom is 800.
    viewTop = std::max(0.0f, std::min(std::min(SlotY(0), SlotY(1)), by));
    viewBottom = std::min(roomHeight, std::max(std::max(SlotY(0), SlotY(1)), by));
    keyAlarm = 60;
}

void Camera::Process() {
    // An inactive camera runs no alarms and no framing.
    if (!active) return;  // the round is over
    GameObject::Process();
    if (TickAlarm(keyAlarm)) CheckKeyPresses();
    if (TickAlarm(splashAlarm)) CheckSplashState();
    IntroWait();
    UpdateCamera();
}

void Camera::CheckKeyPresses() {
    GameStateManager* s = Match();
    bool pressed = false;
    // A slot counts once its fighter is made (the match records its character).
    auto padOf = [&](int slot) -> bool {
        return s && (GetPlayer(slot) || s->characters[slot] >= 0) && s->gamepads[slot] &&
               s->gamepads[slot]->GetAnyButtonPressed();
    };
    // In phase 0 a press on any counted slot's pad counts. Phase 1 listens only to slot 0, and
    // phase 2 only to slot 1.
    if (introPhase == 0) {
        for (int slot = 0; slot < 4; ++slot) pressed = pressed || padOf(slot);
    } else if (introPhase == 1) {
        pressed = padOf(0);
    } else if (introPhase == 2) {
        pressed = padOf(1);
    }
    if (!pressed) {
        // With no press, keyAlarm 1 polls again on the next step.
        keyAlarm = 1;
        return;
    }
    // introWait 1 makes the next IntroWait run DoZoom right away. The phase's factor triples, so
    // 0.005 becomes 0.015. keyAlarm stays at -1 until a new phase sets it back to 1.
    introWait = 1;
    if (introPhase >= 0 && introPhase <= 2) panFactor[introPhase] *= 3;
    keyAlarm = -1;
}

void Camera::CheckSplashState() {
    GameStateManager* s = Match();
    if (!s) return;
    // The first firing hides the splash and allows the countdown and pausing. A later firing shows
    // the splash again, except in sudden death.
    if (s->screen.splashVisible) {
        s->screen.splashVisible = false;
        s->countdownActive = 1;
        s->pauseAllowed = 1;
    } else if (!s->suddenDeath) {
        s->screen.splashVisible = true;
    }
}

void Camera::IntroWait() {
    // Counts down while introWait is 2 or more. At 1 or below, every call runs DoZoom, and DoZoom
    // sets introWait again.
    if (introWait >= 2) --introWait;
    else DoZoom();
}

void Camera::SetSplashMode(int mode) {
    GameStateManager* s = Match();
    Screen* d = s ? s->display : nullptr;
    // introFrame resets only when the mode actually changes.
    if (!d || d->splashMode == mode) return;
    d->splashMode = mode;
    d->introFrame = 0;
}

void Camera::FlashWater(bool rightHalf) {
    if (!room) return;
    const float half = roomWidth / 2;
    for (GameObject* o : room->Objects()) {
        if (!(o->kind & kKindWater)) continue;
        Water* w = static_cast<Water*>(o);
        // The delay grows by 1 per 40 units of distance from the middle, so water 400 units right
        // of the middle gets Round(11) = 11. Water more than 32 units past the room edge is marked
        // as an edge.
        if (rightHalf && w->x >= half) {
            w->flashDelay = Round((w->x - half) * 0.025f + 1);
            if (w->x > roomWidth + 32) w->edge = 1;
        } else if (!rightHalf && w->x <= half) {
            w->flashDelay = Round((half - w->x) * 0.025f + 1);
            if (w->x < -32) w->edge = 1;
        }
    }
}

void Camera::DoZoom() {
    const float W = roomWidth, H = roomHeight;
    const float by = room ? room->ballStart.y : 0;
    // s refers to panSpeed, so the speed built up here carries over between steps.
    float& s = panSpeed;
    switch (introPhase) {
        case 0:
            viewLeft = std::min(2 * s, 0.6f * W);
            if (viewTop < H) viewTop = by + s;
            viewRight = W;
            viewBottom = std::min(2 * s + (room ? room->start[1].y : 0), H);
            SetSplashMode(1);
            // With W 1920 and a factor of 0.005, s gains 19.2 per step and passes 2000 on the
            // 105th step. After a press it gains 57.6 per step and passes 2000 in 35 steps.
            s += 2 * W * panFactor[0];
            if (s <= 2000) {
                introWait = 1;
                break;
            }
            // A new phase starts at speed 0, waits 75 steps, and re-arms the button check.
            introPhase = 1;
            s = 0;
            FlashWater(true);
            introWait = 75;
            keyAlarm = 1;
            SoundManager::PlaySound(kSoundWoodFrogLoop);
            break;
        case 1:
            // Phase 1 slides both horizontal edges left by the growing speed until viewLeft is 0
            // or below.
            if (viewLeft > 0) {
                viewLeft -= s;
                viewRight -= s;
                introWait = 1;
                s += 2 * W * panFactor[1];
                SetSplashMode(2);
                break;
            }
            introPhase = 2;
            s = 0;
            FlashWater(false);
            SoundManager::StopSound(kSoundWoodFrogLoop);
            introWait = 75;
            keyAlarm = 1;
            SoundManager::PlaySound(kSoundMediumWoosh);
            SoundManager::PlaySound(kSoundWoodFrogLoop);
            break;
        case 2:
            // With W 1920, s gains 2.016 per step, so phase 2 ends after 30 steps once s reaches
            // 60. viewLeft is capped at slot 0's x and viewRight at slot 1's x.
            s += W * panFactor[2] * 0.7f;
            viewLeft = std::min(viewLeft + s, SlotX(0));
            viewTop = std::max(viewTop - 2.5f * s, by);
            // The bottom moves with the top only while viewTop is still greater than the ball
            // start's y.
            if (viewTop > by) viewBottom -= 2.5f * s;
            viewRight = std::min(viewRight + s, SlotX(1));
            if (s < 60) {
                keyAlarm = -1;
                introWait = 1;
                break;
            }
            EndIntro();
            SoundManager::StopSound(kSoundWoodFrogLoop);
            SoundManager::PlaySound(kSoundMediumWoosh);
            break;
        case 999:
            // Sudden death sets introFrame to 3 and starts the countdown before ending the intro
            // in the same step.
            if (Screen* d = Match() ? Match()->display : nullptr) d->introFrame = 3.0f;
            if (Match()) Match()->countdownActive = 1;
            EndIntro();
            break;
        default:
            break;
    }
    // Every case, including the ended phase -1 that falls to default, copies the view into the
    // targets.
    targetLeft = viewLeft;
    targetRight = viewRight;
    targetTop = viewTop;
    targetBottom = viewBottom;
}

void Camera::EndIntro() {
    GameStateManager* s = Match();
    // Clearing fixedView hands the view to UpdateCamera's framing.
    viewLeft = SlotX(1);
    viewRight = SlotX(0);
    fixedView = 0;
    SoundManager::PlaySound(kSoundPlayerOut);
    SetSplashMode(3);
    if (s) s->clockStep = 1;
    if (room && s) {
        for (int slot = 0; slot < 4; ++slot) {
            GameObject* fighter = s->players[slot];
            if (!fighter) continue;
            for (GameObject* o : room->Objects())
                if ((o->kind & kKindSpawn) && static_cast<GameObject*>(static_cast<Spawn*>(o)->player) == fighter) {
                    o->alpha = 1;
                    static_cast<Spawn*>(o)->StartSpawn(false);
                }
        }
        if (room->ballStart.x > -1) Spawn::ForBall(room);
    }
    // After 30 steps, CheckSplashState hides the splash and starts the countdown.
    splashAlarm = 30;
    introPhase = -1;
    if (s) s->playing = 1;
}

void Camera::Shake(float steps, float ampX, float ampY) {
    // The longer remaining time is kept, but the amplitudes are always replaced.
    shakeTime = std::max(shakeTime, steps);
    shakeAmpX = ampX;
    shakeAmpY = ampY;
}

void Camera::ToggleOverride() {
    fixedView = !fixedView;
    if (!fixedView) return;
    // Turning the override on frames the whole room from 1, 1. Turning it off returns to following
    // the players.
    viewLeft = 1;
    viewTop = 1;
    viewRight = roomWidth;
    viewBottom = roomHeight;
}

void Camera::UpdateCamera() {
    IntroWait();
    // The check also rejects NaN. Within this method the speed is set to at least 1.
    if (!(m_ViewSpeed > 0)) return;
    GameStateManager* s = Match();
    const float W = roomWidth, H = roomHeight;
    // 1. The rectangle to frame: the ball and every fighter.
    if (!fixedView) {
        float l = 0, t = 0, r = W, b = H;
        GameObject* ball = s ? s->ball : nullptr;
        // With a ball, the frame starts as the ball's clamped point, 32 units lower. Without one
        // it starts as the whole room, so the fighters cannot shrink it.
        if (ball) {
            l = r = std::max(0.0f, std::min(ball->x, W));
            t = b = std::max(0.0f, std::min(ball->y + 32, H));
        }
        for (int slot = 0; s && slot < 4; ++slot) {
            GameObject* p = s->players[slot];
            if (!p) continue;
            l = std::min(l, p->x);
            r = std::max(r, p->x);
            t = std::min(t, p->y + 32);
            b = std::max(b, p->y + 32);
        }
        // The +1 keeps each target away from 0, which half() treats as an edge to set to 1 first.
        targetLeft = std::max(l, 0.0f) + 1;
        targetTop = std::max(t, 0.0f) + 1;
        targetRight = std::min(r, W);
        targetBottom = std::min(b, H) + 32;
        // 2. Each edge moves half way to its target.
        auto half = [](float& edge, float target) {
            // Each call closes half the gap: an edge at 100 with a target of 300 becomes 200, then
            // 250.
            if (edge == 0) edge = 1;
            edge += (target - edge) / 2;
        };
        half(viewLeft, targetLeft);
        half(viewRight, targetRight);
        half(viewTop, targetTop);
        half(viewBottom, targetBottom);
        viewTop = std::max(viewTop, 2.0f);
        viewBottom = std::max(viewBottom, 2.0f);
    }
    const ArenaData* arena = room ? room->arenaData : nullptr;
    const float leftLimit = arena ? float(arena->values[0]) : 0, rightLimit = arena ? float(arena->values[1]) : W;
    const float largestMargin = arena ? float(arena->values[2]) : 0, lowView = arena ? float(arena->values[5]) : H;
    const float padding = arena ? float(arena->values[6]) : 0, smallest = arena ? arena->value : 800;
    // The view counts as outside when it passes either of the arena's horizontal limits.
    const bool outside = viewLeft < leftLimit || viewRight > rightLimit;
    // 3. Room below the lowest player.
    if (viewBottom <= lowView) {
        if (outside) {
            if (bottomMargin < largestMargin) bottomMargin += marginStep;
        } else if (bottomMargin > 0) {
            bottomMargin -= 2 * marginStep;
        }
    } else {
        bottomMargin += viewBottom >= 1.5f * lowView ? 2 * marginStep : marginStep;
    }
    bottomMargin = std::min(bottomMargin, 500.0f);
    viewBottom = std::min(viewBottom + bottomMargin, H);
    // 4. Size, 3 : 2.
    const float d = PointDistance(viewLeft, viewTop, viewRight, viewBottom);
    const float pad = 2 * padding;
    // With a span of 900 and padding 50, the width is 1000 and the height 666.67. A vertical span
    // of 800 plus 100 needs 900, so the height becomes 900 and the width 1350, unless that passes
    // the room width.
    viewWidth = std::floor(std::min(viewRight - viewLeft + pad, W));
    if (!fixedView) minViewWidth = outside ? 800 : smallest;
    viewWidth = std::max(viewWidth, minViewWidth);
    viewHeight = viewWidth * 2 / 3;
    if ((viewBottom - viewTop) + pad > viewHeight) {
        viewHeight = (viewBottom - viewTop) + pad;
        viewWidth = 1.5f * viewHeight;
    }
    if (viewWidth > W) {
        viewWidth = W;
        viewHeight = W * 2 / 3;
    }
    // 5. Centre.
    centreX = (viewLeft + viewRight) / 2;
    // The centre is held up so the view's bottom half-height stays inside the room.
    centreY = std::min((viewTop + viewBottom) / 2, H - viewHeight / 2);
    // 6. Speed: slow zooms for far spreads.
    m_ViewSpeed = d < 200 ? 25 : std::max(35 - d / 20, 1.0f);
    // 7. Shown size.
    shownWidth += (viewWidth - shownWidth) / m_ViewSpeed;
    shownHeight += (viewHeight - shownHeight) / m_ViewSpeed;
    // Shake.
    if (shakeTime > 0) {
        // Each offset is a random value within plus or minus half its amplitude. Amplitudes fade
        // by 10% per step, and the offset is doubled when it is applied below.
        shakeX = shakeAmpX != 0 ? shakeAmpX * Particles::RandomFraction() - shakeAmpX / 2 : 0;
        shakeY = shakeAmpY != 0 ? shakeAmpY * Particles::RandomFraction() - shakeAmpY / 2 : 0;
        shakeAmpX *= 0.9f;
        shakeAmpY *= 0.9f;
        shakeTime -= 1;
    } else {
        // When the shake ends, the shake and kick values all reset to 0.
        shakeX = shakeY = shakeAmpX = shakeAmpY = kickX = kickY = 0;
    }
    // The origin is clamped so the shown rectangle stays inside the room. ScreenView then holds
    // the rounded left, top, right and bottom.
    viewX = std::max(0.0f, std::min(centreX - shownWidth / 2 + 2 * shakeX, W - shownWidth));
    viewY = std::max(0.0f, std::min(centreY - shownHeight / 2 + 2 * shakeY, H - shownHeight));
    const float rx = std::round(viewX), ry = std::round(viewY);
    ScreenView[0] = static_cast<int>(rx);
    ScreenView[1] = static_cast<int>(ry);
    ScreenView[2] = static_cast<int>(std::round(rx + shownWidth));
    ScreenView[3] = static_cast<int>(std::round(ry + shownHeight));
    if (room) {
        // The room gets the unclamped centre, not the shown origin.
        room->cameraX = centreX;
        room->cameraY = centreY;
    }
}

}  // namespace Drossifax
