// A developer overlay that nothing in the running game creates: buttons 38 to 45 toggle
// the visibility of the hurt, throw and attack boxes, the state read-out of the fighters
// and the ball, the camera's fixed full view, and a frame skip.
#pragma once

#include <functional>

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/PlayerState.h"

namespace Drossifax {

class Player;

class DebugManager {
public:
    // Reads the debug buttons and advances the frame skip; returns the frame skip.
    int Update();
    void Draw();
    void DrawStates();
    void DrawPlayerState(Player* p, float x, float y);
    static const char* GetStateName(Constants::PlayerState state);

    // The camera's switch between following and the fixed full view, where a camera is.
    std::function<void()> toggleCameraOverride;

    brisvel::u8 flags[4] = {0, 0, 0, 0};  // flags[3]: the state read-out
    brisvel::i32 frameSkip = 0;
    brisvel::i32 skipCounter = 0;
    brisvel::i32 skipping = 0;
};

}  // namespace Drossifax
