/*
 * Runs the game-select menu: a column of rows for the four games and then random game, options,
 * backers and credits, a screenshot panel for the game under the cursor, and an extras box that
 * slides into view for the rows past the fourth. Update advances the animation phases, changes the
 * screenshot every seven seconds with a fresh random pan, and checks two hidden button sequences
 * that pick a secret game and start it after a flashing fade. If neither sequence has finished,
 * Update moves the cursor, eases the slide and acts on confirm. Draw offsets everything by the
 * eased slide and pushes parts off screen as fade grows.
 */
#include "menu/screens/SelectGame.h"

#include <cmath>
#include <cstdio>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/Save.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/Random.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/ColorSelect.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace SelectGame {

// Each entry is read by StepSequence as a Common::Input::Button, and the whole table must be
// pressed in order.
const int _trelkaSequence[kSequenceLength] = {1, 2, 0, 3, 3, 1, 0, 2, 29};
const int _vombruSequence[kSequenceLength] = {1, 3, 3, 0, 1, 2, 1, 0, 29};

namespace {
const float kPi = 3.14159265358979f;
// Indices into animations.
enum { kApe, kDog, kFish, kRunner, kLaces };
// These three tables are indexed by the game row, 0 to 3, as the cursor counts them.
const char* const kShotPrefix[4] = {"drx", "ulpennet", "kvt", "tamblo"};
const char* const kIcons[4] = {"icon2_drx", "icon1_pennet", "icon4_kvt", "icon3_tamblo"};
const char* const kTypo[4] = {"DRX_select_typo", "pennet_select_typo", "KVT_select_typo", "tamblo_select_typo"};
const brisvel::RealColor kTeal = {0.098f, 0.839f, 0.729f, 1.0f};
// Turns brisvel::rand() into a fraction by dividing by 32767.
float Chance() { return float(brisvel::rand()) / 32767.0f; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// Gives a row's main line, or its second line when mainLine is false; only two games have a second
// line, and Draw picks a one-line layout when it gets null.
const char* _GetText(int item, bool mainLine) {
    switch (item) {
        case kItemDrossifax: return mainLine ? "DROSSIFAX" : nullptr;
        case kItemPennet: return mainLine ? "PENNET" : "KEEP IT STEADY";
        case kItemSkelvanti: return mainLine ? "SKELVANTI" : "SWING THE STAFF";
        case kItemTamblo: return mainLine ? "TAMBLO" : nullptr;
        case kItemRandomGame: return mainLine ? Common::Localization::GetString("RandomGame") : nullptr;
        case kItemOptions: return mainLine ? Common::Localization::GetString("Options") : nullptr;
        case kItemBackers: return mainLine ? Common::Localization::GetString("Backers") : nullptr;
        case kItemCredits: return mainLine ? Common::Localization::GetString("Credits") : nullptr;
        default: brisvel::Kernel_Panic("Getting text for invalid item");
    }
}

// The sheet and the five animations are owned here and freed in the destructor.
Screen::Screen() : sheet(new SpriteSheet("Textures/menu/screenshots.ssht")) {
    animations[kApe] = new Elements::Animation("extras_box/ape/extras_ape", 40, 1);
    animations[kDog] = new Elements::Animation("extras_box/dog/extra_dog", 10, 1);
    animations[kFish] = new Elements::Animation("extras_box/flying_fish_flip180/flying_fish", 43, 1);
    animations[kRunner] = new Elements::Animation("extras_box/runner_lightning/extras_runner_lightning", 25, 1);
    animations[kLaces] = new Elements::Animation("extras_box/laces/laces", 4, 1);
}

Screen::~Screen() {
    for (Elements::Animation* a : animations) delete a;
    delete sheet;
}

// The cursor starts on the current game, clamped to a valid row, and the slide snaps straight to
// its end so entering on an extras row shows no slide.
void Screen::Enter() {
    int game = GetGame();
    cursor = game < 0 ? 0 : (game >= kItemCount ? kItemCount - 1 : game);
    extrasSlide = cursor > 3 ? 1.0f : 0.0f;
}

// progress is the index of the last matched entry, so -1 means none. The expected next button
// advances it; any direction or confirm that is not expected resets it; other buttons leave it
// alone. It returns true on the frame the last entry is matched.
bool Screen::StepSequence(const int* sequence, int* progress) {
    using namespace Common::Input;
    if (ButtonPressedOnAny(Button(sequence[*progress + 1]))) {
        ++*progress;
    } else if (ButtonPressedOnAny(kButtonUp) || ButtonPressedOnAny(kButtonDown) || ButtonPressedOnAny(kButtonLeft) ||
               ButtonPressedOnAny(kButtonRight) || ButtonPressedOnAny(kButtonConfirm)) {
        *progress = -1;
    }
    if (*progress >= kSequenceLength - 1) {
        // A finished sequence always starts over, so the counter never reads
        // past its table, whether or not it may start a game.
        *progress = -1;
        return true;
    }
    return false;
}

int Screen::Update(float dt, Sound* sound) {
    using namespace Common::Input;
    SetLightColorAll(brisvel::Color32_Make(255, 255, 255, 255));
    // Both phases wrap into [0, 1): phases[0] has a three-second period and phases[1] a two-second
    // one.
    for (Elements::Animation* a : animations) a->Update(dt);
    phases[0] += dt / 3.0f;
    phases[1] += dt / 2.0f;
    for (float& p : phases)
        while (p >= 1.0f) p -= 1.0f;

    // On each seven-second wrap the old pan and shot are kept for the crossfade in Draw, and the
    // generator is reseeded from the timer before the new pan is drawn.
    shotPhase += dt / 7.0f;
    while (shotPhase > 1.0f) {
        shotPhase -= 1.0f;
        previousPan = pan;
        previousShot = shot;
        brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
        float r0 = Chance(), r1 = Chance(), r2 = Chance(), r3 = Chance();
        // r1 decides whether one pair of fields runs 0 to 1 or 1 to 0, r0 decides which pair that
        // is, and the other pair gets the random values r2 and r3.
        float a = r1 > 0.5f ? 0.0f : 1.0f, b = r1 > 0.5f ? 1.0f : 0.0f;
        if (r0 <= 0.5f)
            pan = {a, r2, b, r3};
        else
            pan = {r2, a, r3, b};
        // shot cycles 0, 1, 2, which DrawShot turns into frame numbers 1 to 3.
        shot = (shot + 1) % 3;
    }

    bool trelka = StepSequence(_trelkaSequence, &trelkaProgress);
    bool vombru = StepSequence(_vombruSequence, &vombruProgress);
    // Only the first finished sequence counts; if both finish on the same frame, the first one
    // wins. secretGame records which one finished for the flash colours in Draw.
    if ((trelka || vombru) && !secretStarted) {
        if (sound) sound->Play(kSfxSecret);
        secretStarted = true;
        secretFade = 1.0f;
        SetGame(Main::SelectGame::Drossifax);
        secretGame = trelka ? 0.0f : 1.0f;
        Main::SelectGame::SelectNextGame(trelka ? Main::SelectGame::Zonq : Main::SelectGame::SecretGame);
    }
    // From then on input is ignored: secretFade falls from 1 to below 0 over 1.25 seconds, then
    // the game starts.
    if (secretStarted) {
        secretFade -= dt / 1.25f;
        return secretFade < 0.0f ? kResultStartGame : kResultBaseStay;
    }

    int before = cursor;
    if (ButtonRepeatOnAny(kButtonDown)) ++cursor;
    if (ButtonRepeatOnAny(kButtonUp)) --cursor;
    // The cursor is clamped at the ends rather than wrapping.
    if (cursor < 0) cursor = 0;
    if (cursor > kItemCount - 1) cursor = kItemCount - 1;
    SetGame(Main::SelectGame::Game(cursor));
    if (cursor != before && sound) {
        // Crossing between the game rows and the extras rows plays the scroll sound; moves within
        // a group play the selector sound.
        bool border = (before <= 3) != (cursor <= 3);
        sound->Play(border ? kSfxMenuScroll : kSfxMoveSelector);
    }

    if (ButtonPressedOnAny(kButtonEscape)) brisvel::Kernel_Shutdown(0);

    // The slide moves at 2 per second, so half a second end to end, and is clamped to land exactly
    // on the target because confirm waits for equality.
    float slideTarget = cursor >= 4 ? 1.0f : 0.0f;
    if (extrasSlide < slideTarget) {
        extrasSlide += 2.0f * dt;
        if (extrasSlide > slideTarget) extrasSlide = slideTarget;
    } else if (extrasSlide > slideTarget) {
        extrasSlide -= 2.0f * dt;
        if (extrasSlide < slideTarget) extrasSlide = slideTarget;
    }

    int result = kResultBaseStay;
    // Confirm is ignored mid-slide. A failed random pick shakes the explanation text instead of
    // leaving, and any game row goes to the carousel.
    if (extrasSlide == slideTarget && ButtonPressedOnAny(kButtonConfirm)) {
        switch (cursor) {
            case kItemRandomGame:
                if (Elements::PickRandomGame()) {
                    if (sound) sound->Play(kSfxSelect);
                    result = kResultStartGame;
                } else {
                    shake = 1.0f;
                    if (sound) sound->Play(kSfxErrorShake);
                }
                break;
            case kItemOptions: result = kScreenSettings; break;
            case kItemBackers: result = kScreenBackers; break;
            case kItemCredits: result = kScreenCredits; break;
            default: result = kScreenCarousel; break;
        }
        // Screen changes get the select sound here; a started random game has already played it.
        if (result != kResultBaseStay && result != kResultStartGame && sound) sound->Play(kSfxSelect);
    }

    // The explanation fades in while the cursor is on row 4 or above it, and fades out below that
    // row; each fade takes an eighth of a second. The shake decays in a quarter second.
    explain += (cursor <= 4 ? 8.0f : -8.0f) * dt;
    explain = Clamp01(explain);
    shake -= 4.0f * dt;
    if (shake < 0.0f) shake = 0.0f;
    return result;
}

// Draws a 776 by 376 window of the frame prefix plus number, placed along the pan. For a frame
// 1000 wide, spareX is 224, and a pan from 0 to 1 at progress 0.5 puts cx at 112. A frame smaller
// than the window is drawn whole with no pan.
void Screen::DrawShot(SpriteSheet*, const char* prefix, int number, const Pan& p, float progress, float alpha,
                      float x, float y) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", prefix, number);
    const SpriteFrame* frame = sheet->GetSpriteFrame(name);
    // A missing frame or a non-positive alpha draws nothing.
    if (!frame || !frame->record || alpha <= 0.0f) return;
    const SpriteRecord& r = *frame->record;
    // The window stays inside the picture, however far the pan has run.
    progress = Clamp01(progress);
    float spareX = float(r.width) - 776.0f, spareY = float(r.height) - 376.0f;
    if (spareX < 0.0f) spareX = 0.0f;
    if (spareY < 0.0f) spareY = 0.0f;
    float cx = spareX * (p.startX + (p.endX - p.startX) * progress);
    float cy = spareY * (p.startY + (p.endY - p.startY) * progress);
    TextureDraw::DrawOptions o = {};
    o.srcX = float(r.x) + cx;
    o.srcY = float(r.y) + cy;
    o.srcWidth = float(r.width) < 776.0f ? float(r.width) : 776.0f;
    o.srcHeight = float(r.height) < 376.0f ? float(r.height) : 376.0f;
    o.destX = x + float(r.offsetX);
    o.destY = y + float(r.offsetY);
    o.destWidth = o.srcWidth;
    o.destHeight = o.srcHeight;
    // Alpha goes into the top byte over white.
    o.color = (brisvel::Color32(brisvel::u32(Clamp01(alpha) * 255.0f)) << 24) | 0x00FFFFFFu;
    o.srcWidthScale = o.srcHeightScale = 1.0f;
    o.frame = frame;
    TextureDraw::Draw(&o);
}

void Screen::_DrawExtrasBox(float fade, SpriteSheet* menuSheet, float o) {
    using Elements::DrawFrame;
    // E pushes the box right by up to 1600 pixels as fade grows, easing in with the square of
    // fade.
    auto E = [&](float d) { return d * fade * fade; };
    float x = 993.0f + E(1600.0f), y = 927.0f - o;
    Common::Render::DrawRect(brisvel::Rect(x, y, 772, 637), kTeal);
    // The tab under the box holds the explanation text and fades with it.
    Common::Render::DrawRect(brisvel::Rect(x + 64.0f, y + 637.0f, 644, 128),
                             brisvel::RealColor{kTeal.r, kTeal.g, kTeal.b, explain});
    // The pictures keep out of the labels painted on the tiles: the runner's
    // lightning beside its tile, a fourth note on the scale, the tree in the
    // right-hand corner, and the dog, the trophy and the fish below the
    // explanation.
    DrawFrame(menuSheet, "extras_box/extras_bg", x, y);
    DrawFrame(menuSheet, "extras_box/extras_runner", x + 40.0f, y + 40.0f);
    DrawFrame(animations[kRunner]->GetFrame(menuSheet), x + 206.0f, y + 136.0f, explain);
    DrawFrame(menuSheet, "extras_box/extras_jumper", x + 520.0f, y + 60.0f);
    DrawFrame(animations[kLaces]->GetFrame(menuSheet), x + 560.0f, y + 200.0f, explain);
    DrawFrame(menuSheet, "extras_box/extra_scale", x + 250.0f, y + 40.0f, explain);
    // The three notes bob on the three-second phase.
    for (int i = 0; i < 3; ++i)
        Elements::DrawNote(i, 3, int(x) + 280 + 60 * i, int(y) + 60, phases[0], menuSheet, "extras_box/extra_note");
    DrawFrame(menuSheet, "extras_box/extras_controller", x + 300.0f, y + 180.0f);
    DrawFrame(menuSheet, "extras_box/extras_line", x + 40.0f, y + 320.0f);
    DrawFrame(menuSheet, "extras_box/extras_note", x + 466.0f, y + 45.0f, explain);
    DrawFrame(menuSheet, "extras_box/extras_tree", x + 680.0f, y + 40.0f);
    DrawFrame(menuSheet, "extras_box/extras_trophy", x + 330.0f, y + 585.0f, explain);
    DrawFrame(animations[kDog]->GetFrame(menuSheet), x + 90.0f, y + 595.0f, explain);
    DrawFrame(animations[kFish]->GetFrame(menuSheet), x + 570.0f, y + 610.0f, explain);

    brisvel::TextRenderer bold(GetBoldFont(), 35.0f);
    bold.setTransform(brisvel::gIdentityMatrix);
    bold.setColor(Elements::BlackAlpha(explain));
    // As shake falls from 1 to 0, the cosine runs four full cycles, so the text sways four times
    // with a shrinking swing of up to 30 pixels.
    float cx = 1378.0f + E(1600.0f) + 30.0f * shake * std::cos(8.0f * kPi * shake);
    static const char* const kLines[4] = {"RandomExplanationLine1", "RandomExplanationLine2", "RandomExplanationLine3",
                                          "RandomExplanationLine4"};
    for (int i = 0; i < 4; ++i)
        bold.drawJustified(brisvel::Vector2(cx, 1279.0f + 50.0f * float(i) - o), brisvel::kJustifyCentre,
                           Common::Localization::GetString(kLines[i]));
}

void Screen::Draw(float fade, SpriteSheet* menuSheet) {
    using Elements::DrawFrame;
    // o lifts the whole page by up to 772 pixels as the slide eases in, scrolling the extras box
    // into view.
    float o = 772.0f * Common::Tween::QuadEaseInOut(extrasSlide, 0.0f, 1.0f, 1.0f);
    auto E = [&](float d) { return d * fade * fade; };
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), brisvel::RealColor{1, 1, 1, 1});
    DrawFrame(menuSheet, "timeline", 141.0f + E(-2500.0f), 229.0f - o);
    DrawFrame(menuSheet, "extras", 129.0f + E(-2500.0f), 968.0f - o);

    // The eight rows.
    const float rowShift[4] = {-2000.0f, -3000.0f, -1000.0f, -1500.0f};
    static const brisvel::u8 kZonqFlash[6][3] = {{255, 0, 0}, {255, 153, 0}, {255, 255, 0},
                                                 {0, 255, 0}, {0, 0, 255},   {255, 0, 255}};
    static const brisvel::u8 kSecretFlash[3][3] = {{255, 215, 78}, {235, 78, 240}, {0, 255, 255}};
    {
        brisvel::TextRenderer big(GetBoldFont(), 76.0f);
        brisvel::TextRenderer small(GetBoldFont(), 34.0f);
        big.setTransform(brisvel::gIdentityMatrix);
        small.setTransform(brisvel::gIdentityMatrix);
        big.setColor(0xFF000000u);
        small.setColor(0xFF000000u);
        big.setTextSpacing(brisvel::kTextSpacingAdvance, brisvel::Vector2(-4.0f, 0.0f));
        small.setTextSpacing(brisvel::kTextSpacingAdvance, brisvel::Vector2(-1.0f, 0.0f));
        for (int i = 0; i < kItemCount; ++i) {
            // Rows are 193 pixels apart, and rowShift sends them left by different distances as
            // fade grows.
            float y = 155.0f - o + 193.0f * float(i);
            float s = E(rowShift[i % 4]);
            brisvel::Color32 color = brisvel::Color32_Make(204, 204, 204, 255);
            if (secretStarted) {
                // During the secret fade the colour steps through a table as secretFade falls, and
                // adding the row index keeps neighbouring rows out of step. One table steps twice
                // as fast as the other.
                const brisvel::u8* c = secretGame == 0.0f ? kZonqFlash[(int(secretFade * 24.0f) + i) % 6]
                                                          : kSecretFlash[(int(secretFade * 12.0f) + i) % 3];
                color = brisvel::Color32_Make(c[0], c[1], c[2], 255);
            } else if (i == cursor) {
                // The selected row takes its game's colour, or a fixed colour on the extras rows;
                // other rows stay grey.
                if (i <= 3)
                    color = GetGameColor32(Main::SelectGame::Game(i));
                else if (i == 4 || i == 6)
                    color = brisvel::Color32_Make(0, 214, 191, 255);
                else
                    color = brisvel::Color32_Make(255, 210, 48, 255);
            }
            if (SpriteFrame const* field = menuSheet ? menuSheet->GetSpriteFrame("slanted_field") : nullptr)
                Elements::DrawFrameEx(field, 233.0f + s, y, color);
            const char* small_ = _GetText(i, false);
            // With a second line, both lines share the field; otherwise the main line is centred
            // lower.
            if (small_) {
                small.draw(brisvel::Vector2(s + 392.0f, y + 43.0f), small_);
                big.draw(brisvel::Vector2(s + 386.0f, y + 85.0f), _GetText(i, true));
            } else {
                big.draw(brisvel::Vector2(s + 386.0f, y + 60.0f), _GetText(i, true));
            }
        }
    }

    // The game panel.
    int game = cursor <= 3 ? cursor : 3;
    // On the extras rows the panel keeps showing the fourth game.
    float px = 993.0f + E(2000.0f), py = 155.0f - o;
    // The old shot goes on panning underneath and is clamped at its end. The new one fades in over
    // the first 0.055 of its cycle; at shotPhase 0.02 the old one is at progress 0.964 and the new
    // one at alpha about 0.36.
    DrawShot(menuSheet, kShotPrefix[game], previousShot + 1, previousPan, (shotPhase + 1.0f) * 0.945f, 1.0f, px, py);
    float alpha = shotPhase < 0.055f ? shotPhase / 0.055f : 1.0f;
    DrawShot(menuSheet, kShotPrefix[game], shot + 1, pan, shotPhase * 0.945f, alpha, px, py);
    DrawFrame(menuSheet, kIcons[game], 993.0f + E(940.0f), 541.0f - o);
    DrawFrame(menuSheet, kTypo[game], 1347.0f + E(1300.0f), 672.0f - o);
    DrawFrame(menuSheet, "human_icon", 1347.0f + E(1600.0f), 859.0f - o);
    {
        brisvel::TextRenderer bold(GetBoldFont(), 40.0f);
        bold.setTransform(brisvel::gIdentityMatrix);
        bold.setColor(0xFF000000u);
        // The player count is "4" for the fourth game, "2-7" for the second and "2-4" for the
        // rest.
        if (game == 3)
            bold.draw(brisvel::Vector2(1464.0f + E(1600.0f), 871.0f - o), "4");
        else
            bold.draw(brisvel::Vector2(1400.0f + E(1600.0f), 871.0f - o),
                      Common::Localization::GetString(game == 1 ? "2-7" : "2-4"));
        bold.draw(brisvel::Vector2(1503.0f + E(1600.0f), 871.0f - o), Common::Localization::GetString("Players"));
    }

    _DrawExtrasBox(fade, menuSheet, o);
    // White bands hide rows that scroll past the top and bottom, and are drawn before the ape and
    // logo so these stay on top.
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 154), brisvel::RealColor{1, 1, 1, 1});
    Common::Render::DrawRect(brisvel::Rect(0, 916, 1920, 164), brisvel::RealColor{1, 1, 1, 1});
    if (extrasSlide > 0.0f && !Common::Save::Get()->menuNoMonkeys)
        DrawFrame(animations[kApe]->GetFrame(menuSheet), 1194.0f + E(1600.0f), 912.0f - o);
    DrawFrame(menuSheet, "velmorack_logo", 1500.0f, 87.0f);

    // tri is a triangle wave from 0 to 1 and back every two seconds, eased into a bob of up to 8
    // pixels for the arrows.
    float tri = phases[1] <= 0.5f ? 2.0f * phases[1] : 2.0f - 2.0f * phases[1];
    float b = 8.0f * Common::Tween::QuadEaseInOut(tri, 0.0f, 1.0f, 1.0f);
    float arrow = 1.0f;
    // The down arrow fades out over the first quarter of the slide and the up arrow fades in over
    // the last quarter; between them neither shows.
    if (extrasSlide < 0.25f) {
        arrow = 1.0f - 4.0f * extrasSlide;
        DrawFrame(menuSheet, "arrow_select_down", 582.0f + E(-1000.0f), 932.0f + b, arrow);
    } else if (extrasSlide > 0.75f) {
        arrow = 4.0f * (extrasSlide - 0.75f);
        DrawFrame(menuSheet, "arrow_select_up", 629.0f + E(-1000.0f), 91.0f - b, arrow);
    } else {
        arrow = 0.0f;
    }
    brisvel::TextRenderer heading(GetBoldFont(), 45.0f);
    heading.setTransform(brisvel::gIdentityMatrix);
    // The heading fades with the arrow and with fade, and switches its text halfway through the
    // slide.
    float a = arrow < 1.0f - fade ? arrow : 1.0f - fade;
    heading.setColor(Elements::BlackAlpha(a));
    heading.draw(brisvel::Vector2(145.0f, 87.0f),
                 Common::Localization::GetString(extrasSlide >= 0.5f ? "Extras" : "SelectGame"));
}

}  // namespace SelectGame
}  // namespace Menu
