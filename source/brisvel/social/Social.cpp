/*
 * Keeps the social layer's global state: the achievement, leaderboard and delegate lists, the
 * session and a started flag. Social_Begin fills the lists from the start-up record's keys,
 * registers its delegate and then starts the null platform, which makes the one default user and
 * begins the offline leaderboards. Social_Update forwards to the platform only between Begin and
 * End. Social_End undoes Begin in reverse order: it ends the platform first, then frees the lists,
 * the owned delegate and the session pointer. Index look-ups return null out of range, and name
 * look-ups skip null entries.
 */
#include "brisvel/social/Social.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/social/OfflineLeaderboard.h"
#include "brisvel/social/User.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// On the null platform Achievement::CreateWithKey returns null, so this list holds one null entry
// per configured key.
FlexArray<Achievement*> sAchievementList;
FlexArray<Leaderboard*> sLeaderboardList;
FlexArray<ISocialDelegate*> sDelegateList;
// The delegate of the start-up record: the one delegate this layer owns.
ISocialDelegate* sOwnedDelegate = nullptr;
GameSession* sSession = nullptr;
// Makes a second Social_Begin a logged no-op, and makes Social_Update and Social_End do nothing
// before Begin or after End.
bool sStarted = false;

// The null platform's one user.
UserNull* sUser = nullptr;

}  // namespace

// Achievement and Leaderboard --------------------------------------------------

Achievement::Achievement(const char* achievementName, int achievementKey) : key(achievementKey) {
    String_Copy(name, achievementName ? achievementName : "", int(sizeof(name)));
}

Achievement* Achievement::CreateWithKey(int) { return nullptr; }

Leaderboard::Leaderboard(const char* boardName, int boardKey) : key(boardKey) {
    String_MustCopy(name, boardName ? boardName : "", int(sizeof(name)));
}

Leaderboard* Leaderboard::CreateWithKey(int boardKey) { return new Leaderboard("", boardKey); }

GameSession* GameSession::CreateSinglePlayer(User*) { return nullptr; }

// Start and stop -------------------------------------------------------------

void Social_Begin(const SocialConfig& config) {
    if (sStarted) {
        Kernel_Log("social: already started");
        return;
    }
    sStarted = true;

    // A null key array or a count of zero or less gives an empty list rather than reading through
    // a null pointer.
    int achievementCount = config.achievementKeys && config.achievementCount > 0 ? config.achievementCount : 0;
    sAchievementList.clear();
    sAchievementList.resize(achievementCount);
    for (int i = 0; i < achievementCount; ++i)
        sAchievementList.append(Achievement::CreateWithKey(config.achievementKeys[i]));

    int leaderboardCount = config.leaderboardKeys && config.leaderboardCount > 0 ? config.leaderboardCount : 0;
    sLeaderboardList.clear();
    sLeaderboardList.resize(leaderboardCount);
    for (int i = 0; i < leaderboardCount; ++i)
        sLeaderboardList.append(Leaderboard::CreateWithKey(config.leaderboardKeys[i]));

    sOwnedDelegate = config.delegate;
    // Social_AddDelegate ignores null, so this check only saves a call.
    if (config.delegate) Social_AddDelegate(config.delegate);

    // Runs after both lists are filled, so the platform starts with the boards already in place.
    Social_BeginPlatform(config);
}

void Social_Update() {
    if (!sStarted) return;
    Social_UpdatePlatform();
}

void Social_End() {
    if (!sStarted) return;
    // Ends the platform while the boards it was begun with still exist.
    Social_EndPlatform();

    // Deleting the null entries the null platform leaves in this list does nothing.
    for (Achievement* a : sAchievementList) delete a;
    sAchievementList.clear();
    sAchievementList.resize(0);
    for (Leaderboard* b : sLeaderboardList) delete b;
    sLeaderboardList.clear();
    sLeaderboardList.resize(0);

    // Only the start-up record's delegate belongs to this layer; delegates
    // added later belong to whoever added them.
    delete sOwnedDelegate;
    sOwnedDelegate = nullptr;
    // The other delegates are only dropped from the list, not deleted.
    sDelegateList.clear();
    sDelegateList.resize(0);
    // Only the pointer is forgotten; the session is not deleted here.
    sSession = nullptr;
    sStarted = false;
}

// Null platform ---------------------------------------------------------------

void Social_BeginPlatform(const SocialConfig& config) {
    // The user is made before the leaderboards begin. Social_EndPlatform ends the leaderboards
    // before it deletes the user, the reverse of this order.
    sUser = UserNull::CreateDefault();
    Leaderboard_Begin(config);
}

void Social_UpdatePlatform() {
    // Pending leaderboard requests finish here, before the user's own update.
    Leaderboard_Update();
    if (sUser) sUser->update();
}

void Social_EndPlatform() {
    Leaderboard_End();
    delete sUser;
    sUser = nullptr;
}

// Delegates --------------------------------------------------------------------

void Social_AddDelegate(ISocialDelegate* delegate) {
    if (delegate) sDelegateList.append(delegate);
}

void Social_RemoveDelegate(ISocialDelegate* delegate) {
    // A negative index means the delegate is not in the list, so nothing is removed.
    int index = sDelegateList.indexOf(delegate);
    if (index >= 0) sDelegateList.removeAt(index);
}

FlexArray<ISocialDelegate*>* Social_GetDelegateList() { return &sDelegateList; }

// Look-ups -----------------------------------------------------------------------

int Social_GetNumAchievements() { return sAchievementList.count; }

Achievement* Social_GetAchievementAt(int index) {
    return index >= 0 && index < sAchievementList.count ? sAchievementList[index] : nullptr;
}

Achievement* Social_GetAchievementWithName(const char* name) {
    if (!name) return nullptr;
    for (Achievement* a : sAchievementList)
        if (a && String_AreEqual(a->getName(), name)) return a;
    return nullptr;
}

int Social_GetNumLeaderboards() { return sLeaderboardList.count; }

Leaderboard* Social_GetLeaderboardAt(int index) {
    return index >= 0 && index < sLeaderboardList.count ? sLeaderboardList[index] : nullptr;
}

Leaderboard* Social_GetLeaderboardWithName(const char* name) {
    if (!name) return nullptr;
    for (Leaderboard* b : sLeaderboardList)
        if (b && String_AreEqual(b->getName(), name)) return b;
    return nullptr;
}

int Social_GetLeaderboardIndex(const Leaderboard* board) {
    if (!board) return -1;
    // Matches by pointer identity; a different board with the same key is not found.
    for (i32 i = 0; i < sLeaderboardList.count; ++i)
        if (sLeaderboardList[i] == board) return i;
    return -1;
}

GameSession* Social_GetSession() { return sSession; }
void Social_SetSession(GameSession* session) { sSession = session; }

int Social_GetMaxUsers() { return 1; }
// Every index gives the same single user, and that user is null before Social_Begin or after
// Social_End.
User* Social_GetUserAt(int) { return sUser; }
bool Social_ShowLoginOverlay() { return false; }
// The network is reported as enabled, yet connecting always returns false and enabling it has no
// effect.
bool Social_IsNetworkEnabled() { return true; }
void Social_SetNetworkEnabled(bool) {}
bool Social_ConnectToNetworkAsync() { return false; }

}  // namespace brisvel
