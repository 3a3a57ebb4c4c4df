/*
 * Draws the shared loading screen and keeps its fade value and spinner phase. A single LoadScreen
 * lives in a file-scope pointer, created and destroyed by CreateScreen and DeleteScreen. The
 * screen owns two sprite sheets and frees them when it is destroyed. Update moves the fade and
 * Animate advances the spinner. Draw lays down a tinted full-frame rectangle, a faint rotated
 * background frame, and a sliding "loading" sprite with its animation frame.
 */
#include "Loading.h"

#include <cmath>

#include "SharedRender.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "Tween.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Common {
namespace Loading {

namespace {
LoadScreen* sScreen = nullptr;
}  // namespace

LoadScreen::LoadScreen()
    : loadingSheet(new SpriteSheet("Textures/menu/loading.ssht")),
      backgroundSheet(new SpriteSheet("Textures/menu/loadingbg.ssht")) {
    backgroundSheet->SetBlendMode(2);
}

LoadScreen::~LoadScreen() {
    delete loadingSheet;
    delete backgroundSheet;
}

void LoadScreen::Update(float dt, bool exiting) {
    // At dt = 1/60 the step is 0.05, so going from 0 to past 1.5 (CanExitNow) takes 31 updates.
    float step = 3.0f * dt;
    if (exiting) {
        value += step;
        if (value > 2.0f) value = 2.0f;
    } else {
        value -= step;
        if (value > 1.0f) value = 1.0f;
        if (value < 0.0f) value = 0.0f;
    }
}

void LoadScreen::Animate(float dt) {
    phase += 0.5f * dt;
    // Kept in [0, 1) whatever the step (a step of any size wraps in one go).
    if (!std::isfinite(phase)) phase = 0.0f;
    // Wraps in one subtraction, for example 2.3 becomes 0.3 and -0.2 becomes 0.8.
    if (phase >= 1.0f || phase < 0.0f) phase -= std::floor(phase);
    // A tiny negative phase minus its floor can round up to exactly 1.0, which this resets.
    if (phase >= 1.0f) phase = 0.0f;
}

void LoadScreen::Draw(float v) {
    // This test also rejects NaN.
    if (!(v > 0.0f)) return;
    // Fade values between 1 and 2 draw fully opaque.
    float a = v < 1.0f ? v : 1.0f;

    Render::DrawRect(Rect(0.0f, 0.0f, 1920.0f, 1080.0f), RealColor{tint.r, tint.g, tint.b, a});

    // At full opacity the ease input is 0, placing the sprite at 1430. As the fade drops, the
    // sprite slides right.
    float x = Tween::QuadEaseIn(1.0f - a, 1430.0f, 1930.0f, 1.0f);

    if (const SpriteFrame* logo = backgroundSheet->GetSpriteFrame("velmorack")) {
        const SpriteRecord* r = logo->record;
        if (r->width > 0 && r->height > 0) {
            TextureDraw::DrawOptions o;
            o.srcX = float(r->x);
            o.srcY = float(r->y);
            o.srcWidth = float(r->width);
            o.srcHeight = float(r->height);
            o.destX = 960.0f;
            o.destY = -960.0f;
            o.destWidth = 2200.0f;
            o.destHeight = 2200.0f;
            o.depth = 0.5f;
            o.flip = TextureDraw::kFlipNone;
            // The alpha byte peaks at 64 when a = 1, giving 0x40FFFFFF: white at about a quarter
            // opacity.
            o.color = (u32(a * 64.0f) << 24) | 0x00FFFFFFu;
            // The rotation is 45 degrees, in radians.
            o.rotation = 0.7853982f;
            o.pivotX = 0.0f;
            o.pivotY = 0.0f;
            o.uOffset = 0.0f;
            o.vOffset = 0.0f;
            o.srcWidthScale = 2200.0f / float(r->width) * 1.14f;
            o.srcHeightScale = 2200.0f / float(r->height);
            o.frame = logo;
            TextureDraw::Draw(&o);
        }
    }

    TextureDraw::Draw(loadingSheet->GetSpriteFrame("loading"), x, 889.0f, 0.0f, 1.0f, TextureDraw::kFlipNone);
    char name[16];
    // The phase stays below 1, so the frame index is 0 to 3. For example, a phase of 0.6 gives
    // "anim2".
    String_Printf(name, sizeof name, "anim%d", int(4.0f * phase));
    TextureDraw::Draw(loadingSheet->GetSpriteFrame(name), x, 889.0f, 0.0f, 1.0f, TextureDraw::kFlipNone);
}

void CreateScreen() {
    // Calling this again keeps the existing screen.
    if (!sScreen) sScreen = new LoadScreen();
}

void DeleteScreen() {
    delete sScreen;
    // Reset so that GetScreen reports null.
    sScreen = nullptr;
}

LoadScreen* GetScreen() { return sScreen; }

}  // namespace Loading
}  // namespace Common
