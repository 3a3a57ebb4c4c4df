/*
 * Starts, updates and stops the engine's social module together with the save system, and routes
 * achievement unlocks. Init lets Save and Achievements fill their parts of one SocialConfig before
 * Social_Begin, then runs Save::Init only once the social module has started. Update and Shutdown
 * each run the Save step before the social one. Unlocks go to a single listener that any caller
 * can set.
 */
#include "Social.h"

#include "Save.h"

using namespace brisvel;

namespace Common {

namespace Social {

void Init() {
    SocialConfig config;
    config.delegate = new SocialDelegate();
    Save::InitConfig(&config);
    Achievements::InitConfig(&config);
    Social_Begin(config);
    Save::Init();
}

void Update() {
    Save::Update();
    Social_Update();
}

void Shutdown() {
    Save::Shutdown();
    Social_End();
}

}  // namespace Social

namespace Achievements {

// At file scope because config keeps a pointer to this table.
int AchievementKeys[kAchievementCount];

void InitConfig(SocialConfig* config) {
    // Each achievement's key is its own index.
    for (int i = 0; i < kAchievementCount; ++i) AchievementKeys[i] = i;
    config->achievementCount = kAchievementCount;
    config->achievementKeys = AchievementKeys;
}

namespace {
UnlockListener sListener = nullptr;
}

void SetUnlockListener(UnlockListener listener) { sListener = listener; }

void UnlockAchievement(Achievements id, int controller) {
    // With no listener set, the unlock is dropped.
    if (sListener) sListener(id, controller);
}

// -1 stands for no controller, sending the unlock for the default user.
void UnlockAchievementDefaultUser(Achievements id) { UnlockAchievement(id, -1); }

}  // namespace Achievements

}  // namespace Common
