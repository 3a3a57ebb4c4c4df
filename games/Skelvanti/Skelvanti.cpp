// The Skelvanti module: it copies the settings into the game's tunables,
// runs the match at a fixed 60 steps a second, opens the pause and rematch
// pop-ups, plays the song when the clock decides a match, shows the end
// screen and picks the next arena when the session asks for random ones.
#include "games/Skelvanti/Skelvanti.h"

#include <memory>

#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "PopUp.h"
#include "Save.h"
#include "Session.h"
#include "Sound.h"
#include "Tween.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/PlayState.h"
#include "games/Skelvanti/Scenery.h"
#include "menu/Menu.h"

namespace Skelvanti {

namespace {

const int kSkelvantiGame = 2;  // the game's index in the session's per-game tables

// Module state shared by every function below. Update treats a live _playState as a running match,
// a live _victoryScene as the end screen, and neither as a cleared stage to refill.
std::unique_ptr<PlayState> _playState;
std::unique_ptr<VictoryScene> _victoryScene;
std::unique_ptr<Common::PopUp::PopUp> _popup;
int _popupController = -1;
std::unique_ptr<Common::Sound::Persistent> _music;
// Copied from the finished match before the match is freed, then handed to the VictoryScene built
// on the following Update.
Result _result = {};
bool _nextIsVictoryScene = false;
// Set when a match in unlocking mode ends; the next match is built with it, and then it is
// cleared.
bool _unlockingRainbowHighway = false;
bool _resetting = false;
bool _exiting = false;
bool _systemPause = false;
bool _shouldRedraw = true;
float sElapsed = 0.0f;
int lastSteps = 0;
bool songPlaying = false;
int matchesBegun = 0;
int matchesLoaded = 0;

void MakeMusic() {
    // The old song is destroyed before the new one is made, and the new one is not played until
    // the clock decides a match.
    _music.reset();
    _music.reset(new Common::Sound::Persistent("skelvanti/Song.ogg", false, true, Common::Sound::kPriorityNormal,
                                               false));
    songPlaying = false;
}

void NewMatch(bool unlocking) {
    _playState.reset();
    _playState.reset(new PlayState(unlocking));
    ++matchesBegun;
}

// A match gets its LoadComplete once, whether the main loop calls it or the
// match was made later (restart, rematch, unlock) and its files have loaded.
void CompleteLoad() {
    // The LoadCompleted check makes repeat calls from Update and from the main loop harmless.
    if (!_playState || _playState->LoadCompleted()) return;
    _playState->LoadComplete();
    ++matchesLoaded;
}

bool Loading() { return brisvel::Resource_IsLoading() || Common::Sound::IsLoading(); }

void OpenPopUp(Common::PopUp::Type type, int controller) {
    _popup.reset(new Common::PopUp::PopUp(type, controller, nullptr));
    _popupController = controller;
    Common::Sound::DuckVolume(true);
}

void ClosePopUp() {
    Common::Sound::DuckVolume(false);
    _popup.reset();
    _popupController = -1;
}

void RunPopUp(float dt) {
    // Ducking is asserted again each frame; any result other than kResultOpen, unknown results
    // included, closes the pop-up.
    Common::Sound::DuckVolume(true);
    int r = _popup->Update(dt);
    switch (r) {
        case Common::PopUp::kResultOpen: return;
        case Common::PopUp::kOptionResume:
            // Unfinish keeps the end screen's Finished from reopening the game-over pop-up on the
            // next step.
            if (_victoryScene) _victoryScene->Unfinish();
            break;
        case Common::PopUp::kOptionRestart:
            if (_playState) _playState->Reset();
            // Starts the load-screen fade; fadeDone then clears the stage for a fresh match.
            _resetting = true;
            break;
        case Common::PopUp::kOptionRematch:
            _resetting = true;
            // Clearing it makes the cleared stage get a new match instead of another end screen.
            _nextIsVictoryScene = false;
            break;
        case Common::PopUp::kOptionGameSetup:
            Menu::SetStartScreen(Menu::kStartPlayerSelection);
            _exiting = true;
            break;
        case Common::PopUp::kOptionMainMenu:
            Menu::SetStartScreen(Menu::kStartGamePage);
            _exiting = true;
            break;
        default: break;
    }
    ClosePopUp();
}

}  // namespace

PlayState* GetPlayState() { return _playState.get(); }
VictoryScene* GetVictoryScene() { return _victoryScene.get(); }
Common::PopUp::PopUp* GetPopUp() { return _popup.get(); }
int PopUpController() { return _popupController; }
float Elapsed() { return sElapsed; }
int LastSteps() { return lastSteps; }
bool Exiting() { return _exiting; }
bool Resetting() { return _resetting; }
bool SongPlaying() { return songPlaying; }
int MatchesBegun() { return matchesBegun; }
int MatchesLoaded() { return matchesLoaded; }

// Frees the owned objects and resets the tunables and counters; Begin resets the flags and timers.
void ResetModule() {
    _playState.reset();
    _victoryScene.reset();
    _popup.reset();
    _music.reset();
    Assets::ResetTunables();
    matchesBegun = matchesLoaded = 0;
}

void Begin() {
    Common::Sound::Init(false);
    Common::Session::Data* session = Common::Session::Get();
    Common::Save::Game* save = Common::Save::Get();
    Assets::currentLevel = int(session->skelvantiArena) + 1;
    if (save) {
        // Applied only when a save exists; a duration of 3 gives a round time of 180.0. Without a
        // save, the tunables keep their values.
        Assets::roundTime = 60.0f * save->skelvantiDuration;
        Assets::maxScore = int(save->skelvantiScoreLimit);
        Assets::shouldRumble = save->gameRumble != 0;
    }
    matchesBegun = matchesLoaded = 0;
    NewMatch(false);
    _victoryScene.reset();
    sElapsed = 0.0f;
    _resetting = false;
    _systemPause = false;
    MakeMusic();
    _unlockingRainbowHighway = false;
    _popup.reset();
    _popupController = -1;
    Common::Input::Init();
    _exiting = false;
    _nextIsVictoryScene = false;
    _shouldRedraw = true;
    lastSteps = 0;
    Common::DT::Reset();
}

void LoadComplete() { CompleteLoad(); }

void SystemPause(bool paused) { _systemPause = paused; }

bool ShouldRedraw() { return _shouldRedraw; }

// Returns true only when the module should be left. Each frame runs pop-up or stepping work, then
// the fade, then the random arena choice.
bool Update() {
    float dt = Common::DT::NextDelta();
    Common::SafeZone::Update();
    Common::Input::Update(dt);
    lastSteps = 0;

    if (_playState) {
        // Checked every frame, so matches created after the main loop's LoadComplete still get
        // theirs once loading stops.
        if (!Loading()) CompleteLoad();
        _shouldRedraw = true;
        if (_popup) {
            RunPopUp(dt);
        } else if (!_exiting && !_resetting) {
            // The first of controllers 0 to 7 to press pause owns the paused pop-up; pause is
            // ignored while exiting or resetting.
            for (int c = 0; c < 8; ++c) {
                if (!Common::Input::ButtonPressed(c, Common::Input::kButtonPause)) continue;
                _playState->DisableScreenShake();
                _playState->Silence();
                OpenPopUp(Common::PopUp::kTypePaused, c);
                break;
            }
        }
    } else if (_victoryScene) {
        _shouldRedraw = true;
        if (_popup) RunPopUp(dt);
    } else {
        // On a cleared stage, one object is built and the frame returns false without running
        // steps or the fade.
        if (_nextIsVictoryScene) {
            _victoryScene.reset(new VictoryScene(_result));
            return false;
        }
        MakeMusic();
        NewMatch(_unlockingRainbowHighway);
        _unlockingRainbowHighway = false;
        return false;
    }

    sElapsed += dt;
    // Runs 60 steps a second: a 0.04 s frame runs two steps and carries about 0.0067 s over to the
    // next frame.
    while (double(sElapsed) > 0.016666666666666666) {
        sElapsed -= 0.016666668f;
        ++lastSteps;
        // While a pop-up is open or the system pause is on, steps are still counted and drained,
        // so the paused time is not replayed afterwards.
        if (_playState && !_popup) {
            if (!_systemPause) {
                _playState->Update();
                if (_playState->TimeOver()) {
                    _playState->SetTimeOver(false);
                    _music->SetVolume(0.7f);
                    _music->Play();
                    songPlaying = true;
                }
                if (_playState->GameOver()) {
                    // An unlocking match goes straight to a new match through the fade section
                    // below. Otherwise the result is kept and the match freed, so later steps skip
                    // this branch.
                    if (_playState->Unlocking()) {
                        _unlockingRainbowHighway = true;
                        _nextIsVictoryScene = false;
                    } else {
                        _result = _playState->GetResult();
                        Common::Input::CancelAllVibration();
                        _nextIsVictoryScene = true;
                        _playState.reset();
                        _resetting = false;
                        _shouldRedraw = false;
                    }
                }
            }
        }
        if (_victoryScene && !_systemPause) {
            _victoryScene->Update();
            // The game-over pop-up opens for any controller on the step the end screen reports
            // Finished.
            if (!_popup && _victoryScene->Finished() && !_exiting && !_resetting)
                OpenPopUp(Common::PopUp::kTypeGameOver, -1);
        }
    }

    bool result = false;
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    // The fade is over: leave, or clear the stage for the next match.
    auto fadeDone = [&result]() {
        if (_exiting) {
            result = true;
            return;
        }
        _playState.reset();
        _victoryScene.reset();
        _resetting = false;
    };
    // An unlock clears the stage at once, and a reset waits until the load screen allows exit;
    // otherwise the load screen's CanExitNow becomes the return value.
    if (_unlockingRainbowHighway || _resetting) {
        if (screen) screen->Update(dt, true);
        if (_unlockingRainbowHighway) {
            _shouldRedraw = false;
            fadeDone();
        } else if (screen && screen->CanExitNow()) {
            fadeDone();
        }
    } else if (screen) {
        screen->Update(dt, _exiting);
        result = screen->CanExitNow();
    }

    // Once the stage is empty, the generator is reseeded from the timer and the next arena is
    // drawn. With randomGame set, each player whose side is not 0 also gets a character from 0 to
    // 6.
    if (!_playState && !_victoryScene && !_unlockingRainbowHighway) {
        Common::Session::Data* session = Common::Session::Get();
        if (session->randomSkelvantiArena || session->randomGame) {
            brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
            int m = 6;
            if (!(Common::Save::Get() && Common::Save::Get()->skelvantiLevel5Unlocked)) {
                float x = float(brisvel::rand()) / 32767.0f;
                m = x < 0.5f ? 6 : 5;
            }
            Assets::currentLevel = brisvel::rand() % m;
            if (session->randomGame)
                for (Common::Session::Player& p : session->players)
                    if (p.side != 0) p.character = brisvel::rand() % 7;
        }
    }
    return result;
}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    // Draws in a fixed 1920 by 1080 space, back to front: match, end screen, pop-up, safe zone,
    // then the load screen.
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (_playState) _playState->Draw();
    if (_victoryScene) _victoryScene->Draw();
    if (_popup) _popup->Draw();
    Common::SafeZone::Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    scene.endScene();
}

void End() {
    // The song is freed and ducking undone before the sound system shuts down.
    _playState.reset();
    _victoryScene.reset();
    _popup.reset();
    _popupController = -1;
    _music.reset();
    Common::Sound::DuckVolume(false);
    Common::Input::Shutdown();
    Common::Sound::Shutdown();
}

}  // namespace Skelvanti
