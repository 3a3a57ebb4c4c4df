/*
 * Drives one player square on the match field. It reads the player's pad slot each step, then
 * handles aiming, boosting, pixel-by-pixel movement against obstacles and the field edge, and stun
 * knockback, and it draws the body, shadow, ball marker and outline. It reads the running match
 * through MainGame::current and falls back to fixed defaults when there is none. Update is the
 * per-step entry: it refreshes the pad record and handles the countdown fade and taunt. During
 * play it then runs aim, boost, movement, clamping, catch timers, trail blocks and pause latches,
 * in that order. Style rows supply size, speeds, boost length, stun and sprites.
 */
#include "games/Tamblo/Human.h"

#include <cmath>
#include <cstdio>

#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

const double kPi = 3.1415927;

MainGame* Match() { return MainGame::current; }

struct StyleRow {
    int size;
    float walk, boost, marshWalk, marshBoost;
    int boostLength, stun;
    const char *body, *shadow, *marker;
    int markerOffset, outlineOffset;
    float rateFactor;
};

// One row per player style 0 to 4: square size, walk, boost and marsh speeds, boost length and
// stun in steps, sprite names, marker and outline offsets, and a factor on the match fill rate.
// Rows 0, 3 and 4 differ only in style 0's 1.3 rate factor.
const StyleRow kStyles[5] = {
    {24, 4.5f, 7.0f, 2.5f, 3.5f, 40, 60, "Images/Square24x24", "Images/HumanShadow28x28", "Images/HumanMarker40x40", 7, 0, 1.3f},
    {20, 4.95f, 8.0f, 3.0f, 4.0f, 70, 60, "Images/Square20x20", "Images/HumanShadow24x24", "Images/HumanMarker32x32", 5, -2, 1.0f},
    {32, 4.0f, 6.5f, 2.5f, 3.5f, 40, 40, "Images/Square32x32", "Images/HumanShadow36x36", "Images/HumanMarker48x48", 7, 4, 1.0f},
    {24, 4.5f, 7.0f, 2.5f, 3.5f, 40, 60, "Images/Square24x24", "Images/HumanShadow28x28", "Images/HumanMarker40x40", 7, 0, 1.0f},
    {24, 4.5f, 7.0f, 2.5f, 3.5f, 40, 60, "Images/Square24x24", "Images/HumanShadow28x28", "Images/HumanMarker40x40", 7, 0, 1.0f},
};

Vector2 Both(float v) { return Vector2(v, v); }

}  // namespace

// Starts with the values of a 24-pixel style and the match fill rate (0.222 with no match). The
// outline sprite is chosen by the slot's controller number + 1, and SetPlayerStyle then overrides
// sizes and speeds.
Human::Human(Vector2 p, int index, int s, unsigned char t, int style)
    : position(p), drawPosition(p), playerIndex(index), slot(s), team(t), playerStyle(style) {
    walkSpeedBase = walkSpeed = Both(4.5f);
    boostSpeedBase = boostSpeed = Both(7.0f);
    marshWalkSpeedBase = Both(2.5f);
    marshBoostSpeedBase = Both(3.5f);
    MainGame* m = Match();
    scoreRate = m ? m->fillRate : 0.222f;
    previousPosition = positionBeforeThat = p;
    bodyColour = drawColour = markerColour = plainWhite = 0xFFFFFFFFu;
    paleWhite = WithAlpha(0xFFFFFFFFu, 150);
    walkTrailColour = boostTrailColour = 0xFFFFFFFFu;
    outlineColour = 0xFF000000u;
    ColorLogic();
    if (m) {
        char name[40];
        std::snprintf(name, sizeof name, "Images/HumanOutline%d_24x24", GamePad::GetPlayerCount(playerIndex));
        outlineFrame = m->LoadTexture(name);
    }
    SetPlayerStyle(style);
}

void Human::SetPlayerStyle(int style) {
    playerStyle = style;
    // An out-of-range style uses row 4, but playerStyle keeps the value that was passed in.
    if (style < 0 || style > 4) style = 4;
    const StyleRow& r = kStyles[style];
    MainGame* m = Match();
    float rate = m ? m->fillRate : 0.222f;
    // Style 3 keeps the current size, speeds, boost length, stun, offsets and score rate and
    // changes only the sprites; every other style takes its row.
    if (style != 3) {
        size = Point(r.size, r.size);
        walkSpeedBase = walkSpeed = Both(r.walk);
        boostSpeedBase = boostSpeed = Both(r.boost);
        marshWalkSpeedBase = Both(r.marshWalk);
        marshBoostSpeedBase = Both(r.marshBoost);
        boostLength = r.boostLength;
        stunPower = r.stun;
        markerOffset = r.markerOffset;
        outlineOffset = r.outlineOffset;
        scoreRate = rate * r.rateFactor;
    }
    if (m) {
        bodyFrame = m->LoadTexture(r.body);
        shadowFrame = m->LoadTexture(r.shadow);
        markerFrame = m->LoadTexture(r.marker);
    }
    // The derived values are recomputed for every style. For example, with the default 0.85 scale
    // a walk speed of 4.5 becomes 3.825.
    halfSize = Point(size.X / 2, size.Y / 2);
    float scale = m ? m->speedScale : 0.85f;
    walkSpeedScaled = Vector2(walkSpeedBase.X * scale, walkSpeedBase.Y * scale);
    boostSpeedScaled = Vector2(boostSpeedBase.X * scale, boostSpeedBase.Y * scale);
    marshWalkSpeedScaled = Vector2(marshWalkSpeedBase.X * scale, marshWalkSpeedBase.Y * scale);
    marshBoostSpeedScaled = Vector2(marshBoostSpeedBase.X * scale, marshBoostSpeedBase.Y * scale);
    testRectangle = Rectangle(position.X, position.Y, size.X, size.Y);
}

void Human::ResetColors() {
    MainGame* m = Match();
    if (!m) return;
    // Slot 1 takes team 1 dark, slot 2 team 1 light, slot 3 team 2 dark, and any other slot team 2
    // light. Trails use the same colour at alpha 100 for walking and 170 for boosting.
    int index = slot == 1 ? 0 : slot == 2 ? 2 : slot == 3 ? 1 : 3;
    brisvel::Color32 c = m->colours.teamColours[index];
    bodyColour = c;
    drawColour = c;
    markerColour = 0xFFFFFFFFu;
    paleWhite = WithAlpha(0xFFFFFFFFu, 150);
    plainWhite = 0xFFFFFFFFu;
    walkTrailColour = WithAlpha(c, 100);
    boostTrailColour = WithAlpha(c, 170);
}

void Human::ColorLogic() {
    MainGame* m = Match();
    if (m && m->state == kStatePlay) {
        bodyColour = WithAlpha(bodyColour, 255);
        drawColour = WithAlpha(drawColour, 255);
    }
    ResetColors();
}

// playerIndex counts from 1 and pad slots count from 0.
GamePadState Human::GetGamePadState() const { return GamePad::GetState(playerIndex - 1); }

// Both motors get the same strength; GamePad merges it when the slot shares a pad.
void Human::SetVibration(float strength) { GamePad::SetVibration(playerIndex - 1, strength, strength); }

// Latches boost and pause, so buttons held while leaving the pause do nothing until released.
// BoostLogicNoCharge and PauseLogic release the latches.
void Human::PauseEnded() {
    boostLatch = true;
    pauseLatch = true;
}

void Human::PauseBegan() {
    boostLatch = true;
    throwLatch = true;
}

// Stick y points up while screen y grows downward, hence the sign flip.
Vector2 Human::direction() const { return Vector2(pad.leftX, -pad.leftY); }

// Style 1 collides with its full square at truncated coordinates. Styles 2 and 3 shrink the square
// by 2 pixels per side at truncated coordinates. Every other style shrinks it by 2 at unrounded
// coordinates.
Rectangle Human::collisionRectangle() const {
    switch (playerStyle) {
        case 1: return Rectangle(std::trunc(position.X), std::trunc(position.Y), size.X, size.Y);
        case 2:
        case 3: return Rectangle(std::trunc(position.X) + 2, std::trunc(position.Y) + 2, size.X - 4, size.Y - 4);
        default: return Rectangle(position.X + 2, position.Y + 2, size.X - 4, size.Y - 4);
    }
}

// The catch area reaches 20 pixels past each side for style 0 and 15 for the others, so a 24-pixel
// style-0 square gets a 64 by 64 area.
Rectangle Human::ballCollisionRectangle() const {
    int m = playerStyle == 0 ? 20 : 15;
    return Rectangle(std::trunc(position.X) - float(m), std::trunc(position.Y) - float(m), size.X + 2 * m,
                     size.Y + 2 * m);
}

// A stick at least 0.1 off centre on either axis aims along atan2 with y flipped to screen-down: a
// stick at (0.5, 0.5) gives about -0.785, up and right on screen. Otherwise the last aimAngle is
// kept, an exact eight-way direction is read from kTable, or a whole x with a fractional y returns
// 0. The result snaps to 0, π/2, −π/2 or π when within about 0.157 rad of one of them. Table
// results skip the 0 and π/2 snaps.
double Human::GetAimAngle() {
    const double q = 0.15707964;
    double a = aimAngle;
    bool fromTable = false;
    float x = pad.leftX, y = pad.leftY;
    if (x >= 0.1f || x <= -0.1f || y >= 0.1f || y <= -0.1f) {
        a = std::atan2(double(-y), double(x));
    } else {
        Vector2 d = direction();
        if (d.X == -1.0f || d.X == 0.0f || d.X == 1.0f) {
            if (!(d.Y == -1.0f || d.Y == 0.0f || d.Y == 1.0f)) return 0.0;
            int dx = int(d.X), dy = int(d.Y);
            if (dx != 0 || dy != 0) {
                static const double kTable[3][3] = {
                    {-2.3519, -3.1415, 2.3519}, {-1.5708, 0.0, kPi / 2}, {-0.7854, 0.0, 0.7854}};
                a = kTable[dx + 1][dy + 1];
                fromTable = true;
            }
        }
    }
    if (!fromTable) {
        if (a > -q && a < q) a = 0.0;
        else if (a > 1.4137167 && a < 1.7278760) a = kPi / 2;
    }
    if (a > -1.7278760 && a < -1.4137167) a = -kPi / 2;
    if (a > 2.984513 || a < -2.984513) a = kPi;
    return a;
}

void Human::Update(Rectangle bounds) {
    MainGame* m = Match();
    // AmIOffscreen later measures against only the width and height of these bounds.
    updateRectangle = bounds;
    if (reboundCatchTimer > 0) --reboundCatchTimer;
    // The pad is read once per step, and all later logic in this step sees this snapshot.
    pad = GetGamePadState();
    int state = m ? m->state : kStatePlay;
    // During the countdown the body fades in by 2 alpha per step and the marker by 3. introDone is
    // set once the body alpha reaches 254.
    if (state == kStateCountdown) {
        if (AlphaOf(drawColour) < 254) drawColour = WithAlpha(drawColour, AlphaOf(drawColour) + 2);
        else introDone = true;
        if (AlphaOf(markerColour) < 252) markerColour = WithAlpha(markerColour, AlphaOf(markerColour) + 3);
        TauntLogic();
    }
    Vector2 dir = direction();
    (void)dir;
    // Outside play only the countdown fade and the taunt run, so nothing moves.
    if (state != kStatePlay) return;
    aimAngle = GetAimAngle();
    BoostLogicNoCharge();
    // The 4-step steering window is spent twice per Update, before and after the move, so a boost
    // follows the stick for two steps.
    if (boostDirectionSteps > 0) {
        boostDirection = direction();
        --boostDirectionSteps;
    }
    MovementAndStunnedLogic();
    if (boostDirectionSteps > 0) {
        boostDirection = direction();
        --boostDirectionSteps;
    }
    StayOnScreen(bounds);
    JustGotBallTimerLogic();
    // Once A is released, a hold carried over from the start no longer blocks boosting.
    if (!ButtonAHeld()) ignoreAUntilReleasedAtStart = false;
    centre = Vector2(position.X + float(size.X / 2), position.Y + float(size.Y / 2));
    DrawBackgroundBlockTrailLogic();
    positionBeforeThat = previousPosition;
    // distanceMoved adds up each step's change on both axes, measured after StayOnScreen's
    // clamping.
    distanceMoved += std::fabs(position.X - previousPosition.X) + std::fabs(position.Y - previousPosition.Y);
    previousPosition = position;
    if (hasBall) ++stepsWithBall;
    TauntLogic();
    PauseLogic();
}

// A boost starts on a fresh A press while the stick is off centre and no ball is held. It opens
// the 4-step steering window, counts an action, and runs for boostLength. The timer drops in the
// same call that sets it, so a length of 40 gives 39 boosted moves. The latch is released only
// when A is up and no ball is held.
void Human::BoostLogicNoCharge() {
    Vector2 d = direction();
    bool offCentre = d.X != 0.0f || d.Y != 0.0f;
    if (ButtonAHeld() && !boostLatch && !ignoreAUntilReleasedAtStart && !hasBall && offCentre) {
        boostDirectionSteps = 4;
        boosting = true;
        boostLatch = true;
        actionCount += 1.0f;
        boostTimer = float(boostLength);
    }
    if (!ButtonAHeld() && !hasBall) boostLatch = false;
    if (boostTimer > 0.0f) boostTimer -= 1.0f;
    if (boostTimer <= 0.0f) boosting = false;
}

// When not stunned, the player moves by the stick (or the locked boost direction) times speed, x
// first and then y, and knockback is cleared. MoveUntilDone sets a 0.2 rumble, which walking
// resets to 0, so only a boost keeps it.
void Human::MovementAndStunnedLogic() {
    MainGame* m = Match();
    if (stunSteps < 1) {
        Vector2 d = boosting ? boostDirection : direction();
        Vector2 speed = boosting ? boostSpeed : walkSpeed;
        MoveUntilDone(d.X * speed.X, true);
        MoveUntilDone(d.Y * speed.Y, false);
        if (!boosting) SetVibration(0.0f);
        canAct = true;
        knockback = Vector2(0.0f, 0.0f);
    } else {
        SetVibration(1.0f);
        --stunSteps;
        canAct = false;
        auto free = [&](float x, float y) {
            Rectangle r(x, y, size.X, size.Y);
            return !(m && m->DoIIntersectWithAnObstacle(r)) && !AmIOffscreen(r);
        };
        if (shakeFlip < 1) {
            shakeFlip = 1;
            if (free(drawPosition.X - 7.0f, drawPosition.Y)) drawPosition.X -= 7.0f;
        } else {
            shakeFlip = 0;
            if (free(drawPosition.X + 7.0f, drawPosition.Y)) drawPosition.X += 7.0f;
        }
        if (free(position.X + knockback.X, position.Y)) {
            position.X += knockback.X;
            drawPosition.X += knockback.X;
        }
        if (free(position.X, position.Y + knockback.Y)) {
            position.Y += knockback.Y;
            drawPosition.Y += knockback.Y;
        }
    }
    // Leaving stun snaps the drawn position back to the real one, which drops the shake.
    if (stunSteps < 1) drawPosition = position;
}

// Tests the square moved by delta on one axis; on a hit the player stays put and the call returns
// false. Example for the boost rule: direction (0.9, 0.3) stops at a vertical wall, since |0.3| <=
// 0.5, while (0.7, 0.7) keeps sliding.
bool Human::TryStep(float delta, bool horizontal) {
    MainGame* m = Match();
    Rectangle r(horizontal ? position.X + delta : position.X, horizontal ? position.Y : position.Y + delta, size.X,
                size.Y);
    testRectangle = r;
    if ((m && m->DoIIntersectWithAnObstacle(r)) || AmIOffscreen(r)) {
        // A stop ends a boost that runs mostly along this axis; a diagonal
        // one slides along the wall.
        if (boosting) {
            float other = horizontal ? boostDirection.Y : boostDirection.X;
            if (other >= -0.5f && other <= 0.5f) {
                boosting = false;
                boostTimer = 0.0f;
            }
        }
        return false;
    }
    if (horizontal) position.X += delta;
    else position.Y += delta;
    return true;
}

// Moves in whole-pixel steps and stops at the last free pixel, then tries the fractional rest in
// one go. For example, 3.825 becomes three 1-pixel steps and a 0.825 step.
void Human::MoveUntilDone(float amount, bool horizontal) {
    if (amount == 0.0f) return;
    SetVibration(0.2f);
    float step = amount > 0.0f ? 1.0f : -1.0f;
    float rest = amount;
    while ((step > 0.0f && rest >= 1.0f) || (step < 0.0f && rest <= -1.0f)) {
        if (!TryStep(step, horizontal)) return;
        rest -= step;
    }
    if (rest != 0.0f) MoveUntilDoneMiniSteps(rest, horizontal);
}

void Human::MoveUntilDoneMiniSteps(float amount, bool horizontal) {
    SetVibration(0.2f);
    TryStep(amount, horizontal);
}

// The field is taken to start at (0, 0) and extend to the stored width and height.
bool Human::AmIOffscreen(const Rectangle& r) const {
    return r.X + float(r.Width) > float(updateRectangle.Width) || r.X < 0.0f ||
           r.Y + float(r.Height) > float(updateRectangle.Height) || r.Y < 0.0f;
}

// A clamp on x ends a boost unless the stick is pushed at least 0.5 along y, and a clamp on y does
// the same the other way round, so a diagonal boost slides along the edge.
void Human::StayOnScreen(const Rectangle& bounds) {
    float right = float(bounds.Width), bottom = float(bounds.Height);
    bool clamped = false;
    if (position.X + float(size.X) > right) {
        position.X = right - float(size.X);
        clamped = true;
    } else if (position.X < 0.0f) {
        position.X = 0.0f;
        clamped = true;
    }
    if (clamped && pad.leftY > -0.5f && pad.leftY < 0.5f) boosting = false;
    clamped = false;
    if (position.Y + float(size.Y) > bottom) {
        position.Y = bottom - float(size.Y);
        clamped = true;
    } else if (position.Y < 0.0f) {
        position.Y = 0.0f;
        clamped = true;
    }
    if (clamped && pad.leftX > -0.5f && pad.leftX < 0.5f) boosting = false;
}

// On the step of a catch, starts the justGotBall flash. Catching one's own throw while the ball's
// wall-hit timer is running also opens a 25-step rebound window.
void Human::JustGotBallTimerLogic() {
    if (justGotBallTimer > 0) --justGotBallTimer;
    if (hasBall && !hadBallLastStep) {
        justGotBallTimer = justGotBallLength;
        MainGame* m = Match();
        if (m && m->ball && m->ball->lastHolder == this && m->ball->wallHitTimer > 0) reboundCatchTimer = 25;
    }
    hadBallLastStep = hasBall;
}

// A taunt starts with B, X and Y held together, or with A during the countdown. It spins the
// square 0.3 rad per step until a full turn, which takes 21 steps, and it marks the match's
// tauntingThisStep on every taunting step.
void Human::TauntLogic() {
    MainGame* m = Match();
    if (!taunting) {
        bool start = (ButtonBHeld() && ButtonXHeld() && ButtonYHeld()) ||
                     (m && m->state == kStateCountdown && ButtonAHeld());
        if (start) taunting = true;
    }
    if (!taunting) return;
    spinAngle += 0.3f;
    if (spinAngle >= 6.283185307179586f) {
        spinAngle = 0.0f;
        taunting = false;
    }
    if (m) m->tauntingThisStep = true;
}

// While paused, every player's rumble is zeroed and boost and throw stay latched. Otherwise the
// pause latch clears once Start is up.
void Human::PauseLogic() {
    MainGame* m = Match();
    if (m && m->paused) {
        m->VibrationToZeroAllPlayer();
        boostLatch = true;
        throwLatch = true;
    } else if (!pad.buttons[GamePadState::kStart]) {
        pauseLatch = false;
    }
}

// Drops a trail block 4 pixels behind the centre, against the direction of travel. It uses the
// boost colour while boosting and the walk colour while the stick is off centre, and drops nothing
// when idle.
void Human::DrawBackgroundBlockTrailLogic() {
    MainGame* m = Match();
    if (!m) return;
    if (boosting) {
        m->CreateNonRandomBackgroundBlock(
            Vector2(centre.X - 4.0f * boostDirection.X, centre.Y - 4.0f * boostDirection.Y), boostTrailColour);
    } else {
        Vector2 d = direction();
        if (d.X != 0.0f || d.Y != 0.0f)
            m->CreateNonRandomBackgroundBlock(Vector2(centre.X - 4.0f * d.X, centre.Y - 4.0f * d.Y), walkTrailColour);
    }
}

void Human::Draw() {
    MainGame* m = Match();
    if (!m) return;
    Vector2 shake = m->ShakeOffset();
    // In the end states, from team 1 won through tie, the player is drawn on a fixed row below the
    // stats panel with a per-player offset, and the catch flash is cleared.
    if (m->state >= kStateTeam1Won && m->state <= kStateTie) {
        drawPosition = Vector2(position.X, 86.0f + m->statsPosition.Y + float(m->PostGamePosModifier(this)));
        justGotBallTimer = 0;
    }
    bool outline = team == 1 ? m->colours.team1Outline : m->colours.team2Outline;
    if (outline) {
        // The outline takes the other shade of the slot's own team colour, so a dark body gets a
        // light outline and a light body a dark one.
        int other = slot == 1 ? 2 : slot == 2 ? 0 : slot == 3 ? 3 : 1;
        outlineColour = m->colours.teamColours[other];
    } else {
        outlineColour = m->colours.neutralOutline;
    }
    float dx = drawPosition.X + shake.X, dy = drawPosition.Y + shake.Y;
    brisvel::Color32 shadowColour = m->colours.shadow;
    // Sprites are placed by centre with a half-size origin, so they rotate about their middle with
    // the taunt spin.
    if (hasBall && markerFrame) {
        int w = FrameWidth(markerFrame), h = FrameHeight(markerFrame);
        SpriteBatch::Draw(markerFrame,
                          Rectangle(dx - float(markerOffset) + float(w / 2), dy - float(markerOffset) + float(h / 2), w, h),
                          Rectangle(), shadowColour, spinAngle, Vector2(float(w / 2), float(h / 2)), SpriteBatch::kNone,
                          0.0f);
    }
    if (shadowFrame) {
        int w = FrameWidth(shadowFrame), h = FrameHeight(shadowFrame);
        SpriteBatch::Draw(shadowFrame, Rectangle(dx - 2.0f + float(w / 2), dy - 2.0f + float(h / 2), w, h), Rectangle(),
                          shadowColour, spinAngle, Vector2(float(w / 2), float(h / 2)), SpriteBatch::kNone, 0.0f);
    }
    brisvel::Color32 body = drawColour;
    // The catch flash blends each channel toward 0.9 of full white with weight t = timer / 25.
    // With t = 1 a channel of 100 gives 229.5 + 10 = 239.5, truncated to 239; the body returns to
    // its own colour as the timer runs down, and alpha is unchanged.
    if (justGotBallTimer > 0) {
        float t = float(justGotBallTimer) / 25.0f;
        auto mix = [t](int c) { return int((0.9f * 255.0f + 0.1f * float(c)) * t + float(c) * (1.0f - t)); };
        body = Rgba(mix(int((body >> 16) & 0xFF)), mix(int((body >> 8) & 0xFF)), mix(int(body & 0xFF)),
                    AlphaOf(body));
    }
    SpriteBatch::Draw(bodyFrame,
                      Rectangle(dx + float(halfSize.X), dy + float(halfSize.Y), size.X, size.Y), Rectangle(), body,
                      spinAngle, Vector2(float(halfSize.X), float(halfSize.Y)), SpriteBatch::kNone, 0.0f);
    SpriteBatch::Draw(outlineFrame, Vector2(dx + float(outlineOffset), dy + float(outlineOffset)), outlineColour);
}

}  // namespace Tamblo
