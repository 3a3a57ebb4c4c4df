/*
 * Keeps the one session record in file storage and hands out a pointer to it. Init overwrites the
 * record with a fresh Data, and the team block is copied in and out in one piece.
 */
#include "Session.h"

#include <cstring>

namespace Common {
namespace Session {

namespace {
Data _sessionData;
}

Data* Get() { return &_sessionData; }

void Init() {
    // The member initializers give the defaults, e.g. teamWords {0, 1, 0, 1, 0, 0} and
    // skelvantiArena 3.
    Data defaults;
    _sessionData = defaults;
}

Teams GetTeams() {
    Teams teams;
    std::memcpy(teams.players, _sessionData.players, sizeof(teams.players));
    std::memcpy(teams.teamWords, _sessionData.teamWords, sizeof(teams.teamWords));
    return teams;
}

// Only the players and teamWords are written; the arenas and flags stay as they were.
void SetTeams(const Teams& teams) {
    std::memcpy(_sessionData.players, teams.players, sizeof(teams.players));
    std::memcpy(_sessionData.teamWords, teams.teamWords, sizeof(teams.teamWords));
}

}  // namespace Session
}  // namespace Common
