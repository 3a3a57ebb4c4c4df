/*
 * Reads debug buttons on each update to flip the visibility of room objects by kind, the state
 * read-out flag and the camera override, and to run a frame-skip counter. When flags[3] is set,
 * Draw shows position, velocity, state and drag for both fighters and the ball, and shows the
 * frame skip when it is non-zero. Update must run before Draw for a press to show in the same
 * frame.
 */
#include "games/Drossifax/DebugManager.h"

#include <cstdio>

#include "Input.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/GameObject.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {

namespace {
bool Pressed(int button) { return Common::Input::ButtonPressedOnAny(static_cast<Common::Input::Button>(button)); }

// Flips each matching object on its own, so objects of one mask that already differ stay
// different; a kind sharing any bit with the mask counts.
void ToggleBoxes(unsigned kindMask) {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->room) return;
    for (GameObject* o : s->room->Objects())
        if (o->kind & kindMask) o->visible = !o->visible;
}
}  // namespace

int DebugManager::Update() {
    if (Pressed(38)) ToggleBoxes(kKindHitRect);
    if (Pressed(39)) ToggleBoxes(kKindThrowRect | kKindBallThrowRect);
    if (Pressed(40)) ToggleBoxes(kKindAttackRect);
    if (Pressed(41)) flags[3] = !flags[3];
    if (Pressed(42) && toggleCameraOverride) toggleCameraOverride();
    if (Pressed(43)) frameSkip = 0;
    // The increase is read before the decrease, so pressing 45 and 44 together leaves the value
    // unchanged; 44 never takes it below zero.
    if (Pressed(45)) frameSkip += 1;
    if (Pressed(44) && frameSkip >= 1) frameSkip -= 1;
    // With frameSkip 2, the first call sets skipping to 1 with counter 0, the next two calls count
    // to 1 and 2, the fourth call clears it and the fifth starts again, so skipping holds for
    // three calls out of four.
    if (frameSkip == 0) {
        skipping = 0;
    } else if (!skipping) {
        skipCounter = 0;
        skipping = 1;
    } else if (skipCounter >= frameSkip) {
        skipping = 0;
    } else {
        skipCounter += 1;
    }
    return frameSkip;
}

void DebugManager::Draw() {
    if (flags[3]) DrawStates();
}

void DebugManager::DrawStates() {
    DrawManager::SetFont(0);
    if (DrawManager::m_Instance) DrawManager::m_Instance->colour = Colors::White;
    GameStateManager* s = GameStateManager::m_Instance;
    if (s) {
        DrawPlayerState(s->Fighter(0), 50, 840);
        DrawPlayerState(s->Fighter(1), 1400, 840);
        DrawPlayerState(static_cast<Player*>(s->ball), 1400, 30);
    }
    if (frameSkip) {
        char line[64];
        std::snprintf(line, sizeof line, "Frame skip: %d", frameSkip);
        DrawManager::DrawText(30, 30, line, 1, 1);
    }
}

void DebugManager::DrawPlayerState(Player* p, float x, float y) {
    if (!p) return;
    char lines[6][96];
    std::snprintf(lines[0], sizeof lines[0], "Pos: %.3f, %.3f", p->x, p->y);
    std::snprintf(lines[1], sizeof lines[1], "Vel: %.3f, %.3f", p->xVel, p->yVel);
    std::snprintf(lines[2], sizeof lines[2], "State: %s", GetStateName(static_cast<Constants::PlayerState>(p->state)));
    std::snprintf(lines[3], sizeof lines[3], "Physics: %s",
                  GetStateName(static_cast<Constants::PlayerState>(p->moveState)));
    std::snprintf(lines[4], sizeof lines[4], "CurrentXFric: %f", p->dragCurrent);
    std::snprintf(lines[5], sizeof lines[5], "DestXFric: %f", p->dragTarget);
    for (int i = 0; i < 6; ++i) DrawManager::DrawText(x, y + 30.0f * i, lines[i], 1, 1);
}

const char* DebugManager::GetStateName(Constants::PlayerState state) { return Constants::StateName(state); }

}  // namespace Drossifax
