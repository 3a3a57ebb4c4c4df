/*
 * Builds and plays the end screen from a finished match's Result. The constructor loads the sprite
 * sheets for the two- or four-player layout and makes three spotlight materials. It also fills the
 * name and rating strings, may unlock an achievement from the team luck total, and advances the
 * shared win streak. The module calls Update once per fixed 1/60 s step; it advances the clock
 * that drives the slide-in easing, the random camera flash and the flare flicker, and it sets
 * Finished when a button is pressed after the first second. Draw layers the backdrop, crowd,
 * spotlights, players, texts and flares, then fades the screen in over the first half second.
 */
#include <algorithm>
#include <cmath>

#include "Input.h"
#include "Session.h"
#include "Social.h"
#include "SpriteSheet.h"
#include "Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Render.h"
#include "games/Skelvanti/Scenery.h"

namespace Skelvanti {

namespace {

// Indexed by a player's head number 0 to 7; the chosen string is also the frame name looked up in
// the names sheet.
const char* const kNames[8] = {"Kelvo", "Ovrid", "Brommel", "Tarvik", "Quibbs", "ZORT", "Lunmira", "Drabb"};
// Indexed by a player's award; anything outside 0 to 18 shows the first entry, and the string is
// looked up as a frame in the rankings sheet.
const char* const kRatings[19] = {"None",       "Inaccurate", "Violent",    "Victim",  "Suicidal",
                                  "Highjumper", "Goalscorer", "Aggressive", "Passive", "Ballhog",
                                  "Quickwin",   "Owngoal",    "Warrior",    "Accurate", "Hero",
                                  "Goat",       "Goalhog",    "Goaltender", "Offside"};

// Returns null for a missing sheet, a null or empty name, an unknown frame or a frame without a
// record, so _Place draws nothing in any of these cases.
const SpriteFrame* FrameOf(SpriteSheet* sheet, const char* name) {
    if (!sheet || !name || !name[0]) return nullptr;
    const SpriteFrame* f = sheet->GetSpriteFrame(name);
    return f && f->record ? f : nullptr;
}

// The four-player podium: bodies of 240 x 450 pixels standing on the podium
// (winners) and the floor (losers), 400 pixels apart so that their names fit
// under them.
const float kWinnerX[2] = {1200.0f, 1580.0f}, kWinnerY = 394.0f;
// Losers slide in from 800 and 900 pixels left of their place, twice as far as the winners' 400.
const float kLoserX[2] = {120.0f, 520.0f}, kLoserY[2] = {470.0f, 494.0f}, kLoserSlide[2] = {800.0f, 900.0f};

// Each call allocates a sheet that the destructor deletes.
SpriteSheet* Load(const char* name) {
    char path[128];
    brisvel::String_Printf(path, sizeof path, "Textures/skelvanti/endscreen/%s", name);
    return new SpriteSheet(path);
}

}  // namespace

// Players on side -1 add their luck, players on side 1 subtract it, and others count nothing. The
// two-player sum is doubled; for example, luck 10 against 8 gives 4.
int VictoryScene::LuckTotal(bool fourPlayers) {
    int luck = 0;
    for (const Common::Session::Player& p : Common::Session::Get()->players) {
        if (p.side == Common::Session::Side(-1)) luck += p.luck;
        else if (p.side == Common::Session::Side(1)) luck -= p.luck;
    }
    return fourPlayers ? luck : 2 * luck;
}

int VictoryScene::NextStreak(int streak, int rightWon) {
    // Positive streaks count left wins and negative ones count right wins, capped at 10 each way,
    // and a win by the other side resets the streak to 0. Example: -3 followed by a right win
    // gives -4; followed by a left win it gives 0.
    if (streak == 0) return rightWon ? -1 : 1;
    if (streak < 0) return rightWon ? std::max(-10, streak - 1) : 0;
    return rightWon ? 0 : std::min(10, streak + 1);
}

VictoryScene::VictoryScene(const Result& r) : result(r) {
    // Only the low byte of fourPlayers picks the layout.
    const bool four = (result.fourPlayers & 0xFF) != 0;
    additive = Load("additive.ssht");
    additive->SetBlendMode(brisvel::FragmentBlendMode(2));
    elements = Load("elements.ssht");
    nameSheet = Load("names.ssht");
    numbers = Load("numbers.ssht");
    rankings = Load("rankings.ssht");
    if (four) {
        winners = Load("4Pwinnersleft.ssht");
        winnersRight = Load("4Pwinnersright.ssht");
        losers = Load("4Plosersback.ssht");
        losersFront = Load("4Plosersfront.ssht");
    } else {
        winners = Load("winners.ssht");
        losers = Load("losers.ssht");
    }
    // One spotlight picture under three blend modes: darkening the stage's
    // edges, then adding light, then a soft wash over the players.
    brisvel::Resource* light = brisvel::Resource_LoadFromFile("Textures/skelvanti/endscreen/spotlight.qztex");
    if (light && light->getType() == brisvel::kResourceTypeTexture) {
        brisvel::Texture* texture =
            brisvel::Texture::LoadFromResource(static_cast<brisvel::TextureResource*>(light), 0);
        static const brisvel::FragmentBlendMode kModes[3] = {4, 2, 1};
        for (int i = 0; i < 3; ++i) spotlights[i] = brisvel::Material::CreateFromTexture(texture, kModes[i]);
        // The texture reference is dropped once all three materials are made.
        texture->release();
    }
    if (light) light->release();
    CalculateRatingStrings();

    const int luck = LuckTotal(four);
    brisvel::Kernel_Log("LUCKTOTAL: %d", luck);
    // A total of exactly 36 with the right team winning gives 1, and -36 with the left team
    // winning gives -1; every player on that side gets the achievement.
    const int lucky = luck == 36 && result.rightWon == 1 ? 1 : luck == -36 && result.rightWon == 0 ? -1 : 0;
    if (lucky)
        for (const Common::Session::Player& p : Common::Session::Get()->players)
            if (p.side == Common::Session::Side(lucky)) {
                brisvel::Kernel_Log(lucky == 1 ? "UNLOCKING TROPHY FOR RIGHT TEAM" : "UNLOCKING TROPHY FOR LEFT TEAM");
                Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement4, p.controller);
            }
    // The streak lives in Assets, so it carries over from one end screen to the next.
    Assets::winStreak = NextStreak(Assets::winStreak, result.rightWon);
}

VictoryScene::~VictoryScene() {
    for (SpriteSheet* s : {additive, elements, nameSheet, numbers, rankings, winners, losers, winnersRight, losersFront})
        delete s;
    for (brisvel::Material* m : spotlights)
        if (m) m->release();
}

void VictoryScene::_DrawSpotlight(int i, float alpha) {
    if (!spotlights[i]) return;
    TextureDraw::Rectangle screen = {0.0f, 0.0f, 1920.0f, 1080.0f};
    TextureDraw::Draw(spotlights[i], &screen, 0.5f, nullptr, alpha, TextureDraw::kFlipNone);
}

void VictoryScene::CalculateRatingStrings() {
    const int n = (result.fourPlayers & 0xFF) ? 4 : 2;
    for (int i = 0; i < n; ++i) {
        int head = result.heads[i], award = result.awards[i];
        if (head >= 0 && head < 8) brisvel::String_Copy(names[i], kNames[head], sizeof names[i]);
        brisvel::String_Copy(ratings[i], kRatings[award >= 0 && award < 19 ? award : 0], sizeof ratings[i]);
    }
}

void VictoryScene::Update() {
    // One call runs per 1/60 s step. Input is ignored for the first second; after that, Finished
    // is true only on a step where a button is pressed and back is not.
    time += 1.0f / 60.0f;
    if (time > 1.0f) {
        finished = Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm) ||
                   Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny);
        if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) finished = false;
    }
    // eased drives every slide: _Place offsets each sprite by (eased - 1) times its slide, so at
    // eased 0 a sprite with a 400 slide sits 400 pixels left and at eased 1 it sits in place.
    eased = Common::Tween::ExpoEaseOut(time, 0.0f, 1.0f, 8.0f);
    if (--flashCountdown < 0) {
        // When the countdown drops below zero it restarts at 5 to 50 steps and the flash moves to
        // x 0 to 1920, y 450 to 550; Draw shows the flash only on the step where the count is 3.
        flashCountdown = 5 + brisvel::rand() % 46;
        flashX = float(brisvel::rand() % 1921);
        flashY = float(450 + brisvel::rand() % 101);
    }
    // Toggled every step, which gives the flares their alternate-step brightness.
    flicker = !flicker;
}

void VictoryScene::_Place(SpriteSheet* sheet, const char* name, float x, float y, float slide) {
    const SpriteFrame* f = FrameOf(sheet, name);
    if (!f) return;
    const SpriteRecord* r = f->record;
    TextureDraw::DrawOptions o = {};
    o.srcX = float(r->x), o.srcY = float(r->y), o.srcWidth = float(r->width), o.srcHeight = float(r->height);
    // Sprites are drawn at 1.5 times their source size, shifted by the frame's offsets.
    o.destX = x + (eased - 1.0f) * slide + float(r->offsetX);
    o.destY = y + float(r->offsetY);
    o.destWidth = 1.5f * float(r->width);
    o.destHeight = 1.5f * float(r->height);
    o.depth = 0.5f;
    o.color = 0xFFFFFFFFu;
    o.srcWidthScale = o.srcHeightScale = 1.0f;
    o.frame = f;
    TextureDraw::Draw(&o);
}

void VictoryScene::_Draw2Player() {
    const bool right = result.rightWon == 1;
    char head[16];
    _Place(winners, right ? "Winner-Body-Team2" : "Winner-Body-Team1", 1168.0f, 214.0f, 400.0f);
    const int winHead = right ? result.heads[1] : result.heads[0];
    const int loseHead = right ? result.heads[0] : result.heads[1];
    // Each head has ten frames (its poses in play); its upright one is the head number times 10.
    brisvel::String_Printf(head, sizeof head, "head_%03d", winHead * 10);
    if (winHead >= 0) _Place(elements, head, 1328.5f, 254.0f, 400.0f);
    _Place(elements, "poletop", 1625.5f, 180.0f, 400.0f);
    _Place(losers, right ? "Loser-Body-Team1" : "Loser-Body-Team2", -200.0f, 604.0f, 800.0f);
    brisvel::String_Printf(head, sizeof head, "head_%03d", loseHead * 10);
    if (loseHead >= 0) _Place(elements, head, 320.0f, 399.0f, 800.0f);
}

void VictoryScene::_Draw4Player() {
    const bool right = result.rightWon == 1;
    // A head sits on its body's shoulders, 72 pixels in.
    _Place(losers, right ? "4PLosingTeam1" : "4PLosingTeam2", kLoserX[0], kLoserY[0], kLoserSlide[0]);
    _Place(winners, right ? "4PWinningTeam2" : "4PWinningTeam1", kWinnerX[0], kWinnerY, 400.0f);
    _Place(losersFront, right ? "4PLosingTeam1" : "4PLosingTeam2", kLoserX[1], kLoserY[1], kLoserSlide[1]);
    _Place(winnersRight, right ? "4PWinningTeam2" : "4PWinningTeam1", kWinnerX[1], kWinnerY, 400.0f);
    char head[16];
    for (int i = 0; i < 4; ++i) {
        // Odd indices are the right team, and j picks the first or second slot. Example: i 3 with
        // the right team winning puts the head at 1652, 403.
        const bool winner = (i % 2 == 1) == right;
        const int h = result.heads[i], j = i / 2;
        if (h < 0) continue;
        brisvel::String_Printf(head, sizeof head, "head_%03d", h * 10);  // the head's upright frame
        if (winner) _Place(elements, head, kWinnerX[j] + 72.0f, kWinnerY + 9.0f, 400.0f);
        else _Place(elements, head, kLoserX[j] + 72.0f, kLoserY[j] + 9.0f, kLoserSlide[j]);
    }
}

void VictoryScene::_DrawTexts() {
    const bool four = (result.fourPlayers & 0xFF) != 0;
    const bool right = result.rightWon == 1;
    // The winners' team name top right, clear of the stars; the losers' above
    // their score.
    _Place(elements, right ? "Benders-Text" : "Vaulters-Text", 1450.0f, 24.0f, 400.0f);
    _Place(elements, right ? "Vaulters-Text" : "Benders-Text", 200.0f, 110.0f, 800.0f);
    // Scores: the winner's and the loser's.
    const int winScore = right ? result.rightScore : result.leftScore;
    const int loseScore = right ? result.leftScore : result.rightScore;
    // The scores slide left into place: at eased 0 the winner's sits at 1449, and at eased 1 at
    // 1249.
    Render::DrawNumber(winScore, right ? 1 : 0, 1249.0f - (eased - 1.0f) * 200.0f, 232.0f, 204.0f, numbers);
    Render::DrawNumber(loseScore, right ? 0 : 1, 423.0f - (eased - 1.0f) * 200.0f, 232.0f, 204.0f, numbers);
    // The streak as stars, rows of ten, sliding in from the left.
    const int streak = Assets::winStreak;
    const int stars = std::min(10, std::abs(streak));
    for (int i = 0; i < stars; ++i)
        _Place(elements, streak > 0 ? "Team0Star" : "Team1Star", 1010.0f + 42.0f * float(i % 10),
               83.0f + 42.0f * float(i / 10), 220.0f);
    // Names and ratings: the winners' on the podium's face, the losers' beside
    // them.
    const int n = four ? 4 : 2;
    for (int i = 0; i < n; ++i) {
        const bool winner = (i % 2 == 1) == right;
        float x = winner ? 1200.0f : 520.0f, y = winner ? 860.0f : 620.0f;
        // With four players, each name sits 60 pixels left of its body's slot, winners at y 860
        // and losers at y 950.
        if (four) x = (winner ? kWinnerX[i / 2] : kLoserX[i / 2]) - 60.0f, y = winner ? 860.0f : 950.0f;
        _Place(nameSheet, names[i], x, y, winner ? 400.0f : 800.0f);
        _Place(rankings, ratings[i], x, y + 60.0f, winner ? 400.0f : 800.0f);
    }
}

void VictoryScene::_DrawFlares() {
    const SpriteFrame* f = FrameOf(additive, "Flare-Transparent-Additive");
    if (!f) return;
    static const float kPlace[5] = {0.1f, 0.2f, 0.35f, 0.55f, 0.85f};
    static const float kSize[5] = {0.125f, 0.25f, 0.125f, 0.5f, 1.0f};
    static const float kAlpha[5] = {0.8f, 0.3f, 0.5f, 0.6f, 0.4f};
    const SpriteRecord* r = f->record;
    for (int k = 0; k < 5; ++k) {
        const float p = kPlace[k], s = kSize[k];
        TextureDraw::DrawOptions o = {};
        o.srcX = float(r->x), o.srcY = float(r->y), o.srcWidth = float(r->width), o.srcHeight = float(r->height);
        // Each flare is centred on (1000p + 504, 1080p) with a size of 450s by 408s. Example for k
        // 4: left 1129, top 714, starting 4000 pixels left of its place.
        o.destX = 1000.0f * p + 504.0f - 225.0f * s + (10000.0f * p - 4500.0f) * (eased - 1.0f) + float(r->offsetX);
        o.destY = 1080.0f * p - 204.0f * s + float(r->offsetY);
        o.destWidth = 450.0f * s;
        o.destHeight = 408.0f * s;
        o.depth = 0.5f;
        // Example for k 0: 120 times 0.8 is 96, or 123 on flicker steps.
        const int alpha = std::min(255, int(120.0f * kAlpha[k]) + (flicker ? 27 : 0));
        o.color = (brisvel::Color32(alpha) << 24) | 0xFFFFFFu;
        o.srcWidthScale = o.srcHeightScale = 1.0f;
        o.frame = f;
        TextureDraw::Draw(&o);
    }
}

void VictoryScene::Draw() {
    _Place(elements, "Static-Backdrop", 0.0f, 0.0f, 0.0f);
    // The crowd drifts from x 0 at eased 0 to x -288 at eased 1.
    _Place(elements, "Transparent-Crowd-Multiply", -288.0f * (eased - 1.0f) - 288.0f, 322.0f, 0.0f);
    if (flashCountdown == 3) _Place(additive, "CameraFlash-Additive", flashX - 150.0f, flashY - 150.0f, 0.0f);
    // Layer order: the darkening spotlight, then bodies and heads, then the additive and wash
    // spotlights, with texts and flares on top.
    _DrawSpotlight(0, 0.4f);
    if (result.fourPlayers & 0xFF) _Draw4Player();
    else _Draw2Player();
    _DrawSpotlight(1, 0.3f);
    _DrawSpotlight(2, 0.5f);
    _DrawTexts();
    _DrawFlares();
    // Fades in over the first half second; for example, time 0.25 gives 0.5.
    if (time < 0.5f) Render::FadeScreen(1.0f - 2.0f * time);
}

}  // namespace Skelvanti
