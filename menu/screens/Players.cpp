/*
 * Runs the player-select screen for Skelvanti, Tamblo and Drossifax. Enter places up to four
 * session players into boxes, taking the left and right sides in turn, and seeds each Box from the
 * session's picks or afresh. Each Update runs every Box: it advances the animations and walks the
 * box's state from character choice, through Drossifax's optional technique and jumps, to ready.
 * When all boxes are ready, a timer runs out over half a second and the picks and colours are
 * written back. Back from a box's first state, or from a pad no player holds, also writes them
 * back and leaves.
 */
#include "menu/screens/Players.h"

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
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/Random.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"

namespace Menu {
namespace Players {

namespace {

namespace Session = Common::Session;
using Common::Input::Button;
using Main::SelectGame::Game;

const float kPi = 3.14159265358979f;

// Indexed by character; entry 3 is the random pick, which has no technique and uses its own
// animation.
const char* const kDRXNames[4] = {"JOSHI", "POPO", "SARI", "RANDOM"};
const char* const kDRXKeys[4] = {"JoshiFlavour", "PopoFlavour", "SariFlavour", "RandomFlavour"};
const char* const kKVTNames[8] = {"KELVO", "OVRID", "BEAR", "SELVO", "QUIBBS", "ZORT", "LUNMIRA", "DRABB"};
const char* const kKVTKeys[8] = {"KelvoFlavor",  "OvridFlavor", "BearFlavor",    "BruskFlavor",
                                 "QuibbsFlavor", "ZORTFlavor",  "LunmiraFlavor", "DrabbFlavor"};
const char* const kTMBNames[3] = {"SCORER", "RUNNER", "TACKLER"};
const char* const kTMBKeys[3][2] = {{"TMBPlayerExplanationScorer1", "TMBPlayerExplanationScorer2"},
                                    {"TMBPlayerExplanationSprinter1", "TMBPlayerExplanationSprinter2"},
                                    {"TMBPlayerExplanationTackler1", "TMBPlayerExplanationTackler2"}};
// Two per character, read at character * 2 + technique.
const char* const kTechniques[6] = {"SKY HOOK", "DROSIBOLT", "OCEAN FIST", "PLEX", "SHADE KICK", "CYCLE CORK"};

// Four animations per Drossifax character, read at character * 4 plus 0 at rest, 1 when ready, and
// 2 or 3 for the two techniques; entry 12 serves the random pick.
const struct {
    const char* name;
    int count;
} kAnimations[Box::kAnimationCount] = {
    {"drx/sMonkIdle", 11},    {"drx/sMonkSelected", 10}, {"drx/sMonkCudgel", 26},  {"drx/sMonkAirCharge", 32},
    {"drx/sPopoIdle", 13},    {"drx/sPopoSelected", 8},  {"drx/sPopoOcean", 19},   {"drx/sPopoFlex", 26},
    {"drx/sSariIdle", 9},     {"drx/sSariSelected", 18}, {"drx/sSariGround", 24},  {"drx/sSariCork", 21},
    {"drx/questionmark", 1},
};

// Wrap subtracts 1 once, which keeps a phase under 1 as long as each step is below 1. Down lowers
// a value and stops at 0.
float Wrap(float v) { return v > 1.0f ? v - 1.0f : v; }
float Down(float v, float by) { return v - by < 0.0f ? 0.0f : v - by; }
bool Repeat(int pad, int b) { return Common::Input::ButtonRepeat(pad, Button(b)); }
bool Pressed(int pad, int b) { return Common::Input::ButtonPressed(pad, Button(b)); }

// Prepares a renderer and returns it so that a draw call can be chained.
brisvel::TextRenderer* Text(brisvel::TextRenderer& r, brisvel::Color32 color) {
    r.setTransform(brisvel::gIdentityMatrix);
    r.setColor(color);
    return &r;
}

}  // namespace

// The Skelvanti count includes one hidden character, which Box::Update leaves out until it is
// unlocked; any other game panics.
int NumCharacters() {
    switch (GetGame()) {
        case Main::SelectGame::Skelvanti: return 8;
        case Main::SelectGame::Tamblo: return 3;
        case Main::SelectGame::Drossifax: return 4;
        default: brisvel::Kernel_Panic("Invalid game");
    }
}

// --- Box --------------------------------------------------------------------------

Box::Box() {
    for (int i = 0; i < kAnimationCount; i++)
        animations[i].reset(new Elements::Animation(kAnimations[i].name, kAnimations[i].count, 0));
}

// shown starts equal to selected and flip starts at 0, so the box opens without a fade; jumps and
// luck are taken as given.
void Box::Setup(int character, int number, int j, int l) {
    selected = shown = character;
    technique = shownTechnique = 0;
    state = kCharacter;
    flip = 0.0f;
    leftKick = rightKick = readyBurst = 0.0f;
    circlePhase = idlePhase = spinPhase = textPhase = ringPhase = 0.0f;
    excitement = 0.0f;
    textLine = 0;
    jumps = j;
    luck = l;
    controllerNumber = number;
}

// A kick decays from 1 to 0 in 0.1 seconds, so this rises to 20 pixels half-way through and
// returns to 0, a short outward push of that arrow.
float Box::_GetJuice(int i) const { return 20.0f * std::sin(kPi * (i == 0 ? leftKick : rightKick)); }

// Character and ready are always visited. The other states exist only in Drossifax: technique when
// the save allows specials and the pick is not random, and jumps when drxChooseJumps is non-zero.
bool Box::_StateValid(int s, Game game, bool randomCharacter) {
    if (s == kCharacter || s == kReady) return true;
    if (game != Main::SelectGame::Drossifax) return false;
    const Common::Save::Game* save = Common::Save::Get();
    if (s == kTechnique) return save->drxChooseSpecials && !randomCharacter;
    if (s == kJumps) return save->drxChooseJumps != 0;
    return false;
}

// Steps past any invalid state strictly between kCharacter and kReady, then clamps to those two.
// With neither save flag set, a forward step from kCharacter lands directly on kReady.
int Box::NextState(int from, int direction) const {
    Game game = GetGame();
    bool random = game == Main::SelectGame::Drossifax && selected == 3;
    int s = from + direction;
    while (s > kCharacter && s < kReady && !_StateValid(s, game, random)) s += direction;
    if (s < kCharacter) s = kCharacter;
    if (s > kReady) s = kReady;
    return s;
}

int Box::Update(float dt, int characters, Session::Player player, Sound* sound, Elements::ColorSelect* colors) {
    Game game = GetGame();
    bool tamblo = game == Main::SelectGame::Tamblo;
    for (auto& a : animations) a->Update(2.0f * dt);
    circlePhase = Wrap(circlePhase + dt / 3.0f);
    // Gives each character its own idle period s, from 1.5 to 2.375 seconds; shown 1 gives k = 5
    // and s = 2.125.
    float k = float((shown * 5) % 8);
    float s = 1.5f + 0.125f * k;
    idlePhase = Wrap(idlePhase + dt / s);
    // At excitement 1 the spin runs 21 times faster.
    spinPhase = Wrap(spinPhase + dt * (1.0f + 20.0f * excitement) / (4.0f * s));
    ringPhase += dt / 8.0f;
    if (excitement > 0.0f) {
        // Excitement dies away in half a second in Tamblo and in an eighth of a second elsewhere,
        // and it speeds the ring while it lasts.
        excitement = Down(excitement, (tamblo ? 2.0f : 8.0f) * dt);
        ringPhase += 2.0f * dt * excitement;
    }
    ringPhase = Wrap(ringPhase);
    if (tamblo) {
        // Tamblo's explanation swaps between its two lines every four seconds.
        textPhase += dt / 4.0f;
        if (textPhase > 1.0f) {
            textPhase -= 1.0f;
            textLine ^= 1;
        }
    }
    leftKick = Down(leftKick, 10.0f * dt);
    rightKick = Down(rightKick, 10.0f * dt);
    readyBurst = Down(readyBurst, 8.0f * dt);

    // A change of pick raises flip to 1 in an eighth of a second. Only then does shown take the
    // new value and flip fall back, so Draw fades the old pick out and the new one in.
    if (shown == selected && shownTechnique == technique) {
        flip = Down(flip, 8.0f * dt);
    } else {
        flip += 8.0f * dt;
        if (flip >= 1.0f) {
            flip = 1.0f;
            shown = selected;
            shownTechnique = technique;
        }
    }

    int type = int(player.type);
    // Confirm, back and the move buttons below are chosen by the player's type, which must be 0, 1
    // or 2.
    if (type < 0 || type > 2) brisvel::Kernel_Panic("TODO, invalid session type!");
    int pad = player.controller;
    int confirm = 16 + type, back = 19 + type;
    int step = 0;
    // Skelvanti's luck changes only while a character is being chosen and stays within -9 to 9. A
    // non-zero step replaces confirm and back for that update.
    if (game == Main::SelectGame::Skelvanti && state == kCharacter) {
        step = Common::Input::VirtualLuck(player);
        luck += step;
        if (luck < -9) luck = -9;
        if (luck > 9) luck = 9;
    }
    if (step == 0) {
        if (Pressed(pad, confirm)) {
            excitement = 1.0f;
            // Confirm when already ready only plays the error sound and raises excitement.
            // Otherwise it moves to the next valid state and starts the ready burst.
            if (state == kReady) {
                if (sound) sound->Play(kSfxErrorShake);
            } else {
                state = NextState(state, +1);
                if (sound) sound->Play(kSfxSelect);
                readyBurst = 1.0f;
            }
        } else if (Pressed(pad, back)) {
            if (sound) sound->Play(kSfxBack);
            // Back from the first state returns 1, which makes the screen leave.
            if (state == kCharacter) return 1;
            state = NextState(state, -1);
            readyBurst = 0.0f;
            excitement = 1.0f;
        }
    }
    // No moves while a pick is fading or once the box is ready, so the wrapping and the jump clamp
    // below wait as well.
    if (flip > 0.0f || state == kReady) return 0;

    int left = type == 2 ? 15 : 3, right = type == 2 ? 13 : 1;
    int colorBack = type == 2 ? 26 : 24, colorForward = type == 2 ? 27 : 25;
    bool l = Repeat(pad, left), r = Repeat(pad, right);
    int oldSelected = selected, oldTechnique = technique, oldJumps = jumps;
    int move = (r ? 1 : 0) - (l ? 1 : 0);
    switch (state) {
        case kCharacter: selected += move; break;
        case kTechnique:
            // Either direction toggles between the two techniques; pressing both in the same
            // update leaves it unchanged.
            if (l) technique ^= 1;
            if (r) technique ^= 1;
            break;
        case kJumps: jumps += move; break;
        default: break;
    }
    // Colour changes apply to the player's team, 1 for the right side. The pad's light is set only
    // when it differs from the team's first colour.
    if (game == Main::SelectGame::Drossifax && colors) {
        int team = player.side == Session::kSideRight ? 1 : 0;
        if (Repeat(pad, colorBack)) colors->UpdateColor(team, Elements::kDirectionLeft, sound);
        if (Repeat(pad, colorForward)) colors->UpdateColor(team, Elements::kDirectionRight, sound);
        brisvel::Color32 c = colors->GetColor(team, 0);
        if (Common::Input::GetLightColor(pad) != c) Common::Input::SetLightColor(pad, c);
    }
    int count = characters;
    // While it is locked, the last Skelvanti character is left out of the wrap.
    if (game == Main::SelectGame::Skelvanti && !hiddenUnlocked) count--;
    if (count > 0) {
        // Each wrap past the end adds to wraps, and once wraps passes 2 the hidden character is
        // unlocked. With count 7, selected 7 wraps to 0.
        while (selected >= count) {
            selected -= count;
            if (++wraps > 2) hiddenUnlocked = true;
        }
        while (selected < 0) selected += count;
    }
    if (jumps < 3) jumps = 3;
    if (jumps > 9) jumps = 9;
    // Any actual change kicks the arrow that was pressed, restarts Tamblo's explanation on its
    // first line already past the fade-in, and plays one sound.
    if (selected != oldSelected || technique != oldTechnique || jumps != oldJumps) {
        if (l) leftKick = 1.0f;
        if (r) rightKick = 1.0f;
        textPhase = 0.1f;
        textLine = 0;
        excitement = 1.0f;
        if (sound) sound->Play(kSfxSidewaysSelect);
    }
    return 0;
}

void Box::Draw(SpriteSheet* menuSheet, SpriteSheet* playerSheet, int place, int x, int y,
               Elements::ColorSelect* colors) const {
    Game game = GetGame();
    brisvel::Color32 frameColor, lineColor;
    // Frame and line colours are set per game; any other game panics.
    switch (game) {
        case Main::SelectGame::Drossifax:
            frameColor = brisvel::Color32_Make(255, 177, 0, 255);
            lineColor = brisvel::Color32_Make(253, 238, 156, 255);
            break;
        case Main::SelectGame::Skelvanti:
            frameColor = brisvel::Color32_Make(1, 131, 128, 255);
            lineColor = brisvel::Color32_Make(91, 171, 149, 255);
            break;
        case Main::SelectGame::Tamblo:
            frameColor = brisvel::Color32_Make(141, 49, 102, 255);
            lineColor = brisvel::Color32_Make(222, 75, 135, 255);
            break;
        default: brisvel::Kernel_Panic("Invalid game for select player screen");
    }
    float fx = float(x), fy = float(y);
    auto frame = [&](const char* name) { return menuSheet ? menuSheet->GetSpriteFrame(name) : nullptr; };
    // Clamps a to 0..1 and puts it in the colour's top byte, replacing its alpha.
    auto withAlpha = [](brisvel::Color32 c, float a) {
        if (a < 0.0f) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        return (c & 0x00FFFFFFu) | (brisvel::Color32(a * 255.0f) << 24);
    };
    Elements::DrawFrameEx(frame("box/bginner"), fx + 49.0f, fy, frameColor);
    // The circle pulses between 0.4 and 0.8 alpha over three seconds and is hidden for Drossifax.
    float circleAlpha = game == Main::SelectGame::Drossifax ? 0.0f : 0.6f + std::sin(2.0f * kPi * circlePhase) / 5.0f;
    Elements::DrawFrameEx(frame("circle"), fx + 49.0f, fy, withAlpha(lineColor, circleAlpha));

    if (GetReady()) {
        // As readyBurst decays from 1, the halo grows from half to full size about (296, 178)
        // while its alpha, readyBurst squared, fades out.
        float f = 0.5f + 0.5f * std::sqrt(1.0f - readyBurst);
        const SpriteFrame* halo = frame("menu_halo/halo");
        float w = float(Elements::FrameWidth(halo)), h = float(Elements::FrameHeight(halo));
        Elements::DrawFrameEx(halo, fx + 296.0f - w * f / 2.0f, fy + 178.0f - h * f / 2.0f,
                              withAlpha(0xFFFFFFFFu, readyBurst * readyBurst), f);
    } else {
        Elements::DrawFrame(menuSheet, "arrow_l", fx - 12.0f - _GetJuice(0), fy + 99.0f);
        Elements::DrawFrame(menuSheet, "arrow_r", fx + 554.0f + _GetJuice(1), fy + 99.0f);
    }

    // place is the box's index, so even places, drawn on the left by Screen::Draw, are mirrored.
    // The tint comes from colour set place % 2 at index place / 2.
    bool mirrored = place % 2 == 0;
    float alpha = 1.0f - flip;
    brisvel::Color32 tint = colors ? colors->GetColor(place % 2, place / 2) : 0xFFFFFFFFu;
    const char* name = nullptr;
    const char* line = nullptr;
    float lineAlpha = 1.0f;
    char buffer[32];
    switch (game) {
        case Main::SelectGame::Skelvanti: {
            char body[24], head[24];
            // The body follows the box's place, and the head follows the shown character and
            // whether it is ready.
            std::snprintf(body, sizeof body, "kvt/body%d", place);
            std::snprintf(head, sizeof head, "kvt/head%d_%d", shown, GetReady() ? 1 : 0);
            TextureDraw::Flip f = mirrored ? TextureDraw::kFlipHorizontal : TextureDraw::kFlipNone;
            Elements::DrawFrameEx(frame(body), fx + 210.0f, fy + 83.0f, withAlpha(0xFFFFFFFFu, alpha), 1.0f, 0.0f,
                                  0.0f, 0.0f, f);
            Elements::DrawFrameEx(frame(head), fx + 210.0f, fy + 83.0f + std::sin(2.0f * kPi * idlePhase),
                                  withAlpha(0xFFFFFFFFu, alpha), 1.0f, 0.0f, 0.0f, 0.0f, f);
            name = kKVTNames[shown & 7];
            // While a character is being chosen, a non-zero luck replaces the flavour line, as in
            // LUCK: +3.
            if (state == kCharacter && luck != 0) {
                std::snprintf(buffer, sizeof buffer, "LUCK: %+d", luck);
                line = buffer;
            } else {
                line = Common::Localization::GetString(kKVTKeys[shown & 7]);
            }
            break;
        }
        case Main::SelectGame::Tamblo: {
            static const char* const kSquares[3] = {"tamblo/Square96x96", "tamblo/Square80x80",
                                                    "tamblo/Square128x128"};
            // (shown % 3 + 3) % 3 keeps the index within 0 to 2 even when shown is negative.
            const SpriteFrame* square = frame(kSquares[(shown % 3 + 3) % 3]);
            float w = float(Elements::FrameWidth(square)), h = float(Elements::FrameHeight(square));
            float turn = 2.0f * kPi * spinPhase;
            // Each square is centred in the largest one's 128-pixel box, so all three turn about the same point.
            Elements::DrawFrameEx(square, fx + 232.0f + (128.0f - w) / 2.0f, fy + 116.0f + (128.0f - h) / 2.0f,
                                  withAlpha(tint, alpha), 1.0f, turn, w / 2.0f, h / 2.0f);
            // The controller number is drawn 1-based and turns with the square about its own
            // centre.
            if (controllerNumber >= 0) {
                char number[32];  // room for any int
                std::snprintf(number, sizeof number, "tamblo/Number%d", controllerNumber + 1);
                const SpriteFrame* n = frame(number);
                float nw = float(Elements::FrameWidth(n)), nh = float(Elements::FrameHeight(n));
                Elements::DrawFrameEx(n, fx + 296.0f - nw / 2.0f, fy + 180.0f - nh / 2.0f,
                                      withAlpha(0xFFFFFFFFu, alpha), 1.0f, turn, nw / 2.0f, nh / 2.0f);
            }
            int c = (shown % 3 + 3) % 3;
            if (GetReady()) {
                line = Common::Localization::GetString(kTMBNames[c]);
            } else {
                // The explanation fades in over the first and out over the
                // last twentieth of its cycle.
                lineAlpha = textPhase < 0.05f ? textPhase / 0.05f : (textPhase > 0.95f ? (1.0f - textPhase) / 0.05f : 1.0f);
                if (lineAlpha > 0.0f) line = Common::Localization::GetString(kTMBKeys[c][textLine & 1]);
            }
            name = kTMBNames[c];
            break;
        }
        case Main::SelectGame::Drossifax: {
            if (shown < 0 || shown > 3) brisvel::Kernel_Panic("Character not found");
            const SpriteFrame* f = nullptr;
            // The random pick shows a single bobbing frame at its normal size and unmirrored.
            if (shown == 3) {
                f = animations[12]->GetFrame(playerSheet);
                Elements::DrawFrameEx(f, fx + 260.0f, fy + 140.0f + 6.0f * std::sin(2.0f * kPi * idlePhase),
                                      withAlpha(tint, alpha));
            } else {
                int base = shown * 4;
                // The technique state shows the chosen move's animation, ready shows the selected
                // one, and any other state shows the idle one.
                int which = state == kTechnique ? 2 + shownTechnique : (state == kReady ? 1 : 0);
                f = animations[base + which]->GetFrame(playerSheet);
                // Three times its size, centred on the box's circle, below the flavour line.
                const float w = 3.0f * float(Elements::FrameWidth(f)), h = 3.0f * float(Elements::FrameHeight(f));
                Elements::DrawFrameEx(f, fx + 296.0f - w / 2.0f, fy + 178.0f - h / 2.0f, withAlpha(tint, alpha), 3.0f,
                                      0.0f, 0.0f, 0.0f,
                                      mirrored ? TextureDraw::kFlipHorizontal : TextureDraw::kFlipNone);
            }
            // One icon per jump, spread evenly round a flattened ellipse whose vertical radius is
            // 0.3 of the horizontal; 7 jumps sit 2π/7 apart. Mirrored boxes turn the other way,
            // and the random pick's ring sits 20 pixels higher.
            if (state == kJumps || state == kReady) {
                static const struct {
                    const char* icon;
                    float radius, height;
                } kRings[4] = {{"drx/jump_joshi", 90.0f, 48.0f},
                               {"drx/jump_popo", 130.0f, 27.0f},
                               {"drx/jump_sari", 110.0f, 35.0f},
                               {"drx/jump_sari", 110.0f, 26.0f}};
                const auto& ring = kRings[shown];
                float lift = shown == 3 ? 20.0f : 0.0f;
                for (int i = 0; i < jumps; i++) {
                    float a = 2.0f * kPi * ((mirrored ? -ringPhase : ringPhase) + float(i) / float(jumps));
                    Elements::DrawFrame(menuSheet, ring.icon, fx + 296.0f + ring.radius * std::cos(a),
                                        fy + 178.0f + ring.height + 0.3f * ring.radius * std::sin(a) - lift, alpha);
                }
            }
            name = kDRXNames[shown];
            // While technique or jumps is being chosen, the name shows the move or the jump count
            // instead.
            if (state == kTechnique && shown < 3) name = kTechniques[shown * 2 + shownTechnique];
            if (state == kJumps) {
                std::snprintf(buffer, sizeof buffer, "%d", jumps);
                name = buffer;
            }
            if (state == kTechnique)
                line = Common::Localization::GetString("Technique");
            else if (state == kJumps)
                line = Common::Localization::GetString("Jumps");
            else if (!GetReady())
                line = Common::Localization::GetString(kDRXKeys[shown]);
            break;
        }
        default: brisvel::Kernel_Panic("Invalid game for select player screen");
    }
    // Ready replaces the name for every game.
    if (GetReady()) name = Common::Localization::GetString("Ready!");
    const auto centred = brisvel::kJustifyCentre | brisvel::kJustifyMiddle;
    brisvel::TextRenderer big(GetBoldFont(), 65.0f), small(GetBoldFont(), 48.0f);
    if (name) Text(big, 0xFF000000u)->drawJustified(brisvel::Vector2(fx + 290.0f, fy + 318.0f), centred, name);
    if (line)
        Text(small, withAlpha(0xFFFFFFFFu, lineAlpha))
            ->drawJustified(brisvel::Vector2(fx + 290.0f, fy + 60.0f), centred, line);
    big.flush();
    small.flush();
    // The outer frame and line are drawn last, over the picture and text.
    Elements::DrawFrameEx(frame("box/bgouter"), fx + 49.0f, fy, frameColor);
    Elements::DrawFrameEx(frame("box/bgline"), fx + 49.0f, fy, lineColor);
}

// --- Screen -----------------------------------------------------------------------

Screen::Screen() { sheet = new SpriteSheet("Textures/menu/playersnofilter.ssht"); }

Screen::~Screen() { delete sheet; }

void Screen::Enter() {
    Session::Data* session = Session::Get();
    int left[4], right[4], nl = 0, nr = 0;
    for (int i = 0; i < 4; i++) {
        if (session->players[i].side == Session::kSideLeft) left[nl++] = i;
        if (session->players[i].side == Session::kSideRight) right[nr++] = i;
    }
    boxCount = 0;
    // Boxes take left and right players in turn: left players 0 and 2 with right player 1 give
    // boxes for players 0, 1 and 2.
    for (int k = 0; k < 2; k++) {
        if (k < nl && boxCount < 4) playerIndex[boxCount++] = left[k];
        if (k < nr && boxCount < 4) playerIndex[boxCount++] = right[k];
    }
    // The session keeps the characters of the last game played; one outside
    // this game's table (a Skelvanti head on the Drossifax screen) counts as
    // no pick, and the boxes start afresh.
    const int characters = NumCharacters();
    // One out-of-range pick makes every box start afresh.
    bool fresh = false;
    for (int b = 0; b < boxCount; b++) {
        const int c = session->players[playerIndex[b]].character;
        fresh = fresh || c < 0 || c >= characters;
    }
    bool skelvanti = GetGame() == Main::SelectGame::Skelvanti;
    // Only fresh Skelvanti boxes draw random characters, so the generator is seeded only in that
    // case.
    if (fresh && skelvanti) brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    for (int b = 0; b < boxCount; b++) {
        const Session::Player& p = session->players[playerIndex[b]];
        int number = Common::Input::GetControllerNum(playerIndex[b]);
        if (!fresh) {
            boxes[b].Setup(p.character, number, p.jumps, p.luck);
            continue;
        }
        int character = 0;
        if (skelvanti) {
            bool taken;
            // Random characters come from the first seven, so the hidden eighth is never drawn,
            // and each differs from the earlier boxes. With at most four boxes there is always a
            // free character left.
            do {
                character = brisvel::rand() % 7;
                taken = false;
                for (int o = 0; o < b; o++) taken = taken || boxes[o].GetSelected() == character;
            } while (taken);
        }
        // A fresh box starts with 7 jumps and no luck.
        boxes[b].Setup(character, number, 7, 0);
    }
    // Starting readyTimer at 1 gives half a second once all boxes are ready.
    readyTimer = 1.0f;
    colors.Init();
    hintPhase = hintBlend = 0.0f;
    hintWanted = hintShown = false;
}

int Screen::Update(float dt, Sound* sound) {
    Session::Data* session = Session::Get();
    int characters = NumCharacters();
    bool back = false;
    for (int b = 0; b < boxCount; b++)
        if (boxes[b].Update(dt, characters, session->players[playerIndex[b]], sound, &colors) == 1) back = true;
    // A back press from a pad that no player on a side holds also leaves. It is only looked for
    // while no box has asked to leave.
    for (int pad = 0; pad < Common::Input::kPadCount && !back; pad++) {
        bool used = false;
        for (const Session::Player& p : session->players) used = used || (p.side != 0 && p.controller == pad);
        if (!used && Common::Input::ButtonPressed(pad, Common::Input::kButtonBack)) {
            back = true;
            if (sound) sound->Play(kSfxBack);
        }
    }

    bool anyHalf = false;
    // When any player's type is non-zero, the centre swaps between the vs picture and a hint every
    // two seconds. hintBlend rises over a sixth of a second to make the swap and then falls, and
    // Draw dims the centre by it.
    for (int b = 0; b < boxCount; b++) anyHalf = anyHalf || session->players[playerIndex[b]].type != 0;
    if (anyHalf) {
        hintPhase += 0.5f * dt;
        if (hintPhase > 1.0f) {
            hintPhase -= 1.0f;
            hintWanted = !hintWanted;
        }
    }
    if (hintWanted != hintShown) {
        hintBlend += 6.0f * dt;
        if (hintBlend > 1.0f) {
            hintBlend = 1.0f;
            hintShown = hintWanted;
        }
    } else {
        hintBlend = hintBlend - 6.0f * dt < 0.0f ? 0.0f : hintBlend - 6.0f * dt;
    }

    // With no boxes, the screen never counts as ready.
    bool allReady = boxCount > 0;
    for (int b = 0; b < boxCount; b++) allReady = allReady && boxes[b].GetReady();
    if (allReady)
        readyTimer -= 2.0f * dt;
    else
        readyTimer = 1.0f;

    // The screen stays until back or until the timer runs out; the picks below are written on back
    // as well.
    if (!back && readyTimer > 0.0f) return kResultBaseStay;
    for (int b = 0; b < boxCount; b++) {
        Session::Player& p = session->players[playerIndex[b]];
        p.character = boxes[b].GetSelected();
        p.technique = boxes[b].GetMove();
        p.jumps = boxes[b].GetJumps();
        p.luck = boxes[b].GetLuck();
    }
    colors.Store();
    bool tamblo = GetGame() == Main::SelectGame::Tamblo;
    // Back leads to the step before this one on the game's road. Going forward, only Tamblo starts
    // a game, either at once or through kScreenCalibrateEditor, depending on tambloFlagA.
    if (back) return tamblo ? kScreenArena : kScreenTeams;
    if (!tamblo) return kScreenArena;
    if (sound) sound->Play(kSfxSelectGame);
    return Common::Save::Get()->tambloFlagA ? kResultStartGame : kScreenCalibrateEditor;
}

void Screen::Draw(float fade, SpriteSheet* menuSheet) {
    Game game = GetGame();
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), GetGameColor(game));
    Elements::Title::Draw(game, "SelectPlayer", fade);
    const char* prefix = game == Main::SelectGame::Drossifax ? "drx" : (game == Main::SelectGame::Skelvanti ? "kvt" : "tamblo");
    // The side elements slide off by 960 * fade squared, and the boxes by 750 * fade squared.
    float slide = 960.0f * fade * fade;
    for (int i = 1; i <= 4; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "%s/element%d", prefix, i);
        Elements::DrawFrame(menuSheet, name, i <= 2 ? -slide : slide, 0.0f);
    }
    float s = 750.0f * fade * fade;
    for (int b = 0; b < boxCount; b++) {
        bool right = b % 2 == 1;
        float x = right ? 1179.0f + s : 152.0f - s;
        // More than two boxes use two rows; one or two boxes sit in a single middle row.
        float y = boxCount > 2 ? (b < 2 ? 202.0f : 630.0f) : 398.0f;
        boxes[b].Draw(menuSheet, sheet, b, int(x), int(y), &colors);
    }
    // The centre stays fully shown up to fade 0.5 and is gone at fade 1, with a = 0.5 at fade
    // 0.75; it is then dimmed by hintBlend.
    float a = 2.0f - 2.0f * fade;
    a = (a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a)) * (1.0f - hintBlend);
    if (!hintShown) {
        Elements::DrawFrame(menuSheet, "vs", 872.0f, 507.0f, a);
    } else {
        brisvel::TextRenderer r(GetBoldFont(), 45.0f);
        r.setTransform(brisvel::gIdentityMatrix);
        r.setColor(Elements::BlackAlpha(a));
        r.drawJustified(brisvel::Vector2(960.0f, 560.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                        Common::Localization::GetString("UseL1R1"));
    }
    Elements::DrawFrame(menuSheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
}

}  // namespace Players
}  // namespace Menu
