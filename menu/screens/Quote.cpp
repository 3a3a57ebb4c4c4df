/*
 * Runs the opening quote screen: each update lights every controller teal and advances the timer,
 * and after seven seconds, or at the first button press before then, marks the screen as leaving
 * and asks for the title screen. Draw paints the field and fades the quote and attribution in and
 * out.
 */
#include "menu/screens/Quote.h"

#include "common/Input.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Quote {

Screen::Screen() : sheet(new SpriteSheet("Textures/menu/quote.ssht")) {}
Screen::~Screen() { delete sheet; }

int Screen::Update(float dt, Sound* sound) {
    Common::Input::SetLightColorAll(brisvel::Color32_Make(0, 131, 125, 255));
    Common::Input::SaturateLightColorAll();
    time += dt;
    // A press before the deadline skips with a sound; after seven seconds the screen leaves by
    // itself.
    if (time <= 7.0f) {
        if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny)) {
            leaving = true;
            if (sound) sound->Play(kSfxSkipShort);
            return kScreenTitle;
        }
        return kResultBaseStay;
    }
    leaving = true;
    return kScreenTitle;
}

void Screen::Draw(float fade, SpriteSheet*) {
    brisvel::RealColor c = {0.0f, 0.514f, 0.494f, 1.0f};
    // leaving is set only once Update has returned the title screen, so the field shifts toward
    // the lighter teal only while fading out.
    if (leaving) {
        c.r += (0.098f - c.r) * fade;
        c.g += (0.839f - c.g) * fade;
        c.b += (0.729f - c.b) * fade;
    }
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), c);
    // The text fades in over the first second and scales down with fade; at time 0.5 and fade 0.2
    // this gives 0.4, so alpha 102.
    float a = (time < 1.0f ? time : 1.0f) * (1.0f - fade);
    int alpha = a >= 1.0f ? 255 : int(255.0f * a);
    Elements::DrawFrame(sheet, "quote", 0.0f, 0.0f, float(alpha) / 255.0f);
    Elements::DrawFrame(sheet, "attribution", 0.0f, 0.0f, float(alpha) / 255.0f);
}

}  // namespace Quote
}  // namespace Menu
