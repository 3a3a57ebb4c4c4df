/*
 * Implements the rows of the settings menu: a base element plus a slider, a checkbox, a bumper
 * that steps through named options, a four-digit code entry and a button. Each row edits a value
 * through a pointer it does not own. Update reads the buttons and changes the value or the row's
 * own index. UpdateVisuals eases the drawn state toward it each frame, ReloadValue snaps the drawn
 * state (and the slider's index or the code's digits) to the stored value, and Draw renders the
 * row at the given position.
 */
#include "menu/settings/Elements.h"

#include <cmath>
#include <cstdio>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Settings {

namespace {

using Common::Input::ButtonPressedOnAny;
using Common::Input::ButtonRepeatOnAny;

// Moves v toward target by dt * rate of the gap: at 60 frames a second with a rate of 20, a third
// of the way per frame.
float Ease(float v, float target, float dt, float rate) { return v + (target - v) * dt * rate; }

// The sound may be null, as when SetSteps runs Update; then nothing plays.
void Play(Sound* sound, Sfx sfx) {
    if (sound) sound->Play(sfx);
}

// Black text in the bold menu font at the given size, centred on (x, y).
void DrawCentred(const char* text, float size, float alpha, float x, float y) {
    brisvel::TextRenderer r(GetBoldFont(), size);
    r.setTransform(brisvel::gIdentityMatrix);
    r.setColor(Elements::BlackAlpha(alpha));
    r.drawJustified(brisvel::Vector2(x, y), brisvel::kJustifyCentre | brisvel::kJustifyMiddle, text);
    r.flush();
}

const SpriteFrame* Frame(SpriteSheet* sheet, const char* name) { return sheet ? sheet->GetSpriteFrame(name) : nullptr; }

// A bob of up to 4 pixels, there and back once per unit of blink.
float Bob(float blink) {
    float t = blink <= 0.5f ? 2.0f * blink : 1.0f - 2.0f * (blink - 0.5f);
    return Common::Tween::QuadEaseInOut(t, 0.0f, 4.0f, 1.0f);
}

}  // namespace

// --- Element ----------------------------------------------------------------------

Element::Element(const char* t, bool s) : text(t), sub(s) {}

void Element::Update(float, Sound*) {}
void Element::UpdateVisuals(float dt, bool) { EaseEnabled(dt); }
void Element::ReloadValue() { ReloadEnabled(); }
void Element::Draw(SpriteSheet*, float, float) {}
bool Element::ShouldSkip() const { return true; }

// Tends to 1 only in the enabled state and to 0 in every other state.
void Element::EaseEnabled(float dt) { enabledVisual = Ease(enabledVisual, state == kEnabled ? 1.0f : 0.0f, dt, 20.0f); }
void Element::ReloadEnabled() { enabledVisual = state == kEnabled ? 1.0f : 0.0f; }

const char* Element::GetDescription() const { return state == kDisabled ? disabledText : description; }

// A literal element shows its key as written and others look it up in the localization table; a
// null key gives null.
const char* Element::GetText(const char* key) const {
    if (!key) return nullptr;
    return literal ? key : Common::Localization::GetString(key);
}

// --- Slider -----------------------------------------------------------------------

Slider::Slider(const char* t, bool s, float* v) : Element(t, s), value(v) {}

void Slider::SetSteps(Common::Save::Settings row) {
    const Common::Save::SettingMeta* meta = Common::Save::GetMeta(row);
    min = meta->min;
    max = meta->max;
    step = meta->step;
    // An unlimited slider gets an extra slot past its last step that stands for -1.
    unlimited = meta->allowsMinusOne != 0;
    hasMeta = true;
    // Rounded: (max - min) / step lands just below a whole number for steps
    // such as 0.1, and truncating it would lose the last step.
    count = step > 0.0f ? int(std::floor((max - min) / step + 1.0f + 0.5f)) : 1;
    // With min 0, max 1 and step 0.1, count is 11 whether the quotient comes out as 10 or as
    // 9.99999; a step of 0 or below gives a single step.
    if (count < 1) count = 1;
    // Runs Update once without sound so that the index is clamped into the new range.
    Update(0.0f, nullptr);
}

int Slider::IndexOf(float v) const {
    // A negative value takes index count, the unlimited slot. With min 0, max 1 and 11 steps, 0.3
    // gives floor(3.5) = 3.
    if (unlimited && v < 0.0f) return count;
    if (count < 2 || max == min) return 0;
    // The nearest step: a value on a step may come out a hair below it in
    // float, and truncation would move it down a step on every visit.
    return int(std::floor((v - min) / (max - min) * float(count - 1) + 0.5f));
}

// The inverse of IndexOf: index 3 of 11 steps over 0 to 1 gives 0.3, and the unlimited slot gives
// -1.
float Slider::ValueAt(int i) const {
    if (unlimited && i == count) return -1.0f;
    if (count < 2) return min;
    return min + (max - min) * float(i) / float(count - 1);
}

void Slider::Update(float, Sound* sound) {
    int old = index;
    if (ButtonRepeatOnAny(Common::Input::kButtonRight)) index++;
    if (ButtonRepeatOnAny(Common::Input::kButtonLeft)) index--;
    // Right and left pressed in one update cancel; the index stays within 0 to count - 1, or 0 to
    // count with the unlimited slot, and the sound plays only when it moved.
    int last = unlimited ? count : count - 1;
    if (index > last) index = last;
    if (index < 0) index = 0;
    if (index != old && sound) sound->Play(kSfxSidewaysSelect);
}

void Slider::UpdateVisuals(float dt, bool) {
    EaseEnabled(dt);
    // The value is written from the index every frame, so ReloadValue must run before the first
    // UpdateVisuals, or the stored value is replaced by the value at whatever index the slider
    // already had.
    if (value) *value = ValueAt(index);
    indexVisual = Ease(indexVisual, float(index), dt, 30.0f);
}

void Slider::ReloadValue() {
    ReloadEnabled();
    index = value ? IndexOf(*value) : 0;
    indexVisual = float(index);
}

void Slider::Draw(SpriteSheet* sheet, float x, float y) {
    Elements::DrawFrame(sheet, "slider_slot", x - 3.0f, y - 8.0f, float(int(64.0f + 191.0f * enabledVisual)) / 255.0f);
    int d = unlimited ? count : count - 1;
    // The bubble crosses a 450-pixel track in d steps: with 11 steps d is 10, and an indexVisual
    // of 3 puts it 135 pixels in; the unlimited slot sits at the far right.
    float bx = d > 0 ? float(int(x + 450.0f * indexVisual / float(d))) : x;
    const SpriteFrame* bubble = Frame(sheet, width == kSliderWide ? "slider_bubble_wide" : "slider_bubble_round");
    float w = float(Elements::FrameWidth(bubble));
    Elements::DrawFrame(bubble, bx + 6.0f - w / 2.0f, y - 30.0f, enabledVisual);
    if (hasMeta && value) {
        // A value of -1 draws the infinity glyph; other values show no decimals when the step is
        // whole and one decimal when it is not.
        if (*value == -1.0f) {
            Elements::DrawFrame(sheet, "infinity_glyph", bx + 5.0f - w / 2.0f, y - 24.0f, enabledVisual);
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, step == std::floor(step) ? "%.0f" : "%.1f", double(*value));
            DrawCentred(buf, 48.0f, enabledVisual, bx + 5.0f, y + 2.0f);
        }
    }
    if (underLabel) DrawCentred(Common::Localization::GetString(underLabel), 38.0f, enabledVisual, bx + 5.0f, y + 46.0f);
}

// --- Checkbox ---------------------------------------------------------------------

Checkbox::Checkbox(const char* t, bool s, bool* v) : Element(t, s), value(v), checkVisual(v && *v ? 1.0f : 0.0f) {}

void Checkbox::Update(float, Sound* sound) {
    if (!value || !ButtonPressedOnAny(Common::Input::kButtonConfirm)) return;
    *value = !*value;
    Play(sound, kSfxSelect);
}

void Checkbox::UpdateVisuals(float dt, bool) {
    EaseEnabled(dt);
    checkVisual = Ease(checkVisual, value && *value ? 1.0f : 0.0f, dt, 30.0f);
}

void Checkbox::ReloadValue() {
    ReloadEnabled();
    checkVisual = value && *value ? 1.0f : 0.0f;
}

// The off and on frames cross-fade by checkVisual, and both are dimmed by enabledVisual.
void Checkbox::Draw(SpriteSheet* sheet, float x, float y) {
    Elements::DrawFrame(sheet, "checkbox_disabled", x - 30.0f, y - 59.0f,
                        float(int(255.0f * (1.0f - checkVisual) * enabledVisual)) / 255.0f);
    Elements::DrawFrame(sheet, "checkbox_enabled", x - 30.0f, y - 59.0f,
                        float(int(255.0f * checkVisual * enabledVisual)) / 255.0f);
}

// --- Bumper -----------------------------------------------------------------------

Bumper::Bumper(const char* t, bool s, const char** n, int c, int* v) : Element(t, s), names(n), count(c), value(v) {}

Bumper::Bumper(const char* t, bool s, Common::Save::Settings row, int* v) : Element(t, s), value(v) {
    const Common::Save::SettingMeta* meta = Common::Save::GetMeta(row);
    tableNames = meta->enumNames;
    // The value then runs from 0 to max - 1.
    count = int(meta->max);
}

const char* Bumper::OptionText(int i) const {
    // An explicit name list wins over the setting's table, of which only the first 16 entries are
    // used.
    if (i < 0 || i >= count) return nullptr;
    if (names) return GetText(names[i]);
    if (tableNames && i < 16) return GetText(tableNames[i]);
    return nullptr;
}

void Bumper::Update(float, Sound* sound) {
    if (!value) return;
    int old = *value;
    if (ButtonRepeatOnAny(Common::Input::kButtonRight)) ++*value;
    if (ButtonRepeatOnAny(Common::Input::kButtonLeft)) --*value;
    // The value clamps at both ends rather than wrapping.
    if (*value > count - 1) *value = count - 1;
    if (*value < 0) *value = 0;
    if (*value != old) Play(sound, kSfxSidewaysSelect);
}

void Bumper::UpdateVisuals(float dt, bool) {
    EaseEnabled(dt);
    int v = value ? *value : 0;
    leftVisual = Ease(leftVisual, v != 0 ? 1.0f : 0.0f, dt, 10.0f);
    rightVisual = Ease(rightVisual, v != count - 1 ? 1.0f : 0.0f, dt, 10.0f);
    // blink loops once a second for the arrows' bob; swayPhase loops every 12 s and is handed to
    // ClippedText.
    blink += dt;
    if (blink >= 1.0f) blink -= 1.0f;
    swayPhase += dt / 12.0f;
    if (swayPhase >= 1.0f) swayPhase -= 1.0f;
}

void Bumper::Draw(SpriteSheet* sheet, float x, float y) {
    const char* option = value ? OptionText(*value) : nullptr;
    if (option) {
        brisvel::TextRenderer r(GetBoldFont(), 48.0f);
        r.setTransform(brisvel::gIdentityMatrix);
        r.setColor(Elements::BlackAlpha(enabledVisual));
        Common::Render::ClippedText(&r, brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                                    brisvel::Rect(x + 40.0f, y - 30.0f, 370.0f, 60.0f), swayPhase, option);
        r.flush();
    }
    float bob = Bob(blink);
    const SpriteFrame* arrow = Frame(sheet, "switcher_arrow");
    float w = float(Elements::FrameWidth(arrow));
    auto alpha = [&](float visual) {
        // m is the smaller of enabledVisual and 0.4 + 0.6 * visual, so on an enabled row an arrow
        // at its end draws at (64 + 191 * 0.4) / 255, about 0.55.
        float m = enabledVisual < 0.4f + 0.6f * visual ? enabledVisual : 0.4f + 0.6f * visual;
        return (64.0f + 191.0f * m) / 255.0f;
    };
    // The arrows bob outward: the left one moves left, and the right one, mirrored at the far
    // edge, moves right.
    Elements::DrawFrame(arrow, x - bob * leftVisual * enabledVisual, y - 30.0f, alpha(leftVisual));
    if (arrow)
        TextureDraw::Draw(arrow, x + 450.0f - w + bob * rightVisual * enabledVisual, y - 30.0f, 0.0f, alpha(rightVisual),
                          TextureDraw::kFlipHorizontal);
}

// --- Code -------------------------------------------------------------------------

Code::Code(const char* t, bool s) : Element(t, s) { ReloadValue(); }

int Code::AddCode(int code, bool* target) {
    // Codes beyond kMaxCodes are dropped; the return value is the number of codes held.
    if (codeCount >= kMaxCodes) return codeCount;
    codes[codeCount] = code;
    targets[codeCount] = target;
    return ++codeCount;
}

void Code::ReloadValue() {
    ReloadEnabled();
    int shown = 0;
    // Shows the last code whose target is already set, or 0000 when none is: 1234 gives the digits
    // 1, 2, 3, 4. Only a code's last four decimal digits are shown or compared.
    for (int i = 0; i < codeCount; i++)
        if (targets[i] && *targets[i]) shown = codes[i];
    digits[0] = shown / 1000 % 10;
    digits[1] = shown / 100 % 10;
    digits[2] = shown / 10 % 10;
    digits[3] = shown % 10;
    cursor = 0;
    cursorVisual = 0.0f;
    focusVisual = 0.0f;
}

void Code::Update(float, Sound* sound) {
    int old = cursor;
    if (ButtonRepeatOnAny(Common::Input::kButtonRight)) cursor++;
    if (ButtonRepeatOnAny(Common::Input::kButtonLeft)) cursor--;
    if (cursor > 3) cursor = 3;
    if (cursor < 0) cursor = 0;
    bool confirm = ButtonRepeatOnAny(Common::Input::kButtonConfirm);
    // Confirm uses repeat, so holding it keeps stepping the digit, wrapping from 9 to 0.
    if (confirm) digits[cursor] = (digits[cursor] + 1) % 10;
    bool matched = false;
    // Each update sets every target to whether the digits now match its code, so a target stays
    // true only while its code is entered; two codes with the same digits both become true.
    for (int i = 0; i < codeCount; i++) {
        int c = codes[i];
        bool match = digits[0] == c / 1000 % 10 && digits[1] == c / 100 % 10 && digits[2] == c / 10 % 10 &&
                     digits[3] == c % 10;
        if (targets[i]) *targets[i] = match;
        matched = matched || match;
    }
    // A confirm plays the secret sound when any code matches after the change and the sideways
    // sound otherwise; a cursor move alone plays the move sound.
    if (confirm)
        Play(sound, matched ? kSfxSecret : kSfxSidewaysSelect);
    else if (cursor != old)
        Play(sound, kSfxMoveSelector);
}

void Code::UpdateVisuals(float dt, bool selected) {
    EaseEnabled(dt);
    cursorVisual = Ease(cursorVisual, float(cursor), dt, 30.0f);
    focusVisual = Ease(focusVisual, selected ? 1.0f : 0.0f, dt, 20.0f);
}

void Code::Draw(SpriteSheet* sheet, float x, float y) {
    // The highlight sits under the cursor's digit, 48 pixels per digit, and shows only while the
    // row is selected.
    Elements::DrawFrame(sheet, "slider_bubble_round", x - 27.0f + 48.0f * cursorVisual, y - 30.0f,
                        enabledVisual * focusVisual);
    for (int i = 0; i < 4; i++) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%d", digits[i]);
        DrawCentred(buf, 48.0f, enabledVisual, x + 48.0f * float(i), y + 4.0f);
    }
}

// --- Button -----------------------------------------------------------------------

Button::Button(const char* t, bool s, bool* p) : Element(t, s), pressed(p) {}

void Button::Update(float, Sound* sound) {
    if (!pressed) return;
    *pressed = false;
    if (ButtonPressedOnAny(Common::Input::kButtonConfirm)) {
        *pressed = true;
        Play(sound, kSfxSelect);
    }
}

}  // namespace Settings
}  // namespace Menu
