// The menu's effects and music. All eight music tracks play at once for as long
// as the menu runs, each on its own looping channel; choosing music only moves
// their volumes, so tracks cross-fade and a game's track stays in step with the
// main theme under it. The secret jingle ducks the music for three seconds.
#pragma once

#include "common/Sound.h"

namespace Menu {

enum Sfx : int {
    kSfxSelect = 0,
    kSfxBack = 1,
    kSfxErrorShake = 2,
    kSfxMoveSelector = 3,
    kSfxSidewaysSelect = 4,
    kSfxMenuScroll = 5,
    kSfxGameShuffle = 6,
    kSfxOptionScroll = 7,
    kSfxSelectMenu = 8,
    kSfxSelectGame = 9,
    kSfxSecret = 10,
    kSfxSkipShort = 11,
    kSfxJoin = 12,
    kSfxCount = 13,
};

enum Music : int {
    kMusicMainTheme = 0,
    kMusicDrossifax = 1,
    kMusicTamblo = 2,
    kMusicSkelvanti = 3,
    kMusicPennet = 4,
    kMusicCredits = 5,
    kMusicBackers = 6,
    kMusicSettings = 7,
    kMusicNone = 8,
    kMusicTrackCount = 8,
};

extern const char* const kSfxPaths[kSfxCount];
extern const char* const kMusicPaths[kMusicTrackCount];

class Sound {
public:
    // Creates the 13 effects, then the 8 tracks; nothing plays yet.
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void Play(Sfx sfx);
    // Once a frame with the music the current screen wants.
    void Update(Music music, float dt);
    // Every track from its start, the main theme at full volume.
    void RestartMusic();

    float GetVolume(int track) const { return volumes[track]; }
    float GetDuck() const { return duck; }
    bool Started() const { return started; }
    // The channel gain the last Update applied (master level and duck).
    float GetGain() const { return gain; }
    // The duck factor for a duck level (1 without a duck).
    static float DuckFactor(float duck);
    // How often an effect was asked for since the menu began (tools and tests).
    int PlayCount(Sfx sfx) const { return sfx >= 0 && sfx < kSfxCount ? played[sfx] : 0; }

private:
    Common::Sound::Effect* effects[kSfxCount];
    Common::Sound::Persistent* music[kMusicTrackCount];
    float volumes[kMusicTrackCount] = {};
    float duck = 0.0f;
    bool started = false;
    float gain = 0.0f;
    int played[kSfxCount] = {};
};

}  // namespace Menu
