/*
 * Implements the game's sound layer: Audio owns the playlist, the one music track, the per-seat
 * effects and loops, and the announcers. Adjust sets the tempo by moving musicPitch and gamePitch
 * toward the playlist's rates through TargetFloat transitions. Update must run every frame to
 * advance those transitions, apply pause, mute and volume, start delayed pitch drops, switch to
 * the user library and follow an ended track with the next. StartTrack rescales pitches when the
 * track's rates change. Music stays silent until StartMusic, and the seat loops play only after
 * LoadComplete.
 */
#include "games/Pennet/Audio.h"

#include <cstdio>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "games/Pennet/UserMusic.h"

namespace Pennet {

namespace {

// Both the built-in playlist and Audio seed from the high-resolution timer before drawing random
// picks.
void SeedFromClock() { brisvel::srand(unsigned(brisvel::Time_GetHighResTimer())); }

// Indexed by colour 0 to 7. The order must follow the player and team slots, which are filled
// consecutively from kAnnouncePlayerBlue and kAnnounceTeamBlue.
const char* const kColourNames[8] = {"blue", "green", "yellow", "purple", "orange", "pink", "turquoise", "magenta"};

}  // namespace

// --- TargetFloat ------------------------------------------------------------------

void TargetFloat::Set(float v) {
    // Setting a value also ends any transition.
    value = target = v;
    rate = 0.0f;
}

void TargetFloat::Update(float dt) {
    if (rate == 0.0f) return;
    value += rate * dt;
    // Overshoot is clamped to the target and the rate cleared. Value 1.0, target 1.7 and rate 0.35
    // reach 1.35 after dt 1 and exactly 1.7 after another.
    if ((rate > 0.0f && value >= target) || (rate < 0.0f && value <= target)) {
        value = target;
        rate = 0.0f;
    }
}

// Gives the time left in the transition: value 1.35, target 1.7 and rate 0.35 give 1.0. A settled
// value gives 0.
float TargetFloat::GetDuration() const { return rate == 0.0f ? 0.0f : (target - value) / rate; }

void TargetFloat::Transition(float from, float to, float duration) {
    value = from;
    target = to;
    // An instant transition arrives at once (a zero duration would make the
    // rate infinite and the next step NaN).
    if (from == to || !(duration > 0.0f)) {
        // The negated test also sends a NaN duration here.
        value = to;
        rate = 0.0f;
    } else {
        // The rate is per unit of dt and signed by direction: 1.0 to 0.5 over 2 gives -0.25.
        rate = (to - from) / duration;
    }
}

// --- Playlists ---------------------------------------------------------------------

BuiltInPlaylist::BuiltInPlaylist() {
    static const struct {
        const char* file;
        const char* name;
        AudioSettings settings;
    } kTracks[9] = {
        {"pennet/music/kestrane-1-i.mp3", "Kestrane - Sonata No. 1, I", {0.5f, 1.0f, 1.72f}},
        {"pennet/music/kestrane-2-i.mp3", "Kestrane - Sonata No. 2, I", {0.48f, 1.0f, 1.7f}},
        {"pennet/music/kestrane-2-iii.mp3", "Kestrane - Sonata No. 2, III", {0.48f, 1.0f, 1.6f}},
        {"pennet/music/kestrane-3-i.mp3", "Kestrane - Sonata No. 3, I", {0.54f, 1.0f, 1.7f}},
        {"pennet/music/kestrane-3-iii.mp3", "Kestrane - Sonata No. 3, III", {0.5f, 1.0f, 1.65f}},
        {"pennet/music/kestrane-5-i.mp3", "Kestrane - Sonata No. 5, I", {0.5f, 1.0f, 1.65f}},
        {"pennet/music/kestrane-5-iii.mp3", "Kestrane - Sonata No. 5, III", {0.48f, 1.0f, 1.6f}},
        {"pennet/music/kestrane-6-i.mp3", "Kestrane - Sonata No. 6, I", {0.5f, 1.0f, 1.7f}},
        {"pennet/music/kestrane-6-iii.mp3", "Kestrane - Sonata No. 6, III", {0.52f, 1.0f, 1.6f}},
    };
    for (const auto& t : kTracks) {
        files.push_back(t.file);
        names.push_back(t.name);
        settings.push_back(t.settings);
    }
    SeedFromClock();
    // Starts on a random one of the nine tracks; Count stays 9 because the table is fixed.
    index = brisvel::rand() % 9;
}

void BuiltInPlaylist::Advance(int direction) {
    const int n = Count();
    // Wraps both ways; the outer modulo corrects C++'s negative remainder. Index 0 with direction
    // -1 gives ((-1 % 9) + 9) % 9 = 8.
    index = ((index + direction) % n + n) % n;
}

UserPlaylist::UserPlaylist(AudioSettings settings, bool shuffle) : settings(settings), shuffle(shuffle) {
    const int n = UserMusic::NumFiles();
    // Without shuffle, or with an empty library, play starts at index 0.
    if (shuffle && n > 0) index = brisvel::rand() % n;
}

void UserPlaylist::Advance(int direction) {
    const int n = UserMusic::NumFiles();
    // An empty library leaves the index alone.
    if (n <= 0) return;
    const int before = index;
    // With two or more files the loop repeats until the index changes, so shuffle never picks the
    // same file twice running. With one file it runs once.
    do {
        if (shuffle)
            index = brisvel::rand() % n;
        else
            index = ((index + direction) % n + n) % n;
    } while (n >= 2 && index == before);
}

const char* UserPlaylist::FileName() {
    if (UserMusic::NumFiles() <= 0) return nullptr;
    // The buffer is refreshed only while the library is ready; otherwise its previous contents are
    // returned.
    if (UserMusic::GetState() == UserMusic::kStateReady) UserMusic::FileName(index, fileName, int(sizeof fileName));
    return fileName;
}

const char* UserPlaylist::TrackName() {
    // Uses the library's current artist and title, not this playlist's index; snprintf truncates
    // to the 1024-byte buffer.
    std::snprintf(trackName, sizeof trackName, "%s - %s", UserMusic::TrackArtist(), UserMusic::TrackName());
    return trackName;
}

// --- Announcers --------------------------------------------------------------------

void Announcement::Add(const char* path) {
    clips.push_back(std::make_unique<Common::Sound::Effect>(path, Common::Sound::kPriorityNormal));
}

int Announcement::Play() {
    if (clips.empty()) return -1;
    // A single clip skips the random draw and leaves the random sequence untouched.
    const int i = clips.size() > 1 ? brisvel::rand() % int(clips.size()) : 0;
    clips[size_t(i)]->Play(Settings::VOLUME_ANNOUNCER, 0.0f, 1.0f);
    return i;
}

const char* Announcer::Folder(int id) {
    static const char* const kFolders[kAnnouncerCount] = {"pulcet", "quarn", "dellow", "ospel",  nullptr,
                                                          "tusko",  "wenla", "kelvo",  "omblin", "grevane"};
    // The fifth entry is null, so that id, like any out-of-range id, gives null and makes the
    // constructor panic.
    return id >= 0 && id < kAnnouncerCount ? kFolders[id] : nullptr;
}

Announcer::Announcer(int id) : id(id) {
    const char* folder = Folder(id);
    if (!folder) brisvel::Kernel_Panic("invalid announcer %d", id);
    char path[256];
    auto add = [&](int slot, const char* clip) {
        // Clips load from pennet/announcer/<folder>/<clip>.ogg, and path is reused for each clip.
        std::snprintf(path, sizeof path, "pennet/announcer/%s/%s.ogg", folder, clip);
        slots[slot].Add(path);
    };
    auto addVariants = [&](int slot, const char* clip, int count) {
        add(slot, clip);
        char name[64];
        // The first variant has no number and the rest count from 2, so Grevane's go gives go, go2
        // and go3.
        for (int v = 2; v <= count; ++v) {
            std::snprintf(name, sizeof name, "%s%d", clip, v);
            add(slot, name);
        }
    };
    const bool grevane = id == kAnnouncerGrevane;
    add(kAnnounceFreeze, "freeze");
    // Omblin and Grevane have five get-ready clips; every other announcer has one.
    addVariants(kAnnounceGetReady, "get_ready", id == kAnnouncerOmblin || grevane ? 5 : 1);
    addVariants(kAnnounceGo, "go", grevane ? 3 : 1);
    addVariants(kAnnounceTitle, "ulpennet", grevane ? 3 : 1);
    addVariants(kAnnounceMoveEvenSlower, "move_even_slower", grevane ? 3 : 1);
    add(kAnnounceNobody, "nobody");
    add(kAnnounceSuddenDeath, "sudden_death");
    addVariants(kAnnounceWinnerIs, "winner_is", grevane ? 3 : 1);
    addVariants(kAnnounceOnceAgain, "once_again", grevane ? 2 : 1);
    add(kAnnounceTraitorTeam, "traitor_team");
    char name[64];
    // Taunts are numbered from 0, unlike variants, and each goes to its own consecutive slot.
    for (int t = 0; t < 4; ++t) {
        std::snprintf(name, sizeof name, "taunt%d", t);
        add(kAnnounceTaunt0 + t, name);
    }
    // Only Grevane fills this slot; for the others it stays empty, and playing it returns -1.
    if (grevane) addVariants(kAnnounceYouFolksDontQuit, "you_folks_dont_quit", 3);
    for (int c = 0; c < 8; ++c) {
        std::snprintf(name, sizeof name, "player_%s", kColourNames[c]);
        add(kAnnouncePlayerBlue + c, name);
        std::snprintf(name, sizeof name, "team_%s", kColourNames[c]);
        add(kAnnounceTeamBlue + c, name);
    }
}

int Announcer::Play(int announcement) {
    // An out-of-range id returns -1 without playing, as does an empty slot.
    if (announcement < 0 || announcement >= kAnnouncementCount) return -1;
    return slots[announcement].Play();
}

// --- Audio -------------------------------------------------------------------------

Audio::Audio(const Setup* setup) : setup(setup) {
    SeedFromClock();
    // The random setting loads announcers 0 to 3 and PickAnnouncer chooses among them; any other
    // setting loads just that one.
    if (setup->announcer == kAnnouncerRandom) {
        for (int id = 0; id < 4; ++id) AddAnnouncer(id);
    } else {
        AddAnnouncer(setup->announcer);
    }
    // Must come before the playlist choice below, which depends on the chosen announcer.
    PickAnnouncer();

    using Common::Sound::kPriorityLow;
    using Common::Sound::kPriorityNormal;
    char path[256];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(path, sizeof path, "pennet/explosion%d.ogg", i + 1);
        explosions[i] = std::make_unique<Effect>(path, kPriorityNormal);
    }
    for (int s = 0; s < Settings::NUM_PLAYERS; ++s) {
        std::snprintf(path, sizeof path, "pennet/connect%d.ogg", s + 1);
        connect[s] = std::make_unique<Effect>(path, kPriorityNormal);
        std::snprintf(path, sizeof path, "pennet/join%d.ogg", s + 1);
        join[s] = std::make_unique<Effect>(path, kPriorityNormal);
        std::snprintf(path, sizeof path, "pennet/InvincibilityTrigger_%d.ogg", s + 1);
        invincibilityTrigger[s] = std::make_unique<Effect>(path, kPriorityNormal);
        std::snprintf(path, sizeof path, "pennet/resurrection_fail_%d.ogg", s + 1);
        resurrectionFail[s] = std::make_unique<Effect>(path, kPriorityNormal);
        std::snprintf(path, sizeof path, "pennet/Invincibility_%d.ogg", s + 1);
        loops[0][s] = std::make_unique<Persistent>(path, true, false, kPriorityLow, true);
        std::snprintf(path, sizeof path, "pennet/ressurect%d.ogg", s + 1);
        loops[1][s] = std::make_unique<Persistent>(path, true, false, kPriorityLow, true);
        // Each seat's warning loop is one of five files, chosen at random per seat.
        std::snprintf(path, sizeof path, "pennet/warning%d.ogg", brisvel::rand() % 5 + 1);
        loops[2][s] = std::make_unique<Persistent>(path, true, false, kPriorityLow, true);
    }
    forceStartTick = std::make_unique<Effect>("pennet/forcestarttick.ogg", kPriorityNormal);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "pennet/forcestartsuccess%d.ogg", i + 1);
        forceStartSuccess[i] = std::make_unique<Effect>(path, kPriorityNormal);
    }

    // In state 1, Update requests the user library; in state 2 it waits for the library to be
    // ready; state 3 means the user playlist has taken over.
    userMusicState = 1;
    userPlaylistIndex = setup->userPlaylist;
    userShuffle = setup->userShuffle;
    gameplaySounds = setup->gameplaySounds;
    // The unlock flag overrides the announcer themes, Omblin and Grevane bring their own track,
    // and everyone else gets the built-in list.
    if (setup->unlockFlag)
        playlist = std::make_unique<OneTrackPlaylist>("Velmorack", "menu/music/MainThemeLoop.ogg", "Velmorack - Main Theme",
                                                      AudioSettings{0.6f, 1.0f, 1.4f});
    else if (GetAnnouncerID() == kAnnouncerOmblin)
        playlist = std::make_unique<OneTrackPlaylist>("Omblin", "pennet/music/omblin.mp3", "Omblin - Theme",
                                                      AudioSettings{0.6f, 1.0f, 1.65f});
    else if (GetAnnouncerID() == kAnnouncerGrevane)
        playlist = std::make_unique<OneTrackPlaylist>("Grevane", "pennet/music/grevane.ogg", "Grevane - Theme",
                                                      AudioSettings{0.85f, 1.0f, 1.6f});
    else
        playlist = std::make_unique<BuiltInPlaylist>();
    // Used only if the user library takes over.
    userSettings = AudioSettings{setup->userPitchSlow, 1.0f, setup->userPitchFast};
    settings = playlist->Settings();
    musicPitch.Set(settings.normal);
    gamePitch.Set(settings.normal);
    musicVolume.Set(Settings::VOLUME_MENU);
    // The first Update runs with dt 0, so whatever dt it brings advances no transition or timer.
    skipFrame = true;
}

Audio::~Audio() = default;

void Audio::AddAnnouncer(int id) {
    // Voices are capped at kAnnouncerCount; extra calls are ignored.
    if (announcers.size() >= size_t(kAnnouncerCount)) return;
    announcers.push_back(std::make_unique<Announcer>(id));
}

void Audio::PickAnnouncer() {
    const int n = int(announcers.size());
    current = n > 1 ? brisvel::rand() % n : 0;
}

// With no voices this reports 0, the same as announcer id 0.
int Audio::GetAnnouncerID() const { return announcers.empty() ? 0 : announcers[size_t(current)]->Id(); }

void Audio::LoadComplete() {
    // Every seat loop starts playing at volume 0, so the later loop-volume setters only change
    // volume. Must run after the constructor has made the loops.
    for (auto& row : loops)
        for (auto& loop : row) {
            loop->SetVolume(0.0f);
            loop->Play();
        }
}

bool Audio::MusicPlaying() const { return music && music->IsPlaying(); }

void Audio::Update(float dt, bool held) {
    if (skipFrame) {
        skipFrame = false;
        dt = 0.0f;
    }
    // Reverb switches only when the held state changes. The pause factor moves 0.1 per call, not
    // per dt, within 0.2 to 1: eight held calls take it from 1.0 to 0.2.
    if (held) {
        if (!paused) Common::Sound::SetReverb(true, -1.0f, 0.5f);
        paused = true;
        pauseFactor -= 0.1f;
    } else {
        if (paused) Common::Sound::SetReverb(false, -12.0f, 0.2f);
        paused = false;
        pauseFactor += 0.1f;
    }
    pauseFactor = pauseFactor < 0.2f ? 0.2f : (pauseFactor > 1.0f ? 1.0f : pauseFactor);

    musicPitch.Update(dt);
    gamePitch.Update(dt);
    musicVolume.Update(dt);
    // Each call keeps 80% and adds 0.2 when unmuted, which settles at 1. While muted it falls 1.0,
    // 0.8, 0.64 and so on toward 0.
    muteFactor = muteFactor * 0.8f + (muted ? 0.0f : 0.2f);

    if (music) {
        music->SetFrequency(musicPitch.Get());
        music->SetVolume(pauseFactor * musicVolume.Get() * muteFactor);
    }

    // A pitch drop held back by Adjust: once pendingDelay runs out, the game pitch starts down
    // from wherever it is, over the stored duration.
    if (pending) {
        pendingDelay -= dt;
        if (pendingDelay <= 0.0f) {
            pending = false;
            const float to = pendingSpeed == Speed::kFreeze ? 0.0f : GetPitchFromSpeed(pendingSpeed, settings);
            gamePitch.Transition(gamePitch.Get(), to, pendingDuration);
        }
    }

    // A track that ended gives way to the next; before the music starts the
    // prepared track waits silently.
    if (!music || (musicStarted && !music->IsPlaying() && !music->IsPaused())) NextTrack();

    // The user library replaces only the built-in list; the Omblin, Grevane and unlocked theme
    // playlists keep theirs.
    if (userPlaylistIndex >= 0 && GetAnnouncerID() != kAnnouncerOmblin && GetAnnouncerID() != kAnnouncerGrevane &&
        std::strcmp(playlist->Name(), "Velmorack") != 0) {
        if (userMusicState == 1) {
            UserMusic::SetPlaylist(userPlaylistIndex);
            userMusicState = 2;
        } else if (userMusicState == 2 && UserMusic::GetState() == UserMusic::kStateReady) {
            playlist = std::make_unique<UserPlaylist>(userSettings, userShuffle);
            // Dropping the music makes the next update's !music test call NextTrack on the new
            // playlist.
            music.reset();
            userMusicState = 3;
            validMusic = false;
        }
    }

    // Decays by a third of dt, so a dip of 1 blocks repeat freeze announcements until dt totalling
    // 3 has passed.
    freezeDip -= dt / 3.0f;
    if (freezeDip < 0.0f) freezeDip = 0.0f;
    trackTime += dt;
}

void Audio::StartTrack() {
    // Moving pitches keep their remaining time but are mapped to the new rates. For example, 1.36
    // lies halfway between the old normal 1.0 and fast 1.72, so with a new fast of 1.7 it becomes
    // 1.35.
    const AudioSettings next = playlist->Settings();
    auto convert = [&](TargetFloat& f) {
        // Read before Transition, which would overwrite it; a settled value has 0 and snaps to its
        // converted place.
        const float remaining = f.GetDuration();
        const float value = ConvertPitch(f.Get(), settings, next);
        const float target = ConvertPitch(f.GetTarget(), settings, next);
        f.Transition(value, target, remaining);
    };
    convert(musicPitch);
    convert(gamePitch);
    // Replaced only after both conversions, which need the old settings.
    settings = next;
    music.reset();
    if (const char* file = playlist->FileName()) {
        // A null file or an invalid track leaves music empty, so the next Update calls NextTrack
        // again.
        auto track = std::make_unique<Persistent>(file, false, true, Common::Sound::kPriorityHigh, true);
        if (track->Valid()) {
            validMusic = true;
            track->SetFrequency(musicPitch.Get());
            track->SetVolume(pauseFactor * musicVolume.Get() * muteFactor);
            music = std::move(track);
            // Before StartMusic the track is only prepared; StartMusic plays it.
            if (musicStarted) {
                music->Play();
                trackTime = 0.0f;
            }
        }
    }
}

void Audio::NextTrack() {
    playlist->Advance(1);
    StartTrack();
}

void Audio::PrevTrack() {
    // Within 5 units of trackTime the previous track is chosen; later, the current one restarts.
    if (trackTime < 5.0f) playlist->Advance(-1);
    StartTrack();
}

void Audio::StartMusic() {
    musicStarted = true;
    trackTime = 0.0f;
    if (music) music->Play();
}

void Audio::ToggleMute() { muted = !muted; }
const char* Audio::PlaylistName() { return playlist->Name(); }
const char* Audio::TrackName() { return playlist->TrackName(); }

void Audio::SetPlaylist(std::unique_ptr<Playlist> list) {
    playlist = std::move(list);
    settings = playlist->Settings();
    // The next Update finds no music and calls NextTrack, which advances the new list by one
    // before starting it.
    music.reset();
    validMusic = false;
}

void Audio::RevertToKestrane() {
    playlist = std::make_unique<BuiltInPlaylist>();
    settings = playlist->Settings();
    music.reset();
    validMusic = true;
}

float Audio::GetPitchFromSpeed(int speed, const AudioSettings& s) {
    switch (speed) {
        case Speed::kFreeze: return 0.0f;
        case Speed::kSlow: return s.slow;
        case Speed::kNormal: return s.normal;
        case Speed::kFast: return s.fast;
        // Any speed other than these four panics.
        default: brisvel::Kernel_Panic("Invalid audio speed.");
    }
}

void Audio::Adjust(int newSpeed, float volume, float duration) {
    if (newSpeed < Speed::kFreeze || newSpeed > Speed::kFast) brisvel::Kernel_Panic("Invalid audio speed.");
    speed = newSpeed;
    const float target = GetPitchFromSpeed(newSpeed, settings);
    const float now = musicPitch.Get();
    musicPitch.Transition(now, target, duration);
    musicVolume.Transition(musicVolume.Get(), volume, duration);
    // A drop moves the music at once but holds the game pitch for a delay, a separate one when
    // freezing, before Update starts it. A rise or no change moves both together and cancels any
    // pending drop.
    if (target < now) {
        pending = true;
        pendingDelay = newSpeed == Speed::kFreeze ? Settings::DURATION_PITCHDOWN_DELAY_FREEZING
                                                  : Settings::DURATION_PITCHDOWN_DELAY;
        pendingSpeed = newSpeed;
        pendingDuration = duration;
    } else {
        pending = false;
        gamePitch.Transition(gamePitch.Get(), target, duration);
    }
}

float Audio::GetGamePitch() const {
    const float p = gamePitch.Get();
    // Maps the game pitch onto -1 to 1. With rates 0.5, 1 and 1.7, pitch 0 gives -1, 0.25 gives
    // -0.5, 1.0 gives about 0.42, and 1.7 or more gives 1.
    if (p < 0.0f) return -1.0f;
    if (p < settings.slow) return p / settings.slow - 1.0f;
    if (p >= settings.fast) return 1.0f;
    return (p - settings.slow) / (settings.fast - settings.slow);
}

float Audio::ConvertPitch(float p, const AudioSettings& from, const AudioSettings& to) {
    const float a[4] = {0.0f, from.slow, from.normal, from.fast};
    const float b[4] = {0.0f, to.slow, to.normal, to.fast};
    // Piecewise linear through 0, slow, normal and fast; the first segment containing p is used.
    for (int i = 0; i < 3; ++i) {
        if (p >= a[i] && p <= a[i + 1]) {
            const float span = a[i + 1] - a[i];
            // A zero-width segment maps to its start rather than dividing by zero.
            const float t = span > 0.0f ? (p - a[i]) / span : 0.0f;
            return b[i] + (b[i + 1] - b[i]) * t;
        }
    }
    // Values below 0 or above the old fast rate give 0.
    return 0.0f;
}

int Audio::PlayAnnounce(int id) {
    if (id == kAnnounceFreeze) {
        // Freeze announcements during the dip's decay are skipped. Otherwise the music volume
        // drops at once to the dip level, cancelling any volume transition.
        if (freezeDip > 0.0f) return -1;
        freezeDip = 1.0f;
        musicVolume.Set(Settings::VOLUME_FREEZE_DIP);
    }
    // The freeze dip still happens with no voices loaded.
    if (announcers.empty()) return -1;
    const int variant = announcers[size_t(current)]->Play(id);
    // Recorded even when the slot was empty and -1 came back.
    lastAnnouncement = id;
    ++announcementsPlayed;
    return variant;
}

void Audio::PlayPlayerWinner(int colour) {
    if (colour < 0 || colour > 7) brisvel::Kernel_Panic("Playing invalid PlayPlayerWinner %d", colour);
    // Colours 0 to 7 map onto the eight consecutive player slots; anything else panics above.
    PlayAnnounce(kAnnouncePlayerBlue + colour);
}

void Audio::PlayTeamWinner(int colour) {
    if (colour < 0 || colour > 7) brisvel::Kernel_Panic("Playing invalid PlayTeamWinner %d", colour);
    PlayAnnounce(kAnnounceTeamBlue + colour);
}

void Audio::CheckSeat(int seat, const char* what) {
    // Panics with the caller's message and the seat before any seat array is indexed.
    if (seat < 0 || seat >= Settings::NUM_PLAYERS) brisvel::Kernel_Panic("%s %d", what, seat);
}

void Audio::PlayConnected(int seat) {
    CheckSeat(seat, "Playing invalid PlayConnected");
    connect[seat]->Play(Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayConnected(int seat, int controller) {
    CheckSeat(seat, "Playing invalid PlayConnected");
    connect[seat]->PlayOnController(controller, Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayRegistered(int seat) {
    CheckSeat(seat, "Playing invalid PlayRegistered");
    join[seat]->Play(Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayRegistered(int seat, int controller) {
    CheckSeat(seat, "Playing invalid PlayRegistered");
    join[seat]->PlayOnController(controller, Settings::VOLUME_EFX, 0.0f, 1.0f);
}
// Plays one of the ten explosions, chosen at random.
void Audio::PlayDied() { explosions[brisvel::rand() % 10]->Play(Settings::VOLUME_EXPLOSIONS, 0.0f, 1.0f); }
void Audio::PlayDied(int controller) {
    explosions[brisvel::rand() % 10]->PlayOnController(controller, Settings::VOLUME_EXPLOSIONS, 0.0f, 1.0f);
}
void Audio::PlayForceStartTick() { forceStartTick->Play(Settings::VOLUME_EFX, 0.0f, 1.0f); }
// Plays one of the three success clips, chosen at random.
void Audio::PlayForceStartSuccess() { forceStartSuccess[brisvel::rand() % 3]->Play(Settings::VOLUME_EFX, 0.0f, 1.0f); }
void Audio::PlayInvincibilityTrigger(int seat) {
    CheckSeat(seat, "Playing invalid PlayInvincibilityTrigger");
    invincibilityTrigger[seat]->Play(Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayInvincibilityTrigger(int seat, int controller) {
    CheckSeat(seat, "Playing invalid PlayInvincibilityTrigger");
    invincibilityTrigger[seat]->PlayOnController(controller, Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayResurrectionInterrupted(int seat) {
    CheckSeat(seat, "Playing invalid PlayResurrectionInterrupted");
    resurrectionFail[seat]->Play(Settings::VOLUME_EFX, 0.0f, 1.0f);
}
void Audio::PlayResurrectionInterrupted(int seat, int controller) {
    CheckSeat(seat, "Playing invalid PlayResurrectionInterrupted");
    resurrectionFail[seat]->PlayOnController(controller, Settings::VOLUME_EFX, 0.0f, 1.0f);
}

void Audio::SetLoop(int which, int seat, float v) {
    // The volume is stored for SeatLoopVolume as well as applied; which is 0, 1 or 2, as in the
    // loops array.
    loopVolumes[which][seat] = v;
    loops[which][seat]->SetVolume(v);
}

void Audio::SetInvincibilityLoopVolume(int seat, float v) {
    CheckSeat(seat, "Setting invalid SetInvincibilityLoopVolume");
    SetLoop(0, seat, v);
}
void Audio::SetResurrectionLoopVolume(int seat, float v) {
    CheckSeat(seat, "Setting invalid SetResurrectionLoopVolume");
    // With gameplay sounds off, the resurrection and warning loops are held at 0; the
    // invincibility loop ignores that setting.
    SetLoop(1, seat, gameplaySounds ? v : 0.0f);
}
void Audio::SetWarningLoopVolume(int seat, float v) {
    CheckSeat(seat, "Setting invalid SetWarningLoopVolume");
    // The warning loop is also scaled by VOLUME_WARNING_LOOPS.
    SetLoop(2, seat, gameplaySounds ? v * Settings::VOLUME_WARNING_LOOPS : 0.0f);
}

}  // namespace Pennet
