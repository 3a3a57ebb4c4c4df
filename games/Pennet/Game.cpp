/*
 * Runs one Pennet session. It owns the players, the per-seat controllers of every kind, the
 * conductor, audio, graphics and the four phases, and advances them all each frame. Update handles
 * the load screen and pause pop-up, feeds audio, rebinds controllers to seats and updates player
 * feedback. It then lets the current phase run, moves on when that phase reports done, and
 * rebuilds the GameState snapshot that graphics draws. A zero step time is how pauses and pop-ups
 * freeze play while menus keep using the real dt.
 */
#include "games/Pennet/Game.h"

#include <ctime>

#include "Input.h"
#include "Loading.h"
#include "PopUp.h"
#include "Social.h"
#include "brisvel/kernel/Kernel.h"
#include "menu/Menu.h"

namespace Pennet {

Game::Game() {
    graphics = std::make_unique<Graphics::Graphics>();
    const Common::Save::Game* save = Common::Save::Get();
    // A missing save falls back to default options and a zero flag.
    const Common::Save::Pennet options = save ? save->pennet : Common::Save::Pennet();
    setup = MakeSetup(options, save ? save->pennetFlag : 0);
    audio = std::make_unique<Audio>(&setup);
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        moves[k].SetControllerIndex(k);
        dualShocks[k].SetControllerIndex(k);
        ds4s[k].SetControllerIndex(k);
        keyboards[k].SetControllerIndex(k);
        players[k].SetIndex(k);
        // Every seat starts on the null controller; BindControllers assigns real devices each
        // frame.
        players[k].SetController(&nullController);
        players[k].SetSetup(&setup);
        players[k].Reset();
    }
    conductor.SetController(&nullController);
    phases[kPhaseIntro] = std::make_unique<Phase::Intro>();
    phases[kPhaseRegistration] = std::make_unique<Phase::Registration>();
    phases[kPhaseMidRound] = std::make_unique<Phase::MidRound>();
    phases[kPhasePostRound] = std::make_unique<Phase::PostRound>();
    phaseIndex = kPhaseIntro;
    // The intro begins here, while Reset later restarts from registration and skips it.
    phases[phaseIndex]->Begin(this);
}

Game::~Game() = default;

bool Game::ShouldExit() const {
    const Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    return exiting && screen && screen->CanExitNow();
}

void Game::Reset() {
    for (Player& p : players) p.ResetScore();
    phaseIndex = kPhaseRegistration;
    phases[phaseIndex]->Begin(this);
    // true marks the snapshot as a new round.
    BuildState(true);
}

namespace {
bool SystemWeekday(int* weekday) {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local)) return false;
    *weekday = local.tm_wday;
    return true;
}
Game::WeekdaySource weekdaySource = SystemWeekday;
}  // namespace

// A null source restores the system clock, so a different day source can be swapped in and back
// out.
void Game::SetWeekdaySource(WeekdaySource source) { weekdaySource = source ? source : SystemWeekday; }

// A day that cannot be read marks nothing.
void Game::ProcessTrophy() {
    int weekday = 0;
    // The range check keeps the shift within the seven day bits: Sunday (0) sets 0x01 and Saturday
    // (6) sets 0x40.
    if (!weekdaySource(&weekday) || weekday < 0 || weekday > 6) return;
    brisvel::Kernel_Log("day of the week is %d", weekday);
    Common::Save::Game* save = Common::Save::Get();
    if (!save) return;
    save->pennetWeekdays |= 1u << weekday;
    Common::Save::Save();
    // 0x7F is all seven bits, reached once a registration has finished on every weekday.
    if (save->pennetWeekdays == 0x7F)
        for (Player& p : players)
            Common::Achievements::UnlockAchievement(Common::Achievements::kAchievementPennetEveryWeekday,
                                                    p.GetControllerIndex());
}

// Seat k holds its motion controller when one is active; else pad k (0 to 3)
// when connected, as a DualShock 4 when the pad has an accelerometer and as a
// DualShock otherwise; else keyboard seat k when it is switched on; else
// nothing. While the conductor is on, the lowest bound controller conducts.
void Game::BindControllers(float stepTime, float dt) {
    bool conductorBound = false;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        // Devices advance by stepTime, so rumble pulses stop during pauses. Keyboards take dt
        // because their Update is what switches seats on and off, and that must happen before the
        // Active checks below.
        moves[k].Update(stepTime);
        dualShocks[k].Update(stepTime);
        ds4s[k].Update(stepTime);
        keyboards[k].Update(dt);
    }
    Controller* choices[Settings::NUM_PLAYERS];
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Controller* choice = &nullController;
        if (moves[k].Active())
            choice = &moves[k];
        else if (k < Common::Input::kGamepadSlots && Common::Input::Connected(k))
            choice = Common::Input::HasAccelerometer(k) ? static_cast<Controller*>(&ds4s[k]) : &dualShocks[k];
        else if (keyboards[k].Active())
            choice = &keyboards[k];
        choices[k] = choice;
    }
    Controller* conducting = &nullController;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Controller* choice = choices[k];
        // The first seat with a device loses it to the conductor and plays with the null
        // controller.
        if (setup.conductorActive && !conductorBound && choice != &nullController) {
            conducting = choice;
            conductorBound = true;
            choice = &nullController;
        }
        players[k].SetController(choice);
    }
    if (setup.conductorActive) conductor.SetController(conducting);
}

void Game::Update(float dt) {
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    bool held = false;
    float stepTime = dt;
    if (screen) screen->Update(dt, exiting);
    if (systemPaused || popUp) {
        held = true;
        stepTime = 0.0f;
    }
    if (held || phaseIndex == kPhaseRegistration) {
        // The timer falls by dt/5, so motion controllers are rescanned every 5 seconds while held
        // or registering.
        rescanTimer -= dt / 5.0f;
        if (rescanTimer < 0.0f) {
            Common::Move::Reinit();
            rescanTimer = 1.0f;
        }
    }

    // Pause.
    bool opened = false;
    // For the first half second, and while exiting, pause presses are ignored and feedback is
    // reset.
    if (exiting || timeSinceStart < 0.5f) {
        timeSinceStart += dt;
        Common::Move::ResetFeedback();
    } else if (!popUp) {
        bool pressed = false;
        for (int i = 0; i < Settings::NUM_PLAYERS; ++i)
            if (Common::Input::ButtonPressedOrKeyboard(i, Common::Input::kButtonPause)) pressed = true;
        if (pressed) {
            pausingIndex = -1;
            // Later seats overwrite earlier ones, so the highest seat that asked to pause is
            // named; the value stays -1 when none did.
            for (Player& p : players)
                if (p.ShouldPause()) pausingIndex = p.GetControllerIndex();
            popUp = std::make_unique<Common::PopUp::PopUp>(Common::PopUp::kTypePausedBattery, pausingIndex, nullptr);
            held = true;
            stepTime = 0.0f;
            opened = true;
        }
    }
    // The press that opened the pop-up is not also its first answer (Escape
    // is the pop-up's back button as well).
    if (popUp && !opened) {
        const int option = popUp->Update(dt);
        switch (option) {
            case Common::PopUp::kOptionNone:
            case Common::PopUp::kOptionBatteryCharge:
                stepTime = 0.0f;
                break;
            case Common::PopUp::kOptionRestart:
            case Common::PopUp::kOptionRematch:
                Reset();
                popUp.reset();
                return;
            case Common::PopUp::kOptionGameSetup:
                Menu::SetStartScreen(Menu::kStartPlayerSelection);
                exiting = true;
                popUp.reset();
                return;
            case Common::PopUp::kOptionMainMenu:
                Menu::SetStartScreen(Menu::kStartGamePage);
                exiting = true;
                // Choosing the main menu keeps the pop-up open while ShouldExit waits for the load
                // screen to allow leaving.
                stepTime = 0.0f;
                break;
            // Any other answer closes the pop-up, and play resumes next frame.
            default:
                popUp.reset();
                return;
        }
    }

    audio->Update(stepTime, held);
    if (Common::Input::ButtonPressedOnAny(Common::Input::Button(59))) audio->NextTrack();
    if (Common::Input::ButtonPressedOnAny(Common::Input::Button(60))) audio->PrevTrack();
    if (Common::Input::ButtonPressedOnAny(Common::Input::Button(61))) audio->ToggleMute();

    BindControllers(stepTime, dt);

    for (Player& p : players) p.UpdateConnected(audio.get(), phaseIndex == kPhaseIntro);
    if (!held) {
        for (Player& p : players) p.UpdateFeedback(stepTime);
    } else {
        // While held, hovering the battery option shows charge; otherwise only the seat that
        // paused gets its paused-feedback flag.
        const bool battery = popUp && popUp->GetHover() == Common::PopUp::kOptionBatteryCharge;
        for (Player& p : players) {
            if (battery)
                p.BatteryFeedback();
            else
                p.UpdatePausedFeedback(dt, !systemPaused && p.GetControllerIndex() == pausingIndex && pausingIndex >= 0);
        }
    }
    for (Player& p : players) p.UpdateLoops(audio.get(), stepTime, held || phaseIndex != kPhaseMidRound);

    bool newRound = false;
    // Phases run only on live frames, and a phase that returns true has ended.
    if (stepTime > 0.0f && phases[phaseIndex]->Update(this, stepTime)) {
        if (phaseIndex == kPhaseRegistration) ProcessTrophy();
        // The index wraps modulo 4, and landing on the intro goes to registration instead, so the
        // intro plays once.
        phaseIndex = (phaseIndex + 1) % 4;
        if (phaseIndex == kPhaseIntro) phaseIndex = kPhaseRegistration;
        phases[phaseIndex]->Begin(this);
        newRound = phaseIndex == kPhaseRegistration;
        if (phaseIndex == kPhaseMidRound && setup.unlockFlag)
            for (Player& p : players)
                Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement5, p.GetControllerIndex());
        if (phaseIndex == kPhasePostRound) {
            winningTeam = -1;
            winningColor = 8;
            // Every survivor scores. The last living seat in order sets the winning team and
            // colour, which stay at -1 and 8 when nobody survives.
            for (Player& p : players) {
                if (!p.IsAlive()) continue;
                winningTeam = p.GetTeam();
                winningColor = ShownColourOf(p);
                p.ScorePoint();
            }
        }
    }
    BuildState(newRound);
    graphics->Update(dt, stepTime, state);
}

int Game::ShownColourOf(const Player& p) const {
    const int kTraitorColour = 1;  // the colour whose banner key reads "Traitor" in this mode
    // Team 2 in traitor mode shows the traitor colour only after the round; in every other case
    // the player's own colour is shown.
    if (phaseIndex == kPhasePostRound && setup.teamMode == kTeamsTraitors && p.GetTeam() == 2) return kTraitorColour;
    return p.GetPlayerColor();
}

void Game::BuildState(bool newRound) {
    Graphics::GameState s;
    Phase::Phase* phase = phases[phaseIndex].get();
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = players[k];
        Graphics::SeatState& seat = s.seats[k];
        const bool active = p.IsActive();
        // The first matching case wins: disconnected, connected but not playing, joined,
        // respawning, dead, then the living states.
        if (!active)
            seat.state = Graphics::kNotConnected;
        else if (!p.IsPlaying())
            seat.state = Graphics::kConnected;
        else if (phaseIndex == kPhaseRegistration || (phaseIndex == kPhasePostRound && p.IsRespawning()))
            seat.state = Graphics::kJoined;
        else if (p.IsDeadNow() && p.IsRespawning())
            seat.state = Graphics::kRespawning;
        else if (p.IsDeadNow())
            seat.state = Graphics::kDead;
        else {
            // A phase can force a living state; kDecide leaves the choice to invincibility, then
            // warning, then the audio's speed.
            int forced = phase->ForceLivingState();
            if (forced == Graphics::kDecide) {
                if (p.IsInvincible() && phaseIndex == kPhaseMidRound)
                    forced = Graphics::kInvincible;
                else if (p.IsWarning())
                    forced = Graphics::kDanger;
                else
                    forced = audio->GetSpeed() == Speed::kFast ? Graphics::kFast : Graphics::kSlow;
            }
            seat.state = forced;
        }
        seat.team = p.GetTeam();
        seat.colour = ShownColourOf(p);
        const int banner = phase->GetBanner();
        // Mid-round survivors get badge 1 when lives are not limited to one; otherwise score
        // tallies show badge 2 on banners 0, 1 and 5.
        if (p.IsAlive() && !p.IsDeadNow() && phaseIndex == kPhaseMidRound && setup.lives != 1)
            seat.badge = 1;
        else if (setup.scoreTally && active && (banner == 0 || banner == 1 || banner == 5))
            seat.badge = 2;
        seat.score = p.GetScore();
        seat.lives = p.GetLives();
        const int type = p.GetControllerType();
        seat.pad = type == kTypeDualShock || type == kTypeDualShock4;
    }
    // The pitch is offset by 1, so a zero pitch gives tempo 1.
    s.tempo = audio->GetGamePitch() + 1.0f;
    s.trackName = audio->TrackName();
    s.message = phase->GetMessage();
    s.banner = phase->GetBanner();
    s.introStep = phase->GetIntroStep();
    if (phaseIndex == kPhasePostRound) {
        s.winningTeam = winningTeam;
        s.winningColour = winningColor;
    }
    s.newRound = newRound;
    s.intro = phaseIndex == kPhaseIntro;
    s.postRound = phaseIndex == kPhasePostRound;
    // The state is built in a local and copied at the end, so graphics reads a fully built
    // snapshot.
    state = s;
}

void Game::Draw() {
    // Drawn in layers: the game first, then the pop-up, then the load screen on top.
    graphics->Draw(setup);
    if (popUp) popUp->Draw();
    if (Common::Loading::LoadScreen* screen = Common::Loading::GetScreen()) screen->Draw();
}

}  // namespace Pennet
