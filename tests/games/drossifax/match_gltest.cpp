// A Drossifax round on the program's real loop: the intro ends, the thrones release
// the fighters, the count runs out and the display shows the scores over an arena with
// its living props; a changed score shows in its team's colour. Screenshots keep the
// arena with its props and the display.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "DrxSprites.h"
#include "DrossifaxProgram.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/LivingProps.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"
#include "games/Drossifax/Settings.h"

namespace {

using namespace drossifaxtest;

class DrossifaxMatch : public drossifaxtest::DrossifaxProgram {
protected:
    // The menu's pick that gives the game's character (0 MONK, 1 SARI, 2 POPO): the menu
    // lists SARI and POPO the other way round.
    static int Pick(int character) {
        static const int pick[3] = {0, 2, 1};
        return pick[character];
    }
    // A 1v1 on the arena, green (left team) against orange, as the menu leaves it; the
    // intro is cut short and the round plays until the display shows the scores.
    // (The left fighter is of the game's character `leftCharacter`.)
    Drossifax::GameStateManager* Play(int arena, int leftCharacter = 0) {
        Session(arena);
        Common::Session::Get()->players[0].character = Pick(leftCharacter);
        Start(Main::SelectGame::Drossifax, 2);
        Passes(60);  // the loading curtain opens
        Drossifax::GameStateManager* m = Drossifax::GameStateManager::m_Instance;
        EXPECT_NE(m, nullptr);
        if (!m || !m->camera) return m;
        // Straight to the intro's last pan.
        m->camera->introPhase = 2;
        m->camera->introWait = 1;
        m->camera->panSpeed = 100;
        for (int i = 0; i < 260 && !m->screen.hudVisible; ++i) Passes(1);
        EXPECT_TRUE(m->screen.hudVisible);
        return m;
    }
    // A two against two on the arena, POPO partners one a side on controllers 2 and 3,
    // once the loading curtain has opened.
    Drossifax::GameStateManager* PlayTwoAgainstTwo(int arena) {
        Session(arena);
        Common::Session::Data* sd = Common::Session::Get();
        for (int i = 2; i < 4; ++i) {
            sd->players[i].side = i == 2 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            sd->players[i].controller = i;
            sd->players[i].character = 1;
        }
        Start(Main::SelectGame::Drossifax, 4);
        Passes(60);
        Drossifax::GameStateManager* m = Drossifax::GameStateManager::m_Instance;
        EXPECT_NE(m, nullptr);
        EXPECT_TRUE(m && m->teams2v2);
        return m;
    }
    // The left team's intro card held on screen, its fighter of the game's given character.
    Drossifax::GameStateManager* ShowLeftCard(int character) {
        Session(1);
        Common::Session::Get()->players[0].character = Pick(character);
        Start(Main::SelectGame::Drossifax, 2);
        Passes(60);
        Drossifax::GameStateManager* m = Drossifax::GameStateManager::m_Instance;
        EXPECT_NE(m, nullptr);
        if (!m || !m->camera || !m->display) return nullptr;
        HoldLeftCard(m);
        return m;
    }
    static void HoldLeftCard(Drossifax::GameStateManager* m) {
        m->camera->active = 0;
        m->screen.splashVisible = true;
        m->display->splashMode = 1;
    }
    // The left team reaches the limit, as a goal leaves it; the ball check that follows a
    // goal ends the round into the tally.
    void LeftTeamWins(Drossifax::GameStateManager* m) {
        Drossifax::ScoreManager::m_Instance->scores[1] = m->scoreLimit;
        m->ballCheckTimer = 15;
        for (int i = 0; i < 400 && !m->screen.tallyVisible; ++i) Passes(1);
        ASSERT_TRUE(m->screen.tallyVisible);
    }
};

// A canvas box, edges included.
struct Box {
    int left, top, right, bottom;
};

// The box of the pixels of a region that pass a test of their place; empty (right < left)
// when none does.
template <typename Ink>
Box InkBox(const testsupport::Picture& c, Box region, Ink ink) {
    Box b{region.right + 1, region.bottom + 1, region.left - 1, region.top - 1};
    for (int y = std::max(0, region.top); y <= std::min(c.height - 1, region.bottom); ++y)
        for (int x = std::max(0, region.left); x <= std::min(c.width - 1, region.right); ++x) {
            if (!ink(x, y)) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

// Coming in from the background along a line of pixels, from (x, y) in steps of (dx, dy)
// for at most `steps` pixels: how many pixels lie from the first that is not background to
// the first that is dark (-1 when none is dark), or no depth at all (nullopt) when the line
// does not start on the background or meets nothing else.
template <typename Background, typename Dark>
std::optional<int> DepthToDark(int x, int y, int dx, int dy, int steps, Background background, Dark dark) {
    int firstInk = -1;
    for (int i = 0; i < steps; ++i, x += dx, y += dy) {
        if (firstInk < 0 && !background(x, y)) {
            if (i == 0) return std::nullopt;  // the line does not start on the background
            firstInk = i;
        }
        if (firstInk >= 0 && dark(x, y)) return i - firstInk;
    }
    if (firstInk < 0) return std::nullopt;
    return -1;
}

// How sharp a figure's dark outline is: on each row of its box, coming in from the
// background on its left, the pixels from the first that is not background to the first
// that is dark (a row that does not start on the background, or reaches no dark pixel
// within `reach` of the box's left edge, is left out). Art painted at the size it is drawn
// reaches its outline within a pixel or so; a small frame blown up blurs each edge over
// several, and a flat silhouette has no dark pixel at all.
template <typename Background, typename Dark>
std::vector<int> OutlineDepths(const testsupport::Picture& c, Box figure, Background background, Dark dark,
                               int reach = 60) {
    std::vector<int> edges;
    for (int y = std::max(0, figure.top); y <= std::min(c.height - 1, figure.bottom); ++y) {
        const int start = std::max(0, figure.left - 8);
        const int end = std::min({figure.right, figure.left + reach - 1, c.width - 1});
        const std::optional<int> depth = DepthToDark(start, y, 1, 0, end - start + 1, background, dark);
        if (depth && *depth >= 0) edges.push_back(*depth);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// The figure's feet seen from below: for each column of its box whose lowest painted pixel
// lies within `feetRows` of the box's bottom, coming up from the background, the pixels
// from that lowest one to the first dark (`reach` when there is none within reach). Feet
// drawn whole close on the dark outline at once; a leg cut flat at the bottom of its frame
// ends in its light fill, with no dark pixel below it.
template <typename Background, typename Dark>
std::vector<int> FootDepths(const testsupport::Picture& c, Box figure, Background background, Dark dark,
                            int feetRows = 12, int reach = 40) {
    std::vector<int> depths;
    const int start = std::min(c.height - 1, figure.bottom + 4);
    for (int x = std::max(0, figure.left); x <= std::min(c.width - 1, figure.right); ++x) {
        int lowest = -1;
        for (int y = start; y >= std::max(0, figure.top) && lowest < 0; --y)
            if (!background(x, y)) lowest = y;
        if (lowest < figure.bottom - feetRows) continue;  // not a foot's column
        const std::optional<int> depth = DepthToDark(x, start, 0, -1, start - lowest + reach, background, dark);
        if (depth) depths.push_back(*depth < 0 ? reach : *depth);
    }
    return depths;
}

// The feet close on the dark outline: on every column at the feet the lowest painted pixel
// is the outline, or one of the few blends of it with the background just below it (a leg
// cut flat reaches no dark pixel for tens of pixels up its light fill).
void ExpectClosedFeet(const std::vector<int>& depths, const char* what) {
    ASSERT_GE(depths.size(), 10u) << what << ": columns at the feet";
    const int worst = *std::max_element(depths.begin(), depths.end());
    std::printf("%s's feet over %zu columns: the outline within %d px of the lowest painted pixel\n", what,
                depths.size(), worst);
    EXPECT_LE(worst, 3) << what;
}

// The figure has a sharp dark outline on most of its rows (at least `rows` of them).
void ExpectSharpOutline(const std::vector<int>& edges, const char* what, size_t rows = 40) {
    ASSERT_GT(edges.size(), rows) << what << ": rows that reach a dark outline from the background";
    const int median = edges[edges.size() / 2], most = edges[edges.size() * 9 / 10];
    std::printf("%s's edge over %zu rows: median %d px, nine rows in ten within %d px\n", what, edges.size(), median,
                most);
    EXPECT_LE(median, 1) << what;
    EXPECT_LE(most, 3) << what;
}

bool NearWhite(const testsupport::Picture& c, int x, int y) {
    return Red(c, x, y) > 240 && Green(c, x, y) > 240 && Blue(c, x, y) > 240;
}
// Dark in every channel, whatever the tint: the outline and the eyes.
bool Dark(const testsupport::Picture& c, int x, int y) {
    return std::max(Red(c, x, y), std::max(Green(c, x, y), Blue(c, x, y))) < 90;
}

// The team's panel behind a tally figure, told by its likeness to the row's pixel left of
// the figure's frame.
auto TallyPanel(const testsupport::Picture& c, Box frame) {
    return [&c, frame](int x, int y) {
        const int bx = frame.left - 10;
        return std::abs(Red(c, x, y) - Red(c, bx, y)) < 16 && std::abs(Green(c, x, y) - Green(c, bx, y)) < 16 &&
               std::abs(Blue(c, x, y) - Blue(c, bx, y)) < 16;
    };
}

// A tally figure's outline within its frame, over the team's panel; the figure's box goes
// in *figure.
std::vector<int> TallyOutline(const testsupport::Picture& c, Box frame, Box* figure) {
    auto panel = TallyPanel(c, frame);
    *figure = InkBox(c, frame, [&](int x, int y) { return !panel(x, y); });
    if (figure->right < figure->left) return {};
    return OutlineDepths(c, *figure, panel, [&](int x, int y) { return Dark(c, x, y); },
                         figure->right - figure->left + 1);
}

// A tally figure's feet seen from below, over the team's panel; `frame` reaches below the
// feet, and the figure's box goes in *figure.
std::vector<int> TallyFeet(const testsupport::Picture& c, Box frame, Box* figure) {
    auto panel = TallyPanel(c, frame);
    *figure = InkBox(c, frame, [&](int x, int y) { return !panel(x, y); });
    if (figure->right < figure->left) return {};
    return FootDepths(c, *figure, panel, [&](int x, int y) { return Dark(c, x, y); });
}

// The figure stands on `feet`: its outline goes on below them, by no more than a thick
// leg's half width (two units, at nine pixels a unit).
void ExpectStandsOn(const Box& figure, int feet, const char* what) {
    EXPECT_GT(figure.bottom, feet) << what << ": the outline under the feet";
    EXPECT_LE(figure.bottom, feet + 18) << what << ": the feet stand on " << feet;
}

// The card's portrait: its frame is drawn one and a half times around (620, 560) on the
// left team's card, inside the white circle (centre 620, 540, radius 300).
const Box kLeftPortrait{476, 344, 740, 776};

// The portrait's outline on the left team's card, over the white circle.
std::vector<int> PortraitOutline(const testsupport::Picture& c) {
    auto onCircle = [&](int x, int y) { return NearWhite(c, x, y); };
    const Box figure = InkBox(c, kLeftPortrait, [&](int x, int y) { return !onCircle(x, y); });
    if (figure.right < figure.left) return {};
    return OutlineDepths(c, figure, onCircle, [&](int x, int y) { return Dark(c, x, y); },
                         figure.right - figure.left + 1);
}

// Pixels of a box of the canvas that pass a test of their red, green and blue.
template <typename Test>
int Count(const testsupport::Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) n += test(Red(p, x, y), Green(p, x, y), Blue(p, x, y));
    return n;
}
bool White(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }

// The most saturated pixel's colour in a box of the canvas.
brisvel::u32 Strongest(const testsupport::Picture& p, int x0, int y0, int x1, int y1) {
    brisvel::u32 best = 0;
    int bestSat = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int r = Red(p, x, y), g = Green(p, x, y), b = Blue(p, x, y);
            const int sat = std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
            if (sat > bestSat) {
                bestSat = sat;
                best = p.at(x, y);
            }
        }
    return best;
}

}  // namespace

TEST_F(DrossifaxMatch, ScoresShowInTheirTeamsColoursOverTheArena) {
    Drossifax::GameStateManager* m = Play(1);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->display, nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_NE(m->Fighter(slot), nullptr);
        EXPECT_TRUE(m->Fighter(slot)->active) << "released by its throne";
    }
    // The ball comes out of its throne.
    for (int i = 0; i < 300 && !m->ball; ++i) Passes(1);
    ASSERT_NE(m->ball, nullptr);
    // The left team scores twice: its digit (on the right) changes to 2 in green, and a
    // "GOAL" message rises.
    Drossifax::ScoreManager::m_Instance->scores[1] = 2;
    static const Drossifax::SpriteInfo* goal = &Drossifax::Sprites::sTextGoal;
    m->display->DoMessaging(1, goal, -2, 702, 0);
    Passes(20);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_hud.png");
    // The right team's 0 on the left in orange, the left team's 2 on the right in green.
    const brisvel::u32 left = Strongest(c, 900, 76, 956, 132), right = Strongest(c, 966, 76, 1022, 132);
    EXPECT_GT(int((left >> 16) & 0xFF), int((left >> 8) & 0xFF) + 60) << std::hex << left;
    EXPECT_GT(int((right >> 8) & 0xFF), int((right >> 16) & 0xFF) + 60) << std::hex << right;
    // The clock's digits in white under the scores.
    int white = 0;
    for (int y = 150; y < 260; ++y)
        for (int x = 880; x < 1040; ++x) white += Red(c, x, y) > 230 && Green(c, x, y) > 230 && Blue(c, x, y) > 230;
    EXPECT_GT(white, 200);
}

TEST_F(DrossifaxMatch, TheArrowsOfTheBallsHalfMoveTheirWholeShift) {
    Drossifax::GameStateManager* m = Play(1);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 300 && !m->ball; ++i) Passes(1);
    ASSERT_NE(m->ball, nullptr);
    // The ball over the left half: the left (orange) arrows move, the right ones stand.
    m->ball->x = 700;
    for (int i = 0; i < 30 && m->display->leftArrowShift > -12; ++i) Passes(1);
    ASSERT_LT(m->ball->x, m->room->width / 2.0f);
    const int shift = m->display->leftArrowShift;
    ASSERT_LE(shift, -12);
    EXPECT_EQ(m->display->rightArrowShift, 0);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_arrows.png");
    auto orange = [](int r, int g, int b) { return r > 200 && g > 80 && g < 180 && b < 70; };
    auto green = [](int r, int g, int) { return g > 200 && r < 70; };
    // The outermost left arrow's tip stands at 832 + the shift: just inside it the arrow
    // is drawn, and half the shift would leave it 6 or more pixels further in.
    const int tip = 832 + shift;
    EXPECT_GT(Count(c, tip + 1, 98, tip + 4, 110, orange), 6) << "tip at " << tip;
    EXPECT_EQ(Count(c, tip - 6, 80, tip - 1, 128, orange), 0) << "nothing beyond the tip";
    // The right group at rest: its outermost tip at 1122 + 32.
    EXPECT_GT(Count(c, 1150, 98, 1153, 110, green), 6);
    EXPECT_EQ(Count(c, 1156, 80, 1162, 128, green), 0);
}

TEST_F(DrossifaxMatch, DragonHeadsBreatheFireOnceTheCountIsOver) {
    Drossifax::GameStateManager* m = Play(6);
    ASSERT_NE(m, nullptr);
    Passes(90);  // the timed props start 60 steps after the count
    // The whole island in view.
    Drossifax::Room* room = m->room;
    m->camera->active = 0;
    const int view[4] = {0, 300, 3300, 2156};
    for (int i = 0; i < 4; ++i) Drossifax::ScreenView[i] = view[i];
    Passes(2);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_props.png");
    int heads = 0;
    for (Drossifax::GameObject* o : room->Objects()) {
        Drossifax::DragonHead* h = dynamic_cast<Drossifax::DragonHead*>(o);
        if (!h) continue;
        ++heads;
        ASSERT_GT(h->fire.system->ActiveCount(), 0);
        // Orange fire in front of the mouth.
        const float fx = h->x + h->facing * 90.0f, fy = h->y + 50;
        const int px = int((fx - view[0]) * 1920.0f / float(view[2] - view[0]));
        const int py = int((fy - view[1]) * 1080.0f / float(view[3] - view[1]));
        int orange = 0;
        for (int yy = py - 25; yy < py + 25; ++yy)
            for (int xx = px - 40; xx < px + 40; ++xx)
                orange += Red(c, xx, yy) > 190 && Green(c, xx, yy) > 40 && Green(c, xx, yy) < 235 && Blue(c, xx, yy) < 120;
        EXPECT_GT(orange, 20) << "fire at " << px << ", " << py;
    }
    EXPECT_EQ(heads, 2);
}

TEST_F(DrossifaxMatch, TheTallyShowsTheWinnersAtTheStartUpArtsSize) {
    Drossifax::GameStateManager* m = Play(1);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 300 && !m->ball; ++i) Passes(1);
    // Outs of each team, as ring-outs leave them: the left team's 7, the right team's 4.
    Drossifax::ScoreManager::m_Instance->outs[1] = 7;
    Drossifax::ScoreManager::m_Instance->outs[0] = 4;
    LeftTeamWins(m);
    Passes(120);  // past the winners' start-up frames, into their loops
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_tally.png");
    // Both figures stand tall in their team's colour: the winner green on the left, the
    // loser orange on the right, each thousands of pixels (at the body frames' own size
    // they would cover about a hundred).
    const int leftMid = 60 + 440 - 200, rightMid = 980 + 440 + 200;
    int green = 0, orange = 0;
    for (int y = 380; y < 640; ++y)
        for (int x = -150; x < 150; ++x) {
            const brisvel::u32 l = c.at(leftMid + x, y), r = c.at(rightMid + x, y);
            green += int((l >> 8) & 0xFF) > int((l >> 16) & 0xFF) + 100;
            orange += int((r >> 16) & 0xFF) > 200 && int((r >> 16) & 0xFF) > int((r >> 8) & 0xFF) + 60;
        }
    EXPECT_GT(green, 2000);
    EXPECT_GT(orange, 2000);
    // Both loops are drawn from the tally's fine copies: outlined as sharply as the
    // start-ups, not enlarged blocks. Each frame spans 192 across and 288 up from the feet.
    for (int mid : {leftMid, rightMid}) {
        Box figure;
        const char* what = mid == leftMid ? "the winner's loop" : "the loser's loop";
        ExpectSharpOutline(TallyOutline(c, Box{mid - 96, 336, mid + 96, 624}, &figure), what, 30);
        // And they stand on closed feet: the outline goes on under them, below y 624 (the
        // loser stands there; the winner may be in the air).
        ExpectClosedFeet(TallyFeet(c, Box{mid - 96, 336, mid + 96, 660}, &figure), what);
        if (mid == rightMid) ExpectStandsOn(figure, 624, what);
    }
    // Each team's outs in white digits on the "OUTS" row (y 820): from x 1352 on the right
    // team's panel, and from the same place in its own panel, x 432, on the left team's.
    for (int x : {432, 1352}) EXPECT_GT(Count(c, x - 24, 790, x + 24, 850, White), 150) << "outs at " << x;
    for (int x : {620, 1540}) EXPECT_LT(Count(c, x - 24, 790, x + 24, 850, White), 10) << x;
    // The two digits differ: a 7 and a 4.
    EXPECT_NE(Count(c, 408, 790, 456, 850, White), Count(c, 1328, 790, 1376, 850, White));
}

TEST_F(DrossifaxMatch, TheFutureArenasHalvesShowTheirScorersColoursAndTwoAgainstTwoAlternatesShades) {
    Drossifax::GameStateManager* m = PlayTwoAgainstTwo(5);
    ASSERT_TRUE(m && m->teams2v2);
    // The whole arena in view: 4800 x 2700 world pixels, 0.4 canvas pixels each.
    const int view[4] = {-200, -300, 4600, 2400};
    HoldView(view);
    Passes(2);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_future.png");
    auto cx = [&](float wx) { return CanvasX(view, wx); };
    auto cy = [&](float wy) { return CanvasY(view, wy); };
    auto orange = [](int r, int g, int b) { return r > 180 && g > 60 && g < 200 && b < 110 && r > g + 50; };
    auto green = [](int r, int g, int b) { return g > 170 && r < 90 && g > b + 40; };
    // The spikes' guides along their top edges: orange (the right team, scoring on the
    // left) on the left spike, green on the right one, both on the centre spike.
    const float mid = m->room->width / 2.0f;
    for (Drossifax::GameObject* o : m->room->Objects()) {
        if (!dynamic_cast<Drossifax::FutureSpike*>(o)) continue;
        const int x0 = cx(o->x - 200), x1 = cx(o->x + 200), y0 = cy(o->y - 8), y1 = cy(o->y + 16);
        const int o1 = Count(c, x0, y0, x1, y1, orange), g1 = Count(c, x0, y0, x1, y1, green);
        if (o->x < mid) {
            EXPECT_GT(o1, 40) << "left spike";
            EXPECT_EQ(g1, 0) << "left spike";
        } else if (o->x > mid) {
            EXPECT_GT(g1, 40) << "right spike";
            EXPECT_EQ(o1, 0) << "right spike";
        } else {
            EXPECT_GT(o1, 20) << "centre spike";
            EXPECT_GT(g1, 20) << "centre spike";
        }
    }
    // The water's tiles, 64 world pixels wide, from the centre outward: the blue of the
    // second shade (first at the centre) stands out from the main shade at every tile.
    const float waterY = float(m->room->height + m->room->waterOffsetY) + 24;
    for (int half = 0; half < 2; ++half) {
        int blue[6];
        for (int i = 0; i < 6; ++i) {
            // Tile i's left edge.
            const float wx = half == 0 ? mid + 16 - 48 - 64.0f * i : mid + 80 - 48 + 64.0f * i;
            long sum = 0;
            int n = 0;
            for (int x = cx(wx + 12); x < cx(wx + 52); ++x, ++n) sum += Blue(c, x, cy(waterY));
            blue[i] = int(sum / std::max(1, n));
        }
        for (int i = 0; i + 1 < 6; ++i) {
            if (i % 2 == 0) {
                EXPECT_GT(blue[i], blue[i + 1] + 15) << "half " << half << " tile " << i;
            } else {
                EXPECT_LT(blue[i] + 15, blue[i + 1]) << "half " << half << " tile " << i;
            }
        }
    }
    // Each half's water in its scorer's colour: orange on the left, green on the right.
    const int wy = cy(waterY);
    EXPECT_GT(Count(c, cx(400), wy - 2, cx(1800), wy + 2, orange), 100);
    EXPECT_EQ(Count(c, cx(400), wy - 2, cx(1800), wy + 2, green), 0);
    EXPECT_GT(Count(c, cx(2600), wy - 2, cx(4000), wy + 2, green), 100);
    EXPECT_EQ(Count(c, cx(2600), wy - 2, cx(4000), wy + 2, orange), 0);
}

TEST_F(DrossifaxMatch, TheLagoonsEyeWatchesFromTheMiddleOfTheArena) {
    Drossifax::GameStateManager* m = Play(7);
    ASSERT_NE(m, nullptr);
    Passes(240);  // the ball comes down and settles on the whale
    const int view[4] = {-100, 0, 3100, 1800};
    HoldView(view);
    Passes(2);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_flatness_eye.png");
    auto cx = [&](float wx) { return CanvasX(view, wx); };
    auto cy = [&](float wy) { return CanvasY(view, wy); };
    // Drawn 128 world pixels wide at the room's centre: a purple rim round a pale eye
    // with its iris, thousands of canvas pixels.
    const int x0 = cx(1436), x1 = cx(1564), y0 = cy(836), y1 = cy(964);
    const int pale = Count(c, x0, y0, x1, y1, [](int r, int g, int b) { return r > 200 && g > 200 && b > 180; });
    const int purple = Count(c, x0, y0, x1, y1, [](int r, int g, int b) { return r > 70 && b > 90 && g < 60; });
    const int iris = Count(c, x0, y0, x1, y1, [](int r, int g, int b) { return b > 150 && r < 80 && g > 70; });
    EXPECT_GT(pale, 800);
    EXPECT_GT(purple, 300);
    EXPECT_GT(iris, 50);
}


TEST_F(DrossifaxMatch, TheTwoAgainstTwoCardShowsThePartnerTauntingInsideTheCircle) {
    Drossifax::GameStateManager* m = PlayTwoAgainstTwo(1);
    ASSERT_TRUE(m && m->teams2v2);
    ASSERT_NE(m->display, nullptr);
    // The left team's card held on screen.
    m->camera->active = 0;
    m->screen.splashVisible = true;
    m->display->splashMode = 1;
    Passes(3);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, "drossifax_card_2v2.png");
    // The partner beside the fighter (x 824) in the second shade of the left team's colour, a
    // blue-green apart from the card's pure green, covers thousands of pixels: it is drawn
    // large enough to read on the card, not at its body frames' own size.
    // (Blue well above red: the card's green blended into the white circle stays grey-green.)
    auto partnerInk = [&](int x, int y) {
        return Green(c, x, y) > 150 && Blue(c, x, y) > 90 && Blue(c, x, y) - Red(c, x, y) > 60;
    };
    int partner = 0;
    for (int y = 300; y < 800; ++y)
        for (int x = 760; x < 1000; ++x) partner += partnerInk(x, y);
    EXPECT_GT(partner, 2000);
    // Every pixel of the partner lies inside the card's circle (centre 620, 540, radius 300),
    // and the caption, sliding in below on this frame, passes under it with space between.
    int outside = 0, left = 1920, right = -1, top = c.height, bottom = -1;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (!partnerInk(x, y)) continue;
            outside += (x - 620) * (x - 620) + (y - 540) * (y - 540) > 300 * 300;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_EQ(outside, 0);
    ASSERT_GE(right, left);
    int captionTop = c.height;
    for (int y = bottom + 1; y < c.height && captionTop == c.height; ++y)
        for (int x = left; x <= right; ++x)
            if (Green(c, x, y) > 200 && Red(c, x, y) < 60 && Blue(c, x, y) < 60) captionTop = y;
    ASSERT_LT(captionTop, c.height) << "the caption passes below the partner";
    EXPECT_GE(captionTop - bottom, 20) << "space between the partner's feet and the caption";
    // The partner is as sharp as the fighter: coming in from the white circle on its left, the
    // dark outline is reached within a pixel or so on most rows, as with art painted at the
    // portraits' own fineness. A small frame blown up would blur each edge over several.
    auto onCircle = [&](int x, int y) { return NearWhite(c, x, y); };
    auto outline = [&](int x, int y) { return Green(c, x, y) < 90; };
    ExpectSharpOutline(OutlineDepths(c, Box{left, top, right, bottom}, onCircle, outline), "partner");
    // It stands on closed feet: under its light legs the dark outline goes on, above the
    // caption (the figure told from the white inside the circle, which its feet come near).
    const Box partnerFigure = InkBox(c, Box{left - 6, top, right + 6, bottom + 16}, [&](int x, int y) {
        return (x - 620) * (x - 620) + (y - 540) * (y - 540) < 296 * 296 && !onCircle(x, y);
    });
    ExpectClosedFeet(FootDepths(c, partnerFigure, onCircle, outline), "partner");
    ExpectStandsOn(partnerFigure, 680, "partner");
    // And the fighter beside it is drawn as in play too: outlined as sharply.
    ExpectSharpOutline(PortraitOutline(c), "fighter");
}

// Each character's intro card shows the fighter as in play, outlined and with a face, in
// the team's colour: its light parts take the tint, its dark outline stays dark.
class DrossifaxCharacterCard : public DrossifaxMatch, public ::testing::WithParamInterface<int> {};
const char* const kCharacterNames[3] = {"monk", "sari", "popo"};

TEST_P(DrossifaxCharacterCard, ThePortraitIsOutlinedLikeTheFighterInPlayAndMoves) {
    const char* name = kCharacterNames[GetParam()];
    Drossifax::GameStateManager* m = ShowLeftCard(GetParam());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->characters[0], GetParam());
    Passes(3);
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, std::string("drossifax_card_") + name + ".png");
    // In the team's green: thousands of its pixels, light and pure, in the portrait.
    const int green = Count(c, kLeftPortrait.left, kLeftPortrait.top, kLeftPortrait.right, kLeftPortrait.bottom,
                            [](int r, int g, int b) { return g > 150 && r < 60 && b < 60; });
    EXPECT_GT(green, 4000);
    ExpectSharpOutline(PortraitOutline(c), name);
    // The portrait's frames still move: a moment later the picture differs.
    Passes(40);
    testsupport::Picture later = ReadCanvas();
    int changed = 0;
    for (int y = kLeftPortrait.top; y <= kLeftPortrait.bottom; ++y)
        for (int x = kLeftPortrait.left; x <= kLeftPortrait.right; ++x) changed += later.at(x, y) != c.at(x, y);
    EXPECT_GT(changed, 200);
}
INSTANTIATE_TEST_SUITE_P(EachCharacter, DrossifaxCharacterCard, ::testing::Values(0, 1, 2));

// The winners' start-up on the tally is the fighter of the win loop that follows: as tall,
// standing on the same feet, outlined and with a face. (POPO has no start-up of its own.)
class DrossifaxWinStartUp : public DrossifaxMatch, public ::testing::WithParamInterface<int> {};

TEST_P(DrossifaxWinStartUp, IsTheOutlinedFighterOfTheWinLoop) {
    const char* name = kCharacterNames[GetParam()];
    Drossifax::GameStateManager* m = Play(1, GetParam());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->characters[0], GetParam());
    LeftTeamWins(m);
    Passes(25);  // into the start-up's hop
    ASSERT_TRUE(m->display->tally[0].shown);
    ASSERT_EQ(m->display->tally[0].phase, 0) << "still in the start-up";
    testsupport::Picture c = ReadCanvas();
    Keep("drossifax", c, std::string("drossifax_win_") + name + ".png");
    // The left team's first fighter stands at x 300 with its feet on y 624: the start-up's
    // frame spans 204 to 396 across and 336 to 624 down.
    const Box frame{204, 336, 396, 624};
    Box figure;
    const std::vector<int> edges = TallyOutline(c, frame, &figure);
    ASSERT_GE(figure.right, figure.left);
    // As tall as the loop's fighter (9 pixels a unit: well over 100 pixels), on the floor.
    EXPECT_GT(figure.bottom - figure.top, 100);
    EXPECT_GE(figure.bottom, 600);
    ExpectSharpOutline(edges, name, 30);
    // Into the loop: the fighter keeps its size when the start-up ends. At the same point of
    // its hop (the loop's image 2, as the start-up's image 2 was) its feet and head are
    // where the start-up had them.
    ASSERT_EQ(int(m->display->tally[0].frame), 2);
    for (int i = 0; i < 100 && m->display->tally[0].phase == 0; ++i) Passes(1);
    ASSERT_EQ(m->display->tally[0].phase, 1);
    for (int i = 0; i < 40 && int(m->display->tally[0].frame) < 2; ++i) Passes(1);
    ASSERT_EQ(int(m->display->tally[0].frame), 2);
    testsupport::Picture loop = ReadCanvas();
    Box looped;
    const std::vector<int> loopEdges = TallyOutline(loop, frame, &looped);
    std::printf("start-up's figure %d-%d down, loop's %d-%d\n", figure.top, figure.bottom, looped.top, looped.bottom);
    EXPECT_NEAR(looped.bottom, figure.bottom, 12);
    EXPECT_NEAR(looped.top, figure.top, 12);
    // The loop is as sharp as the start-up.
    ExpectSharpOutline(loopEdges, (std::string(name) + "'s win loop").c_str(), 30);
}
INSTANTIATE_TEST_SUITE_P(MonkAndSari, DrossifaxWinStartUp, ::testing::Values(0, 1));
