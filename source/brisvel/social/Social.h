// The social layer: local users and their save files, achievements,
// leaderboards, the network session and the delegates that hear about the
// results of asynchronous operations. This build binds the null platform: one
// local user named after the account, no achievement service, leaderboards in
// an offline file, no network and no overlays.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class User;
class SaveFile;
class Leaderboard;
class Achievement;
class LeaderboardUplink;
class LeaderboardDownlink;
class ISocialDelegate;

// The error kind passed with the save-file failure notifications.
enum SaveFileError {
    kSaveFileErrorNone = 0,
    kSaveFileErrorFailed = 1,  // the file could not be read or written
};

// The error kind passed when a network connection fails (the null platform
// never connects).
enum NetworkConnectError {
    kNetworkConnectErrorNone = 0,
};

// Which entries a leaderboard retrieval asks for. Kept with the request; the
// offline boards return the same entries whatever the filter.
enum LeaderboardFilter {
    kLeaderboardFilterGlobal = 0,
};

// The start-up record of the social layer; every field starts zero.
struct SocialConfig {
    const int* leaderboardKeys = nullptr;
    int leaderboardCount = 0;
    const int* achievementKeys = nullptr;
    int achievementCount = 0;
    u32 reserved = 0;
    // Added to the delegate list by Social_Begin; the social layer owns it from
    // then on and deletes it in Social_End.
    ISocialDelegate* delegate = nullptr;
    // The offline leaderboard file in the save-data folder; null: none.
    const char* leaderboardFileName = nullptr;
    // Entries kept per board in a new offline leaderboard file.
    int maxLeaderboardEntries = 0;
};

// The receiver of social events. Every notification does nothing by default.
class ISocialDelegate {
public:
    virtual ~ISocialDelegate() = default;
    virtual void notifyUserDidLogIn(User*, int) {}
    virtual void notifyUserWillLogOut(User*, int) {}
    virtual void notifyUserDidChangeIndex(User*, int, int) {}
    virtual void notifyUserOnlineStatusDidChange(User*) {}
    virtual void notifyLeaderboardDidLoad(Leaderboard*) {}
    virtual void notifyLeaderboardFailedToLoad(int) {}
    virtual void notifyLeaderboardDidPostScore(const LeaderboardUplink*) {}
    virtual void notifyLeaderboardDidNotPostScore(const LeaderboardUplink*) {}
    virtual void notifyLeaderboardFailedToPostScore(const LeaderboardUplink*) {}
    virtual void notifyLeaderboardDidRetrieveScores(const LeaderboardDownlink*) {}
    virtual void notifyLeaderboardFailedToRetrieveScores(const LeaderboardDownlink*) {}
    virtual void notifyAchievementsUnavailable() {}
    virtual void notifyAchievementDidLoad(Achievement*) {}
    virtual void notifyAchievementFailedToLoad(Achievement*) {}
    virtual void notifySaveDeviceLost(User*) {}
    virtual void notifySaveDeviceDidSelect(User*) {}
    virtual void notifySaveDeviceFailedToSelect(User*) {}
    virtual void notifySaveFileDidLoad(SaveFile*) {}
    virtual void notifySaveFileFailedToLoad(SaveFile*, SaveFileError) {}
    virtual void notifySaveFileDidSave(SaveFile*) {}
    virtual void notifySaveFileFailedToSave(SaveFile*, SaveFileError) {}
    virtual void notifyDidConnectToNetwork() {}
    virtual void notifyFailedToConnectToNetwork(NetworkConnectError) {}
};

class Achievement {
public:
    Achievement(const char* name, int key);  // the name cut to 31 characters
    virtual ~Achievement() = default;
    // The platform's achievement for a key; the null platform has none (null).
    static Achievement* CreateWithKey(int key);
    const char* getName() const { return name; }
    int getKey() const { return key; }

private:
    char name[32];
    int key;
};

class Leaderboard {
public:
    Leaderboard(const char* name, int key);  // the name must fit in 31 characters
    virtual ~Leaderboard() = default;
    // A board with an empty name and the key.
    static Leaderboard* CreateWithKey(int key);
    const char* getName() const { return name; }
    int getKey() const { return key; }

    // Starts a retrieval of `count` entries from position `start` (0 = best);
    // it finishes at the next Social_Update. Null without a leaderboard file or
    // when every retrieval slot is busy.
    LeaderboardDownlink* retrieveScoresAsync(LeaderboardFilter filter, User* user, int start, int count);
    // Starts posting a score; it finishes at the next Social_Update. Null
    // without a leaderboard file or when every posting slot is busy.
    LeaderboardUplink* postScoreAsync(User* user, u64 score);

private:
    char name[32];
    int key;
};

// A network game session (none on the null platform).
class GameSession {
public:
    virtual ~GameSession() = default;
    static GameSession* CreateSinglePlayer(User* user);  // null
    void beginGameplay() {}
    void endGameplay() {}
};

void Social_Begin(const SocialConfig& config);
void Social_Update();
void Social_End();

// The platform part of the layer (null platform: the one user and the
// offline leaderboards).
void Social_BeginPlatform(const SocialConfig& config);
void Social_UpdatePlatform();
void Social_EndPlatform();

void Social_AddDelegate(ISocialDelegate* delegate);
// Removes the first equal entry; an unknown delegate changes nothing.
void Social_RemoveDelegate(ISocialDelegate* delegate);
// The delegates to notify. Notifiers walk it by index, so a delegate may add
// or remove delegates from inside a notification.
FlexArray<ISocialDelegate*>* Social_GetDelegateList();

// Calls fn(delegate) for every delegate in the list, walking it by index.
template <typename Fn>
void Social_NotifyDelegates(Fn fn) {
    FlexArray<ISocialDelegate*>* list = Social_GetDelegateList();
    for (i32 i = 0; i < list->count; ++i)
        if (ISocialDelegate* delegate = list->items[i]) fn(delegate);
}

int Social_GetNumAchievements();
Achievement* Social_GetAchievementAt(int index);  // null out of range
Achievement* Social_GetAchievementWithName(const char* name);

int Social_GetNumLeaderboards();
Leaderboard* Social_GetLeaderboardAt(int index);  // null out of range
Leaderboard* Social_GetLeaderboardWithName(const char* name);
// The board's index in the list; -1 for a board that is not in it.
int Social_GetLeaderboardIndex(const Leaderboard* board);

GameSession* Social_GetSession();
void Social_SetSession(GameSession* session);

int Social_GetMaxUsers();
User* Social_GetUserAt(int index);
bool Social_ShowLoginOverlay();
bool Social_IsNetworkEnabled();
void Social_SetNetworkEnabled(bool enabled);
bool Social_ConnectToNetworkAsync();

}  // namespace brisvel
