/*
 * Runs the round's phases (intro, registration, mid-round and post-round), each with Begin to
 * reset its fields and Update to advance by dt and return true once the phase is over.
 * Per-announcer tables give cue times on the phase timer at which announcements, music and speed
 * changes fire, and Crosses picks the one frame in which a cue is passed. Many rows are chosen by
 * the variant that Audio::PlayAnnounce returns, so timings are fetched again right after each
 * announcement. Each Update works through the Game's audio, setup, conductor and players, and
 * GetMessage and GetBanner turn phase state into small integer display codes.
 */
#include "games/Pennet/Phases.h"

#include <cmath>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "games/Pennet/Game.h"

namespace Pennet {
namespace Phase {

namespace {

// A cue fires in the frame in which the phase timer passes it.
bool Crosses(float timer, float dt, float cue) { return timer < cue && timer + dt >= cue; }

// The timing tables below are indexed by announcer with no further checks, so each lookup passes
// through this first.
void CheckAnnouncer(int announcer) {
    if (announcer < 0 || announcer >= kAnnouncerCount) brisvel::Kernel_Panic("invalid announcer %d", announcer);
}

float Uniform() { return float(brisvel::rand()) / 32767.0f; }
// A linear pick between the bounds; for example lo 4, hi 8 and Uniform 0.25 give 5.
float Between(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

// One row per announcer, seven cues: t[0] plays the title, t[1] to t[4] are GetIntroStep's
// thresholds, t[5] starts the music and t[6] ends the intro.
const float kIntro[10][7] = {
    {1, 1.1f, 1.9f, 2.6f, 3, 3.5f, 4.5f},      {1, 1.2f, 1.9f, 2.9f, 3.5f, 4, 5.1f},
    {1, 1.1f, 1.8f, 2.6f, 3, 3.5f, 4.6f},      {1, 1.15f, 1.8f, 2.45f, 2.8f, 3.4f, 4.5f},
    {0, 0, 0, 0, 0, 0, 0},                     {1, 1.1f, 1.8f, 2.5f, 2.9f, 3.5f, 4.7f},
    {1, 1.1f, 1.7f, 2.6f, 3, 3.5f, 5},         {1, 1.15f, 1.6f, 2.3f, 2.7f, 3.5f, 4.6f},
    {1, 1.1f, 1.85f, 2.8f, 3.2f, 3.7f, 4.8f},  {1, 9.9f, 9.9f, 9.9f, 9.9f, 9.9f, 9.9f},
};
// Used only for Grevane once the title announcement has returned a variant.
const float kGrevaneIntro[3][7] = {
    {1, 1.1f, 1.9f, 3, 3.4f, 3.9f, 5.1f}, {1, 1.9f, 2.5f, 3.4f, 3.8f, 4.2f, 5.4f}, {1, 1, 1.8f, 2.4f, 2.8f, 3.2f, 4.4f}};

// Six registration cues per row: c[0] freezes the audio, c[1] plays get-ready and closes
// registration, c[2] is a message step, c[3] is where the conductor hold starts, c[4] plays go and
// c[5] slows the music. The phase ends 1.5 s after c[5].
const float kReg[8][6] = {
    {0.9f, 2.8f, 3.8f, 5.25f, 5.55f, 5.67f}, {0.9f, 2.8f, 3.55f, 4.9f, 5.2f, 5.32f},
    {0.9f, 2.8f, 3.65f, 4.9f, 5.2f, 5.32f},  {0.9f, 2.8f, 3.8f, 4.9f, 5.3f, 5.42f},
    {0.9f, 2.8f, 3.8f, 4.9f, 5.2f, 5.32f},   {0.9f, 2.8f, 3.82f, 4.9f, 5.5f, 5.62f},
    {0.9f, 2.8f, 3.72f, 4.85f, 5.55f, 5.67f}, {0.9f, 2.8f, 4, 4.9f, 5.4f, 5.52f}};
// Variant rows for Omblin and Grevane; RegTimings sends an out-of-range variant to row 0.
const float kOmblinReg[5][6] = {{0.9f, 2.8f, 3.8f, 6.15f, 6.45f, 6.57f}, {0.9f, 2.8f, 3.8f, 5.15f, 5.45f, 5.57f},
                                {0.9f, 2.8f, 3.8f, 5.15f, 5.45f, 5.57f}, {0.9f, 2.8f, 3.9f, 5.15f, 5.45f, 5.57f},
                                {0.9f, 2.8f, 3.8f, 6.8f, 7.1f, 7.22f}};
const float kGrevaneReg[6][6] = {{0.9f, 2.8f, 3.4f, 4.65f, 4.95f, 5.07f}, {0.9f, 2.8f, 3.1f, 4.65f, 4.95f, 5.07f},
                                 {0.9f, 2.8f, 3.1f, 4.65f, 4.95f, 5.07f}, {0.9f, 2.8f, 4.8f, 5.9f, 6.2f, 6.32f},
                                 {0.9f, 2.8f, 4.8f, 5.9f, 6.2f, 6.32f},   {0.9f, 2.8f, 3.8f, 5.15f, 5.45f, 5.57f}};

// Post-round cues: p[0] is the winner announcement, p[1] the winner's name, p[2] the name after a
// once-again line, and p[3] the taunt start.
const float kPost[8][4] = {{1.4f, 3.3f, 4, 5.2f}, {1.4f, 3.3f, 4, 5}, {1.4f, 3.4f, 4, 5.1f}, {1.4f, 3.5f, 4.2f, 5.2f},
                           {0, 0, 4, 0},          {1.4f, 3.3f, 4, 5}, {1.4f, 3.5f, 4.2f, 5.3f}, {1.4f, 3.8f, 4.7f, 6.4f}};
// Omblin's final cue, indexed by the result that PostRound::Update computes: 7 for no winner, 8
// when traitors won. Values outside 0..8 use entry 0.
const float kOmblinPostLast[9] = {5.8f, 5.5f, 6.1f, 8.8f, 7.8f, 6.8f, 7.8f, 10.8f, 9.5f};
const float kGrevanePost[3][4] = {{1.4f, 3.2f, 4, 5}, {1.4f, 3.2f, 4, 4.9f}, {1.4f, 4.2f, 4.2f, 5.2f}};

}  // namespace

// Intro::Begin sets variant to -1, so before the title plays Grevane also gets its kIntro row.
// Variants of 3 and above fall back to row 0.
const float* IntroTimings(int announcer, int variant) {
    CheckAnnouncer(announcer);
    if (announcer == kAnnouncerGrevane && variant >= 0) return kGrevaneIntro[variant < 3 ? variant : 0];
    return kIntro[announcer];
}

const float* RegTimings(int announcer, int variant) {
    CheckAnnouncer(announcer);
    if (announcer == kAnnouncerOmblin) return kOmblinReg[variant >= 0 && variant < 5 ? variant : 0];
    if (announcer == kAnnouncerGrevane) return kGrevaneReg[variant >= 0 && variant < 6 ? variant : 0];
    return kReg[announcer];
}

// For Omblin the row is one static buffer that each call rewrites, so an earlier returned pointer
// shows the latest result's values.
const float* PostTimings(int announcer, int variant, int result) {
    CheckAnnouncer(announcer);
    if (announcer == kAnnouncerOmblin) {
        static float row[4];
        const int r = result >= 0 && result < 9 ? result : 0;
        row[0] = 1.4f;
        row[1] = 1.8f;
        row[2] = 1.8f;
        row[3] = kOmblinPostLast[r];
        return row;
    }
    if (announcer == kAnnouncerGrevane) return kGrevanePost[variant >= 0 && variant < 3 ? variant : 0];
    return kPost[announcer];
}

// A taunt outside 0..3 gives 0. Only announcers 1, 3 and 5 have per-taunt lengths; the rest use
// 1.8. The result is added to the taunt start to get the taunt end.
float TauntTiming(int announcer, int taunt) {
    CheckAnnouncer(announcer);
    if (taunt < 0 || taunt > 3) return 0.0f;
    static const float k1[4] = {1.8f, 2.6f, 3.7f, 1.8f}, k3[4] = {3.6f, 1.8f, 2, 1.8f}, k5[4] = {1.8f, 1.8f, 2.5f, 1.8f};
    if (announcer == 1) return k1[taunt];
    if (announcer == 3) return k3[taunt];
    if (announcer == 5) return k5[taunt];
    return 1.8f;
}

// Writes the two gaps that MidRound::UpdateSuddenDeath uses to space its sudden-death
// announcements.
void SuddenDeathTimings(int announcer, float* a, float* b) {
    CheckAnnouncer(announcer);
    static const float k[10][2] = {{1.8f, 2}, {1.5f, 2}, {1.8f, 2.1f}, {1.8f, 2.1f}, {0, 0},
                                   {1.9f, 2}, {2.3f, 2.3f}, {2.6f, 2.4f}, {3.9f, 4.1f}, {1.7f, 2.1f}};
    *a = k[announcer][0];
    *b = k[announcer][1];
}

// --- Intro ---------------------------------------------------------------------

void Intro::Begin(Game*) {
    timer = 0.0f;
    announcer = 0;
    variant = -1;
}

// The announcer is read again each frame. Once the title plays, t is refetched with the returned
// variant so that the t[5] and t[6] checks in the same frame use the right row.
bool Intro::Update(Game* game, float dt) {
    Audio& audio = game->GetAudio();
    announcer = audio.GetAnnouncerID();
    const float* t = IntroTimings(announcer, variant);
    if (Crosses(timer, dt, t[0])) {
        variant = audio.PlayAnnounce(kAnnounceTitle);
        t = IntroTimings(announcer, variant);
    }
    if (Crosses(timer, dt, t[5])) audio.StartMusic();
    timer += dt;
    return timer >= t[6];
}

// Returns 4 before t[1], then 0 to 3 as t[1] to t[4] pass. For example, with kIntro row 0 and a
// timer of 2.0 (at least 1.9 but under 2.6), it returns 1.
int Intro::GetIntroStep() {
    const float* t = IntroTimings(announcer, variant);
    if (timer >= t[4]) return 3;
    if (timer >= t[3]) return 2;
    if (timer >= t[2]) return 1;
    if (timer >= t[1]) return 0;
    return 4;
}

// --- Registration ------------------------------------------------------------------

void Registration::Begin(Game* game) {
    // Each seat starts on its own team. Random mode draws rand() % 7, and armies and traitors use
    // the seat index modulo NUM_ARMIES.
    const Setup& setup = game->GetSetup();
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = game->GetPlayer(k);
        int team = k;
        if (setup.teamMode == kTeamsRandom)
            team = brisvel::rand() % 7;
        else if (setup.teamMode == kTeamsArmies || setup.teamMode == kTeamsTraitors)
            team = k % Settings::NUM_ARMIES;
        p.SetTeam(team);
        p.Reset();
    }
    game->GetConductor().Reset(setup.conductorScale);
    timer = 0.0f;
    started = false;
    forceStartProgress = 0.0f;
    fewerThanTwoActive = true;
    waitingForConductor = false;
    allActivePlaying = false;
    atLeastTwoPlaying = false;
    conductorAccumulator = 0.0f;
    forceStartCycle = 0.0f;
    conductorCycle = 0.0f;
    // Variant 0 picks row 0 of the variant tables until get-ready returns a real variant.
    announcer = game->GetAudio().GetAnnouncerID();
    variant = 0;
    noAudioTimer = 0.0f;
    game->GetAudio().Adjust(Speed::kNormal, Settings::VOLUME_MENU, Settings::DURATION_TRANSITION_INTO_ROUND_END_PITCH);
}

bool Registration::Update(Game* game, float dt) {
    Audio& audio = game->GetAudio();
    const Setup& setup = game->GetSetup();
    Conductor& conductor = game->GetConductor();
    announcer = audio.GetAnnouncerID();
    // This count is used after the start to decide on traitor setup; the pre-start branch counts
    // again after its updates.
    int playing = 0;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
        if (game->GetPlayer(k).IsPlaying()) ++playing;

    // Before the start, every seat updates its registration. The round starts only while at least
    // two are playing, either when all active seats are playing or through a forced start.
    if (!started) {
        int active = 0;
        playing = 0;
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
            Player& p = game->GetPlayer(k);
            p.UpdateRegistration(dt, &audio);
            if (p.IsActive()) ++active;
            if (p.IsPlaying()) ++playing;
        }
        fewerThanTwoActive = active < Settings::MIN_NUM_PLAYERS;
        allActivePlaying = active == playing;
        atLeastTwoPlaying = playing > 1;
        if (atLeastTwoPlaying) {
            // This wraps from 0 to 1 over 10 seconds and drives the blinking banner 1 in
            // GetBanner.
            forceStartCycle += dt / 10.0f;
            if (forceStartCycle >= 1.0f) forceStartCycle -= 1.0f;
            int holding = 0;
            for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
                if (game->GetPlayer(k).UpdateForceStart(dt) == 1) ++holding;
            // Progress fills over 5 seconds while at least two players are holding
            // (UpdateForceStart returns 1). Any frame without that drops it back to zero.
            if (!Settings::ENABLE_FORCED_STARTS || holding < 2) {
                forceStartProgress = 0.0f;
            } else {
                const float before = forceStartProgress;
                forceStartProgress += dt / 5.0f;
                // The rounded value changes when progress reaches 0.135, 0.335, 0.535, 0.735 and
                // 0.935, giving five ticks before success at 1.0.
                if (std::lround((before + 0.165f) * 5.0f) != std::lround((forceStartProgress + 0.165f) * 5.0f))
                    audio.PlayForceStartTick();
                if (forceStartProgress >= 1.0f) {
                    audio.PlayForceStartSuccess();
                    for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
                        if (game->GetPlayer(k).IsPlaying()) game->GetPlayer(k).ForceStartFinished();
                    started = true;
                    // A forced start begins the countdown at 0.8 instead of 0.
                    timer = 0.8f;
                }
            }
            if (!started && allActivePlaying) {
                started = true;
                timer = 0.0f;
            }
        }
        conductor.UpdateInactive(dt);
    } else {
        // After the start, players can keep registering until c[1]; from then on their
        // registration is cleared.
        const float* c = RegTimings(announcer, variant);
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
            Player& p = game->GetPlayer(k);
            if (timer < c[1])
                p.UpdateRegistration(dt, &audio);
            else
                p.ClearRegistration();
        }
        if (Crosses(timer, dt, c[0])) audio.Adjust(Speed::kFreeze, Settings::VOLUME_MENU, 1.5f);
        // At c[1], Grevane plays a different line after more than 10 rounds, fixes variant 5 and
        // resets the counter. Otherwise the variant comes from get-ready, and c is refetched so
        // the later cues in this frame use the new row.
        if (Crosses(timer, dt, c[1])) {
            ++roundCounter;
            if (announcer == kAnnouncerGrevane && roundCounter > 10) {
                audio.PlayAnnounce(kAnnounceYouFolksDontQuit);
                variant = 5;
                roundCounter = 0;
            } else {
                variant = audio.PlayAnnounce(kAnnounceGetReady);
            }
            c = RegTimings(announcer, variant);
            // Traitor mode picks a traitor only with more than five players; otherwise each
            // playing seat gets the intro rumble.
            if (setup.teamMode == kTeamsTraitors && playing > 5) {
                SetupTraitor(game);
            } else {
                for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
                    if (game->GetPlayer(k).IsPlaying()) game->GetPlayer(k).IntroRumble();
            }
        }
        if (!waitingForConductor && Crosses(timer, dt, c[3]) && setup.conductorActive) {
            // The countdown holds at this cue until the conductor is ready.
            waitingForConductor = true;
            // While waiting, the timer stays at c[3] and the go and slow cues are skipped, until
            // UpdateWaiting reports the conductor ready.
            timer = c[3];
        }
        if (!waitingForConductor && Crosses(timer, dt, c[4])) audio.PlayAnnounce(kAnnounceGo);
        if (!waitingForConductor && Crosses(timer, dt, c[5])) audio.Adjust(Speed::kSlow, 1.0f, 1.5f);
        if (waitingForConductor) {
            conductorCycle += dt / 10.0f;
            if (conductorCycle >= 1.0f) conductorCycle -= 1.0f;
            conductorAccumulator += dt;
            // Fixed-step loop that carries the remainder over. For example, with a rate of 0.01
            // and a dt of 0.025, it runs two steps and keeps 0.005.
            while (conductorAccumulator >= Settings::UPDATE_RATE) {
                conductorAccumulator -= Settings::UPDATE_RATE;
                conductor.UpdateMove();
            }
            if (conductor.UpdateWaiting(dt, &setup)) waitingForConductor = false;
        } else {
            conductor.UpdateInactive(dt);
            timer += dt;
        }
        // Players flash white from get-ready until go.
        if (timer >= c[1] && timer < c[4])
            for (int k = 0; k < Settings::NUM_PLAYERS; ++k) game->GetPlayer(k).ShowWhite();
    }

    // Without valid music this holds noAudioTimer at 1; it then decays over 6 seconds, and
    // GetBanner shows 8 while it is positive.
    if (!audio.AnyValidMusicYet()) {
        noAudioTimer = 1.0f;
        audio.RevertToKestrane();
    }
    noAudioTimer -= dt / 6.0f;
    if (noAudioTimer < 0.0f) noAudioTimer = 0.0f;
    // Ends 1.5 s after c[5] of the current variant's row, and only after the start.
    return started && timer > RegTimings(announcer, variant)[5] + 1.5f;
}

// Reseeds from the high-resolution timer, then draws seats with rand() % 7 until one is playing.
// It is called only when more than five are playing.
void Registration::SetupTraitor(Game* game) {
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    for (;;) {
        Player& p = game->GetPlayer(brisvel::rand() % 7);
        if (p.IsPlaying()) {
            p.BecomeTraitor();
            p.IntroRumble();
            return;
        }
    }
}

// Before the start, this returns 11 with no force-start progress, otherwise a code from 0 to 4 per
// fifth (0.5 gives 2). After the start it returns 5 from c[1], 6 from c[2] and 7 from c[4].
int Registration::GetMessage() {
    if (!started) {
        const float p = forceStartProgress;
        if (p == 0.0f) return 11;
        if (p <= 0.2f) return 0;
        if (p <= 0.4f) return 1;
        if (p <= 0.6f) return 2;
        if (p <= 0.8f) return 3;
        return 4;
    }
    const float* c = RegTimings(announcer, variant);
    if (timer >= c[4]) return 7;
    if (timer >= c[2]) return 6;
    if (timer >= c[1]) return 5;
    return 11;
}

// In order of priority: no audio gives 8, the conductor wait alternates 6 and 7 each half of its
// cycle, fewer than two active gives 5, a start gives 9, the force-start blink gives 1, and
// otherwise 0.
int Registration::GetBanner() {
    if (noAudioTimer > 0.0f) return 8;
    if (waitingForConductor) return conductorCycle < 0.5f ? 6 : 7;
    if (fewerThanTwoActive) return 5;
    if (started && (timer > RegTimings(announcer, variant)[1] || allActivePlaying)) return 9;
    if (atLeastTwoPlaying && forceStartCycle > 0.5f) return 1;
    return 0;
}

// --- Mid-round ---------------------------------------------------------------------

void MidRound::Begin(Game* game) {
    // nextSpeed is seeded from the audio's current speed, so the first PickNextSpeed call takes it
    // as currentSpeed.
    announcer = 0;
    accumulator = 0.0f;
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    nextSpeed = game->GetAudio().GetSpeed();
    PickNextSpeed(game, true);
    noWinnerGrace = game->GetSetup().allowNoWinners ? 1.0f : 0.0f;
    suddenDeathProgress = 0.0f;
    suddenDeathCountdown = 0.0f;
    suddenDeathStarted = false;
    sdA = sdB = 0.0f;
}

// Moves next into current and picks a new next. The duration comes from the tempoDurations pairs
// plus 1.5 s: row 0 for a first freeze or fast period, row 1 for slow, and row 2 for later freeze
// or fast periods. For example, slow draws between d[2] and d[3].
void MidRound::PickNextSpeed(Game* game, bool first) {
    const Setup& setup = game->GetSetup();
    currentSpeed = nextSpeed;
    if (!setup.speedUps && !setup.freezes) {
        nextSpeed = Speed::kSlow;
    } else if (currentSpeed == Speed::kSlow) {
        // From slow, a freeze comes with CHANCE_OF_FREEZE when freezes are on; otherwise fast if
        // speed-ups are on, else freeze.
        const float r = Uniform();
        if (r <= Settings::CHANCE_OF_FREEZE && setup.freezes)
            nextSpeed = Speed::kFreeze;
        else
            nextSpeed = setup.speedUps ? Speed::kFast : Speed::kFreeze;
    } else if (currentSpeed == Speed::kFreeze) {
        nextSpeed = Uniform() <= Settings::CHANCE_OF_FREEZE_TO_FAST && setup.speedUps ? Speed::kFast : Speed::kSlow;
    } else {
        nextSpeed = Speed::kSlow;
    }
    const float* d = setup.tempoDurations;
    int row;
    if (currentSpeed == Speed::kSlow)
        row = 1;
    else if (currentSpeed == Speed::kFreeze || currentSpeed == Speed::kFast)
        row = first ? 0 : 2;
    else
        brisvel::Kernel_Panic("We should not transfer to this speed.");
    timeToChange = Between(d[row * 2], d[row * 2 + 1]) + 1.5f;
}

// s blends each threshold from MIN to MAX. A g from 0 to 1 blends slow to fast, and a g from -1 to
// 0 blends freeze to slow; g = -0.5 lands halfway between the freeze and slow values.
void MidRound::Thresholds(float s, float g, float* warn, float* kill) {
    using namespace Settings;
    const float warnSlow = WARN_SLOW_MIN + (WARN_SLOW_MAX - WARN_SLOW_MIN) * s;
    const float killSlow = KILL_SLOW_MIN + (KILL_SLOW_MAX - KILL_SLOW_MIN) * s;
    const float warnFast = WARN_FAST_MIN + (WARN_FAST_MAX - WARN_FAST_MIN) * s;
    const float killFast = KILL_FAST_MIN + (KILL_FAST_MAX - KILL_FAST_MIN) * s;
    if (g >= 0.0f) {
        *warn = warnSlow + (warnFast - warnSlow) * g;
        *kill = killSlow + (killFast - killSlow) * g;
    } else {
        *warn = WARN_FREEZE + (warnSlow - WARN_FREEZE) * (g + 1.0f);
        *kill = KILL_FREEZE + (killSlow - KILL_FREEZE) * (g + 1.0f);
    }
}

// Progress fills over suddenDeathTime, or at once if that is not positive. The countdown is set so
// the first announcement comes g+1 seconds after the start. For example, sdA 1.8, sdB 2 and g 0
// give 6.8, with lines at 5.8, 3.8 and 2.0 remaining, slow at 1.5 and respawn at 0.
void MidRound::UpdateSuddenDeath(Game* game, float dt) {
    const Setup& setup = game->GetSetup();
    if (!setup.suddenDeath) return;
    Audio& audio = game->GetAudio();
    if (!suddenDeathStarted) {
        suddenDeathProgress += setup.suddenDeathTime > 0.0f ? dt / setup.suddenDeathTime : 1.0f;
        if (suddenDeathProgress >= 1.0f) {
            suddenDeathProgress = 1.0f;
            suddenDeathStarted = true;
            SuddenDeathTimings(audio.GetAnnouncerID(), &sdA, &sdB);
            const float g = audio.GetGamePitch();
            suddenDeathCountdown = sdB + (g + 1.0f) + sdA + 0.5f + 1.5f;
            audio.Adjust(Speed::kFreeze, Settings::VOLUME_FREEZE_DIP, g + 1.0f);
            for (int k = 0; k < Settings::NUM_PLAYERS; ++k) game->GetPlayer(k).EnterSuddenDeath();
        }
        return;
    }
    if (suddenDeathCountdown <= 0.0f) return;
    const float before = suddenDeathCountdown;
    suddenDeathCountdown -= dt;
    auto passes = [&](float v) { return before > v && suddenDeathCountdown <= v; };
    if (passes(sdB + sdA + 2.0f)) audio.PlayAnnounce(kAnnounceSuddenDeath);
    if (passes(sdA + 2.0f)) audio.PlayAnnounce(kAnnounceMoveEvenSlower);
    if (passes(2.0f)) audio.PlayAnnounce(kAnnounceGo);
    if (passes(1.5f)) audio.Adjust(Speed::kSlow, 1.0f, 1.5f);
    // Living players flash white until the music slows at 1.5.
    if (suddenDeathCountdown > 1.5f)
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
            if (game->GetPlayer(k).IsAlive()) game->GetPlayer(k).ShowWhite();
    // When the countdown ends, living players respawn. Forcing nextSpeed to slow makes
    // PickNextSpeed start a slow period.
    if (suddenDeathCountdown <= 0.0f) {
        suddenDeathCountdown = 0.0f;
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
            if (game->GetPlayer(k).IsAlive()) game->GetPlayer(k).Respawn();
        nextSpeed = Speed::kSlow;
        PickNextSpeed(game, false);
    }
}

// Sudden death runs first. While its countdown is active, the fixed steps still drain the
// accumulator but skip movement checks.
bool MidRound::Update(Game* game, float dt) {
    const Setup& setup = game->GetSetup();
    Audio& audio = game->GetAudio();
    Conductor& conductor = game->GetConductor();
    UpdateSuddenDeath(game, dt);

    accumulator += dt;
    while (accumulator > Settings::UPDATE_RATE) {
        accumulator -= Settings::UPDATE_RATE;
        if (suddenDeathCountdown > 0.0f) continue;
        float warn, kill;
        float s = setup.sensitivityScale;
        if (suddenDeathStarted) s *= setup.suddenDeathScale;
        Thresholds(s, audio.GetGamePitch(), &warn, &kill);
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) game->GetPlayer(k).UpdateMove(&audio, warn, kill);
        conductor.UpdateMove();
    }
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) game->GetPlayer(k).UpdateDT(&audio, dt);
    // The conductor updates every frame, but its proposed speed is used only when the conductor is
    // active.
    const int proposed = conductor.Update(dt, &setup);
    if (suddenDeathCountdown > 0.0f) return false;

    // With the conductor active, its proposal applies at once, and timeToChange is reused as a 1.5
    // s ice-display window after each change.
    if (setup.conductorActive) {
        nextSpeed = Speed::kSlow;
        timeToChange -= dt;
        if (timeToChange < 0.0f) timeToChange = 0.0f;
        if (proposed != currentSpeed) {
            if (proposed == Speed::kFreeze) audio.PlayAnnounce(kAnnounceFreeze);
            audio.Adjust(proposed, 1.0f, 1.5f);
            currentSpeed = proposed;
            timeToChange = 1.5f;
        }
        if (currentSpeed == Speed::kFreeze && timeToChange > 0.0f)
            for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
                if (game->GetPlayer(k).IsPlaying()) game->GetPlayer(k).ShowIce();
    } else if (!Settings::NEVER_CHANGE_SPEED) {
        // Once sudden death has started, before is pinned to 100, so automatic speed changes stop.
        // The freeze announcement plays only in the frame the time left first drops to
        // DURATION_FREEZE_SOUND.
        const float before = suddenDeathStarted ? 100.0f : timeToChange;
        timeToChange = before - dt;
        if (timeToChange <= 0.0f) {
            audio.Adjust(nextSpeed, 1.0f, 1.5f);
            PickNextSpeed(game, false);
        }
        if (nextSpeed == Speed::kFreeze && timeToChange <= Settings::DURATION_FREEZE_SOUND) {
            if (before > Settings::DURATION_FREEZE_SOUND) audio.PlayAnnounce(kAnnounceFreeze);
            for (int k = 0; k < Settings::NUM_PLAYERS; ++k)
                if (game->GetPlayer(k).IsPlaying()) game->GetPlayer(k).ShowIce();
        }
    }

    // Everyone left dying at once: the stillest survives.
    int dying = 0, alive = 0;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = game->GetPlayer(k);
        if (p.ShouldDie()) ++dying;
        if (p.IsAlive() && !p.IsDeadNow()) ++alive;
    }
    // This rescue applies only when more than one player is dying and the dying are at least as
    // many as the living, with no-winner rounds disabled. It keeps the playing dying seat with the
    // smallest last magnitude; a tie keeps the lower seat.
    if (dying > 1 && dying >= alive && !setup.allowNoWinners) {
        int keep = -1;
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
            Player& p = game->GetPlayer(k);
            if (!p.IsPlaying() || !p.ShouldDie()) continue;
            if (keep < 0 || p.GetLastMagnitude() < game->GetPlayer(keep).GetLastMagnitude()) keep = k;
        }
        if (keep >= 0) game->GetPlayer(keep).KeepAlive();
    }

    // Counts distinct teams with a living member; team numbers outside 0 to NUM_PLAYERS-1 are
    // ignored.
    bool teams[Settings::NUM_PLAYERS] = {};
    int livingTeams = 0;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = game->GetPlayer(k);
        const int t = p.GetTeam();
        if (p.IsAlive() && t >= 0 && t < Settings::NUM_PLAYERS && !teams[t]) {
            teams[t] = true;
            ++livingTeams;
        }
    }
    if (livingTeams > 1) return false;
    // With unlimited lives (-1), the round cannot end until sudden-death progress reaches 1.
    if (setup.lives == -1 && suddenDeathProgress < 1.0f) return false;
    // While the grace stays positive, the round goes on; it is reduced by the fixed-step remainder
    // left in the accumulator.
    noWinnerGrace -= accumulator;
    if (noWinnerGrace > 0.0f) return false;
    // Players still respawning are brought back before the round ends.
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = game->GetPlayer(k);
        if (p.IsPlaying() && p.IsRespawning()) p.Respawn();
    }
    return true;
}

// During the countdown: 7 in the last 2 s, 10 up to sdA+2, and 9 below sdA+sdB+2. Otherwise 8 for
// a coming or current freeze, and 11 by default.
int MidRound::GetMessage() {
    const float t = suddenDeathCountdown;
    if (t > 0.0f) {
        if (t <= 2.0f) return 7;
        if (t <= sdA + 2.0f) return 10;
        if (t < sdA + sdB + 2.0f) return 9;
    }
    if ((nextSpeed == Speed::kFreeze && timeToChange <= Settings::DURATION_FREEZE_SOUND) || currentSpeed == Speed::kFreeze)
        return 8;
    return 11;
}

// --- Post-round --------------------------------------------------------------------

int PostRound::WinColourOf(Game* game, int seat) const {
    Player& p = game->GetPlayer(seat);
    if (game->GetSetup().teamMode == kTeamsTraitors && p.GetTeam() == 2) return 15;
    return p.GetPlayerColor();
}

// The winner is the colour of the last living seat in order. previousWinner is not reset here, so
// sameWinner compares against the previous round.
void PostRound::Begin(Game* game) {
    timer = 0.0f;
    variant = 0;
    game->GetAudio().Adjust(Speed::kNormal, Settings::VOLUME_POST_ROUND, 1.0f);
    winner = -1;
    traitorsWon = false;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        Player& p = game->GetPlayer(k);
        p.SetEndAnimation(EndAnimation::kRoundOver);
        if (!p.IsAlive()) continue;
        winner = WinColourOf(game, k);
        if (winner == 15) traitorsWon = true;
    }
    int active = 0, withColour = 0;
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
        if (!game->GetPlayer(k).IsActive()) continue;
        ++active;
        if (WinColourOf(game, k) == winner) ++withColour;
    }
    everyoneWins = winner != -1 && active > 0 && withColour == active;
    teamWin = winner != -1 && withColour > 1;
    taunt = -1;
    endTime = tauntEnd = winnerNameTime = tauntStart = -1.0f;
    sameWinner = winner == previousWinner;
    previousWinner = winner;
    onceAgain = false;
    announcer = game->GetAudio().GetAnnouncerID();
}

bool PostRound::Update(Game* game, float dt) {
    Audio& audio = game->GetAudio();
    const Setup& setup = game->GetSetup();
    game->GetConductor().UpdateInactive(dt);
    announcer = audio.GetAnnouncerID();
    // 8 for a traitor win, 7 for no winner, otherwise the winning colour.
    const int result = traitorsWon ? 8 : (winner < 0 ? 7 : winner);
    const float* p = PostTimings(announcer, variant, result);

    // Announcers other than Omblin say once-again for a repeat winner. p is refetched with the
    // returned variant, and the name cue becomes p[2] after once-again, otherwise p[1].
    if (Crosses(timer, dt, p[0])) {
        if (announcer != kAnnouncerOmblin && sameWinner) {
            variant = audio.PlayAnnounce(kAnnounceOnceAgain);
            onceAgain = true;
        } else {
            variant = audio.PlayAnnounce(kAnnounceWinnerIs);
        }
        p = PostTimings(announcer, variant, result);
        winnerNameTime = onceAgain ? p[2] : p[1];
    }
    if (winnerNameTime >= 0.0f && Crosses(timer, dt, winnerNameTime)) {
        if (winner == -1)
            audio.PlayAnnounce(kAnnounceNobody);
        else if (traitorsWon)
            audio.PlayAnnounce(kAnnounceTraitorTeam);
        else if (teamWin)
            audio.PlayTeamWinner(winner);
        else
            audio.PlayPlayerWinner(winner);
        // Winning players vote for taunts, except with Omblin. A tie is broken by drawing at
        // random until a most-voted taunt comes up; for example, votes {2,0,2,1} end at taunt 0 or
        // 2.
        int votes[4] = {};
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) {
            Player& pl = game->GetPlayer(k);
            const bool winning = traitorsWon || (winner != -1 && WinColourOf(game, k) == winner);
            if (setup.teamMode == kTeamsTraitors && pl.IsTraitor())
                pl.SetEndAnimation(traitorsWon ? EndAnimation::kWinning : EndAnimation::kLosingTraitor);
            else if (!traitorsWon && winner != -1 && WinColourOf(game, k) == winner)
                pl.SetEndAnimation(EndAnimation::kWinning);
            if (announcer != kAnnouncerOmblin && winning) {
                const int t = pl.GetTaunt();
                if (t >= 0 && t < 4) ++votes[t];
            }
        }
        int best = 0;
        for (int v : votes) best = v > best ? v : best;
        taunt = -1;
        if (best > 0) {
            do {
                taunt = brisvel::rand() % 4;
            } while (votes[taunt] != best);
        }
        // The taunt starts at p[3], moved by p[2]-p[1] after once-again and by 0.4 for Pulcet when
        // traitors won. With no taunt, the end equals the start.
        tauntStart = p[3];
        if (onceAgain) tauntStart += p[2] - p[1];
        if (announcer == kAnnouncerPulcet && traitorsWon) tauntStart += 0.4f;
        tauntEnd = taunt >= 0 ? tauntStart + TauntTiming(announcer, taunt) : tauntStart;
    }
    if (tauntStart >= 0.0f && taunt >= 0 && Crosses(timer, dt, tauntStart)) audio.PlayAnnounce(kAnnounceTaunt0 + taunt);
    // The end comes a light show after the taunt: one second more when traitors lost in traitor
    // mode, 1.5 s less with no winner.
    if (tauntEnd >= 0.0f && Crosses(timer, dt, tauntEnd)) {
        audio.Adjust(Speed::kNormal, Settings::VOLUME_MENU, 1.0f);
        endTime = tauntEnd + Settings::DURATION_VICTORY_LIGHT_SHOW;
        if (setup.teamMode == kTeamsTraitors && !traitorsWon) endTime += 1.0f;
        if (winner == -1) endTime -= 1.5f;
    }
    // At the end time a new announcer is picked and animations are cleared; the phase reports done
    // in the next frame.
    if (endTime >= 0.0f && Crosses(timer, dt, endTime)) {
        audio.PickAnnouncer();
        for (int k = 0; k < Settings::NUM_PLAYERS; ++k) game->GetPlayer(k).SetEndAnimation(EndAnimation::kNone);
    }
    for (int k = 0; k < Settings::NUM_PLAYERS; ++k) audio.SetInvincibilityLoopVolume(k, 0.0f);
    timer += dt;
    return endTime > 0.0f && timer > endTime;
}

// Returns 9 until 0.25 s before the winner's name, then 4 if everyone wins, 3 for a team win and 2
// otherwise.
int PostRound::GetBanner() {
    if (winnerNameTime < 0.0f || timer < winnerNameTime - 0.25f) return 9;
    if (everyoneWins) return 4;
    return teamWin ? 3 : 2;
}

// Returns 9 once the winner's name has been reached, otherwise 2.
int PostRound::ForceLivingState() { return winnerNameTime >= 0.0f && timer >= winnerNameTime ? 9 : 2; }

}  // namespace Phase
}  // namespace Pennet
