/*
 * Plays the title: an animated picture of the four games whose pieces slide, unfold and fade in at
 * fixed times on a clock that Update advances, while sound cues fire as the clock passes their
 * times. Enter resets that clock, or jumps it ahead after the first entrance. Update runs any open
 * save pop-up, the looping phases, the prompt's fade and the key test. Draw places every piece
 * from the clock, the phases and the screen fade. The screen owns its sprite sheet, animations,
 * tracks, effects and pop-up, and its destructor frees them all.
 */
#include "menu/screens/Title.h"

#include <cmath>
#include <cstdio>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/PopUp.h"
#include "common/Save.h"
#include "common/SharedRender.h"
#include "common/Sound.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/text/TextRenderer.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Title {

namespace {
const float kPi = 3.14159265358979f;
// Counts calls to Enter, stopping at 2; from the second entrance on, Enter starts the clock at cue
// 18 instead of at 0.
int entrances = 0;

enum Anim { kBird, kFish, kOrbit, kUmbrella, kWaves, kBall, kGrid, kShine, kLightning, kBannerGlow, kLaces };
enum Phase { kBalloon, kNotes, kDragon, kSplash, kWoman, kRobot, kPrompt };
// How far each looping phase advances per second, indexed by Phase; 1/2.3 gives the notes one loop
// every 2.3 s, and 0.1 gives the balloon and the dragon one every 10 s.
const float kPhaseRates[Screen::kPhases] = {0.1f, 1.0f / 2.3f, 0.1f, 1.0f / 7.0f, 1.0f / 11.0f, 0.2f, 0.25f};
enum Track { kJingle, kTamblo, kSkelvanti, kEasterEgg, kIdleLoop };
const char* const kTrackPaths[Screen::kTracks] = {"menu/title/VelMorack.ogg", "menu/title/TMBDude.ogg",
                                                  "menu/title/KVTDude.ogg", "menu/title/EasterEgg1.ogg",
                                                  "menu/title/IdleDrumLoop.ogg"};
enum Effect { kBanner, kPop, kShield };
const char* const kEffectPaths[Screen::kEffects] = {"menu/title/Banner.ogg", "menu/title/Pop.ogg",
                                                    "menu/title/Shield.ogg"};

const brisvel::RealColor kBackground = {0.098f, 0.839f, 0.729f, 1.0f};
}  // namespace

void ResetEntrances() { entrances = 0; }

// Times in seconds on the title clock at which each numbered cue arrives; a cue not listed returns
// 1000, far past every listed cue, so its transition stays at 1 for the first 1000 s.
float _GetTime(int cue) {
    switch (cue) {
        case 0: return 0.2f;
        case 2: return 2.0f;
        case 3: return 2.65f;
        case 4: return 3.6f;
        case 5: return 2.05f;
        case 6: return 4.6f;
        case 7: return 6.4f;
        case 8: return 5.1f;
        case 9: return 5.4f;
        case 10: return 10.0f;
        case 11: return 6.1f;
        case 12: return 5.5f;
        case 13: return 5.0f;
        case 14: return 6.8f;
        case 15: return 8.0f;
        case 16: return 6.2f;
        case 17: return 1.0f;
        case 18: return 13.0f;
        case 19: return 70.0f;
        default: return 1000.0f;
    }
}

Screen::Screen() : sheet(new SpriteSheet("Textures/menu/title.ssht")) {
    animations[kBird] = new Elements::Animation("arms/bird/bird", 6, 1);
    animations[kFish] = new Elements::Animation("arms/fish/fisch", 35, 1);
    animations[kOrbit] = new Elements::Animation("arms/orbit/orbit", 30, 1);
    animations[kUmbrella] = new Elements::Animation("pennet/lady/lady_umbrella", 23, 1);
    animations[kWaves] = new Elements::Animation("drx/island/waves", 25, 1);
    animations[kBall] = new Elements::Animation("drx/ball/turning_ball", 9, 1);
    animations[kGrid] = new Elements::Animation("tamblo/grid/grid_elements", 37, 1);
    animations[kShine] = new Elements::Animation("tamblo/runner/runner_shine", 9, 1);
    animations[kLightning] = new Elements::Animation("tamblo/runner/runner_lightning", 9, 1);
    animations[kBannerGlow] = new Elements::Animation("banner/banner_glow", 30, 1);
    animations[kLaces] = new Elements::Animation("skelvanti/laces/laces", 4, 1);
    animations[kBannerGlow]->SetPos(22.0f);
    for (float& p : phases) p = 0.0f;
    phases[kNotes] = 0.5f;
    for (int i = 0; i < kTracks; ++i)
        tracks[i] = new Common::Sound::Persistent(kTrackPaths[i], i == kIdleLoop, true, Common::Sound::kPriorityNormal,
                                                  false);
    for (int i = 0; i < kEffects; ++i)
        effects[i] = new Common::Sound::Effect(kEffectPaths[i], Common::Sound::kPriorityNormal);
}

Screen::~Screen() {
    delete popUp;
    for (Common::Sound::Effect* e : effects) delete e;
    for (Common::Sound::Persistent* t : tracks) delete t;
    for (Elements::Animation* a : animations) delete a;
    delete sheet;
}

void Screen::Enter() {
    time = 0.0f;
    // On the first entrance the clock starts at 0 and the whole build plays. On later entrances it
    // starts at cue 18 (13 s), so every piece cued up to 13 s is already in place, and because
    // _ShouldPlay(13, dt) holds at time 13, the first Update plays the pop and the idle loop.
    if (entrances < 2) ++entrances;
    if (entrances >= 2) time = _GetTime(18);
    // Each track is paused and rewound so that its cue replays it from the start on every
    // entrance.
    for (Common::Sound::Persistent* t : tracks) {
        t->Pause();
        t->Rewind();
    }
    // The save record itself is read when the menu begins, before anything
    // can write it.
    popUpShown = false;
}

// Returns 1 before the cue and 0 from 0.15 s after it, falling linearly in between: cue 0 is at
// 0.2 s, so at time 0.275 this gives 1 - 0.075/0.15 = 0.5. Adding fade and clamping again lets a
// fading screen push every piece back toward its starting offset.
float Screen::_GetTransition(int cue, float fade) const {
    float t = 1.0f - (time - _GetTime(cue)) / 0.15f;
    if (t > 1.0f) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
    t += fade;
    if (t > 1.0f) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
    return t;
}

// True for exactly the one Update whose step [time, time + dt) holds the cue; Update tests its
// cues before adding dt to time, so a cue equal to the starting time fires on the first Update,
// and with a dt of 0 no cue fires.
bool Screen::_ShouldPlay(float cue, float dt) const { return cue >= time && cue < time + dt; }

// Folds the phase into a triangle that is 0 at phases 0 and 1 and peaks at 1 at phase 0.5, then
// hands it to Linear over 0 to -30.
float Screen::_GetBounce(float phase) {
    float b = phase <= 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
    return Common::Tween::Linear(b, 0.0f, -30.0f, 1.0f);
}

void Screen::_DrawSplash(float phase, float x, float y) {
    if (phase > 0.8f) return;
    char name[48];
    // Drawn only in the first 80% of the phase, mapped onto frames 1 to 63: phase 0 gives
    // splash0001, 0.4 gives int(31 + 1) = splash0032, and exactly 0.8 gives splash0063.
    std::snprintf(name, sizeof name, "drx/splash/splash%04d", int(phase / 0.8f * 62.0f + 1.0f));
    Elements::DrawFrame(sheet, name, x, y);
}

int Screen::Update(float dt, Sound* sound) {
    // An open pop-up takes the update first. Once it reports an option other than -1, Save is
    // called for the two delete options, the pop-up is freed and this update returns early, so the
    // clock and phases skip that frame. With -1 the update goes on, but the key test below is
    // skipped.
    if (popUp) {
        int option = popUp->Update(dt);
        if (option != -1) {
            if (option == Common::PopUp::kOptionDeleteSave) {
                Common::Save::Save();
            } else if (option == Common::PopUp::kOptionDeleteFailedSave) {
                Common::Save::Save();
                // Clearing this lets the next update reopen a pop-up without waiting for a key.
                popUpShown = false;
            }
            delete popUp;
            popUp = nullptr;
            return kResultBaseStay;
        }
    }
    Common::Input::SetLightColorAll(brisvel::Color32_Make(24, 213, 185, 255));
    Common::Input::SaturateLightColorAll();
    for (Elements::Animation* a : animations) a->Update(dt);
    // The while loop keeps each phase in [0, 1) even when dt times the rate exceeds 1.
    for (int i = 0; i < kPhases; ++i) {
        phases[i] += dt * kPhaseRates[i];
        while (phases[i] >= 1.0f) phases[i] -= 1.0f;
    }

    int state = Common::Save::GetState();
    // The prompt fades out in save states 2 and 4 and while a pop-up is open, and fades in
    // otherwise; at 60 frames a second, dt * 8 closes about 13% of the gap per frame.
    float target = (state == 2 || state == 4 || popUp) ? 0.0f : 1.0f;
    promptAlpha += (target - promptAlpha) * dt * 8.0f;

    if (!popUp) {
        bool key = Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny);
        if (key && state == Common::Save::kStateReady) {
            if (sound) sound->Play(kSfxSelectMenu);
            return kScreenSelectGame;
        }
        // Save states 5 to 9 each open their own pop-up type, counted from kTypeSaveCorrupt, so
        // state 7 opens kTypeSaveCorrupt + 2. The first such update opens one without a key; after
        // that, only a key reopens it.
        if (state >= 5 && state <= 9 && (key || !popUpShown)) {
            popUp = new Common::PopUp::PopUp(Common::PopUp::Type(Common::PopUp::kTypeSaveCorrupt + state - 5), -1,
                                             nullptr);
            popUpShown = true;
        }
    }

    // Cue times: shield at 0 s, banner at 1 s, jingle at 2 s, Tamblo track at 8 s, Skelvanti track
    // at 10 s, pop and idle loop at 13 s, easter egg at 70 s.
    if (_ShouldPlay(0.0f, dt)) effects[kShield]->Play(1.0f, 0.0f, 1.0f);
    if (_ShouldPlay(1.0f, dt)) effects[kBanner]->Play(1.0f, 0.0f, 1.0f);
    if (_ShouldPlay(2.0f, dt)) tracks[kJingle]->Play();
    if (_ShouldPlay(_GetTime(15), dt)) tracks[kTamblo]->Play();
    if (_ShouldPlay(_GetTime(10), dt)) tracks[kSkelvanti]->Play();
    if (_ShouldPlay(_GetTime(18), dt)) {
        effects[kPop]->Play(1.0f, 0.0f, 1.0f);
        tracks[kIdleLoop]->Play();
    }
    if (_ShouldPlay(_GetTime(19), dt)) tracks[kEasterEgg]->Play();
    time += dt;
    return kResultBaseStay;
}

void Screen::Draw(float fade, SpriteSheet*) {
    using Elements::DrawFrame;
    // E eases t(cue) quadratically into an offset that equals d before the cue and 0 once the
    // piece has arrived; for example, E(0, -920) holds the arms 920 pixels up until 0.2 s.
    auto t = [&](int cue) { return _GetTransition(cue, fade); };
    auto E = [&](int cue, float d) { return Common::Tween::QuadEaseIn(t(cue), 0.0f, d, 1.0f); };
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), kBackground);

    // Rays, then the coat of arms and the two halves of the logo's name.
    if (const SpriteFrame* rays = sheet->GetSpriteFrame("arms/rays")) {
        // Not drawn before cue 5 (2.05 s); over the next 0.15 s the rays slide from half their
        // frame size away to (420, 0) while their alpha rises from 0 to 1.
        float r = t(5);
        float fw = float(Elements::FrameWidth(rays)), fh = float(Elements::FrameHeight(rays));
        if (r < 1.0f) Elements::DrawFrameEx(rays, 420.0f + r * fw / 2.0f, r * fh / 2.0f, 0xFFFFFFFFu, 1.0f - r);
    }
    float s = E(0, -920.0f);
    DrawFrame(animations[kFish]->GetFrame(sheet), 733.0f, s + 146.0f);
    DrawFrame(sheet, "arms/coat_of_arms", 677.0f, s + 201.0f);
    DrawFrame(animations[kBird]->GetFrame(sheet), 1099.0f, s + 200.0f);
    DrawFrame(animations[kOrbit]->GetFrame(sheet), 652.0f, s + 617.0f);
    // The balloon drifts on a triangle of its phase, reaching 5 pixels right and 20 pixels down at
    // mid-loop.
    float b = phases[kBalloon] <= 0.5f ? 2.0f * phases[kBalloon] : 2.0f - 2.0f * phases[kBalloon];
    DrawFrame(sheet, "arms/mongolfiere", 957.0f + 5.0f * b, 773.0f + 20.0f * b + s);
    // The two halves of the name slide in from 1000 pixels to the left at cue 3 (2.65 s) and from
    // 1000 pixels to the right at cue 4 (3.6 s).
    DrawFrame(sheet, "quorvin_logo", 365.0f - E(3, 1000.0f), 369.0f);
    DrawFrame(sheet, "brannet_logo", 943.0f + E(4, 1000.0f), 369.0f);

    // Pennet.
    float v = E(6, -320.0f);
    DrawFrame(sheet, "pennet/scale", 0.0f, v);
    const int notes[4][2] = {{422, 170}, {453, 145}, {506, 133}, {517, 60}};
    for (int i = 0; i < 4; ++i)
        Elements::DrawNote(i + 1, 4, notes[i][0], int(v) + notes[i][1], phases[kNotes], sheet, "pennet/notes/small_notes");
    v = E(7, -600.0f);
    DrawFrame(sheet, "pennet/composer", 416.0f, v + 2.0f);
    DrawFrame(sheet, "pennet/notes/note", 514.0f, v + 166.0f);
    v = E(8, -400.0f);
    Elements::DrawFrameEx(animations[kUmbrella]->GetFrame(sheet), v + 112.0f, v + 78.0f, 0xFFFFFFFFu, 1.0f,
                          -4.0f * t(8), 96.0f, 136.0f);
    // Skelvanti.
    v = E(9, 180.0f);
    DrawFrame(sheet, "skelvanti/cloud", 25.0f - v / 2.0f, 938.0f + v);
    v = E(10, -3.0f);
    Elements::DrawFrameEx(sheet->GetSpriteFrame("skelvanti/guy"), 139.0f, 550.0f, 0xFFFFFFFFu, 1.0f, v, 12.0f, 672.0f);
    // The laces appear only once the guy's transition has ended, 0.15 s after cue 10.
    if (t(10) == 0.0f) DrawFrame(animations[kLaces]->GetFrame(sheet), 394.0f, 743.0f);
    v = E(11, 500.0f);
    {
        // The dragon loops linearly from (437, 813) to (452, 816) at phase 0.35, then to (439,
        // 807) at 0.7, and back to the start at 1, so the wrap has no jump; at p = 0.175 it sits
        // at (444.5, 814.5).
        float p = phases[kDragon];
        float px, py;
        if (p < 0.35f) {
            px = 437.0f + (452.0f - 437.0f) * p / 0.35f;
            py = 813.0f + (816.0f - 813.0f) * p / 0.35f;
        } else if (p < 0.7f) {
            px = 452.0f + (439.0f - 452.0f) * (p - 0.35f) / 0.35f;
            py = 816.0f + (807.0f - 816.0f) * (p - 0.35f) / 0.35f;
        } else {
            px = 439.0f + (437.0f - 439.0f) * (p - 0.7f) / 0.3f;
            py = 807.0f + (813.0f - 807.0f) * (p - 0.7f) / 0.3f;
        }
        DrawFrame(sheet, "skelvanti/dragon", px - v / 2.0f, py + v);
    }
    // Drossifax.
    v = E(12, 610.0f);
    DrawFrame(sheet, "drx/island/island", 1567.0f, v + 614.0f);
    DrawFrame(animations[kWaves]->GetFrame(sheet), 1553.0f, v + 923.0f);
    v = E(13, 440.0f);
    _DrawSplash(phases[kSplash], 1392.0f, float(int(v) + 949));
    // The character and the ball share one bounce so they move together, on the same phase as the
    // splash.
    float bounce = _GetBounce(phases[kSplash]);
    DrawFrame(sheet, "drx/character", 1380.0f, v + 694.0f + bounce);
    DrawFrame(animations[kBall]->GetFrame(sheet), 1463.0f, v + 687.0f + bounce);
    v = E(14, 800.0f);
    DrawFrame(sheet, "drx/woman", 1675.0f, v + 420.0f + _GetBounce(phases[kWoman]));
    // Tamblo.
    v = E(15, 650.0f);
    DrawFrame(sheet, "tamblo/grid/grid", v + 1515.0f, 0.0f);
    DrawFrame(animations[kGrid]->GetFrame(sheet), v + 1603.0f, -18.0f);
    DrawFrame(animations[kShine]->GetFrame(sheet), v + 1248.0f, 73.0f);
    DrawFrame(animations[kLightning]->GetFrame(sheet), v + 1291.0f, 100.0f);
    v = E(16, -600.0f);
    DrawFrame(sheet, "tamblo/roboter", 1590.0f - v / 2.0f, v + 238.0f + _GetBounce(phases[kRobot]));

    // The banner unfolds after the first second, then glows.
    float banner = t(17);
    if (banner < 1.0f) {
        if (banner > 0.0f) {
            char name[48];
            std::snprintf(name, sizeof name, "banner/banner_unfold%04d", int(15.0f - 15.0f * banner) + 1);
            DrawFrame(sheet, name, 593.0f, 597.0f);
        } else {
            DrawFrame(animations[kBannerGlow]->GetFrame(sheet), 557.0f, 580.0f);
        }
        // The prompt's size swings between 58 and 62 once every 4 s, and it fades in with cue 18
        // (13 s), scaled by promptAlpha.
        brisvel::TextRenderer prompt(GetBoldFont(), 60.0f + 2.0f * std::sin(2.0f * kPi * phases[kPrompt]));
        prompt.setTransform(brisvel::gIdentityMatrix);
        prompt.setColor(Elements::BlackAlpha((1.0f - t(18)) * promptAlpha));
        prompt.drawJustified(brisvel::Vector2(929.0f, 945.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                             Common::Localization::GetString("PressAnyButton"));
    }
    // Draw sets the tracks' volume from the fade on every frame: a fade of 0.25 gives 0.5, and
    // from 0.5 on the tracks are silent.
    float volume = 1.0f - 2.0f * fade;
    if (volume < 0.0f) volume = 0.0f;
    for (Common::Sound::Persistent* track : tracks) track->SetVolume(volume);
    if (popUp) popUp->Draw();
}

}  // namespace Title
}  // namespace Menu
