// The game's constants, its speeds and identifiers, and the Setup: the game's
// options as derived once from the saved Pennet block.
#pragma once

#include "Save.h"

namespace Pennet {

namespace Speed {
// MidRound starts with currentSpeed and nextSpeed at 2 (kSlow).
enum Speed : int { kFreeze = 1, kSlow = 2, kNormal = 3, kFast = 4 };
}

// Army and traitor modes use the army colours in Color::OfTeam. In manual mode, registration takes
// the team from the controller's registration value.
enum TeamMode : int { kTeamsOff = 0, kTeamsManual = 1, kTeamsArmies = 2, kTeamsTraitors = 3, kTeamsRandom = 4 };

enum AnnouncerID : int {
    kAnnouncerPulcet = 0,
    kAnnouncerQuarn = 1,
    kAnnouncerDellow = 2,
    kAnnouncerOspel = 3,
    kAnnouncerRandom = 4,
    kAnnouncerTusko = 5,
    kAnnouncerWenla = 6,
    kAnnouncerKelvo = 7,
    kAnnouncerOmblin = 8,
    kAnnouncerGrevane = 9,
    kAnnouncerCount = 10,
};

// Taunt0 at 10 with 14 next leaves four taunt slots. PlayerBlue and TeamBlue each start a run of
// eight (15 + 8 = 23, 23 + 8 = 31), one for each player colour index 0 to 7.
enum AnnouncementID : int {
    kAnnounceFreeze = 0,
    kAnnounceGetReady = 1,
    kAnnounceGo = 2,
    kAnnounceTitle = 3,
    kAnnounceMoveEvenSlower = 4,
    kAnnounceNobody = 5,
    kAnnounceSuddenDeath = 6,
    kAnnounceWinnerIs = 7,
    kAnnounceOnceAgain = 8,
    kAnnounceTraitorTeam = 9,
    kAnnounceTaunt0 = 10,
    kAnnounceYouFolksDontQuit = 14,
    kAnnouncePlayerBlue = 15,
    kAnnounceTeamBlue = 23,
    kAnnouncementCount = 31,
};

namespace Settings {
const int NUM_PLAYERS = 7;
const int MIN_NUM_PLAYERS = 2;
// Length in seconds of one fixed step; the player's warning strobe toggles once per step.
const float UPDATE_RATE = 0.08f;
const bool ENABLE_FORCED_STARTS = true;
const bool NEVER_CHANGE_SPEED = false;
// Seven flashes, each lit then dark for 0.08 s, take 1.12 s, which is the default respawnFlashRate
// of 0.224 times the default respawnTime of 5 s.
const int NUM_RESPAWN_SIGNAL_FLASHES = 7;
const float DURATION_RESPAWN_SIGNAL_FLASH = 0.08f;
const float SENSITIVITY_SCALE_CONSTANT = 3750.0f;
const float DURATION_SAMPLES_TARGET = 0.3f;
const int NUM_ARMIES = 2;

// Rows of min/max seconds: the first stretch, a slow stretch, a changed stretch.
const float DURATION_REGULAR[6] = {12.0f, 17.0f, 8.0f, 13.0f, 2.5f, 5.5f};
// Same row layout as DURATION_REGULAR.
const float DURATION_OFTEN[6] = {5.0f, 9.0f, 3.5f, 8.0f, 2.5f, 5.5f};
const float DURATION_SELDOM[6] = {15.0f, 40.0f, 15.0f, 40.0f, 2.5f, 5.5f};

const float VOLUME_MENU = 0.65f;
const float VOLUME_FREEZE_DIP = 0.5f;
const float VOLUME_POST_ROUND = 0.15f;
const float VOLUME_ANNOUNCER = 0.9f;
const float VOLUME_EFX = 1.0f;
const float VOLUME_EXPLOSIONS = 0.9f;
const float VOLUME_WARNING_LOOPS = 0.75f;
const float DURATION_TRANSITION_INTO_ROUND_END_PITCH = 1.0f;
const float DURATION_PITCHDOWN_DELAY = 0.03f;
const float DURATION_PITCHDOWN_DELAY_FREEZING = 0.1f;
const float DURATION_FREEZE_SOUND = 1.0f;
const float DURATION_VICTORY_LIGHT_SHOW = 3.0f;
const float CHANCE_OF_FREEZE = 0.3f;
const float CHANCE_OF_FREEZE_TO_FAST = 0.5f;

// Motion thresholds (min at sensitivity 10, max at sensitivity 1).
const float WARN_SLOW_MIN = 462.0f, WARN_SLOW_MAX = 1150.0f;
const float KILL_SLOW_MIN = 806.0f, KILL_SLOW_MAX = 2350.0f;
const float WARN_FAST_MIN = 1900.0f, WARN_FAST_MAX = 2500.0f;
const float KILL_FAST_MIN = 3860.0f, KILL_FAST_MAX = 5900.0f;
const float WARN_FREEZE = 436.0f;
const float KILL_FREEZE = 748.0f;

const float DURATION_DEATH = 2.0f;
const float DURATION_DEATH_DUALSHOCK = 5.0f;
const float DURATION_DEATH_DUALSHOCK4 = 5.0f;
const float DUALSHOCK_MOTION_SCALE = 5.0f;
const float DUALSHOCK4_MOTION_SCALE = 1.9f;
}  // namespace Settings

// Player reads teamMode, lives, respawnTime, respawnFlashRate and the invincibility and
// resurrection fields from here; with no Setup bound it falls back to one life and a 1 s respawn.
struct Setup {
    float sensitivityScale = 1.0f;
    bool allowDualShock = false;
    int announcer = 0;
    bool speedUps = false;
    bool freezes = false;
    bool conductorActive = false;
    bool conductorUsesMotion = true;
    bool conductorSensitive = true;
    float conductorScale = 1.0f;  // the conductor's own sensitivity scale
    int teamMode = kTeamsOff;
    bool suddenDeath = false;
    float suddenDeathTime = 120.0f;
    float suddenDeathScale = 1.0f;
    bool allowNoWinners = false;
    bool invincibility = false;
    float invincibilityCharge = 5.0f;
    float invincibilityDrain = 3.0f;
    bool resurrection = false;
    // -1 allows unlimited resurrection attempts.
    int resurrectionAttempts = -1;
    float resurrectionDuration = 8.0f;
    // -1 gives unlimited lives.
    int lives = 1;
    float respawnTime = 5.0f;
    // A fraction of the respawn timer: the seat flashes and gives the steady signal rumble once
    // respawnTimer falls below it.
    float respawnFlashRate = 0.224f;
    // The defaults match DURATION_REGULAR.
    float tempoDurations[6] = {12.0f, 17.0f, 8.0f, 13.0f, 2.5f, 5.5f};
    bool scoreTally = false;
    int userPlaylist = 0;
    unsigned char unlockFlag = 0;
    bool userShuffle = false;
    float userPitchSlow = 0.75f;
    float userPitchFast = 1.25f;
    bool gameplaySounds = true;
};

// The slider scale: slider 1 gives 1.0, slider 10 gives 0.0.
float SliderScale(float slider);
Setup MakeSetup(const Common::Save::Pennet& options, unsigned char unlockFlag);

}  // namespace Pennet
