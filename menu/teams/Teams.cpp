/*
 * Runs the team set-up screen. Each Controller row holds three Player slots: 0 is the whole pad, 1
 * the left half and 2 the right half, and only the whole slot or the two halves are active at
 * once. The Screen binds up to four connected pads to its rows. Each Update it rebuilds a
 * Session::Teams from every active player that has a side, lights each pad in its team colour and
 * checks whether the teams may start. Enter must run before Update and Draw, because it sets the
 * per-game names, emblem, warning key and sharing rules that both of them read.
 */
#include "menu/teams/Teams.h"

#include <cmath>
#include <cstdio>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "games/Tamblo/Colors.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Teams {

namespace {

using Common::Input::Button;
namespace Session = Common::Session;

const float kPi = 3.14159265358979f;

// Buttons are taken as plain ints so the numbered buttons below can be passed without a cast at
// each call.
bool Repeat(int pad, int button) { return Common::Input::ButtonRepeat(pad, Button(button)); }
bool Pressed(int pad, int button) { return Common::Input::ButtonPressed(pad, Button(button)); }

// Averages each of the four 8-bit channels on its own. White 0xFFFFFFFF with 0xFF000000 gives
// 0xFF7F7F7F.
brisvel::Color32 Average(brisvel::Color32 a, brisvel::Color32 b) {
    brisvel::Color32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

const brisvel::Color32 kWhite = 0xFFFFFFFFu;

}  // namespace

// --- Player -----------------------------------------------------------------------

void Player::Setup(PlayerType t, Side s, bool a) {
    type = t;
    side = s;
    // Starting position at the side itself places the picture at once with no slide, while appear
    // restarts the elastic entry.
    position = float(s);
    appear = 0.0f;
    activated = a;
}

void Player::Update(float dt, int controller, Sound* sound, Elements::ColorSelect* colors) {
    if (!activated) return;
    // Eases 20% of the remaining way each call, not per second: from 0 toward 1 it goes 0.2, 0.36,
    // 0.488.
    position = 0.8f * position + 0.2f * float(side);
    // appear reaches 1 after about 0.67 s (1 / 1.5).
    appear = std::fmin(1.0f, appear + 1.5f * dt);
    int left, right, back, forward;
    // The whole pad and the left half read the same four buttons, and the right half reads another
    // four. Any other type stops the program.
    switch (type) {
        case Session::kPlayerWholeController:
        case Session::kPlayerLeftHalf: left = 3, right = 1, back = 24, forward = 25; break;
        case Session::kPlayerRightHalf: left = 15, right = 13, back = 26, forward = 27; break;
        default: brisvel::Kernel_Panic("TODO, invalid session type!");
    }
    // Sides are stepped as ints and held within -1..1. Pressing both directions in one frame
    // cancels out.
    int s = int(side);
    if (Repeat(controller, left)) s--;
    if (Repeat(controller, right)) s++;
    if (s < -1) s = -1;
    if (s > 1) s = 1;
    if (s != int(side)) {
        side = Side(s);
        // The sound plays only on a real change, so pushing against either end is silent.
        if (sound) sound->Play(kSfxSidewaysSelect);
    }
    // Only a player already on a team can step that team's colours: the left side edits team 0,
    // the right side team 1.
    if (side == Session::kSideNone || !colors) return;
    int team = side == Session::kSideLeft ? 0 : 1;
    if (Repeat(controller, back)) colors->UpdateColor(team, Elements::kDirectionLeft, sound);
    if (Repeat(controller, forward)) colors->UpdateColor(team, Elements::kDirectionRight, sound);
}

void Player::Draw(SpriteSheet* sheet, int controller, float y) const {
    // Maps position to screen x: -1 gives 444, 0 gives 880 and 1 gives 1316.
    float x = 436.0f * position + 880.0f;
    if (!activated) {
        // An inactive whole slot is drawn greyed. Inactive halves draw nothing.
        if (type == Session::kPlayerWholeController) Elements::DrawFrame(sheet, "controller_greyed_out", x, y);
        return;
    }
    // e runs elastically from 0 to 1 as appear grows. The whole pad slides in from 82 px to the
    // right, and the halves move 82 px apart from x in opposite directions.
    float e = Common::Tween::ElasticEaseOut(appear, 0.0f, 1.0f, 1.0f, 0.1f, 0.3f);
    switch (type) {
        case Session::kPlayerWholeController: {
            x += 82.0f * (1.0f - e);
            Elements::DrawFrame(sheet, "controller", x, y);
            char number[12];  // room for any int
            // Pad numbers are shown from 1, so pad 0 reads "1".
            std::snprintf(number, sizeof number, "%d", controller + 1);
            brisvel::TextRenderer r(GetBoldFont(), 35.0f);
            r.setTransform(brisvel::gIdentityMatrix);
            r.setColor(0xFF000000u);
            r.drawJustified(brisvel::Vector2(x + 78.0f, y + 35.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                            number);
            r.flush();
            break;
        }
        case Session::kPlayerLeftHalf: Elements::DrawFrame(sheet, "controller_half_l", x - 82.0f * e, y); break;
        default: Elements::DrawFrame(sheet, "controller_half_r", x + 82.0f * e, y); break;
    }
}

// --- Controller -------------------------------------------------------------------

void Controller::Setup(int i) {
    // The whole slot is active only when a pad is bound and connected. An index of -1 means the
    // row is empty, and GetConnected is false for it.
    index = i;
    split = false;
    players[0].Setup(Session::kPlayerWholeController, Session::kSideNone, GetConnected());
    players[1].Setup(Session::kPlayerLeftHalf, Session::kSideNone, false);
    players[2].Setup(Session::kPlayerRightHalf, Session::kSideNone, false);
}

bool Controller::GetConnected() const { return index >= 0 && Common::Input::Connected(index); }

void Controller::AddPlayer(PlayerType type, Side side) {
    if (type == Session::kPlayerLeftHalf || type == Session::kPlayerRightHalf) {
        // Both halves are reset only when the row first splits. A later half added to a split row
        // keeps its sibling's side.
        if (!split) {
            players[1].Setup(Session::kPlayerLeftHalf, Session::kSideNone, true);
            players[2].Setup(Session::kPlayerRightHalf, Session::kSideNone, true);
        }
        split = true;
        players[0].Setup(Session::kPlayerWholeController, Session::kSideNone, false);
    } else if (type == Session::kPlayerWholeController) {
        split = false;
        players[1].Setup(Session::kPlayerLeftHalf, Session::kSideNone, false);
        players[2].Setup(Session::kPlayerRightHalf, Session::kSideNone, false);
    } else {
        return;  // no such position
    }
    // The type is used as the slot index, which relies on whole, left half and right half being 0,
    // 1 and 2, as Setup arranges.
    players[type].Setup(type, side, true);
}

void Controller::_ToggleSplit() {
    split = !split;
    if (split) {
        // Splitting gives both halves the whole pad's side. Setup also restarts their entry
        // animation.
        Side side = players[0].GetSide();
        players[1].Setup(Session::kPlayerLeftHalf, side, true);
        players[2].Setup(Session::kPlayerRightHalf, side, true);
        players[0].SetActivated(false);
    } else {
        // Joining takes the left half's side. The right half's side is dropped.
        Side side = players[1].GetSide();
        players[0].Setup(Session::kPlayerWholeController, side, true);
        players[1].SetActivated(false);
        players[2].SetActivated(false);
    }
}

void Controller::Update(float dt, bool sharingAllowed, Sound* sound, Elements::ColorSelect* colors) {
    // The players handle input before any toggle, so a split or join takes effect for player input
    // on the next frame.
    for (Player& p : players) p.Update(dt, index, sound, colors);
    // Rows without a connected pad, and games that forbid sharing, never toggle.
    if (sharingAllowed && GetConnected() && Pressed(index, 28)) {
        if (sound) sound->Play(kSfxMoveSelector);
        _ToggleSplit();
    }
}

void Controller::Draw(SpriteSheet* sheet, float yOffset) const {
    if (split) {
        // Both halves share the row's y. Their x comes from each one's own position.
        players[1].Draw(sheet, index, y + yOffset);
        players[2].Draw(sheet, index, y + yOffset);
    } else {
        players[0].Draw(sheet, index, y + yOffset);
    }
}

void Controller::PreTransition() {
    // Sets appear to 1 on every slot so no entry animation plays as the screen arrives.
    for (Player& p : players) p.PreTransition();
}

// --- Screen -----------------------------------------------------------------------

Screen::Screen() {
    // Rows start empty. The sprite sheet is owned here and deleted in the destructor.
    for (Controller& row : rows) row.Setup(-1);
    sheet = new SpriteSheet("Textures/menu/teams.ssht");
}

Screen::~Screen() { delete sheet; }

void Screen::ClearControllers() {
    for (Controller& row : rows) row.Setup(-1);
}

bool Screen::_AnySplit() const {
    for (const Controller& row : rows)
        if (row.GetSplit()) return true;
    return false;
}

void Screen::_CheckControllerSetup() {
    // First frees rows whose pad has gone, which also clears their players. Because of this, the
    // placed test below only finds connected pads.
    for (Controller& row : rows)
        if (!row.GetConnected() && row.GetIndex() != -1) row.Setup(-1);
    // Only pads 0 to 3 are scanned. A pad already in a row keeps it, and a new pad takes the first
    // row without a connected pad. For example, with pads 0 and 2 in rows 0 and 1, if pad 0 drops,
    // then pad 1 takes row 0.
    for (int pad = 0; pad < 4; pad++) {
        if (!Common::Input::Connected(pad)) continue;
        bool placed = false;
        for (const Controller& row : rows) placed = placed || row.GetIndex() == pad;
        if (placed) continue;
        for (Controller& row : rows) {
            if (!row.GetConnected()) {
                row.Setup(pad);
                break;
            }
        }
    }
}

void Screen::Enter() {
    int game = GetGame();
    // Drossifax and Skelvanti keep fixed team names. Skelvanti also fixes its four flag colours
    // here, while the other games get theirs from Draw each frame. Any other game stops the
    // program.
    switch (game) {
        case Main::SelectGame::Drossifax:
            teamNames[0] = "DROSA";
            teamNames[1] = "DROSI";
            emblem = "drx";
            emblemX = 610.0f, emblemY = 554.0f;
            fieldColor = {1.0f, 0.698f, 0.0f, 1.0f};
            warningKey = "DRXTeamWarning";
            sharingAllowed = false;
            pairsAllowed = true;
            break;
        case Main::SelectGame::Skelvanti:
            teamNames[0] = "VAULTERS";
            teamNames[1] = "BENDERS";
            emblem = "skelvanti";
            emblemX = 602.0f, emblemY = 461.0f;
            fieldColor = {0.0f, 0.514f, 0.502f, 1.0f};
            warningKey = "KVTTeamWarning";
            sharingAllowed = true;
            pairsAllowed = true;
            teamColors[0] = brisvel::Color32_Make(22, 249, 222, 255);
            teamColors[1] = brisvel::Color32_Make(244, 42, 220, 255);
            teamColors[2] = brisvel::Color32_Make(255, 255, 1, 255);
            teamColors[3] = brisvel::Color32_Make(255, 78, 0, 255);
            break;
        case Main::SelectGame::Tamblo:
            emblem = "tamblo";
            emblemX = 747.0f, emblemY = 512.0f;
            fieldColor = {0.82f, 0.22f, 0.486f, 1.0f};
            warningKey = "TambloTeamWarning";
            sharingAllowed = true;
            pairsAllowed = false;
            break;
        default: brisvel::Kernel_Panic("Should never get here.");
    }
    teamsValid = false;
    warning = flagPhase = 0.0f;
    // Pads are bound before the old placements are restored, so a session's controller numbers can
    // be matched to rows.
    _CheckControllerSetup();
    const Session::Data* session = Session::Get();
    // Re-applies the previous session. Entries with no side or no pad are skipped, as are pads not
    // connected to a row. Drossifax, which forbids sharing, restores only whole-pad players, so no
    // split rows come back.
    for (const Session::Player& p : session->players) {
        if (p.side == Session::kSideNone || p.controller == -1) continue;
        for (Controller& row : rows) {
            if (row.GetIndex() != p.controller || !row.GetConnected()) continue;
            if (game != Main::SelectGame::Drossifax || p.type == Session::kPlayerWholeController)
                row.AddPlayer(p.type, p.side);
            break;
        }
    }
    const float heights[4] = {269.0f, 395.0f, 714.0f, 837.0f};
    for (int i = 0; i < 4; i++) {
        rows[i].SetY(heights[i]);
        rows[i].PreTransition();
    }
    // The colour selection must be initialised before the Tamblo team names are read from it.
    colors.Init();
    if (game == Main::SelectGame::Tamblo) {
        teamNames[0] = Tamblo::GetName(colors.GetSet(0), colors.GetColorIndex(0));
        teamNames[1] = Tamblo::GetName(colors.GetSet(1), colors.GetColorIndex(1));
    }
    // Sets the sharing blend to its end value so the prompt does not fade on entry.
    shareBlend = _AnySplit() ? 1.0f : 0.0f;
}

void Screen::_SaveSession(Session::Teams value) {
    // Copies character, technique, jumps and luck slot by slot, only where the slot keeps the same
    // type. A player who moves to another slot therefore inherits that slot's old choices.
    Session::Teams old = Session::GetTeams();
    for (int i = 0; i < 4; i++) {
        if (value.players[i].type != old.players[i].type) continue;
        value.players[i].character = old.players[i].character;
        value.players[i].technique = old.players[i].technique;
        value.players[i].jumps = old.players[i].jumps;
        value.players[i].luck = old.players[i].luck;
    }
    Session::SetTeams(value);
    colors.Store();
}

int Screen::Update(float dt, Sound* sound) {
    int game = GetGame();
    _CheckControllerSetup();
    Session::Teams value;
    // Every call starts from default players and the same fixed team words. The teams are rebuilt
    // from the rows, never edited in place.
    for (Session::Player& p : value.players) p = Session::Player();
    const brisvel::u32 words[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; i++) value.teamWords[i] = words[i];

    brisvel::Color32 team[2];
    // For the pad lights, Skelvanti uses its fixed flag colours 0 and 2. Other games use each
    // team's first selected colour.
    if (game == Main::SelectGame::Skelvanti) {
        team[0] = teamColors[0];
        team[1] = teamColors[2];
    } else {
        team[0] = colors.GetColor(0, 0);
        team[1] = colors.GetColor(1, 0);
    }
    auto sideColor = [&](Side s) { return s == Session::kSideNone ? kWhite : team[s == Session::kSideLeft ? 0 : 1]; };
    for (const Controller& row : rows) {
        if (row.GetIndex() < 0) continue;
        brisvel::Color32 c = kWhite;
        if (row.GetSplit()) {
            const Player& l = row.GetPlayer(1);
            const Player& r = row.GetPlayer(2);
            // A split row with its halves on one side shows that side's colour. Otherwise it shows
            // the channel average, for example a team colour mixed with white for an unplaced
            // half.
            if (l.GetSide() == r.GetSide())
                c = sideColor(l.GetSide());
            else
                c = Average(sideColor(l.GetSide()), sideColor(r.GetSide()));
        } else {
            c = sideColor(row.GetPlayer(0).GetSide());
        }
        Common::Input::SetLightColor(row.GetIndex(), c);
    }
    Common::Input::SaturateLightColorAll();

    // Counts every placed player, but only the first four are stored, in row order and then slot
    // order. Extra players still count, so more than four fails the check below.
    int counts[2] = {0, 0};
    int filled = 0;
    for (const Controller& row : rows) {
        for (int k = 0; k < 3; k++) {
            const Player& p = row.GetPlayer(k);
            if (!p.IsActivated() || p.GetSide() == Session::kSideNone) continue;
            counts[p.GetSide() == Session::kSideLeft ? 0 : 1]++;
            if (filled < 4) {
                value.players[filled].type = p.GetType();
                value.players[filled].side = p.GetSide();
                value.players[filled].controller = row.GetIndex();
                filled++;
            }
        }
    }
    int total = counts[0] + counts[1];
    // Sides must be equal and total no more than 4. With pairs allowed, 1 v 1 or 2 v 2 passes;
    // without pairs, only 2 v 2 passes. Two left and one right fails.
    teamsValid = counts[0] == counts[1] && total >= (pairsAllowed ? 2 : 4) && total <= 4;

    // warning falls from 1 to 0 in 1/3 s. flagPhase wraps every 2 s.
    warning -= 3.0f * dt;
    if (warning < 0.0f) warning = 0.0f;
    flagPhase += 0.5f * dt;
    if (flagPhase > 1.0f) flagPhase -= 1.0f;

    // The teams and validity above were taken before this frame's row input, so a confirm saves
    // exactly what was checked.
    for (Controller& row : rows) row.Update(dt, sharingAllowed, sound, &colors);

    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm)) {
        if (teamsValid) {
            for (const Controller& row : rows) {
                if (row.GetIndex() < 0) continue;
                bool onTeam = false;
                // Pads with no placed player are dimmed before leaving. A side of 0 means none.
                for (int k = 0; k < 3; k++)
                    onTeam = onTeam || (row.GetPlayer(k).IsActivated() && row.GetPlayer(k).GetSide() != 0);
                if (!onTeam) Common::Input::DimLightColor(row.GetIndex());
            }
            if (sound) sound->Play(kSfxSelect);
            _SaveSession(value);
            // Tamblo goes on to the arena, and every other game to player set-up.
            return game == Main::SelectGame::Tamblo ? kScreenArena : kScreenPlayers;
        }
        if (sound) sound->Play(kSfxErrorShake);
        // A failed confirm restarts the shake that Draw applies to the warning line.
        warning = 1.0f;
    }

    for (const Controller& row : rows) {
        for (int k = 0; k < 3; k++) {
            const Player& p = row.GetPlayer(k);
            if (!p.IsActivated() || p.GetSide() == Session::kSideNone) continue;
            // A left-side player can step team 0's colour set leftward, and a right-side player
            // can step team 1's rightward.
            if (p.GetSide() == Session::kSideLeft && Repeat(row.GetIndex(), 69))
                colors.UpdateSet(Elements::kDirectionLeft, sound, 0);
            if (p.GetSide() == Session::kSideRight && Repeat(row.GetIndex(), 70))
                colors.UpdateSet(Elements::kDirectionRight, sound, 1);
        }
    }

    // The blend crosses its full range in 1/6 s, heading to 1 while any row is split.
    shareBlend += (_AnySplit() ? 6.0f : -6.0f) * dt;
    if (shareBlend < 0.0f) shareBlend = 0.0f;
    if (shareBlend > 1.0f) shareBlend = 1.0f;

    // Back also saves, so placements return on the next visit. It is checked after confirm, so a
    // valid confirm in the same frame wins.
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) {
        _SaveSession(value);
        if (sound) sound->Play(kSfxBack);
        return kScreenCarousel;
    }
    return kResultBaseStay;
}

void Screen::Draw(float fade, SpriteSheet* menuSheet) {
    Main::SelectGame::Game game = GetGame();
    // Slides the field down by up to 910 px as fade goes from 0 to 1.
    float s = Common::Tween::QuadEaseIn(fade, 0.0f, 910.0f, 1.0f);
    brisvel::RealColor gameColor = GetGameColor(game);
    brisvel::Color32 gameColor32 = GetGameColor32(game);
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), gameColor);
    Elements::Title::Draw(game, "SelectTeam", fade);

    Common::Render::DrawRect(brisvel::Rect(143, 174 + s, 1624, 820), fieldColor);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("slanted_field_upper"), 891.0f, 192.0f + s, gameColor32);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("slanted_field_lower"), 891.0f, 679.0f + s, gameColor32);
    Elements::DrawFrame(sheet, emblem, emblemX, emblemY + s);

    brisvel::TextRenderer text(GetBoldFont(), 45.0f);
    text.setTransform(brisvel::gIdentityMatrix);
    const auto centred = brisvel::kJustifyCentre | brisvel::kJustifyMiddle;
    if (sharingAllowed) {
        // Alpha falls from 1 to 0 as the blend reaches 0.5, where the string switches, and then
        // rises back to 1. A blend of 0.25 gives 0.5.
        float alpha = shareBlend <= 0.5f ? 1.0f - 2.0f * shareBlend : 2.0f * (shareBlend - 0.5f);
        // OR-ing 0x00FFFFFF sets the low three bytes, so only the top byte comes from BlackAlpha.
        text.setColor(Elements::BlackAlpha(alpha) | 0x00FFFFFFu);
        text.drawJustified(brisvel::Vector2(961.0f, 638.0f + s), centred,
                           Common::Localization::GetString(shareBlend <= 0.5f ? "ShareController" : "UnShareController"));
        text.flush();
        if (shareBlend < 0.5f) Elements::DrawFrame(sheet, "sharegraphic", 149.0f, 486.0f + s, alpha);
    }
    if (!teamsValid && warningKey) {
        // Makes four full swings as warning falls from 1, shrinking from 16 px. A warning of
        // 0.9375 gives sin(7.5π) · 0.9375 · 16 = -15 px.
        float shake = warning > 0.0f ? std::sin(8.0f * kPi * warning) * warning * 16.0f : 0.0f;
        const char* line = Common::Localization::GetString(warningKey);
        text.setColor(0xFF000000u);
        text.drawJustified(brisvel::Vector2(961.0f + shake, 970.0f + s), centred, line);
        text.flush();
        float half = text.getStringSize(line).x / 2.0f;
        const SpriteFrame* sign = sheet->GetSpriteFrame("warning_sign");
        float w = float(Elements::FrameWidth(sign));
        // The signs sit 40 px outside each end of the text. The left one is shifted by its own
        // width so its right edge keeps that gap.
        Elements::DrawFrame(sign, 961.0f + shake - half - 40.0f - w, 947.0f + s);
        Elements::DrawFrame(sign, 961.0f + shake + half + 40.0f, 947.0f + s);
    }
    // Draw refreshes the flag colours and Tamblo's names every frame, so they follow the
    // selection. Tamblo swaps which colour fills the back and the fore of each flag.
    if (game != Main::SelectGame::Skelvanti) {
        bool swap = game == Main::SelectGame::Tamblo;
        for (int t = 0; t < 2; t++) {
            teamColors[2 * t] = colors.GetColor(t, swap ? 1 : 0);
            teamColors[2 * t + 1] = colors.GetColor(t, swap ? 0 : 1);
        }
        if (swap) {
            teamNames[0] = Tamblo::GetName(colors.GetSet(0), colors.GetColorIndex(0));
            teamNames[1] = Tamblo::GetName(colors.GetSet(1), colors.GetColorIndex(1));
        }
    }
    text.setColor(0xFF000000u);
    for (int t = 0; t < 2; t++)
        if (teamNames[t])
            text.drawJustified(brisvel::Vector2(t == 0 ? 524.0f : 1396.0f, 231.0f + s), centred, teamNames[t]);
    text.flush();

    for (const Controller& row : rows) row.Draw(sheet, s);

    // Bobs ±5 px once per flagPhase cycle. The flags leave sideways by 340 · fade² px.
    float bob = 5.0f * std::sin(2.0f * kPi * flagPhase);
    float lx = 126.0f - 340.0f * fade * fade, rx = 1591.0f + 340.0f * fade * fade;
    // Each flag is layered back, fore and border. The two team colours fill the inner parts, and
    // the game colour draws the border.
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_back_l"), lx, 200.0f + bob, teamColors[0]);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_fore_l"), lx, 200.0f + bob, teamColors[1]);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_border_l"), lx, 200.0f + bob, gameColor32);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_back_r"), rx, 200.0f + bob, teamColors[2]);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_fore_r"), rx, 200.0f + bob, teamColors[3]);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("flag_border_r"), rx, 200.0f + bob, gameColor32);
    Elements::DrawFrame(menuSheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
}

}  // namespace Teams
}  // namespace Menu
