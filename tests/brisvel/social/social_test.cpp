/*
 * Drives the Social_ free functions under the null platform. Social_Begin takes a SocialConfig
 * with achievement keys, leaderboard keys and an optional delegate, queries run against that
 * state, and Social_End clears it. The tests check index bounds, lookup by identity, which
 * delegate is owned, and the single local user.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "SocialTestSupport.h"
#include "brisvel/social/Social.h"
#include "brisvel/social/User.h"

using namespace brisvel;

namespace {

// Counts its own destruction so the tests can tell which delegates the layer deletes.
struct CountingDelegate : ISocialDelegate {
    explicit CountingDelegate(int* deaths) : deaths(deaths) {}
    ~CountingDelegate() override { ++*deaths; }
    int* deaths;
};

// Expected user name: the login name of the current uid cut to 31 characters, or "default" when
// the lookup fails.
std::string AccountName() {
    char buffer[4096];
    struct passwd pw;
    struct passwd* result = nullptr;
    // getpwuid_r can return 0 with a null result when no entry exists, so both outcomes are
    // checked.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) != 0 || !result) return "default";
    return std::string(result->pw_name).substr(0, 31);
}

using SocialLayer = socialtest::Fixture;

}  // namespace

TEST_F(SocialLayer, NullPlatformKeepsEveryAchievementSlotEmpty) {
    int keys[14];
    for (int i = 0; i < 14; ++i) keys[i] = i;
    SocialConfig config;
    config.achievementKeys = keys;
    config.achievementCount = 14;
    Social_Begin(config);
    EXPECT_EQ(Social_GetNumAchievements(), 14);
    // Every slot stays null under the null platform even though the count reports the 14
    // configured keys; out-of-range indexes also give null.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(Social_GetAchievementAt(i), nullptr);
    EXPECT_EQ(Social_GetAchievementAt(14), nullptr);
    EXPECT_EQ(Social_GetAchievementAt(-1), nullptr);
    EXPECT_EQ(Social_GetAchievementWithName(""), nullptr);
    Social_End();
    // Social_End resets the achievement count to zero.
    EXPECT_EQ(Social_GetNumAchievements(), 0);
}

TEST_F(SocialLayer, LeaderboardsAreFoundByIndexNameAndKey) {
    const int keys[] = {7, 8, 9};
    SocialConfig config;
    config.leaderboardKeys = keys;
    config.leaderboardCount = 3;
    Social_Begin(config);
    ASSERT_EQ(Social_GetNumLeaderboards(), 3);
    for (int i = 0; i < 3; ++i) {
        Leaderboard* board = Social_GetLeaderboardAt(i);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getKey(), keys[i]);
        EXPECT_STREQ(board->getName(), "");
        EXPECT_EQ(Social_GetLeaderboardIndex(board), i);
    }
    EXPECT_EQ(Social_GetLeaderboardAt(3), nullptr);
    // All boards have empty names here, so looking up "" returns the first match, at index 0.
    EXPECT_EQ(Social_GetLeaderboardWithName(""), Social_GetLeaderboardAt(0));
    EXPECT_EQ(Social_GetLeaderboardWithName("nope"), nullptr);

    // A board that is not in the list is not mistaken for the first one.
    Leaderboard outsider("outsider", 7);
    // outsider has key 7 like the first board, so the -1 shows the index is found by pointer and
    // not by key.
    EXPECT_EQ(Social_GetLeaderboardIndex(&outsider), -1);
    EXPECT_EQ(Social_GetLeaderboardIndex(nullptr), -1);
}

TEST_F(SocialLayer, OnlyTheStartUpDelegateIsOwned) {
    int ownedDeaths = 0, addedDeaths = 0;
    CountingDelegate* owned = new CountingDelegate(&ownedDeaths);
    CountingDelegate added(&addedDeaths);
    SocialConfig config;
    config.delegate = owned;
    Social_Begin(config);
    Social_AddDelegate(&added);
    // The config delegate and the added one share a single list.
    ASSERT_EQ(Social_GetDelegateList()->count, 2);

    // Removing twice removes once.
    Social_RemoveDelegate(owned);
    EXPECT_EQ(Social_GetDelegateList()->count, 1);
    Social_RemoveDelegate(owned);
    EXPECT_EQ(Social_GetDelegateList()->count, 1);
    EXPECT_EQ(Social_GetDelegateList()->items[0], &added);

    // The owned delegate is deleted even though it left the list, and the
    // added one (now first in the list) is not.
    Social_End();
    EXPECT_EQ(ownedDeaths, 1);
    EXPECT_EQ(addedDeaths, 0);
    EXPECT_EQ(Social_GetDelegateList()->count, 0);
}

TEST_F(SocialLayer, NullPlatformHasOneUserNamedAfterTheAccount) {
    Social_Begin(SocialConfig());
    User* user = Social_GetUserAt(0);
    ASSERT_NE(user, nullptr);
    // Index 3 returns the same single user as index 0.
    EXPECT_EQ(Social_GetUserAt(3), user);
    EXPECT_EQ(user->getName(), AccountName());
    EXPECT_EQ(Social_GetMaxUsers(), 1);
    EXPECT_FALSE(Social_ShowLoginOverlay());
    EXPECT_TRUE(Social_IsNetworkEnabled());
    EXPECT_FALSE(Social_ConnectToNetworkAsync());
    EXPECT_TRUE(user->hasValidSaveDevice());
    EXPECT_FALSE(user->hasUnlockedAchievement(nullptr));
    // No session is created under the null platform.
    EXPECT_EQ(GameSession::CreateSinglePlayer(user), nullptr);
    EXPECT_EQ(Social_GetSession(), nullptr);
    // Save files are listed during Social_Begin, and the count is logged.
    EXPECT_TRUE(Logged("user: found 0 save files"));
    Social_End();
    // No user remains after Social_End.
    EXPECT_EQ(Social_GetUserAt(0), nullptr);
}
