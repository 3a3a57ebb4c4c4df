/*
 * Creates every effect and looping track when the menu's sound object is built. Effects play by
 * index, and each request is counted. On the first Update, every track starts at volume zero. From
 * then on, each frame eases every track toward its target volume and scales it by a gain from the
 * saved music level and any duck. The secret effect sets the duck to 1, which drains over three
 * seconds.
 */
#include "menu/MenuSound.h"

#include "common/Save.h"

namespace Menu {

// The order must match the Sfx values, which index this table.
const char* const kSfxPaths[kSfxCount] = {
    "menu/Select.ogg",       "menu/Back.ogg",           "menu/ErrorShake.ogg", "menu/MoveSelector.ogg",
    "menu/SidewaysSelect.ogg", "menu/MenuScroll.ogg",   "menu/GameShuffle.ogg", "menu/OptionScroll.ogg",
    "menu/SelectMenu.ogg",   "menu/SelectGame.ogg",     "menu/Secret.ogg",     "menu/SkipShort.ogg",
    "pennet/join1.ogg",
};

// The order must match the Music values; kMusicNone has no entry.
const char* const kMusicPaths[kMusicTrackCount] = {
    "menu/music/MainThemeLoop.ogg", "menu/music/DRXLoop.ogg",       "menu/music/TMBLoop.ogg",
    "menu/music/KVTLoop.ogg",       "menu/music/PNTLoop.ogg",       "menu/music/JazzTrioLoop.ogg",
    "menu/music/BackersLoop.ogg",   "menu/music/SettingsLoop.ogg",
};

Sound::Sound() {
    for (int i = 0; i < kSfxCount; ++i) effects[i] = new Common::Sound::Effect(kSfxPaths[i], Common::Sound::kPriorityNormal);
    for (int i = 0; i < kMusicTrackCount; ++i)
        music[i] = new Common::Sound::Persistent(kMusicPaths[i], true, true, Common::Sound::kPriorityHigh, false);
}

Sound::~Sound() {
    for (Common::Sound::Persistent* track : music) delete track;
    for (Common::Sound::Effect* effect : effects) delete effect;
}

void Sound::Play(Sfx sfx) {
    if (sfx < 0 || sfx >= kSfxCount) return;
    effects[sfx]->Play(1.0f, 0.0f, 1.0f);
    ++played[sfx];
    if (sfx == kSfxSecret) duck = 1.0f;
}

float Sound::DuckFactor(float d) {
    if (d <= 0.0f) return 1.0f;
    // Example: a duck of 0.2 gives 0.5 and 0.6 gives 0 (clamped). A duck of 0.95 gives about
    // 0.056, so right after the jingle the music is silent and returns near the end of the duck.
    float k = d < 0.3f ? 1.0f - d / 0.4f : (d - 0.9f) / 0.9f;
    if (k < 0.0f) k = 0.0f;
    if (k > 1.0f) k = 1.0f;
    return k;
}

void Sound::Update(Music which, float dt) {
    if (!started) {
        for (int i = 0; i < kMusicTrackCount; ++i) {
            volumes[i] = 0.0f;
            music[i]->SetVolume(0.0f);
            music[i]->Play();
        }
        started = true;
    }
    float m = Common::Save::Get()->menuMusicVolume;
    if (duck > 0.0f) m *= DuckFactor(duck);
    // A duck of 1 drains to 0 in three seconds.
    duck -= dt / 3.0f;
    if (duck < 0.0f) duck = 0.0f;
    // Squared so the setting behaves as a curve. Example: level 10 gives 1 and level 5 gives 0.25.
    gain = (m / 10.0f) * (m / 10.0f);
    for (int i = 0; i < kMusicTrackCount; ++i) {
        float target;
        if (i == kMusicMainTheme)
            target = which >= kMusicMainTheme && which <= kMusicPennet ? 1.0f : 0.0f;
        else
            target = i == which ? 1.0f : 0.0f;
        // Each frame closes 5% of the remaining gap, so the blend speed depends on frame rate.
        // After 20 frames, about 64% of a change is done.
        volumes[i] = 0.95f * volumes[i] + 0.05f * target;
        music[i]->SetVolume(volumes[i] * gain);
    }
}

void Sound::RestartMusic() {
    for (int i = 0; i < kMusicTrackCount; ++i) {
        music[i]->Pause();
        music[i]->Rewind();
        // Volumes are set without the gain; the next Update reapplies it.
        volumes[i] = i == kMusicMainTheme ? 1.0f : 0.0f;
        music[i]->SetVolume(volumes[i]);
    }
    for (Common::Sound::Persistent* track : music) track->Play();
}

}  // namespace Menu
