// Fighters drawn on the program's real loop: a MONK and a POPO released at their starts
// on arena 3 face each other, in their team colours, each circled by one energy dot per
// jump still allowed (maximum - used - 1), read back from the canvas; and the arrows a
// fighter above or below the view leaves at the view's edge.
#include <cmath>

#include "DrxSprites.h"
#include "ProgramHarness.h"
#include "Session.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"

namespace {

using Drossifax::Player;

class FighterProgram : public testsupport::ProgramFixture {
protected:
    void ResetModule() override { Drossifax::ResetModule(); }
    // The session as the menu leaves it: MONK (8 jumps) on the left against POPO
    // (4 jumps) on the right, green against orange, arena 3.
    void PrepareSession() override {
        Common::Session::Data* s = Common::Session::Get();
        s->drossifaxArena = 3;
        s->teamWords[0] = 0;
        s->teamWords[1] = 1;
        const int picks[2] = {0, twoMonks ? 0 : 1}, jumps[2] = {7, 3};
        for (int i = 0; i < 2; ++i) {
            Common::Session::Player& p = s->players[i];
            p.type = Common::Session::kPlayerWholeController;
            p.side = i == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            p.controller = i;
            p.character = picks[i];
            p.jumps = jumps[i];
        }
    }
    // A MONK on either side instead: their equal swings meet.
    bool twoMonks = false;
    Player* Fighter(int slot) {
        return dynamic_cast<Player*>(Drossifax::GameStateManager::m_Instance->players[slot]);
    }
    // Starts the match and releases both fighters as their thrones would.
    void StartMatch() {
        Start(Main::SelectGame::Drossifax, 2);
        Passes(60);  // the loading curtain opens
        Drossifax::GameStateManager* match = Drossifax::GameStateManager::m_Instance;
        ASSERT_NE(match, nullptr);
        // The view stays where the test puts it: no camera moves it.
        if (match->camera) {
            match->camera->active = 0;  // still processed until the room removes it
            match->room->RemoveObject(match->camera);
            match->camera = nullptr;
        }
        // Nor does the display's intro card cover the arena; the view starts as the module
        // begins it.
        match->screen.active = false;
        const int start[4] = {0, 0, 1920, 1080};
        for (int i = 0; i < 4; ++i) Drossifax::ScreenView[i] = start[i];
        for (int slot = 0; slot < 2; ++slot) {
            Player* p = Fighter(slot);
            ASSERT_NE(p, nullptr) << slot;
            p->active = p->visible = p->drawn = 1;
            p->hitRect->invulnerable = 0;
        }
        match->playing = 1;
    }
    // World to canvas through the view the last frame was drawn with.
    static float Cx(float wx) {
        const int* v = Drossifax::ScreenView;
        return (wx - float(v[0])) * 1920.0f / float(v[2] - v[0]);
    }
    static float Cy(float wy) {
        const int* v = Drossifax::ScreenView;
        return (wy - float(v[1])) * 1080.0f / float(v[3] - v[1]);
    }
    static bool Near(brisvel::u32 got, brisvel::Color32 want, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }
    static int Luma(brisvel::u32 c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }
    // Where the k-th energy dot of a fighter lies on the canvas.
    static void DotAt(const Player* p, int k, int* x, int* y) {
        const float cx = p->x + float(p->params->ringOffsetX * p->facing);
        const float cy = p->y + p->ringDrop + 0.5f * p->baseScale * float(p->params->ringOffsetY);
        const float r = 1.25f * (p->ringSize + p->dotPulse);
        const float theta = p->dotAngle + float(k) * p->dotAngleStep;
        *x = int(Cx(cx + r * std::cos(theta)));
        *y = int(Cy(cy - r * std::sin(theta)));
    }
};

}  // namespace

TEST_F(FighterProgram, FightersFaceEachOtherCircledByTheirJumpsLeft) {
    StartMatch();
    Player* monk = Fighter(0);
    Player* popo = Fighter(1);
    ASSERT_EQ(monk->character, Drossifax::Constants::MONK);
    ASSERT_EQ(popo->character, Drossifax::Constants::POPO);
    ASSERT_EQ(monk->maxJumps, 8);
    ASSERT_EQ(popo->maxJumps, 4);
    Passes(90);  // both drop onto their starts
    ASSERT_TRUE(monk->OnGround());
    ASSERT_TRUE(popo->OnGround());

    // A few jumps spent; the next frame draws what is left.
    monk->jumpsUsed = 2;
    popo->jumpsUsed = 1;
    for (Player* p : {monk, popo}) {
        p->rechargeMeter = 0;
        p->dotFlash = 0;
    }
    // Frame the two fighters.
    const int view[4] = {int(monk->x) - 400, int(monk->y) - 500, int(popo->x) + 400, 0};
    Drossifax::ScreenView[0] = view[0];
    Drossifax::ScreenView[1] = view[1];
    Drossifax::ScreenView[2] = view[2];
    Drossifax::ScreenView[3] = view[1] + (view[2] - view[0]) * 1080 / 1920;
    Passes(1);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_fighters.png");

    // Facing each other: the left one faces right (mirrored), the right one left.
    ASSERT_LT(monk->x, popo->x);
    EXPECT_EQ(monk->facing, 1);
    EXPECT_EQ(monk->xscale, -4);
    EXPECT_EQ(popo->facing, -1);
    EXPECT_EQ(popo->xscale, 4);

    struct Expect {
        Player* p;
        int dots;
    } fighters[] = {{monk, 8 - 2 - 1}, {popo, 4 - 1 - 1}};
    for (const Expect& e : fighters) {
        const Player* p = e.p;
        SCOPED_TRACE(p->character);
        ASSERT_EQ(p->maxJumps - p->jumpsUsed - 1, e.dots) << "no jump came back before the drawing";
        // The body, tinted in the team colour, stands over its feet.
        int tinted = 0;
        for (int y = int(Cy(p->y + 72)); y < int(Cy(p->y + 124)); ++y)
            for (int x = int(Cx(p->x - 12)); x < int(Cx(p->x + 12)); ++x) tinted += Near(c.at(x, y), p->colour, 60);
        EXPECT_GT(tinted, int(Cx(p->x + 12) - Cx(p->x - 12)) * int(Cy(p->y + 124) - Cy(p->y + 72)) / 3);
        // One dot per jump left, and the places of the spent ones empty.
        int shown = 0;
        for (int k = 0; k < p->maxJumps - 1; ++k) {
            int x, y;
            DotAt(p, k, &x, &y);
            ASSERT_TRUE(x >= 0 && x < c.width && y >= 0 && y < c.height) << k;
            const bool lit = Near(c.at(x, y), p->colour, 40);
            EXPECT_EQ(lit, k < e.dots) << "dot " << k << " " << std::hex << c.at(x, y);
            shown += lit;
        }
        EXPECT_EQ(shown, e.dots);
    }

    // In two against two each fighter's player number (its pad's controller + 1) shows
    // above its head in its colour: POPO's 48 pixels up, the others' 24.
    auto numberPixels = [&](const testsupport::Picture& pic, const Player* p) {
        const float above = p == popo ? 48.0f : 24.0f;
        int n = 0;
        for (int y = int(Cy(p->y - above - 40)); y < int(Cy(p->y - above + 40)); ++y)
            for (int x = int(Cx(p->x - 28)); x < int(Cx(p->x + 28)); ++x) n += Near(pic.at(x, y), p->colour, 40);
        return n;
    };
    EXPECT_EQ(numberPixels(c, monk), 0);
    EXPECT_EQ(numberPixels(c, popo), 0);
    Drossifax::GameStateManager::m_Instance->teams2v2 = 1;
    Passes(1);
    testsupport::Picture numbered = ReadCanvas();
    Keep("drossifax", numbered, "drossifax_fighters_2v2.png");
    EXPECT_GT(numberPixels(numbered, monk), 40);
    EXPECT_GT(numberPixels(numbered, popo), 40);
}

TEST_F(FighterProgram, AFighterOffTheViewShowsAnArrowAtItsEdge) {
    StartMatch();
    Player* monk = Fighter(0);
    // Hold the fighter in place, clear of the view, in turn above and below it.
    monk->active = 0;
    monk->drawn = 1;
    const float x = monk->x;
    struct Case {
        const char* what;
        float y;     // relative to the view: top or bottom
        bool above;  // the arrow's place: the top + 80, or the bottom - 48
        bool shown;
    } cases[] = {
        {"above the top", -300, true, true},
        {"at the bottom - 32", -32, false, false},
        {"below the bottom - 32", -31, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int* v = Drossifax::ScreenView;
        const int top = int(x) - 960, bottom = 1080;  // a view of one to one
        v[0] = top;
        v[1] = 0;
        v[2] = top + 1920;
        v[3] = bottom;
        monk->y = k.above ? float(v[1]) + k.y : float(bottom) + k.y;
        Passes(1);
        ASSERT_EQ(v[3], bottom) << "the view stayed";
        testsupport::Picture c = ReadCanvas();
        if (k.above) Keep("drossifax", c, "drossifax_fighter_arrow.png");
        // The arrow is 48 x 40 about its place, its point toward the fighter.
        const int ax = int(Cx(x));
        const int ay = int(Cy(k.above ? float(v[1]) + 80 : float(bottom) - 48));
        const int pointRow = k.above ? ay - 14 : ay + 14;  // near the point: narrow
        const int baseRow = k.above ? ay + 2 : ay - 2;       // across the head: wide
        auto lit = [&](int row, int half) {
            int n = 0;
            for (int dx = -half; dx <= half; ++dx) n += Near(c.at(ax + dx, row), monk->colour, 40);
            return n;
        };
        if (k.shown) {
            EXPECT_GT(lit(baseRow, 22), 30);
            EXPECT_GT(lit(pointRow, 22), 0);
            EXPECT_LT(lit(pointRow, 22), lit(baseRow, 22)) << "the point toward the fighter";
        } else {
            EXPECT_EQ(lit(baseRow, 22), 0);
        }
    }
}

TEST_F(FighterProgram, TheWhiteCopyCoversExactlyTheBody) {
    StartMatch();
    Player* monk = Fighter(0);
    // A close view of the fighter, held still.
    monk->active = 0;
    int* v = Drossifax::ScreenView;
    v[0] = int(monk->x) - 480;
    v[1] = int(monk->y) - 200;
    v[2] = v[0] + 960;
    v[3] = v[1] + 540;
    // The body's box, inside the ring of energy dots (which flash white too).
    const int x0 = int(Cx(monk->x - 24)), x1 = int(Cx(monk->x + 24));
    const int y0 = int(Cy(monk->y + 60)), y1 = int(Cy(monk->y + 132));
    auto frame = [&](bool drawn, bool flashed) {
        monk->drawn = drawn;
        monk->hitRect->invulnerable = flashed;
        monk->whiteAlpha = 1.04f;  // the fade's next step leaves it opaque
        Passes(1);
        EXPECT_EQ(monk->whiteOverlay, flashed);
        return ReadCanvas();
    };
    const testsupport::Picture empty = frame(false, false);
    const testsupport::Picture plain = frame(true, false);
    const testsupport::Picture white = frame(true, true);
    Keep("drossifax", white, "drossifax_fighter_flash.png");
    // Every pixel of the body is covered by the white copy, and the copy reaches no
    // further than the body.
    int body = 0, covered = 0, beyond = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const bool inBody = !Near(plain.at(x, y), empty.at(x, y), 12);
            const bool inCopy = !Near(white.at(x, y), empty.at(x, y), 12);
            body += inBody;
            // Opaque texels turn white; the outline's translucent ones lighten.
            covered += inBody && (Near(white.at(x, y), Drossifax::Colors::White, 40) ||
                                  Luma(white.at(x, y)) >= Luma(plain.at(x, y)) + 24);
            beyond += inCopy && !inBody;
        }
    ASSERT_GT(body, 200);
    EXPECT_GT(covered, body * 9 / 10);
    EXPECT_LT(beyond, body / 10);
}

TEST_F(FighterProgram, AClashsWhiteCopyFadesOverTheFreeze) {
    twoMonks = true;
    StartMatch();
    Player* monk = Fighter(0);
    Player* popo = Fighter(1);
    Passes(90);  // both drop onto their starts
    ASSERT_TRUE(monk->OnGround());
    // Both swing at once from a step apart, closer each time, until the swings meet.
    bool clashed = false;
    for (float gap = 200; gap >= 60 && !clashed; gap -= 10) {
        popo->x = monk->x + gap;
        popo->y = monk->y;
        for (int i = 0; i < 300 && !(monk->state == Drossifax::Constants::STANDING &&
                                     popo->state == Drossifax::Constants::STANDING && popo->xVel == 0);
             ++i)
            Passes(1);
        for (testsupport::VirtualPad& pad : pads) pad.pushButton(SDL_CONTROLLER_BUTTON_X, true);
        Passes(1);
        for (testsupport::VirtualPad& pad : pads) pad.pushButton(SDL_CONTROLLER_BUTTON_X, false);
        for (int i = 0; i < 30 && monk->state != Drossifax::Constants::CLASH && !(popo->hitDamage > 0); ++i)
            Passes(1);
        clashed = monk->state == Drossifax::Constants::CLASH;
    }
    ASSERT_TRUE(clashed);
    // A close view of the two.
    int* v = Drossifax::ScreenView;
    v[0] = int((monk->x + popo->x) / 2) - 480;
    v[1] = int(monk->y) - 200;
    v[2] = v[0] + 960;
    v[3] = v[1] + 540;
    // Halfway through the freeze the white copy is half faded.
    while (!monk->active && monk->whiteAlpha > 0.6f) Passes(1);
    ASSERT_FALSE(monk->active) << "still frozen";
    ASSERT_GT(monk->whiteAlpha, 0.2f);
    const float midAlpha = monk->whiteAlpha;
    const testsupport::Picture mid = ReadCanvas();
    Keep("drossifax", mid, "drossifax_clash_fade.png");
    // The body's box, lighter mid-freeze than once the freeze is over and the copy gone.
    const float mx = monk->x;
    const int x0 = int(Cx(mx - 24)), x1 = int(Cx(mx + 24));
    const int y0 = int(Cy(monk->y + 60)), y1 = int(Cy(monk->y + 132));
    long light = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) light += Luma(mid.at(x, y));
    while (!monk->active) Passes(1);
    Passes(1);
    ASSERT_EQ(monk->state, Drossifax::Constants::CLASH) << "recovering";
    ASSERT_LE(monk->whiteAlpha, 0.0f);
    monk->active = 0;  // held still for the comparison
    Passes(1);
    const testsupport::Picture after = ReadCanvas();
    long plain = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) plain += Luma(after.at(x, y));
    EXPECT_GT(light, plain + (x1 - x0) * (y1 - y0) * 8) << "the copy at alpha " << midAlpha << " lightens the body";
}
