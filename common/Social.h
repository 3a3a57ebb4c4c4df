// The program's start, update and stop of the engine's social layer, tied to
// the settings store. On this platform there is one local user, no achievement
// service and no leaderboards.
#pragma once

#include "brisvel/social/Social.h"

namespace Common {

namespace Social {

// The program's receiver of social events: save-file notices are taken and
// ignored (the settings store reads its own files).
class SocialDelegate : public brisvel::ISocialDelegate {
public:
    void notifySaveFileDidLoad(brisvel::SaveFile*) override {}
    void notifySaveFileFailedToLoad(brisvel::SaveFile*, brisvel::SaveFileError) override {}
};

// A zeroed config with a new SocialDelegate (owned by the social layer from
// then on), the save store's and the achievements' entries, Social_Begin, and
// the save store's start.
void Init();
// The save store's update, then Social_Update.
void Update();
// The save store's stop, then Social_End.
void Shutdown();

}  // namespace Social

namespace Achievements {

// The program's achievement ids; key i of the social layer is id i.
enum Achievements : int {
    kAchievementSecretGameVictory = 0,  // SecretGame's victory scene
    kAchievementBackersRoll = 1,        // the menu's backers roll read to its end
    kAchievement2 = 2,
    kAchievement3 = 3,
    kAchievement4 = 4,
    kAchievement5 = 5,
    kAchievementPennetSecretOptions = 6,  // the Pennet code entry
    kAchievementPennetEveryWeekday = 7,   // Pennet played on all seven weekdays
    kAchievementTambloBirthday = 8,
    kAchievementTambloFerryPass = 9,
    kAchievementTambloTauntingWin = 10,
    kAchievement11 = 11,
    kAchievement12 = 12,
    kAchievement13 = 13,
};

enum { kAchievementCount = 14 };

// Key i is i, for the fourteen achievements.
extern int AchievementKeys[kAchievementCount];

// Fills the keys and names them in the config.
void InitConfig(brisvel::SocialConfig* config);

// Unlocks the achievement for the user playing on the controller. The
// platform has no achievement service: only the listener (if any) hears of it.
void UnlockAchievement(Achievements id, int controller);
// Unlocks the achievement for the default user (controller -1 to the listener).
void UnlockAchievementDefaultUser(Achievements id);

// Hears every unlock with its id and controller; null for none (the default).
using UnlockListener = void (*)(Achievements id, int controller);
void SetUnlockListener(UnlockListener listener);

}  // namespace Achievements

}  // namespace Common
