// The Drossifax module: its file-level state, the match settings from the session
// and save record, the fixed 60 Hz step that drives the game mode, and the pause and
// game-over pop-up with its results.
#include "games/Drossifax/Drossifax.h"

#include "BrisvelHelper.h"
#include "DT.h"
#include "Input.h"
#include "Loading.h"
#include "PopUp.h"
#include "Save.h"
#include "Session.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "menu/Menu.h"

namespace Drossifax {

Settings CurrentSettings;
// The world view rectangle; Draw maps x from entry 0 to entry 2 and y from entry 1 to entry 3, and
// GetZoom reads its width.
int ScreenView[4] = {0, 0, 1920, 1080};
SpriteSheet* DRXSpriteSheet = nullptr;
SpriteSheet* DRXSpriteSheet2 = nullptr;
// Made once loading ends and released in End; the white flash of DrawSpriteExt reads them.
brisvel::Material* DRXSpriteSheetWhiteMaterial = nullptr;
brisvel::Material* DRXSpriteSheet2WhiteMaterial = nullptr;

namespace Constants {
const Blend PlayerBlend[6] = {
    {0xFF00FF00u, 0xFF00DF80u}, {0xFFFF8000u, 0xFFC28048u}, {0xFFFF00FFu, 0xFFB420B4u},
    {0xFFFFFF00u, 0xFFFFFF80u}, {0xFF00FFFFu, 0xFF00C0DFu}, {0xFFFFFFFFu, 0xFFDFDFDFu},
};
// InitSettings never sets entry 0; SlotBlend reads entries 1 to 4 for slots 0 to 3, and
// ResetModule restores these start values.
int BlendIndex[5] = {0, 0, 2, 0, 2};
}  // namespace Constants

brisvel::Color32 SlotBlend(int slot, int shade) {
    // A slot outside 0 to 3 counts as slot 0 and an entry outside 0 to 5 as entry 0; slot 2, for
    // example, reads BlendIndex[3], which holds the left team's pick.
    if (slot < 0 || slot > 3) slot = 0;
    int entry = Constants::BlendIndex[slot + 1];
    if (entry < 0 || entry > 5) entry = 0;
    return shade ? Constants::PlayerBlend[entry].shade : Constants::PlayerBlend[entry].main;
}

bool TwoAgainstTwo() {
    int fighters = 0;
    for (int c : CurrentSettings.character) fighters += c != -1;
    // Counts slots whose character is not -1, so three or four picked fighters mean two against
    // two.
    return fighters > 2;
}

namespace {
const float kStep = 1.0f / 60.0f;

GameMode* CurrentMode = nullptr;
GameMode* NextMode = nullptr;
float timeElapsed = 0;
bool isFinishedLoading = false;
Common::PopUp::PopUp* sCurrentPopup = nullptr;
Common::PopUp::Type sPopupType = Common::PopUp::kTypePaused;
bool systemPause = false;
bool shouldExit = false;
int lastSteps = 0;
int sPopupPlayer = -1;

// A character pick of the session (0 to 2) as the game's character.
int DrawCharacter() {
    // Draws 0, 1 or 2 evenly and swaps 1 and 2, the same mapping as the session picks in
    // InitSettings.
    const int r = brisvel::rand() % 3;
    return r == 0 ? 0 : r == 1 ? 2 : 1;
}

void OpenPopup(Common::PopUp::Type type, int player) {
    sCurrentPopup = new Common::PopUp::PopUp(type, player, nullptr);
    sPopupType = type;
    sPopupPlayer = player;
    // Ducking here covers the frame the pop-up opens in; Update keeps the volume ducked while the
    // pop-up stays open.
    Common::Sound::DuckVolume(true);
}
}  // namespace

void InitSettings() {
    // Starts from defaults, so slots that no present player fills keep their default character.
    CurrentSettings = Settings();
    Common::Session::Data* session = Common::Session::Get();
    const bool sharedRandom = session->randomGame != 0;
    bool leftPlaced = false, rightPlaced = false;
    for (int i = 0; i < 4; ++i) {
        const Common::Session::Player& p = session->players[i];
        int slot;
        // Sides fill slots in order: left players take 0 then 2, right players take 1 then 3, and
        // players on neither side are skipped.
        if (p.side == Common::Session::kSideLeft) {
            slot = leftPlaced ? 2 : 0;
            leftPlaced = true;
        } else if (p.side == Common::Session::kSideRight) {
            slot = rightPlaced ? 3 : 1;
            rightPlaced = true;
        } else {
            continue;
        }
        // A pick of 3 always draws a character; a pick outside 0 to 3 draws one only in a shared
        // random game, and otherwise the slot keeps its default.
        if (p.character == 3 || ((p.character < 0 || p.character > 3) && sharedRandom)) {
            CurrentSettings.rerollCharacter[slot] = 1;
            CurrentSettings.character[slot] = DrawCharacter();
        } else {
            // In a shared random game a chosen character is kept now but marked for a new draw on
            // restart or rematch.
            CurrentSettings.rerollCharacter[slot] = sharedRandom ? 1 : 0;
            if (p.character >= 0 && p.character <= 2) {
                static const int map[3] = {0, 2, 1};
                CurrentSettings.character[slot] = map[p.character];
            }
        }
        CurrentSettings.controller[slot] = p.controller;
        // A rerolled slot also gets a random special, 0 or 1; maxJumps is one more than the
        // session's jumps, so 0 jumps gives 1.
        CurrentSettings.special[slot] = CurrentSettings.rerollCharacter[slot] ? brisvel::rand() % 2 : p.technique;
        CurrentSettings.maxJumps[slot] = p.jumps + 1;
    }
    CurrentSettings.arena = static_cast<int>(session->drossifaxArena);
    // A non-zero arena-specific random flag wins; otherwise the session-wide one decides.
    CurrentSettings.rerollArena = session->randomDrossifaxArena ? session->randomDrossifaxArena : session->randomGame;
    // Without a save record the match rules keep their defaults.
    if (const Common::Save::Game* save = Common::Save::Get()) {
        CurrentSettings.goalValue1v1 = static_cast<int>(save->drxGoalValue1v1);
        CurrentSettings.ringOutPenalty1v1 = static_cast<int>(save->drxRingOutPenalty1v1);
        CurrentSettings.scoreLimit1v1 = static_cast<int>(save->drxScoreLimit1v1);
        CurrentSettings.duration1v1 = static_cast<int>(save->drxDuration1v1);
        CurrentSettings.goalValue2v2 = static_cast<int>(save->drxGoalValue2v2);
        CurrentSettings.ringOutPenalty2v2 = static_cast<int>(save->drxRingOutPenalty2v2);
        CurrentSettings.scoreLimit2v2 = static_cast<int>(save->drxScoreLimit2v2);
        CurrentSettings.duration2v2 = static_cast<int>(save->drxDuration2v2);
    }
    // The two team colour picks: the left team's into entries 1 and 3, the right
    // team's into 2 and 4 (a pick outside the six colours keeps the first).
    const int picks[2] = {static_cast<int>(session->teamWords[0]), static_cast<int>(session->teamWords[1])};
    for (int t = 0; t < 2; ++t) {
        // A left pick of 4 sets entries 1 and 3 to 4, and a pick of 7 becomes 0.
        const int c = picks[t] >= 0 && picks[t] < 6 ? picks[t] : 0;
        Constants::BlendIndex[1 + t] = Constants::BlendIndex[3 + t] = c;
    }
}

void Begin(Settings*) {
    // Seeds from the low 32 bits of the high-resolution timer before InitSettings draws any
    // character.
    brisvel::srand(static_cast<unsigned>(brisvel::Time_GetHighResTimer() & 0xFFFFFFFFu));
    isFinishedLoading = false;
    DRXSpriteSheet = new SpriteSheet("Textures/drossifax/Drossifax.ssht");
    DRXSpriteSheet->SetTextureFilter(0);
    DRXSpriteSheet2 = new SpriteSheet("Textures/drossifax/Drossifax2.ssht");
    DRXSpriteSheet2->SetTextureFilter(0);
    Common::Input::Init();
    Common::Sound::Init(true);
    SoundManager::Initialize();
    ScreenView[0] = 0;
    ScreenView[1] = 0;
    ScreenView[2] = 1920;
    ScreenView[3] = 1080;
    // The gameplay mode is only queued here; Update enters it after loading has finished.
    CurrentMode = nullptr;
    InitSettings();
    delete NextMode;
    NextMode = new GameplayMode();
    shouldExit = false;
    sCurrentPopup = nullptr;
    systemPause = false;
    Common::DT::Reset();
    // Clearing the carried time keeps setup time from turning into steps; Update clears it again
    // when loading ends.
    timeElapsed = 0;
}

void End() {
    // Before the first update after loading there is no current mode.
    if (CurrentMode) {
        CurrentMode->ExitMode();
        delete CurrentMode;
        CurrentMode = nullptr;
    }
    delete NextMode;
    NextMode = nullptr;
    delete sCurrentPopup;
    sCurrentPopup = nullptr;
    SoundManager::Finalize();
    DrawManager::Finalize();  // also empties the sprite records' frame slots
    Common::Sound::Shutdown();
    Common::Input::Shutdown();
    // The white materials and the sheets go last, after DrawManager no longer points at their
    // frames.
    brisvel::Material** whites[2] = {&DRXSpriteSheetWhiteMaterial, &DRXSpriteSheet2WhiteMaterial};
    for (brisvel::Material** white : whites)
        if (*white) {
            (*white)->release();
            *white = nullptr;
        }
    delete DRXSpriteSheet;
    DRXSpriteSheet = nullptr;
    delete DRXSpriteSheet2;
    DRXSpriteSheet2 = nullptr;
    isFinishedLoading = false;
}

bool Update() {
    const float dt = Common::DT::NextDelta();
    timeElapsed += dt;
    // The white materials are built from the sheets' materials and the frame lookups read the
    // sheets, so both wait until resources and sounds have finished loading.
    if (!isFinishedLoading) {
        if (brisvel::Resource_IsLoading() || Common::Sound::IsLoading()) return false;
        isFinishedLoading = true;
        char path[512];
        brisvel::String_Printf(path, sizeof path, "%s/Shaders/drxwhite.qzshader", brisvel::Resource_GetBaseDirectory());
        DRXSpriteSheetWhiteMaterial =
            Common::BrisvelHelper::CreateMaterial(DRXSpriteSheet->GetMaterial(), path, 1, "color");
        DRXSpriteSheet2WhiteMaterial =
            Common::BrisvelHelper::CreateMaterial(DRXSpriteSheet2->GetMaterial(), path, 1, "color");
        DrawManager::Initialize(DRXSpriteSheet, DRXSpriteSheet2);
        // Discards the time spent loading so the first frame runs no catch-up steps.
        timeElapsed = 0;
    }
    Common::Input::Update(dt);
    Common::SafeZone::Update();
    // A queued mode is swapped in before any step, so a mode set during a step takes over on the
    // next Update, after the old mode's ExitMode.
    if (NextMode) {
        if (CurrentMode) {
            CurrentMode->ExitMode();
            delete CurrentMode;
        }
        CurrentMode = NextMode;
        NextMode = nullptr;
        CurrentMode->EnterMode();
    }
    lastSteps = 0;
    if (sCurrentPopup) {
        // While paused the carried time is zeroed each frame, so resuming does not run a burst of
        // steps.
        timeElapsed = 0;
        Common::Sound::DuckVolume(true);
        const int result = sCurrentPopup->Update(dt);
        // A result of -1 means the pop-up is still open; any other result is acted on and then
        // closes the pop-up.
        if (result != -1) {
            if (result == Common::PopUp::kOptionMainMenu) {
                Menu::SetStartScreen(Menu::kStartGamePage);
                shouldExit = true;
            } else if (result == Common::PopUp::kOptionGameSetup) {
                Menu::SetStartScreen(Menu::kStartPlayerSelection);
                shouldExit = true;
            } else if (result == Common::PopUp::kOptionRestart || result == Common::PopUp::kOptionRematch) {
                // A random arena is redrawn among 8, and when the save's drossifaxCounter is above
                // 1 it is lowered by one and saved.
                if (CurrentSettings.rerollArena) {
                    CurrentSettings.arena = brisvel::rand() % 8;
                    Common::Save::Game* save = Common::Save::Get();
                    if (save && save->drossifaxCounter > 1) {
                        --save->drossifaxCounter;
                        Common::Save::Save();
                    }
                }
                for (int slot = 0; slot < 4; ++slot)
                    if (CurrentSettings.rerollCharacter[slot]) {
                        CurrentSettings.character[slot] = DrawCharacter();
                        CurrentSettings.special[slot] = brisvel::rand() % 2;
                    }
                SetGameMode(new GameplayMode());
            } else if (result == Common::PopUp::kOptionResume) {
                if (GameStateManager::m_Instance) GameStateManager::m_Instance->UnpauseGame();
            }
            // Leaving a game-over pop-up with any result but 0 stops the three tally loop sounds.
            if (sPopupType == Common::PopUp::kTypeGameOver && result != 0)
                for (int n = kSoundTallyLoop1; n < kSoundTallyLoop1 + 3; ++n) SoundManager::StopSound(n);
            if (CurrentMode) CurrentMode->DismissMenu();
            delete sCurrentPopup;
            sCurrentPopup = nullptr;
        }
    } else if (systemPause) {
        timeElapsed = 0;
        Common::Sound::DuckVolume(true);
    } else {
        Common::Sound::DuckVolume(false);
        // Runs fixed 1/60 s steps: with 0.04 s carried the loop runs twice and keeps about 0.0067
        // s for the next frame, and it stops at once when exit is requested or there is no mode.
        while (!shouldExit && timeElapsed >= kStep && CurrentMode) {
            timeElapsed -= kStep;
            CurrentMode->Update();
            ++lastSteps;
        }
    }
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    // The module may be left only once the loading screen allows it; without a screen this returns
    // false.
    if (!screen) return false;
    screen->Update(dt, shouldExit);
    return screen->CanExitNow();
}

void Draw() {
    {
        brisvel::RenderScene scene;
        brisvel::ProjectionMatrix projection;
        // World coordinates follow ScreenView, so a smaller rectangle shows less of the world
        // enlarged on the same screen.
        projection.setOrthographic(static_cast<float>(ScreenView[0]), static_cast<float>(ScreenView[2]),
                                   static_cast<float>(ScreenView[1]), static_cast<float>(ScreenView[3]), 0.0f, 100.0f);
        scene.setProjection(projection);
        scene.beginScene(brisvel::gIdentityMatrix);
        if (CurrentMode && isFinishedLoading) CurrentMode->Draw();
        scene.endScene();
    }
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    // The HUD, the pop-up, the safe zone and the loading screen always use the fixed 1920 by 1080
    // space.
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (CurrentMode && isFinishedLoading) CurrentMode->DrawHUD();
    if (sCurrentPopup) sCurrentPopup->Draw();
    Common::SafeZone::Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
    scene.endScene();
}

int LastSteps() { return lastSteps; }
int PopUpController() { return sPopupPlayer; }
float Elapsed() { return timeElapsed; }
void ResetModule() {
    systemPause = false;
    shouldExit = false;
    timeElapsed = 0;
    lastSteps = 0;
    CurrentSettings = Settings();
    // Restores the start values {0, 0, 2, 0, 2} set where BlendIndex is defined.
    Constants::BlendIndex[0] = Constants::BlendIndex[1] = Constants::BlendIndex[3] = 0;
    Constants::BlendIndex[2] = Constants::BlendIndex[4] = 2;
}

void SystemPause(bool paused) { systemPause = paused; }
bool IsPaused() { return sCurrentPopup != nullptr || systemPause; }
bool IsPopupOpen() { return sCurrentPopup != nullptr; }
bool IsFinishedLoading() { return isFinishedLoading; }
void ExitGame() { shouldExit = true; }
void StartEndGamePopup() { shouldExit = true; }
GameMode* GetCurrentMode() { return CurrentMode; }

void SetGameMode(GameMode* mode) {
    // Only one change can be queued; a second one replaces the first, which is deleted without
    // being entered.
    if (NextMode) {
        brisvel::Kernel_Log("Warning: changing GameMode before previous change could happen\n");
        delete NextMode;
    }
    NextMode = mode;
}

// With the full 1920-wide view this is 6000 / 1408, about 4.26.
double GetZoom() { return 6000.0 / ((ScreenView[2] - ScreenView[0]) - 512); }

void RequestPause(int player) {
    // A pause request is ignored while any pop-up is open or while the game state forbids pausing.
    if (sCurrentPopup) return;
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->pauseAllowed) return;
    s->PauseGame();
    OpenPopup(Common::PopUp::kTypePaused, player);
}

void RequestGameOver() {
    // Any pop-up already open, a pause pop-up included, blocks the game-over one.
    if (sCurrentPopup) return;
    OpenPopup(Common::PopUp::kTypeGameOver, -1);
}

}  // namespace Drossifax
