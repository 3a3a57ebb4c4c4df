// The end screen: the win streak, the long-odds luck total, names and
// ratings (heads and awards outside the tables), and no input in its first
// second.
#include "SkelvantiHarness.h"
#include "brisvel/render/Render.h"
#include "games/Skelvanti/Scenery.h"

using namespace skelvantitest;
using Skelvanti::VictoryScene;

TEST(VictoryStreakTest, StreaksGrowToTenAndAWinByTheOtherTeamResetsThem) {
    struct Case {
        int streak, rightWon, next;
    } cases[] = {
        {0, 0, 1}, {0, 1, -1}, {5, 0, 6}, {9, 0, 10}, {10, 0, 10}, {3, 1, 0},
        {-3, 0, 0}, {-4, 1, -5}, {-10, 1, -10}, {1, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VictoryScene::NextStreak(c.streak, c.rightWon), c.next) << c.streak;
}

TEST_F(SkelvantiModule, TheEndScreenKeepsStreakLuckNamesAndWaitsASecond) {
    Begin();
    Common::Session::Data* s = Common::Session::Get();
    // Luck: the left team's minus the right team's, doubled with two players.
    s->players[0].luck = 9;
    s->players[1].luck = -9;
    EXPECT_EQ(VictoryScene::LuckTotal(false), 36);
    EXPECT_EQ(VictoryScene::LuckTotal(true), 18);
    s->players[1].luck = 9;
    EXPECT_EQ(VictoryScene::LuckTotal(false), 0);

    Skelvanti::Assets::winStreak = 0;
    Skelvanti::Result r = {};
    r.leftScore = 0, r.rightScore = 3, r.rightWon = 1;
    r.heads[0] = 9, r.heads[1] = -1;    // not chosen by the menu
    r.awards[0] = 22, r.awards[1] = 9;  // outside the table, Ballhog
    VictoryScene scene(r);
    EXPECT_EQ(Skelvanti::Assets::winStreak, -1);
    EXPECT_STREQ(scene.NameFrame(0), "");
    EXPECT_STREQ(scene.NameFrame(1), "");
    EXPECT_STREQ(scene.RatingFrame(0), "None");
    EXPECT_STREQ(scene.RatingFrame(1), "Ballhog");
    if (brisvel::Render_BeginFrame()) {
        scene.Draw();  // missing frames draw nothing
        brisvel::Render_EndFrame();
    }
    // Presses within the first second are not taken.
    bool finishedEarly = false;
    int frame = 0;
    for (; frame < 90 && !scene.Finished(); ++frame) {
        Key(SDLK_RETURN, frame % 2 == 0);
        Frame(1.0 / 60.0);
        scene.Update();
        if (scene.Time() <= 1.0f) finishedEarly = finishedEarly || scene.Finished();
    }
    EXPECT_FALSE(finishedEarly);
    EXPECT_TRUE(scene.Finished());
    EXPECT_GE(frame, 60);
    scene.Unfinish();
    EXPECT_FALSE(scene.Finished());

    // A left win of a four-player match with heads 0 to 7 has names.
    r.fourPlayers = 1, r.rightWon = 0, r.leftScore = 3, r.rightScore = 1;
    for (int i = 0; i < 4; ++i) r.heads[i] = i + 4, r.awards[i] = i + 14;
    VictoryScene four(r);
    EXPECT_EQ(Skelvanti::Assets::winStreak, 0);
    EXPECT_STREQ(four.NameFrame(3), "Drabb");
    EXPECT_STREQ(four.RatingFrame(3), "Goaltender");
}
