/*
 * Runs one seat of the game: colour lookups, the motion rule, lives and respawn, and the
 * controller's light, rumble and sound loops. UpdateMove stores one accelerometer sample per fixed
 * step in a four-entry ring and compares the value derived from it with the warn and kill
 * thresholds. UpdateDT advances the second chances and the respawn countdown, and UpdateFeedback
 * and UpdateLoops turn the resulting state into light, rumble and loop volumes. The methods share
 * the flags alive, warning, shouldDie, lives and respawnTimer. A kill marked by one UpdateMove
 * call is applied on the next one, UpdateFeedback starts respawnTimer once the death duration has
 * passed, and UpdateDT counts it down and brings the player back.
 */
#include "games/Pennet/Player.h"

#include <cmath>

#include "brisvel/kernel/Kernel.h"
#include "games/Pennet/Audio.h"
#include "games/Pennet/Controllers.h"
#include "games/Pennet/Motion.h"

namespace Pennet {

namespace {
// Strength used for an unregistered seat's team colour during registration in army and traitor
// modes; SetColor squares it, so the light runs at 0.09 of full.
const float ARMIES_DIM = 0.3f;
// endAnimationTime * 3 * 0.8 taken mod 3 gives one full colour cycle every 1.25 s.
const float WIN_ANIMATION_CYCLES_PER_SEC = 0.8f;
const float GREEN_RAINBOW_CYCLES_PER_SEC = 0.43f;
// The most red and blue that is added to full green in the losing-traitor animation (2/15).
const float GREEN_RAINBOW_MAX_COLORING = 0.13333334f;
// UpdateFeedback clears warning once warningTimer passes this, ending the strobe.
const float DURATION_WARNING_STROBE = 0.85f;
// Warning rumble only plays during the first 0.32 s of a warning.
const float DURATION_WARNING_RUMBLE = 0.32f;
// introRumble decays from 1 to 0 over 1.5 s for traitors, and over 0.4 s for everyone else.
const float DURATION_TRAITOR_RUMBLE = 1.5f;
const float DURATION_GET_READY_RUMBLE = 0.4f;
// respawnGrace decays from 1 to 0 over 0.5 s, and UpdateMove ignores motion until it reaches 0.
const float DURATION_RESPAWN_INVINCIBLE = 0.5f;
// After a registration, teamSwitchCooldown falls from 1 to 0 over 0.55 s, and only while
// ShouldRegister reports -1.
const float DURATION_TEAM_SWITCH = 0.55f;
// The heartbeat alternates 0.18 s on and 1.2 s off while the respawn timer is above the flash
// window.
const float HEARTBEAT_DURATION = 0.18f;
const float HEARTBEAT_PERIOD = 1.2f;
// Rumble strengths are written as fractions of a 0 to 255 scale.
const float RUMBLE_TRAITOR_STRENGTH = 190.0f / 255.0f;
const float RUMBLE_GET_READY_STRENGTH = 120.0f / 255.0f;
const float RUMBLE_DEATH_STRENGTH = 1.0f;
const float RUMBLE_HEARTBEAT_STRENGTH = 75.0f / 255.0f;
const float RUMBLE_RESPAWN_SIGNAL_STRENGTH = 125.0f / 255.0f;
const float RUMBLE_WARN_STRENGTH = 70.0f / 255.0f;
// Strength before squaring, so the dim half of the warning strobe is 0.01 of full.
const float DIM_LIGHT_INTENSITY = 0.1f;
// With invincibility on, a level of 0 still lights the seat at strength 0.09, and a level of 1
// gives full strength.
const float MIN_DIM_FOR_INVINCIBILITY = 0.09f;
const float kPi = 3.14159265358979f;
}  // namespace

namespace Color {

// Any index outside 0 to kCount - 1 stops the program rather than reading past the table.
RGB Get(int colour) {
    static const RGB kColours[kCount] = {
        {1.0f, 1.0f, 1.0f},           {0.0f, 0.0f, 0.0f},          {0.06f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.0f},           {14 / 255.0f, 0.0f, 0.0f},   {90 / 255.0f, 0.0f, 0.0f},
        {0.0f, 5 / 255.0f, 1.0f},     {0.0f, 1.0f, 0.0f},          {1.0f, 1.0f, 0.0f},
        {107 / 255.0f, 0.0f, 1.0f},   {1.0f, 80 / 255.0f, 0.0f},   {1.0f, 65 / 255.0f, 165 / 255.0f},
        {0.0f, 1.0f, 140 / 255.0f},   {1.0f, 0.0f, 50 / 255.0f},   {50 / 255.0f, 1.0f, 35 / 255.0f},
        {0.0f, 155 / 255.0f, 0.0f},   {0.0f, 1.0f, 140 / 255.0f},
    };
    if (colour < 0 || colour >= kCount) brisvel::Kernel_Panic("Invalid color");
    return kColours[colour];
}

// In army and traitor modes, teams 0 to 2 get colours 6, 10 and 15 and higher teams get 1 (kOff);
// other modes give team t colour 6 + t. Example: team 2 gives 15 in traitor mode and 8 in manual
// mode. A team outside 0 to 6 stops the program.
int OfTeam(int team, int teamMode) {
    static const int kArmies[7] = {6, 10, 15, 1, 1, 1, 1};
    static const int kTeams[7] = {6, 7, 8, 9, 10, 11, 12};
    if (team < 0 || team > 6) brisvel::Kernel_Panic("Invalid team %d", team);
    return teamMode == kTeamsArmies || teamMode == kTeamsTraitors ? kArmies[team] : kTeams[team];
}

}  // namespace Color

Player::Player() {
    for (brisvel::Vector4& v : ring) v = brisvel::Vector4();
}

// With no setup bound, team mode 0 is used, so the colour becomes 6 + t.
void Player::SetTeam(int t) {
    team = t;
    colour = Color::OfTeam(t, setup ? setup->teamMode : 0);
}

// Colours 1 and 6 both map to 0, and 7 to 13 map to 1 to 7. Any other colour stops the program.
int Player::PlayerColorOf(int c) {
    switch (c) {
        case 1:
        case 6: return 0;
        case 7: return 1;
        case 8: return 2;
        case 9: return 3;
        case 10: return 4;
        case 11: return 5;
        case 12: return 6;
        case 13: return 7;
        default: brisvel::Kernel_Panic("Invalid color");
    }
}

int Player::GetPlayerColor() const { return PlayerColorOf(colour); }

// Only the team changes; colour keeps the value SetTeam gave it.
void Player::BecomeTraitor() {
    traitor = true;
    team = 2;
}

// A nonzero animation restarts its clock, while kNone leaves the clock as it is.
void Player::SetEndAnimation(int a) {
    if (a != 0) endAnimationTime = 0.0f;
    endAnimation = a;
}

// The wrappers below that test controller return -1 or 0 when no controller is bound.
bool Player::IsActive() const { return controller && controller->Active(); }
bool Player::ShouldPause() const { return controller->ShouldPause(); }
// Only a seat that IsAlive reports a taunt; every other seat gives -1.
int Player::GetTaunt() const { return IsAlive() ? controller->GetTaunt() : -1; }
int Player::GetControllerIndex() const { return controller ? controller->GetControllerIndex() : -1; }
int Player::GetControllerType() const { return controller ? controller->Type() : 0; }
void Player::BatteryFeedback() { controller->SetColorFromCharge(); }

// Strength is squared before scaling each channel, so 0.5 gives 0.25 of the base colour.
void Player::SetColor(int c, float strength) {
    const Color::RGB rgb = Color::Get(c);
    const float s2 = strength * strength;
    controller->SetColor(rgb.r * s2, rgb.g * s2, rgb.b * s2);
}

int Player::SkipAfterRespawn() const {
    const int steps = int(std::nearbyint(12.5f));  // ties to even: 12 steps, 0.96 s
    // The count never drops below kRingSize, so the ring is fully refilled with post-respawn
    // samples before the player is judged again.
    return steps > kRingSize ? steps : kRingSize;
}

// Returns the seat to its unregistered state. skipCount of kRingSize makes the first four steps
// only fill the ring. connectPulse of 1 delays the connection sound until registration has run it
// down. triggerLatch makes the trigger need a release before a press counts.
void Player::Reset() {
    playing = false;
    alive = true;
    warning = false;
    shouldDie = false;
    for (brisvel::Vector4& v : ring) v = brisvel::Vector4();
    writeIndex = 0;
    skipCount = kRingSize;
    lastMagnitude = 0.0f;
    warningTimer = warningLoop = 0.0f;
    timeSinceDeath = 0.0f;
    endAnimation = 0;
    endAnimationTime = 0.0f;
    forceStartHold = 0.0f;
    teamSwitchCooldown = 0.0f;
    connectPulse = 1.0f;
    lives = setup ? setup->lives : 1;
    respawnTimer = 0.0f;
    respawnGrace = 0.0f;
    traitor = false;
    introRumble = 0.0f;
    pausedPhase = 0.0f;
    triggerLatch = true;
    suddenDeath = false;
    registration = false;
    heartbeatPhase = 0.0f;
    heartbeatOn = false;
    if (setup) {
        // The second chances are reset only when a setup is bound; otherwise they keep their
        // previous state.
        invincibility.Reset(setup->invincibilityCharge, setup->invincibilityDrain);
        resurrection.Reset(setup->resurrectionAttempts);
    }
}

// Combines 0.5 s of immunity through respawnGrace with skipped samples, so motion from the respawn
// itself cannot kill.
void Player::Respawn() {
    alive = true;
    timeSinceDeath = 0.0f;
    respawnGrace = 1.0f;
    skipCount = SkipAfterRespawn();
}

// Players with lives left, including -1 for unlimited, drop to exactly one life and come back at
// once, cancelling any running respawn. Players at 0 stay dead, and a positive number of
// resurrection attempts is cut to 1.
void Player::EnterSuddenDeath() {
    suddenDeath = true;
    if (lives != 0) {
        lives = 1;
        respawnTimer = 0.0f;
        Respawn();
    }
    resurrection.RemoveAttemptsForSuddenDeath();
}

// The sound goes to the controller's own speaker when it has one, and the general sound always
// plays.
void Player::PlayRegistered(Audio* audio) {
    if (controller->CanPlaySound()) audio->PlayRegistered(index, controller->GetControllerIndex());
    audio->PlayRegistered(index);
}

// Same state change as Respawn, with the registration sound added.
void Player::ComeBack(Audio* audio) {
    PlayRegistered(audio);
    alive = true;
    timeSinceDeath = 0.0f;
    respawnGrace = 1.0f;
    skipCount = SkipAfterRespawn();
}

// An inactive controller resets the seat. The connection sound needs a change from disconnected,
// no quiet flag and connectPulse at 0, but connected is set either way, so a reconnect during the
// pulse stays silent.
void Player::UpdateConnected(Audio* audio, bool quiet) {
    if (!IsActive()) {
        Reset();
        connected = false;
        return;
    }
    if (!connected && !quiet && connectPulse <= 0.0f) {
        if (controller->CanPlaySound()) audio->PlayConnected(index, controller->GetControllerIndex());
        audio->PlayConnected(index);
    }
    connected = true;
}

// connectPulse falls at 2 per second, so a freshly reset seat stays silent for 0.5 s.
void Player::UpdateRegistration(float dt, Audio* audio) {
    registration = true;
    connectPulse -= 2.0f * dt;
    if (connectPulse < 0.0f) connectPulse = 0.0f;
    if (teamSwitchCooldown < 0.0f) teamSwitchCooldown = 0.0f;
    const int r = controller->ShouldRegister();
    // A result of -1 only runs the cooldown down; any other value is a registration press.
    if (r == -1) {
        teamSwitchCooldown -= dt / DURATION_TEAM_SWITCH;
        if (teamSwitchCooldown < 0.0f) teamSwitchCooldown = 0.0f;
        return;
    }
    bool registers = !playing;
    // In manual mode the press value is the team and the colour is 6 + team, so team 1 gives
    // colour 7. A playing seat switches only with the cooldown at 0 and a different team; in other
    // modes a playing seat's press does nothing.
    if (setup && setup->teamMode == kTeamsManual && playing && teamSwitchCooldown == 0.0f && r != team) {
        team = r;
        colour = 6 + r;
        registers = true;
    } else if (setup && setup->teamMode == kTeamsManual && !playing) {
        team = r;
        colour = 6 + r;
    }
    if (!registers) return;
    PlayRegistered(audio);
    playing = true;
    alive = true;
    timeSinceDeath = 0.0f;
    teamSwitchCooldown = 1.0f;
}

// Returns 1 on each call once the button has been held for more than 1 s; releasing it resets the
// hold.
int Player::UpdateForceStart(float dt) {
    if (controller->ForcingStart()) {
        forceStartHold += dt;
        return forceStartHold > 1.0f ? 1 : 0;
    }
    forceStartHold = 0.0f;
    return 0;
}

// Samples are stored even while skipping, so the ring is full when judging resumes. lastMagnitude
// is still refreshed for dead players because resurrection uses it to detect movement.
void Player::UpdateMove(Audio* audio, float warn, float kill) {
    if (!playing) return;
    StoreSample(ring, kRingSize, &writeIndex, controller->GetAccelerometer());
    if (skipCount > 0) {
        --skipCount;
        return;
    }
    lastMagnitude = MeanStep(ring, kRingSize);
    // Debug overrides put the magnitude just above the threshold they force.
    if (controller->ForceWarn()) lastMagnitude = warn + 1.0f;
    if (controller->ForceKill()) lastMagnitude = kill + 1.0f;
    if (!alive) return;
    // Death has two stages: passing kill sets shouldDie, and the next call applies it unless
    // KeepAlive cleared the flag in between.
    if (!shouldDie) {
        if (respawnGrace > 0.0f || invincibility.IsInvincible()) return;
        // A warning starts only when none is running, so continued motion does not restart the
        // strobe.
        if (lastMagnitude > warn && !warning) {
            warning = true;
            warningTimer = 0.0f;
        }
        if (lastMagnitude > kill) shouldDie = true;
        return;
    }
    shouldDie = false;
    if (controller->CanPlaySound()) audio->PlayDied(controller->GetControllerIndex());
    audio->PlayDied();
    alive = false;
    // Lives of -1 mean unlimited and are never decremented.
    if (lives != -1) --lives;
}

// The trigger counts only after a release clears triggerLatch, and never in sudden death, so
// neither second chance can be triggered there.
void Player::UpdateDT(Audio* audio, float dt) {
    const bool trigger = controller->GetTrigger();
    if (!trigger) triggerLatch = false;
    const bool pressed = trigger && !triggerLatch && !suddenDeath;
    forceStartHold = 0.0f;
    if (setup && setup->invincibility) {
        const bool empty = invincibility.Update(audio, dt, pressed && alive, index, controller);
        if (invincibility.IsInvincible()) warning = false;
        // An empty charge shows the warning and latches the trigger, so the player must let go
        // before trying again.
        if (empty) {
            warning = true;
            triggerLatch = true;
        }
    }
    respawnGrace -= dt / DURATION_RESPAWN_INVINCIBLE;
    if (respawnGrace < 0.0f) respawnGrace = 0.0f;
    if (alive) return;
    // A dead player with respawnTimer at 0 is either waiting for UpdateFeedback to start the timer
    // or has no lives left; resurrection is offered only in the second case, after the death
    // duration.
    if (respawnTimer == 0.0f) {
        if (setup && setup->resurrection && lives == 0 && timeSinceDeath > controller->DeathDuration()) {
            if (resurrection.Update(audio, dt, pressed, lastMagnitude, index, setup->resurrectionDuration,
                                    controller)) {
                lives += 1;
                triggerLatch = true;
                ComeBack(audio);
            }
        }
        return;
    }
    // respawnTimer runs from 1 to 0 over respawnTime seconds; with 5 s it loses 0.016 per 0.08 s
    // step.
    respawnTimer -= dt / (setup ? setup->respawnTime : 1.0f);
    heartbeatPhase += dt / (heartbeatOn ? HEARTBEAT_DURATION : HEARTBEAT_PERIOD);
    if (heartbeatPhase > 1.0f) {
        heartbeatPhase -= 1.0f;
        heartbeatOn = !heartbeatOn;
    }
    if (respawnTimer <= 0.0f) {
        respawnTimer = 0.0f;
        ComeBack(audio);
    }
}

// This method only silences the invincibility loop; while the player is alive and active,
// Invincibility::Update sets that loop's volume.
void Player::UpdateLoops(Audio* audio, float dt, bool quiet) {
    if (quiet || !IsActive()) {
        audio->SetResurrectionLoopVolume(index, 0.0f);
        audio->SetWarningLoopVolume(index, 0.0f);
        audio->SetInvincibilityLoopVolume(index, 0.0f);
        return;
    }
    if (setup && !alive && setup->resurrection && lives == 0)
        resurrection.UpdateLoop(audio, index, setup->resurrectionDuration);
    else
        audio->SetResurrectionLoopVolume(index, 0.0f);
    if (!alive || endAnimation != 0) {
        audio->SetWarningLoopVolume(index, 0.0f);
        audio->SetInvincibilityLoopVolume(index, 0.0f);
        return;
    }
    // The warning loop fades in over 0.3 s while warning and out over 0.45 s, clamped to 0 to 1.
    warningLoop += warning ? dt / 0.3f : -dt / 0.45f;
    warningLoop = warningLoop < 0.0f ? 0.0f : (warningLoop > 1.0f ? 1.0f : warningLoop);
    audio->SetWarningLoopVolume(index, warningLoop);
}

// Unregistered seats are dark, or dim in their team colour during army or traitor registration.
// End animations then take precedence over the ordinary feedback.
void Player::UpdateFeedback(float dt) {
    if (!playing) {
        const bool armies = setup && (setup->teamMode == kTeamsArmies || setup->teamMode == kTeamsTraitors);
        if (registration && armies)
            SetColor(colour, ARMIES_DIM);
        else
            SetColor(Color::kOff, 1.0f);
        controller->SetRumble(0.0f);
        return;
    }
    resurrection.UpdateFeedback(dt);

    if (endAnimation == EndAnimation::kRoundOver) {
        if (alive) SetColor(colour, 1.0f);
        return;
    }
    if (endAnimation == EndAnimation::kWinning) {
        endAnimationTime += dt;
        // x moves from blue to red over [0,1), red to green over [1,2) and green to blue over
        // [2,3). Example: 0.5 s gives x = 1.2, so r = 0.8 and g = 0.2. Rumble runs during the
        // first third of each cycle, except on DualShock types.
        float x = std::fmod(endAnimationTime * 3.0f * WIN_ANIMATION_CYCLES_PER_SEC, 3.0f);
        float r, g, b;
        if (x < 1.0f) {
            r = x, g = 0.0f, b = 1.0f - x;
        } else if (x < 2.0f) {
            r = 2.0f - x, g = x - 1.0f, b = 0.0f;
        } else {
            r = 0.0f, g = 3.0f - x, b = x - 2.0f;
        }
        controller->SetColor(r, g, b);
        const int type = controller->Type();
        if (type == kTypeDualShock || type == kTypeDualShock4)
            controller->SetRumble(0.0f);
        else
            controller->SetRumble(x < 1.0f ? 1.0f : 0.0f);
        return;
    }
    if (endAnimation == EndAnimation::kLosingTraitor) {
        rainbowPhase = std::fmod(rainbowPhase + 2.0f * dt * GREEN_RAINBOW_CYCLES_PER_SEC, 2.0f);
        const float f = rainbowPhase > 1.0f ? 2.0f - rainbowPhase : rainbowPhase;
        const float c = f * GREEN_RAINBOW_MAX_COLORING;
        controller->SetColor(c, 1.0f, c);
        return;
    }

    if (warning) {
        warningTimer += dt;
        if (warningTimer > DURATION_WARNING_STROBE) {
            warning = false;
            controller->SetRumble(0.0f);
        }
    }
    if (!alive) {
        timeSinceDeath += dt;
        // After the death duration, a player with lives left or unlimited lives starts the respawn
        // timer with the heartbeat on.
        if (timeSinceDeath > controller->DeathDuration() && respawnTimer == 0.0f && (lives > 0 || lives == -1)) {
            respawnTimer = 1.0f;
            heartbeatPhase = 0.0f;
            heartbeatOn = true;
        }
    }
    introRumble -= dt / (traitor ? DURATION_TRAITOR_RUMBLE : DURATION_GET_READY_RUMBLE);
    if (introRumble < 0.0f) introRumble = 0.0f;

    // The first matching case sets the rumble. With flashRate 0.224 and respawnTime 5, the last
    // 1.12 s of respawn uses the steady signal rumble instead of the heartbeat.
    const bool deadRecently = !alive && timeSinceDeath <= controller->DeathDuration();
    const float flashRate = setup ? setup->respawnFlashRate : 0.0f;
    float rumble = 0.0f;
    if (introRumble > 0.0f)
        rumble = traitor ? RUMBLE_TRAITOR_STRENGTH : RUMBLE_GET_READY_STRENGTH;
    else if (deadRecently)
        rumble = RUMBLE_DEATH_STRENGTH;
    else if (respawnTimer > flashRate)
        rumble = heartbeatOn ? RUMBLE_HEARTBEAT_STRENGTH : 0.0f;
    else if (respawnTimer > 0.0f || resurrection.ShouldRumble())
        rumble = RUMBLE_RESPAWN_SIGNAL_STRENGTH;
    else if (!alive && resurrection.ShouldShowFailedFeedback())
        rumble = 1.0f;
    else if (alive && warning && warningTimer < DURATION_WARNING_RUMBLE)
        rumble = RUMBLE_WARN_STRENGTH;
    controller->SetRumble(rumble);

    const float respawnTime = setup ? setup->respawnTime : 1.0f;
    // n counts the 0.08 s flash lengths left, and odd counts are white. Example: respawnTimer 0.1
    // with 5 s is 0.5 s left, n = 6, light off.
    if (respawnTimer > 0.0f && respawnTimer < flashRate) {
        const long n = std::lround(respawnTimer * respawnTime / Settings::DURATION_RESPAWN_SIGNAL_FLASH);
        SetColor(n % 2 == 1 ? Color::kWhite : Color::kOff, 1.0f);
    } else if (deadRecently || (!alive && resurrection.ShouldShowFailedFeedback())) {
        SetColor(Color::kRed, 1.0f);
    } else if (!alive && resurrection.LightStrength() > 0.0f) {
        SetColor(Color::kWhite, resurrection.LightStrength());
    } else if (!alive) {
        SetColor(Color::kOff, 1.0f);
    } else if (warning && warningTimer < DURATION_WARNING_STROBE) {
        // n counts update steps since the warning began, so the light alternates between dim and
        // full on each 0.08 s step.
        const long n = std::lround(warningTimer / Settings::UPDATE_RATE);
        SetColor(colour, n % 2 == 0 ? DIM_LIGHT_INTENSITY : 1.0f);
    } else if (forceStartHold > 1.0f) {
        // f folds a 1.2 s cycle into a triangle, taking strength from 1 down to 0.4 and back while
        // the button stays held past 1 s.
        float f = std::fmod(forceStartHold - 1.0f, 1.2f) / 0.6f;
        if (f > 1.0f) f = 2.0f - f;
        SetColor(colour, (1.0f - f) * 0.6f + 0.4f);
    } else if (setup && setup->invincibility) {
        const float strength = invincibility.Level() * (1.0f - MIN_DIM_FOR_INVINCIBILITY) + MIN_DIM_FOR_INVINCIBILITY;
        SetColor(invincibility.LightUp() ? Color::kWhite : colour, strength);
    } else {
        SetColor(colour, 1.0f);
    }
}

// pausedPhase wraps into [0,1), so highlighted seats pulse white once per second and the others
// stay steady white.
void Player::UpdatePausedFeedback(float dt, bool highlighted) {
    pausedPhase += dt;
    pausedPhase -= std::floor(pausedPhase);
    SetColor(Color::kWhite, highlighted ? std::sin(2.0f * kPi * pausedPhase) * 0.5f + 0.5f : 1.0f);
    controller->SetRumble(0.0f);
}

void Player::ShowIce() {
    // Seats that are dead, respawning or still in respawn grace keep their own feedback.
    if (IsActive() && playing && alive && !IsRespawning() && respawnGrace == 0.0f) SetColor(Color::kIce, 1.0f);
}

void Player::ShowWhite() {
    if (IsPlaying()) SetColor(Color::kWhite, 1.0f);
}

}  // namespace Pennet
