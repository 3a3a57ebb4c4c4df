// What one player did in a match, gathered while it runs and read by the
// awards of the end screen.
#pragma once

#include <cstdint>

namespace Skelvanti {

// Per-player tallies: each Add raises a count by one and each Increment adds the caller's time
// step. Nothing here resets, clamps or scales them.
class Stats {
public:
    // The player number is set here and can be changed later with PlayerNum.
    explicit Stats(int playerNumber) : playerNumber(playerNumber) {}

    void PlayerNum(int n) { playerNumber = n; }
    void AddKick() { ++kicks; }
    void AddJump() { ++jumps; }
    void AddSuicide() { ++suicides; }
    void SetTimeLeft(float t) { timeLeft = t; }
    void AddKill() { ++kills; }
    void AddDeath() { ++deaths; }
    void IncrementTimeNearestBall(float dt) { timeNearestBall += dt; }
    void AddGoal() { ++goals; }
    void AddOwnGoal() { ++ownGoals; }
    // Takes a time step like the other Increment methods; nothing here divides it into a ratio.
    void IncrementOffenseRatio(float dt) { offenseRatio += dt; }
    void IncrementTimeInGoal(float dt) { timeInGoal += dt; }
    void IncrementTimeInEndzone(float dt) { timeInEndzone += dt; }

    int PlayerNumber() const { return playerNumber; }
    int Kicks() const { return kicks; }
    int Jumps() const { return jumps; }
    int Suicides() const { return suicides; }
    float TimeLeft() const { return timeLeft; }
    int Kills() const { return kills; }
    int Deaths() const { return deaths; }
    float TimeNearestBall() const { return timeNearestBall; }
    int Goals() const { return goals; }
    int OwnGoals() const { return ownGoals; }
    float OffenseRatio() const { return offenseRatio; }
    float TimeInGoal() const { return timeInGoal; }
    float TimeInEndzone() const { return timeInEndzone; }

private:
    // Fixed 32-bit widths keep each field the same size on every platform.
    int32_t playerNumber;
    int32_t kicks = 0;
    int32_t jumps = 0;
    int32_t suicides = 0;
    // -1 marks a time left that SetTimeLeft never set.
    float timeLeft = -1.0f;
    int32_t kills = 0;
    int32_t deaths = 0;
    float timeNearestBall = 0.0f;
    int32_t goals = 0;
    int32_t ownGoals = 0;
    float offenseRatio = 0.0f;
    float timeInGoal = 0.0f;
    float timeInEndzone = 0.0f;
};

}  // namespace Skelvanti
