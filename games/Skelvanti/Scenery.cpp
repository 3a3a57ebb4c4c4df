/*
 * Steps the end screen's timer and confirm input, and draws it as a full-screen fade.
 */
#include "games/Skelvanti/Scenery.h"

#include "Input.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

void VictoryScene::Update() {
    time += 1.0f / 60.0f;
    if (time > 1.0f) {
        // Reassigned on every call after the first second, so a press counts only for the frame it
        // lands in.
        finished = Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm) ||
                   Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny);
        if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) finished = false;
    }
}

void VictoryScene::Draw() { Render::FadeScreen(1.0f); }

}  // namespace Skelvanti
