// One player slot's controller as per-step flags for the fighters (directions, jump,
// attack, shoulders, taunt, stick flicks), and that controller's rumble and light.
#pragma once

#include <vector>

#include "brisvel/kernel/Types.h"

namespace Drossifax {

class Gamepad {
public:
    struct Control {
        brisvel::u8 held = 0, pressed = 0, released = 0;
        void Update(bool down) {
            pressed = down && !held;
            released = !down && held;
            held = down;
        }
    };
    struct ShakeState {
        float low, high;
        int frames;
    };
    enum ShakeType { kShakeLight = 0, kShakeMedium, kShakeHeavy, kShakeStep, kShakeAttack, kShakeHit, kShakeTypeCount };
    static const ShakeState ShakeData[kShakeTypeCount];
    enum Flick { kFlickNone = 0, kFlickLeft, kFlickRight, kFlickUp, kFlickDown };

    Gamepad();
    // The slot's controller from the match settings (-1 for an empty slot).
    explicit Gamepad(int slot);
    void Reset();
    void RoomStart() { Reset(); }
    void Step();
    bool GetAnyButtonPressed() const;
    void SetColor(brisvel::Color32 c) { color = c; }
    void Shake(int type);
    size_t ShakeCount() const { return shakes.size(); }

    int controller = -1;
    int slot = -1;
    Control left, right, up, down, shoulder1, shoulder2, jump, jump2, attack, control30;
    brisvel::u8 tauntHeld = 0;
    brisvel::u8 raw[14] = {};
    brisvel::u8 flickActive = 0;
    int flickDirection = kFlickNone;
    brisvel::Color32 color = 0xFFFFFFFFu;

private:
    std::vector<ShakeState> shakes;
};

}  // namespace Drossifax
