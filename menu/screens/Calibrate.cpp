/*
 * Runs the picture-size calibration. Each frame, Update reads the sticks and d-pads of the pads
 * that Listens admits and nudges the scale between 0.7 and 1.0. It also counts how long confirm
 * has been held, and sixty held frames write the scale to the save record and leave. Draw shows a
 * white rectangle of that scale centred on a 1920 by 1080 picture, an arrow at each corner, the
 * instructions, a confirm button that brightens with the hold, and a swinging stick sprite. Enter
 * reloads the saved scale and resets the hold and swing counters each time the screen opens.
 */
#include "menu/screens/Calibrate.h"

#include <cmath>

#include "common/Input.h"
#include "common/Save.h"
#include "common/Session.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"
#include "menu/screens/Arena.h"

namespace Menu {
namespace ScreenCalibrate {

namespace {

using Common::Input::Button;

// Index 1 of the session's confirming controllers is the one this screen obeys; a value outside
// 0..kPadCount-1 makes every pad listen.
int Confirming() { return int(Common::Session::Get()->confirmingController[1]); }

// The button on any pad the screen listens to.
bool Held(Button b) {
    for (int pad = 0; pad < Common::Input::kPadCount; pad++)
        if (Screen::Listens(pad) && Common::Input::ButtonHeld(pad, b)) return true;
    return false;
}
bool Pressed(Button b) {
    for (int pad = 0; pad < Common::Input::kPadCount; pad++)
        if (Screen::Listens(pad) && Common::Input::ButtonPressed(pad, b)) return true;
    return false;
}

}  // namespace

bool Screen::Listens(int pad) {
    int c = Confirming();
    if (pad == c || pad == Common::Input::kKeyboardPad) return true;
    // A confirming controller that is not there (pulled, or never a pad)
    // would leave nobody able to confirm or go back.
    return !(c >= 0 && c < Common::Input::kPadCount && Common::Input::Connected(c));
}

Screen::Screen(bool editor) : toEditor(editor) { sheet = new SpriteSheet("Textures/menu/screencalibrate.ssht"); }

Screen::~Screen() { delete sheet; }

void Screen::Enter() {
    scale = Common::Save::Get()->tambloScreenScale;
    holdFrames = 0;
    swingFrames = 90;
    swingBack = true;
}

int Screen::Update(float, Sound* sound) {
    float x = 0.0f, y = 0.0f;
    // Takes, per axis, the deflection of largest magnitude over all listening pads and keeps its
    // sign, so an idle pad cannot mask one that is pushed.
    for (int pad = 0; pad < Common::Input::kPadCount; pad++) {
        if (!Listens(pad)) continue;
        brisvel::Vector4 stick = Common::Input::LeftStick(pad);
        if (std::abs(stick.x) > std::abs(x)) x = stick.x;
        if (std::abs(stick.y) > std::abs(y)) y = stick.y;
    }
    // Right or up grows and left or down shrinks, past a 0.25 dead zone; growing wins when both
    // hold. The step comes per call, not scaled by dt, so going from 0.7 to 1.0 takes 300 updates.
    if (x > 0.25f || Held(Common::Input::kButtonRight) || y > 0.25f || Held(Common::Input::kButtonUp))
        scale += 0.001f;
    else if (x < -0.25f || Held(Common::Input::kButtonLeft) || y < -0.25f || Held(Common::Input::kButtonDown))
        scale -= 0.001f;
    if (scale < 0.7f) scale = 0.7f;
    if (scale > 1.0f) scale = 1.0f;

    // swingFrames runs 0..179 and wraps, flipping the direction each time, so the stick sprite
    // sweeps one way and then back; Enter starts it at 90, mid-sweep.
    if (++swingFrames > 179) {
        swingFrames = 0;
        swingBack = !swingBack;
    }

    // Confirm must be held without a break: the 60th consecutive held update saves, and any update
    // without it restarts the count at 0.
    if (Held(Common::Input::kButtonConfirm)) {
        if (++holdFrames > 59) {
            Common::Save::Game* save = Common::Save::Get();
            save->tambloScreenScale = scale;
            save->tambloFlagA = 1;
            Common::Save::Save();
            if (sound) sound->Play(kSfxSelect);
            // From the editor path the answer starts the game; from the settings path it returns
            // to the settings.
            return toEditor ? kResultStartGame : kScreenSettings;
        }
    } else {
        holdFrames = 0;
    }

    // Back leaves without saving, so the stored scale stays as it was.
    if (Pressed(Common::Input::kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        if (!toEditor) return kScreenSettings;
        // On the editor path, a launch not marked tambloEditorLaunch goes back to the player or
        // arena screen depending on tambloPlayerTypes; an editor launch returns to the user arena
        // list when one exists, else to the carousel.
        if (!Common::Session::Get()->tambloEditorLaunch)
            return Common::Save::Get()->tambloPlayerTypes ? kScreenPlayers : kScreenArena;
        return Arena::Screen::AnyUserArena() ? kScreenEditorList : kScreenCarousel;
    }
    return kResultBaseStay;
}

void Screen::Draw(float, SpriteSheet*) {
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), brisvel::RealColor{0.094f, 0.835f, 0.725f, 1.0f});
    // The rectangle is the scale times the full picture, centred: at 0.8 it is 1536 by 864
    // starting at (192,108).
    float w = scale * 1920.0f, h = scale * 1080.0f;
    float left = (1920.0f - w) / 2.0f, top = (1080.0f - h) / 2.0f;
    Common::Render::DrawRect(brisvel::Rect(left, top, w, h), brisvel::RealColor{1.0f, 1.0f, 1.0f, 1.0f});
    const SpriteFrame* arrow = sheet->GetSpriteFrame("calibration_Arrow");
    float fw = float(Elements::FrameWidth(arrow)), fh = float(Elements::FrameHeight(arrow));
    // The right and bottom arrows are placed so their outer edge lies one pixel outside the
    // rectangle, mirroring the -1 offsets on the left and top; each corner flips the same sprite.
    float rightX = 1920.0f - left - fw + 1.0f, bottomY = 1080.0f - top - fh + 1.0f;
    const brisvel::Color32 white = 0xFFFFFFFFu;
    Elements::DrawFrameEx(arrow, left - 1.0f, top - 1.0f, white, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipNone);
    Elements::DrawFrameEx(arrow, rightX, top - 1.0f, white, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipHorizontal);
    Elements::DrawFrameEx(arrow, left - 1.0f, bottomY, white, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipVertical);
    Elements::DrawFrameEx(arrow, rightX, bottomY, white, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipBoth);

    brisvel::TextRenderer text(GetBoldFont(), 64.0f);
    text.setTransform(brisvel::gIdentityMatrix);
    text.setColor(0xFF000000u);
    const struct {
        const char* line;
        float y;
    } kLines[] = {{"MOVE LEFT STICK", 300.0f},
                  {"UNTIL THE ARROWS JUST TOUCH", 516.0f},
                  {"THE EDGE OF THE SCREEN", 588.0f},
                  {"HOLD     TO CONFIRM", 732.0f}};
    // The gap in the last line leaves room for the button sprite drawn at (814,724).
    for (const auto& l : kLines) text.drawJustified(brisvel::Rect(0.0f, l.y, 1920.0f, 100.0f), brisvel::kJustifyCentre, l.line);
    text.flush();

    Elements::DrawFrame(sheet, "calibration_Xbutton_back", 814.0f, 724.0f);
    // The button's grey level rises with the held count, is clamped into a byte since the count is
    // eased over a span of 50 while the hold runs to 60, and is 0 while nothing is held.
    float grey = holdFrames > 0 ? Common::Tween::QuadEaseIn(float(holdFrames), 100.0f, 255.0f, 50.0f) : 0.0f;
    brisvel::u8 level = brisvel::u8(grey < 0.0f ? 0.0f : (grey > 255.0f ? 255.0f : grey));
    Elements::DrawFrameEx(sheet->GetSpriteFrame("calibration_Xbutton"), 814.0f, 724.0f,
                          brisvel::Color32_Make(level, level, level, 255));
    // Eased over the 180-frame swing between -45 and 45 degrees, negated on the way back, then
    // converted to radians for the draw.
    float angle = Common::Tween::QuadEaseInOut(float(swingFrames), -45.0f, 45.0f, 180.0f);
    if (swingBack) angle = -angle;
    Elements::DrawFrameEx(sheet->GetSpriteFrame("calibration_leftstick0"), 892.0f, 360.0f, white, 1.0f,
                          angle * 3.14159265f / 180.0f, 75.0f, 120.0f);
}

}  // namespace ScreenCalibrate
}  // namespace Menu
