/*
 * Holds the two sides' colour picks, plus their set picks for Tamblo. Init reads them from the
 * session's team words for the chosen game, and Store writes them back. Colour steps wrap around
 * and skip whatever the other side holds, so the sides never match. A pick turns into a drawn
 * colour through each game's own table. PickRandomGame chooses a game the connected pads and
 * motion controllers allow. For the team games it then fills the session: players, team colours,
 * controller lights and arenas.
 */
#include "menu/elements/ColorSelect.h"

#include "common/Input.h"
#include "common/Save.h"
#include "common/Session.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "games/Tamblo/Colors.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/screens/Players.h"

namespace Menu {
namespace Elements {

// Six Drossifax colours, each with a main and a second shade as RGB.
const brisvel::u8 kDRXColors[6][2][3] = {
    {{0, 255, 0}, {0, 223, 128}},     {{255, 128, 0}, {194, 128, 72}},   {{255, 0, 255}, {180, 32, 180}},
    {{255, 255, 0}, {255, 255, 128}}, {{0, 255, 255}, {0, 192, 223}},    {{255, 255, 255}, {255, 192, 223}},
};

namespace {
brisvel::Color32 DrxColor(int colour, int shade) {
    // An out-of-range colour falls back to the first; any nonzero shade picks the second one.
    if (colour < 0 || colour > 5) colour = 0;
    const brisvel::u8* c = kDRXColors[colour][shade ? 1 : 0];
    return brisvel::Color32_Make(c[0], c[1], c[2], 255);
}
const brisvel::Color32 kOpaqueBlack = 0xFF000000u;
}  // namespace

void ColorSelect::Init() {
    *this = ColorSelect();
    Common::Session::Data* s = Common::Session::Get();
    switch (GetGame()) {
        case Main::SelectGame::Drossifax:
            colorCount = 6;
            // Drossifax hides its last colour from stepping until enough forward wraps have
            // passed.
            hiddenColor = 1;
            color[0] = int(s->teamWords[0]);
            color[1] = int(s->teamWords[1]);
            break;
        case Main::SelectGame::Tamblo:
            colorCount = 7;
            setCount = 5;
            color[0] = int(s->teamWords[2]);
            color[1] = int(s->teamWords[3]);
            set[0] = int(s->teamWords[4]);
            set[1] = int(s->teamWords[5]);
            break;
        default: break;
    }
}

void ColorSelect::UpdateColor(int side, Direction direction, Sound* sound) {
    if (colorCount <= 0) return;
    // Only the low bit of side is used, so any side maps to 0 or 1.
    side &= 1;
    int before = color[side];
    int step = direction == kDirectionLeft ? -1 : 1;
    // Each step keeps the colour inside the usable list; the loop ends because
    // the list holds at least two colours, so a free one is always found.
    int guard = 0;
    do {
        // Example: for Drossifax, 5 colours are usable until the tenth forward wrap; from then on
        // all 6 are.
        int n = colorCount - (hiddenColor && wraps <= 9 ? 1 : 0);
        if (n < 2) return;
        color[side] += step;
        // Example: for Tamblo (7 colours), stepping left from 0 gives 6.
        if (color[side] < 0) color[side] += n;
        if (color[side] >= n) {
            color[side] -= n;
            ++wraps;
        }
        if (color[side] < 0 || color[side] >= n) color[side] = 0;
    } while (color[0] == color[1] && ++guard < 64);
    if (color[side] != before && sound) sound->Play(kSfxMoveSelector);
}

void ColorSelect::UpdateSet(Direction direction, Sound* sound, int side) {
    if (setCount <= 0) return;
    side &= 1;
    int before = set[side];
    set[side] += direction == kDirectionLeft ? -1 : 1;
    // Wraps both ways. Example: with 5 sets, stepping left from 0 gives ((-1 % 5) + 5) % 5 = 4.
    set[side] = ((set[side] % setCount) + setCount) % setCount;
    if (set[side] != before && sound) sound->Play(kSfxMoveSelector);
}

void ColorSelect::Store() const {
    Common::Session::Data* s = Common::Session::Get();
    switch (GetGame()) {
        case Main::SelectGame::Drossifax:
            s->teamWords[0] = brisvel::u32(color[0]);
            s->teamWords[1] = brisvel::u32(color[1]);
            break;
        case Main::SelectGame::Tamblo:
            s->teamWords[2] = brisvel::u32(color[0]);
            s->teamWords[3] = brisvel::u32(color[1]);
            s->teamWords[4] = brisvel::u32(set[0]);
            s->teamWords[5] = brisvel::u32(set[1]);
            break;
        default: break;
    }
}

brisvel::Color32 ColorSelect::GetColor(int side, int shade) const {
    switch (GetGame()) {
        case Main::SelectGame::Drossifax: return DrxColor(color[side & 1], shade);
        case Main::SelectGame::Tamblo: return Tamblo::GetColor(color[side & 1], shade);
        default: return kOpaqueBlack;
    }
}

brisvel::Color32 ColorSelect::GetCreateArenaColor(int colour, int shade) const {
    return GetGame() == Main::SelectGame::Tamblo ? Tamblo::GetColor(colour, shade) : kOpaqueBlack;
}

// --- PickRandomGame -------------------------------------------------------------

namespace {
float Chance() { return float(brisvel::rand()) / 32767.0f; }
}  // namespace

bool PickRandomGame() {
    using Main::SelectGame::Game;
    // Reseeded from the timer on every call.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    int controllers[Common::Input::kPadCount];
    int p = 0;
    for (int pad = 0; pad < Common::Input::kPadCount; ++pad)
        if (Common::Input::Connected(pad)) controllers[p++] = pad;
    // Motion controllers in slots 0 to 6 count toward Pennet, and so do pads when the Pennet
    // DualShock option is on.
    int m = 0;
    for (int slot = 0; slot < 7; ++slot)
        if (Common::Move::Active(slot)) ++m;
    Common::Save::Game* save = Common::Save::Get();
    if (save->pennet.allowDualShock) m += p;

    bool eligible[10] = {};
    // Drossifax and Skelvanti need two pads and Tamblo four; Pennet needs two of its counted
    // controllers.
    eligible[Main::SelectGame::Drossifax] = p > 1;
    eligible[Main::SelectGame::Skelvanti] = p > 1;
    eligible[Main::SelectGame::Pennet] = m > 1;
    eligible[Main::SelectGame::Tamblo] = p > 3;
    // The two hidden games share one 2% roll and need two pads.
    bool hidden = Chance() < 0.02f && p > 1;
    eligible[Main::SelectGame::SecretGame] = hidden;
    eligible[Main::SelectGame::Zonq] = hidden;
    bool any = false;
    for (bool e : eligible) any = any || e;
    // When nothing is eligible, the session and the chosen game are left untouched.
    if (!any) return false;

    int game;
    // Draws until an eligible value comes up; this ends because at least one entry is true.
    do game = brisvel::rand() % 10;
    while (!eligible[game]);
    SetGame(Game(game));
    Common::Session::Data* s = Common::Session::Get();
    s->randomGame = 1;
    // Only the three team games get players and teams filled in.
    if (game != Main::SelectGame::Drossifax && game != Main::SelectGame::Skelvanti && game != Main::SelectGame::Tamblo)
        return true;

    for (Common::Session::Player& player : s->players) player = Common::Session::Player();
    const brisvel::u32 teamDefaults[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) s->teamWords[i] = teamDefaults[i];

    // These games need at least two pads, so the controllers array always has an entry for each
    // player.
    int players = p > 3 ? 4 : 2;
    int characters = Players::NumCharacters();
    if (game == Main::SelectGame::Skelvanti) --characters;
    for (int k = 0; k < players; ++k) {
        Common::Session::Player& player = s->players[k];
        // Players alternate sides: even indices left, odd right.
        player.side = k % 2 == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
        player.controller = controllers[k];
        player.character = characters > 1 ? brisvel::rand() % characters : 0;
        player.technique = brisvel::rand() % 2;
    }

    if (game == Main::SelectGame::Drossifax) {
        // The hidden sixth Drossifax colour is offered with a 30% chance.
        int count = Chance() < 0.3f ? 6 : 5;
        s->teamWords[0] = brisvel::u32(brisvel::rand() % count);
        // The second team draws again until its colour differs from the first.
        do s->teamWords[1] = brisvel::u32(brisvel::rand() % count);
        while (s->teamWords[1] == s->teamWords[0]);
    } else if (game == Main::SelectGame::Tamblo) {
        s->teamWords[2] = brisvel::u32(brisvel::rand() % 7);
        do s->teamWords[3] = brisvel::u32(brisvel::rand() % 7);
        while (s->teamWords[3] == s->teamWords[2]);
    }

    for (int k = 0; k < players; ++k) {
        brisvel::Color32 light;
        switch (game) {
            case Main::SelectGame::Skelvanti:
                light = k % 2 == 0 ? brisvel::Color32_Make(0, 255, 255, 255) : brisvel::Color32_Make(255, 255, 0, 255);
                break;
            // Each player's light takes its side's Tamblo team colour.
            case Main::SelectGame::Tamblo: light = Tamblo::GetColor(int(s->teamWords[2 + k % 2]), 0); break;
            default: light = DrxColor(int(s->teamWords[k % 2]), 0); break;
        }
        Common::Input::SetLightColor(controllers[k], light);
    }

    float r = Chance();
    // Draws 0 to 6 (or 0 to 5 at 70% once the counter is nonzero). Values above 4 move up by one,
    // so arena 5 is never chosen. Example: a draw of 5 becomes 6.
    int drx = save->drossifaxCounter == 0 ? brisvel::rand() % 7 : brisvel::rand() % (r < 0.3f ? 7 : 6);
    if (drx > 4) ++drx;
    s->drossifaxArena = brisvel::u32(drx);
    s->skelvantiArena =
        brisvel::u32(save->skelvantiLevel5Unlocked ? brisvel::rand() % 5 : brisvel::rand() % (r < 0.3f ? 5 : 4));
    s->tambloLevel = brisvel::rand() % 8;
    return true;
}

}  // namespace Elements
}  // namespace Menu
