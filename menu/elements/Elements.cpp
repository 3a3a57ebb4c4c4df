/*
 * Implements the shared menu kit: the frame helpers wrap TextureDraw, Animation turns a running
 * time position into a numbered frame name looked up in a sheet, and CoatOfArms owns four
 * Animations and slides them away as its intro or fade value rises. ListMenu, ScreenMenu and
 * Scroller read the buttons or sticks of any controller in their Update and keep cursor, page or
 * scroll state between frames, so each frame calls Update before Draw. Each Sound call is guarded,
 * so a null sound only silences the element.
 */
#include "menu/elements/Elements.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/String.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"

namespace Menu {
namespace Elements {

namespace {
const float kPi = 3.14159265358979f;
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// --- drawing helpers ------------------------------------------------------------

void DrawFrame(const SpriteFrame* frame, float x, float y, float alpha) {
    // Nothing is drawn for a null frame or an alpha of zero or less; rotation is always 0 here.
    if (frame && alpha > 0.0f) TextureDraw::Draw(frame, x, y, 0.0f, alpha, TextureDraw::kFlipNone);
}

void DrawFrame(SpriteSheet* sheet, const char* name, float x, float y, float alpha) {
    if (sheet) DrawFrame(sheet->GetSpriteFrame(name), x, y, alpha);
}

// Zero when the frame or its record is missing, so callers that centre by size place a missing
// sprite at zero offset.
int FrameWidth(const SpriteFrame* frame) { return frame && frame->record ? frame->record->width : 0; }
int FrameHeight(const SpriteFrame* frame) { return frame && frame->record ? frame->record->height : 0; }

void DrawFrameEx(const SpriteFrame* frame, float x, float y, brisvel::Color32 color, float scale, float rotation,
                 float pivotX, float pivotY, TextureDraw::Flip flip) {
    if (!frame || !frame->record) return;
    const SpriteRecord& r = *frame->record;
    TextureDraw::DrawOptions o = TextureDraw::FrameOptions(frame);
    // The record's offset is added unscaled while the size is scaled, so a scaled frame grows
    // right and down from its offset corner.
    o.destX = x + float(r.offsetX);
    o.destY = y + float(r.offsetY);
    o.destWidth = float(r.width) * scale;
    o.destHeight = float(r.height) * scale;
    o.color = color;
    o.rotation = rotation;
    o.pivotX = pivotX;
    o.pivotY = pivotY;
    o.flip = flip;
    TextureDraw::Draw(&o);
}

brisvel::Color32 BlackAlpha(float alpha) {
    // The opacity is clamped, then truncated into the top byte with the colour bytes left at zero;
    // for example 0.5 gives 127.5, so the byte is 127 (0x7F000000).
    float a = Clamp01(alpha) * 255.0f;
    return brisvel::Color32(brisvel::u32(a)) << 24;
}

brisvel::Color32 ToColor32(const brisvel::RealColor& c) {
    // Each channel is clamped to 0..1 and truncated, so 0.514 becomes 131 (131.07).
    auto ch = [](float v) { return brisvel::u8(Clamp01(v) * 255.0f); };
    return brisvel::Color32_Make(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// --- Animation ------------------------------------------------------------------

Animation::Animation(const char* n, int c, int f) : name(n), count(c), first(f) {}

void Animation::Update(float dt) {
    // Ten frames per second; the loop wraps pos back under count even after a long dt. For example
    // count 6 and pos 5.9 with dt 0.02 gives 6.1, which wraps to 0.1. With a count of zero or less
    // pos is never wrapped.
    pos += 10.0f * dt;
    if (count > 0)
        while (pos >= float(count)) pos -= float(count);
}

const SpriteFrame* Animation::GetFrame(SpriteSheet* sheet) const {
    if (!sheet) return nullptr;
    char frameName[96];
    // For example pos 3.7 with first 1 asks for "arms/bird/bird0004".
    std::snprintf(frameName, sizeof frameName, "%s%04d", name, int(pos) + first);
    return sheet->GetSpriteFrame(frameName);
}

// --- CoatOfArms -----------------------------------------------------------------

CoatOfArms::CoatOfArms()
    : bird(new Animation("arms/bird/bird", 6, 1)),
      fish(new Animation("arms/fish/fisch", 35, 1)),
      orbit(new Animation("arms/orbit/orbit", 30, 1)),
      banner(new Animation("banner/banner_reflect", 30, 1)) {
    // The banner loop starts 22 frames in rather than at its first frame.
    banner->SetPos(22.0f);
}

CoatOfArms::~CoatOfArms() {
    delete bird;
    delete fish;
    delete orbit;
    delete banner;
}

void CoatOfArms::Update(float dt) {
    bird->Update(dt);
    fish->Update(dt);
    orbit->Update(dt);
    banner->Update(dt);
    // A full phase cycle takes ten seconds; it drives the balloon's drift in Draw.
    phase += dt / 10.0f;
    while (phase >= 1.0f) phase -= 1.0f;
    // Reset sets intro to 1, and it falls to 0 over one second, playing the entry slide.
    intro -= dt;
    if (intro < 0.0f) intro = 0.0f;
}

void CoatOfArms::Draw(float fade, SpriteSheet* sheet, float y) {
    // The larger of fade and intro drives the slide, so the arms come in during the intro and
    // leave during the fade; at 1 nothing is drawn.
    float t = fade > intro ? fade : intro;
    if (t >= 1.0f || !sheet) return;
    // s moves the arms up to 920 px up and w pushes the two logos up to 1000 px apart, both easing
    // in quadratically; at t = 0.5 this gives s = -230 and w = 250.
    float s = Common::Tween::QuadEaseIn(t, 0.0f, -920.0f, 1.0f);
    float w = Common::Tween::QuadEaseIn(t, 0.0f, 1000.0f, 1.0f);
    if (const SpriteFrame* rays = sheet->GetSpriteFrame("arms/rays")) {
        float fw = float(FrameWidth(rays)), fh = float(FrameHeight(rays));
        // The frame's own offset is added by DrawFrameEx.
        DrawFrameEx(rays, 420.0f + t * fw / 2.0f, y + t * fh / 2.0f, 0xFFFFFFFFu, 1.0f - t);
    }
    DrawFrame(fish->GetFrame(sheet), 733.0f, s + 146.0f + y);
    DrawFrame(sheet, "arms/coat_of_arms", 677.0f, s + 201.0f + y);
    DrawFrame(bird->GetFrame(sheet), 1099.0f, s + 200.0f + y);
    DrawFrame(orbit->GetFrame(sheet), 652.0f, s + 617.0f + y);
    // A triangle wave from 0 up to 1 and back over one phase cycle, so the balloon drifts 5 px
    // right and 20 px down and returns.
    float b = phase <= 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
    DrawFrame(sheet, "arms/mongolfiere", 957.0f + 5.0f * b, 773.0f + 20.0f * b + s + y);
    DrawFrame(sheet, "quorvin_logo", 365.0f - w, 369.0f + y);
    DrawFrame(sheet, "brannet_logo", 943.0f + w, 369.0f + y);
    if (t > 0.0f) {
        char name[64];
        // While sliding, the 15-frame start animation plays backward as t rises: at t = 0.2 this
        // is int(12) + 1, frame 13, and near t = 1 it is frame 1. At t = 0 the looping reflection
        // takes over.
        std::snprintf(name, sizeof name, "banner/banner_start_animation%04d", int(15.0f - 15.0f * t) + 1);
        DrawFrame(sheet, name, 593.0f, 597.0f + y);
    } else {
        DrawFrame(banner->GetFrame(sheet), 557.0f, 580.0f + y);
    }
}

// --- DrawNote -------------------------------------------------------------------

float NoteSwell(int index, int count, float progress) {
    // The wave crosses count + 2 note widths as progress goes from 0 to 1. A note swells only
    // while p lies in [index, index + 1], as a triangle that peaks at 0.25 in the middle. For
    // example, count 4 at progress 0.25 gives p = 1.5, so note 1 has d = 0.5 and swells to 0.25.
    float p = float(count + 2) * progress;
    if (p < float(index) || p > float(index + 1)) return 0.0f;
    float d = p - float(index);
    return d < 0.5f ? d / 2.0f : (1.0f - d) / 2.0f;
}

void DrawNote(int index, int count, int x, int y, float progress, SpriteSheet* sheet, const char* base,
              const brisvel::Color32* color) {
    if (!sheet) return;
    char name[96];
    std::snprintf(name, sizeof name, "%s%d", base, index);
    const SpriteFrame* frame = sheet->GetSpriteFrame(name);
    if (!frame) return;
    float a = NoteSwell(index, count, progress);
    float w = float(FrameWidth(frame)), h = float(FrameHeight(frame));
    // Scaling by 1 + a while shifting up and left by half the extra size keeps the note centred;
    // with a = 0.25 and a width of 40, x moves 5 px left and the note is drawn 50 px wide.
    DrawFrameEx(frame, float(x) - w * a / 2.0f, float(y) - h * a / 2.0f, color ? *color : 0xFFFFFFFFu, 1.0f + a);
}

// --- ListMenu -------------------------------------------------------------------

ListMenu::ListMenu() { std::memset(items, 0, sizeof items); }

void ListMenu::AddItem(const char* key, bool disabled) {
    // An overflowing item is logged and dropped, and count never passes kMaxItems.
    if (count >= kMaxItems) {
        brisvel::Kernel_Log("ListMenu: item \"%s\" past the %d-item list dropped", key ? key : "", int(kMaxItems));
        return;
    }
    // A null key is stored as an empty string.
    brisvel::String_MustCopy(items[count].key, key ? key : "", kKeySize);
    items[count].disabled = disabled;
    ++count;
}

// Clamps to 0..count-1; on an empty list the first test gives -1 and the second raises it to 0, so
// the cursor is 0.
int ListMenu::Limit(int c) const {
    if (c > count - 1) c = count - 1;
    if (c < 0) c = 0;
    return c;
}

// Does not clamp; it snaps cursorPos so the arrow jumps instead of gliding, and the next Update or
// ItemsFinished clamps both.
void ListMenu::SetCursor(int c) {
    cursor = c;
    cursorPos = float(c);
}

// Called once the items are added, to bring a preset cursor into range and snap the arrow to it.
int ListMenu::ItemsFinished() {
    cursor = Limit(cursor);
    cursorPos = float(cursor);
    return cursor;
}

int ListMenu::Update(float dt, Sound* sound) {
    cursor = Limit(cursor);
    int before = cursor;
    // Repeat input lets a held button keep stepping; Down and Up in the same frame cancel out.
    if (Common::Input::ButtonRepeatOnAny(Common::Input::kButtonDown)) ++cursor;
    if (Common::Input::ButtonRepeatOnAny(Common::Input::kButtonUp)) --cursor;
    cursor = Limit(cursor);
    if (cursor != before && sound) sound->Play(kSfxMoveSelector);
    // Each frame the arrow covers 20 x dt of the distance left, which is a third at 60 fps, so it
    // eases toward the cursor.
    cursorPos += dt * (float(cursor) - cursorPos) * 20.0f;
    // Confirm is ignored on an empty list; on a disabled item it plays the error sound and returns
    // -1, the same as no choice.
    if (count > 0 && Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm)) {
        if (items[cursor].disabled) {
            if (sound) sound->Play(kSfxErrorShake);
            return -1;
        }
        return cursor;
    }
    return -1;
}

void ListMenu::Draw(float x, float y, SpriteSheet* sheet) {
    {
        // The cursor's row is drawn with the bold renderer and the other rows with the regular
        // one.
        brisvel::TextRenderer regular(GetFont(), 52.0f);
        brisvel::TextRenderer bold(GetBoldFont(), 52.0f);
        regular.setTransform(brisvel::gIdentityMatrix);
        bold.setTransform(brisvel::gIdentityMatrix);
        for (int i = 0; i < count; ++i) {
            brisvel::TextRenderer& r = i == cursor ? bold : regular;
            // Disabled items use alpha 0x64 (100 of 255); the others are opaque black.
            r.setColor(items[i].disabled ? 0x64000000u : 0xFF000000u);
            const char* text = Common::Localization::GetString(items[i].key);
            // Rows are 80 px apart, and the cursor's row is raised 3 px.
            r.draw(brisvel::Vector2(x, y + 80.0f * float(i) - (i == cursor ? 3.0f : 0.0f)), text);
        }
        regular.flush();
    }
    // The arrow follows the smoothed cursorPos, not cursor, so it glides between rows.
    DrawFrame(sheet, "arrow_menu/arrow_menu", x - 48.0f, y - 6.0f + 80.0f * cursorPos);
}

// --- ScreenMenu -----------------------------------------------------------------

void ScreenMenu::Enter(int p) {
    // Entering clears both arrow kicks so neither arrow is still pushed out.
    page = p;
    juice[0] = juice[1] = 0.0f;
}

int ScreenMenu::Update(float dt, Sound* sound) {
    int before = page;
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonNext)) {
        ++page;
        juice[1] = 1.0f;
    }
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonPrevious)) {
        --page;
        juice[0] = 1.0f;
    }
    // Wraps into 0..3, negatives included: -1 % 4 is -1, plus 4 gives 3, and 3 % 4 is 3.
    page = ((page % 4) + 4) % 4;
    if (page != before && sound) sound->Play(kSfxGameShuffle);
    // A kick falls from 1 to 0 in 0.1 s.
    for (float& j : juice) {
        j -= 10.0f * dt;
        if (j < 0.0f) j = 0.0f;
    }
    return page;
}

// sin(pi x j) x 20 pushes the arrow out and back as j falls from 1, peaking at 20 px when j = 0.5.
float ScreenMenu::_GetJuice(int side) const { return std::sin(kPi * juice[side ? 1 : 0]) * 20.0f; }

void ScreenMenu::Draw(float fade, SpriteSheet* sheet) {
    // The pager slides up to 400 px up as fade reaches 1.
    float s = Common::Tween::QuadEaseIn(fade, 0.0f, -400.0f, 1.0f);
    DrawFrame(sheet, "menu_icons/menu_icons", 266.0f, s + 65.0f);
    for (int i = 0; i < 4; ++i) {
        bool on = i == page;
        DrawFrame(sheet, on ? "menu_fields/menu_white_field" : "menu_fields/menu_black_field", 226.0f + 144.0f * i,
                  s + 190.0f);
        char name[32];
        // For example page 2 shows "dates/02white" and the others "dates/NNblack".
        std::snprintf(name, sizeof name, "dates/%02d%s", i, on ? "white" : "black");
        DrawFrame(sheet, name, 251.0f + 144.0f * i, s + 231.0f);
    }
    DrawFrame(sheet, "menu_arrow/menu_arrow_l", 179.0f - _GetJuice(0), s + 123.0f);
    DrawFrame(sheet, "menu_arrow/menu_arrow_r", 821.0f + _GetJuice(1), s + 123.0f);
}

// --- Scroller -------------------------------------------------------------------

void Scroller::Reset() {
    // The roll waits one second before moving.
    delay = 1.0f;
    scroll = 0.0f;
    ramp = 0.0f;
    velocity = 0.0f;
}

void Scroller::Update(float dt, float limit) {
    // During the delay nothing else changes, and the part of dt past zero is not carried over.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    // ramp reaches 1 after one second, and the speed scales with its square, so the roll eases in.
    ramp += dt;
    if (ramp > 1.0f) ramp = 1.0f;
    float v = 0.0f;
    // The y values of every pad's stick and d-pad are summed, so v can go past 1 when several are
    // pushed.
    for (int pad = 0; pad < Common::Input::kPadCount; ++pad) {
        v += Common::Input::LeftStick(pad).y;
        v += Common::Input::DPad(pad).y;
    }
    // Held past 0.75, velocity changes by 0.1 per frame. After pushing one way, pushing the other
    // way first lets velocity decay by 10% per frame until it is back inside -1..1, and only then
    // does it grow the other way.
    if (v > 0.75f && velocity > -1.0f)
        velocity += 0.1f;
    else if (v < -0.75f && velocity < 1.0f)
        velocity -= 0.1f;
    else
        velocity *= 0.9f;
    if (velocity > 50.0f) velocity = 50.0f;
    if (velocity < -50.0f) velocity = -50.0f;
    // At rest (v = 0, velocity 0) the roll moves at -120 px/s, which is the roll on its own. With
    // v = 1 it is 120 x 5 = 600 px/s the other way, until clamped at 0.
    scroll += ramp * ramp * dt * 120.0f * (6.0f * v - 1.0f + velocity);
    // The scroll stays in [-limit, 0], and a negative limit is treated as 0.
    if (scroll > 0.0f) scroll = 0.0f;
    if (limit < 0.0f) limit = 0.0f;
    if (scroll < -limit) scroll = -limit;
}

// --- Title ----------------------------------------------------------------------

namespace Title {
void Draw(Main::SelectGame::Game game, const char* key, float fade) {
    brisvel::TextRenderer regular(GetFont(), 45.0f);
    brisvel::TextRenderer bold(GetBoldFont(), 45.0f);
    regular.setTransform(brisvel::gIdentityMatrix);
    bold.setTransform(brisvel::gIdentityMatrix);
    brisvel::Color32 color = BlackAlpha(1.0f - fade);
    regular.setColor(color);
    bold.setColor(color);
    // Only games 0 to 3 have a name; any other value shows the localised "MainMenu". The whole
    // heading fades out as fade goes to 1.
    const char* heading = game >= 0 && game <= 3 ? GetGameName(game) : Common::Localization::GetString("MainMenu");
    // Each piece starts 20 px past the width that drawf returned for the one before; the dash and
    // the key text sit 3 px lower than the bold title.
    float w1 = bold.drawf(brisvel::Vector2(145.0f, 84.0f), "%s", heading).x;
    float w2 = regular.drawf(brisvel::Vector2(145.0f + w1 + 20.0f, 87.0f), "%s", "-").x;
    regular.drawf(brisvel::Vector2(145.0f + w1 + 20.0f + w2 + 20.0f, 87.0f), "%s", Common::Localization::GetString(key));
}
}  // namespace Title

}  // namespace Elements
}  // namespace Menu
