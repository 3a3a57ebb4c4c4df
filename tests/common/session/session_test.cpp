// The session record: its defaults, its layout as the menu stores it, and
// resetting it.
#include <gtest/gtest.h>

#include <cstddef>

#include "Session.h"

namespace Session = Common::Session;

namespace {

// Reads the record through Get without this test calling Init, so it checks the values the record
// holds before any reset here.
TEST(Session, StartsWithTheDefaults) {
    const Session::Data* s = Session::Get();
    for (const Session::Player& p : s->players) {
        EXPECT_EQ(p.type, Session::kPlayerWholeController);
        EXPECT_EQ(p.side, Session::kSideNone);
        EXPECT_EQ(p.controller, -1);
        EXPECT_EQ(p.character, -1);
        EXPECT_EQ(p.technique, 0);
        EXPECT_EQ(p.jumps, 7);
    }
    // The six team words follow the 28 player words, and only words 1 and 3 start at 1.
    const uint32_t words[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; i++) EXPECT_EQ(s->teamWords[i], words[i]);
    EXPECT_EQ(s->skelvantiArena, 3u);
    EXPECT_EQ(s->drossifaxArena, 0u);
    EXPECT_EQ(s->tambloLevel, 0);
    EXPECT_EQ(s->randomDrossifaxArena + s->randomTambloArena + s->tambloEditorLaunch + s->randomGame +
                  s->tambloFontChoice,
              0);
}

TEST(Session, TheTeamBlockIsTheFirst34Words) {
    EXPECT_EQ(offsetof(Session::Data, players), 0u);
    // Players fill words 0 to 27 and the six team words fill 28 to 33, so the 34-word team block
    // ends exactly where drossifaxArena begins.
    EXPECT_EQ(offsetof(Session::Data, teamWords), 28u * 4u);
    EXPECT_EQ(offsetof(Session::Data, drossifaxArena), 34u * 4u);
    EXPECT_EQ(offsetof(Session::Data, skelvantiArena), 36u * 4u);
    EXPECT_EQ(offsetof(Session::Data, tambloLevel), 37u * 4u);

    // teams is a local copy of the block, so the edits reach the record only through SetTeams.
    Session::Teams teams = Session::GetTeams();
    teams.players[2].type = Session::kPlayerRightHalf;
    teams.players[2].side = Session::kSideRight;
    teams.players[2].controller = 1;
    teams.teamWords[4] = 9;  // word 32: the first team's name set
    Session::SetTeams(teams);
    EXPECT_EQ(Session::Get()->players[2].controller, 1);
    EXPECT_EQ(Session::Get()->teamWords[4], 9u);
    EXPECT_EQ(Session::Get()->skelvantiArena, 3u);  // the block ends before the arenas

    // Init must clear the team block and also the fields after it, as the four checks below show.
    Session::Get()->tambloLevel = 9;
    Session::Get()->tambloEditorLaunch = 1;
    Session::Init();
    EXPECT_EQ(Session::Get()->players[2].controller, -1);
    EXPECT_EQ(Session::Get()->teamWords[4], 0u);
    EXPECT_EQ(Session::Get()->tambloLevel, 0);
    EXPECT_EQ(Session::Get()->tambloEditorLaunch, 0);
}

}  // namespace
