// The game's sound: the music whose playback rate sets the tempo, its
// playlists, tempo and volume transitions, the seats' effects and loops and
// the announcer voices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Sound.h"
#include "games/Pennet/Settings.h"

namespace Pennet {

// Playback-rate multipliers of a track at slow, normal and fast speed.
struct AudioSettings {
    float slow = 0.5f;
    float normal = 1.0f;
    float fast = 1.7f;
};

// A value moving toward a target at a fixed rate.
class TargetFloat {
public:
    void Set(float v);
    void Update(float dt);
    float Get() const { return value; }
    float GetTarget() const { return target; }
    float GetRate() const { return rate; }
    float GetDuration() const;
    // Moves from `from` to `to` over the duration; a duration of 0 or less
    // arrives at once.
    void Transition(float from, float to, float duration);

private:
    float value = 0.0f;
    float target = 0.0f;
    float rate = 0.0f;
};

class Playlist {
public:
    virtual ~Playlist() = default;
    // The file to play, relative to the sound folder, or null.
    virtual const char* FileName() = 0;
    virtual const char* TrackName() = 0;
    virtual AudioSettings Settings() = 0;
    virtual void Advance(int direction) = 0;
    virtual const char* Name() = 0;
};

// The nine built-in tracks, from a random one on.
class BuiltInPlaylist : public Playlist {
public:
    BuiltInPlaylist();
    const char* FileName() override { return files[index].c_str(); }
    const char* TrackName() override { return names[index].c_str(); }
    AudioSettings Settings() override { return settings[index]; }
    void Advance(int direction) override;
    const char* Name() override { return "Kestrane"; }
    int Index() const { return index; }
    int Count() const { return int(files.size()); }

private:
    std::vector<std::string> files;
    std::vector<std::string> names;
    std::vector<AudioSettings> settings;
    int index = 0;
};

class OneTrackPlaylist : public Playlist {
public:
    OneTrackPlaylist(const char* name, const char* file, const char* trackName, AudioSettings settings)
        : name(name), file(file), trackName(trackName), settings(settings) {}
    const char* FileName() override { return file.c_str(); }
    const char* TrackName() override { return trackName.c_str(); }
    AudioSettings Settings() override { return settings; }
    void Advance(int) override {}
    const char* Name() override { return name.c_str(); }

private:
    std::string name, file, trackName;
    AudioSettings settings;
};

// The files of the platform's user-music library.
class UserPlaylist : public Playlist {
public:
    UserPlaylist(AudioSettings settings, bool shuffle);
    const char* FileName() override;
    const char* TrackName() override;
    AudioSettings Settings() override { return settings; }
    void Advance(int direction) override;
    const char* Name() override { return "User music"; }

private:
    AudioSettings settings;
    char fileName[256] = {};
    int index = 0;
    char trackName[1024] = {};
    bool shuffle;
};

// One announcement: up to six clips of which one plays.
class Announcement {
public:
    void Add(const char* path);
    // Plays a random clip; its index, or -1 when there is none.
    int Play();
    int Count() const { return int(clips.size()); }

private:
    std::vector<std::unique_ptr<Common::Sound::Effect>> clips;
};

class Announcer {
public:
    explicit Announcer(int id);
    int Id() const { return id; }
    int Play(int announcement);
    const Announcement& Get(int announcement) const { return slots[announcement]; }
    // The voice folder of an announcer (null for the random one and unknown ids).
    static const char* Folder(int id);

private:
    int id;
    Announcement slots[kAnnouncementCount];
};

class Audio {
public:
    explicit Audio(const Setup* setup);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void LoadComplete();
    void Update(float dt, bool held);
    void StartMusic();
    void StartTrack();
    void NextTrack();
    void PrevTrack();
    void ToggleMute();
    const char* PlaylistName();
    const char* TrackName();
    void Adjust(int speed, float volume, float duration);
    int GetSpeed() const { return speed; }
    float GetGamePitch() const;
    static float GetPitchFromSpeed(int speed, const AudioSettings& s);
    static float ConvertPitch(float p, const AudioSettings& from, const AudioSettings& to);
    void PickAnnouncer();
    void AddAnnouncer(int id);
    int GetAnnouncerID() const;
    bool AnyValidMusicYet() const { return validMusic; }
    void RevertToKestrane();
    int PlayAnnounce(int id);
    void PlayPlayerWinner(int colour);
    void PlayTeamWinner(int colour);
    void PlayConnected(int seat);
    void PlayConnected(int seat, int controller);
    void PlayRegistered(int seat);
    void PlayRegistered(int seat, int controller);
    void PlayDied();
    void PlayDied(int controller);
    void PlayForceStartTick();
    void PlayForceStartSuccess();
    void PlayInvincibilityTrigger(int seat);
    void PlayInvincibilityTrigger(int seat, int controller);
    void PlayResurrectionInterrupted(int seat);
    void PlayResurrectionInterrupted(int seat, int controller);
    void SetInvincibilityLoopVolume(int seat, float v);
    void SetResurrectionLoopVolume(int seat, float v);
    void SetWarningLoopVolume(int seat, float v);

    // Tests and the screen.
    float MusicPitch() const { return musicPitch.Get(); }
    float RawGamePitch() const { return gamePitch.Get(); }
    float MusicVolume() const { return musicVolume.Get(); }
    bool MusicPlaying() const;
    bool Muted() const { return muted; }
    const AudioSettings& CurrentSettings() const { return settings; }
    Playlist* GetPlaylist() { return playlist.get(); }
    int AnnouncerCount() const { return int(announcers.size()); }
    const Announcer* GetAnnouncer(int i) const { return announcers[size_t(i)].get(); }
    // The clip variant chosen by the last announcement, and which it was.
    int LastAnnouncement() const { return lastAnnouncement; }
    int AnnouncementsPlayed() const { return announcementsPlayed; }
    float SeatLoopVolume(int which, int seat) const { return loopVolumes[which][seat]; }
    Common::Sound::Persistent* Music() { return music.get(); }
    // Replaces the playlist; the next update starts its track (tools and tests).
    void SetPlaylist(std::unique_ptr<Playlist> list);

private:
    using Effect = Common::Sound::Effect;
    using Persistent = Common::Sound::Persistent;
    static void CheckSeat(int seat, const char* what);
    void SetLoop(int which, int seat, float v);

    const Setup* setup;
    std::unique_ptr<Persistent> music;
    std::unique_ptr<Effect> explosions[10];
    std::unique_ptr<Effect> connect[Settings::NUM_PLAYERS];
    std::unique_ptr<Effect> join[Settings::NUM_PLAYERS];
    std::unique_ptr<Effect> invincibilityTrigger[Settings::NUM_PLAYERS];
    std::unique_ptr<Effect> resurrectionFail[Settings::NUM_PLAYERS];
    // Loops per seat: 0 invincibility, 1 resurrection, 2 warning.
    std::unique_ptr<Persistent> loops[3][Settings::NUM_PLAYERS];
    float loopVolumes[3][Settings::NUM_PLAYERS] = {};
    std::unique_ptr<Effect> forceStartTick;
    std::unique_ptr<Effect> forceStartSuccess[3];
    std::vector<std::unique_ptr<Announcer>> announcers;
    int current = 0;
    int speed = Speed::kNormal;
    TargetFloat musicPitch, gamePitch, musicVolume;
    bool pending = false;
    float pendingDelay = 0.0f;
    int pendingSpeed = Speed::kNormal;
    float pendingDuration = 0.0f;
    AudioSettings settings;
    std::unique_ptr<Playlist> playlist;
    int userMusicState = 1;
    int userPlaylistIndex = 0;
    AudioSettings userSettings;
    bool paused = false;
    float pauseFactor = 1.0f;
    bool musicStarted = false;
    bool validMusic = false;
    bool userShuffle = false;
    bool gameplaySounds = true;
    float freezeDip = 0.0f;
    float trackTime = 0.0f;
    bool muted = false;
    float muteFactor = 1.0f;
    bool skipFrame = true;
    int lastAnnouncement = -1;
    int announcementsPlayed = 0;
};

}  // namespace Pennet
