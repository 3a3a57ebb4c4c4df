// The game object: the controllers, the seven seats, the conductor, the audio,
// the screen, the four round phases and the pause pop-up, driven once a frame
// by the module's entry points.
#pragma once

#include <memory>

#include "games/Pennet/Audio.h"
#include "games/Pennet/Conductor.h"
#include "games/Pennet/Controllers.h"
#include "games/Pennet/Graphics.h"
#include "games/Pennet/Phases.h"
#include "games/Pennet/Player.h"
#include "games/Pennet/Settings.h"

namespace Common {
namespace PopUp {
class PopUp;
}
}  // namespace Common

namespace Pennet {

enum PhaseIndex : int { kPhaseIntro = 0, kPhaseRegistration = 1, kPhaseMidRound = 2, kPhasePostRound = 3 };

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Update(float dt);
    void Draw();
    bool ShouldExit() const;
    void Reset();
    void ProcessTrophy();
    // Where the weekday trophy reads the local day of the week (0 Sunday to 6
    // Saturday); null restores the system clock. False when the day is unknown.
    using WeekdaySource = bool (*)(int* weekday);
    static void SetWeekdaySource(WeekdaySource source);
    void SetSystemPaused(bool paused) { systemPaused = paused; }
    void LoadComplete() { audio->LoadComplete(); }

    Player& GetPlayer(int k) { return players[k]; }
    Audio& GetAudio() { return *audio; }
    Conductor& GetConductor() { return conductor; }
    const Setup& GetSetup() const { return setup; }
    int GetPhaseIndex() const { return phaseIndex; }
    Phase::Phase* GetPhase(int i) { return phases[i].get(); }
    Phase::Registration& GetRegistration() { return static_cast<Phase::Registration&>(*phases[1]); }
    Phase::MidRound& GetMidRound() { return static_cast<Phase::MidRound&>(*phases[2]); }
    Phase::PostRound& GetPostRound() { return static_cast<Phase::PostRound&>(*phases[3]); }
    Common::PopUp::PopUp* GetPopUp() { return popUp.get(); }
    int GetPausingIndex() const { return pausingIndex; }
    bool Exiting() const { return exiting; }
    Graphics::Graphics& GetGraphics() { return *graphics; }
    const Graphics::GameState& GetState() const { return state; }
    int WinningTeam() const { return winningTeam; }
    int WinningColor() const { return winningColor; }
    KeyboardController& GetKeyboard(int k) { return keyboards[k]; }
    // The controller seat k holds for this frame.
    Controller* Bound(int k) { return players[k].GetController(); }

private:
    void BindControllers(float stepTime, float dt);
    void BuildState(bool newRound);
    // The colour index the screen shows for a player: after a round of the
    // traitors mode the traitors show the traitor colour instead of their army's.
    int ShownColourOf(const Player& p) const;

    MoveController moves[Settings::NUM_PLAYERS];
    DualShockController dualShocks[Settings::NUM_PLAYERS];
    DS4Controller ds4s[Settings::NUM_PLAYERS];
    KeyboardController keyboards[Settings::NUM_PLAYERS];
    NullController nullController;
    Player players[Settings::NUM_PLAYERS];
    std::unique_ptr<Audio> audio;
    Conductor conductor;
    bool pausedByPopUp = false;
    bool exiting = false;
    float timeSinceStart = 0.0f;
    int phaseIndex = 0;
    std::unique_ptr<Phase::Phase> phases[4];
    std::unique_ptr<Graphics::Graphics> graphics;
    std::unique_ptr<Common::PopUp::PopUp> popUp;
    int pausingIndex = -1;
    Setup setup;
    int winningTeam = -1;
    int winningColor = 8;
    bool systemPaused = false;
    float rescanTimer = 0.0f;
    Graphics::GameState state;
};

// The running game, or null (tools and tests).
Game* GetGame();

}  // namespace Pennet
