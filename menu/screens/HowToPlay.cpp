/*
 * Holds the how-to-play pages of four games as constant tables and runs the screen that pages
 * through them. Enter picks the table for the chosen game and resets paging. Update turns input
 * into a target page and moves one transition value: it rises from 0 to 1 while the old page
 * leaves, is set to -1, and climbs back to 0 while the new page arrives. Draw turns that value
 * into a vertical fall for bands, text and icons and a sideways shift for pictures. Draw also
 * reads the arrow fades and the bob phase that Update advances.
 */
#include "menu/screens/HowToPlay.h"

#include <cmath>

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
namespace HowToPlay {

namespace {

// Shorthands for the page tables below.
constexpr Band Behind(int top, int bottom, int r, int g, int b) { return {top, bottom, r, g, b, kBehind}; }
constexpr Band InFront(int top, int bottom, int r, int g, int b) { return {top, bottom, r, g, b, kInFront}; }
// An x of -1 makes Draw put the text at kScreenCentre.
constexpr Text Centred(const char* key, int y) { return {key, -1, y}; }

// Tamblo: every band in the game's raspberry.
constexpr Band Tmb(int top, int bottom) { return Behind(top, bottom, 209, 56, 124); }
// Each entry gives a count and then its array, in this order: pictures, slide mode, bands, texts,
// icons. Draw loops by these counts, capped at the array sizes, so a count must not exceed the
// entries filled in.
const Page kTamblo[] = {
    {1, {"Tamblo_pic1"}, kSlideSideways, 1, {Tmb(828, 978)}, 1, {Centred("HowToPlayTMB_1", 903)}, 0, {}},
    {1, {"Tamblo_pic2"}, kSlideDown, 1, {Tmb(828, 978)}, 1, {Centred("HowToPlayTMB_2", 903)}, 1, {{kIconX, 1234, 904}}},
    {1,
     {"Tamblo_pic3"},
     kSlideSideways,
     1,
     {Tmb(824, 999)},
     2,
     {Centred("HowToPlayTMB_3A", 882), Centred("HowToPlayTMB_3B", 940)},
     2,
     {{kIconX, 1056, 883}, {kIconX, 689, 941}}},
    {1,
     {"Tamblo_pic4"},
     kSlideSideways,
     1,
     {Tmb(824, 999)},
     2,
     {Centred("HowToPlayTMB_4A", 882), Centred("HowToPlayTMB_4B", 940)},
     0,
     {}},
    {1, {"Tamblo_pic5"}, kSlideSideways, 1, {Tmb(828, 978)}, 1, {Centred("HowToPlayTMB_5", 903)}, 0, {}},
    {1,
     {"Tamblo_pic6"},
     kSlideSideways,
     1,
     {Tmb(824, 999)},
     2,
     {Centred("HowToPlayTMB_6A", 882), Centred("HowToPlayTMB_6B", 940)},
     0,
     {}},
};

// Skelvanti: every band in the game's green.
constexpr Band Kvt(int top, int bottom, Ordering o = kBehind) { return {top, bottom, 0, 173, 129, o}; }
const Page kSkelvanti[] = {
    {1, {"KVT_pic1"}, kSlideSideways, 1, {Kvt(648, 798)}, 1, {Centred("HowToPlayKVT_1", 723)}, 0, {}},
    {1, {"KVT_pic2"}, kSlideSideways, 1, {Kvt(798, 912)}, 1, {Centred("HowToPlayKVT_2", 855)}, 0, {}},
    {1, {"KVT_pic3"}, kSlideSideways, 1, {Kvt(718, 898)}, 1, {Centred("HowToPlayKVT_3", 808)}, 0, {}},
    {1,
     {"KVT_pic4"},
     kSlideSideways,
     1,
     {Kvt(778, 1080, kInFront)},
     2,
     {Centred("HowToPlayKVT_4A", 900), Centred("HowToPlayKVT_4B", 958)},
     0,
     {}},
    {1,
     {"KVT_pic5"},
     kSlideSideways,
     1,
     {Kvt(360, 683)},
     2,
     {Centred("HowToPlayKVT_5A", 823), Centred("HowToPlayKVT_5B", 881)},
     0,
     {}},
};

// Pennet: every band a pale blue behind the pictures.
constexpr Band Pnt(int top, int bottom) { return Behind(top, bottom, 176, 218, 242); }
const Page kPennet[] = {
    {1, {"Pennet_pic1"}, kSlideSideways, 1, {Pnt(828, 977)}, 1, {Centred("HowToPlayPNT_1", 902)}, 0, {}},
    {1, {"Pennet_pic2"}, kSlideSideways, 1, {Pnt(828, 977)}, 1, {Centred("HowToPlayPNT_2", 902)}, 0, {}},
    {1, {"Pennet_pic3"}, kSlideSideways, 1, {Pnt(828, 977)}, 1, {Centred("HowToPlayPNT_3", 902)}, 0, {}},
    {1,
     {"Pennet_pic4"},
     kSlideSideways,
     1,
     {Pnt(828, 999)},
     2,
     {Centred("HowToPlayPNT_4A", 884), Centred("HowToPlayPNT_4B", 942)},
     0,
     {}},
    {1,
     {"Pennet_pic5"},
     kSlideSideways,
     1,
     {Pnt(828, 999)},
     2,
     {Centred("HowToPlayPNT_5A", 884), Centred("HowToPlayPNT_5B", 942)},
     0,
     {}},
    {1, {"Pennet_pic6"}, kSlideSideways, 1, {Pnt(828, 977)}, 1, {Centred("HowToPlayPNT_6", 902)}, 0, {}},
};

// Drossifax: the text bands in pale yellow, the sea in blue; every page falls.
constexpr Band Drx(int top, int bottom, Ordering o = kBehind) { return {top, bottom, 254, 239, 143, o}; }
// A blue band from top down to the screen's bottom edge at 1080.
constexpr Band Sea(int top) { return Behind(top, 1080, 0, 0, 255); }
const Page kDrossifax[] = {
    {3,
     {"DRX_pic1_1", "DRX_pic1_2", "DRX_pic1_3"},
     kSlideDown,
     2,
     {Sea(960), Drx(164, 288)},
     1,
     {Centred("HowToPlayDRX_1", 226)},
     0,
     {}},
    {2, {"DRX_pic2_1", "DRX_pic2_2"}, kSlideDown, 2, {Sea(494), Drx(170, 293)}, 1, {Centred("HowToPlayDRX_2", 232)}, 0, {}},
    {2,
     {"DRX_pic3_1", "DRX_pic3_2"},
     kSlideDown,
     1,
     {Drx(164, 333)},
     2,
     {Centred("HowToPlayDRX_3A", 219), Centred("HowToPlayDRX_3B", 277)},
     1,
     {{kIconSquare, 1018, 278}}},
    {3,
     {"DRX_pic4_1", "DRX_pic4_2", "DRX_pic4_3"},
     kSlideDown,
     1,
     {Drx(164, 333)},
     4,
     {Centred("HowToPlayDRX_4A", 219), Centred("HowToPlayDRX_4B", 277), {"HowToPlayDRX_4C", 538, 813},
      {"HowToPlayDRX_4D", 538, 871}},
     1,
     {{kIconX, 1060, 220}}},
    {2,
     {"DRX_pic5_1", "DRX_pic5_2"},
     kSlideDown,
     1,
     {Drx(164, 333)},
     2,
     {Centred("HowToPlayDRX_5A", 219), Centred("HowToPlayDRX_5B", 277)},
     1,
     {{kIconSquare, 1018, 220}}},
    {2, {"DRX_pic6_1", "DRX_pic6_2"}, kSlideDown, 1, {Drx(170, 294)}, 1, {Centred("HowToPlayDRX_6", 232)}, 0, {}},
    {2,
     {"DRX_pic7_1", "DRX_pic7_2"},
     kSlideDown,
     2,
     {Drx(170, 294, kInFront), Drx(856, 980)},
     2,
     {Centred("HowToPlayDRX_7A", 232), Centred("HowToPlayDRX_7B", 918)},
     0,
     {}},
};

// N is taken from the array itself, so a table's count always matches its pages.
template <size_t N>
constexpr PageTable Table(const Page (&pages)[N]) {
    return {int(N), pages};
}

const float kScreenCentre = 960.0f;

}  // namespace

// For a game outside the four the table is empty. Update then holds target at 0 and leaves on the
// first confirm, and Draw shows only the background, fading arrows, title and logo.
PageTable Screen::TableFor(int game) {
    switch (game) {
        case Main::SelectGame::Drossifax: return Table(kDrossifax);
        case Main::SelectGame::Pennet: return Table(kPennet);
        case Main::SelectGame::Skelvanti: return Table(kSkelvanti);
        case Main::SelectGame::Tamblo: return Table(kTamblo);
        default: return {0, nullptr};
    }
}

// Starts on the first page at rest, with the right arrow fully shown and the left one hidden;
// arrowPhase carries on from its previous value.
void Screen::Enter() {
    shown = 0;
    target = 0;
    transition = 0.0f;
    leftAlpha = 0.0f;
    rightAlpha = 1.0f;
    backwards = false;
    table = TableFor(GetGame());
}

int Screen::Update(float dt, Sound* sound) {
    using namespace Common::Input;
    // last is -1 for an empty table, and the clamps below still leave target at 0.
    const int last = table.count - 1;
    const int old = target;
    // Left and right count only while transition is exactly 0, that is, while no page is moving.
    if (transition == 0.0f) {
        if (ButtonPressedOnAny(kButtonRight)) target++;
        if (ButtonPressedOnAny(kButtonLeft)) target--;
    }
    bool leave = false;
    // Confirm counts at any time. leave is set only when it steps past the last page: with six
    // pages and target 5, target becomes 6 and 6 > 5.
    if (ButtonPressedOnAny(kButtonConfirm)) {
        target++;
        leave = target > last;
    }
    if (target > last) target = last;
    if (target < 0) target = 0;
    // The check runs after clamping, so pressing past either end plays no sound.
    if (target != old && sound) sound->Play(kSfxGameShuffle);

    if (leave || ButtonPressedOnAny(kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        return kScreenCarousel;
    }

    // The old page leaves in a quarter of a second and the new one arrives in
    // the next quarter.
    transition += 4.0f * dt;
    // With dt = 1/60 the leaving half takes about 15 updates. At 1.0 the value jumps to -1, the
    // new page becomes shown, and the value climbs back at the same rate. backwards is kept from
    // the leave, so the arrival mirrors it.
    if (shown != target) {
        backwards = shown > target;
        if (transition >= 1.0f) {
            transition = -1.0f;
            shown = target;
        }
    } else if (transition > 0.0f) {
        transition = 0.0f;
    }

    // Each update keeps 60% of the old alpha and adds 0.4 while that arrow applies, giving 0.4,
    // 0.64, 0.784 on the way to 1. Away from that case it decays by the same factor towards 0.
    leftAlpha = 0.6f * leftAlpha + (target > 0 ? 0.4f : 0.0f);
    rightAlpha = 0.6f * rightAlpha + (target < last ? 0.4f : 0.0f);
    arrowPhase += dt;
    if (arrowPhase > 1.0f) arrowPhase -= 1.0f;
    return kResultBaseStay;
}

// Uses only the size of transition, so the offset runs from 0 to 1100 while the old page leaves
// and from 1100 back to 0 while the new one arrives.
float Screen::Fall() const { return Common::Tween::QuadEaseIn(std::fabs(transition), 0.0f, 1100.0f, 1.0f); }

// Going forward, the leaving page moves to -1950 * d squared, off to the left, and the arriving
// page comes in from +1950. At transition 0.5 the shift is -487.5. backwards flips the sign of d,
// which swaps both sides.
float Screen::PictureShift() const {
    float d = backwards ? -transition : transition;
    return d < 0.0f ? 1950.0f * d * d : -1950.0f * d * d;
}

void Screen::_DrawBoxes(Ordering ordering, float yOffset) {
    if (shown < 0 || shown >= table.count) return;
    const Page& page = table.pages[shown];
    // Draws at most the two bands a Page holds. Channels of 0-255 are scaled to 0-1, and each band
    // spans the full 1920 width.
    for (int i = 0; i < page.bandCount && i < 2; i++) {
        const Band& b = page.bands[i];
        if (b.ordering != ordering) continue;
        brisvel::RealColor color = {float(b.red) / 255.0f, float(b.green) / 255.0f, float(b.blue) / 255.0f, 1.0f};
        Common::Render::DrawRect(brisvel::Rect(0.0f, float(b.top) + yOffset, 1920.0f, float(b.bottom - b.top) + yOffset),
                                 color);
    }
}

// Layers back to front: background, behind bands, pictures, in-front bands, text, icons, arrows,
// title and logo. Bands, text and icons take the fall v whatever the page's slide mode is.
void Screen::Draw(float fade, SpriteSheet* sheet) {
    Main::SelectGame::Game game = GetGame();
    Common::Render::DrawRect(brisvel::Rect(0.0f, 0.0f, 1920.0f, 1080.0f), GetScreenColor(game));

    if (shown >= 0 && shown < table.count) {
        const Page& page = table.pages[shown];
        const float v = Fall();
        const float h = PictureShift();
        _DrawBoxes(kBehind, v);
        // Sideways pages move their pictures only by h; falling pages move them down with the
        // bands by v.
        float px = page.slide == kSlideSideways ? h : 0.0f;
        float py = page.slide == kSlideSideways ? 0.0f : v;
        for (int i = 0; i < page.pictureCount && i < 3; i++)
            Elements::DrawFrame(sheet, page.pictures[i], px, py);
        _DrawBoxes(kInFront, v);

        brisvel::TextRenderer text(GetFont(), 48.0f);
        text.setTransform(brisvel::gIdentityMatrix);
        text.setColor(0xFF000000u);
        for (int i = 0; i < page.textCount && i < 4; i++) {
            const Text& t = page.texts[i];
            float x = t.x < 0 ? kScreenCentre : float(t.x);
            text.drawJustified(brisvel::Vector2(x, float(t.y) + 5.0f + v), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                               Common::Localization::GetString(t.key));
        }
        text.flush();

        for (int i = 0; i < page.iconCount && i < 2; i++) {
            const Icon& icon = page.icons[i];
            // An icon's stored x and y are its centre, so 26 pixels are taken off each to place
            // the frame, which then falls with the text.
            Elements::DrawFrame(sheet, icon.kind == kIconSquare ? "sqButton" : "xButton", float(icon.x) - 26.0f,
                                float(icon.y) - 26.0f + v);
        }
    }

    float p = arrowPhase;
    // u rises from 0 to 1 over the first half of the cycle and falls back over the second, and a
    // eases it to between 0 and 4 pixels. Both arrows move inward by a.
    float u = p <= 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    float a = Common::Tween::QuadEaseInOut(u, 0.0f, 4.0f, 1.0f);
    Elements::DrawFrame(sheet, "Side_ArrowL", 146.0f + a, 448.0f, leftAlpha);
    Elements::DrawFrame(sheet, "Side_ArrowR", 1728.0f - a, 448.0f, rightAlpha);

    Elements::Title::Draw(game, "HowToPlay", fade);
    Elements::DrawFrame(sheet, "velmorack_logo", 1500.0f, 87.0f);
}

}  // namespace HowToPlay
}  // namespace Menu
