/*
 * Each step runs the optional fade and blink timers, then the inherited motion, then an optional
 * splash check against the room's water. Every way out goes through Remove, and its flag keeps the
 * object from being taken out of the room twice.
 */
#include "games/Drossifax/FX.h"

#include "DrxSprites.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {

FX::FX(Room* r, float px, float py) : GameObject(r, px, py) {}

void FX::SetType(FXType t) {
    type = t;
    if (t == kDust) {
        SetSprite(&Sprites::sDust);
        imageIndex = 0;
        imageSpeed = 0.25f;
    }
}

void FX::Remove() {
    if (removed) return;
    removed = true;
    if (room) room->RemoveObject(this);
}

void FX::Process() {
    if (TickAlarm(fadeAlarm)) {
        // Setting the alarm back to 1 makes it fire on every following step, so an alpha of 1
        // reaches zero after about 20 steps.
        fadeAlarm = 1;
        alpha -= 0.05f;
        if (alpha <= 0) Remove();
    }
    if (TickAlarm(toggleAlarm)) {
        visible = !visible;
        toggleCount += 1;
        // The blink flips visibility every 3 steps and removes the object on the 11th flip.
        if (toggleCount >= 11) Remove();
        else toggleAlarm = 3;
    }
    GameObject::Process();
    Step();
}

void FX::Step() {
    if (!splashes || removed || !room || !room->waterFill) return;
    // The effect splashes once it falls to within 80 pixels above the water object's y.
    if (y > room->waterFill->y - 80) {
        room->waterFill->Splash(x, y, -16, 16, 6, -6, 3);
        Remove();
    }
}

void FX::AnimationEnd() {
    visible = 0;
    Remove();
}

}  // namespace Drossifax
