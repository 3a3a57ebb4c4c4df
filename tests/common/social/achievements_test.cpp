// The program's social glue: the social layer starts with the fourteen
// achievement keys (key i = id i) and the program's delegate, the unlock calls
// are safe for every id and controller on a platform without an achievement
// service, a listener hears each unlock with its controller, and shutting down
// empties the layer.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Social.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/social/Social.h"

namespace A = Common::Achievements;

TEST(SocialGlue, StartsWithTheAchievementKeysAndUnlockingIsHarmless) {
    brisvel::KernelConfig config;
    brisvel::Kernel_Begin(config);
    std::unique_ptr<testsupport::UserDataFolder> folder(new testsupport::UserDataFolder("social"));

    Common::Social::Init();
    ASSERT_EQ(brisvel::Social_GetNumAchievements(), A::kAchievementCount);
    for (int i = 0; i < A::kAchievementCount; ++i) EXPECT_EQ(A::AchievementKeys[i], i);
    EXPECT_EQ(A::kAchievementTambloTauntingWin, 10);
    // The program's delegate is the one in the list, and no board is configured.
    ASSERT_EQ(brisvel::Social_GetDelegateList()->count, 1);
    EXPECT_NE(dynamic_cast<Common::Social::SocialDelegate*>(brisvel::Social_GetDelegateList()->items[0]), nullptr);
    EXPECT_EQ(brisvel::Social_GetNumLeaderboards(), 0);

    for (int id = 0; id < A::kAchievementCount; ++id) {
        for (int controller = -1; controller < 8; ++controller) A::UnlockAchievement(A::Achievements(id), controller);
        A::UnlockAchievementDefaultUser(A::Achievements(id));
    }
    Common::Social::Update();
    EXPECT_EQ(brisvel::Social_GetNumAchievements(), A::kAchievementCount);

    Common::Social::Shutdown();
    EXPECT_EQ(brisvel::Social_GetNumAchievements(), 0);
    EXPECT_EQ(brisvel::Social_GetDelegateList()->count, 0);  // and the delegate deleted (no leak)
    folder.reset();
    brisvel::Kernel_End();
}

namespace {
std::vector<std::pair<int, int>> heard;
void Hear(A::Achievements id, int controller) { heard.emplace_back(int(id), controller); }
}  // namespace

TEST(SocialGlue, TheListenerHearsEveryUnlockWithItsController) {
    heard.clear();
    A::SetUnlockListener(&Hear);
    A::UnlockAchievement(A::kAchievement12, 3);
    A::UnlockAchievementDefaultUser(A::kAchievementBackersRoll);
    A::SetUnlockListener(nullptr);
    A::UnlockAchievement(A::kAchievement12, 1);  // no one listening: nothing heard
    const std::vector<std::pair<int, int>> expected = {{12, 3}, {1, -1}};
    EXPECT_EQ(heard, expected);
}
