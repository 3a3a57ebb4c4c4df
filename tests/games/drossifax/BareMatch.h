// The match state and score manager on a bare 3000 x 2000 room, without the module:
// for the match's pieces that need no pads, files or drawing device.
#pragma once

#include <gtest/gtest.h>

#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"

namespace drossifaxtest {

struct BareMatch : ::testing::Test {
    void SetUp() override {
        Drossifax::CurrentSettings = Drossifax::Settings();
        for (int& c : Drossifax::CurrentSettings.character) c = -1;  // no pads stepped
        Drossifax::GameStateManager::Initialize();
        Drossifax::ScoreManager::Initialize();
        s = Drossifax::GameStateManager::m_Instance;
        score = Drossifax::ScoreManager::m_Instance;
        room.width = 3000;
        room.height = 2000;
        s->room = &room;
    }
    void TearDown() override {
        Drossifax::ScoreManager::Finalize();
        Drossifax::GameStateManager::Finalize();
        Drossifax::CurrentSettings = Drossifax::Settings();
    }
    Drossifax::Room room;
    Drossifax::GameStateManager* s = nullptr;
    Drossifax::ScoreManager* score = nullptr;
};

}  // namespace drossifaxtest
