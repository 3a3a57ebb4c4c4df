// The four phases of a game: the intro (once), registration (players join and
// the countdown runs), the round and its end. Every timed event is cued to the
// announcer's clips, so the phases read their cue times from per-announcer
// tables.
#pragma once

namespace Pennet {

class Game;

namespace Phase {

// Cue tables by announcer and clip variant; an announcer outside 0 to 9 stops
// the program, a variant outside a table's rows takes row 0.
const float* IntroTimings(int announcer, int variant);     // seven cues
const float* RegTimings(int announcer, int variant);       // six cues
const float* PostTimings(int announcer, int variant, int result);  // four cues
float TauntTiming(int announcer, int taunt);
void SuddenDeathTimings(int announcer, float* a, float* b);

class Phase {
public:
    virtual ~Phase() = default;
    virtual void Begin(Game* game) = 0;
    virtual bool Update(Game* game, float dt) = 0;
    virtual int GetMessage() { return 11; }
    virtual int GetBanner() { return 9; }
    virtual int GetIntroStep() { return 4; }
    virtual int ForceLivingState() { return 10; }
};

class Intro : public Phase {
public:
    void Begin(Game* game) override;
    bool Update(Game* game, float dt) override;
    int GetIntroStep() override;

    float timer = 0.0f;
    int announcer = 0;
    int variant = -1;
};

class Registration : public Phase {
public:
    void Begin(Game* game) override;
    bool Update(Game* game, float dt) override;
    int GetMessage() override;
    int GetBanner() override;
    virtual void SetupTraitor(Game* game);

    float timer = 0.0f;
    bool started = false;
    float forceStartProgress = 0.0f;
    bool fewerThanTwoActive = true;
    bool waitingForConductor = false;
    bool allActivePlaying = false;
    bool atLeastTwoPlaying = false;
    float conductorAccumulator = 0.0f;
    float forceStartCycle = 0.0f;
    float conductorCycle = 0.0f;
    int announcer = 0;
    int variant = 0;
    float noAudioTimer = 0.0f;
    int roundCounter = 0;
};

class MidRound : public Phase {
public:
    void Begin(Game* game) override;
    bool Update(Game* game, float dt) override;
    int GetMessage() override;
    int ForceLivingState() override { return suddenDeathCountdown > 0.0f ? 2 : 10; }
    void PickNextSpeed(Game* game, bool first);
    // The warn and kill thresholds of a fixed step at game pitch g.
    static void Thresholds(float s, float g, float* warn, float* kill);

    int currentSpeed = 2;
    int nextSpeed = 2;
    float timeToChange = 0.0f;
    int announcer = 0;
    float accumulator = 0.0f;
    float noWinnerGrace = 0.0f;
    float suddenDeathProgress = 0.0f;
    float suddenDeathCountdown = 0.0f;
    bool suddenDeathStarted = false;
    float sdA = 0.0f, sdB = 0.0f;

private:
    void UpdateSuddenDeath(Game* game, float dt);
};

class PostRound : public Phase {
public:
    void Begin(Game* game) override;
    bool Update(Game* game, float dt) override;
    int GetBanner() override;
    int ForceLivingState() override;

    float timer = 0.0f;
    int winner = -1;
    bool traitorsWon = false;
    bool everyoneWins = false;
    bool teamWin = false;
    int taunt = -1;
    float endTime = -1.0f;
    float tauntEnd = -1.0f;
    float winnerNameTime = -1.0f;
    float tauntStart = -1.0f;
    int announcer = 0;
    int variant = 0;
    int previousWinner = -2;
    bool sameWinner = false;
    bool onceAgain = false;

private:
    int WinColourOf(Game* game, int seat) const;
};

}  // namespace Phase
}  // namespace Pennet
