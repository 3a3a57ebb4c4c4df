/*
 * Draws and runs two notice screens that share one layout. NoticeScreen owns a list menu and a dog
 * animation; the dog is created in the constructor and deleted in the destructor. Each subclass
 * fills the list in Enter, advances the dog and the list in Update, and turns the list's choice or
 * a back press into a result. It also hands its own text keys and positions to DrawNotice. As fade
 * rises, the box and text fade out, the list slides left and the decorations drop.
 */
#include "menu/screens/Notices.h"

#include "common/Input.h"
#include "common/Localization.h"
#include "common/Session.h"
#include "common/SharedRender.h"
#include "common/Tween.h"
#include "brisvel/text/TextRenderer.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"

namespace Menu {

NoticeScreen::NoticeScreen() : dog(new Elements::Animation("dog/dog", 21, 1)) {}
NoticeScreen::~NoticeScreen() { delete dog; }

void NoticeScreen::DrawNotice(float fade, SpriteSheet* sheet, const char* titleKey, const char* const* measureKeys,
                              const char* boxKey, float boxTop, float boxHeight, float boxLeft, float boxExtra,
                              const char* const* lines, const float* ys, int lineCount, float listY) {
    Main::SelectGame::Game game = GetGame();
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), GetScreenColor(game));
    Elements::Title::Draw(game, titleKey, fade);
    {
        brisvel::TextRenderer text(GetFont(), 45.0f);
        text.setTransform(brisvel::gIdentityMatrix);
        text.setColor(Elements::BlackAlpha(1.0f - fade));
        float w = 0.0f;
        // measureKeys must hold three keys. w is the widest of their strings at 45 points, and x0
        // centres a block that wide on the 960 midline.
        for (int i = 0; i < 3; ++i) {
            float lw = text.getStringSize(Common::Localization::GetString(measureKeys[i])).x;
            if (lw > w) w = lw;
        }
        float x0 = 960.0f - w / 2.0f;
        // The box starts boxLeft pixels left of the text and is widened by boxExtra. With no
        // boxKey the width comes from w, so NoRumble's box (80 left, 160 extra) reaches 80 pixels
        // past each side of the widest line.
        float boxWidth = (boxKey ? text.getStringSize(Common::Localization::GetString(boxKey)).x : w) + boxExtra;
        Common::Render::DrawRect(brisvel::Rect(x0 - boxLeft, boxTop, boxWidth, boxHeight),
                                 brisvel::RealColor{0.0f, 0.584f, 0.949f, 1.0f - fade});
        for (int i = 0; i < lineCount; ++i)
            text.drawf(brisvel::Vector2(x0, ys[i]), "%s", Common::Localization::GetString(lines[i]));
    }
    Elements::DrawFrame(sheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
    // At fade 1 the list has moved 1280 pixels left, and the couch, fish and dog have moved 500
    // down.
    list.Draw(920.0f + Common::Tween::QuadEaseIn(fade, 0.0f, -1280.0f, 1.0f), listY, sheet);
    float s = Common::Tween::QuadEaseIn(fade, 0.0f, 500.0f, 1.0f);
    Elements::DrawFrame(sheet, "couch", 1244.0f, 774.0f + s);
    Elements::DrawFrame(sheet, "fish_decoration", 1457.0f, 593.0f + s);
    Elements::DrawFrame(dog->GetFrame(sheet), 1561.0f, 774.0f + s);
}

namespace EnableDualshocks {

void Screen::Enter() {
    list.ClearItems();
    list.AddItem("Yes", false);
    list.AddItem("No", false);
    // The cursor starts on No, the second item.
    list.SetCursor(1);
}

int Screen::Update(float dt, Sound* sound) {
    dog->Update(dt);
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        return kScreenCarousel;
    }
    // list.Update gives the index of a chosen item; any other value keeps the screen.
    switch (list.Update(dt, sound)) {
        case 0:
            if (sound) sound->Play(kSfxSelect);
            Common::Session::Get()->dualShock = 1;
            return kScreenSettings;
        case 1:
            if (sound) sound->Play(kSfxSelectGame);
            return kResultStartGame;
        default: return kResultBaseStay;
    }
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    // The box is sized from the PS4 variant of line four, both in the measure set and as boxKey,
    // while the fourth line drawn uses the plain key.
    static const char* const kMeasure[3] = {"EnableDualshocksLine1", "EnableDualshocksLine2",
                                            "EnableDualshocksLine4_PS4"};
    static const char* const kLines[4] = {"EnableDualshocksLine1", "EnableDualshocksLine2", "EnableDualshocksLine3",
                                          "EnableDualshocksLine4"};
    static const float kYs[4] = {256.0f, 312.0f, 396.0f, 452.0f};
    DrawNotice(fade, sheet, "AllowDualshocks", kMeasure, "EnableDualshocksLine4_PS4", 196.0f, 344.0f, 40.0f, 160.0f, kLines,
               kYs, 4, 582.0f);
}

}  // namespace EnableDualshocks

namespace NoRumble {

void Screen::Enter() {
    list.ClearItems();
    list.AddItem("Back", false);
    list.SetCursor(0);
}

int Screen::Update(float dt, Sound* sound) {
    dog->Update(dt);
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        return kScreenCarousel;
    }
    // Choosing the only item leaves the same way back does, but with the select sound.
    if (list.Update(dt, sound) == 0) {
        if (sound) sound->Play(kSfxSelect);
        return kScreenCarousel;
    }
    return kResultBaseStay;
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    static const char* const kLines[3] = {"NoRumbleLine1", "NoRumbleLine2", "NoRumbleLine3"};
    static const float kYs[3] = {256.0f, 322.0f, 388.0f};
    // With no boxKey, the box width follows the widest of the three lines themselves.
    DrawNotice(fade, sheet, "NoRumble", kLines, nullptr, 216.0f, 250.0f, 80.0f, 160.0f, kLines, kYs, 3, 518.0f);
}

}  // namespace NoRumble
}  // namespace Menu
