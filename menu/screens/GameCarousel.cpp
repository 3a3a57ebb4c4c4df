/*
 * Implements the four illustrated game pages and the carousel screen that shows one of them at a
 * time. A GamePage builds its animations from a definition table and steps them on each update. It
 * also advances its phases, wrapping them back below 1. It draws a game-coloured fill, then its
 * art table, then the subclass's DrawExtras, then the corner logo. The carousel owns the four
 * pages and the pager. Each update it asks the pager which game is wanted, runs a transition up to
 * 1 before it switches the shown page and rebuilds the list, and then handles back, list choices
 * and the page's own update. Draw gives the page the larger of fade and transition, so a page
 * change reuses the page's own fade-out motion.
 */
#include "menu/screens/GameCarousel.h"

#include <cmath>
#include <cstdio>

#include "common/Input.h"
#include "common/Save.h"
#include "common/Session.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/screens/Arena.h"

namespace Menu {

// --- GamePage -------------------------------------------------------------------

GamePage::GamePage(Main::SelectGame::Game g, const AnimationDef* defs, int count, const float* r, int phaseCount_,
                   const Art* art_, int artCount_)
    : game(g), animationCount(count), phaseCount(phaseCount_), art(art_), artCount(artCount_) {
    // Only the first count slots, and at most kMaxAnimations, are filled. The other slots keep
    // their null default, which the destructor relies on.
    for (int i = 0; i < count && i < kMaxAnimations; ++i)
        animations[i] = new Elements::Animation(defs[i].name, defs[i].count, defs[i].first);
    // Rates past phaseCount stay zero, and r is never read when phaseCount is 0, so Tamblo can
    // pass nullptr.
    for (int i = 0; i < phaseCount && i < kMaxPhases; ++i) rates[i] = r[i];
}

GamePage::~GamePage() {
    // Walks all kMaxAnimations slots, not just animationCount; the unused slots are null, and
    // deleting null does nothing.
    for (Elements::Animation* a : animations) delete a;
}

int GamePage::Update(float dt, Sound*) {
    // The controller lights are set to the game's colour on every update, so they follow the page
    // being stepped.
    Common::Input::SetLightColorAll(GetGameColor32(game));
    Common::Input::SaturateLightColorAll();
    for (int i = 0; i < animationCount; ++i) animations[i]->Update(dt);
    for (int i = 0; i < phaseCount; ++i) {
        // Phase i makes one cycle every 1/rates[i] units of dt; at rate 1/6 with dt 1/60, a phase
        // gains 1/360 per frame and cycles in 6 units.
        phases[i] += rates[i] * dt;
        while (phases[i] > 1.0f) phases[i] -= 1.0f;
    }
    // The page never leaves on its own; the carousel decides every screen change.
    return kResultBaseStay;
}

void GamePage::DrawArt(const Art& a, float fade, SpriteSheet* sheet, float extraX, float extraY) {
    // The art leaves by d times fade squared: with fade 0.5 and dx 900 it sits 225 px right of x,
    // and at fade 0 it is exactly at (x, y).
    float x = Common::Tween::QuadEaseIn(fade, a.x, a.dx, 1.0f) + extraX;
    float y = Common::Tween::QuadEaseIn(fade, a.y, a.dy, 1.0f) + extraY;
    // A named frame wins over the animation index; an index outside 0..animationCount-1 draws
    // nothing.
    if (a.frame)
        Elements::DrawFrame(sheet, a.frame, x, y);
    else if (a.animation >= 0 && a.animation < animationCount)
        Elements::DrawFrame(animations[a.animation]->GetFrame(sheet), x, y);
}

// Draw order is back to front: a full 1920x1080 fill, the art table, the extras, then the logo
// over everything.
void GamePage::Draw(float fade, SpriteSheet* sheet) {
    brisvel::RealColor c = GetGameColor(game);
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), c);
    for (int i = 0; i < artCount; ++i) DrawArt(art[i], fade, sheet);
    DrawExtras(fade, sheet);
    Elements::DrawFrame(sheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
}

// --- Drossifax ------------------------------------------------------------------

namespace Drossifax {
namespace {
// These indices must follow the order of kAnimations, which GamePage turns into its animations
// array.
enum { kApeAngry, kApeHanging, kBall, kFish, kHair };
const GamePage::AnimationDef kAnimations[] = {{"ape_angry/ape_angry", 74, 1},
                                              {"ape_hanging/ape_hanging", 40, 1},
                                              {"ball/ball", 9, 1},
                                              {"fish_jump/fish_jump", 43, 1},
                                              {"woman/woman_hair/hairs", 11, 1}};
// Phases 0 to 2 drive the bounce and splash of the three figures, and phase 3 drives the sea's
// sway.
const float kRates[] = {1.0f / 6.0f, 1.0f / 8.0f, 1.0f / 7.0f, 1.0f / 3.0f};
// The island's foot, then the sea (drawn in DrawExtras), then the rest of the island.
const GamePage::Art kIslandBottom = {"island/wave_island_bottom", -1, 1000, 700, 0, 900};
// Drawn after the sea rows, so these pieces cover the waves.
const GamePage::Art kIslandAbove[] = {
    {"island/mask", -1, 1000, 640, 0, 900},
    {"island/wave_island_top", -1, 1000, 560, 0, 900},
    {"water_plants/water_plants", -1, 980, 860, 0, 700},
    {"tree_in_water/tree_in_water", -1, 1620, 330, 900, 0},
};
}  // namespace

// The art table is null with a count of 0, so all of this page's art comes from DrawExtras, where
// the sea can be slotted between island pieces.
Screen::Screen() : GamePage(Main::SelectGame::Drossifax, kAnimations, 5, kRates, 4, nullptr, 0) {}

float Screen::_GetBounce(int i) const {
    // This is a triangle wave over the phase: 0 at phase 0, -30 (30 px up) at 0.5, and back to 0
    // at 1. At phase 0.25, t is 0.5, which gives -15, and phase 0.75 also gives -15.
    float t = 2.0f * phases[i];
    return t <= 1.0f ? Common::Tween::Linear(t, 0.0f, -30.0f, 1.0f) : Common::Tween::Linear(2.0f - t, 0.0f, -30.0f, 1.0f);
}

void Screen::_DrawSplash(SpriteSheet* sheet, int i, int x, int y) {
    // The splash plays only during the first 80 % of the figure's cycle.
    if (phases[i] >= 0.8f) return;
    char name[48];
    // The frame number runs from 1 to 55: phase 0.4 gives int(28.5) = 28, which formats as
    // splash0028.
    std::snprintf(name, sizeof name, "splasher/splash%04d", int(phases[i] / 0.8f * 55.0f + 1.0f));
    Elements::DrawFrame(sheet, name, float(x), float(y));
}

void Screen::DrawExtras(float fade, SpriteSheet* sheet) {
    // Squaring fade matches DrawArt's easing for the pieces that are drawn directly.
    float e = fade * fade;
    DrawArt(kIslandBottom, fade, sheet);
    // Five rows of sea, neighbours swaying against each other. The wave art
    // repeats every 100 px and its ends lie off screen, so the 600-px jump at
    // the end of each cycle does not show.
    float sway = 600.0f * (phases[3] - 0.5f);
    // Odd rows take the opposite sway; rows are 40 px apart and sink by 900 px times fade squared.
    for (int row = 0; row < 5; ++row)
        Elements::DrawFrame(sheet, "island/waveform", -440.0f + (row % 2 ? -sway : sway),
                            760.0f + 40.0f * float(row) + 900.0f * e);
    for (const Art& a : kIslandAbove) DrawArt(a, fade, sheet);
    // A save setting hides both apes.
    if (!Common::Save::Get()->menuNoMonkeys) {
        DrawArt({nullptr, kApeAngry, 1320, 300, 1400, 0}, fade, sheet);
        // Hanging from the tree's crown, below the product name in the corner.
        DrawArt({nullptr, kApeHanging, 1600, 300, 0, -900}, fade, sheet);
    }
    // Three figures, each bouncing, each with a splash below it.
    const float figures[3][2] = {{1100, 520}, {1300, 560}, {1500, 540}};
    for (int i = 0; i < 3; ++i) {
        // The figures sink by 1200 px times fade squared, faster than the sea.
        float y = figures[i][1] + 1200.0f * e;
        // The splash is placed from the unbounced y, so it stays on the water while the figure
        // bounces.
        _DrawSplash(sheet, i, int(figures[i][0]) - 20, int(y) + 180);
        float b = _GetBounce(i);
        // On figure 1 the ball is drawn between the body and the hands, so the hands cover it.
        switch (i) {
            case 0:
                Elements::DrawFrame(sheet, "woman/woman_static/woman", figures[i][0], y + b);
                Elements::DrawFrame(animations[kHair]->GetFrame(sheet), figures[i][0], y + b);
                break;
            case 1:
                Elements::DrawFrame(sheet, "big_guy/big_guy_static/big_guy", figures[i][0], y + b);
                Elements::DrawFrame(animations[kBall]->GetFrame(sheet), figures[i][0] + 40.0f, y + b - 60.0f);
                Elements::DrawFrame(sheet, "big_guy/big_guy_hands/big_guy_hands", figures[i][0], y + b);
                break;
            default:
                Elements::DrawFrame(sheet, "skinny_guy/skinny_guy", figures[i][0], y + b);
                Elements::DrawFrame(animations[kBall]->GetFrame(sheet), figures[i][0] + 30.0f, y + b - 60.0f);
                break;
        }
    }
    // The fish shows only while fade is below 0.2 and thins out as fade rises: fade 0.1 gives
    // alpha 0.5.
    if (fade < 0.2f) Elements::DrawFrame(animations[kFish]->GetFrame(sheet), 1180.0f, 700.0f, 1.0f - fade / 0.2f);
    // The title stays opaque up to fade 0.5, then fades linearly to 0 at fade 1; fade 0.75 gives
    // 0.5.
    float titleAlpha = fade <= 0.5f ? 1.0f : 1.0f - 2.0f * (fade - 0.5f);
    Elements::DrawFrame(sheet, "drx_font/drx_logo", 190.0f, 290.0f, titleAlpha);
}
}  // namespace Drossifax

// --- Pennet ---------------------------------------------------------------------

namespace Pennet {
namespace {
// These indices must follow the order of kAnimations.
enum { kCandle, kDoggy, kHead, kEyes, kLady, kGears, kHand };
const GamePage::AnimationDef kAnimations[] = {
    {"candle_elements/candle_burn/candle_top", 9, 1},
    {"doggy/doggy_playing", 41, 1},
    {"gentleman_elements/gentleman_head/gentlem_head", 48, 1},
    {"pennet_badge/pennet_badge_eyes/qennet_badge_eyes", 59, 1},
    {"lady_with_a_chair/lady_with_a_chair", 23, 1},
    {"automaton_elements/automaton_gears/automaton_gears", 10, 1},
    {"automaton_elements/automaton_hands/automaton_hand", 10, 1}};
const float kRates[] = {0.25f};
// Table order is draw order; each animated part comes after its static body so it is drawn on top.
const GamePage::Art kArt[] = {
    {"background_ptn/backgrd_pattern", -1, 960, 300, 0, 1200},
    {"scale/scale", -1, 900, 820, 0, 600},
    {"candle_elements/candle_stick/candle_stick", -1, 1000, 560, 0, 900},
    {nullptr, kCandle, 1000, 500, 0, 900},
    {"gentleman_elements/gentleman_torso/gentleman_torso", -1, 1150, 480, 0, 1100},
    {nullptr, kHead, 1170, 380, 0, 1100},
    {"pennet_badge/pennet_badge", -1, 1400, 280, 0, -900},
    {nullptr, kEyes, 1440, 320, 0, -900},
    {nullptr, kLady, 1550, 500, 1000, 0},
    {nullptr, kDoggy, 1500, 860, 0, 600},
    {"pennet_logo_font/pennet_logo", -1, 190, 290, -1200, 0},
    {"automaton_elements/automaton/automaton", -1, 1700, 600, 900, 0},
    {nullptr, kGears, 1720, 640, 900, 0},
    {nullptr, kHand, 1690, 700, 900, 0},
};
}  // namespace
Screen::Screen()
    : GamePage(Main::SelectGame::Pennet, kAnimations, 7, kRates, 1, kArt, int(sizeof kArt / sizeof kArt[0])) {}

void Screen::DrawExtras(float fade, SpriteSheet* sheet) {
    // Three notes drift along the scale, a third of a cycle apart, rising and
    // falling as they go.
    for (int j = 0; j < 3; ++j) {
        // The offsets 0, 1/3 and 2/3 are wrapped into 0..1: phase 0.8 with j = 1 gives 0.133, so x
        // is about 987 and y is about 670.
        float p = phases[0] + float(j) / 3.0f;
        p -= float(int(p));
        float x = 920.0f + 500.0f * p;
        // The minus sign makes a note rise on screen in the first half of its trip and dip in the
        // second.
        float y = 700.0f - 40.0f * std::sin(2.0f * 3.14159265f * p);
        DrawArt({"pennet_notes_single/pennet_note", -1, x, y, 0, 900}, fade, sheet);
    }
}
}  // namespace Pennet

// --- Skelvanti ------------------------------------------------------------------

namespace Skelvanti {
namespace {
enum { kWaterfall, kBalloon, kLaces, kLogo, kCloud };
const GamePage::AnimationDef kAnimations[] = {{"mountain_waterfall/waterfall_stream", 4, 1},
                                              {"balloon/balloon", 50, 1},
                                              {"skelvanto_guy/laces", 4, 1},
                                              {"skelvanti_logo/Skelvanti_logo_0", 40, 0},
                                              {"rain_cloud/cloud", 40, 1}};
// Phase 1 drives the dragon and phase 2 drives the rider.
const float kRates[] = {1.0f / 13.0f, 0.1f, 0.125f};
const GamePage::Art kArt[] = {
    {"cloud_static/cloud", -1, 1100, 150, 0, -700},
    {nullptr, kCloud, 1500, 120, 0, -700},
    {"landscape/landscape", -1, 900, 620, 0, 800},
    {"mountain_waterfall/waterfall_mountain", -1, 1300, 400, 0, 900},
    {nullptr, kWaterfall, 1360, 520, 0, 900},
    {nullptr, kBalloon, 1650, 250, 0, -900},
    {"skelvanti_title_font/kv_font", -1, 190, 290, -1200, 0},
    {nullptr, kLogo, 190, 470, -1200, 0},
    {"skelvanto_guy/skelvanto_static", -1, 1050, 560, 0, 900},
    {nullptr, kLaces, 1110, 840, 0, 900},
};
}  // namespace
Screen::Screen()
    : GamePage(Main::SelectGame::Skelvanti, kAnimations, 5, kRates, 3, kArt, int(sizeof kArt / sizeof kArt[0])) {}

void Screen::DrawExtras(float fade, SpriteSheet* sheet) {
    // The dragon flies round a triangle once per cycle of the second phase.
    const brisvel::Vector2 corners[3] = {{1200.0f, 200.0f}, {1450.0f, 330.0f}, {1280.0f, 400.0f}};
    float p = phases[1];
    brisvel::Vector2 pos;
    // The three legs last 0.35, 0.35 and 0.3 of the cycle, so each leg ends on its corner at its
    // boundary. At p 0.5 the dragon is 0.15/0.35 of the way from corner 1 to corner 2, at about
    // (1377, 360).
    if (p < 0.35f)
        pos = Common::Tween::TweenPos(p, corners[0], corners[1], 0.35f, Common::Tween::Linear);
    else if (p < 0.7f)
        pos = Common::Tween::TweenPos(p - 0.35f, corners[1], corners[2], 0.35f, Common::Tween::Linear);
    else
        pos = Common::Tween::TweenPos(p - 0.7f, corners[2], corners[0], 0.3f, Common::Tween::Linear);
    float e = fade * fade;
    Elements::DrawFrame(sheet, "dragon_flyer/dragon0001", pos.x, pos.y - 900.0f * e);
    // The rider bounces up and rests until his cycle restarts.
    float angle = Common::Tween::BounceEaseOut(phases[2], 0.0f, 0.174f, 0.25f) - 2.0f * e;
    // The rider sinks by 600 px times fade squared.
    Elements::DrawFrameEx(sheet->GetSpriteFrame("bear_rider/bear_00000"), 1650.0f, 650.0f + 600.0f * e, 0xFFFFFFFFu,
                          1.0f, angle, 80.0f, 160.0f);
}
}  // namespace Skelvanti

// --- Tamblo ---------------------------------------------------------------------

namespace Tamblo {
namespace {
// These indices must follow the order of kAnimations.
enum { kBall, kRobot, kBackLeft, kBackRight, kFrontLeft, kFrontRight, kHair, kSparkle, kRunnerLightning };
const GamePage::AnimationDef kAnimations[] = {
    {"hovering_ball/hovering_ball0", 21, 0},
    {"robot/roboter", 56, 1},
    {"team_player_back_left/lightning/light", 25, 1},
    {"team_player_back_right/lightning/light", 89, 1},
    {"team_player_front_left/lightning/lightning", 25, 1},
    {"team_player_front_right/lightning/light", 25, 1},
    {"team_player_front_left/hair_animation/hair", 10, 1},
    {"runner_complete/runner_line_sparkle/runner_sparkle", 28, 1},
    {"runner_complete/runner_lightning/runner_lightning", 25, 1}};
// The runner stands on its line right of the list and below its last item, so
// that neither it, its line nor their sparkle and lightning reach the words.
const GamePage::Art kArt[] = {
    {"runner_complete/runner_line/runner_line", -1, 0, 940, -2000, 0},
    {nullptr, kSparkle, 100, 930, -2000, 0},
    {"runner_complete/runner_character/runner", -1, 700, 740, -2000, 0},
    {nullptr, kRunnerLightning, 680, 740, -2000, 0},
    {"ball_socket/ball_socket", -1, 1250, 720, 0, 800},
    {"hovering_ball/ball_shadow", -1, 1270, 700, 0, 800},
    {nullptr, kBall, 1260, 560, 0, -1000},
    {"tamblo_font/tamblo_logo", -1, 190, 290, -1200, 0},
    {"robot/robo_shadow", -1, 1620, 820, 900, 0},
    {nullptr, kRobot, 1600, 560, 900, 0},
    {"team_player_back_left/team_player_back_left", -1, 1000, 420, 0, -900},
    {nullptr, kBackLeft, 1000, 420, 0, -900},
    {"team_player_back_right/team_player_back_right", -1, 1450, 420, 0, -900},
    {nullptr, kBackRight, 1450, 420, 0, -900},
    {"team_player_front_left/team_player_left_front", -1, 950, 640, 0, 900},
    {nullptr, kFrontLeft, 950, 640, 0, 900},
    {nullptr, kHair, 980, 610, 0, 900},
    {"team_player_front_right/team_member_f_r", -1, 1500, 640, 0, 900},
    {nullptr, kFrontRight, 1500, 640, 0, 900},
};
}  // namespace
// There are no phases and no DrawExtras override, so this page's art table is all it draws.
Screen::Screen()
    : GamePage(Main::SelectGame::Tamblo, kAnimations, 9, nullptr, 0, kArt, int(sizeof kArt / sizeof kArt[0])) {}
}  // namespace Tamblo

// --- GameCarousel ---------------------------------------------------------------

namespace GameCarousel {

// The page index doubles as the game value: Enter and Update index pages with the game number and
// pass it to SetGame.
Screen::Screen() : pager(new Elements::ScreenMenu) {
    pages[0] = new Drossifax::Screen;
    pages[1] = new Pennet::Screen;
    pages[2] = new Skelvanti::Screen;
    pages[3] = new Tamblo::Screen;
}

Screen::~Screen() {
    // The carousel owns its pages and pager and frees them here.
    for (GamePage* page : pages) delete page;
    delete pager;
}

void Screen::_ResetSessionData() {
    // Everything in the session data goes back to its defaults except the Tamblo font choice,
    // which is kept across the reset.
    Common::Session::Data* s = Common::Session::Get();
    brisvel::u8 font = s->tambloFontChoice;
    *s = Common::Session::Data();
    s->tambloFontChoice = font;
}

void Screen::_SetListOptions(int g) {
    // Item order fixes the indices that Update's switch maps to screens; the fourth item exists
    // only for Tamblo.
    list.ClearItems();
    list.AddItem("StartGame", g == Main::SelectGame::Pennet);
    list.AddItem("HowToPlay", false);
    list.AddItem("Options", false);
    if (g == Main::SelectGame::Tamblo) list.AddItem("CreateArena", false);
    list.ItemsFinished();
}

void Screen::Enter() {
    _ResetSessionData();
    int g = GetGame();
    // A game outside 0..3 falls back to 0, which keeps pages[game] in range.
    game = g >= 0 && g <= 3 ? g : 0;
    pager->Enter(game);
    _SetListOptions(game);
    // The transition starts at 0, so the page shows fully with no page change under way.
    transition = 0.0f;
}

int Screen::Update(float dt, Sound* sound) {
    int wanted = pager->Update(dt, sound);
    // The transition climbs by 3 per unit of dt, so a page change takes a third of a unit, or 20
    // frames at dt 1/60. After the switch, wanted equals game, so the transition falls back and
    // the new page eases in.
    if (wanted != game) {
        transition += 3.0f * dt;
        if (transition >= 1.0f) {
            transition = 1.0f;
            game = wanted;
            SetGame(Main::SelectGame::Game(game));
            _SetListOptions(game);
        }
    } else {
        transition -= 3.0f * dt;
        if (transition < 0.0f) transition = 0.0f;
    }
    // Back is checked before the list, so it wins over a choice made in the same frame.
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        return kScreenSelectGame;
    }
    switch (list.Update(dt, sound)) {
        case 0:
            if (sound) sound->Play(kSfxSelect);
            return kScreenTeams;
        case 1:
            if (sound) sound->Play(kSfxSelect);
            return kScreenHowToPlay;
        case 2:
            if (sound) sound->Play(kSfxSelect);
            return kScreenSettings;
        case 3:
            if (sound) sound->Play(kSfxSelect);
            return Arena::Screen::AdvanceToEditor();
        // With no choice this frame, only the shown page is stepped; the other pages keep their
        // phases.
        default: return pages[game]->Update(dt, sound);
    }
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    // With fade 0 and transition 0.6, the page is drawn as if faded to 0.6, its art partly moved
    // out.
    pages[game]->Draw(fade > transition ? fade : transition, sheet);
    pager->Draw(fade, sheet);
    // The list slides from x 222 at fade 0 to -478 at fade 1.
    list.Draw(Common::Tween::QuadEaseIn(fade, 0.0f, -700.0f, 1.0f) + 222.0f, 588.0f, sheet);
}

}  // namespace GameCarousel
}  // namespace Menu
